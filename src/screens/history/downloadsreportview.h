/*
 * Declares a dialog that keeps no copy of the report state: the section and state it reports are
 * read from the presenter's current screen on every call. The private builders supply its widgets,
 * and the show functions each take a whole screen value. Besides the widget pointers it holds only
 * a layout flag and a guarded pointer to the confirmation box. The factory at the end is for
 * callers who have the application parts but no presenter.
 */
#pragma once

// The Downloads report sheet: a window-modal dialog that shows what its
// presenter works out of the Downloads report and hands it the selection,
// the threshold, the chosen section and, once the user confirms, the move.

#include "app/changecoalescer.h"
#include "screens/history/downloadsreportpresenter.h"
#include "screens/history/downloadsreporttexts.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedLayout;
class QStackedWidget;

namespace tarnel {

class DownloadItemList;
class EmptyState;
class SegmentedControl;

class DownloadsReportView final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadsReportView)

public:
    static constexpr QSize minimumSheetSize{680, 500};
    static constexpr QSize idealSheetSize{820, 620};

    explicit DownloadsReportView(DownloadsReportPresenter &presenter, QWidget *parent = nullptr);
    ~DownloadsReportView() override;

    // Read afresh from the presenter, as state() is, so a caller that needs one consistent answer
    // should not assume it survives a later change of screen.
    DownloadsReportSection section() const { return m_presenter.screen().section; }
    void setSection(DownloadsReportSection section);
    DownloadsScreenState state() const { return m_presenter.screen().state; }
    bool usesSidebar() const { return m_usesSidebar; }
    DownloadItemList *itemList() const { return m_items; }
    QMessageBox *moveConfirmation() const { return m_confirmation; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *header();
    QWidget *stateViews();
    QWidget *reportBody();
    // This builder and the next two are static, so they cannot touch the view's members; whoever
    // calls them has to store the result and connect it.
    static QListWidget *sectionSidebar();
    static SegmentedControl *sectionPicker();
    static QWidget *staleNotice();
    QStackedWidget *sectionContent();
    QWidget *selectionBar();

    void apply(const DownloadsReportScreen &screen, ChangeCoalescer::Parts parts);
    void showState(const DownloadsReportScreen &screen);
    void showSection(const DownloadsReportScreen &screen);
    void showSelection(const DownloadsReportScreen &screen);
    void showFlags(const DownloadsReportScreen &screen);
    void arrange();
    void confirmMove();

    // A reference, not an owner: the presenter must outlive each use of the view, including
    // section() and state().
    DownloadsReportPresenter &m_presenter;
    bool m_usesSidebar = true;

    // The widget pointers start out null, so each must be assigned before anything reads it.
    QLabel *m_subtitle = nullptr;
    QComboBox *m_threshold = nullptr;
    QPushButton *m_refresh = nullptr;
    QWidget *m_states = nullptr;
    QStackedLayout *m_stateLayout = nullptr;
    EmptyState *m_loading = nullptr;
    EmptyState *m_error = nullptr;
    EmptyState *m_empty = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_sidebarDivider = nullptr;
    QListWidget *m_sidebar = nullptr;
    SegmentedControl *m_picker = nullptr;
    QWidget *m_stale = nullptr;
    QStackedWidget *m_sectionContent = nullptr;
    EmptyState *m_sectionEmpty = nullptr;
    DownloadItemList *m_items = nullptr;
    QLabel *m_unreadable = nullptr;
    QWidget *m_barDivider = nullptr;
    QWidget *m_bar = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_move = nullptr;
    // Guarded because a message box can be destroyed while the sheet lives on; the pointer then
    // reads as null, and moveConfirmation() returns null too.
    QPointer<QMessageBox> m_confirmation;
};

// The Downloads report sheet over the Downloads actions, owning its
// presenter.
DownloadsReportView *makeDownloadsReportView(const AppParts &parts, QWidget *parent);

} // namespace tarnel
