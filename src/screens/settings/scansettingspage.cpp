#include "screens/settings/scansettingspage.h"

#include "app/appstore.h"
#include "base/paths.h"
#include "config/settingsstore.h"
#include "kits/ui/plaintext.h"
#include "screens/common/flowrowlayout.h"
#include "screens/settings/scanrootrow.h"
#include "screens/settings/settingsbinding.h"
#include "screens/settings/settingsrows.h"
#include "screens/settings/settingstexts.h"
#include "shell/folderpicker.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/viewpieces.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tarnel {

namespace {

constexpr SettingSwitch hiddenFolders{
    "Include hidden folders",
    "Descend into dot-folders while scanning. Generated artefacts like .next or .build are always detected regardless.",
    nullptr, "setting-include-hidden-folders", &ScanSettings::includeHiddenFolders};
constexpr SettingSwitch symbolicLinks{
    "Follow symbolic links",
    "Off by default to avoid scanning the same files twice or following links outside your roots.", nullptr,
    "setting-follow-symlinks", &ScanSettings::followSymlinks};
constexpr SettingSwitch protectActive{
    "Protect recently active projects",
    "Leave artefacts in recently changed projects out of the safe recommendation set.", nullptr,
    "setting-protect-recently-active", &ScanSettings::protectRecentlyActive};

} // namespace

ScanSettingsPage::ScanSettingsPage(AppStore &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("settings-scan-page"));
    SettingsStore &settings = store.settings();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppLayout::rowSpacing);
    column->addWidget(foldersBlock());
    column->addWidget(divider());
    column->addWidget(boundSwitchRow(settings, hiddenFolders));
    column->addWidget(boundSwitchRow(settings, symbolicLinks));
    column->addWidget(divider());
    column->addWidget(boundSwitchRow(settings, protectActive));
    column->addWidget(recentActivityRow());
    column->addWidget(divider());
    column->addWidget(new LockedRow(QStringLiteral("Repository-root grouping"), repositoryGroupingDetail(),
                                    QStringLiteral("Always on"), QStringLiteral("checkmark.circle.fill"),
                                    AppTheme::safe(), QStringLiteral("setting-repository-grouping")));
    column->addWidget(divider());
    column->addWidget(new LockedRow(QStringLiteral("Trash only"), trashOnlyDetail(), QStringLiteral("Always on"),
                                    QStringLiteral("lock.fill"), AppTheme::textTertiary(),
                                    QStringLiteral("setting-trash-only")));
    column->addWidget(new LockedRow(QStringLiteral("Protected items are never selected"),
                                    protectedNeverSelectedDetail(), QStringLiteral("Always on"),
                                    QStringLiteral("lock.fill"), AppTheme::textTertiary(),
                                    QStringLiteral("setting-protected-never-selected")));

    connect(&settings, &SettingsStore::scanRootsChanged, this, [this] {
        showRoots();
        showSuggestions();
        showScanButton();
    });
    connect(&store.scanSession(), &ScanSessionController::isScanningChanged, this, &ScanSettingsPage::showScanButton);
    showRoots();
    showSuggestions();
    showScanButton();
}

QWidget *ScanSettingsPage::foldersBlock()
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppLayout::rowSpacing);

    auto *header = new QHBoxLayout;
    header->addWidget(textLabel(QStringLiteral("Folders to scan"), AppTheme::bodyFont(), AppTheme::textPrimary()));
    header->addStretch(1);
    QPushButton *add = borderedButton(QStringLiteral("Add Folder\u2026"), QStringLiteral("settings-add-folder"),
                                      ButtonLook::compact, QStringLiteral("plus"));
    add->setAccessibleName(QStringLiteral("Add scan folder"));
    header->addWidget(add);
    column->addLayout(header);

    m_noRoots = textLabel(scanNoRootsText(QStringLiteral("~/Developer"), QStringLiteral("~/Projects")),
                          AppTheme::captionFont(), AppTheme::textSecondary(), QStringLiteral("settings-no-roots"),
                          true);
    m_noRoots->setContentsMargins(0, AppLayout::emptyListNoteSpace, 0, AppLayout::emptyListNoteSpace);
    column->addWidget(m_noRoots);
    auto *panel = new GlassPanel(AppLayout::boxRadius, AppTheme::panelFill());
    panel->setObjectName(QStringLiteral("settings-roots"));
    m_roots = new QVBoxLayout(panel);
    m_roots->setContentsMargins(0, 0, 0, 0);
    m_roots->setSpacing(0);
    m_rootPanel = panel;
    column->addWidget(panel);

    m_quickAdd = new QWidget;
    m_quickAdd->setObjectName(QStringLiteral("settings-quick-add"));
    auto *quickAdd = new QVBoxLayout(m_quickAdd);
    quickAdd->setContentsMargins(0, AppLayout::leadSpace, 0, 0);
    quickAdd->setSpacing(AppLayout::captionSpacing);
    quickAdd->addWidget(
        textLabel(QStringLiteral("Quick add"), AppTheme::labelFont(), AppTheme::textTertiary(), {}, true));
    m_chips = new FlowRowLayout(AppLayout::chipSpacing);
    quickAdd->addLayout(m_chips);
    column->addWidget(m_quickAdd);

    auto *scanRow = new QHBoxLayout;
    scanRow->setContentsMargins(0, AppLayout::leadSpace, 0, 0);
    m_scan = borderedButton(QStringLiteral("Scan These Folders"), QStringLiteral("settings-scan-these-folders"));
    makeProminent(m_scan);
    scanRow->addWidget(m_scan);
    scanRow->addStretch(1);
    column->addLayout(scanRow);

    connect(add, &QPushButton::clicked, this, &ScanSettingsPage::addFolder);
    connect(m_scan, &QPushButton::clicked, this, [this] { m_store.startScan(); });
    return block;
}

QWidget *ScanSettingsPage::recentActivityRow()
{
    SettingsStore &settings = m_store.settings();
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("setting-recent-activity-window"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppLayout::rowSpacing);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppLayout::detailSpacing);
    texts->addWidget(
        textLabel(QStringLiteral("Recent activity window"), AppTheme::bodyFont(), AppTheme::textPrimary(), {}, true));
    texts->addWidget(textLabel(recentActivityDetail(), AppTheme::captionFont(), AppTheme::textSecondary(), {}, true));
    layout->addLayout(texts, 1);

    auto *menu = new QComboBox;
    menu->setObjectName(QStringLiteral("setting-recent-activity-menu"));
    menu->setAccessibleName(QStringLiteral("Recent activity window"));
    menu->setFont(AppTheme::captionFont());
    for (RecentActivityWindow window : allCases<RecentActivityWindow>())
        menu->addItem(title(window), rawValue(window));
    auto *frame = new QWidget;
    frame->setFixedWidth(SettingToggleRow::switchColumnWidth);
    auto *frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addStretch(1);
    frameLayout->addWidget(menu);
    layout->addWidget(frame, 0, Qt::AlignTop);
    auto *dim = new QGraphicsOpacityEffect(menu);
    menu->setGraphicsEffect(dim);

    const auto showWindow = [menu](RecentActivityWindow window) {
        const QSignalBlocker blocker(menu);
        menu->setCurrentIndex(int(window));
    };
    // Off: the menu is disabled and dimmed, its value kept.
    const auto showProtection = [menu, dim](bool on) {
        menu->setEnabled(on);
        dim->setOpacity(on ? 1.0 : 0.5);
    };
    const auto show = [showWindow, showProtection](const ScanSettings &scan) {
        showWindow(scan.recentActivityWindow);
        showProtection(scan.protectRecentlyActive);
    };
    show(settings.scanSettings());
    connect(menu, &QComboBox::currentIndexChanged, &settings, [&settings](int index) {
        if (index >= 0)
            settings.setScanSetting(&ScanSettings::recentActivityWindow, allCases<RecentActivityWindow>().at(index));
    });
    connect(&settings, &SettingsStore::scanSettingsChanged, menu, show);
    return row;
}

void ScanSettingsPage::showRoots()
{
    clearLayout(m_roots);
    const QList<ScanRoot> &roots = m_store.settings().scanRoots();
    for (qsizetype i = 0; i < roots.size(); ++i) {
        if (i > 0) {
            QWidget *line = divider();
            m_roots->addWidget(line);
            line->show();
        }
        auto *row = new ScanRootRow(roots.at(i), ScanRootRow::Look::settings);
        connect(row, &ScanRootRow::removeRequested, &m_store.settings(), &SettingsStore::removeScanRoot);
        connect(row, &ScanRootRow::regrantRequested, this, &ScanSettingsPage::regrant);
        m_roots->addWidget(row);
        row->show();
    }
    m_noRoots->setVisible(roots.isEmpty());
    m_rootPanel->setVisible(!roots.isEmpty());
}

void ScanSettingsPage::showSuggestions()
{
    // Looks at five folders on disk: done when the roots change or the page
    // is shown, never while painting.
    const QList<QString> suggestions = m_store.settings().suggestedScanRoots();
    m_quickAdd->setVisible(!suggestions.isEmpty());
    if (suggestions == m_suggestions && m_chips->count() == suggestions.size())
        return;
    m_suggestions = suggestions;
    clearLayout(m_chips);
    for (const QString &folder : std::as_const(m_suggestions)) {
        const QString name = lastPathComponent(folder);
        QPushButton *chip = borderedButton(name, QStringLiteral("settings-quick-add-") + name, ButtonLook::compact,
                                           QStringLiteral("plus"));
        chip->setFont(AppTheme::labelFont());
        chip->setToolTip(orv::plainTextToolTip(folder));
        connect(chip, &QPushButton::clicked, &m_store.settings(),
                [this, folder] { m_store.settings().addScanRoot(folder); });
        m_chips->addWidget(chip);
        chip->show();
    }
}

void ScanSettingsPage::showScanButton()
{
    const ScanFoldersButtonState state = scanFoldersButtonState(hasUsableRoot(m_store.settings().scanRoots()),
                                                                m_store.scanSession().isScanning());
    m_scan->setText(state.title);
    m_scan->setMinimumWidth(m_scan->fontMetrics().horizontalAdvance(state.title) + 32);
    m_scan->setAccessibleName(state.title);
    m_scan->setEnabled(state.enabled);
}

void ScanSettingsPage::addFolder()
{
    if (const std::optional<QString> folder = chooseScanFolder(window()))
        m_store.settings().addScanRoot(*folder);
}

void ScanSettingsPage::regrant(const QUuid &id)
{
    if (const std::optional<QString> folder = chooseScanFolder(window()))
        m_store.settings().regrantScanRoot(id, *folder);
}

void ScanSettingsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    showSuggestions();
}

} // namespace tarnel
