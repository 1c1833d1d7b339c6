#pragma once

// The Review section: the current scan result as a clean plan, by safety
// level, with the review focus, the selection bar and the drawer that asks
// for the clean. It keeps nothing of its own but its layout: it shows the
// values its presenter hands it (once per turn, however many changes) and
// passes every action to it.

#include "screens/review/reviewpresenter.h"

#include <QWidget>

class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QStackedWidget;
class QVBoxLayout;

namespace tarnel {

class CleanPlanDrawer;
class EmptyState;
class PlanListModel;
class PlanListView;

class ReviewView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReviewView)
public:
    explicit ReviewView(ReviewPresenter &presenter, QWidget *parent = nullptr);

    ReviewPresenter &presenter() const { return m_presenter; }
    review::ScreenState screenState() const { return m_state; }
    bool isWide() const { return m_wide; }
    PlanListModel *planModel() const { return m_model; }
    PlanListView *planList() const { return m_list; }
    CleanPlanDrawer *drawer() const { return m_drawer; }
    // How many times the screen was brought up to date, and how many times
    // its list was rebuilt from scratch.
    int refreshCount() const { return m_refreshes; }
    int listResetCount() const { return m_listResets; }

    // Brings the screen up to date now instead of on the next turn.
    void refreshNow();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply(const ReviewScreen &screen, ChangeCoalescer::Parts parts);
    void applyLayout(bool wide);
    void fitListToPage();
    void showCurrentRow();
    void showPage(QWidget *page);
    EmptyState *buildEmptyPage();
    EmptyState *buildScanNeededPage();
    QWidget *buildPlanPage();
    QWidget *buildHeader();
    QWidget *buildSelectionBar();
    QWidget *buildFocusEmptyPanel();

    ReviewPresenter &m_presenter;
    review::ScreenState m_state = review::ScreenState::empty;
    bool m_wide = true;

    int m_refreshes = 0;
    int m_listResets = 0;

    QStackedLayout *m_pages = nullptr;
    EmptyState *m_emptyPage = nullptr;
    EmptyState *m_scanNeededPage = nullptr;
    QPushButton *m_scanAgain = nullptr;
    QWidget *m_planPage = nullptr;
    QScrollArea *m_planScroll = nullptr;
    // The page scrolls, not the list, which shows all its entries.
    bool m_pageScrolls = false;

    QLabel *m_lastScan = nullptr;

    QBoxLayout *m_planLayout = nullptr;
    QWidget *m_header = nullptr;
    QVBoxLayout *m_headerLayout = nullptr;
    QWidget *m_focusBanner = nullptr;
    QLabel *m_focusTitle = nullptr;
    QLabel *m_headline = nullptr;
    QPushButton *m_clearSelection = nullptr;
    QPushButton *m_selectSafe = nullptr;
    QStackedWidget *m_listStack = nullptr;
    QWidget *m_focusEmpty = nullptr;
    QVBoxLayout *m_focusEmptyLayout = nullptr;
    PlanListModel *m_model = nullptr;
    PlanListView *m_list = nullptr;
    QWidget *m_divider = nullptr;
    QWidget *m_drawerHolder = nullptr;
    QVBoxLayout *m_drawerLayout = nullptr;
    CleanPlanDrawer *m_drawer = nullptr;
};

} // namespace tarnel
