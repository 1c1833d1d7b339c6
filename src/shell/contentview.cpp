#include "shell/contentview.h"

#include "app/cleanrecordstore.h"
#include "config/ignorerulestore.h"
#include "config/settingsstore.h"
#include "platform/filesystem.h"
#include "platform/gui/desktopworkspace.h"
#include "shell/branding.h"
#include "shell/onboardingcover.h"
#include "shell/quitcommand.h"
#include "shell/sidebar.h"
#include "shell/tarnelcommands.h"
#include "widgets/apptheme.h"

#include <QCoreApplication>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace tarnel {

namespace {

std::optional<NoticeContent> noticeContentOf(const std::optional<CleanNotice> &notice)
{
    if (!notice)
        return std::nullopt;
    return NoticeContent{notice->kind == CleanNotice::Kind::success ? NoticeBannerKind::success
                                                                    : NoticeBannerKind::failure,
                         notice->title, notice->message};
}

} // namespace

ContentView::ContentView(ScreenFactory screens, ContentViewOptions options, QWidget *parent)
    : QMainWindow(parent)
    , m_screens(std::move(screens))
{
    setObjectName(QStringLiteral("ContentView"));
    // On the desktops here a window needs a name for the task bar; the
    // window shows no other title text.
    setWindowTitle(QString(TarnelProduct::displayName));
    setPalette(darkPalette());

    // The stores, in this order, then the application state over them, which
    // takes them over.
    auto *settings = new SettingsStore();
    auto *ignoreRules = new IgnoreRuleStore();
    auto *cleanRecords = new CleanRecordStore();
    if (!options.services.workspace)
        options.services.workspace = std::make_shared<platform::DesktopWorkspace>();
    m_store = new AppStore(ScanResult::empty(), settings, ignoreRules, cleanRecords, std::move(options.exportHandler),
                           std::move(options.services), this);

    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("contentRoot"));
    auto *rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Horizontal);
    split->setObjectName(QStringLiteral("splitView"));
    split->setChildrenCollapsible(false);
    split->setHandleWidth(1);
    m_sidebar = new Sidebar;
    m_sidebar->setAutoFillBackground(true);
    QPalette sidebarPalette = m_sidebar->palette();
    sidebarPalette.setColor(QPalette::Window, AppTheme::panelFill());
    m_sidebar->setPalette(sidebarPalette);
    m_detail = new DetailHost([this](DetailScreen screen) { return buildScreen(screen); });
    connect(m_detail->noticeSlot(), &NoticeSlot::dismissRequested, this,
            [this] { m_store->cleanRun().setCleanNotice(std::nullopt); });
    split->addWidget(m_sidebar);
    split->addWidget(m_detail);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({Sidebar::idealColumnWidth, TarnelProduct::defaultWindowWidth - Sidebar::idealColumnWidth});
    rootLayout->addWidget(split);
    m_split = split;
    setCentralWidget(root);

    m_cover = new OnboardingCover(split, root);
    QWidget *onboarding = m_screens.onboarding ? m_screens.onboarding(*m_store, m_cover) : nullptr;
    if (onboarding)
        m_cover->setContent(onboarding);

    m_commands = new TarnelCommands(menuBar(), this);
    installQuitCommand(menuBar());
    m_commands->setStore(m_store);

    connect(m_sidebar, &Sidebar::sectionChosen, &m_store->navigation(), &Navigation::setSelectedSection);
    connect(&m_store->navigation(), &Navigation::selectedSectionChanged, this, [this](AppSection section) {
        m_sidebar->setSelectedSection(section);
        showDetail();
    });
    connect(&m_store->cleanRun(), &CleanRun::cleanResultChanged, this, &ContentView::showDetail);
    connect(&m_store->cleanRun(), &CleanRun::cleanNoticeChanged, this, &ContentView::showNotice);
    connect(settings, &SettingsStore::hasCompletedOnboardingChanged, this, [this] { followOnboarding(true); });

    m_sidebar->setSelectedSection(m_store->navigation().selectedSection());
    showDetail();
    showNotice();
    followOnboarding(false);
    resize(TarnelProduct::defaultWindowWidth, TarnelProduct::defaultWindowHeight);

    if (m_screens.windowCompanions)
        m_screens.windowCompanions(*m_store, this);
}

ContentView::~ContentView() = default;

QWidget *ContentView::buildScreen(DetailScreen screen)
{
    // nullptr: the detail host shows an empty column.
    return m_screens.detailScreen ? m_screens.detailScreen(screen, *m_store, m_detail) : nullptr;
}

void ContentView::showDetail()
{
    m_detail->showScreen(
        detailScreenFor(m_store->cleanRun().cleanResult().has_value(), m_store->navigation().selectedSection()));
}

void ContentView::showNotice()
{
    m_detail->noticeSlot()->setNotice(noticeContentOf(m_store->cleanRun().cleanNotice()));
}

void ContentView::followOnboarding(bool animated)
{
    // Without onboarding content there is nothing to cover the window with.
    m_cover->setCovering(m_cover->content() && !m_store->settings().hasCompletedOnboarding(), animated);
}

void ContentView::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // On a later turn of the event loop, so the window paints before the
    // saved scan is read; it runs under the onboarding cover too.
    QTimer::singleShot(0, this, [this] {
        ++m_startCount;
        m_startUp = m_store->scanActions().start();
    });
}

} // namespace tarnel
