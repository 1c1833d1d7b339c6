#pragma once

#include "downloads/downloadreport.h"
#include "downloads/downloadsscanner.h"
#include "downloads/downloadstrashcleaner.h"

#include <QFuture>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace tarnel {

// Where the Downloads folder is: the platform's Downloads location, or
// `unavailableDirectory` when the platform names none.
Result<QString, DownloadsScanError> defaultDownloadsRoot();

// Everything the Downloads report screen shows and acts on. Lives on the GUI
// thread; the scan and the move run on the scanner's and the cleaner's
// threads and come back here. Flags, the error, the threshold and the
// authorisation notify only when they really change; the report and the
// selection notify on every assignment.
class DownloadsReportController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadsReportController)

public:
    using RootProvider = std::function<Result<QString, DownloadsScanError>()>;

    DownloadsReportController(std::unique_ptr<DownloadsScanner> scanner, std::unique_ptr<DownloadsTrashCleaner> cleaner,
                              RootProvider rootProvider, QObject *parent = nullptr);
    // Runs on the GUI thread like everything else here. A scan or move still
    // running finishes first (neither can be cancelled, both only read
    // metadata or rename); its result is then dropped.
    ~DownloadsReportController() override;

    const std::optional<DownloadReport> &report() const { return m_report; }
    bool isLoading() const { return m_isLoading; }
    bool isMovingToTrash() const { return m_isMovingToTrash; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    bool isStale() const { return m_isStale; }
    DownloadAgeThreshold threshold() const { return m_threshold; }
    void setThreshold(DownloadAgeThreshold threshold);
    const QSet<QUuid> &selectedItemIDs() const { return m_selectedItemIDs; }
    const std::optional<DownloadsReportAuthorization> &authorization() const { return m_authorization; }

    // Scans the folder again. Does nothing while a refresh or a move runs.
    // The future finishes once the outcome is in the fields.
    QFuture<void> refreshReport();
    // Moves the selected files of the report on screen to the Trash, each
    // re-checked first. Refused with `freshScanRequired` without a report or
    // an authorisation for it; empty while a move runs or nothing is selected.
    QFuture<DownloadsMoveResult> moveSelectedToTrash();

    // The report's items whose ids are selected, in report order.
    DownloadReportItems selectedItems() const;
    // Refused while loading, moving or stale.
    void toggleSelection(const QUuid &itemID);
    void clearSelection();

Q_SIGNALS:
    void reportChanged();
    void loadingChanged(bool isLoading);
    void movingToTrashChanged(bool isMovingToTrash);
    void errorMessageChanged();
    void staleChanged(bool isStale);
    void thresholdChanged(DownloadAgeThreshold threshold);
    void selectionChanged();
    void authorizationChanged();

private:
    // Lets tests reach a state no operation produces: a report with an
    // authorisation for another report.
    friend struct DownloadsReportControllerProbe;

    void setReport(std::optional<DownloadReport> report);
    void setLoading(bool value);
    void setMovingToTrash(bool value);
    void setErrorMessage(std::optional<QString> message);
    void setStale(bool value);
    void setAuthorization(std::optional<DownloadsReportAuthorization> authorization);
    void emptySelection();

    std::unique_ptr<DownloadsScanner> m_scanner;
    std::unique_ptr<DownloadsTrashCleaner> m_cleaner;
    RootProvider m_rootProvider;

    std::optional<DownloadReport> m_report;
    bool m_isLoading = false;
    bool m_isMovingToTrash = false;
    std::optional<QString> m_errorMessage;
    bool m_isStale = false;
    DownloadAgeThreshold m_threshold = DownloadAgeThreshold::thirty;
    QSet<QUuid> m_selectedItemIDs;
    std::optional<DownloadsReportAuthorization> m_authorization;
};

} // namespace tarnel
