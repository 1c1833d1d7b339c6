#pragma once

// One clean record in full: its status and totals, the footprint, the
// actions on the record, a notice when moved items have left the Trash, and
// the items by outcome with their paths. It reads no store: the History
// screen hands in the record, the Trash locations still there, and listens
// to the five requests.

#include "app/cleanrecordfiles.h"
#include "screens/history/historytexts.h"

#include <QAbstractListModel>
#include <QListView>
#include <QScrollArea>
#include <QStringList>
#include <QStyledItemDelegate>

#include <memory>
#include <vector>

class QAbstractButton;
class QPushButton;

namespace tarnel::platform {
class ClipboardWriter;
}

namespace tarnel {

// The items of one outcome group, by their position in the group.
class HistoryItemModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryItemModel)

public:
    HistoryItemModel(QList<CleanOperationRecord::Item> items, QList<qsizetype> indexes, QObject *parent = nullptr);

    const CleanOperationRecord::Item &item(int row) const { return m_items.at(m_indexes.at(row)); }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<CleanOperationRecord::Item> m_items;
    QList<qsizetype> m_indexes;
};

// Where the pieces of one item row go at a given width.
//
//   ── divider above every row but the first ──
//   ┌16──────────────────────────────────────────────┐
//   │ node_modules                          │12│ 1 MB │
//   │ web-app                                        │
//   │ Original: /work/web-app/node_modules           │
//   │ Trash: …/node_modules 3                        │
//   │ the outcome's detail, wrapped over as many     │
//   │ lines as it needs                              │
//   └16──────────────────────────────────────────────┘
struct HistoryItemRowGeometry {
    int height = 0;
    QRect name;
    QRect project;  // empty without a project
    QRect original; // the whole "Original:" line
    QRect trash;    // empty without a Trash path
    QRect detail;   // empty without a detail
    QRect size;
};
HistoryItemRowGeometry historyItemRowGeometry(const CleanOperationRecord::Item &item, int width, bool hasDivider);

class HistoryItemDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryItemDelegate)

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Heights depend on the width (details wrap); they are worked out once
    // per width.
    void setRowWidth(int width, const HistoryItemModel &model);
    int totalHeight() const { return m_total; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int m_width = -1;
    std::vector<int> m_heights;
    int m_total = 0;
};

// A group's rows, as tall as all of them: the detail scrolls as a whole.
class HistoryItemList final : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryItemList)

public:
    HistoryItemList(HistoryItemModel *model, platform::ClipboardWriter &clipboard, QWidget *parent = nullptr);

    HistoryItemModel *itemModel() const { return m_model; }
    // The full path of the path line at `point` (viewport coordinates).
    std::optional<QString> pathAt(const QPoint &point) const;
    // Opens the "Copy Path" menu for the path at `point`; null elsewhere.
    class QMenu *openPathMenu(const QPoint &point);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void fitRows();

    HistoryItemModel *m_model;
    HistoryItemDelegate *m_delegate;
    platform::ClipboardWriter &m_clipboard;
};

class HistoryDetailView final : public QScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryDetailView)

public:
    HistoryDetailView(const CleanHistoryEntry &entry, const QStringList &existingTrashPaths, bool showsBack,
                      QWidget *parent = nullptr);
    ~HistoryDetailView() override;

    const CleanHistoryEntry &entry() const { return m_entry; }
    QList<HistoryItemList *> itemLists() const { return m_lists; }
    // While a scan runs, "Scan Again" of a project-scan record is disabled:
    // a second scan would cancel the running one.
    void setScanRunning(bool running);

Q_SIGNALS:
    void backRequested();
    void exportRequested();
    void revealRequested();
    void retryRequested();
    void deleteRequested();

private:
    QAbstractButton *makeBackButton();
    static QWidget *trashNotice(const QString &notice);
    QWidget *header();
    QWidget *actions(qsizetype existingTrashCount);
    QWidget *itemSection(const HistoryItemGroup &group);

    CleanHistoryEntry m_entry;
    QPushButton *m_retry = nullptr;
    std::unique_ptr<platform::ClipboardWriter> m_clipboard;
    QList<HistoryItemList *> m_lists;
};

} // namespace tarnel
