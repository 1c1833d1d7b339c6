/*
 * Lays out the Scan page as one column of rows and keeps its scan button, folder list and
 * recent-activity menu in step with a presenter. User actions on those three go to the presenter,
 * whose changed signal comes back to apply, which writes the whole screen state into the widgets.
 * The switch rows go round this path: settingRowsColumn binds them straight to the settings store.
 * The column has to be built before the first apply, because building it fills the widget pointers
 * that apply uses without a null check.
 */
#include "screens/settings/scansettingspage.h"

#include "config/settingsstore.h"
#include "screens/settings/scanfoldersblock.h"
#include "screens/settings/scansettingspresenter.h"
#include "screens/settings/settingsbinding.h"
#include "screens/settings/settingsrows.h"
#include "screens/settings/settingstexts.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/layoutbuilder.h"
#include "widgets/tabchain.h"
#include "widgets/viewpieces.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>

namespace tarnel {

namespace {

// Builds a row for a guarantee with no setting behind it: the texts come from the same lookup as
// for real settings, but no store is passed in and nothing is connected.
LockedRow *lockedRow(SettingRow row, const QString &symbol, const QColor &color, const QString &objectName)
{
    const SettingTexts texts = settingTexts(row);
    return new LockedRow(texts.title, texts.detail, alwaysOnText(), symbol, color, objectName);
}

} // namespace

// The recent-activity row is made through the callback given to the scanProtection column. Some
// menu field must therefore be placed there, or m_recentActivity would still be null when apply
// runs at the end.
ScanSettingsPage::ScanSettingsPage(ScanSettingsPresenter &presenter, SettingsStore &settings, FolderAsker askFolder,
                                   QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
{
    using namespace layouting;
    setObjectName(QStringLiteral("settings-scan-page"));
    Column{
        Spacing{AppLayout::rowSpacing},
        foldersBlock(std::move(askFolder)),
        divider(),
        settingRowsColumn(settings, SettingPlace::scanWalk),
        divider(),
        settingRowsColumn(
            settings, SettingPlace::scanProtection,
            [this](const ScanSettingField<RecentActivityWindow> &field) { return recentActivityRow(field); }),
        divider(),
        lockedRow(SettingRow::repositoryGrouping, QStringLiteral("checkmark.circle.fill"), AppTheme::safe(),
                  QStringLiteral("setting-repository-grouping")),
        divider(),
        lockedRow(SettingRow::trashOnly, QStringLiteral("lock.fill"), AppTheme::textTertiary(),
                  QStringLiteral("setting-trash-only")),
        lockedRow(SettingRow::protectedNeverSelected, QStringLiteral("lock.fill"), AppTheme::textTertiary(),
                  QStringLiteral("setting-protected-never-selected")),
    }
        .attachTo(this);

    // The presenter filled its screen in its own constructor, before this connection existed, so
    // the page has to read that first state itself. The signal also carries the changed parts,
    // which Qt drops because apply takes just the screen.
    connect(&presenter, &ScanSettingsPresenter::changed, this, &ScanSettingsPage::apply);
    apply(presenter.screen());
}

// Sets m_folders and m_scan as a side effect and returns the widget holding both. The folder asker
// is moved on into the block, so it can't be used here afterwards.
QWidget *ScanSettingsPage::foldersBlock(FolderAsker askFolder)
{
    using namespace layouting;
    m_folders = new ScanFoldersBlock(ScanFoldersBlock::Look::settings, std::move(askFolder));
    // The title for "has a usable root, not scanning" is a starting value; apply replaces it, and
    // sets the enabled state, before the constructor ends.
    m_scan = mainActionButton(scanFoldersButtonState(true, false).title, QStringLiteral("settings-scan-these-folders"));
    m_folders->setFocusAfterSuggestions(m_scan);

    const Column block{
        Spacing{AppLayout::rowSpacing},
        m_folders,
        Row{margins(0, AppLayout::leadSpace, 0, 0), m_scan, Stretch{}},
    };

    // The block's requests go straight to the presenter. The list on screen changes when the new
    // roots come back through apply, not here.
    connect(m_folders, &ScanFoldersBlock::addRootRequested, &m_presenter, &ScanSettingsPresenter::addRoot);
    connect(m_folders, &ScanFoldersBlock::removeRootRequested, &m_presenter, &ScanSettingsPresenter::removeRoot);
    connect(m_folders, &ScanFoldersBlock::regrantRootRequested, &m_presenter, &ScanSettingsPresenter::regrantRoot);
    connect(m_scan, &QPushButton::clicked, &m_presenter, &ScanSettingsPresenter::scanTheseFolders);
    return block.emerge();
}

// Called by addSettingRows for a scan field that is not a switch. Besides returning the row it
// sets m_recentActivity and m_recentActivityDim, which apply needs.
QWidget *ScanSettingsPage::recentActivityRow(const ScanSettingField<RecentActivityWindow> &field)
{
    using namespace layouting;
    const SettingTexts texts = settingTexts(field.display);
    m_recentActivity = new QComboBox;
    m_recentActivity->setObjectName(QStringLiteral("setting-recent-activity-menu"));
    m_recentActivity->setAccessibleName(texts.title);
    m_recentActivity->setFont(AppTheme::captionFont());
    // Items go in by the order of allCases, so a menu index is also a position in that list: index
    // 1 is its second case. The handler below relies on this, and apply casts the enum value to an
    // index, so the enum values must count up from 0 in the same order.
    for (RecentActivityWindow window : allCases<RecentActivityWindow>())
        m_recentActivity->addItem(title(window), rawValue(window));
    QWidget *menuColumn = Row{Stretch{}, m_recentActivity}.emerge();
    // As wide as the switch column of the toggle rows, so the menu's right edge lines up with the
    // switches.
    menuColumn->setFixedWidth(SettingToggleRow::switchColumnWidth);
    QWidget *row = Flow{Spacing{AppLayout::rowSpacing},
                        {Column{Spacing{AppLayout::detailSpacing},
                                textLabel(texts.title, AppTheme::bodyFont(), AppTheme::textPrimary(), {}, true),
                                textLabel(texts.detail, AppTheme::captionFont(), AppTheme::textSecondary(), {}, true)}
                             .emerge(),
                         menuColumn}}
                       .leadingFillsLine(narrowestTextsBesideControl)
                       .emerge(QString::fromLatin1(field.display.objectName));
    // The effect belongs to the combo box once it is set; the page keeps the pointer just to
    // change the opacity.
    m_recentActivityDim = new QGraphicsOpacityEffect(m_recentActivity);
    m_recentActivity->setGraphicsEffect(m_recentActivityDim);
    // Connected after the items are added: the first item added to an empty combo box moves the
    // index from -1 to 0, which would otherwise be written to the store as a choice.
    connect(m_recentActivity, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index of -1 means no item is current, and at() needs a valid position.
        if (index >= 0)
            m_presenter.setRecentActivityWindow(allCases<RecentActivityWindow>().at(index));
    });
    return row;
}

// Writes the full state each time, whichever part changed, so it must be harmless to repeat.
void ScanSettingsPage::apply(const ScanSettingsScreen &screen)
{
    setButtonTitle(m_scan, screen.scanButton.title);
    m_scan->setEnabled(screen.scanButton.enabled);
    m_folders->showFolders(screen.roots, screen.suggestions);
    {
        // Without the blocker, setting the index would run the handler above and send the store's
        // own value back to it as if the user had picked it.
        const QSignalBlocker blocker(m_recentActivity);
        m_recentActivity->setCurrentIndex(int(screen.recentActivityWindow));
    }
    // Off: the menu is disabled and dimmed, its value kept.
    m_recentActivity->setEnabled(screen.recentActivityEnabled);
    m_recentActivityDim->setOpacity(screen.recentActivityEnabled ? 1.0 : 0.5);
    // The rows and chips are made after the rest of the page.
    orderTabChainAsLaidOut(this);
}

// The refresh leads back to apply through the presenter's changed signal, so the suggestions are
// looked up again on a later visit to the page too.
void ScanSettingsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Looks at five folders on disk: done when the roots change or the page
    // is shown, never while painting.
    m_presenter.refreshSuggestions();
}

} // namespace tarnel
