#pragma once

#include "base/datetext.h"
#include "platform/workspace.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>

#include <memory>

namespace tarnel {

class CleanHistory;
class CleanRecordStore;
class CleanRun;
class DownloadsReportController;
class SettingsStore;
struct DownloadReportItem;

// What the user does with the Downloads report: show it, reveal a file, and
// move the selected files to the Trash with a record in the clean history, a
// notice and a report read afresh. Every action needs the report turned on in
// the settings; without it, the user is sent to the Settings instead. Lives
// on the GUI thread and signals only on a real change.
class DownloadsActions final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadsActions)

public:
    // Everything given outlives this object. The notice of a move is the
    // clean run's: one banner tells of the last clean or move.
    DownloadsActions(DownloadsReportController &controller, const SettingsStore &settings,
                     std::shared_ptr<platform::Workspace> workspace, CleanRecordStore &records, CleanHistory &history,
                     CleanRun &notices, Clock clock, QObject *parent = nullptr);

    DownloadsReportController &controller() const { return m_controller; }
    // Whether the report sheet is shown.
    bool showsReport() const { return m_showsReport; }
    void setShowsReport(bool value);

    void showReport();
    // Shows the report read afresh, for a history record of a move.
    QFuture<void> showFreshReport();
    // Reads the Downloads again when a report is held and the report is on,
    // so that what the Overview counts is not older than the last scan;
    // without a report nothing is read.
    QFuture<void> refreshHeldReport();
    void reveal(const DownloadReportItem &item);
    QFuture<void> moveSelectedToTrash();

Q_SIGNALS:
    void showsReportChanged(bool value);
    // After each change of what a screen shows of the Downloads: whether the
    // report is turned on, the report read, whether its sheet shows.
    void changed();
    // An action found the report turned off: the Settings are where it is
    // turned on.
    void settingsNeeded();

private:
    // False, with the report hidden and the Settings asked for, when the
    // report is off.
    bool reportEnabled();

    DownloadsReportController &m_controller;
    const SettingsStore &m_settings;
    std::shared_ptr<platform::Workspace> m_workspace;
    CleanRecordStore &m_records;
    CleanHistory &m_history;
    CleanRun &m_notices;
    Clock m_clock;
    bool m_showsReport = false;
};

} // namespace tarnel
