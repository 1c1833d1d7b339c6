#pragma once

// The files of one Downloads report section as a model and a delegate: one
// row per file with its checkbox, kind, name, path, size and dates, and the
// button that shows it in the file manager. The checkbox and the Finder
// button are hit areas of the row, found by the same geometry the delegate
// paints with.

#include "downloads/downloadreport.h"
#include "screens/common/rowtextgeometry.h"

#include <QAbstractListModel>
#include <QListView>
#include <QSet>
#include <QStyledItemDelegate>
#include <QUuid>

namespace tarnel {

//   ┌4──────────────────────────────────────────────────────────────┐
//   │ ☐ │12│ ▣ │12│ Installer.dmg  Likely copy                │12│ 📁 │
//   │   │  │18 │  │ /home/me/Downloads/Installer.dmg              │    │
//   │   │  │   │  │ 1.2 GB   Downloaded 3 days ago   Last accessed… │    │
//   └4──────────────────────────────────────────────────────────────┘
struct DownloadItemRow {
    DownloadItemRow() = delete;

    static constexpr int verticalPadding = 4;
    static constexpr int horizontalPadding = 12;
    static constexpr int spacing = 12;
    static constexpr int checkboxSide = 18;
    static constexpr int kindWidth = 18;
    static constexpr int finderSide = 22;

    struct Geometry {
        QRect checkbox;
        QRect kind;
        QRect details;
        QRect finder;
    };
    static Geometry geometry(const QRect &row);
    static int height();

    // Where the texts of `item`'s row go: the name (shortened in the
    // middle) and its copy tag, the path, and the metadata texts side by
    // side as far as they fit. One function of the item, the time the texts
    // are relative to and the row, read by paint and by the layout check.
    struct TextLayout {
        RowTextGeometry::Text name;
        RowTextGeometry::Text tag; // empty unless a likely copy
        RowTextGeometry::Text path;
        QList<RowTextGeometry::Text> metadata;
    };
    static TextLayout textLayout(const QRect &row, const DownloadReportItem &item, const QDateTime &now);
};

class DownloadSectionModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadSectionModel)

public:
    enum Role {
        ItemIDRole = Qt::UserRole + 1,
        SelectedRole,
        CheckboxAccessibleRole, // "Select x.dmg" / "Deselect x.dmg"
        RevealAccessibleRole,   // "Show x.dmg in the file manager"
    };

    explicit DownloadSectionModel(QObject *parent = nullptr);

    void setItems(const DownloadReportItems &items, const QDateTime &now);
    // The time the rows' relative dates are written against; the rows stay.
    void setNow(const QDateTime &now);
    void setSelection(const QSet<QUuid> &selected);
    void setSelectionDisabled(bool disabled);

    bool selectionDisabled() const { return m_selectionDisabled; }
    const DownloadReportItem &item(int row) const { return m_items.at(row); }
    const QDateTime &now() const { return m_now; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    DownloadReportItems m_items;
    QSet<QUuid> m_selected;
    bool m_selectionDisabled = false;
    QDateTime m_now;
};

class DownloadItemDelegate final : public QStyledItemDelegate, public RowTextGeometry {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadItemDelegate)

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QList<Text> rowTexts(const QRect &row, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The list of a section. A click on a checkbox or Space on the current row
// asks for a toggle (refused while the selection is disabled); a click on
// the Finder button asks for a reveal, whatever the selection allows.
class DownloadItemList final : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadItemList)

public:
    explicit DownloadItemList(DownloadSectionModel *model, QWidget *parent = nullptr);

    DownloadSectionModel *sectionModel() const { return m_model; }

Q_SIGNALS:
    void toggleRequested(const QUuid &id);
    void revealRequested(int row);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    DownloadSectionModel *m_model;
};

} // namespace tarnel
