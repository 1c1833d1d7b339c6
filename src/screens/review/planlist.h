#pragma once

// The plan list of the review screen as a model and a view with a delegate:
// section headers, artefact rows, the Docker section and the closing note
// over the visible artefacts. Thousands of rows cost one model, not one
// widget each.

#include "screens/common/rowtextgeometry.h"
#include "screens/review/reviewplan.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QPixmap>
#include <QSet>
#include <QStyledItemDelegate>
#include <QUuid>

#include <vector>

namespace tarnel {

namespace platform {
class ClipboardWriter;
}

class PlanListModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanListModel)
public:
    enum Role {
        KindRole = Qt::UserRole + 1, // review::PlanEntry::Kind as int
        IdentifierRole,              // "review-item-<UUID>" on interactive rows, else empty
        ItemIdRole,                  // the artefact's QUuid on rows
        SelectedRole,                // bool
        InteractiveRole,             // bool: a click or Space toggles the row
        AccessibilityValueRole,      // "Selected" / "Not selected" on interactive rows
        AccessibilityHintRole,       // also Qt::AccessibleDescriptionRole
    };

    explicit PlanListModel(QObject *parent = nullptr);

    // Resets the model: a new result, focus or authorisation. The entries
    // index `artefacts`; the rows of `selected` show as selected.
    void setEntries(const QList<ArtefactItem> &artefacts, QList<review::PlanEntry> entries, bool authorized,
                    const QSet<QUuid> &selected);
    // The selection of `ids` changed to what `selected` says of them: only
    // their rows are looked at and signalled, whatever else is selected.
    void selectionChanged(const QList<QUuid> &ids, const QSet<QUuid> &selected);

    const review::PlanEntry &entry(int row) const { return m_entries.at(row); }
    // The artefact of a row entry.
    const ArtefactItem &item(int row) const { return m_artefacts.at(m_entries.at(row).itemIndex); }
    bool isInteractive(int row) const;
    bool isSelected(int row) const;
    int rowOf(const QUuid &id) const { return m_rowByID.value(id, -1); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<ArtefactItem> m_artefacts; // shared with the result, not copied
    QList<review::PlanEntry> m_entries;
    QHash<QUuid, int> m_rowByID;
    std::vector<bool> m_selectedRows; // by row
    bool m_authorized = false;
};

// Draws every entry of the plan list. Where each part of an entry goes is
// one function of the entry and the item's width (layout), which sizeHint,
// paint and the layout check all read.
class PlanRowDelegate final : public QStyledItemDelegate, public RowTextGeometry {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanRowDelegate)
public:
    explicit PlanRowDelegate(QListView *view);

    // 32 beside the drawer, 24 above it.
    void setEdgePadding(int padding) { m_edgePadding = padding; }
    int edgePadding() const { return m_edgePadding; }

    // The rectangle a row's panel occupies inside its item rectangle.
    QRect rowRect(const QRect &itemRect) const;

    // The parts of one entry, relative to its item's top-left corner. Texts
    // are given as drawn (shortened where they do not fit); a part an entry
    // lacks has an empty rectangle.
    struct Layout {
        int height = 0;
        QRect panel;  // rows: the slice of the section's panel
        QRect symbol; // badge or symbol of a header, mark of a row, shield of the note
        RowTextGeometry::Text title;
        RowTextGeometry::Text found;
        RowTextGeometry::Text description; // wraps
        RowTextGeometry::Text size;
        QRect badge;
        RowTextGeometry::Text name;
        QRect pill;
        RowTextGeometry::Text folder;
        RowTextGeometry::Text location;
        QRect hintSymbol;
        RowTextGeometry::Text hint;
        RowTextGeometry::Text note; // wraps
    };
    Layout layout(const QModelIndex &index, int width) const;
    int rowHeight(const QModelIndex &index, int width) const;

    QList<Text> rowTexts(const QRect &row, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int contentWidth() const;
    // Made at `ratio`, that of the device painted on (any ratio gives the
    // same size in points).
    const QPixmap &badge(SafetyLevel level, qreal ratio = 1) const;
    const QPixmap &recentlyActivePill(qreal ratio = 1) const;
    const QPixmap &symbol(const QString &name, const QColor &color, int side, qreal ratio) const;

    QListView *m_view;
    int m_edgePadding = 32;
    mutable QHash<QString, QPixmap> m_badges;
    mutable QHash<QString, QPixmap> m_pills;
    mutable QHash<QString, QPixmap> m_symbols;
};

// The scrolling list: a click anywhere on an interactive row, or Space on
// the current row, emits toggled with that row's artefact. Copy, and "Copy
// Path" in a row's context menu, put the row's path on the clipboard, as the
// group screen's cards do.
class PlanListView final : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanListView)
public:
    explicit PlanListView(PlanListModel *model, QWidget *parent = nullptr);

    PlanRowDelegate *rowDelegate() const { return m_delegate; }
    // The visual rectangle of the row of an artefact; empty when not listed.
    QRect rowRectOf(const QUuid &id) const;
    // Where Copy writes a row's path; the system clipboard unless a test
    // hands in its own. Not owned.
    void setClipboardWriter(platform::ClipboardWriter *writer) { m_clipboard = writer; }
    // The height of all the entries as laid out for the list's width.
    int entriesHeight() const { return contentsSize().height(); }

Q_SIGNALS:
    void toggled(const tarnel::ArtefactItem &item);
    void entriesHeightChanged();

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    // The keys move between artefact rows only, the entries that show focus.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void toggleRow(int row);
    // Docker rows name an object, not a folder: they have no path to copy.
    bool hasPath(int row) const;
    void copyToClipboard(const QString &path) const;

    PlanListModel *m_model;
    PlanRowDelegate *m_delegate;
    int m_pressedRow = -1;
    int m_entriesHeight = 0;
    platform::ClipboardWriter *m_clipboard = nullptr;
};

} // namespace tarnel
