#pragma once

#include "app/appsection.h"
#include "model/enumerations.h"
#include "model/screenfocus.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <optional>

namespace tarnel {

struct GroupCard;

// Where the user is: the section, the group opened from the Overview, the
// focus of the Review, the artefact whose detail is shown, and how the
// Overview groups and filters. Lives on the GUI thread; every property
// signals only on a real change.
class Navigation final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Navigation)

public:
    explicit Navigation(QObject *parent = nullptr);

    AppSection selectedSection() const { return m_selectedSection; }
    const std::optional<ReviewFocus> &reviewFocus() const { return m_reviewFocus; }
    const std::optional<OpenedGroup> &openedGroup() const { return m_openedGroup; }
    const std::optional<QUuid> &detailItemID() const { return m_detailItemID; }
    GroupingMode groupingMode() const { return m_groupingMode; }
    OverviewSafetyFilter overviewSafetyFilter() const { return m_overviewSafetyFilter; }

    void setSelectedSection(AppSection value);
    void setReviewFocus(const std::optional<ReviewFocus> &value);
    void setOpenedGroup(const std::optional<OpenedGroup> &value);
    void setDetailItemID(const std::optional<QUuid> &value);
    void setGroupingMode(GroupingMode value);
    void setOverviewSafetyFilter(OverviewSafetyFilter value);

    // Opens the card's group, with no artefact's detail shown.
    void openGroup(const GroupCard &card, GroupingMode mode);
    // The Review, focused on the card's repository (or on every repository
    // for a card without one) at `level`.
    void focusReview(const GroupCard &card, std::optional<SafetyLevel> level);
    // The Review, focused on the repositories of the folded cards; one card
    // focuses as that card would.
    void focusReviewOnSmallerRepos(const QList<GroupCard> &cards, std::optional<SafetyLevel> level);
    // The Review with no focus at `level` (none: every level).
    void focusReviewOnEverything(std::optional<SafetyLevel> level = std::nullopt);

Q_SIGNALS:
    void selectedSectionChanged(tarnel::AppSection value);
    void reviewFocusChanged(const std::optional<tarnel::ReviewFocus> &value);
    void openedGroupChanged(const std::optional<tarnel::OpenedGroup> &value);
    void detailItemIDChanged(const std::optional<QUuid> &value);
    void groupingModeChanged(tarnel::GroupingMode value);
    void overviewSafetyFilterChanged(tarnel::OverviewSafetyFilter value);
    // After each change of what the Overview shows of the navigation: its
    // grouping, its filter, the group opened from it.
    void overviewChanged();

private:
    AppSection m_selectedSection = AppSection::overview;
    std::optional<ReviewFocus> m_reviewFocus;
    std::optional<OpenedGroup> m_openedGroup;
    std::optional<QUuid> m_detailItemID;
    GroupingMode m_groupingMode = GroupingMode::project;
    OverviewSafetyFilter m_overviewSafetyFilter = OverviewSafetyFilter::all;
};

} // namespace tarnel
