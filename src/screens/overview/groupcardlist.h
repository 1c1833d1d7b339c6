#pragma once

// The overview's card lists ("Projects", "System storage", an ecosystem's or
// an artefact type's groups): a title, a subtitle and the cards in a glass
// panel. The cards are rows of one list model painted by one delegate
// (ProjectGroupCardView), so that hundreds of repositories cost one widget.

#include "model/groupcard.h"
#include "screens/common/rowtextgeometry.h"
#include "screens/overview/groupcardgeometry.h"
#include "screens/overview/overviewtexts.h"
#include "session/scangrowth.h"
#include "widgets/viewpieces.h"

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

// One card row, painted; where its parts go is layOutGroupCard
// (groupcardgeometry.h).
class ProjectGroupCardView final : public QStyledItemDelegate, public RowTextGeometry {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectGroupCardView)

public:
    static constexpr int rowHeight = 68;

    explicit ProjectGroupCardView(QObject *parent = nullptr);

    // Where each text of a card is drawn: one function of the card's texts,
    // the sizes of its pill and badge (empty when it has none) and the row,
    // which paint, the tool tips and rowTexts all read.
    struct TextLayout {
        GroupCardBlocks blocks;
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
