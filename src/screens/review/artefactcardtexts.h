#pragma once

// What one artefact card and the detail panel show, without a widget: the
// checkbox and its lock, the ignore menu, the size text, and the panel's
// rows, sentences and move section.

#include "base/enumtable.h"
#include "model/artefactitem.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarnel {

// Why a card's checkbox is locked. An artefact that may be selected is still
// locked while the result on screen carries no write authorisation (a
// restored or cancelled scan): that lock says a fresh scan is needed, not
// that the artefact is protected.
enum class CardLock { none, protectedItem, needsFreshScan };

// `itemCanBeSelected`: the store's own test (not Docker, not protected, not
// protected by a rule).
CardLock cardLock(bool itemCanBeSelected, bool hasWriteAuthorization);

// The colours of the theme a piece of the card is drawn in.
enum class CardTone { accent, textSecondary, textTertiary, safe, costly, review, protectedTone };

struct CardCheckbox {
    QString symbol;
    CardTone tone = CardTone::textTertiary;
    QString toolTip;
    bool enabled = false;

    bool operator==(const CardCheckbox &) const = default;
};

CardCheckbox cardCheckbox(CardLock lock, bool isSelected);

enum class IgnoreAction { folder, project, artefactType };

struct IgnoreMenuItem {
    IgnoreAction action = IgnoreAction::folder;
    QString title; // as shown; a menu's "&" is the caller's to escape

    bool operator==(const IgnoreMenuItem &) const = default;
};

// "Ignore this folder", "Ignore this project" (only with a project), then
// "Ignore all " and the type's title.
QList<IgnoreMenuItem> ignoreMenuItems(ArtefactType type, bool canIgnoreProject);

// The size of a measured artefact, else the title of its status. `hasSize`
// follows the status alone: an estimated or calculated artefact without a
// size reads "—" in the size's large type.
struct SizeText {
    QString text;
    bool hasSize = false;

    bool operator==(const SizeText &) const = default;
};

SizeText artefactSizeText(const ArtefactItem &item);

// --- The detail panel -------------------------------------------------------

struct DetailRow {
    QString label;
    QString value;

    bool operator==(const DetailRow &) const = default;
};

// Type, Size, Safety, then Repository and Subproject where they apply.
QList<DetailRow> detailSummaryRows(const ArtefactItem &item);

// "Full path" and the path, or "Source" and a note for a Docker object,
// whose address is not a path.
DetailRow detailPathBlock(const ArtefactItem &item);

// What a clean would do to the artefact; Docker first, then by safety level.
QString cleaningEffectText(const ArtefactItem &item);

struct RiskLine {
    QString text;
    QString symbol;
    CardTone tone = CardTone::safe;

    bool operator==(const RiskLine &) const = default;
};

// One or two lines: recently active, the risk note, or "No special risks".
QList<RiskLine> riskLines(const ArtefactItem &item);

// The panel's "Move to Trash" section; absent without a write authorisation
// or for an artefact that can never be selected.
struct MoveSection {
    QString buttonTitle;
    bool enabled = false;

    bool operator==(const MoveSection &) const = default;
};

std::optional<MoveSection> detailMoveSection(bool hasWriteAuthorization, bool itemCanBeSelected, bool isCleaning);

QString dockerNoticeText();
QString moveSectionText();
// Section titles are shown upper-cased.
QString sectionTitleText(const QString &title);

// The card's own words: its action titles beside the platform's reveal
// command, the Ignore control's tooltip, the path's menu and the list's name.
QString cardIgnoreTitle();
QString cardDetailsTitle();
QString cardIgnoreToolTip();
QString cardListAccessibleName();

// The detail panel's sections, in the order it shows them.
enum class DetailSection { summary, reason, effect, hint, risks, move };
template <>
struct EnumTable<DetailSection> {
    static constexpr const char *noun = "detail section";
    static constexpr EnumRow<DetailSection> rows[] = {
        {DetailSection::summary, "summary", "Summary"},
        {DetailSection::reason, "reason", "Why detected"},
        {DetailSection::effect, "effect", "What happens if cleaned"},
        {DetailSection::hint, "hint", "Rebuild hint"},
        {DetailSection::risks, "risks", "Risk notes"},
        {DetailSection::move, "move", "Move to Trash"},
    };
};
static_assert(enumTableIsComplete<DetailSection>(6));
QString detailCloseToolTip();
QString detailCloseAccessibleName();
// The panel's menu of ignore actions and its way to the rule composer.
QString detailIgnoreTitle();
QString addIgnoreRuleTitle();

} // namespace tarnel
