/*
 * Builds the About, Support, Updates, Settings and Diagnostics widgets with recording or fake
 * desktop services, then checks what they show and what a press sends out. Widgets are mostly
 * found by object name, so those names are part of what the tests hold fixed. Mouse and key events
 * go in through QTest, and the results are read from the recorders, from a counting update manager
 * or from the widget tree. Pure text helpers, such as the version line, the status table and the
 * download percentage, are tested directly with tables of cases.
 */
#include "appkitfixtures.h"
#include "kits/appkit/aboutview.h"
#include "kits/appkit/diagnosticsview.h"
#include "kits/appkit/settingsshell.h"
#include "kits/appkit/supportview.h"
#include "kits/appkit/updateviews.h"
#include "kits/appkit/viewparts.h"
#include "kits/ui/badge.h"
#include "kits/ui/brandpack.h"
#include "kits/ui/brandviews.h"
#include "kits/ui/button.h"
#include "kits/ui/listrow.h"
#include "kits/ui/pixels.h"
#include "kits/ui/presenter.h"
#include "support/fakebundleinfo.h"
#include "support/recordingdesktop.h"
#include "support/treebuilder.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::testing;
using tarnel::testing::FakeBundleInfo;
using tarnel::testing::RecordingClipboard;
using tarnel::testing::RecordingUrlOpener;

namespace {

// Gives the widget tests below the shared KitTest fixture; nothing is added here.
class Views : public KitTest {};

// The support view's rows in order: their titles and separators.
QList<std::pair<QString, bool>> supportRows(const ORVSupportView &view)
{
    // The order comes from the object tree, not from positions on screen, so the view need not be
    // shown or laid out.
    QList<std::pair<QString, bool>> rows;
    const auto listRows = view.findChildren<ORVListRow *>();
    for (const ORVListRow *row : listRows) {
        const auto *button = row->findChild<QAbstractButton *>();
        // A row without a button is listed with an empty title instead of being skipped, so it
        // makes the comparison fail rather than go unnoticed.
        rows.append({button ? button->accessibleName() : QString(), row->hasSeparator()});
    }
    return rows;
}

// Looks through all descendants by exact object name. The result is null when no such widget
// exists and also when the widget has another type than T, so tests use it both to fetch a part
// and to prove that one is absent.
template <typename T = QWidget>
T *part(const QWidget &view, const QString &name)
{
    return view.findChild<T *>(name);
}

// Gives a marker text instead of dereferencing null, so a label that was not built shows up as a
// readable mismatch and not as a crash.
QString labelText(const QWidget &view, const char *name)
{
    const auto *label = view.findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

// A manager whose state moves only when the test says so. The using lines make the update calls
// public, which lets a test separate a press of the button from the publishing of a new state.
class SteppedManager final : public AnyORVUpdateManager {
public:
    SteppedManager() : AnyORVUpdateManager(ORVAppUpdateState::idle(), true, std::nullopt) {}
    // Counts requests and deliberately publishes nothing.
    void checkForUpdates() override { ++checks; }
    using AnyORVUpdateManager::updateCanCheckForUpdates;
    using AnyORVUpdateManager::updateLastCheckDate;
    using AnyORVUpdateManager::updateState;
    int checks = 0;
};

} // namespace

TEST_F(Views, SupportRowsFollowTheLinksAndOnlyTermsHasNoSeparator)
{
    using Rows = QList<std::pair<QString, bool>>;
    const auto opener = std::make_shared<RecordingUrlOpener>();
    const auto clipboard = std::make_shared<RecordingClipboard>();

    // Support and website remain without optional links or diagnostics. Both keep their separator
    // although Open Website is then the last row, so the separator does not depend on being last.
    const ORVSupportView bare(ORVSupportActions(makeIdentity(makeLinks(false)), std::nullopt, opener, clipboard));
    EXPECT_EQ(supportRows(bare),
              (Rows{{QStringLiteral("Open Support"), true}, {QStringLiteral("Open Website"), true}}));

    const ORVSupportView full(ORVSupportActions(fullIdentity(), makeDiagnostics(), opener, clipboard));
    EXPECT_EQ(supportRows(full), (Rows{{QStringLiteral("Open Support"), true},
                                       {QStringLiteral("Open Documentation"), true},
                                       {QStringLiteral("Open Website"), true},
                                       {QStringLiteral("Contact"), true},
                                       {QStringLiteral("Copy Diagnostic Info"), true},
                                       {QStringLiteral("Privacy Policy"), true},
                                       {QStringLiteral("Terms"), false}}));

    // Terms present while the two optional links before it are empty. This shows that the Terms
    // row appears independently of Privacy Policy and still goes without a separator.
    const ORVResult<ORVAppLinks> termsOnly = ORVAppLinks::make(
        url("https://orv.example/"), url("https://orv.example/s"), {}, {}, url("https://orv.example/terms"));
    // The result is dereferenced without a check, so these links must be ones that make() accepts.
    const ORVSupportView terms(ORVSupportActions(makeIdentity(*termsOnly), makeDiagnostics(), opener, clipboard));
    EXPECT_EQ(supportRows(terms), (Rows{{QStringLiteral("Open Support"), true},
                                        {QStringLiteral("Open Website"), true},
                                        {QStringLiteral("Copy Diagnostic Info"), true},
                                        {QStringLiteral("Terms"), false}}));
}

TEST_F(Views, ClickInTheEmptyMiddleOfASupportRowRunsItsAction)
{
    const auto opener = std::make_shared<RecordingUrlOpener>();
    const auto clipboard = std::make_shared<RecordingClipboard>();
    ORVSupportView view(ORVSupportActions(fullIdentity(), makeDiagnostics(), opener, clipboard));
    // A fixed size, because the click position below is computed from the width of the row.
    view.resize(540, 480);
    view.show();
    auto *website = part<QAbstractButton>(view, ORVSupportView::rowObjectName(QStringLiteral("openWebsite")));
    ASSERT_NE(website, nullptr);
    // The button has to fill nearly the whole row. If it were only as wide as its title, the point
    // at two thirds of its width would fall on the text and the click would prove nothing about
    // the empty middle.
    EXPECT_GT(website->width(), 400);
    // Far right of the title, left of the chevron: only the spacer is there.
    QTest::mouseClick(website, Qt::LeftButton, {}, QPoint(website->width() * 2 / 3, website->height() / 2));
    EXPECT_EQ(opener->opened, QList<QUrl>{url("https://orv.example/products/tarnel")});

    auto *copy = part<QAbstractButton>(view, ORVSupportView::rowObjectName(QStringLiteral("copyDiagnostics")));
    // The second click lands near the left edge, so title and empty space are both shown to
    // trigger a row.
    QTest::mouseClick(copy, Qt::LeftButton, {}, QPoint(30, copy->height() / 2)); // on the title
    EXPECT_EQ(clipboard->written.size(), 1);
}

// Without a browser the links of About and Support did nothing on screen,
// and "Copy Diagnostic Info" gave no sign that it copied.
TEST_F(Views, ALinkNothingOpensShowsItsAddressToCopyAndACopyIsConfirmed)
{
    const auto opener = std::make_shared<RecordingUrlOpener>();
    // The opener still records each link but reports failure, which is what makes the views show
    // their notice.
    opener->answer = false;
    const auto clipboard = std::make_shared<RecordingClipboard>();
    // The notice is searched for among the descendants of the given view, so a notice that belongs
    // to another window is not found.
    const auto noticeIn = [](const QWidget &view) {
        return view.findChild<QMessageBox *>(QStringLiteral("ORVLinkNotice"));
    };
    // Checks a notice and then closes it, so it can be used for one notice after another. The
    // ASSERT leaves only this lambda; on a missing notice the test itself goes on.
    const auto expectNotice = [](QMessageBox *notice, const char *address) {
        ASSERT_NE(notice, nullptr) << address;
        EXPECT_TRUE(notice->isVisible());
        EXPECT_TRUE(notice->text().endsWith(QString::fromLatin1(address))) << notice->text().toStdString();
        // Plain text keeps characters in a link from being read as markup.
        EXPECT_EQ(notice->textFormat(), Qt::PlainText);
        EXPECT_TRUE(notice->textInteractionFlags().testFlag(Qt::TextSelectableByMouse)) << "the address can be copied";
        EXPECT_TRUE(notice->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
        QTest::keyClick(notice, Qt::Key_Escape);
        // Closing leaves the message box to a deferred deletion, which needs an event loop pass.
        // Sending those events here removes it at once; otherwise the next search could still find
        // the old, hidden box.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    const FakeBundleInfo bundle;
    ORVAboutView about(fullIdentity(), makeDiagnostics(), opener, bundle);
    about.show();
    // No notice may exist before a link is pressed, so the one found afterwards comes from the
    // click.
    EXPECT_EQ(noticeIn(about), nullptr);
    QTest::mouseClick(part<QAbstractButton>(about, QStringLiteral("ORVAboutView.link.privacy")), Qt::LeftButton);
    EXPECT_EQ(opener->opened, QList<QUrl>{url("https://orv.example/privacy")});
    expectNotice(noticeIn(about), "https://orv.example/privacy");
    EXPECT_EQ(noticeIn(about), nullptr) << "closed by Escape";

    ORVSupportView support(ORVSupportActions(fullIdentity(), makeDiagnostics(), opener, clipboard));
    support.resize(540, 480);
    support.show();
    QTest::mouseClick(part<QAbstractButton>(support, ORVSupportView::rowObjectName(QStringLiteral("openWebsite"))),
                      Qt::LeftButton);
    expectNotice(noticeIn(support), "https://orv.example/products/tarnel");
    // The mail row gets a notice too, and it ends with the bare address, without the subject and
    // body that the opened link carries.
    QTest::mouseClick(part<QAbstractButton>(support, ORVSupportView::rowObjectName(QStringLiteral("contactByEmail"))),
                      Qt::LeftButton);
    expectNotice(noticeIn(support), "help@orv.example");

    // Same view and same recorder, now reporting success, so the only difference from the presses
    // above is the answer.
    opener->answer = true;
    QTest::mouseClick(part<QAbstractButton>(support, ORVSupportView::rowObjectName(QStringLiteral("openTerms"))),
                      Qt::LeftButton);
    EXPECT_EQ(noticeIn(support), nullptr) << "an opened link needs no notice";

    QTest::mouseClick(part<QAbstractButton>(support, ORVSupportView::rowObjectName(QStringLiteral("copyDiagnostics"))),
                      Qt::LeftButton);
    EXPECT_EQ(clipboard->written.size(), 1);
    // The confirmation panel comes from the shared presenter and not from the support view, so it
    // is fetched there.
    QWidget *copied = ORVSatelliteWindowPresenter::shared().copiedPanel();
    ASSERT_NE(copied, nullptr) << "the copy is confirmed";
    EXPECT_TRUE(copied->isVisible());
    // Closed by hand, because the panel is not one of this test's local objects.
    copied->close();
}

TEST_F(Views, AboutVersionLineFallsBackOnTheBundleValueByValue)
{
    // One row pairs optional diagnostics with the entries of a fake bundle. The line is optional
    // too: nullopt means that there is no version text at all.
    struct Case {
        const char *name;
        std::optional<ORVAppDiagnostics> diagnostics;
        std::map<QString, QVariant> bundle;
        std::optional<QString> line;
    };
    const QString v = QStringLiteral("CFBundleShortVersionString");
    const QString b = QStringLiteral("CFBundleVersion");
    // Version and build are chosen separately, diagnostics first and then the bundle. With version
    // 1.4.2 but no build in the diagnostics, and 2.0 and 7 in the bundle, the line is "Version
    // 1.4.2 (Build 7)". A build stored as a number is ignored, as only strings count. Empty
    // strings in the diagnostics do count as values, which gives "Version  (Build )" with two
    // spaces.
    const Case cases[] = {
        {"bundle both",
         std::nullopt,
         {{v, QStringLiteral("2.0")}, {b, QStringLiteral("7")}},
         QStringLiteral("Version 2.0 (Build 7)")},
        {"bundle version", std::nullopt, {{v, QStringLiteral("2.0")}}, QStringLiteral("Version 2.0")},
        {"bundle build", std::nullopt, {{b, QStringLiteral("7")}}, QStringLiteral("Build 7")},
        {"nothing", std::nullopt, {}, std::nullopt},
        {"number build counts as absent",
         std::nullopt,
         {{v, QStringLiteral("2.0")}, {b, QVariant(7)}},
         QStringLiteral("Version 2.0")},
        {"diagnostics version, bundle build",
         makeDiagnostics(QStringLiteral("1.4.2"), std::nullopt),
         {{v, QStringLiteral("2.0")}, {b, QStringLiteral("7")}},
         QStringLiteral("Version 1.4.2 (Build 7)")},
        {"diagnostics win",
         makeDiagnostics(),
         {{v, QStringLiteral("2.0")}, {b, QStringLiteral("7")}},
         QStringLiteral("Version 1.4.2 (Build 312)")},
        {"empty counts as present", makeDiagnostics(QString(), QString()), {}, QStringLiteral("Version  (Build )")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(aboutVersionText(c.diagnostics, FakeBundleInfo(c.bundle)), c.line) << c.name;
}

TEST_F(Views, AboutShowsIdentityLinksAndOpensExactlyThePressedLink)
{
    const auto opener = std::make_shared<RecordingUrlOpener>();
    const FakeBundleInfo bundle;
    const ORVAboutView bare(makeIdentity(makeLinks(false)), std::nullopt, opener, bundle);
    EXPECT_EQ(labelText(bare, "ORVAboutView.name"), QStringLiteral("Tarnel"));
    // The widget must not exist at all when there is no version, which is stricter than being
    // hidden.
    EXPECT_EQ(part(bare, QStringLiteral("ORVAboutView.version")), nullptr);
    EXPECT_EQ(labelText(bare, "ORVAboutView.bundleIdentifier"), QStringLiteral("com.orvlabs.tarnel"));
    EXPECT_NE(part(bare, QStringLiteral("ORVAboutView.link.website")), nullptr);
    // Links that the identity lacks get no button, while the website button is there in either
    // case.
    EXPECT_EQ(part(bare, QStringLiteral("ORVAboutView.link.privacy")), nullptr);
    EXPECT_EQ(part(bare, QStringLiteral("ORVAboutView.link.terms")), nullptr);
    EXPECT_EQ(part(bare, QStringLiteral("ORVAboutView.icon")), nullptr);
    EXPECT_EQ(labelText(bare, "ORVAboutView.legal"), QStringLiteral("\u00A9 ORV Labs"));
    EXPECT_EQ(labelText(bare, "ORVAboutView.maker"), QStringLiteral("Made by ORV Labs"));

    ORVAppBranding branding = ORVAppBranding::defaultBranding();
    // A name that matches no resource. The icon part must still be built at its full 64 by 64
    // size, whereas the bare view, without an icon name, has none.
    branding.iconName = QStringLiteral("no-such-icon");
    const ORVAboutView full(makeIdentity(makeLinks(true), branding), makeDiagnostics(), opener, bundle);
    EXPECT_EQ(labelText(full, "ORVAboutView.version"), QStringLiteral("Version 1.4.2 (Build 312)"));
    ASSERT_NE(part(full, QStringLiteral("ORVAboutView.icon")), nullptr);
    EXPECT_EQ(part(full, QStringLiteral("ORVAboutView.icon"))->size(), QSize(64, 64));
    auto *terms = part<QAbstractButton>(full, QStringLiteral("ORVAboutView.link.terms"));
    ASSERT_NE(terms, nullptr);
    ASSERT_NE(part(full, QStringLiteral("ORVAboutView.link.privacy")), nullptr);
    QTest::mouseClick(terms, Qt::LeftButton);
    // The recorder was shared by both views, so this also shows that building them opened nothing.
    EXPECT_EQ(opener->opened, QList<QUrl>{url("https://orv.example/terms")});
}

TEST_F(Views, AboutOriginNoteSits36BelowTheMakerLineOnlyWhenThePackHasOne)
{
    const auto opener = std::make_shared<RecordingUrlOpener>();
    const FakeBundleInfo bundle;
    {
        // Built before the brand is registered, so it shows the case without a note. The order
        // matters: once registerTarnelBrand() has run, a new view gets the note.
        ORVAboutView plain(fullIdentity(), std::nullopt, opener, bundle);
        EXPECT_EQ(part(plain, QStringLiteral("ORVAboutView.localNote")), nullptr);
    }
    registerTarnelBrand(QStringLiteral("Made for developers."));
    ORVAboutView view(fullIdentity(), std::nullopt, opener, bundle);
    view.resize(480, 900);
    view.show();
    // Lets pending layout work finish before positions are read.
    QCoreApplication::processEvents();
    QWidget *note = part(view, QStringLiteral("ORVAboutView.localNote"));
    QWidget *maker = part(view, QStringLiteral("ORVAboutView.maker"));
    ASSERT_NE(note, nullptr);
    const auto *card = note->findChild<ORVLocalNoteCard *>();
    ASSERT_NE(card, nullptr);
    // Both edges are mapped into the scrolled content widget, since positions in different parents
    // cannot be compared.
    const int cardTop = card->mapTo(view.widget(), QPoint(0, 0)).y();
    // The maker's height gives the first row below the label, so the difference to the card's top
    // is the exact number of free pixels.
    const int makerBottom = maker->mapTo(view.widget(), QPoint(0, maker->height())).y();
    EXPECT_EQ(cardTop - makerBottom, 36);
}

TEST_F(Views, StatusTableGivesBadgeToneAndDetail)
{
    using S = ORVAppUpdateState;
    using V = ORVBadgeVariant;
    // Pairs a state with the badge text, badge tone and detail line expected for it.
    struct Case {
        S state;
        ORVUpdateStatusPresentation shown;
    };
    // The percentage is cut toward zero, not rounded: 0.426 gives 42% and -0.015, which is -1.5
    // percent, gives -1%. An empty version is left out like a missing one, but a single space is
    // kept and shown as "( )". An empty failure text is replaced by "Update failed.".
    const Case cases[] = {
        {S::updateAvailable(QStringLiteral("2.1")),
         {QStringLiteral("Available"), V::accent, QStringLiteral("Update available (2.1)")}},
        {S::updateAvailable(QString()), {QStringLiteral("Available"), V::accent, QStringLiteral("Update available")}},
        {S::updateAvailable(), {QStringLiteral("Available"), V::accent, QStringLiteral("Update available")}},
        {S::updateAvailable(QStringLiteral(" ")),
         {QStringLiteral("Available"), V::accent, QStringLiteral("Update available ( )")}},
        {S::downloading(0.426), {QStringLiteral("Downloading"), V::neutral, QStringLiteral("Downloading\u2026 42%")}},
        {S::downloading(1.0), {QStringLiteral("Downloading"), V::neutral, QStringLiteral("Downloading\u2026 100%")}},
        {S::downloading(0.0), {QStringLiteral("Downloading"), V::neutral, QStringLiteral("Downloading\u2026 0%")}},
        {S::downloading(-0.015), {QStringLiteral("Downloading"), V::neutral, QStringLiteral("Downloading\u2026 -1%")}},
        {S::downloading(), {QStringLiteral("Downloading"), V::neutral, QStringLiteral("Downloading\u2026")}},
        {S::readyToInstall(QStringLiteral("2.1")),
         {QStringLiteral("Ready"), V::accent, QStringLiteral("Ready to install (2.1)")}},
        {S::readyToInstall(), {QStringLiteral("Ready"), V::accent, QStringLiteral("Ready to install")}},
        {S::failed(QString()), {QStringLiteral("Failed"), V::danger, QStringLiteral("Update failed.")}},
        {S::failed(QStringLiteral("no network")), {QStringLiteral("Failed"), V::danger, QStringLiteral("no network")}},
        {S::idle(), {QStringLiteral("Idle"), V::neutral, QStringLiteral("Idle")}},
        {S::checking(), {QStringLiteral("Checking"), V::neutral, QStringLiteral("Checking\u2026")}},
        {S::noUpdateAvailable(), {QStringLiteral("Up to date"), V::success, QStringLiteral("Up to date")}},
        {S::installing(), {QStringLiteral("Installing"), V::neutral, QStringLiteral("Installing\u2026")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(updateStatusPresentation(c.state), c.shown) << c.shown.detail.toStdString();
}

TEST_F(Views, DownloadProgressWhosePercentageIsUndefinedOrBeyond64BitsShowsNoPercentage)
{
    // NaN and the infinities have no integer value. 9.3e16 times 100 is 9.3e18, just above the
    // 64-bit limit of about 9.22e18, and converting such a double to an integer is undefined in
    // C++.
    const double cases[] = {std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            9.3e16,
                            -9.3e16,
                            1e300};
    for (const double progress : cases) {
        EXPECT_EQ(downloadPercentage(progress), std::nullopt) << progress;
        // The detail falls back to the same text as a download without known progress.
        EXPECT_EQ(updateStatusPresentation(ORVAppUpdateState::downloading(progress)).detail,
                  QStringLiteral("Downloading\u2026"))
            << progress;
    }
    // Just inside the limit: 9.2e16 times 100 is 9.2e18, which still fits. The value is checked
    // first because the next line dereferences it.
    ASSERT_TRUE(downloadPercentage(9.2e16).has_value());
    // A lower bound instead of an exact number, as a double of this size cannot hold every
    // integer.
    EXPECT_GT(*downloadPercentage(9.2e16), 9'100'000'000'000'000'000LL);
}

TEST_F(Views, StatusViewShowsTheLastCheckLineOnlyWithADate)
{
    ORVUpdateStatusView without(ORVAppUpdateState::noUpdateAvailable(), std::nullopt);
    // isHidden() is used because this view is never shown. isVisible() would be false for any part
    // of it and could not tell the two cases apart.
    EXPECT_TRUE(part(without, QStringLiteral("ORVUpdateStatusView.lastChecked"))->isHidden());
    EXPECT_EQ(part<ORVBadge>(without, QStringLiteral("ORVUpdateStatusView.badge"))->text(),
              QStringLiteral("Up to date"));

    // A fixed moment in UTC, so the expected text below does not depend on the day of the run.
    const QDateTime when(QDate(2026, 12, 14), QTime(9, 30), Qt::UTC);
    ORVUpdateStatusView with(ORVAppUpdateState::noUpdateAvailable(), when);
    EXPECT_FALSE(part(with, QStringLiteral("ORVUpdateStatusView.lastChecked"))->isHidden());
    // Compared with the helper's own output, since the default locale and time zone differ between
    // machines. The exact wording is checked below with both given explicitly.
    EXPECT_EQ(labelText(with, "ORVUpdateStatusView.lastChecked"), lastCheckedText(when));
    EXPECT_TRUE(lastCheckedText(when).startsWith(QStringLiteral("Last checked: ")));
    EXPECT_TRUE(lastCheckedText(when).contains(QStringLiteral("2026")));
    // The medium date (abbreviated month, full year) and the short time, as the update kit writes it.
    EXPECT_EQ(lastCheckedText(when, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc()),
              QStringLiteral("Last checked: Dec 14, 2026, 9:30 AM"));
}

TEST_F(Views, UpdatesPaneFollowsTheManagerAndItsButtonAsksForACheck)
{
    // Declared before the pane, which is given a pointer to it, so the manager is destroyed after
    // the pane.
    SteppedManager manager;
    ORVUpdatesView pane(fullIdentity(), &manager);
    pane.resize(480, 360);
    pane.show();
    auto *check = part<ORVButton>(pane, QStringLiteral("ORVUpdatesView.check"));
    QWidget *busy = part(pane, QStringLiteral("ORVUpdatesView.busy"));
    ASSERT_NE(check, nullptr);
    ASSERT_NE(busy, nullptr);
    EXPECT_EQ(labelText(pane, "ORVUpdatesView.name"), QStringLiteral("Tarnel"));
    EXPECT_TRUE(check->isEnabled());
    // The pane is shown above, so isVisible() really tells whether the busy sign is on.
    EXPECT_FALSE(busy->isVisible());

    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(manager.checks, 1);
    // Pressing changes nothing until the manager publishes.
    EXPECT_EQ(labelText(pane, "ORVUpdateStatusView.detail"), QStringLiteral("Idle"));

    manager.updateState(ORVAppUpdateState::checking());
    EXPECT_TRUE(busy->isVisible());
    // The button follows the permission to check and not the state: it stays enabled while the
    // state is checking, until the manager withdraws the permission.
    EXPECT_TRUE(check->isEnabled());
    EXPECT_EQ(labelText(pane, "ORVUpdateStatusView.detail"), QStringLiteral("Checking\u2026"));

    // Two separate updates. The first disables the button and the second ends the busy sign and
    // changes the detail, and the pane has to follow both.
    manager.updateCanCheckForUpdates(false);
    manager.updateState(ORVAppUpdateState::updateAvailable(QStringLiteral("2.1")));
    EXPECT_FALSE(busy->isVisible());
    EXPECT_FALSE(check->isEnabled());
    EXPECT_EQ(labelText(pane, "ORVUpdateStatusView.detail"), QStringLiteral("Update available (2.1)"));
    // A click on the disabled button must not reach the manager, so the count stays at 1.
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(manager.checks, 1);
}

TEST_F(Views, SettingsShellShowsItsTabsInAFixedOrder)
{
    SteppedManager manager;
    using Section = ORVSettingsSection;
    // The sections are a set, so the order in which a case lists them carries no meaning; tabs
    // gives the order expected on screen.
    struct Case {
        const char *name;
        std::set<Section> sections;
        bool withDiagnostics;
        QStringList tabs;
    };
    const QStringList three{QStringLiteral("Updates"), QStringLiteral("Support"), QStringLiteral("About")};
    // General never yields a tab, not even alone, and Diagnostics needs both its section and a
    // diagnostics record. The default sections leave Diagnostics out although a record is given.
    const Case cases[] = {
        {"default", ORVSettingsSections::defaultSections(), true, three},
        {"all with diagnostics",
         {Section::diagnostics, Section::about, Section::general, Section::support, Section::updates},
         true,
         three + QStringList{QStringLiteral("Diagnostics")}},
        {"all without diagnostics",
         {Section::diagnostics, Section::about, Section::support, Section::updates},
         false,
         three},
        {"empty", {}, true, {}},
        {"general only", {Section::general}, true, {}},
        {"about and updates",
         {Section::about, Section::updates},
         true,
         {QStringLiteral("Updates"), QStringLiteral("About")}},
    };
    for (const Case &c : cases) {
        ORVAppSettingsView shell(fullIdentity(), &manager,
                                 c.withDiagnostics ? std::optional(makeDiagnostics()) : std::nullopt, c.sections);
        QStringList tabs;
        for (int i = 0; i < shell.count(); ++i)
            tabs << shell.tabText(i);
        EXPECT_EQ(tabs, c.tabs) << c.name;
        // With tabs the first one is selected. Without any, the index is -1, as Qt reports for an
        // empty tab widget.
        EXPECT_EQ(shell.currentIndex(), c.tabs.isEmpty() ? -1 : 0) << c.name;
        EXPECT_EQ(shell.minimumSize(), QSize(480, 360));
    }
    // Raw values are matched exactly, including case, and an unknown or empty one gives no
    // section.
    EXPECT_EQ(ORVSettingsSections::fromRawValue(QStringLiteral("about")), Section::about);
    EXPECT_EQ(ORVSettingsSections::fromRawValue(QStringLiteral("About")), std::nullopt);
    EXPECT_EQ(ORVSettingsSections::fromRawValue(QString()), std::nullopt);
    QStringList raw;
    for (const Section section : ORVSettingsSections::allCases())
        raw << ORVSettingsSections::rawValue(section);
    // The order of allCases() matches the tab order apart from general, which comes first here and
    // has no tab.
    EXPECT_EQ(raw, (QStringList{QStringLiteral("general"), QStringLiteral("updates"), QStringLiteral("support"),
                                QStringLiteral("about"), QStringLiteral("diagnostics")}));
}

TEST_F(Views, DiagnosticsCopyWritesExactlyTheTextShownEachPress)
{
    const auto clipboard = std::make_shared<RecordingClipboard>();
    ORVDiagnosticsView view(fullIdentity(), makeDiagnostics(), clipboard);
    const QString shown = view.textView()->toPlainText();
    // Ties the text on screen to the builder's output, so the clipboard check below covers the
    // full text as well.
    EXPECT_EQ(shown, ORVDiagnosticInfoBuilder::buildText(fullIdentity(), makeDiagnostics()));
    EXPECT_TRUE(view.textView()->isReadOnly());
    QTest::mouseClick(view.copyButton(), Qt::LeftButton);
    // A second press must write again: nothing may suppress a copy just because the text is
    // unchanged.
    QTest::mouseClick(view.copyButton(), Qt::LeftButton);
    EXPECT_EQ(clipboard->written, (QStringList{shown, shown}));
}

TEST_F(Views, BrandingIconNameIsLookedUpAmongResourcesOnlyNeverAsAPath)
{
    // A real picture on disk, outside the resources. It gives the path-like names below something
    // they could wrongly load.
    tarnel::testing::TreeBuilder tree;
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // If saving failed, the lookups would come back empty for the wrong reason and the test would
    // pass without proving anything.
    ASSERT_TRUE(image.save(tree.path(QStringLiteral("icon.png"))));
    // The path without its suffix, for the case that a lookup adds .png by itself.
    const QString absolute = tree.path(QStringLiteral("icon"));
    // Covers absolute paths with and without suffix, a step to the parent with either kind of
    // slash, and a name with a leading dot. The result must be a null image for all of them.
    for (const QString &name : {absolute, tree.path(QStringLiteral("icon.png")), QStringLiteral("../icon"),
                                QStringLiteral("..\\icon"), QStringLiteral(".hidden")})
        EXPECT_TRUE(appkit::resourceImageNamed(name).isNull()) << name.toStdString();
    // A well-formed name that simply does not exist gives the same null image, so a caller has one
    // result to test for.
    EXPECT_TRUE(appkit::resourceImageNamed(QStringLiteral("no-such-icon")).isNull());
}

// The separator between a settings pane's sections: a line of the line
// colour across its whole width, in its one row.
TEST(ViewParts, AHairlineDrawsTheLineColourAcrossItsRow)
{
    appkit::Hairline line;
    // One row high, so that y = 0 is the whole widget.
    line.resize(40, 1);
    const QImage image = renderOn(&line, Qt::white);
    // Both ends and the middle of the 40 pixel width, so a line that stops short of an edge is
    // caught.
    for (const int x : {0, 20, 39}) {
        SCOPED_TRACE(x);
        // The pixel must be more than a quarter as far from the white ground as the line colour
        // itself. That accepts a fainter line but not a row left white.
        EXPECT_GT(colorDistance(pixel(image, QPoint(x, 0)), Qt::white), colorDistance(ORVColors::line, Qt::white) / 4);
    }
}
