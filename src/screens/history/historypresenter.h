#pragma once

// What the History screen shows, from the clean history and the scan
// session: the list column's state, the chosen record with the Trash
// locations of its moved items still there, and whether a scan runs. The
// Trash is checked whenever the chosen record or the records change while
// the screen is shown, and when it is shown; the last answer for a record
// stands meanwhile, and until the first answers the recorded locations do.

#include "app/appparts.h"
#include "app/changecoalescer.h"
#include "app/cleanrecordfiles.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QUuid>

#include <optional>

#include <memory>

namespace tarnel {

class AppClock;
class CleanHistory;
class ExportActions;
class Navigation;
class ScanActions;
class ScanSessionController;

enum class HistoryListContent { loading, empty, records };

struct HistoryListState {
    QList<CleanHistoryEntry> entries;
    std::optional<QUuid> selectedID;
    HistoryListContent content = HistoryListContent::empty;
    bool showsClearAll = false;
    // The paging row under the records, and whether a page is on its way.
    bool showsLoadMore = false;
    bool isLoading = false;
    std::optional<QString> errorMessage;
    // How many record files could not be read; empty without any.
    QString issuesText;
    // When the records were listed: the rows' dates are told relative to it.
    QDateTime now;

    bool operator==(const HistoryListState &) const = default;
};

struct HistoryDetailState {
    CleanHistoryEntry entry;
    QStringList existingTrashPaths;

    bool operator==(const HistoryDetailState &) const = default;
};

struct HistoryScreenState {
    HistoryListState list;
    // The chosen record; none without one.
    std::optional<HistoryDetailState> detail;
    // "Scan Again" of a project-scan record waits while a scan runs.
    bool scanRunning = false;

    bool operator==(const HistoryScreenState &) const = default;
};

class HistoryPresenter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryPresenter)

public:
    // What a delivery changed.
    enum Part : ChangeCoalescer::Parts { listPart = 1, detailPart = 2, scanningPart = 4 };

    // With `loadsOnAppear`, the first showing loads the first page.
    HistoryPresenter(CleanHistory &history, ScanSessionController &session, Navigation &navigation,
                     ExportActions &exports, ScanActions &scans, const AppClock &clock, bool loadsOnAppear,
                     QObject *parent = nullptr);

    const HistoryScreenState &screen() const { return m_screen; }

    // The screen was shown or hidden: Trash checks are made only while it
    // is shown.
    void setShown(bool shown);
    // The clock's minute (screens/common/clockfollowing.h): the list is
    // sectioned again once the day has changed (Today, Yesterday).
    void minutePassed();

    void chooseRecord(const QUuid &id);
    void loadMore();
    void dismissError();
    // "Review Clean Plan" of the empty list.
    void reviewCleanPlan();
    // Confirmed by the user. Neither is bound to the screen: each completes
    // after it has gone.
    void deleteRecord(const CleanHistoryEntry &entry);
    void clearAll();
    void exportReport(const CleanOperationRecord &record);
    void revealInTrash(const CleanOperationRecord &record);
    // The scan runs on after the History is left.
    void scanAgain(const CleanHistoryEntry &entry);

    // How many Trash checks were asked so far, and how many answered.
    int trashChecks() const { return m_trashChecks; }
    int trashAnswers() const { return m_trashAnswerCount; }

Q_SIGNALS:
    void changed(const tarnel::HistoryScreenState &screen, tarnel::ChangeCoalescer::Parts parts);
    // A Trash check's answer has been delivered.
    void trashChecked();

private:
    // The records or the chosen one changed: their Trash is checked again.
    static constexpr ChangeCoalescer::Parts recordsPart = 8;

    void deliver(ChangeCoalescer::Parts parts);
    void checkTrash();
    HistoryListState listState() const;
    std::optional<HistoryDetailState> detailState() const;

    CleanHistory &m_history;
    ScanSessionController &m_session;
    Navigation &m_navigation;
    ExportActions &m_exports;
    ScanActions &m_scans;
    const AppClock &m_clock;
    const bool m_loadsOnAppear;
    bool m_shown = false;
    QHash<QUuid, QStringList> m_trashAnswers;
    int m_trashChecks = 0;
    int m_trashAnswerCount = 0;
    HistoryScreenState m_screen;
    ChangeCoalescer m_changes;
};

// The History's presenter over the application's parts; the one place its
// reading list is written, for the window and the tests alike.
std::unique_ptr<HistoryPresenter> makeHistoryPresenter(const AppParts &parts, bool loadsOnAppear);

} // namespace tarnel
