#include "screens/common/scanneededbanner.h"

#include "app/apptexts.h"
#include "screens/common/commontexts.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/viewpieces.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnel {

ScanNeededBanner makeScanNeededBanner(const QString &panelName, const QString &namePrefix)
{
    // "ScanNeededTitle" becomes "scanNeededTitle" alone, "groupScanNeededTitle" after "group".
    const auto pieceName = [&namePrefix](QString piece) {
        if (namePrefix.isEmpty())
            piece[0] = piece[0].toLower();
        return namePrefix + piece;
    };

    ScanNeededBanner banner;
    // icon │12│ texts │ … │ Scan Again, 16 inside.
    auto *panel = new GlassPanel(AppLayout::panelRadius, AppTheme::panelFill());
    panel->setObjectName(panelName);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(AppLayout::panelPadding, AppLayout::panelPadding, AppLayout::panelPadding,
                            AppLayout::panelPadding);
    row->setSpacing(AppLayout::rowSpacing);
    row->addWidget(symbolLabel(QStringLiteral("arrow.clockwise.circle"), AppTheme::costly(), 18), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppLayout::detailSpacing);
    texts->addWidget(textLabel(scanNeededTitle(), AppTheme::subheadlineFont(), AppTheme::textPrimary(),
                               pieceName(QStringLiteral("ScanNeededTitle"))));
    banner.lastScan = textLabel({}, AppTheme::labelFont(), AppTheme::textTertiary(),
                                pieceName(QStringLiteral("ScanNeededLastScan")));
    banner.message = textLabel({}, AppTheme::captionFont(), AppTheme::textSecondary(),
                               pieceName(QStringLiteral("ScanNeededMessage")), true);
    texts->addWidget(banner.lastScan);
    texts->addWidget(banner.message);
    row->addLayout(texts, 1);
    banner.scanAgain = borderedButton(scanAgainTitle(), pieceName(QStringLiteral("ScanNeededScanAgainButton")),
                                      ButtonLook::small);
    row->addWidget(banner.scanAgain, 0, Qt::AlignTop);
    banner.panel = panel;
    return banner;
}

} // namespace tarnel
