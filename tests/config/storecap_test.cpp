#include "config/ignorerulestore.h"
#include "filebytes.h"
#include "support/treebuilder.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace tarnel;
using tarnel::testing::fileBytes;
using tarnel::testing::TreeBuilder;
using tarnel::testing::writeFileBytes;
using Kind = IgnoreRule::Kind;

namespace {

// What the settings and the ignore rules each read and write at most.
constexpr qint64 storeCap = qint64(16) * 1024 * 1024;

const QDateTime ruleCreated(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);

// A rule whose file grows by exactly one byte per character of its value.
IgnoreRule ruleOfLength(qint64 length)
{
    return IgnoreRule(Kind::pathPattern, QString(qsizetype(length), QLatin1Char('x')), std::nullopt, ruleCreated);
}

const IgnoreRule smallRule(Kind::artefactType, QStringLiteral("nodeModules"), std::nullopt, ruleCreated);

// A file holding the small rule, to which the long rule is then added.
void startFile(const QString &path)
{
    IgnoreRuleStore store(path);
    store.add(smallRule);
    ASSERT_FALSE(store.persistenceErrorMessage());
}

} // namespace

// The settings and the ignore rules share one cap for reading and writing:
// a file pretty-printed up to the cap, compact when only that fits, refused
// beyond, and every file written is read back whole. Each side of both
// forms: one byte under the cap, exactly at it, one over.
TEST(StoreCapTest, AStoreWritesUpToExactlyItsCapInEitherFormReadsEachBackAndRefusesOneByteMore)
{
    // The sizes of both forms for one length of the long rule; each grows by
    // one byte per character.
    TreeBuilder measuring;
    const QString measured = measuring.path(QStringLiteral("ignore-rules.json"));
    startFile(measured);
    constexpr qint64 measuredLength = 1000;
    {
        IgnoreRuleStore store(measured);
        store.add(ruleOfLength(measuredLength));
        ASSERT_FALSE(store.persistenceErrorMessage());
    }
    const QByteArray pretty = fileBytes(measured).value();
    const qint64 prettyBase = pretty.size() - measuredLength;
    const qint64 compactBase = QJsonDocument::fromJson(pretty).toJson(QJsonDocument::Compact).size() - measuredLength;
    ASSERT_GT(prettyBase, compactBase);

    struct Case {
        const char *name;
        qint64 length;
        qint64 written; // the file's size afterwards; 0: refused
    };
    const Case cases[] = {
        {"pretty, one byte under the cap", storeCap - 1 - prettyBase, storeCap - 1},
        {"pretty, exactly the cap", storeCap - prettyBase, storeCap},
        {"pretty one byte over the cap: compact", storeCap + 1 - prettyBase, storeCap + 1 - prettyBase + compactBase},
        {"compact, one byte under the cap", storeCap - 1 - compactBase, storeCap - 1},
        {"compact, exactly the cap", storeCap - compactBase, storeCap},
        {"compact, one byte over the cap: refused", storeCap + 1 - compactBase, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder tree;
        const QString path = tree.path(QStringLiteral("ignore-rules.json"));
        startFile(path);
        const QByteArray before = fileBytes(path).value();

        IgnoreRuleStore store(path);
        store.add(ruleOfLength(c.length));

        if (c.written == 0) {
            ASSERT_TRUE(store.persistenceErrorMessage());
            EXPECT_TRUE(store.persistenceErrorMessage()->contains(QStringLiteral("larger than 16 MiB")))
                << store.persistenceErrorMessage()->toStdString();
            EXPECT_EQ(fileBytes(path), before);
            continue;
        }
        ASSERT_FALSE(store.persistenceErrorMessage()) << store.persistenceErrorMessage()->toStdString();
        EXPECT_EQ(fileBytes(path).value_or(QByteArray()).size(), c.written);
        const IgnoreRuleStore reloaded(path);
        EXPECT_FALSE(reloaded.hasLoadFailure()) << reloaded.persistenceErrorMessage().value_or(QString()).toStdString();
        ASSERT_EQ(reloaded.rules().size(), 2);
        EXPECT_EQ(reloaded.rules().at(0).value().size() + reloaded.rules().at(1).value().size(),
                  c.length + smallRule.value().size());

        // The same file one byte longer is more than any store reads: it is
        // refused and kept as it was.
        if (c.written == storeCap) {
            writeFileBytes(path, *fileBytes(path) + ' ');
            const IgnoreRuleStore over(path);
            EXPECT_TRUE(over.hasLoadFailure());
            EXPECT_TRUE(over.persistenceErrorMessage().value_or(QString()).contains(
                QString::fromLocal8Bit(std::strerror(EFBIG))))
                << over.persistenceErrorMessage().value_or(QString()).toStdString();
            EXPECT_EQ(fileBytes(path).value_or(QByteArray()).size(), storeCap + 1);
        }
    }
}
