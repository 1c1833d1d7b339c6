/*
 * Stacks a symbol, a title, a body and a button in one column, between two equal stretches that
 * keep the group vertically centred. The constructor builds just the optional parts it is given
 * and leaves the pointers of the others null. The body needs its size set by hand, because it
 * depends on the widget's width: fitBody does this once during construction and again on each
 * resize. A click on the button leaves the widget as actionTriggered.
 */
#include "kits/ui/orvemptystate.h"

#include "kits/ui/plaintext.h"

#include "kits/ui/button.h"
#include "kits/ui/fonts.h"
#include "kits/ui/tokens.h"
#include "platform/symbols/symbols.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace orv {

namespace {

// The label is returned without a parent; the caller must add it to a layout, which takes it into
// the widget. The colour is set in a copy of the label's own palette, so the other roles keep
// their values.
QLabel *makeCentredText(const QString &text, const QFont &font, const QColor &color)
{
    QLabel *label = plainTextLabel(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

//   ┌──────────────── fills the offered space ────────────────┐
//   │ xl                                                       │
//   │                        [symbol 32]                       │
//   │                          md                              │
//   │                 Title (Inter 20 italic)                  │
//   │                          md                              │
//   │          body (Inter 14, at most 360 wide, centred)      │
//   │                          md + sm                         │
//   │                      [ primary md ]                      │
//   │                                                       xl │
//   └──────────────────────────────────────────────────────────┘
ORVEmptyState::ORVEmptyState(const std::optional<QString> &icon, const QString &title,
                             const std::optional<QString> &body, std::optional<Action> action, QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(ORVSpacing::xl, ORVSpacing::xl, ORVSpacing::xl, ORVSpacing::xl);
    layout->setSpacing(ORVSpacing::md);
    layout->addStretch(1);

    if (icon) {
        m_icon = new QLabel;
        m_icon->setObjectName(QStringLiteral("ORVEmptyState.icon"));
        const qreal ratio = devicePixelRatioF();
        const QImage image = tarnel::platform::renderSymbol(*icon, ORVColors::textTertiary,
                                                            QSize(kEmptyStateSymbolSize, kEmptyStateSymbolSize), ratio);
        m_icon->setPixmap(QPixmap::fromImage(image));
        // The label is held to the logical size, so the column gives the symbol the same 32 by 32
        // place at any pixel ratio.
        m_icon->setFixedSize(kEmptyStateSymbolSize, kEmptyStateSymbolSize);
        layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    }

    m_title = makeCentredText(title, ORVFonts::display(20, QFont::Normal, true), ORVColors::textPrimary);
    m_title->setObjectName(QStringLiteral("ORVEmptyState.title"));
    layout->addWidget(m_title);

    if (body) {
        m_body = makeCentredText(*body, ORVFonts::bodyText(), ORVColors::textSecondary);
        m_body->setObjectName(QStringLiteral("ORVEmptyState.body"));
        layout->addWidget(m_body, 0, Qt::AlignHCenter);
        // Has to come after m_body is set, since fitBody returns early without one. The width used
        // here may not be the final one; resizeEvent fits the body again when it changes.
        fitBody();
    }

    if (action) {
        m_button = new ORVButton(ORVButtonVariant::primary, ORVButtonSize::md, action->label);
        connect(m_button, &QAbstractButton::clicked, this, &ORVEmptyState::actionTriggered);
        m_button->setObjectName(QStringLiteral("ORVEmptyState.action"));
        layout->addSpacing(ORVSpacing::sm);
        layout->addWidget(m_button, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
}

void ORVEmptyState::fitBody()
{
    // A wrapped label in a box layout is laid out at its unwrapped size hint
    // and cut off; pinning its width (at most 360) and the height that width
    // needs makes it wrap where the design says.
    if (!m_body)
        return;
    const int available = width() - 2 * ORVSpacing::xl;
    // With 500 available the body is 360 wide, with 200 it is 200. A widget narrower than its two
    // margins would give zero or less, which the lower bound turns into 1.
    const int bodyWidth = std::max(1, std::min(kEmptyStateBodyMaxWidth, available));
    m_body->setFixedWidth(bodyWidth);
    // The label remembers heights by width, so while the widget has room for the full 360, further
    // resizes do not measure the same text again.
    m_body->setFixedHeight(m_body->heightForWidth(bodyWidth));
}

void ORVEmptyState::resizeEvent(QResizeEvent *event)
{
    // The widget already has its new size when this event arrives, so fitBody can read width()
    // directly.
    fitBody();
    QWidget::resizeEvent(event);
}

} // namespace orv
