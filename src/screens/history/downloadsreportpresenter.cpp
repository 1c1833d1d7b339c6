/*
 * Keeps one snapshot of the Downloads report screen and sends it out when the controller, the
 * clock or a user action changes part of it. Controller signals mark parts in the coalescer, which
 * passes them to deliver(); that refreshes the fields those parts cover and emits the snapshot
 * together with the parts. User actions that can alter the snapshot change the state first and
 * then call deliverNow(), so their effect does not wait for the coalescer.
 */
#include "screens/history/downloadsreportpresenter.h"

#include "app/appclock.h"
#include "app/downloadsactions.h"
#include "downloads/downloadsreportcontroller.h"
#include "screens/common/clockfollowing.h"

namespace tarnel {

// Each connection names the parts whose fields read that property in deliver(). A new field that
// reads the controller needs its part marked here too, or it keeps its old value when the property
// changes.
DownloadsReportPresenter::DownloadsReportPresenter(DownloadsActions &actions, const AppClock &clock, QObject *parent)
    : QObject(parent)
    , m_actions(actions)
    , m_clock(clock)
    , m_controller(actions.controller())
    , m_changes([this](ChangeCoalescer::Parts parts) { deliver(parts); }, this)
{
    using Controller = DownloadsReportController;
    m_changes.follow(&m_controller, &Controller::reportChanged, statePart | sectionPart);
    // A read that starts is shown at once: one that ends quickly would
    // otherwise never show its progress.
    connect(&m_controller, &Controller::loadingChanged, this, [this](bool loading) {
        m_changes.mark(statePart | flagsPart | selectionPart);
        if (loading)
            m_changes.deliverNow();
    });
    m_changes.follow(&m_controller, &Controller::errorMessageChanged, statePart);
    m_changes.follow(&m_controller, &Controller::movingToTrashChanged, flagsPart | selectionPart);
    m_changes.follow(&m_controller, &Controller::staleChanged, flagsPart | selectionPart);
    m_changes.follow(&m_controller, &Controller::selectionChanged, selectionPart);
    m_changes.follow(&m_controller, &Controller::thresholdChanged, sectionPart);
    // Fills the whole snapshot during construction; nothing can be connected to changed() yet, so
    // this first emission has no listener.
    deliver(ChangeCoalescer::everything);
}

void DownloadsReportPresenter::opened()
{
    if (m_loadedOnOpening)
        return;
    // Set before the check, so only the first opening can start a read. Later openings do not,
    // even when the first one found no need for it.
    m_loadedOnOpening = true;
    if (downloadsOpeningLoads(m_controller.report().has_value(), m_controller.errorMessage().has_value())) {
        // The controller holds the outcome; the continuation is bound to the presenter.
        m_controller.refreshReport().then(this, [] {});
    }
}

void DownloadsReportPresenter::closed()
{
    m_actions.setShowsReport(false);
}

void DownloadsReportPresenter::setSection(DownloadsReportSection section)
{
    if (m_screen.section == section)
        return;
    // The section is the presenter's own state and no controller signal reports it, so the part is
    // marked by hand.
    m_screen.section = section;
    m_changes.mark(sectionPart);
    m_changes.deliverNow();
}

// Marks nothing itself: the controller's thresholdChanged does that, and deliverNow() sends what
// was marked.
void DownloadsReportPresenter::setThreshold(DownloadAgeThreshold threshold)
{
    m_controller.setThreshold(threshold);
    m_changes.deliverNow();
}

void DownloadsReportPresenter::refresh()
{
    m_controller.refreshReport();
    m_changes.deliverNow();
}

void DownloadsReportPresenter::toggleSelection(const QUuid &id)
{
    m_controller.toggleSelection(id);
    m_changes.deliverNow();
}

void DownloadsReportPresenter::clearSelection()
{
    m_controller.clearSelection();
    m_changes.deliverNow();
}

void DownloadsReportPresenter::reveal(const DownloadReportItem &item)
{
    m_actions.reveal(item);
}

void DownloadsReportPresenter::moveSelectedToTrash()
{
    m_actions.moveSelectedToTrash();
    m_changes.deliverNow();
}

void DownloadsReportPresenter::minutePassed()
{
    // Without a report there are no dates or ages on the screen for the clock to move.
    if (!m_controller.report())
        return;
    m_changes.mark(clockPart);
    m_changes.deliverNow();
}

// The order of the steps matters. The time is read first, once, so the summary and the sections
// agree on it; the sections come next because they can add sectionPart to `parts`; the selection
// follows because sectionPart refreshes it as well.
void DownloadsReportPresenter::deliver(ChangeCoalescer::Parts parts)
{
    const std::optional<DownloadReport> &report = m_controller.report();
    DownloadsReportScreen &screen = m_screen;
    if (parts & (statePart | sectionPart | clockPart))
        screen.now = m_clock.now();
    if (parts & (statePart | clockPart)) {
        screen.state = downloadsScreenState(m_controller.isLoading(), m_controller.errorMessage().has_value(), report);
        screen.errorMessage = m_controller.errorMessage().value_or(QString());
        screen.subtitle = report ? downloadsSummaryText(*report, screen.now) : downloadsDefaultSubtitle();
        screen.showsSelectionBar = report.has_value();
    }
    if (parts & (sectionPart | clockPart)) {
        // The clock moving on can carry a file over the age threshold: the
        // sections are shown anew when that changed them.
        const QList<qsizetype> countsBefore = screen.sectionCounts;
        const DownloadReportItems itemsBefore = screen.items;
        screen.threshold = m_controller.threshold();
        screen.sectionCounts.clear();
        screen.items.clear();
        screen.unreadableText.clear();
        if (report) {
            const int age = days(screen.threshold);
            // The counts follow the order of allDownloadsReportSections. The chosen section keeps
            // its items and is counted from them; the others are only counted.
            for (DownloadsReportSection section : allDownloadsReportSections) {
                if (section == screen.section) {
                    screen.items = sectionItems(*report, age, section, screen.now);
                    screen.sectionCounts.append(screen.items.size());
                } else {
                    screen.sectionCounts.append(sectionItems(*report, age, section, screen.now).size());
                }
            }
            const qsizetype issues = report->issues.size();
            if (issues > 0)
                screen.unreadableText = unreadableFilesText(issues);
        }
        // Counts going from {3, 1} to {4, 1} on a clock tick add sectionPart, so listeners learn
        // that the rows themselves changed. The items are compared as well, since one file can
        // leave as another enters with the counts unchanged. When nothing differs, clockPart goes
        // out alone.
        if (!(parts & sectionPart) && (screen.sectionCounts != countsBefore || screen.items != itemsBefore))
            parts |= sectionPart;
    }
    if (parts & flagsPart) {
        // Staleness does not block a refresh, as a new read is what replaces a stale report; a
        // running read or a move to the trash does.
        screen.refreshEnabled = !m_controller.isLoading() && !m_controller.isMovingToTrash();
        screen.showsStale = m_controller.isStale();
        screen.selectionDisabled = m_controller.isStale() || m_controller.isMovingToTrash();
    }
    if (parts & (flagsPart | selectionPart | sectionPart)) {
        screen.selection = m_controller.selectedItemIDs();
        const qsizetype selected = screen.selection.size();
        screen.selectionCount = selectionCountText(selected);
        // A selection on a stale report can still be cleared but not moved, while a move under way
        // blocks both.
        screen.clearEnabled = selected > 0 && !m_controller.isMovingToTrash();
        screen.moveEnabled = selected > 0 && !m_controller.isStale() && !m_controller.isMovingToTrash();
    }
    Q_EMIT changed(m_screen, parts);
}

std::unique_ptr<DownloadsReportPresenter> makeDownloadsReportPresenter(const AppParts &parts)
{
    return followingTheClock(std::make_unique<DownloadsReportPresenter>(parts.downloadsActions, parts.clock),
                             parts.clock);
}

} // namespace tarnel
