#include "widgets/elidedlabel.h"

#include "kits/ui/plaintext.h"
#include "kits/ui/style.h"
#include "kits/ui/tokens.h"
#include "platform/gui/clipboardwriter.h"
#include "widgets/controltexts.h"
#include "widgets/fittedtext.h"

#include <QAction>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tarnel {

namespace {

platform::ClipboardWriter &systemClipboard()
{
    static platform::SystemClipboardWriter writer;
    return writer;
}

} // namespace

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QFrame(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusPolicy(Qt::ClickFocus);
    auto *copy = new QAction(copyActionTitle(), this);
    copy->setObjectName(QStringLiteral("elided-label-copy"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &ElidedLabel::copyFullText);
    addAction(copy);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    setText(text);
}

void ElidedLabel::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    setToolTip(orv::plainTextToolTip(text));
    setAccessibleName(text);
    updateGeometry();
    update();
}

QString ElidedLabel::displayedText() const
{
    return shownIn(contentsRect().width());
}

QString ElidedLabel::shownIn(int room) const
{
    const QString shown = oneLineText(m_text);
    if (!wraps())
        return fittedText(fontMetrics(), shown, Qt::ElideMiddle, room);
    return hasFocus() ? shown : fittedLines(font(), shown, room, m_maximumLines);
}

void ElidedLabel::setMaximumLines(int lines)
{
    m_maximumLines = std::max(1, lines);
    QSizePolicy policy(QSizePolicy::Preferred, wraps() ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(wraps());
    setSizePolicy(policy);
    setFocusPolicy(wraps() ? Qt::StrongFocus : Qt::ClickFocus);
    // Room for the focus ring around the text.
    const int ring = wraps() ? int(orv::ORVStyle::focusRingWidth) + 1 : 0;
    setContentsMargins(ring, ring, ring, ring);
    updateGeometry();
    update();
}

bool ElidedLabel::hasHeightForWidth() const
{
    return wraps();
}

int ElidedLabel::heightForWidth(int width) const
{
    if (!wraps())
        return QFrame::heightForWidth(width);
    const QMargins margins = contentsMargins();
    const int room = width - margins.left() - margins.right();
    const auto lines = std::max<qsizetype>(1, wrappedLines(font(), shownIn(room), room).size());
    return fontMetrics().height() + int(lines - 1) * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

void ElidedLabel::copyFullText() const
{
    (m_clipboard ? *m_clipboard : systemClipboard()).write(m_text);
}

QSize ElidedLabel::sizeHint() const
{
    // The fractional advance rounded up: rounded to the nearest pixel, a
    // width given exactly this hint could be a fraction too narrow to show
    // the whole text.
    const QMargins margins = contentsMargins();
    const QString shown = oneLineText(m_text);
    const int advance = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(shown)));
    return QSize(std::max(advance, fontMetrics().horizontalAdvance(shown)) + margins.left() + margins.right(),
                 fontMetrics().height() + margins.top() + margins.bottom());
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Shrinks down to the ellipsis; the text gives way, not the layout.
    const QMargins margins = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(QChar(0x2026)) + margins.left() + margins.right(),
                 fontMetrics().height() + margins.top() + margins.bottom());
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.setFont(font());
    const QRect room = contentsRect();
    if (!wraps()) {
        painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, displayedText());
        return;
    }
    const QStringList lines = wrappedLines(font(), displayedText(), room.width());
    for (qsizetype line = 0; line < lines.size(); ++line) {
        const QRect rect(room.left(), room.top() + int(line) * fontMetrics().lineSpacing(), room.width(),
                         fontMetrics().height());
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, lines.at(line));
    }
    if (hasFocus())
        orv::ORVStyle::drawFocusRing(painter, QRectF(rect()), orv::ORVRadius::sm);
}

void ElidedLabel::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    if (wraps()) {
        updateGeometry();
        update();
    }
}

void ElidedLabel::focusOutEvent(QFocusEvent *event)
{
    QFrame::focusOutEvent(event);
    if (wraps()) {
        updateGeometry();
        update();
    }
}

} // namespace tarnel
