#include "scan/readahead.h"

#include <gtest/gtest.h>

using tarnel::ArtefactType;
using tarnel::classifyEntry;
using tarnel::entersAt;
using tarnel::EntryAction;
using tarnel::ListedEntry;
using tarnel::ProjectScannerOptions;
using tarnel::platform::EntryType;

namespace {

struct EntryCase {
    const char *name;
    EntryType type;
    bool throughLink;
    const char *folder; // the listed folder's own name
    bool followSymlinks;
    bool includeHidden;
    EntryAction action;
    std::optional<ArtefactType> artefact;
};

} // namespace

// What discovery does with each kind of entry, from its name and type alone.
TEST(EntryClassifier, DecidesEveryEntryFromNameAndType)
{
    using A = EntryAction;
    const EntryCase cases[] = {
        // Files never matter, whatever their name.
        {"package.json", EntryType::regular, false, "app", false, false, A::skipNotFolder, {}},
        {"node_modules", EntryType::regular, false, "app", false, false, A::skipNotFolder, {}},
        {"socket", EntryType::other, false, "app", false, false, A::skipNotFolder, {}},
        // No type from the listing: read it first.
        {"node_modules", EntryType::unknown, false, "app", false, false, A::readType, {}},
        // Links: skipped unless followed; a followed link is judged by its target.
        {"node_modules", EntryType::symlink, false, "app", false, false, A::skipLink, {}},
        {"node_modules", EntryType::symlink, false, "app", true, false, A::followLink, {}},
        {"node_modules", EntryType::directory, true, "app", true, false, A::artefact, ArtefactType::nodeModules},
        {"src", EntryType::directory, true, "app", true, false, A::descend, {}},
        {"loop", EntryType::symlink, true, "app", true, false, A::skipLink, {}},
        // Folders.
        {"node_modules", EntryType::directory, false, "app", false, false, A::artefact, ArtefactType::nodeModules},
        {"Pods", EntryType::directory, false, "ios", false, false, A::artefact, ArtefactType::cocoapods},
        {"src", EntryType::directory, false, "app", false, false, A::descend, {}},
        {".git", EntryType::directory, false, "app", false, true, A::skipNeverDescend, {}},
        {"DerivedData", EntryType::directory, false, "app", false, false, A::skipNeverDescend, {}},
        // Hidden folders: entered only when asked, but hidden artefacts are
        // found either way.
        {".cache", EntryType::directory, false, "app", false, false, A::skipHidden, {}},
        {".cache", EntryType::directory, false, "app", false, true, A::descend, {}},
        {".venv", EntryType::directory, false, "app", false, false, A::artefact, ArtefactType::pythonVenv},
        // A name no path can name back.
        {"bad\xff", EntryType::directory, false, "app", false, false, A::skipUndecodableName, {}},
        {"caf\xc3\xa9", EntryType::directory, false, "app", false, false, A::descend, {}},
        // A rule that looks at the folder holding the entry.
        {"Build", EntryType::directory, false, "Carthage", false, false, A::artefact, ArtefactType::carthageBuild},
        {"Build", EntryType::directory, false, "app", false, false, A::descend, {}},
    };
    for (const EntryCase &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectScannerOptions options;
        options.followSymlinks = c.followSymlinks;
        options.includeHiddenFolders = c.includeHidden;
        const tarnel::EntryClass decided = classifyEntry(ListedEntry{QByteArrayView(c.name), c.type, c.throughLink},
                                                         QByteArrayView(c.folder), options);
        EXPECT_EQ(decided.action, c.action);
        EXPECT_EQ(decided.kind ? std::optional(decided.kind->type) : std::nullopt, c.artefact);
    }
}

TEST(EntryClassifier, EntersFoldersDownToTheDeepestListedLevel)
{
    ProjectScannerOptions options;
    options.maxDepth = 12;
    EXPECT_TRUE(entersAt(0, options));
    EXPECT_TRUE(entersAt(11, options));
    EXPECT_FALSE(entersAt(12, options)); // a folder at level 12 is listed, its sub-folders are not entered
}
