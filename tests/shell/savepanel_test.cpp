/*
 * Checks the export panel's setup and the writing of an export file, without showing a panel. The
 * writes go to a temporary tree, first through the real file system and then through one that
 * fails at a chosen point with a chosen errno. After a write the tests look both at the returned
 * Result and at what is on disk, since an error must not cost the user the earlier file.
 */
#include "shell/savepanel.h"

#include "support/faultyfilesystem.h"
#include "support/treebuilder.h"

#include <QDir>
#include <QFileDialog>

#include <gtest/gtest.h>

#include <cerrno>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

// A non-zero answer is an errno and fails the test, but the helper still returns whatever bytes it
// has.
QByteArray contentsOf(const QString &path)
{
    QByteArray bytes;
    EXPECT_EQ(platform::posixFileSystem().readFile(QFile::encodeName(path), bytes), 0);
    return bytes;
}

TEST(SavePanel, AsksForAJsonFileWithTheSuggestedName)
{
    const std::unique_ptr<QFileDialog> panel = makeSavePanel(u"tarnel-clean-report.json"_s, DialogFolders());
    EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(panel->fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(panel->defaultSuffix(), u"json"_s);
    EXPECT_EQ(panel->nameFilters(), QStringList{u"JSON files (*.json)"_s});
    EXPECT_TRUE(panel->windowModality() != Qt::NonModal);
    EXPECT_FALSE(panel->isVisible()) << "built, not shown";
}

TEST(SavePanel, WritesTheBytesAndReplacesAnEarlierFileWhole)
{
    tarnel::testing::TreeBuilder tree;
    // 28 bytes are replaced by 2, so a write over the old file without truncating it would leave a
    // tail and fail the comparison below.
    tree.file(u"report.json"_s, QByteArray("old contents that are longer"));
    const QString path = tree.path(u"report.json"_s);
    const Result<std::optional<QString>> written = writeExportFile(path, QByteArray("{}"));
    ASSERT_TRUE(written.hasValue());
    EXPECT_EQ(written.value(), std::optional<QString>(path));
    EXPECT_EQ(contentsOf(path), QByteArray("{}"));
}

TEST(SavePanel, AFailedWriteIsAnErrorNamingThePathAndKeepsTheEarlierFile)
{
    tarnel::testing::TreeBuilder tree;
    tree.file(u"report.json"_s, QByteArray("earlier"));
    const QString path = tree.path(u"report.json"_s);
    tarnel::testing::FaultyFileSystem fileSystem;
    fileSystem.fail(tarnel::testing::FaultyFileSystem::Operation::write, path, ENOSPC);
    const Result<std::optional<QString>> written = writeExportFile(path, QByteArray("{}"), fileSystem);
    ASSERT_FALSE(written.hasValue());
    EXPECT_TRUE(written.error().contains(path)) << written.error().toStdString();
    EXPECT_EQ(contentsOf(path), QByteArray("earlier"));
}

TEST(SavePanel, EachStepOfTheAtomicWriteFailingIsAnErrorAndNoneBeforeTheRenameTouchesTheEarlierFile)
{
    using Step = platform::PosixFileSystem::AtomicWriteStep;
    struct Case {
        Step step;
        int error;
    };
    // The steps stand in the order of the write. The errors differ from one another, so the text
    // check below shows that the failing step's own error was reported.
    const Case cases[] = {{Step::create, EACCES}, {Step::write, ENOSPC}, {Step::sync, EIO},
                          {Step::link, EDQUOT},   {Step::rename, EBUSY}, {Step::syncFolder, EROFS}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.step));
        tarnel::testing::TreeBuilder tree;
        tree.file(u"report.json"_s, QByteArray("earlier"));
        const QString path = tree.path(u"report.json"_s);
        tarnel::testing::FaultyFileSystem fileSystem;
        fileSystem.failAtomicWriteStep(c.step, path, c.error);
        const Result<std::optional<QString>> written = writeExportFile(path, QByteArray("{}"), fileSystem);
        // A step that was not reached injected no error, so the failure checks below would not
        // apply.
        if (!fileSystem.reachedAtomicWriteStep(c.step)) {
            EXPECT_EQ(c.step, Step::link) << "only a file system without unnamed files has no link step";
            continue;
        }
        ASSERT_FALSE(written.hasValue());
        EXPECT_TRUE(written.error().contains(platform::fileErrorText(c.error))) << written.error().toStdString();
        // The folder is synced after the rename, so at that point the new contents are already in
        // place: the write reports an error, yet the file reads "{}". A failure at an earlier step
        // leaves "earlier".
        EXPECT_EQ(contentsOf(path), QByteArray(c.step == Step::syncFolder ? "{}" : "earlier"));
        // Hidden files are listed too, so a temporary file left behind under a dotted name would
        // show up here.
        EXPECT_EQ(QDir(tree.root()).entryList(QDir::Files | QDir::Hidden), QStringList{u"report.json"_s});
    }
}

TEST(SavePanel, ANameTheFileSystemCannotHoldIsRefused)
{
    // A lone surrogate does not survive the trip to bytes and back.
    const QString path = u"/tmp/report-"_s + QChar(0xD800) + u".json"_s;
    const Result<std::optional<QString>> written = writeExportFile(path, QByteArray("{}"));
    EXPECT_FALSE(written.hasValue());
}

} // namespace
