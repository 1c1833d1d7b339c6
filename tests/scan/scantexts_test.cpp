// The scan's sentences as they are shown: its phases, the issues and notes it
// writes, and what it says of simulator devices and Docker's counts.

#include "scan/scantexts.h"

#include <gtest/gtest.h>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

// Pairs the sentence a scantext function returned with the expected text as UTF-8 bytes. The
// functions run while the table is being built, so all of them have returned before the first row
// is compared.
struct TextCase {
    QString actual;
    const char *expected;
};

// Builds an item whose listed path and real location differ, the case realPlaceProtectionNote has
// a sentence for. The remaining fields keep their defaults.
ArtefactItem shownAt(const QString &path, const QString &realPath)
{
    ArtefactItem item;
    item.path = path;
    item.realPlace = RealPlace{realPath, {}};
    return item;
}

TEST(ScanTexts, everySentenceAsShown)
{
    // Names holding %1 catch a sentence built by filling in one value after another: the %1 inside
    // an inserted name would then be taken for the next place to fill. The backslash and hex
    // digits in the folder names are ordinary characters, not a raw byte. With five names all are
    // listed; with seven, five are listed and the rest become “2 more”.
    const TextCase cases[] = {
        {scantext::discoveringPhase(), "Discovering projects…"},
        {scantext::measuringPhase(), "Measuring artefacts…"},
        {scantext::recentlyChangedProjectNote(),
         "This project changed recently, so Tarnel leaves it out of the safe recommendation set."},
        {scantext::undecodableFoldersMessage({QStringLiteral("latin1-caf\\xE9")}),
         "A folder here has a name that is not valid UTF-8 (“latin1-caf\\xE9”); it was not scanned."},
        {scantext::undecodableFoldersMessage({QStringLiteral("a\\xFF"), QStringLiteral("%1\\xFF")}),
         "2 folders here have names that are not valid UTF-8 (“a\\xFF” and “%1\\xFF”); they were not scanned."},
        {scantext::undecodableFoldersMessage({u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}),
         "5 folders here have names that are not valid UTF-8 (“a”, “b”, “c”, “d” and “e”); they were not scanned."},
        {scantext::undecodableFoldersMessage({u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s}),
         "7 folders here have names that are not valid UTF-8 (“a”, “b”, “c”, “d”, “e” and 2 more); they were not "
         "scanned."},
        {scantext::dockerObjectCount(1), "1 object reported by Docker."},
        {scantext::dockerObjectCount(12), "12 objects reported by Docker."},
        {scantext::unavailableDeviceName(QStringLiteral("iPhone %1")), "iPhone %1 (unavailable)"},
        {scantext::unavailableDeviceReason(),
         "Simulator device whose runtime is no longer installed, so it can't be booted. Safe to remove."},
        {scantext::unavailableDeviceRebuildHint(QStringLiteral("A1B2")), "xcrun simctl delete A1B2"},
        {scantext::notADeviceIdentifier(QStringLiteral("%1-x")), "“%1-x” is not a simulator device identifier."},
        {scantext::folderInTrashMessage(),
         "This folder lies in a Trash: what it holds was thrown away already, so it was not scanned."},
        {scantext::realPlaceProtectionNote(shownAt(u"/home/me/.cache/pip"_s, u"/mnt/disk/backup/dot-cache/pip"_s))
             .value_or(QString()),
         "This folder really lies at “/mnt/disk/backup/dot-cache/pip”, a protected place, so Tarnel never moves it "
         "to Trash."},
    };
    // EXPECT lets the later rows run after a mismatch, and the expected sentence in the message
    // tells which row failed.
    for (const TextCase &row : cases)
        EXPECT_EQ(row.actual, QString::fromUtf8(row.expected)) << row.expected;
}

} // namespace
