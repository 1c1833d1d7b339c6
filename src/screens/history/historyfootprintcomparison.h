#pragma once

// The before and after footprint of one clean record: two bars on one
// scale, a legend and a footnote on a glass panel. It reads the record once
// and keeps nothing else.

#include "app/cleanrecordfiles.h"
#include "screens/history/footprint.h"
#include "widgets/viewpieces.h"

#include <QList>
#include <QWidget>

namespace tarnel {

// One bar: a capsule track with its segments laid from the leading edge,
// clipped to the capsule, outlined on top.
//
//   ╭──────────────────────────────────────────╮
//   │█████ trash █████▓▓ command ▓▓░ left ░      │  12 high
//   ╰──────────────────────────────────────────╯
class FootprintBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FootprintBar)

public:
    static constexpr int barHeight = 12;

    explicit FootprintBar(QList<FootprintSegment> segments, QWidget *parent = nullptr);

    const QList<FootprintSegment> &segments() const { return m_segments; }
    // The rectangle a segment is drawn in, within `bar`.
    static QRectF segmentRect(const FootprintSegment &segment, const QRectF &bar);
    static QColor colorOf(FootprintKind kind);

    QSize sizeHint() const override { return {200, barHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<FootprintSegment> m_segments;
};

class HistoryFootprintComparison final : public GlassPanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryFootprintComparison)

public:
    explicit HistoryFootprintComparison(const CleanHistoryEntry &entry, QWidget *parent = nullptr);

    const FootprintAmounts &amounts() const { return m_amounts; }

private:
    FootprintAmounts m_amounts;
};

} // namespace tarnel
