#include "shell/contentview.h"

#include "app/cleanrecordstore.h"
#include "config/ignorerulestore.h"
#include "config/settingsstore.h"
#include "kits/ui/screenplacement.h"
#include "platform/files/filesystem.h"
#include "platform/gui/desktopworkspace.h"
#include "shell/branding.h"
#include "shell/folderpicker.h"
#include "shell/onboardingcover.h"
#include "shell/quitcommand.h"
#include "shell/savepanel.h"
#include "shell/sidebar.h"
#include "shell/tarnelcommands.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/layoutbuilder.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QSplitter>
#include <QTimer>

#include <memory>
#include <utility>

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
    const auto folders = std::make_shared<DialogFolders>();
    if (!options.exportHandler) {
        options.exportHandler = [folders](const QByteArray &bytes, const QString &suggestedName) {
            return saveWithPanel(bytes, suggestedName, *folders);
        };
    }
    if (!options.services.folderAsker) {
        options.services.folderAsker = [folders](QWidget *parent, const FolderQuestion &question) {
            return askWithFolderPanel(parent, question, *folders);
        };
    }
    m_store = new AppStore(ScanResult::empty(), settings, ignoreRules, cleanRecords, std::move(options.exportHandler),
                           std::move(options.services), this);
    m_presenter = makeWindowPresenter(m_store->parts()).release();
    m_presenter->setParent(this);

    using namespace layouting;
    m_split = splitView();
    QWidget *root = Column{m_split}.emerge(QStringLiteral("contentRoot"));
    setCentralWidget(root);

    m_cover = new OnboardingCover(m_split, root);
    QWidget *onboarding = m_screens.onboarding ? m_screens.onboarding(*m_store, m_cover) : nullptr;
    if (onboarding)
        m_cover->setContent(onboarding);

    m_commands = new TarnelCommands(menuBar(), this);
    installQuitCommand(menuBar());
    m_commands->setPresenter(makeCommandsPresenter(m_store->parts()));

    connect(m_sidebar, &Sidebar::sectionChosen, m_presenter, &WindowPresenter::chooseSection);
    connect(m_detail->noticeSlot(), &NoticeSlot::dismissRequested, m_presenter, &WindowPresenter::dismissNotice);
    connect(m_presenter, &WindowPresenter::changed, this,
            [this](const WindowScreen &screen, ChangeCoalescer::Parts parts) { apply(screen, parts, true); });
    apply(m_presenter->screen(), ChangeCoalescer::everything, false);
    resize(TarnelProduct::defaultWindowWidth, TarnelProduct::defaultWindowHeight);

    if (m_screens.windowCompanions)
        m_screens.windowCompanions(*m_store, this);
}

ContentView::~ContentView()
{
    // The menus act on the parts of the store: they go first.
    delete m_commands;
    m_commands = nullptr;
}

QSplitter *ContentView::splitView()
{
    m_sidebar = new Sidebar;
    fillBackground(m_sidebar, AppTheme::panelFill());
    m_detail = new DetailHost([this](DetailScreen screen) { return buildScreen(screen); });

    auto *split = new QSplitter(Qt::Horizontal);
    split->setObjectName(QStringLiteral("splitView"));
    split->setChildrenCollapsible(false);
    split->setHandleWidth(1);
    split->addWidget(m_sidebar);
    split->addWidget(m_detail);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({Sidebar::idealColumnWidth, TarnelProduct::defaultWindowWidth - Sidebar::idealColumnWidth});
    // The window narrows down to the detail column's minimum: below what the
    // two columns need together the sidebar gives way (resizeEvent), as a
    // sidebar does on macOS, so a small screen still shows a whole screen.
    // The sections stay on the Navigate menu's keys.
    split->setMinimumWidth(DetailHost::minimumScreenWidth);
    return split;
}

QWidget *ContentView::buildScreen(DetailScreen screen)
{
    // nullptr: the detail host shows an empty column.
    return m_screens.detailScreen ? m_screens.detailScreen(screen, *m_store, m_detail) : nullptr;
}

void ContentView::apply(const WindowScreen &screen, ChangeCoalescer::Parts parts, bool animated)
{
    if (parts & WindowPresenter::sectionPart)
        m_sidebar->setSelectedSection(screen.section);
    if (parts & WindowPresenter::detailPart)
        m_detail->showScreen(screen.detail);
    if (parts & WindowPresenter::noticePart)
        m_detail->noticeSlot()->setNotice(noticeContentOf(screen.notice));
    // Without onboarding content there is nothing to cover the window with.
    if (parts & WindowPresenter::onboardingPart)
        m_cover->setCovering(m_cover->content() && screen.showsOnboarding, animated);
}

void ContentView::placeIn(const QRect &available)
{
    // The window's own minimum, measured before a placement made its detail
    // column give way (the layouts learn of that only later).
    if (!m_ownMinimum.isValid())
        m_ownMinimum = minimumSizeHint();
    const QSize preferred(TarnelProduct::defaultWindowWidth, TarnelProduct::defaultWindowHeight);
    orv::placeWithinArea(*this, available, preferred, m_ownMinimum, [this](const orv::WindowPlacement &placement) {
        // On a screen smaller than that the detail column gives way as much
        // as the window must, and its pages scroll.
        const QSize detailGivenWay = QSize(DetailHost::minimumScreenWidth, DetailHost::minimumScreenHeight)
                                     - (m_ownMinimum - placement.minimum);
        m_detail->setMinimumSize(detailGivenWay);
        // The split holds the column's minimum width too.
        m_split->setMinimumWidth(detailGivenWay.width());
    });
}

void ContentView::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    const int bothColumns = Sidebar::minimumColumnWidth + m_split->handleWidth() + DetailHost::minimumScreenWidth;
    // The split spans the window (a hidden window's split learns its width
    // only when shown).
    m_sidebar->setVisible(event->size().width() >= bothColumns);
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
        m_startUp = m_presenter->start();
    });
}

} // namespace tarnel
