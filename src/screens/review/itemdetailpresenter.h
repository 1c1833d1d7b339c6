#pragma once

// What the side panel of the group screen shows of one artefact, and what its
// controls ask for. The panel reads the navigation's detail artefact through
// the selection's index, the authorisation and whether a clean runs; its
// actions close it, add ignore rules and ask for a clean of the artefact
// alone. The group screen's presenter delivers the value with its own, so the
// panel and the cards change in one turn.

#include "app/appparts.h"
#include "model/artefactitem.h"
#include "screens/review/artefactcardtexts.h"

#include <QObject>

#include <optional>

#include <memory>

namespace tarnel {

class CleanRun;
class IgnoreActions;
class IgnoreRuleComposerPresenter;
class IgnoreRuleStore;
class Navigation;
class ScanSessionController;
class Selection;

// Everything the panel shows: the artefact and what may be done with it.
struct ItemDetail {
    ArtefactItem item;
    bool canIgnoreProject = false;
    // The "Move to Trash" section, absent for an artefact that cannot be
    // cleaned or without a write authorisation.
    std::optional<MoveSection> move;

    bool operator==(const ItemDetail &) const = default;
};

class ItemDetailPresenter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ItemDetailPresenter)

public:
    ItemDetailPresenter(Navigation &navigation, const Selection &selection, const ScanSessionController &session,
                        CleanRun &cleanRun, IgnoreRuleStore &ignoreRules, IgnoreActions &ignoring,
                        QObject *parent = nullptr);

    // The navigation's detail artefact while the result holds it.
    std::optional<ItemDetail> detail() const;

    void close();
    void ignoreFolder(const ArtefactItem &item);
    void ignoreProject(const ArtefactItem &item);
    // Adds the rule "Ignore all <type>" and takes its artefacts out of the
    // result.
    void ignoreType(const ArtefactItem &item);
    void moveToTrash(const ArtefactItem &item);
    // The presenter of a rule composer prefilled from `item`, for the sheet
    // that takes it over.
    IgnoreRuleComposerPresenter *composerFor(const ArtefactItem &item);

private:
    Navigation &m_navigation;
    const Selection &m_selection;
    const ScanSessionController &m_session;
    CleanRun &m_cleanRun;
    IgnoreRuleStore &m_ignoreRules;
    IgnoreActions &m_ignoring;
};

// The detail panel's presenter over the application's parts; the one place
// its reading list is written, for the window and the tests alike.
std::unique_ptr<ItemDetailPresenter> makeItemDetailPresenter(const AppParts &parts);

} // namespace tarnel
