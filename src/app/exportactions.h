#pragma once

#include "app/cleanrecord.h"
#include "base/datetext.h"
#include "base/result.h"
#include "model/artefactitem.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tarnel {

class CleanRun;
class ScanSessionController;
class Selection;

namespace platform {
class FileSystem;
class Workspace;
} // namespace platform

// Writes export bytes where the user chooses. Absent: the user cancelled.
using FileExportHandler =
    std::function<Result<std::optional<QString>>(const QByteArray &bytes, const QString &suggestedName)>;

// An export the user saved: what it was and where it went.
struct ExportSuccess {
    QString title;
    QString path;
    bool operator==(const ExportSuccess &) const = default;
};

// The exports (the last clean's report, a history record's report, the clean
// plan) and what is shown in the file manager (the exported file, a clean's
// items in the Trash, an artefact). A reveal that shows nothing says so in
// the clean run's notice banner. Lives on the GUI thread; every property
// signals only on a real change.
class ExportActions final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExportActions)

public:
    ExportActions(CleanRun &cleanRun, const Selection &selection, const ScanSessionController &session,
                  FileExportHandler exportHandler, std::shared_ptr<platform::Workspace> workspace,
                  const platform::FileSystem &fileSystem, Clock clock, QObject *parent = nullptr);

    const std::optional<QString> &exportErrorMessage() const { return m_exportErrorMessage; }
    const std::optional<ExportSuccess> &exportSuccess() const { return m_exportSuccess; }
    void setExportErrorMessage(const std::optional<QString> &value);
    void setExportSuccess(const std::optional<ExportSuccess> &value);

    void exportCleanReport();
    void exportHistoryReport(const CleanOperationRecord &record);
    void exportCleanPlan();
    void revealExportedFile();

    void revealLastClean();
    QStringList revealableTrashURLs(const CleanOperationRecord &record) const;
    // What revealableTrashURLs checks against; thread-safe, so a screen can
    // run the check off the GUI thread.
    const platform::FileSystem &fileSystem() const { return m_fs; }
    void revealTrashedItems(const CleanOperationRecord &record);
    // Shows an artefact selected in the file manager. Only a local path is
    // handed over: a Docker object's address is not one, so it shows nothing.
    void revealArtefact(const ArtefactItem &item);

Q_SIGNALS:
    void exportErrorMessageChanged(const std::optional<QString> &value);
    void exportSuccessChanged(const std::optional<tarnel::ExportSuccess> &value);

private:
    void exportBytes(const Result<QByteArray> &bytes, const QString &suggestedName, const QString &title);
    // Shows the paths in the file manager; the notice banner says so when
    // nothing could be shown.
    void reveal(const QStringList &paths);

    CleanRun &m_cleanRun;
    const Selection &m_selection;
    const ScanSessionController &m_session;
    FileExportHandler m_exportHandler;
    std::shared_ptr<platform::Workspace> m_workspace;
    const platform::FileSystem &m_fs;
    Clock m_clock;

    std::optional<QString> m_exportErrorMessage;
    std::optional<ExportSuccess> m_exportSuccess;
};

} // namespace tarnel
