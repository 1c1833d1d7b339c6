/*
 * Implements the small shared parts of the kit's views: labels, background, symbol and hairline
 * widgets, click pass-through and image lookup. Colours and the hairline width come from the
 * design tokens.
 */
#include "kits/appkit/viewparts.h"

#include "kits/ui/plaintext.h"
#include "kits/ui/tokens.h"
#include "platform/symbols/symbols.h"

#include <QImage>
#include <QLabel>
#include <QPainter>

namespace orv::appkit {

QLabel *makeLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    return plainTextLabel(text, font, color, parent);
}

void paintKitBackground(QWidget *widget)
{
    // Starts from the widget's current palette so that only the Window role changes. Auto-fill is
    // needed too, since a plain child widget doesn't paint its background by itself.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ORVColors::background);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

SymbolImage::SymbolImage(QString name, QColor color, int frameWidth, int side, QWidget *parent)
    : QWidget(parent)
    , m_name(std::move(name))
    , m_color(color)
    , m_frameWidth(frameWidth)
    , m_side(side)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

//   ┌── frame width ──┐
//   │    [symbol]     │  side × side, centred
//   └─────────────────┘
void SymbolImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Halving as floating point keeps the symbol truly centred: a width of 21 and a side of 16 put
    // its left edge at 2.5.
    const QRectF box(QPointF(width() / 2.0 - m_side / 2.0, height() / 2.0 - m_side / 2.0), QSizeF(m_side, m_side));
    tarnel::platform::paintSymbol(painter, box, m_name, m_color);
}

Hairline::Hairline(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Hairline::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, width(), ORVLineWidth::hairline), ORVColors::line);
}

void passClicksThrough(QWidget *child)
{
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QImage resourceImageNamed(const QString &name)
{
    // Dots inside a name are allowed, but a leading one is not: "icon.large" passes, "../icon" and
    // ".icon" don't. Refused and unknown names both give a null image, which callers must check
    // for.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.startsWith(u'.'))
        return {};
    // The order decides when a name exists in several formats: the first one that loads wins, so a
    // .png hides an .svg.
    for (const char *extension : {".png", ".svg", ".jpg"}) {
        const QImage image(QStringLiteral(":/images/") + name + QLatin1StringView(extension));
        if (!image.isNull())
            return image;
    }
    return {};
}

} // namespace orv::appkit
