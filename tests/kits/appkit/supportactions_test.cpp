#include "appkitfixtures.h"
#include "kits/appkit/appkittexts.h"
#include "kits/appkit/supportactions.h"
#include "support/recordingdesktop.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::testing;
using tarnel::testing::RecordingClipboard;
using tarnel::testing::RecordingUrlOpener;

namespace {

// Keeps the two recorders alive beside the actions under test. They are shared pointers, so the
// test can still read them after a temporary actions object has been destroyed at the end of its
// statement.
struct Recorded {
    std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
    std::shared_ptr<RecordingClipboard> clipboard = std::make_shared<RecordingClipboard>();
    // Hands over the same two recorders on each call, so several actions objects built from one
    // Recorded write into one common record. A test that needs a clean record must create a new
    // Recorded.
    ORVSupportActions actions(const ORVAppIdentity &identity, std::optional<ORVAppDiagnostics> diagnostics) const
    {
        return ORVSupportActions(identity, std::move(diagnostics), opener, clipboard);
    }
};

} // namespace

TEST(SupportActions, EachOperationOpensItsLinkOnceOrNothingWhenAbsent)
{
    using Operation = void (ORVSupportActions::*)() const;
    // One row per operation, held as a pointer to member so that a single loop can run them all.
    struct Case {
        const char *name;
        Operation operation;
        const char *withEverything;
        const char *withRequiredOnly; // null: nothing opens
    };
    const Case cases[] = {
        {"support", &ORVSupportActions::openSupport, "https://orv.example/support", "https://orv.example/support"},
        {"website", &ORVSupportActions::openWebsite, "https://orv.example/products/tarnel",
         "https://orv.example/products/tarnel"},
        {"documentation", &ORVSupportActions::openDocumentation, "https://orv.example/products/tarnel/docs", nullptr},
        {"privacy", &ORVSupportActions::openPrivacy, "https://orv.example/privacy", nullptr},
        {"terms", &ORVSupportActions::openTerms, "https://orv.example/terms", nullptr},
    };
    for (const Case &c : cases) {
        // New recorders for each case. The whole list is compared, so a second opening or a link
        // left by an earlier case would fail the check.
        Recorded full;
        (full.actions(fullIdentity(), makeDiagnostics()).*c.operation)();
        EXPECT_EQ(full.opener->opened, QList<QUrl>{url(c.withEverything)}) << c.name;

        Recorded bare;
        (bare.actions(makeIdentity(makeLinks(false)), std::nullopt).*c.operation)();
        // The same operation without optional links and without diagnostics: support and website
        // still open, while the three rows with a null expectation must leave the list empty.
        EXPECT_EQ(bare.opener->opened, c.withRequiredOnly ? QList<QUrl>{url(c.withRequiredOnly)} : QList<QUrl>{})
            << c.name;
        EXPECT_TRUE(bare.clipboard->written.isEmpty());
    }
}

TEST(SupportActions, ContactByEmailPrefersTheFullSupportMail)
{
    const ORVAppIdentity identity = fullIdentity();
    const ORVAppDiagnostics diagnostics = makeDiagnostics();

    Recorded withDiagnostics;
    withDiagnostics.actions(identity, diagnostics).contactByEmail();
    ASSERT_EQ(withDiagnostics.opener->opened.size(), 1);
    // The expected mail comes from the same builders, so this checks which subject and body are
    // passed on, not how they are worded.
    EXPECT_EQ(withDiagnostics.opener->opened.first(),
              identity.links().supportMailtoURL(ORVDiagnosticInfoBuilder::buildMailSubject(identity, diagnostics),
                                                ORVDiagnosticInfoBuilder::buildMailBody(identity, diagnostics)));

    Recorded withoutDiagnostics;
    withoutDiagnostics.actions(identity, std::nullopt).contactByEmail();
    // Without diagnostics the mail falls back to the plain address, with no subject or body.
    EXPECT_EQ(withoutDiagnostics.opener->opened, QList<QUrl>{url("mailto:help@orv.example")});

    // Diagnostics do not make up for a missing address: with or without them, nothing may open.
    for (const bool withRecord : {false, true}) {
        Recorded noAddress;
        noAddress.actions(makeIdentity(makeLinks(true)), withRecord ? std::optional(diagnostics) : std::nullopt)
            .contactByEmail();
        EXPECT_TRUE(noAddress.opener->opened.isEmpty());
    }
}

TEST(SupportActions, CopyDiagnosticsWritesTheTextOnceOrNothing)
{
    const ORVAppIdentity identity = fullIdentity();
    Recorded with;
    with.actions(identity, makeDiagnostics()).copyDiagnostics();
    // One list element means exactly one write. The expected text is built from a second
    // makeDiagnostics() call, so that fixture has to give equal values each time.
    EXPECT_EQ(with.clipboard->written, QStringList{ORVDiagnosticInfoBuilder::buildText(identity, makeDiagnostics())});
    EXPECT_TRUE(with.opener->opened.isEmpty());

    Recorded without;
    without.actions(identity, std::nullopt).copyDiagnostics();
    EXPECT_TRUE(without.clipboard->written.isEmpty());
}

// A link that nothing opened vanished without a word: the bool of the opener
// was dropped.
TEST(SupportActions, ALinkNothingOpenedAndAFinishedCopyAreReportedToTheView)
{
    using Operation = void (ORVSupportActions::*)() const;
    const ORVAppIdentity identity = fullIdentity();
    const Operation operations[] = {&ORVSupportActions::openSupport,       &ORVSupportActions::openWebsite,
                                    &ORVSupportActions::openDocumentation, &ORVSupportActions::openPrivacy,
                                    &ORVSupportActions::openTerms,         &ORVSupportActions::contactByEmail};
    for (const bool opens : {true, false}) {
        for (const Operation operation : operations) {
            Recorded recorded;
            // The recorder notes a link even when it answers false, which is what lets the check
            // below compare the reported link with the attempted one.
            recorded.opener->answer = opens;
            QList<QUrl> notOpened;
            int copies = 0;
            ORVSupportActions actions = recorded.actions(identity, makeDiagnostics());
            // Both callbacks capture locals by reference, so those locals are declared before the
            // actions object and outlive it.
            actions.setFeedback({[&notOpened](const QUrl &link) { notOpened << link; }, [&copies] { ++copies; }});
            (actions.*operation)();
            ASSERT_EQ(recorded.opener->opened.size(), 1);
            // When the opener answers true the report stays empty; when it answers false the
            // report holds the one link that was tried, unchanged.
            EXPECT_EQ(notOpened, opens ? QList<QUrl>{} : recorded.opener->opened);
            EXPECT_EQ(copies, 0);
        }
    }

    Recorded recorded;
    int copies = 0;
    ORVSupportActions actions = recorded.actions(identity, makeDiagnostics());
    // The link callback is left empty on purpose, so that the openWebsite() call further down runs
    // without a handler.
    actions.setFeedback({{}, [&copies] { ++copies; }});
    actions.copyDiagnostics();
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(recorded.clipboard->written.size(), 1);
    actions.openWebsite(); // no link handler: nothing to tell, nothing breaks
    // Shares the recorders and the counter with the object above, so the count must stay at 1
    // after a copy that has no diagnostics to write.
    ORVSupportActions nothingToCopy = recorded.actions(identity, std::nullopt);
    nothingToCopy.setFeedback({{}, [&copies] { ++copies; }});
    nothingToCopy.copyDiagnostics();
    EXPECT_EQ(copies, 1) << "no copy, no confirmation";
}

TEST(SupportActions, TheLinkNoticeNamesThePageOrTheMailAddressOnly)
{
    struct Case {
        const char *link;
        const char *address;
        const char *opening;
    };
    // The page address is shown decoded, so a%20b becomes "a b" and the query stays. A mail link
    // is cut down to its address, without subject and body, and an upper-case scheme is treated
    // the same.
    const Case cases[] = {
        {"https://orv.example/products/tarnel", "https://orv.example/products/tarnel", "No web browser"},
        {"https://orv.example/a%20b?x=1", "https://orv.example/a b?x=1", "No web browser"},
        {"mailto:help@orv.example?subject=Tarnel&body=What%20happened", "help@orv.example", "No mail program"},
        {"MAILTO:help@orv.example", "help@orv.example", "No mail program"},
    };
    for (const Case &c : cases) {
        const QUrl link(QString::fromUtf8(c.link));
        EXPECT_EQ(linkAddress(link), QString::fromUtf8(c.address)) << c.link;
        const QString message = linkNotOpenedMessage(link);
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.opening))) << message.toStdString();
        // The address must stand alone on the last line of the message, after a line break.
        EXPECT_TRUE(message.endsWith(u'\n' + QString::fromUtf8(c.address))) << message.toStdString();
    }
    EXPECT_EQ(linkNotOpenedTitle(), QStringLiteral("Link Not Opened"));
}

TEST(SupportActions, DefaultOpenerRefusesEverySchemeButHttpsAndMail)
{
    // Refused links never reach the desktop, so nothing is started here.
    DefaultURLOpener opener;
    // Plain http is refused as well, even for localhost. The names are passed through as failure
    // text, so a wrongly accepted scheme can be identified.
    for (const char *link : {"file:///etc/hosts", "javascript:alert(1)", "smb://server/share", "ftp://orv.example/",
                             "x-terminal-emulator:/bin/sh", "http://localhost:8000/"})
        EXPECT_FALSE(opener.open(url(link))) << link;
}
