#include "widgets/elidedlabel.h"

#include "kits/ui/plainbutton.h"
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
    return shownIn(textRect().width());
}

int ElidedLabel::ringRoom() const
{
    // Room for the focus ring around the text and a gap inside it, as a
    // link's ring keeps from its title. Not the frame's contents margins:
    // QFrame sets those again from its frame's width when it is polished or
    // given a parent, which dropped this room whenever the label was smaller
    // than it then.
    return wraps() ? orv::ORVPlainButton::labelInset : 0;
}

QRect ElidedLabel::textRect() const
{
    const int room = ringRoom();
    return rect().adjusted(room, room, -room, -room);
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
    const int ring = ringRoom();
    const int room = width - 2 * ring;
    const auto lines = std::max<qsizetype>(1, wrappedLines(font(), shownIn(room), room).size());
    return fontMetrics().height() + int(lines - 1) * fontMetrics().lineSpacing() + 2 * ring;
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
    const int ring = ringRoom();
    const QString shown = oneLineText(m_text);
    const int advance = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(shown)));
    return QSize(std::max(advance, fontMetrics().horizontalAdvance(shown)) + 2 * ring,
                 fontMetrics().height() + 2 * ring);
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Shrinks down to the ellipsis; the text gives way, not the layout.
    const int ring = ringRoom();
    return QSize(fontMetrics().horizontalAdvance(QChar(0x2026)) + 2 * ring, fontMetrics().height() + 2 * ring);
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.setFont(font());
    const QRect room = textRect();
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
    if (orv::ORVStyle::showsFocusRing(*this))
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
