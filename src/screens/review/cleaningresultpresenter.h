#pragma once

// What the results screen shows of a finished clean, worked out from the
// clean run: the report of its result, the errors it left (until Done
// empties them) and whether its record can be saved as a report. Changes
// are gathered into one delivery per turn. Reveal and Save Report go to the
// export actions.

#include "app/appparts.h"
#include "app/changecoalescer.h"
#include "model/cleanresult.h"
#include "screens/review/cleanflowtexts.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

#include <memory>

namespace tarnel {

class CleanRun;
class ExportActions;

struct CleaningResultScreen {
    struct ProjectRow {
        QString name;
        QString count; // "2 artefacts"
        QString size;
        bool operator==(const ProjectRow &) const = default;
    };
    struct FailureRow {
        QString headline; // "project — reason"
        QString path;
        bool operator==(const FailureRow &) const = default;
    };
    struct NoteLine {
        review::ResultNote note = review::ResultNote::movedToTrash;
        QString text;
        bool operator==(const NoteLine &) const = default;
    };

    // The report of the result.
    bool showsWarning = false; // else the seal
    QString title;
    std::optional<QString> moved;
    std::optional<QString> simulators;
    QList<ProjectRow> projects; // "By project"; none hides the block
    QList<NoteLine> notes;
    bool revealEnabled = false;
    // The errors of the clean whose result is there, live.
    bool showsErrors = false;
    QList<FailureRow> failures;
    QStringList otherErrors;
    // Whether the clean's record can be saved, live.
    bool saveEnabled = false;

    bool operator==(const CleaningResultScreen &) const = default;
};

class CleaningResultPresenter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CleaningResultPresenter)

public:
    // What a delivery changed, so that the screen rebuilds only that.
    enum Change : ChangeCoalescer::Parts {
        reportChange = 1 << 0,
        errorsChange = 1 << 1,
        saveChange = 1 << 2,
    };

    CleaningResultPresenter(CleanRun &cleanRun, ExportActions &exportActions, QObject *parent = nullptr);

    const CleaningResultScreen &screen() const { return m_screen; }
    // Delivers what is pending now instead of on the next turn.
    void refreshNow();

    // Intents.
    void revealInTrash();
    void saveReport();
    // Leaves the report: the result goes, and then its errors, so that a
    // clean error does not follow the user to the next report.
    void done();

Q_SIGNALS:
    // One per delivery, with the `Change`s it carries.
    void changed(const tarnel::CleaningResultScreen &screen, tarnel::ChangeCoalescer::Parts parts);

private:
    void deliver(ChangeCoalescer::Parts parts);

    CleanRun &m_cleanRun;
    ExportActions &m_exportActions;
    ChangeCoalescer m_changes;
    // The result the report shows: a result that goes (Done) leaves the
    // last one in place while the screen leaves.
    CleanResult m_result;
    CleaningResultScreen m_screen;
};

// The results screen's presenter over the application's parts; the one
// place its reading list is written, for the window and the tests alike.
std::unique_ptr<CleaningResultPresenter> makeCleaningResultPresenter(const AppParts &parts);

} // namespace tarnel
