/*
 * Builds placeholder widgets for the window: an empty state for a detail screen, and a welcome
 * state whose button is wired to the store's scan actions. A caller's factory can be wrapped so
 * that its own builders are asked first, and a placeholder is made when a builder is missing or
 * returns null. The wrapped factory therefore answers with a widget for any detail screen.
 */
#include "placeholderscreens.h"

#include "app/appstore.h"
#include "kits/ui/orvemptystate.h"

namespace tarnel::testing {

QWidget *makePlaceholderScreen(DetailScreen screen)
{
    struct Placeholder {
        const char *symbol;
        const char *title;
    };
    const Placeholder placeholder = [screen]() -> Placeholder {
        switch (screen) {
        case DetailScreen::cleaningResult:
            return {"checkmark.circle", "Cleaning Results"};
        case DetailScreen::overview:
            return {"square.grid.2x2", "Overview"};
        case DetailScreen::review:
            return {"checklist", "Review"};
        case DetailScreen::history:
            return {"clock.arrow.circlepath", "History"};
        case DetailScreen::settings:
            return {"gearshape", "Settings"};
        }
        // Reached for a value outside the listed cases; the empty title keeps the lambda from
        // running off its end without a return.
        return {"square.grid.2x2", ""};
    }();
    auto *state = new orv::ORVEmptyState(QString::fromLatin1(placeholder.symbol),
                                         QString::fromLatin1(placeholder.title),
                                         QStringLiteral("This screen is on its way."), std::nullopt);
    state->setObjectName(QStringLiteral("placeholder-") + objectNameFor(screen));
    return state;
}

QWidget *makePlaceholderOnboarding(AppStore &store)
{
    auto *state = new orv::ORVEmptyState(
        QStringLiteral("sparkles"), QStringLiteral("Welcome to Tarnel"),
        QStringLiteral("Tarnel finds what your tools leave behind and moves only what you choose to the Trash."),
        orv::ORVEmptyState::Action{QStringLiteral("Get Started")});
    QObject::connect(state, &orv::ORVEmptyState::actionTriggered, &store.scanActions(),
                     &ScanActions::completeOnboarding);
    state->setObjectName(QStringLiteral("placeholder-OnboardingView"));
    return state;
}

ScreenFactory withPlaceholders(ScreenFactory screens)
{
    ScreenFactory filled = screens;
    // The copy into `filled` has to come before this move, which leaves the member of `screens`
    // unspecified.
    filled.detailScreen = [given = std::move(screens.detailScreen)](DetailScreen screen, AppStore &store,
                                                                    QWidget *parent) -> QWidget * {
        // `parent` goes to the given builder alone. A placeholder is made without a parent, so
        // whoever asked for it must place it in the window or delete it.
        QWidget *built = given ? given(screen, store, parent) : nullptr;
        return built ? built : makePlaceholderScreen(screen);
    };
    filled.onboarding = [given = std::move(screens.onboarding)](AppStore &store, QWidget *parent) -> QWidget * {
        QWidget *built = given ? given(store, parent) : nullptr;
        return built ? built : makePlaceholderOnboarding(store);
    };
    return filled;
}

} // namespace tarnel::testing
