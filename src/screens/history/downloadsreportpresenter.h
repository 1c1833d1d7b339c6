#pragma once

// What the Downloads report sheet shows, from the Downloads actions and
// their controller: the state, the summary, the counts of the sections, the
// chosen section's files, the selection and what may be pressed. The chosen
// section is the sheet's own and starts at "All Files". Relative texts
// follow the application's clock, once a minute.

#include "app/appparts.h"
#include "app/changecoalescer.h"
#include "downloads/downloadreport.h"
#include "screens/history/downloadsreporttexts.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <memory>

namespace tarnel {

class DownloadsActions;
class DownloadsReportController;

struct DownloadsReportScreen {
    DownloadsScreenState state = DownloadsScreenState::loading;
    QString errorMessage;
    // The report's summary, or the tagline before there is one.
    QString subtitle;
    // Only with a report.
    bool showsSelectionBar = false;
    DownloadsReportSection section = DownloadsReportSection::allFiles;
    DownloadAgeThreshold threshold = DownloadAgeThreshold::thirty;
    // The number of files of each section, in allDownloadsReportSections'
    // order; empty without a report.
    QList<qsizetype> sectionCounts;
    // The chosen section's files, as of `now`.
    DownloadReportItems items;
    QDateTime now;
    // "3 files couldn't be read"; empty without any.
    QString unreadableText;
    QSet<QUuid> selection;
    QString selectionCount;
    bool refreshEnabled = false;
    bool showsStale = false;
    // After a move, until a refresh, and while moving: nothing is chosen.
    bool selectionDisabled = false;
    bool clearEnabled = false;
    bool moveEnabled = false;

    bool operator==(const DownloadsReportScreen &) const = default;
};

class DownloadsReportPresenter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadsReportPresenter)

public:
    // What a delivery changed.
    enum Part : ChangeCoalescer::Parts {
        statePart = 1,
        sectionPart = 2,
        flagsPart = 4,
        selectionPart = 8,
        clockPart = 16,
    };

    DownloadsReportPresenter(DownloadsActions &actions, const AppClock &clock, QObject *parent = nullptr);

    const DownloadsReportScreen &screen() const { return m_screen; }

    // The sheet was opened: the first opening reads Downloads unless a
    // report or an error is already there.
    void opened();
    // The sheet was closed, by any means.
    void closed();
    void setSection(DownloadsReportSection section);
    void setThreshold(DownloadAgeThreshold threshold);
    // Not bound to the sheet: a refresh runs to its end after a close.
    void refresh();
    void toggleSelection(const QUuid &id);
    void clearSelection();
    void reveal(const DownloadReportItem &item);
    // Confirmed by the user; completes after a close.
    void moveSelectedToTrash();
    // The clock's minute (screens/common/clockfollowing.h): the relative
    // texts as of the clock now.
    void minutePassed();

Q_SIGNALS:
    void changed(const tarnel::DownloadsReportScreen &screen, tarnel::ChangeCoalescer::Parts parts);

private:
    void deliver(ChangeCoalescer::Parts parts);

    DownloadsActions &m_actions;
    const AppClock &m_clock;
    DownloadsReportController &m_controller;
    bool m_loadedOnOpening = false;
    DownloadsReportScreen m_screen;
    ChangeCoalescer m_changes;
};

// The sheet's presenter over the application's parts.
std::unique_ptr<DownloadsReportPresenter> makeDownloadsReportPresenter(const AppParts &parts);

} // namespace tarnel
