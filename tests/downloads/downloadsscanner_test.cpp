/*
 * Runs the Downloads scan on small folder trees built by the tests and checks the report: which
 * names are listed, in what order, which are grouped as likely copies, and what becomes of a read
 * error. scanWith starts a scan, waits for its future and returns either a report or an error, so
 * the tests assert hasValue before looking inside. Where a test must watch or force single reads,
 * it passes RecordingMetadataReader or a FaultyFileSystem; otherwise the scanner's default readers
 * work on the real files. Two tests skip themselves where the system lacks what they need.
 */
#include "downloads/downloadsscanner.h"

#include "base/paths.h"
#include "platform/platformtables.h"
#include "platform/platformwords.h"
#include "support/fakeclock.h"
#include "support/faultyfilesystem.h"
#include "support/futurewait.h"
#include "support/treebuilder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/xattr.h>

using namespace tarnel;
using namespace tarnel::testing;

namespace {

// Keeps the report's own order, so comparing the list checks the sorting as well as which items
// are present.
QStringList displayNames(const DownloadReportItems &items)
{
    QStringList result;
    for (const auto &item : items)
        result.append(item.displayName);
    return result;
}

// Turns the asynchronous scan into a plain call. The wait is checked with EXPECT because gtest's
// ASSERT macros return without a value and so can't be used in a function that returns one.
DownloadsScanResult scanWith(DownloadsScanner &scanner, const QString &root)
{
    auto future = scanner.scanDownloads(root);
    EXPECT_TRUE(waitForFuture(future));
    return future.result();
}

// The metadata reader, counting whom it was asked about.
struct RecordingMetadataReader {
    // The state sits behind shared pointers because reader() copies this struct into its closure:
    // the test's object and the scanner's copy then see the same lists, and the state lives as
    // long as either of them.
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    std::shared_ptr<QStringList> asked = std::make_shared<QStringList>();
    // Maps a file name, without its folder, to the errno its read shall fail with. It is read
    // outside the lock, so fill it before the scan starts.
    std::shared_ptr<QHash<QString, int>> failures = std::make_shared<QHash<QString, int>>();

    DownloadsScanner::MetadataReader reader() const
    {
        return [*this](const QString &path) -> Result<DownloadFileMetadata, platform::FileError> {
            {
                // The scan delivers through a future, so reads may come from other threads than
                // the test's. The inner braces hold the lock just for the append, not for the file
                // access below.
                std::lock_guard lock(*mutex);
                asked->append(lastPathComponent(path));
            }
            // A name that isn't in the hash yields 0, which means no forced failure; the real read
            // then follows. Forced or not, the name has already been recorded as asked.
            if (const int error = failures->value(lastPathComponent(path)))
                return Result<DownloadFileMetadata, platform::FileError>::failure(
                    platform::FileError{error, qt_error_string(error)});
            return DownloadsScanner::readDownloadMetadata(platform::posixFileSystem(), path);
        };
    }
};

} // namespace

// An empty folder is a success with nothing in it, not an error. The time comes from the injected
// clock, so it can be compared exactly.
TEST(DownloadsScanner, EmptyFolderGivesAnEmptyReportStampedByTheClock)
{
    TreeBuilder tree;
    FakeClock clock;
    DownloadsScanner scanner(clock.clock());
    const auto result = scanWith(scanner, tree.root());
    ASSERT_TRUE(result.hasValue());
    EXPECT_TRUE(result->items.isEmpty());
    EXPECT_TRUE(result->issues.isEmpty());
    EXPECT_EQ(result->scannedAt, clock.now());
    EXPECT_EQ(result->root, tree.root());
    EXPECT_FALSE(result->id.isNull());
}

TEST(DownloadsScanner, LeavesOutFoldersLinksHiddenAndUnsupportedNamesWithoutAnIssue)
{
    // Tools.dmg is itself a folder, and Old.zip becomes one as the parent of inner.zip, so both
    // carry a supported name without being files. Setup.pkg is a link to a file that is listed
    // under its own name.
    TreeBuilder tree;
    tree.folder(QStringLiteral("Tools.dmg"))
        .file(QStringLiteral("Old.zip/inner.zip"), 10)
        .file(QStringLiteral("Real.pkg"), 10)
        .symlink(QStringLiteral("Setup.pkg"), QStringLiteral("Real.pkg"))
        .file(QStringLiteral(".cache.zip"), 10)
        .file(QStringLiteral("notes.txt"), 10)
        .file(QStringLiteral("movie.zip.part"), 10);
    // The forced failure is a trap: if the scanner asked about notes.txt at all, the error would
    // turn up as an issue and the empty issue list below would not hold.
    RecordingMetadataReader recording;
    (*recording.failures)[QStringLiteral("notes.txt")] = EACCES;
    // The empty directory reader leaves the scanner with its own, so the real folder is still
    // listed while the metadata reads pass through the recorder.
    DownloadsScanner scanner(FakeClock().clock(),
                             {.directory = {}, .metadata = recording.reader(), .downloadDate = {}});

    const auto result = scanWith(scanner, tree.root());
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(displayNames(result->items), QStringList{QStringLiteral("Real.pkg")});
    EXPECT_TRUE(result->issues.isEmpty());
    // Unsupported and hidden names are never looked at; subfolders never entered.
    recording.asked->sort();
    // Four names are asked about but just Real.pkg is listed: the two folders and the link have
    // supported names, so their metadata must rule them out. inner.zip is missing here because no
    // folder below the root is read. The sort above makes the check independent of the order of
    // the reads.
    EXPECT_EQ(*recording.asked, (QStringList{u"Old.zip"_qs, u"Real.pkg"_qs, u"Setup.pkg"_qs, u"Tools.dmg"_qs}));
}

// One unreadable file costs its own entry and nothing else: the scan still succeeds, Other.zip is
// listed, and the reader's error text arrives unchanged as the message of the issue.
TEST(DownloadsScanner, AFileWhoseMetadataCannotBeReadBecomesOneIssue)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("Setup.pkg"), 10).file(QStringLiteral("Other.zip"), 20);
    RecordingMetadataReader recording;
    (*recording.failures)[QStringLiteral("Setup.pkg")] = EACCES;
    DownloadsScanner scanner(FakeClock().clock(),
                             {.directory = {}, .metadata = recording.reader(), .downloadDate = {}});

    const auto result = scanWith(scanner, tree.root());
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(displayNames(result->items), QStringList{QStringLiteral("Other.zip")});
    // The size is asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(result->issues.size(), 1);
    EXPECT_EQ(result->issues[0].filename, QStringLiteral("Setup.pkg"));
    EXPECT_EQ(result->issues[0].message, qt_error_string(EACCES));
    EXPECT_FALSE(result->issues[0].id.isNull());
}

// Tells two wrong orders from the right one. By character codes File2.zip would come first, since
// F sorts before f; ignoring case but comparing digit by digit, file10.zip would come before
// File2.zip, since 1 is less than 2. By value the order is 1, 2, 10.
TEST(DownloadsScanner, SortsByNameWithNumbersByValue)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("file10.zip"), 1).file(QStringLiteral("File2.zip"), 2).file(QStringLiteral("file1.zip"), 3);
    DownloadsScanner scanner(FakeClock().clock());
    const auto result = scanWith(scanner, tree.root());
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(displayNames(result->items), (QStringList{u"file1.zip"_qs, u"File2.zip"_qs, u"file10.zip"_qs}));
}

TEST(DownloadsScanner, GroupsEqualSizedCopiesAndNotASizeOneByteOff)
{
    TreeBuilder tree;
    // Sparse files have the full length without filling the disk with it. Tool (2).dmg differs by
    // a single byte, so its name fits the group but its size does not.
    tree.sparseFile(QStringLiteral("Tool.dmg"), 5'000'000)
        .sparseFile(QStringLiteral("Tool (1).dmg"), 5'000'000)
        .sparseFile(QStringLiteral("Tool copy.dmg"), 5'000'000)
        .sparseFile(QStringLiteral("Tool (2).dmg"), 4'999'999)
        .file(QStringLiteral("Alone.zip"), 10);
    DownloadsScanner scanner(FakeClock().clock());
    const auto result = scanWith(scanner, tree.root());
    ASSERT_TRUE(result.hasValue());
    QHash<QString, std::optional<QString>> groups;
    for (const auto &item : result->items)
        groups.insert(item.displayName, item.likelyCopyGroupID);
    // The group ID joins the lower-case name without its copy mark, the extension and the size in
    // bytes. Tool.dmg, Tool (1).dmg and Tool copy.dmg all come down to tool, dmg and 5000000.
    const auto shared = std::optional<QString>(QStringLiteral("tool|dmg|5000000"));
    EXPECT_EQ(groups.value(QStringLiteral("Tool.dmg")), shared);
    EXPECT_EQ(groups.value(QStringLiteral("Tool (1).dmg")), shared);
    EXPECT_EQ(groups.value(QStringLiteral("Tool copy.dmg")), shared);
    // A group needs at least two members. With 4999999 bytes this file has no partner, so it gets
    // no ID at all rather than one of its own, and the same goes for Alone.zip.
    EXPECT_EQ(groups.value(QStringLiteral("Tool (2).dmg")), std::nullopt);
    EXPECT_EQ(groups.value(QStringLiteral("Alone.zip")), std::nullopt);
    ASSERT_EQ(result->likelyCopyGroups().size(), 1);
    EXPECT_EQ(result->likelyCopyGroups()[0].size(), 3);
}

TEST(DownloadsScanner, OnLinuxListsPackagesAndGroupsTheCopiesGnomeFilesMakes)
{
    // Compares addresses, not contents: the question is whether the table in use is the Linux one.
    // With another table the file types and copy marks expected below need not apply.
    if (&platform::platformTables() != &platform::linuxTables())
        GTEST_SKIP() << "the Linux table is not this system's";
    TreeBuilder tree;
    tree.file(QStringLiteral("code_amd64.deb"), 700)
        .file(QStringLiteral("code_amd64 (copy).deb"), 700)
        .file(QStringLiteral("code_amd64 (another copy).deb"), 700)
        .file(QStringLiteral("code_amd64 (3rd copy).deb"), 700)
        .file(QStringLiteral("Obsidian.AppImage"), 900)
        .file(QStringLiteral("Obsidian (1).AppImage"), 900)
        .file(QStringLiteral("notes.txt"), 5)
        .file(QStringLiteral("half.deb.part"), 5);
    DownloadsScanner scanner(FakeClock().clock());
    const auto result = scanWith(scanner, tree.root());
    ASSERT_TRUE(result.hasValue());
    QStringList installers = displayNames(result->installers());
    // Sorted here by character codes to be independent of the report's order. That puts the
    // capital O before the small c, and the space of Obsidian (1) before the full stop of
    // Obsidian.AppImage.
    installers.sort();
    EXPECT_EQ(installers,
              (QStringList{u"Obsidian (1).AppImage"_qs, u"Obsidian.AppImage"_qs, u"code_amd64 (3rd copy).deb"_qs,
                           u"code_amd64 (another copy).deb"_qs, u"code_amd64 (copy).deb"_qs, u"code_amd64.deb"_qs}));
    EXPECT_TRUE(result->archives().isEmpty());
    const auto groups = result->likelyCopyGroups();
    // The four code_amd64 files share 700 bytes and the two Obsidian files 900. The extension is
    // kept in lower case, so AppImage reads appimage in the item.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].size(), 4);
    EXPECT_EQ(groups[0].first().likelyCopyGroupID, std::optional<QString>(u"code_amd64|deb|700"_qs));
    EXPECT_EQ(groups[1].size(), 2);
    EXPECT_EQ(groups[1].first().fileExtension, u"appimage"_qs);
}

// The digits of a copy name as a real folder gives them: any script's
// digits, a number no integer holds, digits that belong to the name itself,
// and names as long as the file system allows.
TEST(DownloadsScanner, ACopysNumberIsAnyRunOfDigitsAndDigitsOfTheNameItselfMarkNoCopy)
{
    // Bases for names of 255 bytes, the longest a name can be: a one-byte
    // digit and a two-byte one.
    const QString longBase(255 - int(qstrlen(" (1).zip")), u't');
    // The limit counts bytes, so the two bases differ in length. The ending with the digit 1 takes
    // 8 bytes and leaves 247 letters; the Arabic-Indic two takes two bytes in UTF-8, so its ending
    // takes 9 and leaves 246. Either way the marked name is exactly 255 bytes long.
    const QString longerDigitBase(255 - int(QStringLiteral(" (\u0662).zip").toUtf8().size()), u'u');
    struct Case {
        QString name;
        QString group; // the base it is grouped by; empty: not a copy, grouped with none
    };
    // Lower case, as the group ID holds it, although the files are spelled Tool.
    const QString tool = u"tool"_qs;
    const Case cases[] = {
        {u"Tool.zip"_qs, tool},
        {u"Tool (1).zip"_qs, tool},
        {u"Tool (\u0662).zip"_qs, tool},                        // an Arabic-Indic two
        {u"Tool (\uFF13).zip"_qs, tool},                        // a full-width three
        {u"Tool (99999999999999999999999999999).zip"_qs, tool}, // beyond any integer
        {u"Tool (0).zip"_qs, tool},
        {u"Tool copy 18446744073709551616.zip"_qs, tool},
        {u"Tool 2024.zip"_qs, {}}, // a year of the name, not a copy's number
        {u"Tool ().zip"_qs, {}},
        {u"Tool (1a).zip"_qs, {}},
        {u"Tool (\u00BD).zip"_qs, {}}, // a fraction is no digit
        {u"Tool (\u2167).zip"_qs, {}}, // nor a Roman numeral
        {longBase + u".zip"_qs, longBase},
        {longBase + u" (1).zip"_qs, longBase},
        {longerDigitBase + u".zip"_qs, longerDigitBase},
        {longerDigitBase + u" (\u0662).zip"_qs, longerDigitBase},
    };
    TreeBuilder tree;
    for (const Case &c : cases) {
        // Measures the encoded name, since a character may take several bytes. A longer name could
        // not be created, and the test would then fail for a reason that has nothing to do with
        // grouping.
        ASSERT_LE(QFile::encodeName(c.name).size(), 255);
        // One size for all the files leaves the name as the sole thing that decides the grouping.
        // A case that marks no copy therefore needs a name that no other case shares after its
        // mark is removed.
        tree.file(c.name, 700);
    }
    DownloadsScanner scanner(FakeClock().clock());
    const auto result = scanWith(scanner, tree.root());
    ASSERT_TRUE(result.hasValue());
    // Needed for the cases without a group: looking up a missing name in the hash also gives
    // nullopt, so an item the scan had dropped would pass as a file that is no copy.
    ASSERT_EQ(result->items.size(), qsizetype(std::size(cases)));
    QHash<QString, std::optional<QString>> groups;
    for (const auto &item : result->items)
        groups.insert(item.displayName, item.likelyCopyGroupID);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(groups.value(c.name),
                  c.group.isEmpty() ? std::nullopt : std::optional<QString>(c.group + u"|zip|700"_qs));
    }
}

// The values lie around 18446744073709551615, the largest number 64 bits hold, so a comparison
// that converted the digits to an integer would overflow or make neighbours equal. The files are
// created out of order, so the expected order must come from the sort.
TEST(DownloadsScanner, NumbersBeyondAnyIntegerAreOrderedByValue)
{
    TreeBuilder tree;
    tree.file(u"v18446744073709551616.zip"_qs, 1)
        .file(u"v9.zip"_qs, 2)
        .file(u"v0018446744073709551617.zip"_qs, 3)
        .file(u"v18446744073709551615.zip"_qs, 4)
        .file(u"v100000000000000000000000000000000000000.zip"_qs, 5);
    DownloadsScanner scanner(FakeClock().clock());
    const auto result = scanWith(scanner, tree.root());
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(displayNames(result->items),
              (QStringList{u"v9.zip"_qs, u"v18446744073709551615.zip"_qs, u"v18446744073709551616.zip"_qs,
                           u"v0018446744073709551617.zip"_qs, u"v100000000000000000000000000000000000000.zip"_qs}));
    // The same order where no collator compares numbers.
    EXPECT_LT(naturalCompare(u"v18446744073709551615.zip"_qs, u"v18446744073709551616.zip"_qs), 0);
    EXPECT_LT(naturalCompare(u"v18446744073709551616.zip"_qs, u"v0018446744073709551617.zip"_qs), 0);
    EXPECT_LT(naturalCompare(u"v9.zip"_qs, u"v0018446744073709551617.zip"_qs), 0);
    // Leading zeros count for nothing, on either side.
    EXPECT_LT(naturalCompare(u"v0018446744073709551617.zip"_qs, u"v18446744073709551618.zip"_qs), 0);
    EXPECT_GT(naturalCompare(u"v18446744073709551618.zip"_qs, u"v0018446744073709551617.zip"_qs), 0);
    // The longer number wins although its first digit, 1, is smaller than 9: without leading
    // zeros, the count of digits decides before the digits themselves.
    EXPECT_GT(naturalCompare(u"v100000000000000000000000000000000000000.zip"_qs, u"v99999999999999999999.zip"_qs), 0);
}

TEST(DownloadsScanner, AnUnreachableRootFailsAsUnavailable)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("a-file.zip"), 1);
    DownloadsScanner scanner(FakeClock().clock());
    // The path that names an ordinary file matters as much as the missing one: it exists, yet it
    // can't be listed as a folder. All the roots end in the same error instead of an empty report,
    // which would look like a folder with nothing to clean.
    for (const QString &root : {tree.path(QStringLiteral("missing")), tree.path(QStringLiteral("a-file.zip")),
                                QStringLiteral("relative/Downloads"), QString()}) {
        SCOPED_TRACE(root.toStdString());
        const auto result = scanWith(scanner, root);
        ASSERT_FALSE(result.hasValue());
        EXPECT_EQ(result.error(), DownloadsScanError::unavailableDirectory);
    }
    // The words are passed in rather than taken from the running system, so both texts are checked
    // wherever the test runs.
    EXPECT_EQ(description(DownloadsScanError::unavailableDirectory, platform::macWords()),
              QStringLiteral("The Downloads folder is unavailable. Check macOS privacy access and try again."));
    EXPECT_EQ(
        description(DownloadsScanError::unavailableDirectory, platform::linuxWords()),
        QStringLiteral("The Downloads folder is unavailable. Check the folder\u2019s permissions and try again."));
}

TEST(DownloadsScanner, DefaultReadersReportSizeDatesIdentityAndLinkedRoot)
{
    TreeBuilder tree;
    // The 250 milliseconds show that the date keeps its fraction of a second on the way through
    // the reader.
    const QDateTime modified(QDate(2025, 6, 1), QTime(12, 0, 0, 250), Qt::UTC);
    tree.file(QStringLiteral("real/Setup.pkg"), 1234)
        .modified(QStringLiteral("real/Setup.pkg"), modified)
        .symlink(QStringLiteral("Downloads"), tree.path(QStringLiteral("real")));
    DownloadsScanner scanner(FakeClock().clock());
    const QString root = tree.path(QStringLiteral("Downloads"));
    const auto result = scanWith(scanner, root);
    ASSERT_TRUE(result.hasValue());
    ASSERT_EQ(result->items.size(), 1);
    const auto &item = result->items[0];
    // The item's path keeps the root as it was given, here through the link, and not the folder
    // the link leads to.
    EXPECT_EQ(item.path, root + QStringLiteral("/Setup.pkg"));
    EXPECT_EQ(item.kind, DownloadItemKind::installer);
    EXPECT_EQ(item.fileExtension, QStringLiteral("pkg"));
    EXPECT_EQ(item.sizeBytes, 1234);
    EXPECT_EQ(item.modifiedAt, modified);
    EXPECT_TRUE(item.accessedAt.has_value());
    // The default readers leave this date empty. Callers must treat it as optional, like the
    // creation date below.
    EXPECT_FALSE(item.addedAt.has_value());

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(item.path).constData(), &st), 0);
    // The identifier is the device and inode numbers in decimal, joined by a colon. It stays the
    // same when the file's contents change in place and differs for another file put under the
    // same name.
    EXPECT_EQ(item.resourceIdentifier, QString::number(static_cast<quint64>(st.st_dev)) + u':'
                                           + QString::number(static_cast<quint64>(st.st_ino)));

#if defined(__linux__)
    // The creation date is the birth time where the file system keeps one, else absent.
    struct statx sx {};
    ASSERT_EQ(::statx(AT_FDCWD, QFile::encodeName(item.path).constData(), 0, STATX_BTIME, &sx), 0);
    // statx succeeds even where the birth time is not kept; the returned mask tells whether the
    // field was filled, so it must be tested before the time is used.
    if (sx.stx_mask & STATX_BTIME) {
        // Nanoseconds are cut down to whole milliseconds, not rounded: 250999999 becomes 250.
        EXPECT_EQ(item.createdAt, QDateTime::fromMSecsSinceEpoch(
                                      sx.stx_btime.tv_sec * 1000LL + sx.stx_btime.tv_nsec / 1000000, Qt::UTC));
    } else {
        EXPECT_FALSE(item.createdAt.has_value());
    }
#endif
}

TEST(DownloadsScanner, DefaultReaderTakesTheDownloadDateFromTheQuarantineAttribute)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("Setup.pkg"), 10).file(QStringLiteral("Plain.zip"), 10).file(QStringLiteral("Odd.zip"), 10);
#if !defined(__linux__)
    GTEST_SKIP() << "writes the attribute with Linux's setxattr";
#endif
    // The second field is the date, in hexadecimal seconds since 1970 in UTC: 65a1b2c3 is
    // 1705095875, which is 21:44:35 on 12 January 2024, the value expected below.
    const QByteArray attribute = "0083;65a1b2c3;Agent;";
    const QByteArray path = QFile::encodeName(tree.path(QStringLiteral("Setup.pkg")));
    // On Linux an ordinary process may set attributes of its own just in the user namespace, hence
    // the prefix. Not every file system supports them, so a refusal here skips the test instead of
    // failing it.
    if (::setxattr(path.constData(), "user.com.apple.quarantine", attribute.constData(), attribute.size(), 0) != 0)
        GTEST_SKIP() << "this file system refuses user attributes: " << std::strerror(errno);
    const QByteArray odd = "0083;not-hex;Agent";
    ASSERT_EQ(::setxattr(QFile::encodeName(tree.path(QStringLiteral("Odd.zip"))).constData(),
                         "user.com.apple.quarantine", odd.constData(), odd.size(), 0),
              0);

    EXPECT_EQ(
        DownloadsScanner::quarantineDownloadDate(platform::posixFileSystem(), tree.path(QStringLiteral("Setup.pkg"))),
        QDateTime(QDate(2024, 1, 12), QTime(21, 44, 35), Qt::UTC));
    // No attribute, a date that isn't hexadecimal and a missing file all come out as no date,
    // never as an error.
    EXPECT_EQ(
        DownloadsScanner::quarantineDownloadDate(platform::posixFileSystem(), tree.path(QStringLiteral("Plain.zip"))),
        std::nullopt);
    EXPECT_EQ(
        DownloadsScanner::quarantineDownloadDate(platform::posixFileSystem(), tree.path(QStringLiteral("Odd.zip"))),
        std::nullopt);
    EXPECT_EQ(
        DownloadsScanner::quarantineDownloadDate(platform::posixFileSystem(), tree.path(QStringLiteral("missing.zip"))),
        std::nullopt);

    DownloadsScanner scanner(FakeClock().clock());
    const auto result = scanWith(scanner, tree.root());
    ASSERT_TRUE(result.hasValue());
    ASSERT_EQ(result->items.size(), 3);
    // By name the order is Odd.zip, Plain.zip, Setup.pkg, so the file with the valid attribute
    // stands at index 2. With a download date present, that is the date the item shows.
    EXPECT_EQ(result->items[2].displayName, QStringLiteral("Setup.pkg"));
    EXPECT_EQ(result->items[2].displayDate()->kind, DownloadDateKind::downloaded);
}

// The scanner reads the folder, each file and its attribute through the file
// system it is given: a fault there becomes the file's issue or the folder's
// error, and nothing on disk changes.
TEST(DownloadsScanner, FaultsOfTheFileSystemItIsGivenAreReportedAndLoseNothing)
{
    using Operation = FaultyFileSystem::Operation;
    TreeBuilder tree;
    tree.file(QStringLiteral("a.zip"), 10).file(QStringLiteral("b.dmg"), 20).file(QStringLiteral("c.pkg"), 30);
    const QString root = tree.root();
    {
        FaultyFileSystem fs;
        // The two faults are treated differently. Without its status b.dmg can't be described, so
        // it leaves the list and becomes an issue; c.pkg loses just its download date and stays,
        // without an issue.
        fs.fail(Operation::status, tree.path(QStringLiteral("b.dmg")), EIO);
        fs.fail(Operation::readAttribute, tree.path(QStringLiteral("c.pkg")), EIO);
        DownloadsScanner scanner(FakeClock().clock(), {}, fs);
        const auto result = scanWith(scanner, root);
        ASSERT_TRUE(result.hasValue());
        EXPECT_EQ(displayNames(result->items), (QStringList{u"a.zip"_qs, u"c.pkg"_qs}));
        EXPECT_EQ(result->items[1].downloadedAt, std::nullopt);
        ASSERT_EQ(result->issues.size(), 1);
        EXPECT_EQ(result->issues[0].filename, QStringLiteral("b.dmg"));
        EXPECT_EQ(result->issues[0].message, platform::fileErrorText(EIO));
    }
    // A folder that opens but then fails while its entries are read also fails the whole scan. An
    // empty or partial report would hide that files were missed.
    for (const Operation operation : {Operation::open, Operation::read}) {
        FaultyFileSystem fs;
        fs.fail(operation, root, EACCES);
        DownloadsScanner scanner(FakeClock().clock(), {}, fs);
        const auto result = scanWith(scanner, root);
        ASSERT_FALSE(result.hasValue());
        EXPECT_EQ(result.error(), DownloadsScanError::unavailableDirectory);
    }
    for (const QString &name : {u"a.zip"_qs, u"b.dmg"_qs, u"c.pkg"_qs})
        EXPECT_TRUE(QFile::exists(tree.path(name))) << name.toStdString();
}
