#pragma once

// The records of the History list as one model and one delegate: day titles
// and record rows in the order the store keeps, the paging control last.
// Loading a further page appends rows; the rows already shown stay as they
// are.

#include "app/cleanrecordfiles.h"
#include "screens/common/rowtextgeometry.h"
#include "screens/history/historytexts.h"

#include <QAbstractListModel>
#include <QColor>
#include <QStyledItemDelegate>
#include <QTimeZone>
#include <QUuid>

#include <optional>

class QPainter;

namespace tarnel {

// One record in the list: the status symbol, the summary with the status
// label, and the time with the record's details below. Where they go is
// layOutHistoryRow (historyrowgeometry.h).
struct HistoryRow {
    HistoryRow() = delete;

    // The row's parts in `rect`, with their texts as drawn (shortened to
    // their rectangles): read by paint and by the layout check.
    struct Layout {
        QRect symbol;
        QRectF dot;
        QRect status;
        QString statusTitle;
        QRect summary;
        QString summaryText;
        QRect meta;
        QString metaText;
    };
    static Layout layout(const QRect &rect, const CleanOperationRecord &record, const QString &timestampText);

    static int height();
    static void paint(QPainter &painter, const QRect &rect, const CleanOperationRecord &record,
                      const QString &timestampText, bool isSelected);
    // The record's time as the row writes it, in the user's locale and zone.
    static QString timestampText(const QDateTime &timestamp);
};

class HistoryListModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryListModel)

public:
    enum class RowKind { sectionTitle, record, loadMore };
    enum Role {
        RowKindRole = Qt::UserRole + 1,
        RecordIDRole,
        // "history-record-" and the record id in upper case: what tests and
        // automation find a row by.
        ObjectNameRole,
    };

    explicit HistoryListModel(QObject *parent = nullptr);

    // The list as the store holds it now. Rows that are already shown and
    // unchanged stay; only the rows after them are inserted.
    void setEntries(const QList<CleanHistoryEntry> &entries, const QDateTime &now, const QTimeZone &zone);
    void setShowsLoadMore(bool shows);
    void setSelectedID(const std::optional<QUuid> &id);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const CleanHistoryEntry *entryAt(int row) const;
    QModelIndex indexOfRecord(const QUuid &id) const;
    // Rows inserted since the model was created, and full rebuilds: a page
    // load only ever inserts.
    int resetCount() const { return m_resets; }

private:
    struct Row {
        RowKind kind = RowKind::record;
        QString title;
        CleanHistoryEntry entry;
        bool operator==(const Row &) const = default;
    };

    int contentRowCount() const { return int(m_rows.size()); }

    QList<Row> m_rows; // titles and records; the paging row follows them
    bool m_showsLoadMore = false;
    std::optional<QUuid> m_selectedID;
    int m_resets = 0;
};

class HistoryListDelegate final : public QStyledItemDelegate, public RowTextGeometry {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryListDelegate)

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int loadMoreHeight = 64;

    // A day title's text rectangle in its row.
    static QRect sectionTitleRect(const QRect &row);

    QList<Text> rowTexts(const QRect &row, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

QString historyRecordObjectName(const QUuid &id);

// The colour of a record's status symbol, in the row and in the detail alike.
QColor historyStatusColor(HistoryStatus status);

} // namespace tarnel
