#include "widgets/emptystate.h"

#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/busyindicator.h"
#include "widgets/layoutbuilder.h"

#include <QLabel>

namespace tarnel {

using namespace layouting;

namespace {

// What a scale sets: the fonts, how wide the message wraps, the room
// between the parts and around them.
struct ScaleLook {
    QFont titleFont;
    QFont messageFont;
    int messageWidth = 0;
    int spacing = 0;
    int marginX = 0;
    int marginY = 0;
};

ScaleLook lookOf(EmptyStateScale scale)
{
    switch (scale) {
    case EmptyStateScale::screen:
        return {.titleFont = AppTheme::headlineFont(),
                .messageFont = AppTheme::bodyFont(),
                .messageWidth = AppLayout::screenStateMessageWidth,
                .spacing = AppLayout::emptyStateSpacing,
                .marginX = AppLayout::screenMargin,
                .marginY = AppLayout::emptyStateMargin};
    case EmptyStateScale::page:
        return {.titleFont = AppTheme::headlineFont(),
                .messageFont = AppTheme::bodyFont(),
                .messageWidth = AppLayout::pageStateMessageWidth,
                .spacing = AppLayout::emptyStateSpacing,
                .marginX = AppLayout::screenMargin,
                .marginY = AppLayout::screenMargin};
    case EmptyStateScale::panel:
        return {.titleFont = AppTheme::subheadlineFont(),
                .messageFont = AppTheme::captionFont(),
                .messageWidth = AppLayout::panelStateMessageWidth,
                .spacing = AppLayout::rowSpacing,
                .marginX = AppLayout::screenMargin,
                .marginY = AppLayout::screenMargin};
    case EmptyStateScale::placeholder:
        break;
    }
    return {.titleFont = AppTheme::subheadlineFont(),
            .messageFont = AppTheme::captionFont(),
            .messageWidth = AppLayout::placeholderMessageWidth,
            .spacing = AppLayout::rowSpacing,
            .marginX = AppLayout::placeholderMargin,
            .marginY = AppLayout::placeholderMargin};
}

QColor orDefault(const QColor &color, const QColor &fallback)
{
    return color.isValid() ? color : fallback;
}

// A wrapping label centred in its row: placed with an alignment flag it
// would get the height of its unwrapped hint and be cut off, so the
// stretches beside it centre it and it takes the height its width needs.
// (Its size policy stays the wrapping label's own, which says that its
// height follows its width.)
Row centredWrapped(QLabel *label)
{
    return Row{Stretch{1}, stretched(label, 100), Stretch{1}};
}

} // namespace

int emptyStateSymbolSide(EmptyStateScale scale)
{
    switch (scale) {
    case EmptyStateScale::screen:
        return AppLayout::screenStateSymbol;
    case EmptyStateScale::page:
        return AppLayout::pageStateSymbol;
    case EmptyStateScale::panel:
        return AppLayout::panelStateSymbol;
    case EmptyStateScale::placeholder:
        break;
    }
    return AppLayout::placeholderSymbol;
}

//   ┌──────────── fills the room it is given ────────────┐
//   │ margins (the scale's)                               │
//   │                  [symbol or indicator]              │
//   │                        spacing                      │
//   │                 Title (the scale's font)            │
//   │                        spacing                      │
//   │   message (the scale's font, wraps at its width)    │
//   │                        spacing                      │
//   │                 below, one per line                 │
//   │                  spacing + a little                 │
//   │                      [actions]                      │
//   └─────────────────────────────────────────────────────┘
EmptyState::EmptyState(EmptyStateScale scale, const EmptyStateParts &parts, const QString &objectName, QWidget *parent)
    : QWidget(parent)
    , m_scale(scale)
{
    setObjectName(objectName);
    const ScaleLook look = lookOf(scale);
    std::vector<LayoutItem> items{Spacing{look.spacing}};
    if (parts.busy) {
        auto *indicator = new BusyIndicator;
        indicator->setObjectName(objectName + QStringLiteral("-indicator"));
        items.emplace_back(aligned(indicator, Qt::AlignHCenter));
    } else {
        m_symbol = new QLabel;
        m_symbol->setObjectName(objectName + QStringLiteral("-symbol"));
        const int side = emptyStateSymbolSide(scale);
        m_symbol->setFixedSize(side, side);
        if (!parts.symbol.isEmpty())
            setSymbol(parts.symbol, parts.symbolColor);
        items.emplace_back(aligned(m_symbol, Qt::AlignHCenter));
    }
    if (parts.title) {
        m_title = textLabel(*parts.title, look.titleFont, orDefault(parts.titleColor, AppTheme::textPrimary()),
                            objectName + QStringLiteral("-title"));
        items.emplace_back(aligned(m_title, Qt::AlignHCenter));
    }
    if (parts.message) {
        m_message = textLabel(*parts.message, look.messageFont, AppTheme::textSecondary(),
                              objectName + QStringLiteral("-message"), true);
        m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        m_message->setMaximumWidth(look.messageWidth);
        items.emplace_back(centredWrapped(m_message));
    }
    for (QWidget *widget : parts.below)
        items.emplace_back(aligned(widget, Qt::AlignHCenter));
    if (parts.actions) {
        items.emplace_back(Space{AppLayout::emptyStateActionsLead});
        items.emplace_back(aligned(parts.actions, Qt::AlignHCenter));
    }
    Column{margins(look.marginX, look.marginY), Stretch{1}, Column(std::move(items)), Stretch{1}}.attachTo(this);
}

void EmptyState::setSymbol(const QString &symbol, const QColor &color)
{
    if (m_symbol)
        tarnel::setSymbol(m_symbol, symbol, orDefault(color, AppTheme::textTertiary()), emptyStateSymbolSide(m_scale));
}

void EmptyState::setTitle(const QString &text)
{
    if (m_title)
        m_title->setText(text);
}

void EmptyState::setMessage(const QString &text)
{
    if (m_message)
        m_message->setText(text);
}

} // namespace tarnel
