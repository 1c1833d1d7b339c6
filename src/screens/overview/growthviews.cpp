/*
 * Builds the widgets for growth since the baseline: a capsule for one change and a panel for a
 * whole comparison. The models from growthtexts supply texts, symbols and tones; here the tones
 * become theme colours and the models become chips and labels. The panel puts a badge for the
 * total change beside its title, the count chips below, and the removed projects last. Both
 * widgets fill themselves in their constructors and offer no setter of their own, so a different
 * comparison calls for a new widget.
 */
#include "screens/overview/growthviews.h"

#include "kits/ui/plaintext.h"
#include "kits/ui/tokens.h"
#include "screens/overview/growthtexts.h"
#include "screens/overview/overviewtexts.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/fittedtext.h"
#include "widgets/layoutbuilder.h"
#include "widgets/paintedbutton.h"
#include "widgets/viewpieces.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

namespace tarnel {

namespace {

constexpr qreal badgeFillOpacity = 0.12;

// Both chips of the summary, the count chip (a dot chip in its summary look)
// and the removed project's chip, 8 by 4 inside and 5 between their dot or
// symbol and their text: the capsule's own shape, kept as one so the two read
// as one kind.
constexpr int chipContentSpacing = 5;
// About half the removed project's chip height: a capsule like the count chip.
constexpr qreal removedChipRadius = 10;

// Without a default case, a compiler that warns about unhandled enumerators can point out a tone
// added later; the last return serves only a value outside the enum. The unnamed namespace keeps
// this apart from the toneColor declared in overviewpieces.h. Including that header here would
// make the call in the panel's constructor ambiguous.
QColor toneColor(GrowthTone tone)
{
    switch (tone) {
    case GrowthTone::review:
        return AppTheme::review();
    case GrowthTone::safe:
        return AppTheme::safe();
    case GrowthTone::textTertiary:
        return AppTheme::textTertiary();
    case GrowthTone::accent:
        return AppTheme::accent();
    case GrowthTone::costly:
        return AppTheme::costly();
    }
    return AppTheme::textSecondary();
}

// One tone drives the whole capsule: at full strength for symbol and text, and thinned by
// badgeFillOpacity for the fill behind them.
orv::ORVCapsule::Style badgeStyle(const GrowthBadgeModel &model)
{
    const QColor tone = toneColor(model.tone);
    orv::ORVCapsule::Style style;
    style.symbol = model.symbol;
    style.text = model.label;
    style.foreground = tone;
    style.fill = orv::withOpacity(tone, badgeFillOpacity);
    return style;
}

QWidget *removedChip(const RemovedProjectChip &chip)
{
    // Made without a parent, so the caller has to place the chip in a layout or a parent widget
    // that takes it over.
    auto *row = new GlassPanel(removedChipRadius, AppTheme::cardFill());
    row->setObjectName(QStringLiteral("removedProjectChip"));
    row->setToolTip(removedProjectToolTip());
    // The name is brought to one line here and not in the chip model, which keeps it as written.
    QBoxLayout *layout = layouting::Row{layouting::margins(AppLayout::summaryChipPaddingX,
                                                           AppLayout::summaryChipPaddingY),
                                        layouting::Spacing{chipContentSpacing},
                                        symbolLabel(QStringLiteral("eye.slash"), AppTheme::textTertiary(), 11),
                                        textLabel(oneLineText(chip.name), AppTheme::labelFont(),
                                                  AppTheme::textSecondary(), QStringLiteral("removedProjectName"))}
                             .attachTo(row);
    // Without a known size the chip ends at the name; the separating dot is part of the size text,
    // so none is left dangling.
    if (chip.size)
        layout->addWidget(textLabel(*chip.size, AppTheme::labelFont(), AppTheme::textTertiary()));
    // Fixed in both directions, so a layout with room to spare keeps the chip at its size hint and
    // does not stretch the capsule.
    row->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return row;
}

} // namespace

// The model is worked out twice because the base class is constructed before any member: m_model
// does not exist yet when the capsule needs its style. Both calls get the same arguments and so
// agree.
ScanGrowthBadge::ScanGrowthBadge(const ScanGrowthChange &change, bool showsContext, QWidget *parent)
    : orv::ORVCapsule(badgeStyle(growthBadge(change, showsContext)), parent)
    , m_model(growthBadge(change, showsContext))
{
    setObjectName(QStringLiteral("scanGrowthBadge"));
    // Qt tooltips take text that looks like markup as rich text, hence the detour through
    // plainTextToolTip.
    setToolTip(orv::plainTextToolTip(m_model.helpText));
    // Gives assistive technology a full phrase such as "Increased by …" in place of an arrow and a
    // signed amount.
    setAccessibleName(m_model.accessibilityText);
}

// ╭ Since last matching scan ─────────────── [+1.2 GB detected] ╮
// │ Compared with Mar 7, 2026 using …                            │
// │ ● 2 growing  ● 1 reduced  ● 0 new  ● 5 no longer detected    │
// │ ──────────────────────────────────────────────────────────── │
// │ No longer detected                                           │
// │ (eye) old · 2 kB  (eye) other  …  +1 more                    │
// ╰──────────────────────────────────────────────────────────────╯
ScanGrowthSummaryView::ScanGrowthSummaryView(const ScanGrowthComparison &comparison, const QString &comparedWith,
                                             QWidget *parent)
    : GlassPanel(AppLayout::chartPanelRadius, AppTheme::panelFill(), parent)
{
    using namespace layouting;
    setObjectName(QStringLiteral("scan-growth-summary"));
    QList<QWidget *> chips;
    // The chips keep the order of growthCountChips. They count projects, while the badge in the
    // title row reads totalChange, so the two need not point the same way.
    for (const GrowthCountChip &chip : growthCountChips(comparison)) {
        auto *count = new DotChip(chip.text, toneColor(chip.tone), DotChipLook::summary);
        count->setObjectName(QStringLiteral("growthCountChip"));
        chips.append(count);
    }
    QWidget *chipsHolder = Flow{Spacing{AppLayout::rowSpacing}, chips}.emerge(QStringLiteral("growthCountChips"));
    // The title column takes the spare width, which pushes the badge to the far end of the row.
    // The layout is kept in a variable because the removed projects are added to it afterwards.
    QBoxLayout *column =
        Column{
            margins(AppLayout::panelPadding), Spacing{AppLayout::panelPadding},
            Row{Spacing{AppLayout::rowSpacing},
                stretched(Column{Spacing{AppLayout::textSpacing},
                                 textLabel(growthSummaryTitle(), AppTheme::subheadlineFont(), AppTheme::textPrimary()),
                                 textLabel(comparedWith, AppTheme::captionFont(), AppTheme::textSecondary(),
                                           QStringLiteral("growthSummarySubtitle"), true)}),
                Space{AppLayout::blockSpacing},
                aligned(new ScanGrowthBadge(comparison.totalChange, true), Qt::AlignVCenter)},
            chipsHolder}
            .attachTo(this);

    const QList<RemovedProjectChip> removed = removedProjectChips(comparison);
    // Divider, heading and chips come together or not at all; with nothing removed the panel ends
    // at the count chips.
    if (!removed.isEmpty()) {
        column->addWidget(divider());

        QList<QWidget *> removedChips;
        for (const RemovedProjectChip &chip : removed)
            removedChips.append(removedChip(chip));
        // The "+N more" text joins the same list as the chips, so it follows the last of them in
        // the flow. With five removed projects the flow holds four chips and "+1 more".
        if (const auto more = removedProjectsMoreText(comparison))
            removedChips.append(textLabel(*more, AppTheme::labelFont(), AppTheme::textTertiary(),
                                          QStringLiteral("removedProjectsMore")));
        QWidget *removedHolder = Flow{Spacing{AppLayout::chipSpacing}, removedChips}.emerge(
            QStringLiteral("removedProjects"));
        column->addLayout(Column{Spacing{AppLayout::captionSpacing},
                                 textLabel(removedProjectsTitle(), AppTheme::labelFont(), AppTheme::textTertiary()),
                                 removedHolder}
                              .build());
    }
}

} // namespace tarnel
