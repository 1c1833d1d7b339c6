/*
 * Gathers what the overview shows into one OverviewScreen value and announces it with changed.
 * Signals from the session, navigation, downloads, views, settings and scan actions only mark a
 * part as changed; the coalescer then calls deliver, which works out either the whole screen or
 * just the texts that depend on the current time. The last screen is kept in m_screen. User
 * actions are mostly passed straight to the object in charge, and their effect comes back through
 * those same signals.
 */
#include "screens/overview/overviewpresenter.h"

#include "app/appclock.h"
#include "app/downloadsactions.h"
#include "app/navigation.h"
#include "app/resultviews.h"
#include "app/scanactions.h"
#include "base/saturating.h"
#include "config/settingsstore.h"
#include "downloads/downloadreport.h"
#include "downloads/downloadsreportcontroller.h"
#include "screens/common/clockfollowing.h"
#include "screens/common/commontexts.h"
#include "screens/overview/growthtexts.h"
#include "session/scansessioncontroller.h"

#include <QSettings>

#include <algorithm>

namespace tarnel {

// The objects passed by reference are kept, not owned, so they have to outlive the presenter.
// Without `choices` it creates and owns its own QSettings. Since m_choices is initialised from
// m_ownedChoices, the owned one must stay declared before it in the class.
OverviewPresenter::OverviewPresenter(ScanSessionController &session, Navigation &navigation,
                                     DownloadsActions &downloads, SettingsStore &settings, ResultViews &views,
                                     ScanActions &scans, const AppClock &clock, QSettings *choices, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_navigation(navigation)
    , m_downloads(downloads)
    , m_settings(settings)
    , m_views(views)
    , m_scans(scans)
    , m_clock(clock)
    , m_ownedChoices(choices ? nullptr : std::make_unique<QSettings>())
    , m_choices(choices ? choices : m_ownedChoices.get())
    , m_changes([this](ChangeCoalescer::Parts parts) { deliver(parts); }, this)
{
    // A key that was never written is passed on as nullopt and not as an empty string, so
    // visualizationModeFromStored can tell the two apart.
    const QVariant stored = m_choices->value(QLatin1String(projectVisualizationKey));
    m_visualization = visualizationModeFromStored(stored.isValid() ? std::optional(stored.toString()) : std::nullopt);

    // The project cards are made on a worker while a scan runs; whether the
    // Downloads report is on comes with the Downloads' own change.
    m_changes.follow(&session, &ScanSessionController::changed, state);
    m_changes.follow(&navigation, &Navigation::overviewChanged, state);
    m_changes.follow(&downloads, &DownloadsActions::changed, state);
    m_changes.follow(&views, &ResultViews::projectCardsChanged, state);
    m_changes.follow(&settings, &SettingsStore::scanRootsChanged, state);
    m_changes.follow(&scans, &ScanActions::isDemoChanged, state);
    // The throttle comes with a condition that reads the session's state when asked, so it is tied
    // to a running scan without being switched on and off.
    m_changes.setThrottle(scanningIntervalMs, [this] { return m_session.isScanning(); });
    // The first screen is worked out directly and without a signal, as nobody can be connected
    // during construction.
    m_screen = workedOut();
}

OverviewPresenter::~OverviewPresenter() = default;

void OverviewPresenter::minutePassed()
{
    // Marks only the time-dependent texts. If a state change is delivered along with this one,
    // deliver takes the full path, which covers these texts as well.
    m_changes.mark(relativeTexts);
}

// Delivers before returning, unlike refreshLater, which marks the same part and leaves the moment
// to the coalescer.
void OverviewPresenter::refresh()
{
    m_changes.mark(state);
    m_changes.deliverNow();
}

void OverviewPresenter::refreshLater()
{
    m_changes.mark(state);
}

// Marks nothing itself; it only brings forward what is already marked.
void OverviewPresenter::deliverPending()
{
    m_changes.deliverNow();
}

void OverviewPresenter::deliver(ChangeCoalescer::Parts parts)
{
    if (!(parts & state)) {
        // The widget applies only the relative texts of this value; the kept
        // screen takes them too, so that it stays what a full delivery would
        // show.
        const OverviewScreen relative = relativeTextsOnly();
        // The texts are taken over only while the kept screen shows the same content and the same
        // opened group. Otherwise the state has moved on since the last full delivery, and new
        // texts would be mixed into a screen of another kind.
        if (relative.content == m_screen.content && relative.openedGroup == m_screen.openedGroup) {
            m_screen.initialState = relative.initialState;
            m_screen.statusArea = relative.statusArea;
            m_screen.scanNeededButtonEnabled = relative.scanNeededButtonEnabled;
            m_screen.header.growthSince = relative.header.growthSince;
            m_screen.storage.comparedWith = relative.storage.comparedWith;
        }
        // Sent even when the kept screen was left alone. Most fields of this value are at their
        // defaults, so a receiver has to go by `parts` and must not apply it as a whole screen.
        Q_EMIT changed(relative, parts);
        return;
    }
    // Goes out before the kept cards are dropped and the new screen is worked out, so receivers
    // can release theirs first.
    Q_EMIT storageWillChange();
    // The kept screen lets go of its cards as the widget does.
    m_screen.storage.cards = {};
    m_screen = workedOut();
    Q_EMIT changed(m_screen, parts);
}

// Fills only what the current view needs and leaves the rest at its defaults. The downloads come
// first because they are needed in every case, also when an opened group ends the work early.
OverviewScreen OverviewPresenter::workedOut()
{
    OverviewScreen screen;
    screen.downloads = downloadsShown();
    // A group in navigation replaces the overview only when groups open in place; otherwise the
    // overview is worked out as usual.
    if (m_opensGroupsInPlace && m_navigation.openedGroup()) {
        screen.openedGroup = m_navigation.openedGroup();
        return screen;
    }
    screen.content = overviewContent(m_session.isScanning(), m_scans.isDemo(), !m_session.result().artefacts.isEmpty());
    switch (screen.content) {
    case OverviewContent::initialPanel:
        screen.initialState = initialState();
        break;
    case OverviewContent::scanningPanel:
        screen.scanningState = scanningStateTexts(m_session.progress());
        break;
    case OverviewContent::overview:
        fillOverview(screen);
        break;
    }
    return screen;
}

// Has to choose its branch exactly as workedOut does, since deliver compares content and opened
// group of the two. A time-dependent text added to the full screen belongs here too, and in the
// copying in deliver, or it would go stale between full deliveries. The scanning panel gets
// nothing, and the downloads are left out.
OverviewScreen OverviewPresenter::relativeTextsOnly() const
{
    OverviewScreen screen;
    if (m_opensGroupsInPlace && m_navigation.openedGroup()) {
        screen.openedGroup = m_navigation.openedGroup();
        return screen;
    }
    screen.content = overviewContent(m_session.isScanning(), m_scans.isDemo(), !m_session.result().artefacts.isEmpty());
    if (screen.content == OverviewContent::initialPanel)
        screen.initialState = initialState();
    else if (screen.content == OverviewContent::overview) {
        screen.statusArea = statusArea();
        screen.scanNeededButtonEnabled = !m_session.isScanning();
        screen.header.growthSince = growthSince();
        screen.storage.comparedWith = growthComparedWith();
    }
    return screen;
}

QString OverviewPresenter::growthSince() const
{
    // Without a comparison there is no baseline date to word, and the text is a null string. The
    // time comes from the presenter's clock, as for the other relative texts.
    const std::optional<ScanGrowthComparison> &comparison = m_session.growthState().comparison;
    return comparison ? growthSinceText(comparison->baselineDate, m_clock.now()) : QString();
}

QString OverviewPresenter::growthComparedWith() const
{
    const std::optional<ScanGrowthComparison> &comparison = m_session.growthState().comparison;
    return comparison ? growthSummarySubtitle(comparison->baselineDate, m_clock.now()) : QString();
}

InitialStateContent OverviewPresenter::initialState() const
{
    InitialStateInputs inputs;
    inputs.hasScanned = m_session.hasScanned();
    inputs.issues = m_session.issues();
    inputs.resultHasArtefacts = !m_session.result().artefacts.isEmpty();
    const QList<ScanRoot> &roots = m_settings.scanRoots();
    // A root without a URL does not count as usable, and an empty list gives false.
    inputs.hasUsableRoot = std::any_of(roots.cbegin(), roots.cend(),
                                       [](const ScanRoot &root) { return root.url.has_value(); });
    inputs.lastScanText = lastScanText(m_session.lastScanDate(), m_clock.now());
    inputs.freshnessMessage = m_session.freshnessMessage();
    return initialStateContent(inputs);
}

// Shared by the full and the relative path, so both word the last scan and the messages alike.
OverviewStatusArea OverviewPresenter::statusArea() const
{
    return overviewStatusArea(m_scans.isDemo(), m_session.freshnessMessage(),
                              lastScanText(m_session.lastScanDate(), m_clock.now()), m_session.snapshotErrorMessage(),
                              m_session.growthHistoryErrorMessage());
}

OverviewDownloads OverviewPresenter::downloadsShown() const
{
    OverviewDownloads downloads;
    downloads.showsSheet = m_downloads.showsReport();
    downloads.buttonShown = m_settings.downloadsReportEnabled();
    // With the report switched off the title stays empty and no sizes are added up; whether the
    // sheet shows has already been filled in.
    if (!downloads.buttonShown)
        return downloads;
    // Stays empty while there is no report, which is different from a report with zero items.
    std::optional<qsizetype> count;
    qint64 bytes = 0;
    if (const DownloadsReportController &controller = m_downloads.controller(); controller.report()) {
        count = controller.report()->items.size();
        // Held at the end of the range on overflow, so the total cannot wrap to a negative size.
        for (const DownloadReportItem &item : controller.report()->items)
            bytes = saturatingAdd(bytes, item.sizeBytes);
    }
    downloads.buttonTitle = downloadsButtonTitle(count, bytes);
    return downloads;
}

void OverviewPresenter::fillOverview(OverviewScreen &screen)
{
    const bool scanning = m_session.isScanning();
    screen.showsSampleDataBanner = m_scans.isDemo();
    screen.statusArea = statusArea();
    screen.scanNeededButtonEnabled = !scanning;
    screen.issues = m_session.issues();

    // The views build the cards once per result: the header counts the
    // project cards and, without a filter, the storage shows them. While a
    // scan runs these are the latest the views have finished.
    const ScanResult &result = m_session.result();
    OverviewHeader &header = screen.header;
    // Counts the project cards whatever grouping is chosen, so switching the grouping leaves the
    // headline's number alone.
    header.headline = overviewHeadline(result.totalReclaimableBytes, m_views.projectStorage().groupCards.size());
    header.breakdown = overviewBreakdown(result.safeBytes, result.reviewBytes);
    header.growth = m_session.growthState();
    header.growthSince = growthSince();
    header.progress = overviewProgressLine(m_session.progress());
    header.isScanning = scanning;
    header.scanButtonTitle = scanButtonTitle(scanning);

    OverviewStorage &storage = screen.storage;
    // The order matters from here on: the cards are fetched for storage.mode, and the section
    // parts at the end read mode, visualization, comparison and cards, so those must be set by
    // then.
    storage.mode = m_navigation.groupingMode();
    storage.visualization = m_visualization;
    storage.filter = m_navigation.overviewSafetyFilter();
    storage.cards = m_views.overviewStorage(storage.mode);
    storage.comparison = m_session.growthState().comparison;
    storage.comparedWith = growthComparedWith();
    storage.parts = storageSectionParts(storage.mode, storage.visualization, storage.comparison.has_value(),
                                        storage.cards);
}

void OverviewPresenter::setProjectVisualization(OverviewVisualizationMode mode)
{
    // Choosing the current mode again neither writes the setting nor causes a delivery.
    if (m_visualization == mode)
        return;
    m_visualization = mode;
    m_choices->setValue(QLatin1String(projectVisualizationKey), rawValue(mode));
    // Marked by hand because the mode belongs to the presenter itself, and none of the followed
    // signals reports it.
    m_changes.mark(state);
}

void OverviewPresenter::setOpensGroupsInPlace(bool value)
{
    if (m_opensGroupsInPlace == value)
        return;
    // Decides whether workedOut stops at an opened group, so the whole screen has to be worked out
    // again.
    m_opensGroupsInPlace = value;
    m_changes.mark(state);
}

void OverviewPresenter::startScan()
{
    m_scans.startScan();
}

void OverviewPresenter::scanAgain()
{
    m_scans.scanAgain();
}

void OverviewPresenter::scanAgainOrCancel()
{
    // Asks the session at the moment of the press and not the kept screen, which can lag behind
    // while deliveries are throttled.
    if (m_session.isScanning())
        m_session.cancelScan();
    else
        m_scans.scanAgain();
}

void OverviewPresenter::cancelScan()
{
    m_session.cancelScan();
}

void OverviewPresenter::addScanRoot(const QString &folder)
{
    // Nothing is marked here: the constructor follows scanRootsChanged.
    m_settings.addScanRoot(folder);
}

void OverviewPresenter::openSettings()
{
    m_navigation.setSelectedSection(AppSection::settings);
}

void OverviewPresenter::leaveSampleData()
{
    m_scans.leaveDemo();
}

void OverviewPresenter::setSafetyFilter(OverviewSafetyFilter filter)
{
    // The filter lives in navigation, as does the grouping mode below; fillOverview reads both
    // back from there.
    m_navigation.setOverviewSafetyFilter(filter);
}

void OverviewPresenter::setGroupingMode(GroupingMode mode)
{
    m_navigation.setGroupingMode(mode);
}

void OverviewPresenter::openGroup(const GroupCard &card)
{
    // The card is opened under the grouping in force now, which navigation holds.
    m_navigation.openGroup(card, m_navigation.groupingMode());
}

void OverviewPresenter::reviewCleanPlan()
{
    m_navigation.focusReviewOnEverything();
}

void OverviewPresenter::reviewSmallerRepositories(const QList<GroupCard> &cards, std::optional<SafetyLevel> level)
{
    // An empty level is handed on as it is, leaving the choice of safety level open.
    m_navigation.focusReviewOnSmallerRepos(cards, level);
}

void OverviewPresenter::reviewSafetyLevel(SafetyLevel level)
{
    m_navigation.focusReviewOnEverything(level);
}

void OverviewPresenter::reviewRepository(const GroupCard &card)
{
    // Passes no safety level, so only the card narrows the review.
    m_navigation.focusReview(card, std::nullopt);
}

void OverviewPresenter::showDownloadsReport()
{
    m_downloads.showReport();
}

void OverviewPresenter::downloadsSheetClosed()
{
    // Needed because the screen takes showsSheet from the downloads actions: if they were not
    // told, the next full delivery would ask for the closed sheet again.
    m_downloads.setShowsReport(false);
}

// The presenter is tied to the same clock it reads its times from. It keeps references into
// `parts`, which therefore has to outlive the returned object; `choices` may be null, as in the
// constructor.
std::unique_ptr<OverviewPresenter> makeOverviewPresenter(const AppParts &parts, QSettings *choices)
{
    return followingTheClock(
        std::make_unique<OverviewPresenter>(parts.scanSession, parts.navigation, parts.downloadsActions, parts.settings,
                                            parts.resultViews, parts.scanActions, parts.clock, choices),
        parts.clock);
}

} // namespace tarnel
