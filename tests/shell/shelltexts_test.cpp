// The shell's own sentences as they are shown, a name or path holding "%1"
// passed through untouched.

#include "shell/instancetexts.h"
#include "shell/shelltexts.h"

#include <gtest/gtest.h>

using namespace tarnel;

namespace {

// One sentence as the shell builds it, beside the text it must equal.
struct TextCase {
    QString actual;
    // UTF-8 bytes, since one row holds an ellipsis character; the loop decodes them to compare and
    // streams them as they are to name a failing row.
    const char *expected;
};

TEST(ShellTexts, everySentenceAsShown)
{
    // Catches chained QString::arg calls: filling "%1: %2" with this path and then "No space %2"
    // would put the reason into the path's own %1, giving "/r/No space %2 x.json: %2".
    const QString path = QStringLiteral("/r/%1 x.json");
    // An empty failure reason yields the general "Update failed"; any other is expected back
    // alone, without a prefix.
    const TextCase cases[] = {
        {shelltext::updateSummary(orv::ORVAppUpdateState::updateAvailable(QStringLiteral("1.4.2"))),
         "Update available 1.4.2"},
        {shelltext::updateSummary(orv::ORVAppUpdateState::idle()), "Updates idle"},
        {shelltext::updateFailure(QString()), "Update failed"},
        {shelltext::updateFailure(QStringLiteral("Timed out %1")), "Timed out %1"},
        {shelltext::supportMenuTitle(QStringLiteral("Tarnel")), "Tarnel Support"},
        {shelltext::aboutMenuTitle(QStringLiteral("Tarnel")), "About Tarnel"},
        {shelltext::checkForUpdatesTitle(), "Check for Updates…"},
        {shelltext::folderPanelNameLabel(), "Folder:"},
        {shelltext::sidebarAccessibleName(), "Tarnel sidebar"},
        {shelltext::selectedSectionDescription(), "Selected"},
        {shelltext::fileMenuTitle(), "File"},
        {shelltext::quitActionTitle(), "Quit"},
        {shelltext::exportNameFilter(), "JSON files (*.json)"},
        {shelltext::unwritableFileName(path), "The file name cannot be written on this system: /r/%1 x.json"},
        {shelltext::exportNotWritten(path, QStringLiteral("No space %2")), "Could not write /r/%1 x.json: No space %2"},
        {unnamedUserText(1001), "user 1001"},
    };
    for (const TextCase &row : cases)
        EXPECT_EQ(row.actual, QString::fromUtf8(row.expected)) << row.expected;
    // Only the opening words are pinned, so the rest of the note can change without failing here.
    EXPECT_TRUE(shelltext::originNote().startsWith(QStringLiteral("A tarn is the small, still lake")));
}

} // namespace
