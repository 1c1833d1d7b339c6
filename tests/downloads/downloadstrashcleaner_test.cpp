#include "downloads/downloadstrashcleaner.h"

#include "platform/platformwords.h"
#include "support/faultyfilesystem.h"
#include "support/futurewait.h"
#include "support/treebuilder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <mutex>
#include <sys/stat.h>

using namespace tarnel;
using namespace tarnel::testing;

namespace {

// Shared by reportItem and plainFile, so an item and its metadata agree on the date unless a case
// changes one of them.
const QDateTime reportDate(QDate(2026, 2, 1), QTime(8, 0), Qt::UTC);
// Not a text of the program: outcomeText puts it in for a successful move, so that the table can
// expect one string for success and failure alike.
const QString movedText = QStringLiteral("(moved)");
const QString outsideText = QStringLiteral("Outside the scanned Downloads folder \u2014 never moved to Trash.");
const QString unsupportedText = QStringLiteral("Unsupported Downloads item \u2014 never moved to Trash.");
const QString notPlainText = QStringLiteral("Only regular, visible files can be moved from this report.");
const QString changedText = QStringLiteral(
    "The file changed since the Downloads report. Refresh before moving it to Trash.");
const QString replacedText = QStringLiteral(
    "The file was replaced since the Downloads report. Refresh before moving it to Trash.");
// Taken from the running system's words, as the cleaner under test uses them too; the fixed
// wordings for macOS and Linux are checked in a test of their own.
const QString deniedText = platform::platformWords().downloadsItemAccessDenied;
const QString trashDeniedText = platform::platformWords().downloadsTrashAccessDenied;
// Used just to build error texts. failTrashFolder and the expected values must use the same path,
// or the texts differ.
const QString homeTrashFiles = QStringLiteral("/home/u/.local/share/Trash/files");
const QString disappearedText = QStringLiteral(
    "The file disappeared since the Downloads report. Refresh and try again.");

// Builds an item that passes the checks against plainFile: same size, date and identifier. Kind
// and extension come from the real classification, because the cleaner classifies the name again
// and refuses an item that disagrees. A name without a classification is entered as a zip archive.
DownloadReportItem reportItem(const QString &root, const QString &name, qint64 size = 100)
{
    DownloadReportItem item;
    item.id = QUuid::createUuid();
    item.path = root + u'/' + name;
    item.displayName = name;
    const auto classification = classifyDownload(name);
    item.kind = classification ? classification->kind : DownloadItemKind::archive;
    item.fileExtension = classification ? classification->fileExtension : QStringLiteral("zip");
    item.sizeBytes = size;
    item.modifiedAt = reportDate;
    item.resourceIdentifier = QStringLiteral("1:42");
    return item;
}

DownloadFileMetadata plainFile(qint64 size = 100)
{
    DownloadFileMetadata metadata;
    metadata.isRegularFile = true;
    metadata.sizeBytes = size;
    metadata.modifiedAt = reportDate;
    metadata.resourceIdentifier = QStringLiteral("1:42");
    // The same identity as the identifier above, in its other form: the string is compared with
    // the report, while this value goes to the Trash. Change both together unless a case is meant
    // to tell them apart.
    metadata.identity = platform::FileIdentity{1, 42};
    return metadata;
}

// Hands out fixed metadata and records every read and every Trash request.
struct Fakes {
    // Shared pointers let the closures, which copy this struct, see what the test sets after the
    // cleaner has been built, and let the test read what they recorded.
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    std::shared_ptr<Result<DownloadFileMetadata, platform::FileError>> metadata =
        std::make_shared<Result<DownloadFileMetadata, platform::FileError>>(plainFile());
    // Success by default, with a made-up place in the Trash. An empty optional would also mean
    // success, just without a known place.
    std::shared_ptr<platform::TrashResult> trashResult = std::make_shared<platform::TrashResult>(
        std::optional<QString>(QStringLiteral("/trash/files/x")));
    std::shared_ptr<QStringList> reads = std::make_shared<QStringList>();
    std::shared_ptr<QList<platform::TrashRequest>> requests = std::make_shared<QList<platform::TrashRequest>>();

    DownloadsScanner::MetadataReader reader() const
    {
        return [*this](const QString &path) {
            // Covers both the record and the copy of the answer. The fail methods below write
            // without the lock, so call them while no clean is running.
            std::lock_guard lock(*mutex);
            reads->append(path);
            return *metadata;
        };
    }
    platform::TrashOperation trash() const
    {
        return [*this](const platform::TrashRequest &request) {
            std::lock_guard lock(*mutex);
            requests->append(request);
            return *trashResult;
        };
    }
    void failRead(int code)
    {
        *metadata = Result<DownloadFileMetadata, platform::FileError>::failure({code, qt_error_string(code)});
    }
    // atTrash tells whose fault the code describes: false for the file to be moved, true for the
    // Trash itself. The same EACCES leads to a different text in the two cases.
    void failTrash(int code, bool atTrash = false)
    {
        *trashResult = platform::TrashResult::failure({{code, qt_error_string(code)}, atTrash});
    }
    // Builds the error with the platform's own function, so the tests compare against the
    // description a Trash folder error really carries.
    void failTrashFolder(int code)
    {
        *trashResult = platform::TrashResult::failure(platform::trashFolderError(code, homeTrashFiles));
    }
};

// Lets a single comparison cover both outcomes: a move gives the marker text, anything else the
// reason in the result.
QString outcomeText(const CleanItemResult &result)
{
    return result.outcome.kind == CleanItemOutcome::Kind::movedToTrash ? movedText : result.outcome.text;
}

} // namespace

TEST(DownloadsTrashCleaner, ChecksInOrderAndTheFirstThatAppliesDecides)
{
    TreeBuilder tree;
    // The folder must exist for the subfolder case: the item is then refused because it isn't
    // directly in the root, not because its folder can't be resolved.
    tree.folder(QStringLiteral("sub"));
    const QString root = tree.root();

    struct Case {
        const char *what;
        std::function<void(DownloadReportItem &, Fakes &)> arrange;
        CleanItemOutcome::Kind kind;
        QString text;
        // Whether the metadata is expected to be read. False marks the cases decided by place,
        // kind, extension or name, before the file is touched.
        bool reads;
    };
    using K = CleanItemOutcome::Kind;
    // Each case starts from an item and metadata that agree and disturbs one aspect, so the
    // expected text shows which check stopped it. The file a.zip is never created; what the
    // cleaner learns about it comes from the fake reader.
    const Case cases[] = {
        {"unchanged", [](auto &, auto &) {}, K::movedToTrash, movedText, true},
        {"in a subfolder", [&](auto &item, auto &) { item.path = root + QStringLiteral("/sub/a.zip"); },
         K::skippedProtected, outsideText, false},
        {"in another folder", [](auto &item, auto &) { item.path = QStringLiteral("/tmp/a.zip"); }, K::skippedProtected,
         outsideText, false},
        {"kind differs", [](auto &item, auto &) { item.kind = DownloadItemKind::installer; }, K::skippedProtected,
         unsupportedText, false},
        {"extension differs", [](auto &item, auto &) { item.fileExtension = QStringLiteral("gz"); },
         K::skippedProtected, unsupportedText, false},
        {"name no longer supported", [&](auto &item, auto &) { item.path = root + QStringLiteral("/a.zip.part"); },
         K::skippedProtected, unsupportedText, false},
        {"gone", [](auto &, auto &fakes) { fakes.failRead(ENOENT); }, K::failed, disappearedText, true},
        {"read denied", [](auto &, auto &fakes) { fakes.failRead(EACCES); }, K::failed, deniedText, true},
        {"read not permitted", [](auto &, auto &fakes) { fakes.failRead(EPERM); }, K::failed, deniedText, true},
        {"read failed otherwise", [](auto &, auto &fakes) { fakes.failRead(EIO); }, K::failed, qt_error_string(EIO),
         true},
        {"now a folder",
         [](auto &, auto &fakes) {
             // Size, date and identity still match the report, so nothing but the file type can
             // cause the refusal. The same holds for the link and the hidden file below.
             auto m = plainFile();
             m.isRegularFile = false;
             m.isDirectory = true;
             *fakes.metadata = m;
         },
         K::skippedProtected, notPlainText, true},
        {"now a link",
         [](auto &, auto &fakes) {
             auto m = plainFile();
             m.isRegularFile = false;
             m.isSymbolicLink = true;
             *fakes.metadata = m;
         },
         K::skippedProtected, notPlainText, true},
        {"now hidden",
         [](auto &, auto &fakes) {
             auto m = plainFile();
             m.isHidden = true;
             *fakes.metadata = m;
         },
         K::skippedProtected, notPlainText, true},
        {"one byte larger, same date", [](auto &, auto &fakes) { *fakes.metadata = plainFile(101); }, K::failed,
         changedText, true},
        {"modified 1.0 s later",
         [](auto &, auto &fakes) {
             auto m = plainFile();
             // A difference of exactly 1000 ms still counts as unchanged, while 1500 ms below does
             // not. The limit must therefore include a full second, which keeps a date stored in
             // coarser steps from looking like a change.
             m.modifiedAt = reportDate.addMSecs(1000);
             *fakes.metadata = m;
         },
         K::movedToTrash, movedText, true},
        {"modified 1.0 s earlier",
         [](auto &, auto &fakes) {
             auto m = plainFile();
             // The difference counts in both directions, so a date one second earlier passes as
             // well.
             m.modifiedAt = reportDate.addMSecs(-1000);
             *fakes.metadata = m;
         },
         K::movedToTrash, movedText, true},
        {"modified 1.5 s later",
         [](auto &, auto &fakes) {
             auto m = plainFile();
             m.modifiedAt = reportDate.addMSecs(1500);
             *fakes.metadata = m;
         },
         K::failed, changedText, true},
        {"no date now",
         [](auto &, auto &fakes) {
             auto m = plainFile();
             // A date missing on one side can't show a change, so the move goes ahead on the
             // strength of the other checks.
             m.modifiedAt.reset();
             *fakes.metadata = m;
         },
         K::movedToTrash, movedText, true},
        {"a new identity",
         [](auto &, auto &fakes) {
             auto m = plainFile();
             // Same size and date but another inode number: this is a different file under the old
             // name, and the text says replaced, not changed. The metadata's identity stays at 1
             // and 42, so it is the identifier string that is compared here.
             m.resourceIdentifier = QStringLiteral("1:43");
             *fakes.metadata = m;
         },
         K::failed, replacedText, true},
        {"no identity in the report", [](auto &item, auto &) { item.resourceIdentifier.reset(); }, K::movedToTrash,
         movedText, true},
        {"Trash: gone", [](auto &, auto &fakes) { fakes.failTrash(ENOENT); }, K::failed, disappearedText, true},
        {"Trash: denied", [](auto &, auto &fakes) { fakes.failTrash(EACCES); }, K::failed, deniedText, true},
        {"Trash: not permitted", [](auto &, auto &fakes) { fakes.failTrash(EPERM); }, K::failed, deniedText, true},
        {"Trash: its folder denied", [](auto &, auto &fakes) { fakes.failTrash(EACCES, true); }, K::failed,
         trashDeniedText, true},
        // Of the Trash's own folders, never the file gone: the Trash's words.
        {"Trash: its folder removed", [](auto &, auto &fakes) { fakes.failTrashFolder(ENOENT); }, K::failed,
         platform::trashFolderError(ENOENT, homeTrashFiles).description, true},
        {"Trash: a link in its folder's place", [](auto &, auto &fakes) { fakes.failTrashFolder(ENOTDIR); }, K::failed,
         platform::trashFolderError(ENOTDIR, homeTrashFiles).description, true},
        {"Trash: a read-only disk", [](auto &, auto &fakes) { fakes.failTrash(EROFS); }, K::failed,
         qt_error_string(EROFS), true},
        // A full disk has no text of its own here: the platform's words stand.
        {"Trash: disk full", [](auto &, auto &fakes) { fakes.failTrash(ENOSPC); }, K::failed, qt_error_string(ENOSPC),
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh for every case, so the counts of reads and requests below start at zero.
        Fakes fakes;
        DownloadsTrashCleaner cleaner(fakes.reader(), fakes.trash());
        DownloadReportItem item = reportItem(root, QStringLiteral("a.zip"));
        // Runs after the cleaner was built, which works because its closures share the state of
        // fakes. Item changes must come before the call, since the item is what the cleaner
        // judges.
        c.arrange(item, fakes);
        const CleanItemResult result = cleaner.trashDownload(item, root);
        EXPECT_EQ(result.outcome.kind, c.kind);
        EXPECT_EQ(outcomeText(result), c.text);
        EXPECT_EQ(fakes.reads->size(), c.reads ? 1 : 0);
        // The label decides here: a case that fails at the Trash must have a name starting with
        // Trash, or the expected count of requests is 0 instead of 1.
        const bool reachedTrash = c.kind == K::movedToTrash || QString::fromLatin1(c.what).startsWith(u"Trash");
        EXPECT_EQ(fakes.requests->size(), reachedTrash ? 1 : 0);
        // Whatever the outcome, the result describes the reported item.
        EXPECT_EQ(result.id, item.id);
        EXPECT_EQ(result.path, item.path);
        EXPECT_EQ(result.displayName, item.displayName);
        EXPECT_EQ(result.artefactType, ArtefactType::other);
        EXPECT_EQ(result.sizeBytes, item.sizeBytes);
        // A Downloads file belongs to no project, repository or subproject, so these optional
        // fields must all stay empty.
        EXPECT_FALSE(result.projectName || result.repositoryName || result.subprojectPath);
    }
}

TEST(DownloadsTrashCleaner, PermissionTextsNameTheSystemsOwnParts)
{
    EXPECT_EQ(
        downloadsTrashFailureReason(EACCES, {}, false, platform::macWords()),
        QStringLiteral("macOS denied access to this Downloads item. Check Privacy & Security and refresh the report."));
    // EPERM gets the same kind of answer as EACCES: both mean access was denied. The flag in third
    // place chooses between the text about the item and the one about the Trash.
    EXPECT_EQ(downloadsTrashFailureReason(EPERM, {}, false, platform::linuxWords()),
              QStringLiteral("Permission was denied for this Downloads item, so it was left in place."));
    EXPECT_EQ(downloadsTrashFailureReason(EACCES, {}, true, platform::linuxWords()),
              QStringLiteral("Permission was denied for the Trash, so this Downloads item was left in place."));
}

TEST(DownloadsTrashCleaner, MovesWithTheIdentityTheChecksSawAndReportsTheTrashPlace)
{
    TreeBuilder tree;
    Fakes fakes;
    DownloadsTrashCleaner cleaner(fakes.reader(), fakes.trash());
    const auto item = reportItem(tree.root(), QStringLiteral("Setup.pkg"));
    const auto result = cleaner.trashDownload(item, tree.root());
    EXPECT_EQ(result.outcome, CleanItemOutcome::movedToTrash(QStringLiteral("/trash/files/x")));
    ASSERT_EQ(fakes.requests->size(), 1);
    EXPECT_EQ(fakes.requests->at(0).path, tree.root() + QStringLiteral("/Setup.pkg"));
    // The identity travels with the request so that the Trash can make sure, at the moment of the
    // move, that the path still leads to the file that was checked.
    EXPECT_EQ(fakes.requests->at(0).expectedIdentity, (platform::FileIdentity{1, 42}));

    *fakes.trashResult = platform::TrashResult(std::optional<QString>());
    // A Trash that can't name the new place still moved the file: the result is a success without
    // a path, not a failure.
    EXPECT_EQ(cleaner.trashDownload(item, tree.root()).outcome, CleanItemOutcome::movedToTrash());
}

TEST(DownloadsTrashCleaner, AFileInALinkedDownloadsFolderIsInside)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("real/Setup.pkg"), 10)
        .symlink(QStringLiteral("Downloads"), tree.path(QStringLiteral("real")));
    // The fake metadata matches the reported 100 bytes, so the real file's 10 bytes play no part;
    // the real folders serve to resolve the link.
    Fakes fakes;
    DownloadsTrashCleaner cleaner(fakes.reader(), fakes.trash());
    const QString linkedRoot = tree.path(QStringLiteral("Downloads"));
    // The item's path runs through the link both times, while the root is given once as the link
    // and once as its target. Comparing the paths as text would refuse the second, so both sides
    // must be resolved first. The first pass yields the request examined below.
    for (const QString &root : {linkedRoot, tree.path(QStringLiteral("real"))}) {
        const auto result = cleaner.trashDownload(reportItem(linkedRoot, QStringLiteral("Setup.pkg")), root);
        EXPECT_EQ(result.outcome.kind, CleanItemOutcome::Kind::movedToTrash) << result.outcome.text.toStdString();
    }
    // The move names the folder the check resolved, not the link to it.
    EXPECT_EQ(fakes.requests->at(0).path, tree.path(QStringLiteral("real/Setup.pkg")));
}

TEST(DownloadsTrashCleaner, FileReplacedBetweenTheChecksAndTheMoveIsNotMoved)
{
    // The checks pass on the real file; then, before the move, the file is
    // replaced by another of the same name and size. The Trash is handed the
    // identity the checks saw and refuses the stranger.
    TreeBuilder tree;
    tree.file(QStringLiteral("Setup.pkg"), 10);
    const QString path = tree.path(QStringLiteral("Setup.pkg"));
    const auto scanned = DownloadsScanner::readDownloadMetadata(platform::posixFileSystem(), path);
    ASSERT_TRUE(scanned.hasValue());

    DownloadReportItem item = reportItem(tree.root(), QStringLiteral("Setup.pkg"), 10);
    // The report must hold the real file's date and identifier. With the fixed values of
    // reportItem the checks would already refuse the file, and the move would never be tried.
    item.modifiedAt = scanned->modifiedAt;
    item.resourceIdentifier = scanned->resourceIdentifier;

    // Reads first and swaps afterwards, so the cleaner is given correct metadata of a file that is
    // gone by the time it acts on it. One read per item is assumed, as each call makes another
    // swap.
    auto swapAfterRead = [&](const QString &readPath) {
        auto metadata = DownloadsScanner::readDownloadMetadata(platform::posixFileSystem(), readPath);
        // The stranger is created while the original still exists, so it can't be given the same
        // inode number. Deleting first and creating afterwards might reuse the number and make the
        // swap invisible.
        tree.file(QStringLiteral("stranger"), 10);
        EXPECT_EQ(::rename(QFile::encodeName(tree.path(QStringLiteral("stranger"))).constData(),
                           QFile::encodeName(path).constData()),
                  0);
        return metadata;
    };
    QList<platform::TrashRequest> requests;
    // Moves like the real Trash layer: only the file with the expected identity.
    auto identityCheckingTrash = [&](const platform::TrashRequest &request) -> platform::TrashResult {
        requests.append(request);
        // lstat looks at the name itself and does not follow a link, so a link put in the file's
        // place would show its own identity, not its target's.
        struct stat st {};
        if (::lstat(QFile::encodeName(request.path).constData(), &st) != 0)
            return platform::TrashResult::failure({{errno, qt_error_string(errno)}});
        // Without an expected identity there is nothing to compare and the request passes. Here
        // the inode differs from the expected one, so ESTALE goes back, which the cleaner reports
        // as a replaced file.
        if (request.expectedIdentity
            && *request.expectedIdentity
                   != platform::FileIdentity{static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)})
            return platform::TrashResult::failure({{ESTALE, qt_error_string(ESTALE)}});
        return platform::TrashResult(std::optional<QString>(QStringLiteral("/trash/files/Setup.pkg")));
    };
    DownloadsTrashCleaner cleaner(swapAfterRead, identityCheckingTrash);

    const auto result = cleaner.trashDownload(item, tree.root());
    EXPECT_EQ(result.outcome, CleanItemOutcome::failed(replacedText));
    ASSERT_EQ(requests.size(), 1);
    // The request must carry the identity from before the swap. An identity read anew just before
    // the move would be the stranger's, and the comparison would accept it.
    EXPECT_EQ(requests[0].expectedIdentity, scanned->identity);
    // The path still exists, now as the stranger, which has not been moved.
    EXPECT_TRUE(QFile::exists(path));
}

TEST(DownloadsTrashCleaner, BatchIsRefusedWithoutAnAuthorisationForThatReport)
{
    TreeBuilder tree;
    Fakes fakes;
    DownloadsTrashCleaner cleaner(fakes.reader(), fakes.trash());
    const QUuid reportID = QUuid::createUuid();
    const DownloadReportItems items{reportItem(tree.root(), QStringLiteral("a.zip")),
                                    reportItem(tree.root(), QStringLiteral("b.dmg"))};

    // Two ways to lack permission: no authorisation at all, and one made for another report's ID.
    // Both ask for a fresh scan.
    const std::optional<DownloadsReportAuthorization> refusals[] = {
        std::nullopt, DownloadsReportAuthorization{QUuid::createUuid(), QUuid::createUuid()}};
    for (const auto &authorization : refusals) {
        auto future = cleaner.trashDownloads(items, tree.root(), reportID, authorization);
        ASSERT_TRUE(waitForFuture(future));
        ASSERT_FALSE(future.result().hasValue());
        EXPECT_EQ(future.result().error(), TarnelCleanRefusalReason::freshScanRequired);
    }
    // The refusal comes before any item is looked at, so no file has been read for either attempt.
    EXPECT_TRUE(fakes.reads->isEmpty());

    // Any session of the right report will do.
    auto future = cleaner.trashDownloads(items, tree.root(), reportID,
                                         DownloadsReportAuthorization{reportID, QUuid::createUuid()});
    ASSERT_TRUE(waitForFuture(future));
    ASSERT_TRUE(future.result().hasValue());
    // One result per item, in the order the items were given, so a caller can match them by
    // position as well as by ID.
    ASSERT_EQ(future.result()->size(), 2);
    EXPECT_EQ(future.result()->at(0).id, items[0].id);
    EXPECT_EQ(future.result()->at(1).id, items[1].id);
    EXPECT_EQ(fakes.requests->size(), 2);
}

// The checks read through the file system the cleaner is given: a file that
// cannot be read again, or a scanned folder whose link cannot be resolved,
// fails or is skipped with its reason, and the file stays where it is.
TEST(DownloadsTrashCleaner, FaultsOfTheFileSystemItIsGivenKeepTheFileWhereItIs)
{
    using Operation = FaultyFileSystem::Operation;
    TreeBuilder tree;
    tree.file(QStringLiteral("real/Setup.pkg"), 10).symlink(QStringLiteral("Downloads"), tree.path(u"real"_qs));
    const QString file = tree.path(QStringLiteral("real/Setup.pkg"));
    // Read without faults, to give the report true values. In the cases below the injected error
    // is then all that can stop the move.
    const auto scanned = DownloadsScanner::readDownloadMetadata(platform::posixFileSystem(), file);
    ASSERT_TRUE(scanned.hasValue());

    struct Case {
        const char *what;
        Operation operation;
        QString path;
        int error;
        CleanItemOutcome::Kind kind;
        QString text;
    };
    // In the third case the file itself is readable, but the root is a link that can't be
    // resolved. The cleaner can't show that the file lies inside the scanned folder, so it skips
    // it as outside instead of assuming it is inside.
    const Case cases[] = {
        {"file denied", Operation::status, file, EACCES, CleanItemOutcome::Kind::failed, deniedText},
        {"file unreadable", Operation::status, file, EIO, CleanItemOutcome::Kind::failed, qt_error_string(EIO)},
        {"scanned folder's link unresolved", Operation::resolve, tree.path(u"Downloads"_qs), EIO,
         CleanItemOutcome::Kind::skippedProtected, outsideText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FaultyFileSystem fs;
        fs.fail(c.operation, c.path, c.error);
        Fakes fakes;
        // The file system goes in twice: through the metadata reader for the file's status, and to
        // the cleaner for resolving folders. With just one of them, some of the faults would never
        // be met.
        DownloadsTrashCleaner cleaner(DownloadsScanner::metadataReader(fs), fakes.trash(), fs);
        // The path uses the real folder while the root passed below is the link, so the two match
        // just when the link is resolved.
        DownloadReportItem item = reportItem(tree.path(u"real"_qs), QStringLiteral("Setup.pkg"), 10);
        item.modifiedAt = scanned->modifiedAt;
        item.resourceIdentifier = scanned->resourceIdentifier;
        const CleanItemResult result = cleaner.trashDownload(item, tree.path(u"Downloads"_qs));
        EXPECT_EQ(result.outcome.kind, c.kind);
        EXPECT_EQ(result.outcome.text, c.text);
        EXPECT_TRUE(fakes.requests->isEmpty()) << "nothing handed to the Trash";
        EXPECT_TRUE(QFile::exists(file));
    }
    // The same item through the same file system without a fault is moved.
    FaultyFileSystem fs;
    // The control for the cases above: without it, a setup that refuses every item would pass them
    // all.
    Fakes fakes;
    DownloadsTrashCleaner cleaner(DownloadsScanner::metadataReader(fs), fakes.trash(), fs);
    DownloadReportItem item = reportItem(tree.path(u"real"_qs), QStringLiteral("Setup.pkg"), 10);
    item.modifiedAt = scanned->modifiedAt;
    item.resourceIdentifier = scanned->resourceIdentifier;
    EXPECT_EQ(cleaner.trashDownload(item, tree.path(u"Downloads"_qs)).outcome.kind,
              CleanItemOutcome::Kind::movedToTrash);
    ASSERT_EQ(fakes.requests->size(), 1);
    // The request names the file in the real folder, not through the link that was given as the
    // root.
    EXPECT_EQ(fakes.requests->at(0).path, file);
}
