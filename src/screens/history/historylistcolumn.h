#pragma once

// The list column of the History screen: the header with "Clear All", the
// history's error, the count of unreadable record files, and then the
// loading state, the empty state or the records by day with the paging
// control. It holds no record state: it shows the list part of the History
// screen's presenter and hands its actions to it.

#include "app/changecoalescer.h"
#include "widgets/busyindicator.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace orv {
class ORVPlainButton;
}

namespace tarnel {

class HistoryListModel;
class HistoryPresenter;
struct HistoryListState;
class PersistenceErrorBanner;

class HistoryListColumn final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryListColumn)

public:
    explicit HistoryListColumn(HistoryPresenter &presenter, QWidget *parent = nullptr);

    HistoryListModel *model() const { return m_model; }
    QListView *listView() const { return m_list; }

Q_SIGNALS:
    // "Clear All" asks for the confirmation; nothing is deleted here.
    void clearAllRequested();
    // "Review Clean Plan" of the empty state.
    void reviewRequested();
    // A record was chosen (the presenter has already chosen it).
    void recordChosen(const QUuid &id);

private:
    void apply(const HistoryListState &list);
    void showError(const std::optional<QString> &message);
    void showPaging(const HistoryListState &list);
    void chooseRow(int row);
    static QAbstractButton *clearAllButton();
    static QWidget *loadingState();
    QWidget *emptyState();
    static QListView *recordList(HistoryListModel *model);

    HistoryPresenter &m_presenter;
    // The error shown, so that an unchanged one keeps its banner.
    std::optional<QString> m_shownError;
    HistoryListModel *m_model = nullptr;
    QListView *m_list = nullptr;
    QAbstractButton *m_clearAll = nullptr;
    QWidget *m_errorSlot = nullptr;
    QVBoxLayout *m_errorSlotLayout = nullptr;
    QPointer<PersistenceErrorBanner> m_errorBanner;
    QLabel *m_issues = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_empty = nullptr;
    void makeLoadMore();

    // Owned by the list view's paging row, which deletes them with the row.
    QPointer<orv::ORVPlainButton> m_loadMore;
    QPointer<BusyIndicator> m_loadMoreProgress;
};

} // namespace tarnel
