#include "widgets/emptystate.h"

#include "widgets/apptheme.h"
#include "widgets/builders.h"

#include <QLabel>

namespace tarnel {

using namespace layouting;

namespace {

QColor symbolColor(const QColor &color)
{
    return color.isValid() ? color : AppTheme::textTertiary();
}

bool fillsScreen(EmptyStateScale scale)
{
    return scale == EmptyStateScale::screen || scale == EmptyStateScale::page;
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

QLabel *emptyStateSymbol(const QString &symbol, EmptyStateScale scale, const QColor &color, const QString &objectName)
{
    return symbolLabel(symbol, symbolColor(color), emptyStateSymbolSide(scale), objectName);
}

void setEmptyStateSymbol(QLabel *label, const QString &symbol, EmptyStateScale scale, const QColor &color)
{
    setSymbol(label, symbol, symbolColor(color), emptyStateSymbolSide(scale));
}

QLabel *emptyStateTitle(const QString &text, EmptyStateScale scale, const QString &objectName)
{
    return textLabel(text, fillsScreen(scale) ? AppTheme::headlineFont() : AppTheme::subheadlineFont(),
                     AppTheme::textPrimary(), objectName);
}

QLabel *emptyStateMessage(const QString &text, EmptyStateScale scale, int maximumWidth, const QString &objectName)
{
    QLabel *label = textLabel(text, fillsScreen(scale) ? AppTheme::bodyFont() : AppTheme::captionFont(),
                              AppTheme::textSecondary(), objectName, true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setMaximumWidth(maximumWidth);
    return label;
}

Column emptyStateColumn(EmptyStateScale scale, const EmptyState &state)
{
    std::vector<LayoutItem> items{Spacing{fillsScreen(scale) ? AppLayout::emptyStateSpacing : AppLayout::rowSpacing}};
    if (state.symbol)
        items.emplace_back(aligned(state.symbol, Qt::AlignHCenter));
    if (state.title)
        items.emplace_back(aligned(state.title, Qt::AlignHCenter));
    if (state.message)
        items.emplace_back(centredWrapped(state.message));
    for (QWidget *widget : state.below)
        items.emplace_back(aligned(widget, Qt::AlignHCenter));
    if (state.actions) {
        items.emplace_back(Space{AppLayout::emptyStateActionsLead});
        items.emplace_back(aligned(state.actions, Qt::AlignHCenter));
    }
    return Column(std::move(items));
}

QBoxLayout *fillEmptyState(QWidget *widget, EmptyStateScale scale, const EmptyState &state)
{
    const int margin = scale == EmptyStateScale::placeholder ? AppLayout::placeholderMargin : AppLayout::screenMargin;
    return Column{margins(margin), Stretch{1}, emptyStateColumn(scale, state), Stretch{1}}.attachTo(widget);
}

QWidget *emptyStatePage(EmptyStateScale scale, const EmptyState &state, const QString &objectName)
{
    auto *page = new QWidget;
    page->setObjectName(objectName);
    fillEmptyState(page, scale, state);
    return page;
}

} // namespace tarnel
