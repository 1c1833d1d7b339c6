#pragma once

// The overview's card lists ("Projects", "System storage", an ecosystem's or
// an artefact type's groups): a title, a subtitle and the cards in a glass
// panel. The cards are rows of one list model painted by one delegate
// (ProjectGroupCardView), so that hundreds of repositories cost one widget.

#include "model/groupcard.h"
#include "screens/common/rowtextgeometry.h"
#include "screens/overview/overviewtexts.h"
#include "session/scangrowth.h"
#include "shell/viewpieces.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <optional>
#include <vector>

class QLabel;

namespace tarnel {

class GroupCardListModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupCardListModel)

public:
    enum Role { CardIdRole = Qt::UserRole + 1 };

    struct Row {
        GroupCard card;
        std::optional<ScanGrowthChange> growthChange; // project rows only
    };

    explicit GroupCardListModel(QObject *parent = nullptr);

    void setRows(QList<Row> rows, bool isProject);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const Row &row(int index) const { return m_rows.at(index); }
    bool isProject() const { return m_isProject; }
    // Computed when a row is first painted, not for every row of a rebuild.
    const GroupCardTexts &texts(int index) const;

private:
    QList<Row> m_rows;
    mutable std::vector<std::optional<GroupCardTexts>> m_texts;
    bool m_isProject = false;
};

// One card row, painted:
//
// ┌─────────────────────────────────────────────────────────────────────────┐
// │ (icon) title [Recently active]      1.2 GB      ● 1 GB  ● 200 MB     >  │
// │        Node · Xcode · 3 packages    [+5 MB] Mostly rebuildable          │
// └─────────────────────────────────────────────────────────────────────────┘
//   16 │30│16│ title block ≥ 180 │≥12│ size block ≥ 150 │16│ chips ≥ 180 │16│chevron│16
// The size block grows past its minimum to hold its amount and its badge
// beside the whole safety phrase. In a row too narrow for every block the
// chips go first, then the size block shrinks back to its minimum, then the
// title block gives up width; no two texts ever share a pixel.
class ProjectGroupCardView final : public QStyledItemDelegate, public RowTextGeometry {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectGroupCardView)

public:
    static constexpr int rowHeight = 68;

    explicit ProjectGroupCardView(QObject *parent = nullptr);

    struct Geometry {
        QRectF icon;
        QRectF titleBlock;
        QRectF sizeBlock;
        QRectF breakdown;
        QRectF chevron;
    };
    // The blocks of a row whose breakdown is `breakdownWidth` wide (0: none)
    // and whose size block is `sizeWidth` wide.
    static Geometry geometry(const QRect &row, qreal breakdownWidth, qreal sizeWidth);

    // Where each text of a card is drawn: one function of the card's texts,
    // the sizes of its pill and badge (empty when it has none) and the row,
    // which paint, the tool tips and rowTexts all read.
    struct TextLayout {
        Geometry blocks;
        QRectF title;
        QString elidedTitle;
        QRectF pill;
        QRectF subtitle;
        QString elidedSubtitle;
        QRectF size;
        QRectF phrase;
        QString elidedPhrase;
        QRectF badge;
        QList<QRectF> chips; // dot and text of each chip, in order
        QRectF none;         // "None" when the card has no chips
    };
    static TextLayout textLayout(const GroupCardTexts &texts, QSizeF pillSize, QSizeF badgeSize, const QRect &row);

    QList<Text> rowTexts(const QRect &row, const QModelIndex &index) const override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};

// The rows' view: as tall as its rows (the overview's scroll area scrolls),
// hover tracked per row, a click or Space opens the row's group.
class GroupCardListView final : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupCardListView)

public:
    explicit GroupCardListView(QWidget *parent = nullptr);

    GroupCardListModel *cardModel() const { return m_model; }
    int hoveredRow() const { return m_hoveredRow; }
    void openRow(int row);
    // The rectangle of a row in the view's coordinates.
    QRect rowRect(int row) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // A row was clicked or Space pressed on it.
    void opened(const tarnel::GroupCard &card);

protected:
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setHoveredRow(int row);
    void fitHeight();

    GroupCardListModel *m_model;
    int m_hoveredRow = -1;
};

// "Projects  12 repositories" over the panel of cards.
class GroupCardList final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupCardList)

public:
    GroupCardList(const QString &objectName, QWidget *parent = nullptr);

    void setContent(const QString &title, const std::optional<QString> &subtitle, QList<GroupCardListModel::Row> rows,
                    bool isProject);

    GroupCardListView *view() const { return m_view; }
    QString title() const;
    QString subtitle() const;

Q_SIGNALS:
    void opened(const tarnel::GroupCard &card);

private:
    QLabel *m_title;
    QLabel *m_subtitle;
    GroupCardListView *m_view;
};

} // namespace tarnel
