#pragma once

// The Settings screen: a header with the privacy note, the six categories on
// the left, and on the right the chosen category's page under both stores'
// error banners. Every control writes its setting the moment it changes; a
// store's signal moves the control without writing back. What the screen
// shows comes from its presenter; it keeps only the open sheet or
// confirmation.

#include "app/appparts.h"
#include "screens/settings/ignorerulesview.h"
#include "screens/settings/settingstexts.h"

#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tarnel {

namespace layouting {
class Column;
}

class CategoryListRow;
class IgnoreRuleStore;
class SettingsPresenter;
class SettingsStore;
struct SettingsScreen;

class SettingsView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsView)
public:
    static constexpr int categoryListWidth = 230;
    static constexpr int maximumContentWidth = 900;

    // The switch rows and the error banners bind to the stores themselves.
    SettingsView(SettingsPresenter &presenter, SettingsStore &settings, IgnoreRuleStore &rules, FolderAsker askFolder,
                 QWidget *parent = nullptr);

    SettingsCategory selectedCategory() const;
    void selectCategory(SettingsCategory category);
    // The page of the selected category.
    QWidget *page() const { return m_page; }

    // The ignore-rule sheet ("Manage" on the Ignore Rules page).
    void showIgnoreRules();
    IgnoreRulesView *ignoreRulesSheet() const { return m_rulesSheet; }
    // "Reset Onboarding…": asks first; only "Reset Onboarding" resets.
    void confirmResetOnboarding();
    QMessageBox *resetConfirmation() const { return m_resetConfirmation; }
    // Leaves the sample data and shows the first-run flow again; roots and
    // settings are kept.
    void resetOnboarding();

    // Whether the page's and the category's titles scroll with the page
    // (a short screen) rather than stay above it.
    bool titlesScroll() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *categoryList();
    layouting::Column detail(SettingsStore &settings, IgnoreRuleStore &rules);
    QWidget *makePage(SettingsCategory category);
    QWidget *scanPage();
    QWidget *systemPathsPage();
    QWidget *otherFoldersPage();
    QWidget *ignoreRulesPage();
    QWidget *cleaningPage();
    QWidget *firstRunPage();
    void apply(const SettingsScreen &screen);
    void placeTitles();

    SettingsPresenter &m_presenter;
    SettingsStore &m_settings;
    FolderAsker m_askFolder;
    // The category whose page is shown.
    std::optional<SettingsCategory> m_shownCategory;
    QPointer<QLabel> m_ignoreRulesSummary;
    QHash<SettingsCategory, CategoryListRow *> m_rows;
    QLabel *m_detailTitle = nullptr;
    QLabel *m_detailSummary = nullptr;
    QVBoxLayout *m_pageSlot = nullptr;
    // The titles, and the two places each can stand.
    QWidget *m_screenTitles = nullptr;
    QWidget *m_categoryTitles = nullptr;
    QVBoxLayout *m_fixedTitles = nullptr;
    QVBoxLayout *m_detailColumn = nullptr;
    QVBoxLayout *m_scrolledTitles = nullptr;
    QPointer<QWidget> m_page;
    QPointer<IgnoreRulesView> m_rulesSheet;
    QPointer<QMessageBox> m_resetConfirmation;
};

// The Settings screen over the application's parts, owning its presenter.
SettingsView *makeSettingsView(const AppParts &parts, QWidget *parent);

} // namespace tarnel
