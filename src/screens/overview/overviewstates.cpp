/*
 * Builds panels whose fixed parts are laid out once in the constructor and whose changing texts
 * are filled in later through `apply` or `setIssues`. Data comes down as finished texts; clicks go
 * up as calls to the presenter, so no panel decides what a scan or a folder change means. The
 * starting panel and the issue list remember what they were last given, to skip needless
 * rebuilding of their child widgets. The scanning panel simply rewrites its labels, and the
 * sample-data banner never changes after construction.
 */
#include "screens/overview/overviewstates.h"

#include "kits/ui/tokens.h"
#include "screens/common/commontexts.h"
#include "screens/overview/overviewpresenter.h"
#include "screens/overview/overviewtexts.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/busyindicator.h"
#include "widgets/buttonsymbol.h"
#include "widgets/elidedlabel.h"
#include "widgets/emptystate.h"
#include "widgets/fittedtext.h"
#include "widgets/layoutbuilder.h"
#include "widgets/paintedbutton.h"
#include "widgets/tabchain.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace tarnel {

namespace {

// An issue's line: room for a path and a message naming a few folders.
constexpr int scanIssueLineCount = 2;

} // namespace

void setButtonSymbol(QPushButton *button, const QString &symbol, const QColor &color)
{
    // `QFont::pixelSize()` answers -1 when the font was sized in points, so the test is for a
    // positive size and not for zero.
    const int side = button->font().pixelSize() > 0 ? button->font().pixelSize() : 13;
    setButtonSymbol(button, symbol, color, side);
}

// The presenter is kept by reference and used on each click, so it has to outlive this panel. The
// texts start empty and the button row is only bound to `m_buttons` here; the first `apply` fills
// both.
OverviewInitialState::OverviewInitialState(OverviewPresenter &presenter, FolderAsker askFolder, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
    , m_askFolder(std::move(askFolder))
    , m_lastScan(textLabel({}, AppTheme::labelFont(), AppTheme::textTertiary(), QStringLiteral("last-scan-status")))
{
    using namespace layouting;
    setObjectName(QStringLiteral("OverviewInitialState"));
    m_state = new EmptyState(EmptyStateScale::screen,
                             {.title = QString(),
                              .message = QString(),
                              .below = {m_lastScan},
                              .actions = Row{Spacing{AppLayout::rowSpacing}}.bindTo(m_buttons).emerge()},
                             QStringLiteral("initialState"));
    Column{m_state}.attachTo(this);
}

// Takes the whole content each time and works out for itself what has to be touched. Texts are set
// again after any change, while the buttons are rebuilt only when their own list differs.
void OverviewInitialState::apply(const InitialStateContent &content)
{
    // `m_built` makes the first call go through even if the content equals the default-constructed
    // `m_content`; without it such a panel would stay as the constructor left it.
    if (m_built && content == m_content)
        return;
    // Has to be compared before `m_content` is overwritten on the next line, or the lists would
    // always be equal and the old buttons would stay.
    const bool buttonsChanged = !m_built || content.buttons != m_content.buttons;
    m_content = content;
    m_built = true;
    m_state->setSymbol(content.symbol);
    m_state->setTitle(content.title);
    m_state->setMessage(content.message);
    m_lastScan->setText(content.lastScanLine.value_or(QString()));
    // Hidden and not merely emptied when there is no line, so that an empty label takes no room in
    // the panel.
    m_lastScan->setVisible(content.lastScanLine.has_value());
    // When only a text such as the last scan's time moved on, the existing buttons stay, and with
    // them keyboard focus or a press in progress.
    if (!buttonsChanged)
        return;
    clearLayout(m_buttons);
    for (const InitialStateButton &spec : content.buttons) {
        // The object name follows the action and not the title, so the scan button keeps its name
        // whether it reads "Scan" or "Scan Again".
        const QString name = spec.action == InitialStateButton::Action::scan ? QStringLiteral("initialScanButton")
                             : spec.action == InitialStateButton::Action::addFolders
                                 ? QStringLiteral("addFoldersButton")
                                 : QStringLiteral("openSettingsButton");
        QPushButton *button = spec.prominent ? mainActionButton(spec.title, name, ButtonLook::padded)
                                             : borderedButton(spec.title, name, ButtonLook::padded);
        // Copied out because `spec` refers into the list being applied, which may be gone by the
        // time the button is clicked.
        const InitialStateButton::Action action = spec.action;
        connect(button, &QPushButton::clicked, this, [this, action] { run(action); });
        m_buttons->addWidget(button);
    }
}

// Turns a button's action into the matching presenter call; adding a folder is the one action that
// first needs an answer from the user.
void OverviewInitialState::run(InitialStateButton::Action action)
{
    switch (action) {
    case InitialStateButton::Action::scan:
        m_presenter.startScan();
        break;
    case InitialStateButton::Action::addFolders:
        // Without an answer nothing reaches the presenter, so the scan roots stay as they are. The
        // top-level window is handed over as the asker's parent, not this panel.
        if (const std::optional<QString> folder = m_askFolder(window(), scanFolderQuestion()))
            m_presenter.addScanRoot(*folder);
        break;
    case InitialStateButton::Action::openSettings:
        m_presenter.openSettings();
        break;
    }
}

// The labels are created empty in the initialiser list and laid out in the body. Cancel is
// connected straight to the presenter, since the panel keeps no scan state of its own.
ScanningState::ScanningState(OverviewPresenter &presenter, QWidget *parent)
    : GlassPanel(AppLayout::panelRadius, AppTheme::cardFill(), parent)
    , m_phase(textLabel({}, AppTheme::headlineFont(), AppTheme::textPrimary(), QStringLiteral("scanningPhase")))
    , m_path(elidedLabel({}, AppTheme::monoFont(), AppTheme::textTertiary(), QStringLiteral("scanningPath")))
    , m_counts(textLabel({}, AppTheme::bodyFont(), AppTheme::textSecondary(), QStringLiteral("scanningCounts")))
{
    using namespace layouting;
    setObjectName(QStringLiteral("ScanningState"));
    // Discovery cannot know how much is left: the indicator turns, it never fills.
    auto *spinner = new BusyIndicator;
    spinner->setObjectName(QStringLiteral("scanningIndicator"));
    auto *cancel = borderedButton(scanButtonTitle(true), QStringLiteral("scanningCancelButton"), ButtonLook::small);
    Column{margins(AppLayout::screenMargin),
           Spacing{AppLayout::emptyStateSpacing},
           Row{Spacing{AppLayout::rowSpacing}, aligned(spinner, Qt::AlignVCenter), stretched(m_phase)},
           m_path,
           m_counts,
           aligned(cancel, Qt::AlignLeft),
           textLabel(scanPrivacyNote(), AppTheme::captionFont(), AppTheme::textTertiary(),
                     QStringLiteral("privacyNote"), true)}
        .attachTo(this);
    connect(cancel, &QPushButton::clicked, &presenter, &OverviewPresenter::cancelScan);
    // Fills in the texts for a scan that has not reported yet: a general phase, no path and zero
    // counts. The panel is thus complete before the first real progress arrives.
    apply(scanningStateTexts(std::nullopt));
}

// Called for each progress update, so it only changes the existing labels. The path line is hidden
// while no path is known and comes back with the next one.
void ScanningState::apply(const ScanningStateTexts &texts)
{
    m_phase->setText(texts.phase);
    m_path->setText(texts.path.value_or(QString()));
    m_path->setVisible(texts.path.has_value());
    m_counts->setText(texts.counts);
}

// All texts are fixed at construction, so there is no `apply`; whether the banner shows is left to
// its owner.
DemoBanner::DemoBanner(OverviewPresenter &presenter, QWidget *parent)
    : GlassPanel(AppLayout::panelRadius, AppTheme::highlightFill(), parent)
{
    using namespace layouting;
    setObjectName(QStringLiteral("DemoBanner"));
    auto *leave = borderedButton(leaveSampleDataTitle(), QStringLiteral("scanMyFoldersButton"), ButtonLook::small);
    Row{margins(AppLayout::panelPadding), Spacing{AppLayout::rowSpacing},
        aligned(symbolLabel(QStringLiteral("sparkles"), AppTheme::accent(), 16), Qt::AlignTop),
        stretched(
            Column{Spacing{AppLayout::detailSpacing},
                   textLabel(sampleDataBannerTitle(), AppTheme::bodyFont(), AppTheme::textPrimary()),
                   textLabel(sampleDataBannerText(), AppTheme::captionFont(), AppTheme::textSecondary(), {}, true)}),
        aligned(leave, Qt::AlignTop)}
        .attachTo(this);
    connect(leave, &QPushButton::clicked, &presenter, &OverviewPresenter::leaveSampleData);
}

ScanIssuesView::ScanIssuesView(QWidget *parent) : GlassPanel(AppLayout::panelRadius, AppTheme::cardFill(), parent)
{
    using namespace layouting;
    setObjectName(QStringLiteral("ScanIssuesView"));
    // The title row is fixed, while the inner column starts empty and is bound to `m_lines`, so
    // `setIssues` can clear the lines without touching the title.
    Column{margins(AppLayout::panelPadding), Spacing{AppLayout::listLineSpacing},
           Row{Spacing{AppLayout::noteSymbolSpacing},
               symbolLabel(QStringLiteral("exclamationmark.triangle"), AppTheme::costly(), 15),
               textLabel(scanIssuesTitle(), AppTheme::subheadlineFont(), AppTheme::costly()), Stretch{1}},
           Column{Spacing{AppLayout::listLineSpacing}}.bindTo(m_lines)}
        .attachTo(this);
}

// Replaces all lines when the issues differ from the last ones given. Five issues, for example,
// become three lines and a closing "And 2 more."
void ScanIssuesView::setIssues(const QList<ScanIssue> &issues)
{
    // The count is checked too, so equal lists skip the work only once lines exist. An empty list
    // passes through each time, which costs little as there is nothing to build.
    if (issues == m_issues && m_lines->count() > 0)
        return;
    m_issues = issues;
    clearLayout(m_lines);
    QList<QWidget *> lines;
    for (const QString &line : scanIssueLines(issues)) {
        // Paths and names come from outside: plain text on two lines,
        // shortened in the middle beyond them.
        ElidedLabel *label = elidedLabel(line, AppTheme::captionFont(), AppTheme::textSecondary(),
                                         QStringLiteral("scanIssueLine"));
        label->setMaximumLines(scanIssueLineCount);
        m_lines->addWidget(label);
        lines.append(label);
    }
    // Made after the rest of the screen, the lines would come first in the
    // Tab chain; Tab reaches them where they are read, below the banner and
    // above the buttons.
    chainTabStopsAt(this, lines);
    // Added last so that it stands below the lines; it is left out of `lines` and so gets no place
    // in the Tab order set above.
    if (const auto more = scanIssuesMoreText(issues))
        m_lines->addWidget(
            textLabel(*more, AppTheme::labelFont(), AppTheme::textTertiary(), QStringLiteral("scanIssuesMore")));
}

} // namespace tarnel
