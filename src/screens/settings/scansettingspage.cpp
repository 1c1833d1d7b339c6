#include "screens/settings/scansettingspage.h"

#include "base/paths.h"
#include "config/settingsstore.h"
#include "kits/ui/plaintext.h"
#include "screens/settings/scanrootrow.h"
#include "screens/settings/scansettingspresenter.h"
#include "screens/settings/settingsbinding.h"
#include "screens/settings/settingsrows.h"
#include "screens/settings/settingstexts.h"
#include "shell/folderpicker.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/flowrowlayout.h"
#include "widgets/tabchain.h"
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

LockedRow *lockedRow(SettingRow row, const QString &symbol, const QColor &color, const QString &objectName)
{
    const SettingTexts texts = settingTexts(row);
    return new LockedRow(texts.title, texts.detail, alwaysOnText(), symbol, color, objectName);
}

} // namespace

ScanSettingsPage::ScanSettingsPage(ScanSettingsPresenter &presenter, SettingsStore &settings, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
{
    setObjectName(QStringLiteral("settings-scan-page"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppLayout::rowSpacing);
    column->addWidget(foldersBlock());
    column->addWidget(divider());
    addSettingRows(column, settings, SettingPlace::scanWalk);
    column->addWidget(divider());
    addSettingRows(column, settings, SettingPlace::scanProtection,
                   [this](const ScanSettingField<RecentActivityWindow> &field) { return recentActivityRow(field); });
    column->addWidget(divider());
    column->addWidget(lockedRow(SettingRow::repositoryGrouping, QStringLiteral("checkmark.circle.fill"),
                                AppTheme::safe(), QStringLiteral("setting-repository-grouping")));
    column->addWidget(divider());
    column->addWidget(lockedRow(SettingRow::trashOnly, QStringLiteral("lock.fill"), AppTheme::textTertiary(),
                                QStringLiteral("setting-trash-only")));
    column->addWidget(lockedRow(SettingRow::protectedNeverSelected, QStringLiteral("lock.fill"),
                                AppTheme::textTertiary(), QStringLiteral("setting-protected-never-selected")));

    connect(&presenter, &ScanSettingsPresenter::changed, this, &ScanSettingsPage::apply);
    apply(presenter.screen());
}

QWidget *ScanSettingsPage::foldersBlock()
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppLayout::rowSpacing);

    auto *header = new QHBoxLayout;
    header->addWidget(textLabel(foldersToScanTitle(), AppTheme::bodyFont(), AppTheme::textPrimary()));
    header->addStretch(1);
    QPushButton *add = borderedButton(addFolderButtonTitle(), QStringLiteral("settings-add-folder"),
                                      ButtonLook::compact, QStringLiteral("plus"));
    add->setAccessibleName(addScanFolderAccessibleName());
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
    quickAdd->addWidget(textLabel(quickAddTitle(), AppTheme::labelFont(), AppTheme::textTertiary(), {}, true));
    m_chips = new FlowRowLayout(AppLayout::chipSpacing);
    quickAdd->addLayout(m_chips);
    column->addWidget(m_quickAdd);

    auto *scanRow = new QHBoxLayout;
    scanRow->setContentsMargins(0, AppLayout::leadSpace, 0, 0);
    m_scan = mainActionButton(scanFoldersButtonState(true, false).title, QStringLiteral("settings-scan-these-folders"));
    scanRow->addWidget(m_scan);
    scanRow->addStretch(1);
    column->addLayout(scanRow);

    connect(add, &QPushButton::clicked, this, &ScanSettingsPage::addFolder);
    connect(m_scan, &QPushButton::clicked, &m_presenter, &ScanSettingsPresenter::scanTheseFolders);
    return block;
}

QWidget *ScanSettingsPage::recentActivityRow(const ScanSettingField<RecentActivityWindow> &field)
{
    auto *row = new QWidget;
    row->setObjectName(QString::fromLatin1(field.display.objectName));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppLayout::rowSpacing);
    const SettingTexts texts = settingTexts(field.display);
    auto *textColumn = new QVBoxLayout;
    textColumn->setSpacing(AppLayout::detailSpacing);
    textColumn->addWidget(textLabel(texts.title, AppTheme::bodyFont(), AppTheme::textPrimary(), {}, true));
    textColumn->addWidget(textLabel(texts.detail, AppTheme::captionFont(), AppTheme::textSecondary(), {}, true));
    layout->addLayout(textColumn, 1);

    m_recentActivity = new QComboBox;
    m_recentActivity->setObjectName(QStringLiteral("setting-recent-activity-menu"));
    m_recentActivity->setAccessibleName(texts.title);
    m_recentActivity->setFont(AppTheme::captionFont());
    for (RecentActivityWindow window : allCases<RecentActivityWindow>())
        m_recentActivity->addItem(title(window), rawValue(window));
    auto *frame = new QWidget;
    frame->setFixedWidth(SettingToggleRow::switchColumnWidth);
    auto *frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addStretch(1);
    frameLayout->addWidget(m_recentActivity);
    layout->addWidget(frame, 0, Qt::AlignTop);
    m_recentActivityDim = new QGraphicsOpacityEffect(m_recentActivity);
    m_recentActivity->setGraphicsEffect(m_recentActivityDim);
    connect(m_recentActivity, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_presenter.setRecentActivityWindow(allCases<RecentActivityWindow>().at(index));
    });
    return row;
}

void ScanSettingsPage::apply(const ScanSettingsScreen &screen)
{
    if (screen.roots != m_shownRoots)
        showRoots(screen.roots);
    showSuggestions(screen.suggestions);
    m_scan->setText(screen.scanButton.title);
    m_scan->setMinimumWidth(m_scan->fontMetrics().horizontalAdvance(screen.scanButton.title) + 32);
    m_scan->setAccessibleName(screen.scanButton.title);
    m_scan->setEnabled(screen.scanButton.enabled);
    {
        const QSignalBlocker blocker(m_recentActivity);
        m_recentActivity->setCurrentIndex(int(screen.recentActivityWindow));
    }
    // Off: the menu is disabled and dimmed, its value kept.
    m_recentActivity->setEnabled(screen.recentActivityEnabled);
    m_recentActivityDim->setOpacity(screen.recentActivityEnabled ? 1.0 : 0.5);
    // The rows and chips are made after the rest of the page.
    orderTabChainAsLaidOut(this);
}

void ScanSettingsPage::showRoots(const QList<ScanRoot> &roots)
{
    m_shownRoots = roots;
    clearLayout(m_roots);
    for (qsizetype i = 0; i < roots.size(); ++i) {
        if (i > 0) {
            QWidget *line = divider();
            m_roots->addWidget(line);
            line->show();
        }
        auto *row = new ScanRootRow(roots.at(i), ScanRootRow::Look::settings);
        connect(row, &ScanRootRow::removeRequested, &m_presenter, &ScanSettingsPresenter::removeRoot);
        connect(row, &ScanRootRow::regrantRequested, this, &ScanSettingsPage::regrant);
        m_roots->addWidget(row);
        row->show();
    }
    m_noRoots->setVisible(roots.isEmpty());
    m_rootPanel->setVisible(!roots.isEmpty());
}

void ScanSettingsPage::showSuggestions(const QList<QString> &suggestions)
{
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
        connect(chip, &QPushButton::clicked, &m_presenter, [this, folder] { m_presenter.addRoot(folder); });
        m_chips->addWidget(chip);
        chip->show();
    }
}

void ScanSettingsPage::addFolder()
{
    if (const std::optional<QString> folder = chooseScanFolder(window()))
        m_presenter.addRoot(*folder);
}

void ScanSettingsPage::regrant(const QUuid &id)
{
    if (const std::optional<QString> folder = chooseScanFolder(window()))
        m_presenter.regrantRoot(id, *folder);
}

void ScanSettingsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Looks at five folders on disk: done when the roots change or the page
    // is shown, never while painting.
    m_presenter.refreshSuggestions();
}

} // namespace tarnel
