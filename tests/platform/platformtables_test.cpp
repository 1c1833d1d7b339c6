/*
 * Checks the fixed tables that describe macOS and Linux: which developer categories are offered,
 * how they are worded, and which download extensions, copy markers and sample home belong to each
 * system. Both tables can be reached in any build, so one run checks the two of them; only the
 * choice made by platformTables() depends on the system compiled for.
 */
#include "platform/platformtables.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace tarnel::platform;

namespace {

// The pointers lead into the table passed in, which must outlive the list. The members are listed
// by hand, so a new category is checked only once it is added here.
QList<const DeveloperCategory *> allCategories(const DeveloperCategories &categories)
{
    return {&categories.xcode,        &categories.swiftPM,    &categories.packageManagerCaches,
            &categories.systemCaches, &categories.simulators, &categories.docker};
}

} // namespace

TEST(PlatformTables, AMacOffersEveryDeveloperCategoryAndLinuxOnlyThoseThatCanExistThere)
{
    for (const DeveloperCategory *category : allCategories(macTables().developerCategories)) {
        SCOPED_TRACE(category->title);
        EXPECT_TRUE(category->offered);
    }
    const DeveloperCategories &linuxTable = linuxTables().developerCategories;
    EXPECT_FALSE(linuxTable.xcode.offered);
    EXPECT_FALSE(linuxTable.simulators.offered);
    // Swift and Homebrew run on Linux too and keep their caches in ~/.cache.
    EXPECT_TRUE(linuxTable.swiftPM.offered);
    EXPECT_TRUE(linuxTable.systemCaches.offered);
    EXPECT_TRUE(linuxTable.packageManagerCaches.offered);
    EXPECT_TRUE(linuxTable.docker.offered);

    const QStringList macOnly{QStringLiteral("Xcode"),     QStringLiteral("simctl"),
                              QStringLiteral("Simulator"), QStringLiteral("DiagnosticReports"),
                              QStringLiteral("macOS"),     QStringLiteral("metadata")};
    for (const PlatformTables *tables : {&macTables(), &linuxTables()}) {
        for (const DeveloperCategory *category : allCategories(tables->developerCategories)) {
            // A category that is not offered may keep any text, so the Linux table can still hold
            // one whose title names a Mac part.
            if (!category->offered)
                continue;
            const QStringList texts{QString::fromUtf8(category->title), QString::fromUtf8(category->detail),
                                    QString::fromUtf8(category->shortTitle)};
            for (const QString &text : texts) {
                SCOPED_TRACE(text.toStdString());
                EXPECT_FALSE(text.isEmpty());
                // Tables are told apart by address. The Mac texts only have to be non-empty, since
                // the words below are allowed there.
                if (tables != &linuxTables())
                    continue;
                // Case is ignored, so "Metadata" in a sentence is caught as well as "metadata".
                for (const QString &word : macOnly)
                    EXPECT_FALSE(text.contains(word, Qt::CaseInsensitive));
            }
        }
    }
}

TEST(PlatformTables, DownloadsTablesAndSampleHomes)
{
    EXPECT_EQ(macTables().downloads.installerExtensions,
              (QStringList{QStringLiteral("dmg"), QStringLiteral("pkg"), QStringLiteral("xip")}));
    for (const QString &extension :
         {QStringLiteral("deb"), QStringLiteral("rpm"), QStringLiteral("appimage"), QStringLiteral("flatpak"),
          QStringLiteral("flatpakref"), QStringLiteral("snap"), QStringLiteral("run")}) {
        // Only membership is checked, so the Linux list may hold more than these, while the Mac
        // list above must match exactly, order included.
        EXPECT_TRUE(linuxTables().downloads.installerExtensions.contains(extension)) << extension.toStdString();
        EXPECT_FALSE(macTables().downloads.installerExtensions.contains(extension)) << extension.toStdString();
    }
    for (const PlatformTables *tables : {&macTables(), &linuxTables()}) {
        for (const QString &extension : tables->downloads.installerExtensions)
            EXPECT_EQ(extension, extension.toLower());
        // An invalid QRegularExpression matches nothing and throws nothing, so a mistyped pattern
        // would otherwise go unnoticed.
        for (const QRegularExpression &marker : tables->downloads.copyMarkers)
            EXPECT_TRUE(marker.isValid()) << marker.pattern().toStdString();
    }
    EXPECT_EQ(macTables().sampleHome, QStringLiteral("/Users/dev"));
    EXPECT_EQ(linuxTables().sampleHome, QStringLiteral("/home/dev"));
#ifdef Q_OS_MACOS
    // Comparing addresses shows that the very same table is returned, not one with equal contents.
    EXPECT_EQ(&platformTables(), &macTables());
#else
    EXPECT_EQ(&platformTables(), &linuxTables());
#endif
}
