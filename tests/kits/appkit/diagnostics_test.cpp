/*
 * Checks diagnostics from collection to output: ORVAppDiagnostics::make gathers the facts from an
 * identity, a bundle and the system, and ORVDiagnosticInfoBuilder turns such a record into plain
 * text, a mail subject and a mail body. Fakes and hand-filled records keep the expected strings
 * exact. The last test uses the real bundle and system instead, so it checks only the form of the
 * system line.
 */
#include "appkitfixtures.h"
#include "kits/appkit/diagnostics.h"
#include "platform/systemfacts.h"
#include "support/fakebundleinfo.h"
#include "support/fakesystemfacts.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::testing;

namespace {

// The system line's label of this build.
QString os()
{
    // Taken from the builder so the expected texts hold on each platform. They therefore cannot
    // catch a wrong label; the last test does that with literal names.
    return ORVDiagnosticInfoBuilder::systemLabel();
}

} // namespace

TEST(Diagnostics, MakeReadsTheBundleAtEveryCallAndCountsNumbersAsAbsent)
{
    const ORVAppIdentity identity = fullIdentity();
    // The build number is stored as an integer on purpose: make accepts only a string for it, so
    // 312 comes out as absent, while the string "313" set later is read.
    tarnel::testing::FakeBundleInfo bundle({{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.4.2")},
                                            {QStringLiteral("CFBundleVersion"), QVariant(312)}});
    const tarnel::testing::FakeSystemFacts system;
    const QUrl feed = url("https://downloads.orv.example/tarnel/appcast.xml");

    const ORVAppDiagnostics first = ORVAppDiagnostics::make(identity, QStringLiteral("Up to date"), feed, bundle,
                                                            system);
    EXPECT_EQ(first.productSlug, QStringLiteral("tarnel"));
    EXPECT_EQ(first.productDisplayName, QStringLiteral("Tarnel"));
    EXPECT_EQ(first.bundleIdentifier, QStringLiteral("com.orvlabs.tarnel"));
    EXPECT_EQ(first.appVersion, QStringLiteral("1.4.2"));
    EXPECT_EQ(first.buildNumber, std::nullopt);
    EXPECT_EQ(first.macOSVersion, QStringLiteral("6.1.0"));
    EXPECT_EQ(first.architecture, QStringLiteral("arm64"));
    EXPECT_EQ(first.updateSummary, QStringLiteral("Up to date"));
    EXPECT_EQ(first.appcastURL, feed);

    // Changes the same bundle between the two calls. The second record must show the new build and
    // no version, which would fail if make kept values from the first call.
    bundle.set(QStringLiteral("CFBundleVersion"), QStringLiteral("313"))
        .remove(QStringLiteral("CFBundleShortVersionString"));
    const ORVAppDiagnostics second = ORVAppDiagnostics::make(identity, std::nullopt, std::nullopt, bundle, system);
    EXPECT_EQ(second.appVersion, std::nullopt);
    EXPECT_EQ(second.buildNumber, QStringLiteral("313"));
}

TEST(Diagnostics, TextSubjectAndBodyMatchTheirGoldenForms)
{
    const ORVAppIdentity identity = fullIdentity();
    struct Case {
        const char *name;
        ORVAppDiagnostics diagnostics;
        QString text, subject, body;
    };
#ifdef Q_OS_MACOS
    const QString identifier = QStringLiteral("Bundle ID: com.orvlabs.tarnel\n");
#else
    // A bundle is a Mac's; the desktop names an application by its ID.
    const QString identifier = QStringLiteral("App ID: com.orvlabs.tarnel\n");
#endif
    // The version and build lines belong between facts and system, and each case adds those it
    // expects.
    const QString facts = QStringLiteral("App: Tarnel\nProduct Slug: tarnel\n") + identifier;
    const QString system = os() + QStringLiteral(": 6.1.0\nArchitecture: x86_64");
    // Ends the mail body only; the plain text stops after the last fact.
    const QString prompt = QStringLiteral("\n\nWhat happened:\n");

    ORVAppDiagnostics everything = makeDiagnostics();
    everything.updateSummary = QStringLiteral("Update available (1.5)");
    everything.appcastURL = url("https://downloads.orv.example/tarnel/appcast.xml");
    // Blank is not the same as empty. The plain text keeps the three spaces of this version after
    // the separator, while the mail body drops them.
    ORVAppDiagnostics blank = makeDiagnostics(QStringLiteral("   "), std::nullopt);
    blank.updateSummary = QStringLiteral("  ");
    // An empty version is still a present value, so its line is printed with nothing after the
    // label. An absent one, as in emptySummary, leaves the whole line out.
    ORVAppDiagnostics lineFeed = makeDiagnostics(QString(), QStringLiteral("9"));
    // The plain text keeps this line break, but the mail body turns it into a space, giving
    // "Failed: no network", so that one fact stays on one line.
    lineFeed.updateSummary = QStringLiteral("Failed:\nno network");
    ORVAppDiagnostics emptySummary = makeDiagnostics(std::nullopt, std::nullopt);
    // Unlike an empty version, an empty summary gets no line at all.
    emptySummary.updateSummary = QString();

    const QString everythingFacts = facts + QStringLiteral("Version: 1.4.2\nBuild: 312\n") + system
                                    + QStringLiteral("\nUpdates: Update available (1.5)\n"
                                                     "Appcast: https://downloads.orv.example/tarnel/appcast.xml");
    // The subject joins name, version and dash with single spaces and omits an empty or absent
    // version. A version of blanks is not omitted but shrinks to nothing, which leaves two spaces
    // before the dash.
    const Case cases[] = {
        {"everything", everything, everythingFacts, QStringLiteral("Tarnel 1.4.2 \u2014 "), everythingFacts + prompt},
        {"missing version and build, empty summary", emptySummary, facts + system, QStringLiteral("Tarnel \u2014 "),
         facts + system + prompt},
        {"blank version and summary", blank,
         facts + QStringLiteral("Version:    \n") + system + QStringLiteral("\nUpdates:   "),
         QStringLiteral("Tarnel  \u2014 "),
         facts + QStringLiteral("Version: \n") + system + QStringLiteral("\nUpdates: ") + prompt},
        {"empty version, line feed in summary", lineFeed,
         facts + QStringLiteral("Version: \nBuild: 9\n") + system + QStringLiteral("\nUpdates: Failed:\nno network"),
         QStringLiteral("Tarnel \u2014 "),
         facts + QStringLiteral("Version: \nBuild: 9\n") + system + QStringLiteral("\nUpdates: Failed: no network")
             + prompt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ORVDiagnosticInfoBuilder::buildText(identity, c.diagnostics), c.text) << c.name;
        EXPECT_EQ(ORVDiagnosticInfoBuilder::buildMailSubject(identity, c.diagnostics), c.subject) << c.name;
        EXPECT_EQ(ORVDiagnosticInfoBuilder::buildMailBody(identity, c.diagnostics), c.body) << c.name;
    }
}

TEST(Diagnostics, NamesComeFromTheIdentityNotTheRecord)
{
    // The record disagrees with the identity in both names, so the text shows which of the two the
    // builder reads.
    ORVAppDiagnostics stale = makeDiagnostics();
    stale.productDisplayName = QStringLiteral("Old Name");
    stale.productSlug = QStringLiteral("old");
    const QString text = ORVDiagnosticInfoBuilder::buildText(fullIdentity(), stale);
    EXPECT_TRUE(text.startsWith(QStringLiteral("App: Tarnel\nProduct Slug: tarnel\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("Old")));
}

TEST(Diagnostics, SystemLineIsLabelledLinuxOnLinuxInsteadOfReadingMinusOnes)
{
    // With no bundle or system passed, make falls back to its defaults and reads the running
    // machine.
    const ORVAppDiagnostics real = ORVAppDiagnostics::make(fullIdentity(), std::nullopt, std::nullopt);
    // An unknown version number would appear as -1, so a minus sign gives it away.
    EXPECT_FALSE(real.macOSVersion.contains(u'-'));
    const QString text = ORVDiagnosticInfoBuilder::buildText(fullIdentity(), real);
#ifdef Q_OS_MACOS
    EXPECT_TRUE(text.contains(QStringLiteral("\nmacOS: ") + real.macOSVersion + u'\n'));
#else
    // The line breaks on both sides make this match the whole line, not just a part of one.
    EXPECT_TRUE(text.contains(QStringLiteral("\nLinux: ") + real.macOSVersion + u'\n')) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("macOS")));
#endif
}
