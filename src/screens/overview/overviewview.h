#pragma once

// The Overview section: the starting and scanning panels before a result;
// with a result or the sample data, the status area, the header with its
// figures and main buttons, the grouping and view pickers, the safety filter
// chips and the storage section; the group screen while a group is open; and
// the Downloads report as a sheet. Those two belong to other features: the
// window hands in how to build them (OverviewCompanions).
//
// What it shows comes from its presenter (OverviewPresenter), at most once
// per turn of the event loop and about ten times a second while a scan runs;
// the view applies each delivery to the tree it built once.

#include "app/folderasker.h"
#include "model/groupcard.h"
#include "screens/overview/overviewpresenter.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace tarnel {

class OverviewInitialState;
class OverviewStorageSection;
class OverviewTopSection;
class ScanningState;

// What the Overview opens but another feature shows. Either may be left
// empty: an opened group then leaves the overview on screen, and a request
// for the Downloads report opens nothing.
struct OverviewCompanions {
    // The screen of an opened group, shown in the overview's place.
    std::function<QWidget *(const OpenedGroup &group)> groupPage;
    // The Downloads report, opened as a sheet over `parent`; it deletes
    // itself once closed.
    std::function<QDialog *(QWidget *parent)> downloadsSheet;
};

class OverviewView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OverviewView)

public:
    // Takes the presenter over (it becomes a child); the starting panel asks
    // for a folder to scan through `askFolder`.
    OverviewView(std::unique_ptr<OverviewPresenter> presenter, FolderAsker askFolder, QWidget *parent = nullptr);
    ~OverviewView() override;

    OverviewPresenter &presenter() const { return *m_presenter; }

    // Takes effect at the next delivery, which it asks for.
    void setCompanions(OverviewCompanions companions);

    OverviewVisualizationMode projectVisualization() const;
    void setProjectVisualization(OverviewVisualizationMode mode);

    // What is on screen: the group screen, or the overview's content.
    bool showsGroup() const;
    OverviewContent content() const { return m_content; }
    // How many deliveries of the presenter carried a change of state (not
    // only the texts that follow the clock).
    int stateDeliveryCount() const { return m_stateDeliveries; }
    // Has the presenter deliver now what changed since its last delivery.
    void deliverPending();
    // Has the presenter deliver the whole screen now, for measuring.
    void deliverNow();
    QDialog *downloadsSheet() const { return m_downloadsSheet; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void apply(const OverviewScreen &screen, ChangeCoalescer::Parts parts);
    void applyRelativeTexts(const OverviewScreen &screen);
    void showGroup(const OpenedGroup &group);
    void showOverviewPage();
    void applyStatePanel(const OverviewScreen &screen);
    void applyOverview(const OverviewScreen &screen);
    void applyDownloads(const OverviewDownloads &downloads);
    void syncDownloadsSheet(bool shows);
    void placeDownloadsRow(QVBoxLayout *into);
    QWidget *buildDownloadsRow();
    QWidget *buildScrollPage();

    OverviewPresenter *m_presenter;
    OverviewCompanions m_companions;

    int m_stateDeliveries = 0;
    OverviewContent m_content = OverviewContent::initialPanel;

    QStackedWidget *m_pages = nullptr;
    QWidget *m_overviewPage;
    QPointer<QWidget> m_groupPage;
    std::optional<QString> m_groupKey;
    QStackedWidget *m_contentStack = nullptr;

    // State panel.
    QWidget *m_statePanel;
    QVBoxLayout *m_statePanelLayout;
    OverviewInitialState *m_initialState;
    ScanningState *m_scanningState;

    // Downloads row, moved between the state panel and the top section.
    QWidget *m_downloadsRow = nullptr;
    QPushButton *m_downloadsButton = nullptr;
    QPointer<QDialog> m_downloadsSheet;

    // Overview proper: the top section and the storage scroll together.
    QWidget *m_scrollPage = nullptr;
    OverviewTopSection *m_topSection = nullptr;
    OverviewStorageSection *m_storage = nullptr;
};

} // namespace tarnel
