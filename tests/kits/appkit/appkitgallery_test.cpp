// Renders the app kit's views at their window sizes into PNGs under the build
// folder's gallery/, so their look can be checked by eye after a change, and
// checks that each sheet shows the texts of the state it was given.

#include "appkitfixtures.h"
#include "kits/appkit/aboutview.h"
#include "kits/appkit/diagnosticsview.h"
#include "kits/appkit/firstrunview.h"
#include "kits/appkit/settingsshell.h"
#include "kits/appkit/supportview.h"
#include "kits/appkit/updateviews.h"
#include "kits/ui/brandpack.h"
#include "kits/ui/pixels.h"
#include "support/fakebundleinfo.h"
#include "support/recordingdesktop.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::testing;

namespace {

// Reports the login item as enabled and answers each change with no failure, without storing it,
// so rendering the first-run sheets changes nothing in the user's session.
class NoLoginItem final : public tarnel::platform::LoginItemService {
public:
    bool isEnabled() const override { return true; }
    std::optional<tarnel::platform::LoginItemFailure> setEnabled(bool) override { return std::nullopt; }
};

// Puts the base manager straight into a given state, so a sheet can be drawn in the middle of a
// check or a download without a real update getting that far.
class GalleryUpdateManager final : public AnyORVUpdateManager {
public:
    GalleryUpdateManager(ORVAppUpdateState state, bool canCheck, std::optional<QDateTime> date)
        : AnyORVUpdateManager(std::move(state), canCheck, std::move(date))
    {
    }
};

class AppKitGallery : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // mkpath also succeeds when the folder already exists, so repeated runs pass. A failure
        // here is fatal in SetUp, and the test body is then not run.
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(TARNEL_GALLERY_DIR)));
        registerTarnelBrand(QStringLiteral("Made for developers who keep too many checkouts."));
    }

    // Shows the view as the kit's windows hold it, in a window of the given
    // size, checks that every one of `texts` is shown (in a label, a button
    // or a component's accessible name) and saves its grab.
    void save(QWidget *view, QSize size, const char *name, const QStringList &texts)
    {
        // Adding the view to this window's layout makes the window its parent, so the view is
        // deleted when save returns. Callers can therefore pass a bare new, and whatever a view
        // points to only has to live until the end of the call.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        window.setFixedSize(size);
        window.show();
        window.activateWindow();
        (void)QTest::qWaitForWindowExposed(&window, 1000);
        // Handles events still queued after showing, such as layout requests, before texts are
        // read and the picture is taken.
        QCoreApplication::processEvents();
        QStringList shown;
        for (const QWidget *widget : window.findChildren<QWidget *>()) {
            // A widget also counts as invisible when one of its parents is hidden, so texts on a
            // hidden page do not satisfy the check.
            if (!widget->isVisible())
                continue;
            // The casts are tried in turn because each class keeps its text behind a different
            // getter. QPlainTextEdit and QTextEdit are unrelated by inheritance, so both need a
            // branch.
            if (const auto *label = qobject_cast<const QLabel *>(widget))
                shown.append(label->text());
            else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
                shown.append(button->text());
            else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
                shown.append(plain->toPlainText());
            else if (const auto *rich = qobject_cast<const QTextEdit *>(widget))
                shown.append(rich->toPlainText());
            // Added for every visible widget, including those matched above, because a component
            // that paints its own text can be found only by this name.
            shown.append(widget->accessibleName());
        }
        // A text matches as a case-sensitive part of one widget's string, so "Checking" is found
        // in a longer label, but a sentence split over two labels is not.
        for (const QString &text : texts) {
            EXPECT_TRUE(std::any_of(shown.cbegin(), shown.cend(),
                                    [&text](const QString &candidate) { return candidate.contains(text); }))
                << name << " shows no \"" << text.toStdString() << "\" but " << shown.join(u" | ").toStdString();
        }
        // On a high-density screen the grab has more pixels than the window has points: at a ratio
        // of 2, a 480 by 540 window gives 960 by 1080 pixels. The device-independent size divides
        // that out again.
        const QImage image = window.grab().toImage();
        EXPECT_EQ(image.deviceIndependentSize().toSize(), size);
        // The .png suffix selects the format, and an existing file of the same name is
        // overwritten, so two calls must not share a name.
        EXPECT_TRUE(image.save(QDir(QStringLiteral(TARNEL_GALLERY_DIR))
                                   .filePath(QStringLiteral("appkit-%1.png").arg(QLatin1StringView(name)))))
            << name;
    }

    std::shared_ptr<tarnel::testing::RecordingUrlOpener> opener =
        std::make_shared<tarnel::testing::RecordingUrlOpener>();
    std::shared_ptr<tarnel::testing::RecordingClipboard> clipboard =
        std::make_shared<tarnel::testing::RecordingClipboard>();
};

// Adds the two optional fields that makeDiagnostics leaves unset, so the sheets have an update
// line and an appcast address to show.
ORVAppDiagnostics galleryDiagnostics()
{
    ORVAppDiagnostics d = makeDiagnostics();
    d.updateSummary = QStringLiteral("Up to date");
    d.appcastURL = url("https://downloads.orv.example/tarnel/appcast.xml");
    return d;
}

} // namespace

TEST_F(AppKitGallery, AboutSupportAndDiagnostics)
{
    const tarnel::testing::FakeBundleInfo bundle;
    save(new ORVAboutView(fullIdentity(), galleryDiagnostics(), opener, bundle), QSize(480, 540), "about",
         {QStringLiteral("Tarnel"), QStringLiteral("1.4.2")});
    save(new ORVSupportView(ORVSupportActions(fullIdentity(), galleryDiagnostics(), opener, clipboard)),
         QSize(540, 480), "support", {QStringLiteral("Open Documentation"), QStringLiteral("Contact")});
    // The sparse counterpart of the sheet above: no optional pages, no contact address and no
    // diagnostics. Only the two required pages are left to offer, and their buttons are the texts
    // expected.
    save(new ORVSupportView(ORVSupportActions(makeIdentity(makeLinks(false)), std::nullopt, opener, clipboard)),
         QSize(540, 480), "support-minimal", {QStringLiteral("Open Support"), QStringLiteral("Open Website")});
    save(new ORVDiagnosticsView(fullIdentity(), galleryDiagnostics(), clipboard), QSize(540, 420), "diagnostics",
         {QStringLiteral("1.4.2"), QStringLiteral("x86_64")});
}

TEST_F(AppKitGallery, UpdatesAndSettingsShell)
{
    // A fixed date keeps the pictures comparable between runs, and local time makes it half past
    // nine in whichever time zone the tests run.
    const QDateTime checked(QDate(2026, 12, 14), QTime(9, 30), Qt::LocalTime);
    // The managers are handed over by address and stay with the test; each outlives its view,
    // which is gone once save returns.
    GalleryUpdateManager checking(ORVAppUpdateState::checking(), false, checked);
    save(new ORVUpdatesView(fullIdentity(), &checking), QSize(480, 360), "updates-checking",
         {QStringLiteral("Checking")});
    // Only the word "Downloading" is checked, so how the progress of 0.426 is drawn has to be
    // judged from the picture.
    GalleryUpdateManager downloading(ORVAppUpdateState::downloading(0.426), true, checked);
    save(new ORVUpdatesView(fullIdentity(), &downloading), QSize(480, 360), "updates-downloading",
         {QStringLiteral("Downloading")});
    // No date is given here, so this sheet also covers a manager without a last check.
    GalleryUpdateManager failed(ORVAppUpdateState::failed(QStringLiteral("The update feed could not be reached.")),
                                true, std::nullopt);
    save(new ORVUpdatesView(fullIdentity(), &failed), QSize(480, 360), "updates-failed",
         {QStringLiteral("The update feed could not be reached.")});

    GalleryUpdateManager idle(ORVAppUpdateState::noUpdateAvailable(), true, checked);
    const std::set<ORVSettingsSection> all{ORVSettingsSection::updates, ORVSettingsSection::support,
                                           ORVSettingsSection::about, ORVSettingsSection::diagnostics};
    save(new ORVAppSettingsView(fullIdentity(), &idle, galleryDiagnostics(), all), QSize(560, 480), "settings-shell",
         {QStringLiteral("Up to date")});
}

TEST_F(AppKitGallery, FirstRun)
{
    const auto login = std::make_shared<NoLoginItem>();
    const QList<ORVFirstRunOnboarding::Highlight> highlights{
        {QStringLiteral("folder"), QStringLiteral("Scan your projects"),
         QStringLiteral("Tarnel finds build outputs, caches and dependency folders.")},
        {QStringLiteral("checkmark.shield"), QStringLiteral("Clean safely"),
         QStringLiteral("Everything you clean goes to the Trash, never deleted.")},
    };
    // The size comes from the kit itself, so the picture follows a change there. The flag goes
    // with the highlights: false for the empty list here, true for the two highlights below.
    save(new ORVFirstRunOnboardingView(
             ORVFirstRunOnboarding(ORVFirstRunOnboarding::Kind::menubar, std::nullopt, {}, [] {}), login),
         ORVFirstRunOnboarding::windowSize(ORVFirstRunOnboarding::Kind::menubar, false), "first-run-menubar",
         {QStringLiteral("Tarnel")});
    save(new ORVFirstRunOnboardingView(
             ORVFirstRunOnboarding(ORVFirstRunOnboarding::Kind::windowed, std::nullopt, highlights, {}), login),
         ORVFirstRunOnboarding::windowSize(ORVFirstRunOnboarding::Kind::windowed, true), "first-run-windowed",
         {QStringLiteral("Scan your projects"), QStringLiteral("Clean safely")});
}
