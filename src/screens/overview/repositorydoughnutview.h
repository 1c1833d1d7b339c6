#pragma once

// The doughnut form of project storage: the safety classes of all
// repository cards as one ring with the total in its hole, a legend with
// bytes and shares, and the five largest repositories. A segment or a legend
// row asks for the review of that class, a repository row for that
// repository.

#include "screens/overview/doughnutgeometry.h"
#include "widgets/paintedbutton.h"

#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace tarnel {

// The ring: painted from doughnutSectors, clicks read with doughnutHit over
// the same rectangle.
class RepositoryDoughnutChart final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RepositoryDoughnutChart)

public:
    explicit RepositoryDoughnutChart(QWidget *parent = nullptr);

    void setContent(const QList<RepositoryTreemapSlice> &slices, const std::optional<ScanGrowthChange> &totalChange);
    // The plot rectangle the ring is drawn in and clicks are read against.
    QRectF plotRect() const { return QRectF(rect()); }
    // The point at `angle` radians clockwise from 12 o'clock, halfway across the ring.
    QPointF pointOnRing(double angle) const;

Q_SIGNALS:
    // A click on the sector of `level`.
    void safetyReviewRequested(tarnel::SafetyLevel level);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QList<RepositoryTreemapSlice> m_slices;
    QWidget *m_centre;
    QLabel *m_total;
    QVBoxLayout *m_centreColumn = nullptr;
    QWidget *m_badge = nullptr;
};

class DoughnutLegendRow final : public PaintedButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DoughnutLegendRow)

public:
    DoughnutLegendRow(const RepositoryTreemapSlice &slice, const QString &share, QWidget *parent = nullptr);
    SafetyLevel level() const { return m_slice.level; }
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter &painter) override;

private:
    RepositoryTreemapSlice m_slice;
    QString m_share;
};

class DoughnutRepositoryRow final : public PaintedButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DoughnutRepositoryRow)

public:
    DoughnutRepositoryRow(const GroupCard &card, const std::optional<ScanGrowthChange> &change,
                          QWidget *parent = nullptr);
    const GroupCard &card() const { return m_card; }
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter &painter) override;

private:
    GroupCard m_card;
    std::optional<ScanGrowthChange> m_change;
};

class RepositoryDoughnutView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RepositoryDoughnutView)

public:
    explicit RepositoryDoughnutView(QWidget *parent = nullptr);

    void setContent(const QList<GroupCard> &cards, const std::optional<ScanGrowthComparison> &comparison);

    RepositoryDoughnutChart *chart() const { return m_chart; }
    // The arrangement at the current width: side by side, or the list below.
    bool isWide() const { return m_wide; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A sector or a legend row of `level` was chosen.
    void safetyReviewRequested(tarnel::SafetyLevel level);
    // One of the largest repositories was chosen.
    void repositoryReviewRequested(const tarnel::GroupCard &card);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Placement {
        bool wide = false;
        QRect chart;
        QRect legend;
        QRect repositories;
        int height = 0;
    };
    Placement placementFor(int width) const;
    void arrange();

    QLabel *m_count;
    QWidget *m_header;
    QWidget *m_panel;
    RepositoryDoughnutChart *m_chart;
    QWidget *m_empty;
    QWidget *m_legend;
    QVBoxLayout *m_legendColumn = nullptr;
    QWidget *m_repositories;
    QVBoxLayout *m_repositoryColumn = nullptr;
    bool m_wide = true;
};

} // namespace tarnel
