#pragma once

// What the screen of one opened group shows and what its controls ask for.
// It reads the group's artefacts, card and project from the result views,
// the selection, the detail artefact (through the detail panel's presenter),
// whether a clean or a scan runs, the session's authorisation, freshness and
// last scan date, whether the result is sample data, and the clock the chips
// and the notice tell the time by; their signals are gathered into one
// delivery per turn of the event loop, so a scan's stream of interim results
// or a Select Safe over thousands of artefacts costs one rebuild. The cards
// are a list model the presenter keeps: a selection change reaches only the
// cards it flipped, at once.

#include "app/appparts.h"
#include "app/changecoalescer.h"
#include "app/selectionledger.h"
#include "model/artefactitem.h"
#include "model/groupcard.h"
#include "model/screenfocus.h"
#include "screens/review/artefactcardmodel.h"
#include "screens/review/groupdetailtexts.h"
#include "screens/review/itemdetailpresenter.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include <memory>

namespace tarnel {

class AppClock;
class CleanRun;
class ExportActions;
class Navigation;
class ResultViews;
class ScanActions;
class ScanSessionController;
class Selection;

// Why the result may not be cleaned until the next scan, as the Overview's
// banner says it.
struct ScanNeededNotice {
    std::optional<QString> lastScan;
    QString message;
    bool canScanAgain = false;

    bool operator==(const ScanNeededNotice &) const = default;
};

struct GroupDetailScreen {
    // The header: the badge of the group's dominant safety (none without a
    // card), the subtitle and the chips.
    std::optional<SafetyLevel> badge;
    QString subtitle;
    QList<HeaderChip> chips;
    std::optional<ScanNeededNotice> scanNeeded;
    ProjectFilter filter = ProjectFilter::all;
    // Absent when the group has nothing selectable.
    std::optional<SelectionBarTexts> selectionBar;
    // The cards are in cardModel(); without any the note says the filter
    // keeps nothing.
    bool showsCards = false;
    std::optional<ItemDetail> detail;

    bool operator==(const GroupDetailScreen &) const = default;
};

class GroupDetailPresenter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupDetailPresenter)

public:
    // What changed in a delivery, for the screen to redo only that.
    enum Part : ChangeCoalescer::Parts {
        groupPart = 1,     // the group's artefacts, header and banner
        selectionPart = 2, // the selection bar
        detailPart = 4,    // the detail artefact: the open card, the panel
        cleaningPart = 8,  // whether a clean runs: the move buttons
        filterPart = 16,   // the screen's filter: the cards
        clockPart = 32,    // the texts relative to now: the header's chips, the banner's last scan
    };
    using Parts = ChangeCoalescer::Parts;
    static constexpr Parts cardsParts = groupPart | detailPart | filterPart;
    static constexpr Parts detailParts = groupPart | detailPart | cleaningPart;
    static constexpr Parts selectionBarParts = groupPart | selectionPart | cleaningPart;

    GroupDetailPresenter(const OpenedGroup &group, Navigation &navigation, Selection &selection,
                         const ScanSessionController &session, CleanRun &cleanRun, const ResultViews &views,
                         ScanActions &scans, const AppClock &clock, ExportActions &exports, ItemDetailPresenter &detail,
                         QObject *parent = nullptr);

    const OpenedGroup &group() const { return m_group; }
    const GroupDetailScreen &screen() const { return m_screen; }
    ArtefactCardModel &cardModel() { return m_cards; }
    ItemDetailPresenter &detailPresenter() { return m_detail; }

    // Delivers what changed since the last turn now.
    void deliverNow() { m_changes.deliverNow(); }
    int deliveryCount() const { return m_deliveries; }

    void selectFilter(ProjectFilter filter);
    // The back button: the group closes, then the detail artefact.
    void closeGroup();
    // Escape: the panel first, the group when no panel is open.
    void handleEscape();
    void toggle(const ArtefactItem &item);
    void showDetails(const ArtefactItem &item);
    void reveal(const ArtefactItem &item);
    void ignoreFolder(const ArtefactItem &item);
    void ignoreProject(const ArtefactItem &item);
    void ignoreType(const ArtefactItem &item);
    // "Clear" with a selection in the group, else "Select Safe".
    void selectOrClear();
    void moveSelected();
    void scanAgain();
    // The clock's minute (screens/common/clockfollowing.h): "Modified …
    // ago" and "Last scanned …" are said again.
    void minutePassed();

Q_SIGNALS:
    // One per delivery, with the parts that changed.
    void changed(const tarnel::GroupDetailScreen &screen, tarnel::ChangeCoalescer::Parts parts);

private:
    void deliver(Parts parts);
    void readGroup();
    void readRelativeTexts(const std::optional<GroupCard> &card);
    void readSelectionBar();
    // Selected artefacts of the group that the last clean left in place
    // for want of a Trash on their disk.
    qsizetype selectedWithoutTrash() const;
    void readCards();

    const OpenedGroup m_group;
    Navigation &m_navigation;
    Selection &m_selection;
    const ScanSessionController &m_session;
    CleanRun &m_cleanRun;
    const ResultViews &m_views;
    ScanActions &m_scans;
    const AppClock &m_clock;
    ExportActions &m_exports;
    ItemDetailPresenter &m_detail;

    GroupDetailScreen m_screen;
    // What the last delivery of the group read.
    QList<ArtefactItem> m_items;
    // The group's selectable artefacts (none without a write authorisation)
    // and how many of them are selected, followed change by change.
    SelectionTally m_groupSelection;
    SelectSafeLeavesOut m_selectSafeLeavesOut = SelectSafeLeavesOut::nothing;
    ArtefactCardModel m_cards;
    ChangeCoalescer m_changes;
    int m_deliveries = 0;
};

// The group screen's presenter over the application's parts and the detail
// panel's presenter it shows; the one place its reading list is written,
// for the window and the tests alike.
std::unique_ptr<GroupDetailPresenter> makeGroupDetailPresenter(const AppParts &parts, const OpenedGroup &group,
                                                               ItemDetailPresenter &detail);

} // namespace tarnel
