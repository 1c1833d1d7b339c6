/*
 * Builds the banner that asks for a new scan: a panel with an icon, a title, two further texts and
 * a Scan Again button. The last-scan and message labels start empty and the button is connected to
 * nothing here, so the caller fills and connects them through the returned struct.
 */
#include "screens/common/scanneededbanner.h"

#include "app/apptexts.h"
#include "screens/common/commontexts.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/layoutbuilder.h"
#include "widgets/viewpieces.h"

#include <QLabel>
#include <QPushButton>

namespace tarnel {

ScanNeededBanner makeScanNeededBanner(const QString &panelName, const QString &namePrefix)
{
    // "ScanNeededTitle" becomes "scanNeededTitle" alone, "groupScanNeededTitle" after "group".
    const auto pieceName = [&namePrefix](QString piece) {
        // `piece` is a copy, so it can be changed in place; it must not be empty.
        if (namePrefix.isEmpty())
            piece[0] = piece[0].toLower();
        return namePrefix + piece;
    };

    ScanNeededBanner banner;
    // icon │12│ texts │ … │ Scan Again, 16 inside.
    auto *panel = new GlassPanel(AppLayout::panelRadius, AppTheme::panelFill());
    panel->setObjectName(panelName);
    banner.lastScan = textLabel({}, AppTheme::labelFont(), AppTheme::textTertiary(),
                                pieceName(QStringLiteral("ScanNeededLastScan")));
    banner.message = textLabel({}, AppTheme::captionFont(), AppTheme::textSecondary(),
                               pieceName(QStringLiteral("ScanNeededMessage")), true);
    banner.scanAgain = borderedButton(scanAgainTitle(), pieceName(QStringLiteral("ScanNeededScanAgainButton")),
                                      ButtonLook::small);
    using namespace layouting;
    // The text column takes the spare width, while icon and button stay at the top when the texts
    // grow taller than they are.
    Row{margins(AppLayout::panelPadding), Spacing{AppLayout::rowSpacing},
        aligned(symbolLabel(QStringLiteral("arrow.clockwise.circle"), AppTheme::costly(), 18), Qt::AlignTop),
        stretched(Column{Spacing{AppLayout::detailSpacing},
                         textLabel(scanNeededTitle(), AppTheme::subheadlineFont(), AppTheme::textPrimary(),
                                   pieceName(QStringLiteral("ScanNeededTitle"))),
                         banner.lastScan, banner.message}),
        aligned(banner.scanAgain, Qt::AlignTop)}
        .attachTo(panel);
    // The panel was created without a parent argument, so placing it is up to the caller.
    banner.panel = panel;
    return banner;
}

} // namespace tarnel
