#include "widgets/elidedlabel.h"

#include "kits/ui/plaintext.h"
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
    return fittedText(fontMetrics(), oneLineText(m_text), Qt::ElideMiddle, contentsRect().width());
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
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, displayedText());
}

} // namespace tarnel
