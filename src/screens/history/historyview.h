#pragma once

// The History section: the clean records by day beside the chosen record's
// detail from 900 points on, one of the two at a time below. The screen holds
// only presentation state; the records, the selection and paging live in
// the store. The store checks the Trash locations a detail shows whenever the
// chosen record changes or the screen is shown, and the last answer stands
// meanwhile.

#include "app/cleanrecordfiles.h"
#include "screens/history/historydetailview.h"
#include "screens/history/historytexts.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <optional>

#include <QMessageBox>

namespace tarnel {

class AppStore;

class HistoryListColumn;

class HistoryView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryView)

public:
    HistoryView(AppStore &store, bool loadsOnAppear, QWidget *parent = nullptr);
    ~HistoryView() override;

    HistoryArrangement arrangement() const { return m_arrangement; }
    bool showsCompactDetail() const { return m_showsCompactDetail; }
    HistoryListColumn *listColumn() const { return m_list; }
    HistoryDetailView *detailView() const { return m_detail; }
    QMessageBox *openConfirmation() const { return m_confirmation; }
    // How many Trash checks were asked of the store so far.
    int trashChecks() const { return m_trashChecks; }
    // How many of them have answered.
    int trashAnswers() const { return m_trashAnswerCount; }

Q_SIGNALS:
    // A Trash check's answer has been applied to the detail.
    void trashChecked();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void arrange();
    void showDetail();
    void checkTrash();
    void confirmDelete(const CleanHistoryEntry &entry);
    void confirmClearAll();
    void setShowsCompactDetail(bool shows);

    AppStore &m_store;
    const bool m_loadsOnAppear;
    bool m_showsCompactDetail = false;
    std::optional<CleanHistoryEntry> m_deleteTarget;
    HistoryArrangement m_arrangement = HistoryArrangement::wide;

    HistoryListColumn *m_list = nullptr;
    QWidget *m_divider = nullptr;
    QWidget *m_detailColumn = nullptr;
    QWidget *m_placeholder = nullptr;
    QPointer<HistoryDetailView> m_detail;
    // What the detail on screen was built from, so that an unchanged rebuild
    // is skipped.
    struct DetailKey {
        CleanHistoryEntry entry;
        QStringList existing;
        bool showsBack = false;
        bool operator==(const DetailKey &) const = default;
    };
    std::optional<DetailKey> m_detailKey;
    QHash<QUuid, QStringList> m_trashAnswers;
    QPointer<QMessageBox> m_confirmation;
    int m_trashChecks = 0;
    int m_trashAnswerCount = 0;
};

} // namespace tarnel
