#pragma once

// The growth since the baseline scan: a capsule for one change and the
// "Since last matching scan" panel.

#include "screens/overview/growthtexts.h"
#include "widgets/viewpieces.h"

namespace tarnel {

class ScanGrowthBadge final : public orv::ORVCapsule {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScanGrowthBadge)

public:
    ScanGrowthBadge(const ScanGrowthChange &change, bool showsContext, QWidget *parent = nullptr);

    const GrowthBadgeModel &model() const { return m_model; }

private:
    GrowthBadgeModel m_model;
};

class ScanGrowthSummaryView final : public GlassPanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScanGrowthSummaryView)

public:
    // `comparedWith` is the line under the title, "Compared with …".
    ScanGrowthSummaryView(const ScanGrowthComparison &comparison, const QString &comparedWith,
                          QWidget *parent = nullptr);
};

} // namespace tarnel
