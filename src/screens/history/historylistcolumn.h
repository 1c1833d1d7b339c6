#pragma once

// The list column of the History screen: the header with "Clear All", the
// history's error, the count of unreadable record files, and then the
// loading state, the empty state or the records by day with the paging
// control. It holds no record state: everything comes from the clean history.

#include "screens/common/busyindicator.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;

namespace tarnel {

class CleanHistory;
class HistoryListModel;
class PersistenceErrorBanner;

class HistoryListColumn final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryListColumn)

public:
    explicit HistoryListColumn(CleanHistory &history, QWidget *parent = nullptr);

    HistoryListModel *model() const { return m_model; }
    QListView *listView() const { return m_list; }

Q_SIGNALS:
    // "Clear All" asks for the confirmation; nothing is deleted here.
    void clearAllRequested();
    // "Review Clean Plan" of the empty state.
    void reviewRequested();
    // A record was chosen (the store's selection is already set).
    void recordChosen(const QUuid &id);

private:
    void showEntries();
    void showContent();
    void showError();
    void showIssues();
    void showPaging();
    void chooseRow(int row);

    CleanHistory &m_history;
    HistoryListModel *m_model = nullptr;
    QListView *m_list = nullptr;
    QPushButton *m_clearAll = nullptr;
    QWidget *m_errorSlot = nullptr;
    QPointer<PersistenceErrorBanner> m_errorBanner;
    QLabel *m_issues = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_empty = nullptr;
    void makeLoadMore();

    // Owned by the list view's paging row, which deletes them with the row.
    QPointer<QPushButton> m_loadMore;
    QPointer<BusyIndicator> m_loadMoreProgress;
};

} // namespace tarnel
