// The exports and reveals over the parts a store composes: what each export
// hands the exporter, what each reveal shows in the file manager, and what
// the user is told when either fails.

#include "appstorefixture.h"
#include "unwiredparts.h"

#include "base/uuidtext.h"
#include "model/cleanplan.h"
#include "platform/platformwords.h"
#include "support/faultyfilesystem.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace tarnel;
using namespace Qt::StringLiterals;
using tarnel::testing::FakeExporter;
using tarnel::testing::FakeHome;
using tarnel::testing::immediateScanStarter;
using tarnel::testing::RecordingWorkspace;
using tarnel::testing::TreeBuilder;
using tarnel::testing::waitForFuture;

namespace {

// Adds nothing to the shared store fixture; it gives these tests a suite name of their own.
class ExportActionsTest : public tarnel::testing::AppStoreTest {};

} // namespace

// The export's outcome signals only when it changes: a second equal outcome,
// or clearing what is already clear, tells the screens nothing.
TEST_F(ExportActionsTest, ItsPropertiesSignalOnlyARealChange)
{
    ExportActions &exports = store->exportActions();
    QSignalSpy successes(&exports, &ExportActions::exportSuccessChanged);
    QSignalSpy errors(&exports, &ExportActions::exportErrorMessageChanged);
    const ExportSuccess saved{QStringLiteral("Plan Exported"), QStringLiteral("/exports/plan.json")};
    // Of these two equal values only the first is a change, so one signal is expected. Among the
    // three error calls below, the clearing one finds nothing set and the repeated text changes
    // nothing, which again leaves one.
    exports.setExportSuccess(saved);
    exports.setExportSuccess(saved);
    exports.setExportErrorMessage(std::nullopt);
    exports.setExportErrorMessage(QStringLiteral("Disk full"));
    exports.setExportErrorMessage(QStringLiteral("Disk full"));
    EXPECT_EQ(successes.count(), 1);
    EXPECT_EQ(errors.count(), 1);

    // An export that writes nothing (nothing to export) clears both, once.
    exports.exportCleanPlan();
    // The spies count from the start of the test: one signal for setting the value and one for
    // clearing it make 2.
    EXPECT_EQ(successes.count(), 2);
    EXPECT_EQ(errors.count(), 2);
    EXPECT_FALSE(exports.exportSuccess());
    EXPECT_FALSE(exports.exportErrorMessage());
    EXPECT_TRUE(exporter.calls.isEmpty());
}

TEST_F(ExportActionsTest, ExportsGoThroughTheHandlerAndReportEachOutcome)
{
    store->exportActions().exportCleanReport(); // nothing to export before a clean
    EXPECT_TRUE(exporter.calls.isEmpty());

    CleanOperationRecord record;
    record.id = *parseUuidText(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    // The suggested file name is built from this time, 14:05:09 on 1 March 2025 giving
    // 20250301-140509. The time is local so that the expected name is the same in whatever zone
    // the test runs.
    record.timestamp = QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9), Qt::LocalTime);
    store->exportActions().exportHistoryReport(record);
    ASSERT_EQ(exporter.calls.size(), 1);
    EXPECT_EQ(exporter.calls[0].first, encodeCleanRecord(record));
    EXPECT_EQ(exporter.calls[0].second, QStringLiteral("tarnel-clean-report-20250301-140509.json"));
    EXPECT_EQ(store->exportActions().exportSuccess(),
              (ExportSuccess{QStringLiteral("Report Exported"),
                             QStringLiteral("/exports/tarnel-clean-report-20250301-140509.json")}));
    // The reveal takes the path the exporter answered with, so it depends on the success that the
    // export has just stored.
    store->exportActions().revealExportedFile();
    EXPECT_EQ(workspace->selected.last(),
              QStringList{QStringLiteral("/exports/tarnel-clean-report-20250301-140509.json")});

    // Cancelling is neither a success nor an error, yet it must clear the success left by the
    // export before it.
    exporter.answer = FakeExporter::Answer::cancel;
    store->exportActions().exportHistoryReport(record);
    EXPECT_FALSE(store->exportActions().exportSuccess());
    EXPECT_FALSE(store->exportActions().exportErrorMessage());

    exporter.answer = FakeExporter::Answer::fail;
    store->exportActions().exportHistoryReport(record);
    EXPECT_EQ(store->exportActions().exportErrorMessage(), QStringLiteral("The disk is full."));
}

TEST_F(ExportActionsTest, RevealShowsOnlyTrashItemsThatStillExist)
{
    // This is the only Trash file that is created; the path ending in emptied, used further down,
    // has nothing behind it.
    tree.file(QStringLiteral("trash/files/kept"), 1);
    CleanOperationRecord record;
    // The fields are filled by position: the outcome is the eighth and the path in the Trash the
    // last. This item was moved and its file is still there, so it is the one that can be
    // revealed.
    record.items.append({QStringLiteral("/w/a"),
                         QStringLiteral("a"),
                         QStringLiteral("other"),
                         {},
                         {},
                         {},
                         {},
                         QStringLiteral("movedToTrash"),
                         {},
                         tree.path(QStringLiteral("trash/files/kept"))});
    // Recorded as moved, but its file no longer exists in the Trash, so it must be left out.
    record.items.append({QStringLiteral("/w/b"),
                         QStringLiteral("b"),
                         QStringLiteral("other"),
                         {},
                         {},
                         {},
                         {},
                         QStringLiteral("movedToTrash"),
                         {},
                         tree.path(QStringLiteral("trash/files/emptied"))});
    // Points to a file that does exist, but its outcome is a failure. It shows that an existing
    // path is not enough without the moved outcome.
    record.items.append({QStringLiteral("/w/c"),
                         QStringLiteral("c"),
                         QStringLiteral("other"),
                         {},
                         {},
                         {},
                         {},
                         QStringLiteral("failed"),
                         QStringLiteral("x"),
                         tree.path(QStringLiteral("trash/files/kept"))});

    EXPECT_EQ(store->exportActions().revealableTrashURLs(record),
              QStringList{tree.path(QStringLiteral("trash/files/kept"))});
    // The history answers the same off the GUI thread.
    const QFuture<QStringList> checked = store->history().revealableTrashPaths(record);
    ASSERT_TRUE(waitForFuture(checked));
    EXPECT_EQ(checked.result(), store->exportActions().revealableTrashURLs(record));
    store->exportActions().revealTrashedItems(record);
    // The whole list is compared, so this also proves that the file manager was asked once, with a
    // single path.
    EXPECT_EQ(workspace->selected, QList<QStringList>{QStringList{tree.path(QStringLiteral("trash/files/kept"))}});

    workspace->trash = QStringLiteral("/home/u/.local/share/Trash/files");
    store->exportActions().revealLastClean(); // nothing moved yet: the Trash folder opens
    EXPECT_EQ(workspace->opened, QStringList{QStringLiteral("/home/u/.local/share/Trash/files")});
}

// With no file manager the reveals did nothing and said nothing.
TEST_F(ExportActionsTest, ARevealThatShowsNothingSaysSoWithThePath)
{
    const ArtefactItem web = folderItem(QStringLiteral("web/node_modules"));
    // Makes the recording workspace report that it showed nothing, which is the answer the reveals
    // have to turn into a notice.
    workspace->shows = false;
    workspace->trash = QStringLiteral("/home/u/.local/share/Trash/files");
    // The subject of the sentence is taken from the running platform's words, so the expected
    // messages hold on each platform. The check after the loop passes the Linux words itself and
    // can therefore spell its text out.
    const QString fileManager = platform::platformWords().fileManagerSubject;
    const struct {
        const char *name;
        std::function<void()> reveal;
        QString message;
    } reveals[] = {
        {"an artefact", [&] { store->exportActions().revealArtefact(web); },
         fileManager + u" could not show "_s + web.path + u'.'},
        {"the Trash", [&] { store->exportActions().revealLastClean(); },
         fileManager + u" could not show /home/u/.local/share/Trash/files."_s},
    };
    for (const auto &r : reveals) {
        SCOPED_TRACE(r.name);
        // Cleared before each case, so the second one cannot pass on the notice left by the first.
        store->cleanRun().setCleanNotice(std::nullopt);
        r.reveal();
        ASSERT_TRUE(store->cleanRun().cleanNotice());
        EXPECT_EQ(store->cleanRun().cleanNotice()->kind, CleanNotice::Kind::failure);
        EXPECT_EQ(store->cleanRun().cleanNotice()->message, r.message);
    }
    // Several paths are shortened to the first one and a count of the rest: three paths give /a
    // and 3 - 1 = 2 other items.
    EXPECT_EQ(revealFailedNotice({u"/a"_s, u"/b"_s, u"/c"_s}, platform::linuxWords()).message,
              u"The file manager could not show /a and 2 other items."_s);

    workspace->shows = true;
    store->cleanRun().setCleanNotice(std::nullopt);
    store->exportActions().revealArtefact(web);
    EXPECT_FALSE(store->cleanRun().cleanNotice()) << "shown: nothing to say";
}

TEST_F(ExportActionsTest, ThePlanExportHoldsTheAuthorisedSelectionAndCountsProtectedItemsOfTheResult)
{
    ArtefactItem web = folderItem(QStringLiteral("web/node_modules"));
    web.reason = QStringLiteral("Installed packages.");
    ArtefactItem api = folderItem(QStringLiteral("api/node_modules"), SafetyLevel::rebuildableButCostly);
    api.reason = QStringLiteral("Installed packages.");
    // Never selected below; it is in the scan only to be counted as protected in the exported
    // plan.
    const ArtefactItem guarded = folderItem(QStringLiteral("vault/node_modules"), SafetyLevel::protected_);
    showScan({web, api, guarded});
    store->exportActions().exportCleanPlan(); // nothing selected: nothing to export
    EXPECT_TRUE(exporter.calls.isEmpty());

    // Selected with web first, while the expected plan lists api first. The plan's order is
    // therefore not the order of selection.
    store->selection().toggleSelection(web);
    store->selection().toggleSelection(api);
    // The 400 milliseconds are there to show that the exported time drops them: it reads
    // 09:30:15Z.
    now = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15, 400), Qt::UTC);
    store->exportActions().exportCleanPlan();

    ASSERT_EQ(exporter.calls.size(), 1);
    EXPECT_EQ(exporter.calls[0].second, QStringLiteral("tarnel-clean-plan.json"));
    // The totals follow from the two selected items of 100 bytes each: one safe and one costly
    // make 2 selected and 200 bytes. The protected item appears only as the 1 in
    // protectedExcludedCount. The text is compared byte for byte, so the key order, the
    // indentation and the final line break are all part of the expected format.
    QByteArray expected = R"({
    "costlyCount": 1,
    "exportedAt": "2026-03-01T09:30:15Z",
    "items": [
        {
            "artefactType": "nodeModules",
            "displayName": "node_modules",
            "path": "ROOT\/api\/node_modules",
            "projectName": "api",
            "reason": "Installed packages.",
            "repositoryName": "api",
            "safetyLevel": "rebuildableButCostly",
            "sizeBytes": 100
        },
        {
            "artefactType": "nodeModules",
            "displayName": "node_modules",
            "path": "ROOT\/web\/node_modules",
            "projectName": "web",
            "reason": "Installed packages.",
            "repositoryName": "web",
            "safetyLevel": "safe",
            "sizeBytes": 100
        }
    ],
    "protectedExcludedCount": 1,
    "reviewCount": 0,
    "safeCount": 1,
    "schemaVersion": 1,
    "selectedCount": 2,
    "totalBytes": 200
}
)";
    // The temporary folder differs between runs, so its path is put in here. Its slashes are
    // escaped the way the exported JSON has them, for example /tmp/x as \/tmp\/x.
    expected.replace("ROOT", tree.root().toUtf8().replace("/", "\\/"));
    EXPECT_EQ(exporter.calls[0].first, expected);
    EXPECT_EQ(store->exportActions().exportSuccess(),
              (ExportSuccess{QStringLiteral("Plan Exported"), QStringLiteral("/exports/tarnel-clean-plan.json")}));

    // A change of the rules withdraws the authorisation: the selection, and
    // with it the plan, is gone.
    store->ignoreRules().add(IgnoreRule(IgnoreRule::Kind::folder, QStringLiteral("/elsewhere"),
                                        QStringLiteral("elsewhere"), QDateTime::currentDateTimeUtc()));
    store->exportActions().exportCleanPlan();
    // Still the one call from before, so the second export wrote nothing, and the success of the
    // first is cleared with it.
    EXPECT_EQ(exporter.calls.size(), 1);
    EXPECT_FALSE(store->exportActions().exportSuccess());
}

// Built alone: the clean report is the record of the clean run it was
// given, the plan holds the selection it was given, a reveal of the last
// clean shows that run's items in the Trash, and a reveal that shows
// nothing says so in that run's notice.
TEST(ExportActionsAlone, ExportsAndRevealsReadTheGivenCleanRunAndSelection)
{
    tarnel::testing::UnwiredParts parts;
    const ArtefactItem web = parts.folderItem(QStringLiteral("web/node_modules"));
    const ArtefactItem api = parts.folderItem(QStringLiteral("api/node_modules"));
    parts.showScan({web, api});
    // Only api is selected, while the clean below takes web by its id. The plan and the clean
    // report thus have different contents, and mixing up their sources would show.
    parts.selection.toggleSelection(api);
    parts.exportActions.exportCleanPlan();
    ASSERT_EQ(parts.exporter.calls.size(), 1);
    // The slashes are escaped in the exported JSON, so the search has to use the escaped form. A
    // plain /web/ would never be found, and the check that web is absent would prove nothing.
    EXPECT_TRUE(parts.exporter.calls[0].first.contains("\\/api\\/node_modules"));
    EXPECT_FALSE(parts.exporter.calls[0].first.contains("\\/web\\/node_modules"));

    ASSERT_TRUE(waitForFuture(parts.cleanRun.performClean(CleanScope::singleItem(web.id), {web.id})));
    // The record is optional and is dereferenced below, so the test stops here if the clean left
    // none.
    ASSERT_TRUE(parts.cleanRun.lastCleanRecord());
    parts.exportActions.exportCleanReport();
    ASSERT_EQ(parts.exporter.calls.size(), 2);
    EXPECT_EQ(parts.exporter.calls[1].first, encodeCleanRecord(*parts.cleanRun.lastCleanRecord()));

    parts.exportActions.revealLastClean();
    ASSERT_FALSE(parts.workspace->selected.isEmpty());
    // The paths shown must be those the clean run itself gives for its last clean, in the same
    // order.
    EXPECT_EQ(parts.workspace->selected.last(), parts.cleanRun.lastTrashURLs());
    EXPECT_FALSE(parts.cleanRun.cleanNotice());

    // Switched off only after a reveal that worked and left no notice, so the failure notice below
    // can come only from the next call.
    parts.workspace->shows = false;
    parts.exportActions.revealArtefact(api);
    ASSERT_TRUE(parts.cleanRun.cleanNotice());
    EXPECT_EQ(parts.cleanRun.cleanNotice()->kind, CleanNotice::Kind::failure);
}
