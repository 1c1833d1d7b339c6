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
#include "widgets/layoutbuilder.h"
#include "widgets/tabchain.h"
#include "widgets/viewpieces.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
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
    using namespace layouting;
    setObjectName(QStringLiteral("settings-scan-page"));
    Column{
        Spacing{AppLayout::rowSpacing},
        foldersBlock(),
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

    connect(&presenter, &ScanSettingsPresenter::changed, this, &ScanSettingsPage::apply);
    apply(presenter.screen());
}

QWidget *ScanSettingsPage::foldersBlock()
{
    using namespace layouting;
    QPushButton *add = borderedButton(addFolderButtonTitle(), QStringLiteral("settings-add-folder"),
                                      ButtonLook::compact, QStringLiteral("plus"));
    add->setAccessibleName(addScanFolderAccessibleName());
    m_noRoots = textLabel(scanNoRootsText(QStringLiteral("~/Developer"), QStringLiteral("~/Projects")),
                          AppTheme::captionFont(), AppTheme::textSecondary(), QStringLiteral("settings-no-roots"),
                          true);
    m_noRoots->setContentsMargins(0, AppLayout::emptyListNoteSpace, 0, AppLayout::emptyListNoteSpace);
    m_rootPanel = glass(Column{}.bindTo(m_roots), AppLayout::boxRadius, AppTheme::panelFill(),
                        QStringLiteral("settings-roots"));
    m_chips = new FlowRowLayout(AppLayout::chipSpacing);
    m_quickAdd = Column{margins(0, AppLayout::leadSpace, 0, 0), Spacing{AppLayout::captionSpacing},
                        textLabel(quickAddTitle(), AppTheme::labelFont(), AppTheme::textTertiary(), {}, true), m_chips}
                     .emerge(QStringLiteral("settings-quick-add"));
    m_scan = mainActionButton(scanFoldersButtonState(true, false).title, QStringLiteral("settings-scan-these-folders"));

    const Column block{
        Spacing{AppLayout::rowSpacing},
        Row{Spacing{AppLayout::rowSpacing},
            textLabel(foldersToScanTitle(), AppTheme::bodyFont(), AppTheme::textPrimary()), Stretch{}, add},
        m_noRoots,
        m_rootPanel,
        m_quickAdd,
        Row{margins(0, AppLayout::leadSpace, 0, 0), m_scan, Stretch{}},
    };

    connect(add, &QPushButton::clicked, this, &ScanSettingsPage::addFolder);
    connect(m_scan, &QPushButton::clicked, &m_presenter, &ScanSettingsPresenter::scanTheseFolders);
    return block.emerge();
}

QWidget *ScanSettingsPage::recentActivityRow(const ScanSettingField<RecentActivityWindow> &field)
{
    using namespace layouting;
    const SettingTexts texts = settingTexts(field.display);
    m_recentActivity = new QComboBox;
    m_recentActivity->setObjectName(QStringLiteral("setting-recent-activity-menu"));
    m_recentActivity->setAccessibleName(texts.title);
    m_recentActivity->setFont(AppTheme::captionFont());
    for (RecentActivityWindow window : allCases<RecentActivityWindow>())
        m_recentActivity->addItem(title(window), rawValue(window));
    QWidget *menuColumn = Row{Stretch{}, m_recentActivity}.emerge();
    menuColumn->setFixedWidth(SettingToggleRow::switchColumnWidth);
    QWidget *row =
        Row{Spacing{AppLayout::rowSpacing},
            stretched(Column{Spacing{AppLayout::detailSpacing},
                             textLabel(texts.title, AppTheme::bodyFont(), AppTheme::textPrimary(), {}, true),
                             textLabel(texts.detail, AppTheme::captionFont(), AppTheme::textSecondary(), {}, true)}),
            aligned(menuColumn, Qt::AlignTop)}
            .emerge(QString::fromLatin1(field.display.objectName));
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
    setButtonTitle(m_scan, screen.scanButton.title);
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
