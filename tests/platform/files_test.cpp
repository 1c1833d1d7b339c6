/*
 * Runs the Files layer, which takes paths as text, against trees built on disk and against a file
 * system with faults set in it. A shared table pairs a call with the seam operation where it can
 * be made to fail and a function that runs it and hands back its error, so both error tests loop
 * over the same list. One loop injects EIO and checks that the file keeps its contents; the other
 * passes a path that cannot be encoded exactly and checks that nothing appears on disk. The
 * remaining tests take real files through listing, resolving, writing, reading and removal, then
 * check the conversions between path bytes and text, with the escaped form for names that are not
 * UTF-8.
 */
#include "platform/files/files.h"

#include "support/faultyfilesystem.h"
#include "support/treebuilder.h"

#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnel;
using namespace tarnel::platform;
using tarnel::testing::FaultyFileSystem;
using tarnel::testing::TreeBuilder;

namespace {

// A path whose text has a lone surrogate: its bytes decode to other text,
// so it names no file exactly.
QString unusable(const QString &folder)
{
    return folder + u'/' + QChar(0xD800) + QStringLiteral(".zip");
}

// A file whose name is bytes that are not UTF-8; returns its raw path.
QByteArray makeRawNamedFile(const QString &folder, const QByteArray &name)
{
    // The name is joined on as bytes: taken through a QString, a byte such as 0xff would be
    // replaced and another file made.
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    // EXPECT and not ASSERT, since ASSERT_GE returns no value and so cannot stand in a function
    // that returns one. The path is returned even when the open failed.
    EXPECT_GE(fd, 0) << path.constData();
    if (fd >= 0)
        ::close(fd);
    return path;
}

// Each call of the layer, run against one path, giving its error if it failed.
struct Call {
    const char *name;
    // Where the fault is set for this call. It has to be an operation the call reaches with the
    // same path, or the fault never fires and the test finds no EIO.
    FaultyFileSystem::Operation operation;
    // Takes the layer as an argument, so one entry runs both over the faulty file system and over
    // the default one.
    std::function<std::optional<FileError>(const Files &, const QString &)> run;
};

// The calls return results of different types; keeping just the error gives them one signature for
// the table. Success becomes nullopt and its value is dropped.
template <typename T>
std::optional<FileError> errorOf(const FileResult<T> &result)
{
    if (result)
        return std::nullopt;
    return result.error();
}

const std::vector<Call> &calls()
{
    using O = FaultyFileSystem::Operation;
    static const std::vector<Call> all = {
        {"status", O::status, [](const Files &f, const QString &p) { return errorOf(f.status(p, false)); }},
        {"entryTimes", O::status, [](const Files &f, const QString &p) { return errorOf(f.entryTimes(p)); }},
        {"resolvedPath", O::resolve, [](const Files &f, const QString &p) { return errorOf(f.resolvedPath(p)); }},
        {"entries", O::open, [](const Files &f, const QString &p) { return errorOf(f.entries(p)); }},
        {"probeFolder", O::open, [](const Files &f, const QString &p) { return errorOf(f.probeFolder(p)); }},
        {"readFile", O::readFile, [](const Files &f, const QString &p) { return errorOf(f.readFile(p)); }},
        {"readExtendedAttribute", O::readAttribute,
         [](const Files &f, const QString &p) { return errorOf(f.readExtendedAttribute(p, "user.x")); }},
        {"makePath", O::makeDirectory, [](const Files &f, const QString &p) { return errorOf(f.makePath(p)); }},
        {"writeAtomically", O::write,
         [](const Files &f, const QString &p) { return errorOf(f.writeAtomically(p, "new")); }},
        {"writeAtomicallyStreamed", O::write,
         [](const Files &f, const QString &p) {
             // Three bytes are handed over, without the terminating zero, and the sink's own
             // answer is returned, so a refused write reaches the layer as the writer's result.
             return errorOf(
                 f.writeAtomicallyStreamed(p, [](const FileSystem::ContentSink &sink) { return sink("new", 3); }));
         }},
        {"rename", O::rename,
         [](const Files &f, const QString &p) {
             // The new name is built from the same text, so an unusable path gives two unusable
             // names. A rename that went through would take the file from its old path, and
             // opening it afterwards would fail.
             return errorOf(f.rename(p, p + QStringLiteral(".moved"), FileSystem::RenameMode::noReplace));
         }},
        {"unlink", O::unlink, [](const Files &f, const QString &p) { return errorOf(f.unlink(p)); }},
    };
    return all;
}

} // namespace

// A fault injected into the seam comes back from the layer as that errno
// with the system's sentence, and the file the call was about is as it was.
TEST(Files, EveryCallReportsTheSeamsErrorAndLeavesTheFileAsItWas)
{
    for (const Call &call : calls()) {
        SCOPED_TRACE(call.name);
        // A new tree and file system for each call, so neither a changed file nor a set fault
        // carries over to the next one.
        TreeBuilder tree;
        tree.file(QStringLiteral("target"), QByteArray("old"));
        const QString path = tree.path(QStringLiteral("target"));
        FaultyFileSystem fs;
        fs.fail(call.operation, path, EIO);
        const std::optional<FileError> error = call.run(Files(fs), path);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(*error, (FileError{EIO, fileErrorText(EIO)}));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The writing calls in the table put "new", so a write that got through despite the fault
        // shows here.
        EXPECT_EQ(file.readAll(), QByteArray("old"));
    }
}

// Text that names no file exactly is refused before the disk is asked, so
// nothing is read, made, written or removed under a neighbouring name.
TEST(Files, APathThatNamesNoFileExactlyIsRefusedWithoutTouchingTheDisk)
{
    TreeBuilder tree;
    const QString path = unusable(tree.root());
    // What the lone surrogate encodes to: the file a careless call would hit.
    const QByteArray lossy = QFile::encodeName(path);
    for (const Call &call : calls()) {
        SCOPED_TRACE(call.name);
        // Files() is made without the faulty file system and no fault is set, so the refusal has
        // to come from the path itself.
        const std::optional<FileError> error = call.run(Files(), path);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code, EILSEQ);
        EXPECT_EQ(*error, unusablePathError());
        // Checked after each call and not once at the end, so the trace names the call that made
        // the file.
        EXPECT_NE(::access(lossy.constData(), F_OK), 0) << "nothing was made";
    }
}

// Five entries are made and four expected: the name with the byte 0xff, which never occurs in
// UTF-8, is dropped without failing the listing. The link is listed as a link, not as the folder
// it points to.
TEST(Files, ListsEntriesWithTheirTypesAndLeavesOutNamesThatAreNoText)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("a.zip"), 1)
        .folder(QStringLiteral("sub"))
        .symlink(QStringLiteral("link"), QStringLiteral("sub"))
        .file(QString::fromUtf8("caf\u00e9.dmg"), 1);
    makeRawNamedFile(tree.root(), QByteArray("bad\xff.zip"));

    const auto listed = Files().entries(tree.root());
    ASSERT_TRUE(listed) << listed.error().description.toStdString();
    // Keyed by name because a folder's entries come in no fixed order.
    QMap<QString, EntryType> byName;
    for (const FolderEntry &entry : *listed)
        byName.insert(entry.name, entry.type);
    const QMap<QString, EntryType> expected{{QStringLiteral("a.zip"), EntryType::regular},
                                            {QStringLiteral("sub"), EntryType::directory},
                                            {QStringLiteral("link"), EntryType::symlink},
                                            {QString::fromUtf8("caf\u00e9.dmg"), EntryType::regular}};
    EXPECT_EQ(byName, expected);
}

TEST(Files, AResolvedPathThatIsNoTextIsRefused)
{
    TreeBuilder tree;
    // The link's own name is plain text; the unusable byte is only in the folder it leads to, so
    // the path passes on the way in and the refusal concerns the result.
    const QByteArray folder = QFile::encodeName(tree.root()) + "/odd\xfe";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    ASSERT_EQ(::symlink(folder.constData(), QFile::encodeName(tree.path(QStringLiteral("link"))).constData()), 0);

    const auto resolved = Files().resolvedPath(tree.path(QStringLiteral("link")));
    ASSERT_FALSE(resolved);
    EXPECT_EQ(resolved.error(), unusablePathError());

    // The counterpart: a link to a folder with a text name resolves, so links as such are not
    // refused. A failure would give an empty string here and fail the comparison.
    tree.folder(QStringLiteral("plain")).symlink(QStringLiteral("to-plain"), tree.path(QStringLiteral("plain")));
    EXPECT_EQ(Files().resolvedPath(tree.path(QStringLiteral("to-plain"))).valueOr({}),
              tree.path(QStringLiteral("plain")));
}

TEST(Files, WritesReadsAndRemovesThroughTextPaths)
{
    TreeBuilder tree;
    const Files files;
    const QString folder = tree.path(QString::fromUtf8("d\u00e9j\u00e0/vu"));
    const QString path = folder + QStringLiteral("/settings.json");
    // Neither "déjà" nor "vu" exists yet, so one call has to make both levels before the file can
    // be written.
    ASSERT_TRUE(files.makePath(folder));
    ASSERT_TRUE(files.writeAtomically(path, "{}"));
    EXPECT_EQ(files.readFile(path).valueOr({}), QByteArray("{}"));
    // The file holds two bytes and the limit is one: the read fails with EFBIG instead of
    // returning the first byte.
    const auto tooLarge = files.readFile(path, 1);
    ASSERT_FALSE(tooLarge);
    EXPECT_EQ(tooLarge.error().code, EFBIG);
    const auto status = files.status(path, false);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->type, EntryType::regular);
    EXPECT_EQ(status->size, 2);
    const auto times = files.entryTimes(path);
    ASSERT_TRUE(times);
    // The same inode from both calls shows that they describe the same file.
    EXPECT_EQ(times->inode, status->inode);
    ASSERT_TRUE(files.unlink(path));
    EXPECT_EQ(files.status(path, false).error().code, ENOENT);
}

TEST(Files, PathTextAndBytesRoundTripOrRefuse)
{
    EXPECT_EQ(pathBytes(QString::fromUtf8("/tmp/caf\u00e9")), QByteArray("/tmp/caf\xc3\xa9"));
    EXPECT_EQ(pathText(QByteArray("/tmp/caf\xc3\xa9")), QString::fromUtf8("/tmp/caf\u00e9"));
    EXPECT_EQ(pathBytes(QStringLiteral("/tmp/") + QChar(0xDC00)), std::nullopt);
    EXPECT_EQ(pathText(QByteArray("/tmp/\xff")), std::nullopt);
    // U+FFFD is also what a lenient decoder puts in place of a bad byte, so finding it in the text
    // cannot be the test for failure: ef bf bd is its proper encoding and is accepted, while the
    // lone ff above is not.
    EXPECT_EQ(pathText(QByteArray("/tmp/\xef\xbf\xbd")), QString::fromUtf8("/tmp/\ufffd")) << "a real U+FFFD";
}

// A folder skipped for its name was said to be "a folder here": shown with
// replacement characters, "caf\xE9" and "caf\xFF" would read alike.
TEST(Files, ANameThatIsNotUtf8IsWrittenWithItsOtherBytesEscaped)
{
    // Well-formed sequences stay as they are, and each byte outside one becomes \x and two capital
    // hex digits. Backslashes are doubled so that a name spelling out an escape stays distinct
    // from an escaped byte: the characters a\xE9 followed by the byte e9 give a\\xE9\xE9. A
    // malformed sequence is escaped byte by byte and takes nothing after it along: in e2 82 z the
    // first two are escaped and the z is kept.
    const struct {
        const char *name;
        QByteArray bytes;
        QString shown;
    } cases[] = {
        {"a Latin-1 letter", QByteArray("latin1-caf\xe9"), QStringLiteral("latin1-caf\\xE9")},
        {"another byte", QByteArray("latin1-caf\xff"), QStringLiteral("latin1-caf\\xFF")},
        {"valid letters kept beside one that is not", QByteArray("caf\xc3\xa9-\xe9"),
         QString::fromUtf8("caf\u00e9-\\xE9")},
        {"four bytes kept", QByteArray("\xf0\x9f\x98\x80\x80"), QString::fromUtf8("\U0001F600\\x80")},
        {"a real replacement character kept", QByteArray("\xef\xbf\xbd\xff"), QString::fromUtf8("\ufffd\\xFF")},
        {"a backslash doubled", QByteArray("a\\xE9\xe9"), QStringLiteral("a\\\\xE9\\xE9")},
        {"a line feed escaped", QByteArray("new\nline\xe9"), QStringLiteral("new\\x0Aline\\xE9")},
        {"a delete escaped", QByteArray("\x7f\xe9"), QStringLiteral("\\x7F\\xE9")},
        {"an overlong slash", QByteArray("\xc0\xaf"), QStringLiteral("\\xC0\\xAF")},
        {"an overlong three-byte form", QByteArray("\xe0\x80\xaf"), QStringLiteral("\\xE0\\x80\\xAF")},
        {"a surrogate", QByteArray("\xed\xa0\x80"), QStringLiteral("\\xED\\xA0\\x80")},
        {"beyond U+10FFFF", QByteArray("\xf4\x90\x80\x80"), QStringLiteral("\\xF4\\x90\\x80\\x80")},
        {"a sequence cut short at the end", QByteArray("ab\xe2\x82"), QStringLiteral("ab\\xE2\\x82")},
        {"a sequence cut short by a letter", QByteArray("\xe2\x82z"), QStringLiteral("\\xE2\\x82z")},
        {"a lone continuation byte", QByteArray("\x80"), QStringLiteral("\\x80")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(pathText(c.bytes)) << "each case is a name the scan skips";
        EXPECT_EQ(escapedNameText(c.bytes), c.shown);
    }
}
