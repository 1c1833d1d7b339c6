/*
 * Checks the first-run onboarding from its stored flag up to the window a user clicks through. The
 * guard keeps one flag per slug in QSettings; presentIfNeeded reads it and opens a window through
 * the presenter, and the primary button there runs the caller's action, records completion and
 * closes the window. The view's login switch drives a login item service, replaced here by a fake
 * that logs requests and can fail. The fixture gives a test its own settings file, presenter and
 * login item, and registers the product name that titles and texts are compared with.
 */
#include "kits/appkit/firstrun.h"
#include "kits/appkit/firstrunview.h"
#include "kits/appkit/launchatlogin.h"
#include "kits/ui/brandpack.h"
#include "kits/ui/pixels.h"
#include "kits/ui/presenter.h"
#include "platform/platformwords.h"
#include "support/fakehome.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::testing;
using OnboardingKind = ORVFirstRunOnboarding::Kind;
using Highlight = ORVFirstRunOnboarding::Highlight;

namespace {

// A login item held in memory that can be told to refuse changes.
class FakeLoginItem final : public tarnel::platform::LoginItemService {
public:
    bool isEnabled() const override { return enabled; }
    // A request is logged before the failure check, so a refused change still counts in requests
    // while enabled keeps its old value. An empty optional means success.
    std::optional<tarnel::platform::LoginItemFailure> setEnabled(bool value) override
    {
        requests << value;
        if (failing)
            return tarnel::platform::LoginItemFailure{QStringLiteral("/x"), QStringLiteral("refused")};
        enabled = value;
        return std::nullopt;
    }
    bool enabled = false;
    bool failing = false;
    QList<bool> requests;
};

// Members are destroyed in reverse order, so m_settings goes before m_folder and can still write
// pending values while the temporary folder exists. Swapping the two would break that.
class FirstRun : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        ORVBrandPack pack = ORVBrandPack::current();
        pack.displayName = QStringLiteral("Tarnel");
        ORVBrandPack::registerPack(pack);
    }
    // Creates the store on first use and then hands out the same object, so a flag the guard
    // writes is what presentIfNeeded reads next. The temporary INI file keeps the user's own
    // settings out of the test.
    QSettings *settings()
    {
        if (!m_settings)
            m_settings = std::make_unique<QSettings>(m_folder.filePath(QStringLiteral("defaults.ini")),
                                                     QSettings::IniFormat);
        return m_settings.get();
    }
    QList<Highlight> twoHighlights() const
    {
        return {{QStringLiteral("folder"), QStringLiteral("Scan"), QStringLiteral("Find what builds left behind.")},
                {QStringLiteral("checkmark.shield"), QStringLiteral("Clean"), QStringLiteral("Move it to the Trash.")}};
    }
    std::shared_ptr<FakeLoginItem> login = std::make_shared<FakeLoginItem>();
    ORVSatelliteWindowPresenter presenter;

private:
    QTemporaryDir m_folder;
    std::unique_ptr<QSettings> m_settings;
};

QString textOf(const QWidget &view, const char *part)
{
    const auto *label = view.findChild<QLabel *>(QStringLiteral("ORVFirstRunOnboardingView.")
                                                 + QLatin1StringView(part));
    return label ? label->text() : QStringLiteral("<none>");
}

// Searching for QAbstractButton finds push buttons and the login switch alike. The result is null
// when the view has no such part, which some tests expect.
QAbstractButton *button(const QWidget &view, const char *part)
{
    return view.findChild<QAbstractButton *>(QStringLiteral("ORVFirstRunOnboardingView.") + QLatin1StringView(part));
}

bool has(const QWidget &view, const char *part)
{
    return view.findChild<QWidget *>(QStringLiteral("ORVFirstRunOnboardingView.") + QLatin1StringView(part)) != nullptr;
}

} // namespace

// Walks one flag through unset, set and reset. "Tarnel" stays unset after "tarnel" is marked,
// which shows that the guard takes the slug as it comes, letter case included, so marking and
// asking need the same spelling.
TEST_F(FirstRun, GuardRemembersCompletionPerSlug)
{
    QSettings &store = *settings();
    EXPECT_TRUE(ORVFirstRunGuard::shouldShow(QStringLiteral("tarnel"), store));
    ORVFirstRunGuard::markCompleted(QStringLiteral("tarnel"), store);
    EXPECT_FALSE(ORVFirstRunGuard::shouldShow(QStringLiteral("tarnel"), store));
    EXPECT_TRUE(ORVFirstRunGuard::shouldShow(QStringLiteral("Tarnel"), store));
    EXPECT_TRUE(ORVFirstRunGuard::shouldShow(QStringLiteral("other"), store));
    ORVFirstRunGuard::reset(QStringLiteral("tarnel"), store);
    EXPECT_TRUE(ORVFirstRunGuard::shouldShow(QStringLiteral("tarnel"), store));
    // Changing this key format would show onboarding again to people who have finished it, because
    // their flag sits under the old key.
    EXPECT_EQ(ORVFirstRunGuard::storageKey(QStringLiteral("tarnel")),
              QStringLiteral("orvlabs.tarnel.firstRunCompleted"));
}

// QSettings reads "/" in a key as a group separator, so a raw "a/b" would land in a nested group.
// The third slug is what percent-encoding the first one gives, and it still needs a key of its
// own: encoding just the slash would make the two collide.
TEST_F(FirstRun, SlugWithSlashOrBackslashStaysOneKeyInsteadOfCreatingGroups)
{
    QSettings &store = *settings();
    for (const QString &slug : {QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral("a%2Fb")}) {
        ORVFirstRunGuard::markCompleted(slug, store);
        EXPECT_FALSE(ORVFirstRunGuard::shouldShow(slug, store)) << slug.toStdString();
    }
    // Both calls list the top level alone. A nested flag would show up as a group and be absent
    // from the keys, and two colliding slugs would leave fewer than three keys.
    EXPECT_TRUE(store.childGroups().isEmpty());
    EXPECT_EQ(store.childKeys().size(), 3);
    EXPECT_TRUE(ORVFirstRunGuard::shouldShow(QStringLiteral("a"), store));
}

// A missing label selects the default for the kind, whereas an empty string is kept as the
// caller's choice. Highlights make the window taller but not wider: 440 to 560 for menubar, 460 to
// 520 for windowed.
TEST_F(FirstRun, LabelsAndWindowSizesFollowTheKind)
{
    EXPECT_EQ(ORVFirstRunOnboarding(OnboardingKind::menubar, std::nullopt, {}, {}).primaryActionLabel,
              QStringLiteral("Try it now"));
    EXPECT_EQ(ORVFirstRunOnboarding(OnboardingKind::windowed, std::nullopt, {}, {}).primaryActionLabel,
              QStringLiteral("Get started"));
    EXPECT_EQ(ORVFirstRunOnboarding(OnboardingKind::windowed, QString(), {}, {}).primaryActionLabel, QString());
    EXPECT_EQ(ORVFirstRunOnboarding::windowSize(OnboardingKind::menubar, false), QSize(480, 440));
    EXPECT_EQ(ORVFirstRunOnboarding::windowSize(OnboardingKind::menubar, true), QSize(480, 560));
    EXPECT_EQ(ORVFirstRunOnboarding::windowSize(OnboardingKind::windowed, false), QSize(540, 460));
    EXPECT_EQ(ORVFirstRunOnboarding::windowSize(OnboardingKind::windowed, true), QSize(540, 520));
    EXPECT_EQ(ORVFirstRunOnboarding::windowId(QStringLiteral("tarnel")), QStringLiteral("orvlabs.tarnel.first-run"));
}

TEST_F(FirstRun, PresentIfNeededOpensOneWindowOnlyWhileTheFlagIsUnset)
{
    const QString id = ORVFirstRunOnboarding::windowId(QStringLiteral("tarnel"));
    ORVFirstRunOnboarding::presentIfNeeded(QStringLiteral("tarnel"), OnboardingKind::windowed, std::nullopt,
                                           twoHighlights(), {}, settings(), &presenter, login);
    QWidget *window = presenter.window(id);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tarnel"));
    // Of the windowed size with highlights: at most that where the screen
    // is smaller (the offscreen one at scale 2).
    EXPECT_EQ(window->maximumSize(), QSize(540, 520));
    // While the window is open, a second call must neither replace nor resize it. Menubar without
    // highlights would be 480 by 440, so the unchanged 540 by 520 shows that these arguments had
    // no effect.
    ORVFirstRunOnboarding::presentIfNeeded(QStringLiteral("tarnel"), OnboardingKind::menubar, std::nullopt, {}, {},
                                           settings(), &presenter, login);
    EXPECT_EQ(presenter.window(id), window);
    EXPECT_EQ(window->maximumSize(), QSize(540, 520));

    // The title bar's close button leaves the flag unset.
    window->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(presenter.window(id), nullptr);
    EXPECT_TRUE(ORVFirstRunGuard::shouldShow(QStringLiteral("tarnel"), *settings()));

    ORVFirstRunGuard::markCompleted(QStringLiteral("tarnel"), *settings());
    ORVFirstRunOnboarding::presentIfNeeded(QStringLiteral("tarnel"), OnboardingKind::windowed, std::nullopt, {}, {},
                                           settings(), &presenter, login);
    EXPECT_EQ(presenter.window(id), nullptr);
}

// The action notes the flag as it stands while the action runs. A single entry reading "unset"
// shows that it ran once and before completion was recorded; the flag is set and the window gone
// after the click.
TEST_F(FirstRun, PrimaryRunsTheActionThenRecordsCompletionAndCloses)
{
    const QString id = ORVFirstRunOnboarding::windowId(QStringLiteral("tarnel"));
    QStringList order;
    ORVFirstRunOnboarding::presentIfNeeded(
        QStringLiteral("tarnel"), OnboardingKind::windowed, QStringLiteral("Scan now"), {},
        [&] {
            order << QStringLiteral("action, flag %1")
                         .arg(ORVFirstRunGuard::shouldShow(QStringLiteral("tarnel"), *settings())
                                  ? QStringLiteral("unset")
                                  : QStringLiteral("set"));
        },
        settings(), &presenter, login);
    QWidget *window = presenter.window(id);
    ASSERT_NE(window, nullptr);
    QAbstractButton *primary = button(*window, "primary");
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->text(), QStringLiteral("Scan now"));
    EXPECT_NE(button(*window, "done"), nullptr);
    QTest::mouseClick(primary, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(order, QStringList{QStringLiteral("action, flag unset")});
    EXPECT_FALSE(ORVFirstRunGuard::shouldShow(QStringLiteral("tarnel"), *settings()));
    EXPECT_EQ(presenter.window(id), nullptr);
}

// These views have no presenter or settings store, so a dismissal is observed through the
// dismissRequested signal. With an action there are two ways out: primary, which runs it, and
// done, which skips it. Without one, primary just dismisses and there is no done button.
TEST_F(FirstRun, DoneDismissesWithoutTheActionAndIsShownOnlyBesideAnAction)
{
    int actions = 0;
    ORVFirstRunOnboardingView withAction(
        ORVFirstRunOnboarding(OnboardingKind::windowed, std::nullopt, {}, [&] { ++actions; }), login);
    QSignalSpy dismissals(&withAction, &ORVFirstRunOnboardingView::dismissRequested);
    QTest::mouseClick(button(withAction, "done"), Qt::LeftButton);
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(dismissals.count(), 1);

    ORVFirstRunOnboardingView withoutAction(ORVFirstRunOnboarding(OnboardingKind::windowed, std::nullopt, {}, {}),
                                            login);
    QSignalSpy primaryDismissals(&withoutAction, &ORVFirstRunOnboardingView::dismissRequested);
    EXPECT_EQ(button(withoutAction, "done"), nullptr);
    QTest::mouseClick(button(withoutAction, "primary"), Qt::LeftButton);
    EXPECT_EQ(primaryDismissals.count(), 1);
}

TEST_F(FirstRun, ContentFollowsTheKindAndTheHighlights)
{
    // An empty body means that the body label must not exist at all, not that its text is empty.
    struct Case {
        const char *name;
        OnboardingKind kind;
        bool highlights;
        QString title;
        std::optional<QString> body;
        bool list;
        bool loginRow;
    };
    const QString menubarBody = QStringLiteral(
        "Click the icon at the top of your screen any time. Tarnel stays out of your Dock and waits quietly until you need it.");
    // Highlights take the place of the body in a windowed view, whereas a menubar view shows its
    // body either way. The login row depends on the kind alone.
    const Case cases[] = {
        {"menubar without highlights", OnboardingKind::menubar, false, QStringLiteral("Tarnel lives in your menu bar."),
         menubarBody, false, true},
        {"menubar with highlights", OnboardingKind::menubar, true, QStringLiteral("Tarnel lives in your menu bar."),
         menubarBody, true, true},
        {"windowed with highlights", OnboardingKind::windowed, true, QStringLiteral("Welcome to Tarnel."), std::nullopt,
         true, false},
        {"windowed without highlights", OnboardingKind::windowed, false, QStringLiteral("Welcome to Tarnel."),
         QStringLiteral("Take a moment to get oriented."), false, false},
    };
    for (const Case &c : cases) {
        ORVFirstRunOnboardingView view(
            ORVFirstRunOnboarding(c.kind, std::nullopt, c.highlights ? twoHighlights() : QList<Highlight>{}, {}),
            login);
        EXPECT_EQ(textOf(view, "title"), c.title) << c.name;
        EXPECT_EQ(has(view, "body"), c.body.has_value()) << c.name;
        if (c.body) {
            EXPECT_EQ(textOf(view, "body"), *c.body) << c.name;
        }
        EXPECT_EQ(has(view, "highlights"), c.list) << c.name;
        EXPECT_EQ(has(view, "loginRow"), c.loginRow) << c.name;
        EXPECT_FALSE(has(view, "tagline")) << c.name;
        EXPECT_FALSE(has(view, "icon")) << c.name;
    }
}

TEST_F(FirstRun, WindowedBodyMakesNoPromiseOfAHelpMenuEntry)
{
    ORVFirstRunOnboardingView view(ORVFirstRunOnboarding(OnboardingKind::windowed, std::nullopt, {}, {}), login);
    EXPECT_EQ(textOf(view, "body"), QStringLiteral("Take a moment to get oriented."));
    EXPECT_FALSE(textOf(view, "body").contains(QStringLiteral("Help menu")));
}

// The service is enabled before the view is built, so a switch that is on must have read its state
// from the service. The single false in requests shows that this first reading sent no change.
TEST_F(FirstRun, LoginSwitchStartsFromTheSystemAndChangesIt)
{
    login->enabled = true;
    ORVFirstRunOnboardingView view(ORVFirstRunOnboarding(OnboardingKind::menubar, std::nullopt, {}, {}), login);
    QAbstractButton *toggle = button(view, "loginSwitch");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isChecked());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(login->enabled);
    EXPECT_EQ(login->requests, QList<bool>{false});
    EXPECT_EQ(view.launchAtLoginError(), std::nullopt);
}

// The service starts off, so the click asks for true and is refused, and the switch must return to
// off. Setting it back changes the checked state again; if the view took that for a click,
// requests would hold true and then false.
TEST_F(FirstRun, FailedLoginChangeSetsTheSwitchBackToWhatTheSystemHasAndKeepsTheError)
{
    ORVFirstRunOnboardingView view(ORVFirstRunOnboarding(OnboardingKind::menubar, std::nullopt, {}, {}), login);
    QAbstractButton *toggle = button(view, "loginSwitch");
    login->failing = true;
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(login->requests, QList<bool>{true});
    EXPECT_FALSE(toggle->isChecked());
    // The user gets a fixed sentence with the platform's own name for its settings, not the
    // service's "refused".
    EXPECT_EQ(view.launchAtLoginError(), QStringLiteral("Couldn't change login setting \u2014 open ")
                                             + tarnel::platform::platformWords().systemSettings
                                             + QStringLiteral(" to adjust manually."));
    // Setting the switch back asked the system nothing more.
    EXPECT_EQ(login->requests.size(), 1);

    login->failing = false;
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(login->enabled);
    EXPECT_EQ(view.launchAtLoginError(), std::nullopt);
}

// Runs the static toggle functions over two services: an XDG autostart entry that goes on and off,
// and the fake that refuses. On failure the service's own message comes through unchanged in
// underlying, so a caller can still tell the cause.
TEST_F(FirstRun, ToggleReportsTheAutostartFailureAsUnderlying)
{
    // Declared ahead of the entry, so it is in place before the entry is created and is destroyed
    // after it.
    tarnel::testing::FakeHome home;
    tarnel::platform::XdgAutostartEntry entry(QStringLiteral("tarnel.desktop"),
                                              QStringLiteral("/opt/Tarnel App/tarnel"), QStringLiteral("Tarnel"));
    EXPECT_EQ(ORVLaunchAtLoginToggle::setEnabled(entry, true), std::nullopt);
    EXPECT_TRUE(ORVLaunchAtLoginToggle::isEnabled(entry));
    EXPECT_EQ(ORVLaunchAtLoginToggle::setEnabled(entry, false), std::nullopt);
    EXPECT_FALSE(ORVLaunchAtLoginToggle::isEnabled(entry));

    FakeLoginItem refusing;
    refusing.failing = true;
    const auto error = ORVLaunchAtLoginToggle::setEnabled(refusing, true);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, ORVLaunchAtLoginToggle::LaunchAtLoginError::Kind::underlying);
    EXPECT_EQ(error->underlying.message, QStringLiteral("refused"));
}
