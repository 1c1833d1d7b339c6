/*
 * Checks the wording that differs between macOS and Linux. Each word in both tables has to be set,
 * the Linux ones must not name parts found only on a Mac, and a few exact phrases are compared in
 * full. Both tables are read in any build; the last test alone depends on the system compiled for.
 */
#include "platform/platformwords.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace tarnel::platform;

namespace {

QStringList allWords(const PlatformWords &words)
{
    // Listed by hand, so a new word is checked only once it is added here. commandRemovedFigure is
    // left out because it is optional and has no value on Linux; it gets its own checks below.
    return {words.systemName,
            words.systemSubject,
            words.revealCommand,
            words.showCommand,
            words.inFileManager,
            words.fileManagerSubject,
            words.fileManagerReveal,
            words.theTrash,
            words.trashInFileManager,
            words.thisComputer,
            words.yourComputer,
            words.systemSettings,
            words.privacyAccess,
            words.exampleFolder,
            words.itemAccessDenied,
            words.downloadsItemAccessDenied,
            words.trashAccessDenied,
            words.downloadsTrashAccessDenied,
            words.developerLocationsCard,
            words.protectedExamples,
            words.usableScanRoot,
            words.applicationIdLabel};
}

} // namespace

TEST(PlatformWords, EveryWordIsSetAndOnlyTheMacTableNamesMacParts)
{
    // Also what only a Mac has: simulators, debug-symbol bundles, a sandbox
    // that grants access, application bundles.
    const QStringList macOnly{QStringLiteral("Finder"),
                              QStringLiteral("macOS"),
                              QStringLiteral("Mac"),
                              QStringLiteral("System Settings"),
                              QStringLiteral("Privacy & Security"),
                              QStringLiteral("simulator"),
                              QStringLiteral("dSYM"),
                              QStringLiteral("Access granted"),
                              QStringLiteral("Bundle"),
                              QStringLiteral("/Users/")};
    for (const QString &word : allWords(linuxWords())) {
        SCOPED_TRACE(word.toStdString());
        EXPECT_FALSE(word.isEmpty());
        // Case matters here: "Mac" does not match "macOS", so both are listed, and a harmless
        // "machine" passes. For the same reason "Bundle" finds the capitalised label but not
        // "bundle" within a sentence.
        for (const QString &name : macOnly)
            EXPECT_FALSE(word.contains(name));
    }
    for (const QString &word : allWords(macWords()))
        EXPECT_FALSE(word.isEmpty());
    EXPECT_EQ(macWords().revealCommand, QStringLiteral("Reveal in Finder"));
    EXPECT_EQ(macWords().thisComputer, QStringLiteral("this Mac"));
    EXPECT_EQ(macWords().exampleFolder, QStringLiteral("/Users/you/Work/ClientA"));
    EXPECT_EQ(linuxWords().exampleFolder, QStringLiteral("/home/you/Work/ClientA"));
    EXPECT_EQ(macWords().commandRemovedFigure, QStringLiteral("Command removed"));
    // Comparing with nullopt asks for no value at all; an empty string would fail.
    EXPECT_EQ(linuxWords().commandRemovedFigure, std::nullopt) << "no command removes anything off a Mac";
}

TEST(PlatformWords, TheBuildChoosesTheTableOfItsSystem)
{
#ifdef Q_OS_MACOS
    EXPECT_EQ(&platformWords(), &macWords());
#else
    EXPECT_EQ(&platformWords(), &linuxWords());
#endif
}
