/*
 * Holds where the user is and moves several of its properties together when a card is opened or
 * the Review is focused. The focus methods set the focus, clear the detail and switch the section
 * last, so whoever hears of the new section finds the other two in place.
 */
#include "app/navigation.h"

#include "app/apptexts.h"
#include "app/storeproperty.h"
#include "model/groupcard.h"

namespace tarnel {

Navigation::Navigation(QObject *parent) : QObject(parent) {}

void Navigation::setSelectedSection(AppSection value)
{
    assignProperty(*this, m_selectedSection, value, &Navigation::selectedSectionChanged);
}

void Navigation::setReviewFocus(const std::optional<ReviewFocus> &value)
{
    assignProperty(*this, m_reviewFocus, value, &Navigation::reviewFocusChanged);
}

void Navigation::setOpenedGroup(const std::optional<OpenedGroup> &value)
{
    // Setting the same group again emits neither signal.
    if (assignProperty(*this, m_openedGroup, value, &Navigation::openedGroupChanged))
        Q_EMIT overviewChanged();
}

void Navigation::setDetailItemID(const std::optional<QUuid> &value)
{
    assignProperty(*this, m_detailItemID, value, &Navigation::detailItemIDChanged);
}

void Navigation::setGroupingMode(GroupingMode value)
{
    if (assignProperty(*this, m_groupingMode, value, &Navigation::groupingModeChanged))
        Q_EMIT overviewChanged();
}

void Navigation::setOverviewSafetyFilter(OverviewSafetyFilter value)
{
    if (assignProperty(*this, m_overviewSafetyFilter, value, &Navigation::overviewSafetyFilterChanged))
        Q_EMIT overviewChanged();
}

void Navigation::openGroup(const GroupCard &card, GroupingMode mode)
{
    setOpenedGroup(OpenedGroup::fromCard(card, mode));
    setDetailItemID(std::nullopt);
}

void Navigation::focusReview(const GroupCard &card, std::optional<SafetyLevel> level)
{
    if (card.projectRootPath)
        setReviewFocus(ReviewFocus::forRepository(card.title, card.projectRootPath, level));
    else
        setReviewFocus(ReviewFocus::forRepository(std::nullopt, std::nullopt, level));
    setDetailItemID(std::nullopt);
    setSelectedSection(AppSection::review);
}

void Navigation::focusReviewOnSmallerRepos(const QList<GroupCard> &cards, std::optional<SafetyLevel> level)
{
    // A single card keeps its own title instead of one that counts repositories.
    if (cards.size() == 1) {
        focusReview(cards.first(), level);
        return;
    }
    QList<QString> roots;
    for (const GroupCard &card : cards) {
        if (card.projectRootPath)
            roots.append(*card.projectRootPath);
    }
    // The title counts roots, not cards: three cards of which one has no root are titled as two.
    // With no root at all, an empty list included, the focus names no repository and keeps just
    // the level.
    if (roots.isEmpty())
        setReviewFocus(ReviewFocus::forRepository(std::nullopt, std::nullopt, level));
    else
        setReviewFocus(ReviewFocus::forRepositories(smallerReposTitle(roots.size()), roots, level));
    setDetailItemID(std::nullopt);
    setSelectedSection(AppSection::review);
}

void Navigation::focusReviewOnEverything(std::optional<SafetyLevel> level)
{
    // Without a level the focus is removed altogether; with one, a focus without a repository
    // carries it.
    setReviewFocus(level ? std::optional(ReviewFocus::forRepository(std::nullopt, std::nullopt, level)) : std::nullopt);
    setDetailItemID(std::nullopt);
    setSelectedSection(AppSection::review);
}

} // namespace tarnel
