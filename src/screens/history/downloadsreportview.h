#pragma once

// The Downloads report sheet: a window-modal dialog over the store's
// Downloads controller. It reads the report and the controller's flags,
// drives the selection and the threshold, and hands the move itself to the
// store after the user confirms. Its own state, the chosen section, starts
// at "All Files" each time it is created.

#include "screens/history/downloadsreporttexts.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace tarnel {

class DownloadsActions;
class DownloadItemList;
class DownloadsReportController;
class SegmentedControl;

class DownloadsReportView final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadsReportView)

public:
    static constexpr QSize minimumSheetSize{680, 500};
    static constexpr QSize idealSheetSize{820, 620};

    explicit DownloadsReportView(DownloadsActions &actions, QWidget *parent = nullptr);
    ~DownloadsReportView() override;

    DownloadsReportSection section() const { return m_section; }
    void setSection(DownloadsReportSection section);
    DownloadsScreenState state() const { return m_state; }
    bool usesSidebar() const { return m_usesSidebar; }
    DownloadItemList *itemList() const { return m_items; }
    QMessageBox *moveConfirmation() const { return m_confirmation; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *header();
    QWidget *stateViews();
    QWidget *reportBody();
    QWidget *selectionBar();

    void showState();
    void showSection();
    // The relative texts ("scanned 5 minutes ago", "Downloaded 3 days ago")
    // as of the store's clock, without rebuilding the rows.
    void showRelativeTexts();
    void showSelection();
    void showFlags();
    void arrange();
    void confirmMove();

    DownloadsActions &m_actions;
    DownloadsReportController &m_controller;
    DownloadsReportSection m_section = DownloadsReportSection::allFiles;
    DownloadsScreenState m_state = DownloadsScreenState::loading;
    bool m_usesSidebar = true;
    bool m_loadedOnOpening = false;

    QLabel *m_subtitle = nullptr;
    QComboBox *m_threshold = nullptr;
    QPushButton *m_refresh = nullptr;
    QStackedWidget *m_states = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_error = nullptr;
    QLabel *m_errorMessage = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_sidebarDivider = nullptr;
    QListWidget *m_sidebar = nullptr;
    SegmentedControl *m_picker = nullptr;
    QWidget *m_stale = nullptr;
    QStackedWidget *m_sectionContent = nullptr;
    QWidget *m_sectionEmpty = nullptr;
    QLabel *m_sectionEmptySymbol = nullptr;
    QLabel *m_sectionEmptyText = nullptr;
    DownloadItemList *m_items = nullptr;
    QLabel *m_unreadable = nullptr;
    QWidget *m_barDivider = nullptr;
    QWidget *m_bar = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_move = nullptr;
    QPointer<QMessageBox> m_confirmation;
};

} // namespace tarnel
