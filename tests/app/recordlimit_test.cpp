#include "app/cleanrecordfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarnel;

namespace {

// A record of one item whose path is `length` bytes long: its file grows by
// one byte per byte of the path.
CleanOperationRecord recordWithPathOf(qint64 length)
{
    CleanOperationRecord record;
    record.id = QUuid::fromString(QStringLiteral("{0b7d1c2e-3f40-4a5b-8c6d-7e8f90a1b2c3}"));
    record.timestamp = QDateTime(QDate(2025, 3, 1), QTime(9, 0, 0), Qt::UTC);
    record.items.append(CleanOperationRecord::Item{QLatin1Char('/') + QString(qsizetype(length - 1), QLatin1Char('p')),
                                                   QStringLiteral("node_modules"), QStringLiteral("nodeModules"),
                                                   std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                   QStringLiteral("movedToTrash"), std::nullopt, std::nullopt});
    record.movedCount = 1;
    return record;
}

QStringList recordFilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

// A clean record is never written larger than the history reads: a record
// of exactly the limit is written and listed, one byte more is refused a
// file with a reason; and a file one byte over the limit it is read under
// is listed as an issue and left where it is.
TEST(RecordLimitTest, ARecordOfExactlyTheLimitIsWrittenAndListedAndOneByteMoreIsRefused)
{
    const CleanOperationRecord record = recordWithPathOf(500);
    const qint64 size = encodeCleanRecord(record).size();
    struct Case {
        qint64 limit;
        bool fits;
    };
    for (const Case c : {Case{size - 1, false}, Case{size, true}, Case{size + 1, true}}) {
        SCOPED_TRACE(c.limit - size);
        QTemporaryDir temporary;
        const QString folder = temporary.path() + QStringLiteral("/records");
        const CleanRecordFiles files(platform::posixFileSystem(), folder, c.limit);

        const Result<QString> saved = files.saveRecord(record);

        const Result<CleanHistoryPage> page = files.loadHistory(0, 50);
        ASSERT_TRUE(page) << page.error().toStdString();
        if (!c.fits) {
            ASSERT_FALSE(saved);
            EXPECT_TRUE(saved.error().contains(QStringLiteral("The record would be larger than %1 bytes, more than "
                                                              "the history could read back")
                                                   .arg(c.limit)))
                << saved.error().toStdString();
            EXPECT_EQ(recordFilesIn(folder), QStringList());
            EXPECT_TRUE(page->entries.isEmpty());
            continue;
        }
        ASSERT_TRUE(saved) << saved.error().toStdString();
        EXPECT_EQ(QFile(*saved).size(), size);
        EXPECT_TRUE(page->issues.isEmpty());
        ASSERT_EQ(page->entries.size(), 1);
        EXPECT_EQ(page->entries.constFirst().record, record);

        // Read under a limit one byte under its size, the same file is an
        // issue of the page, and stays.
        const CleanRecordFiles tighter(platform::posixFileSystem(), folder, size - 1);
        const Result<CleanHistoryPage> refused = tighter.loadHistory(0, 50);
        ASSERT_TRUE(refused) << refused.error().toStdString();
        EXPECT_TRUE(refused->entries.isEmpty());
        ASSERT_EQ(refused->issues.size(), 1);
        EXPECT_EQ(QFile(*saved).size(), size);
    }
}
