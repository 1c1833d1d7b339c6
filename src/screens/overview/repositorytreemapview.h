#pragma once

// The treemap form of project storage: the largest repositories as tiles
// whose areas follow their detected bytes, the rest folded into one tile, each
// roomy tile split into a bar of its safety classes. A tile asks for the
// review of its repositories, a segment for one class of them.

#include "screens/overview/treemaplayout.h"
#include "widgets/paintedbutton.h"

#include <QHash>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;
class QVariantAnimation;

namespace tarnel {

// The tile's header: icon, title and subtitle, recency, bytes and badge.
class RepositoryTreemapTileHeader final : public PaintedButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RepositoryTreemapTileHeader)

public:
    explicit RepositoryTreemapTileHeader(QWidget *parent = nullptr);
    void setNode(const RepositoryTreemapNode &node, const TreemapTileRules &rules, double tileWidth);
    void releaseNode() { m_node = {}; }
    // The height the header needs at its rules.
    int neededHeight() const;

protected:
    void paintContent(QPainter &painter) override;

private:
    RepositoryTreemapNode m_node;
    TreemapTileRules m_rules;
    double m_tileWidth = 0;
};

// One class of a tile's slice bar.
class RepositoryTreemapSegment final : public PaintedButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RepositoryTreemapSegment)

public:
    RepositoryTreemapSegment(const TreemapSliceSegment &segment, QWidget *parent = nullptr);
    const TreemapSliceSegment &segment() const { return m_segment; }
    // The tile's rounded shape in this segment's coordinates: nothing is
    // drawn outside it.
    void setSegment(const TreemapSliceSegment &segment, const QPainterPath &clip);

protected:
    void paintContent(QPainter &painter) override;

private:
    TreemapSliceSegment m_segment;
    QPainterPath m_clip;
};

class RepositoryTreemapTile final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RepositoryTreemapTile)

public:
    explicit RepositoryTreemapTile(QWidget *parent = nullptr);

    void setNode(const RepositoryTreemapNode &node);
    // Lets go of the node's cards until the next setNode.
    void releaseNode();
    const RepositoryTreemapNode &node() const { return m_node; }
    bool isHovering() const { return m_hovering; }
    TreemapTileRules rules() const { return m_rules; }
    RepositoryTreemapTileHeader *header() const { return m_header; }
    QList<RepositoryTreemapSegment *> segments() const { return m_segments; }

Q_SIGNALS:
    void reviewRequested(std::optional<tarnel::SafetyLevel> level);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setHovering(bool hovering);
    void arrange();

    RepositoryTreemapNode m_node;
    TreemapTileRules m_rules;
    RepositoryTreemapTileHeader *m_header;
    QWidget *m_divider;
    QList<RepositoryTreemapSegment *> m_segments;
    QVariantAnimation *m_hoverAnimation;
    qreal m_hoverAmount = 0;
    bool m_hovering = false;
};

// The 330-point map: tiles placed from the pure rectangles and kept by node
// id, so a tile's hover survives a rebuild that keeps its node.
class RepositoryTreemapMap final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RepositoryTreemapMap)

public:
    explicit RepositoryTreemapMap(QWidget *parent = nullptr);

    void setContent(const QList<GroupCard> &cards, const std::optional<ScanGrowthComparison> &comparison);
    // Lets go of the cards shown, which the tiles share, until the next
    // setContent; the tiles keep their places and hover states for it.
    void releaseCards();
    // The tiles in node order.
    QList<RepositoryTreemapTile *> tiles() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // A tile asks for the review of its repositories, a segment for one class of them.
    void reviewRequested(const QList<tarnel::GroupCard> &cards, std::optional<tarnel::SafetyLevel> level);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    QList<GroupCard> m_cards;
    std::optional<ScanGrowthComparison> m_comparison;
    QHash<QString, QPointer<RepositoryTreemapTile>> m_tiles;
    QStringList m_order;
};

class RepositoryTreemapView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RepositoryTreemapView)

public:
    explicit RepositoryTreemapView(QWidget *parent = nullptr);

    void setContent(const QList<GroupCard> &cards, const std::optional<ScanGrowthComparison> &comparison);
    void releaseCards() { m_map->releaseCards(); }
    RepositoryTreemapMap *map() const { return m_map; }

Q_SIGNALS:
    void reviewRequested(const QList<tarnel::GroupCard> &cards, std::optional<tarnel::SafetyLevel> level);

private:
    QLabel *m_total;
    QVBoxLayout *m_totalColumn = nullptr;
    QPointer<QWidget> m_badge;
    RepositoryTreemapMap *m_map;
};

} // namespace tarnel
