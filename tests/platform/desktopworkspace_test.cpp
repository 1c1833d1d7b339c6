/*
 * Checks how items are shown in a file manager, how folders are opened and how the home trash is
 * found, without a desktop. Recorder supplies the workspace's two callbacks: a test sets the
 * answers they give, calls the workspace, then reads which URLs arrived. The files and folders are
 * real ones in temporary trees, since the results depend on what exists on disk.
 */
#include "platform/gui/desktopworkspace.h"

#include "support/fakehome.h"
#include "support/treebuilder.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace tarnel::platform;
using tarnel::testing::FakeHome;
using tarnel::testing::TreeBuilder;

namespace {

struct Recorder {
    QList<QStringList> shown;
    QList<QUrl> opened;
    bool fileManagerAnswers = true;
    bool folderOpens = true;

    // The callbacks hold this recorder by pointer, so it must outlive the workspace. They read the
    // flags when called, and each workspace made here adds to the same two lists.
    DesktopWorkspace workspace()
    {
        return DesktopWorkspace(
            [this](const QStringList &urls) {
                shown.append(urls);
                return fileManagerAnswers;
            },
            [this](const QUrl &url) {
                opened.append(url);
                return folderOpens;
            });
    }
};

} // namespace

TEST(DesktopWorkspace, ShowsLocalItemsSelectedAndFallsBackToTheirFolders)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("a b/one.txt")).file(QStringLiteral("a b/two.txt"));
    Recorder recorder;
    // Only the first two are absolute local paths; the other two must be dropped without spoiling
    // the request.
    const QStringList paths{tree.path(QStringLiteral("a b/one.txt")), tree.path(QStringLiteral("a b/two.txt")),
                            QStringLiteral("relative/path"), QStringLiteral("https://example.com/x")};

    EXPECT_TRUE(recorder.workspace().selectItems(paths));
    ASSERT_EQ(recorder.shown.size(), 1);
    EXPECT_EQ(recorder.shown[0], (QStringList{QUrl::fromLocalFile(paths[0]).toString(QUrl::FullyEncoded),
                                              QUrl::fromLocalFile(paths[1]).toString(QUrl::FullyEncoded)}));
    EXPECT_TRUE(recorder.shown[0][0].contains(QStringLiteral("a%20b")));
    EXPECT_TRUE(recorder.opened.isEmpty());

    recorder.fileManagerAnswers = false;
    EXPECT_TRUE(recorder.workspace().selectItems(paths));
    // Both files lie in "a b", so the fallback opens that folder once, not once for each file.
    EXPECT_EQ(recorder.opened, QList<QUrl>{QUrl::fromLocalFile(tree.path(QStringLiteral("a b")))});
}

// Without a file manager the desktop's open call fails; that was dropped, so
// "Show in File Manager" did nothing and said nothing.
TEST(DesktopWorkspace, SaysWhenNothingCouldBeShown)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("gone/one.txt"));
    Recorder recorder;
    recorder.fileManagerAnswers = false;
    recorder.folderOpens = false;
    EXPECT_FALSE(recorder.workspace().selectItems({tree.path(QStringLiteral("gone/one.txt"))}));
    EXPECT_FALSE(recorder.workspace().openFolder(tree.root()));
    // One attempt is the fallback to the folder "gone", the other is the direct call on the root.
    EXPECT_EQ(recorder.opened.size(), 2) << "each was tried";

    Recorder answering;
    // Folders would open here, so each false below comes from the path given and not from the
    // desktop's answer.
    answering.fileManagerAnswers = false;
    EXPECT_FALSE(answering.workspace().selectItems({QStringLiteral("relative/path")})) << "nothing showable";
    EXPECT_FALSE(answering.workspace().openFolder(tree.path(QStringLiteral("gone/one.txt")))) << "a file";
    EXPECT_FALSE(answering.workspace().openFolder(tree.path(QStringLiteral("missing"))));
}

TEST(DesktopWorkspace, NeverOpensAFile)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("script.sh"));
    Recorder recorder;
    EXPECT_FALSE(recorder.workspace().openFolder(tree.path(QStringLiteral("script.sh"))));
    EXPECT_FALSE(recorder.workspace().openFolder(QStringLiteral("relative")));
    // Both refusals must come before the callback: a script handed to the desktop might be run.
    EXPECT_TRUE(recorder.opened.isEmpty());
    EXPECT_TRUE(recorder.workspace().openFolder(tree.root()));
    EXPECT_EQ(recorder.opened, QList<QUrl>{QUrl::fromLocalFile(tree.root())});
}

TEST(DesktopWorkspace, FindsTheHomeTrashWithoutCreatingIt)
{
    FakeHome home;
    Recorder recorder;
    EXPECT_EQ(recorder.workspace().trashFolder(), std::nullopt);
    EXPECT_FALSE(QDir(home.path() + QStringLiteral("/.local/share/Trash")).exists());
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral(".local/share/Trash/files")));
    EXPECT_EQ(recorder.workspace().trashFolder(), home.path() + QStringLiteral("/.local/share/Trash/files"));
}
