#pragma once

#include "app/cleanrecord.h"
#include "app/selection.h"
#include "app/simulatorcleaner.h"
#include "app/trashcleaner.h"
#include "base/datetext.h"
#include "model/cleanresult.h"
#include "model/screenfocus.h"
#include "platform/cancellation.h"
#include "platform/trash/trash.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace tarnel {

class CleanHistory;
class CleanRecordStore;
class ScanSessionController;
class SettingsStore;

namespace platform {
class SerialWorker;
}

enum class CleanConfirmationKind { simulator, review };

// A clean waiting for the user's answer. The artefacts the user was asked
// about are kept: a confirmed clean may lose some to later changes of the
// selection, never gain any.
struct PendingClean {
    CleanConfirmationKind kind = CleanConfirmationKind::simulator;
    CleanScope scope;
    QSet<QUuid> confirmedIDs; // not part of equality
    bool operator==(const PendingClean &other) const { return kind == other.kind && scope == other.scope; }
};

// The banner after a clean or a Downloads move.
struct CleanNotice {
    enum class Kind { success, failure };
    Kind kind = Kind::success;
    QString title;
    QString message;
    bool operator==(const CleanNotice &) const = default;
};

// The banner when the file manager showed none of `paths` (no file manager
// answered, or the folder is gone): which item, so the user can find it.
CleanNotice revealFailedNotice(const QStringList &paths,
                               const platform::PlatformWords &words = platform::platformWords());

// A clean from request to result: the confirmations it needs, the run on a
// serialized worker, the record it leaves, and what the user is shown after
// it. Lives on the GUI thread; every property signals only on a real change,
// except where noted. It reads the scan session and the settings, writes the
// clean history, and tells its owner through a signal when nothing selected
// may be cleaned any more; what it cleaned leaves the selection through the
// session.
class CleanRun final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CleanRun)

public:
    struct Services {
        const platform::FileSystem *fileSystem = nullptr; // outlives the run
        platform::TrashBatchOperation trashBatchOperation;
        DeviceDeletion deleteDevice;
        Clock clock;
    };

    CleanRun(ScanSessionController &session, const SettingsStore &settings, CleanRecordStore &records,
             CleanHistory &history, const Selection &selection, Services services, QObject *parent = nullptr);
    // Cancels a simulator tool that hangs and waits for the cleaners.
    ~CleanRun() override;

    const std::optional<CleanResult> &cleanResult() const { return m_cleanResult; }
    bool isCleaning() const { return m_isCleaning; }
    const std::optional<CleanOperationRecord> &lastCleanRecord() const { return m_lastCleanRecord; }
    const QStringList &lastTrashURLs() const { return m_lastTrashURLs; } // paths
    const std::optional<QString> &lastRecordURL() const { return m_lastRecordURL; }
    const QStringList &cleanErrors() const { return m_cleanErrors; }
    const std::optional<CleanNotice> &cleanNotice() const { return m_cleanNotice; }
    const std::optional<PendingClean> &pendingClean() const { return m_pendingClean; }

    void setCleanResult(const std::optional<CleanResult> &value); // signals on every assignment
    void setCleanNotice(const std::optional<CleanNotice> &value);
    void setPendingClean(const std::optional<PendingClean> &value); // absent: the user cancelled
    void setCleanErrors(const QStringList &value);                  // the results screen's Done empties them

    // The clean starts on a later turn of the event loop; `performClean`
    // finishes when the run has ended.
    void requestClean(const CleanScope &scope);
    void confirmPendingClean();
    QFuture<void> performClean(const CleanScope &scope, const QSet<QUuid> &confirmedIDs);
    // Completes when the clean that the latest request or confirmation
    // started has ended (at once when none started).
    QFuture<void> lastStartedClean() const { return m_lastStartedClean; }

    // A scan, reset or restore is about to replace the result: a running
    // clean moves nothing more and does not apply its removals to the new one.
    void resultWillBeReplaced();
    // The result on screen may no longer be acted upon: a running clean
    // moves nothing more.
    void withdrawAuthorization();

Q_SIGNALS:
    void cleanResultChanged(const std::optional<tarnel::CleanResult> &value);
    void isCleaningChanged(bool value);
    void lastCleanRecordChanged(const std::optional<tarnel::CleanOperationRecord> &value);
    void lastTrashURLsChanged(const QStringList &value);
    void lastRecordURLChanged(const std::optional<QString> &value);
    void cleanErrorsChanged(const QStringList &value);
    void cleanNoticeChanged(const std::optional<tarnel::CleanNotice> &value);
    void pendingCleanChanged(const std::optional<tarnel::PendingClean> &value);
    // The clean was refused for want of an authorisation: nothing selected
    // may be cleaned any more.
    void authorizationRefused();

private:
    // What a finished run hands from one step of its end to the next.
    struct Ending {
        CleanItemResults results;
        bool simulatorRefused = false;
        quint64 resultGeneration = 0;
        QSet<QUuid> cleanedIDs;
        CleanOperationRecord record;
        bool recordSaved = false;
    };

    void startCleanLater(const CleanScope &scope, const QSet<QUuid> &ids);
    // The end of a run whose batches moved what they could, in this order.
    void finishClean(const CleanItemResults &results, bool simulatorRefused, quint64 resultGeneration,
                     const std::shared_ptr<QPromise<void>> &done);
    QFuture<Ending> saveRecord(Ending ending);
    QFuture<Ending> listInHistory(const Ending &ending);
    QFuture<Ending> applyToResult(const Ending &ending);
    void showResult(const Ending &ending);
    void endClean(const std::shared_ptr<QPromise<void>> &done);

    ScanSessionController &m_session;
    const SettingsStore &m_settings;
    CleanRecordStore &m_records;
    CleanHistory &m_history;
    // What a scope covers: Selection::itemsForScope.
    const Selection &m_selection;
    const platform::FileSystem &m_fs;
    platform::TrashBatchOperation m_trashBatchOperation;
    DeviceDeletion m_deleteDevice;
    Clock m_clock;

    std::optional<CleanResult> m_cleanResult;
    bool m_isCleaning = false;
    std::optional<CleanOperationRecord> m_lastCleanRecord;
    QStringList m_lastTrashURLs;
    std::optional<QString> m_lastRecordURL;
    QStringList m_cleanErrors;
    std::optional<CleanNotice> m_cleanNotice;
    std::optional<PendingClean> m_pendingClean;

    // Bumped whenever the result on screen stops being the one a running
    // clean was authorised for; the cleaners read it before every item.
    std::shared_ptr<std::atomic<quint64>> m_authorizationEpoch = std::make_shared<std::atomic<quint64>>(0);
    // Bumped when a scan, reset or restore replaces the result: a clean that
    // ends afterwards does not apply its removals to the new result.
    quint64 m_resultGeneration = 0;
    QFuture<void> m_lastStartedClean;
    CancellationToken m_teardown;
    std::unique_ptr<platform::SerialWorker> m_cleanWorker;
};

} // namespace tarnel
