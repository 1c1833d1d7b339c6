/*
 * Checks DockerAdapter in two halves. The static half turns Docker's text into sizes, count notes
 * and items and starts no process: makeItems reads lines of JSON and gives items that carry such
 * sizes and notes. The other half locates and runs a client, for which the tests write fake
 * executables into a temporary folder. A fake has to be written before the adapter looks for it,
 * and it records the arguments of its calls, so a test can tell whether it was started and with
 * what.
 */
#include "scan/dockeradapter.h"

#include "support/fakeexecutable.h"
#include "support/waituntil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace tarnel;
using tarnel::testing::FakeBehaviour;
using tarnel::testing::recordedCalls;
using tarnel::testing::writeFakeExecutable;

namespace {

const QString versionCall = QStringLiteral("version --format {{.Server.Version}}");
// Passed to run as one single argument, spaces included, in tests where it does not matter what
// the client is asked.
const QString dfCall = QStringLiteral("system df --format {{json .}}");

// Gives each test a temporary folder of its own, so fakes and their recorded calls do not carry
// over to the next test.
class DockerAdapterTest : public ::testing::Test {
protected:
    QString toolPath() const { return m_dir.filePath(QStringLiteral("bin/docker")); }
    // The one candidate is the fake's path and the env path is empty, so there is no second way to
    // a client.
    DockerAdapter adapterWithTool() const { return DockerAdapter(platform::DockerToolPaths{{toolPath()}, QString()}); }
    QTemporaryDir m_dir;
};

} // namespace

TEST(DockerSizes, ParseTheReclaimableTexts)
{
    struct Case {
        const char *text;
        std::optional<qint64> bytes;
    };
    // Units are decimal: "2.5kB" is 2.5 × 1000 = 2500, and a bare number is bytes. Digits on one
    // side of the point are enough (".5GB", "7.B"), but a point alone is not. Binary units, a
    // decimal comma and digits other than ASCII ones give no size. 9PB is 9 × 10^15 and fits a
    // signed 64-bit number, whereas 9000000PB is 9 × 10^21 and does not.
    const Case cases[] = {
        {"1.2GB ", 1200000000},
        {"4.1GB", 4099999999}, // the double product, truncated
        {"2.5kB", 2500},
        {"3.4 GB", 3400000000},
        {"12", 12},
        {".5GB", 500000000},
        {"0B", 0},
        {"7.B", 7},
        {"1GiB", std::nullopt},
        {"1,5GB", std::nullopt},
        {"45%)", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"1.2.3GB", std::nullopt},
        {".GB", std::nullopt},
        {"\xc2\xb2GB", std::nullopt},          // a superscript two is numeric but no C-locale digit
        {"\xd9\xa3MB", std::nullopt},          // an Arabic-Indic digit
        {"9223372036854775807", std::nullopt}, // rounds to 2^63 as a double
        {"9000000PB", std::nullopt},           // beyond the signed 64-bit range
        {"9PB", 9000000000000000},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DockerAdapter::parseSize(QString::fromUtf8(c.text)), c.bytes) << c.text;
    }
}

TEST(DockerSizes, HugeNumbersGiveNoSizeInsteadOfUndefinedConversion)
{
    // 400 nines lie beyond the largest double, about 1.8 × 10^308. Converting a floating-point
    // value that does not fit into an integer is undefined in C++, so the range has to be checked
    // before the conversion. In makeItems such a row is dropped instead of giving an item without
    // a size.
    const QString huge = QString(400, QLatin1Char('9')) + QStringLiteral("PB");
    EXPECT_EQ(DockerAdapter::parseSize(huge), std::nullopt);
    EXPECT_TRUE(
        DockerAdapter::makeItems(QStringLiteral(R"({"Type":"Images","Reclaimable":"%1"})").arg(huge)).isEmpty());
}

TEST(DockerSizes, CountNotes)
{
    struct Case {
        std::optional<QString> text;
        std::optional<QString> note;
    };
    // A leading plus is accepted and left out of the note, but a leading space is refused. Zero
    // and negative counts give no note, and neither does twenty nines, which overflows 64 bits.
    // Exactly one object takes the singular.
    const Case cases[] = {
        {QStringLiteral("12"), QStringLiteral("12 objects reported by Docker.")},
        {QStringLiteral("1"), QStringLiteral("1 object reported by Docker.")},
        {QStringLiteral("+3"), QStringLiteral("3 objects reported by Docker.")},
        {QStringLiteral("0"), std::nullopt},
        {QStringLiteral("-3"), std::nullopt},
        {QStringLiteral(" 5"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {std::nullopt, std::nullopt},
        {QStringLiteral("99999999999999999999"), std::nullopt},
        {QStringLiteral("1.0"), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DockerAdapter::countNote(c.text), c.note) << c.text.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(DockerItems, RowsBecomeInspectionOnlyItems)
{
    // Rows end at CRLF, LF, U+2028, U+0085, a vertical tab or a form feed, and spaces around a row
    // are ignored. Twelve rows leave four items: the second volumes row repeats a kind, the 0B row
    // gives nothing, and the rest have an unknown or wrongly cased type, no Reclaimable text, or
    // are no JSON object. The 0B row does not use up its kind, so the 800MB row after it still
    // gives the build cache item.
    const QString text = QStringLiteral(
        "{\"Type\":\"Images\",\"TotalCount\":\"12\",\"Active\":\"3\",\"Size\":\"2.6GB\",\"Reclaimable\":\"1.2GB (45%)\",\"Extra\":1}\r\n"
        "{\"Type\":\"Containers\",\"TotalCount\":\"1\",\"Reclaimable\":\"2.5kB\"}\n"
        "\n"
        "  {\"Type\":\"Local Volumes\",\"Reclaimable\":\"3.4 GB\"}  \u2028"
        "{\"Type\":\"Volumes\",\"Reclaimable\":\"12\"}\u0085"
        "{\"Type\":\"Build Cache\",\"TotalCount\":null,\"Reclaimable\":\"0B\"}\x0b"
        "{\"Type\":\"Build Cache\",\"Reclaimable\":\"800MB\"}\x0c"
        "{\"Type\":\"images\",\"Reclaimable\":\"1GB\"}\n"
        "{\"Type\":\"Networks\",\"Reclaimable\":\"1GB\"}\n"
        "{\"Type\":\"Images\"}\n"
        "{\"Type\":\"Images\",\"Reclaimable\":5}\n"
        "not json\n"
        "[\"Images\"]\n");
    const QList<ArtefactItem> items = DockerAdapter::makeItems(text);
    ASSERT_EQ(items.size(), 4);

    const ArtefactItem &images = items.at(0);
    // The path is built from the row's kind and names no file on disk.
    EXPECT_EQ(images.path, QStringLiteral("docker://local/images"));
    EXPECT_EQ(images.displayName, QStringLiteral("Docker images"));
    EXPECT_EQ(images.ecosystem, EcosystemCategory::docker);
    EXPECT_EQ(images.artefactType, ArtefactType::dockerImage);
    // Read from "1.2GB (45%)": the bracketed share is left out, and the size comes from
    // Reclaimable, not from the 2.6GB in Size.
    EXPECT_EQ(images.sizeBytes, 1200000000);
    EXPECT_EQ(images.measurementStatus, MeasurementStatus::calculated);
    EXPECT_EQ(images.safetyLevel, SafetyLevel::reviewFirst);
    EXPECT_EQ(images.riskNote, QStringLiteral("12 objects reported by Docker."));
    EXPECT_FALSE(images.project.has_value());
    EXPECT_FALSE(images.rebuildHint.has_value());
    EXPECT_FALSE(images.isSelectedByDefault);
    EXPECT_FALSE(images.isProtectedByRule);
    EXPECT_FALSE(images.id.isNull());

    EXPECT_EQ(items.at(1).path, QStringLiteral("docker://local/containers"));
    EXPECT_EQ(items.at(1).sizeBytes, 2500);
    EXPECT_EQ(items.at(1).riskNote, QStringLiteral("1 object reported by Docker."));

    // Both names of the volumes row are one kind; the first row gives the item.
    EXPECT_EQ(items.at(2).path, QStringLiteral("docker://local/volumes"));
    // Volumes can hold data that no rebuild brings back, so they are protected, unlike the other
    // three kinds.
    EXPECT_EQ(items.at(2).safetyLevel, SafetyLevel::protected_);
    EXPECT_TRUE(items.at(2).isProtectedByRule);
    EXPECT_EQ(items.at(2).artefactType, ArtefactType::dockerVolume);
    EXPECT_EQ(items.at(2).sizeBytes, 3400000000);

    EXPECT_EQ(items.at(3).path, QStringLiteral("docker://local/build-cache"));
    EXPECT_EQ(items.at(3).safetyLevel, SafetyLevel::rebuildableButCostly);
    EXPECT_EQ(items.at(3).sizeBytes, 800000000);
    // Items need ids of their own even when they come from the same text.
    EXPECT_NE(items.at(0).id, items.at(1).id);
}

TEST(DockerItems, RepeatedRowsOfOneKindNoLongerCountTheSameBytesAgain)
{
    // Three equal rows and a larger one, all images: the first alone counts, so the size is 1GB
    // and neither the sum of 10GB nor the largest, 7GB. "Volumes" and "Local Volumes" share one
    // kind, so the 2GB of the earlier row stands.
    QString text;
    for (int i = 0; i < 3; ++i)
        text += QStringLiteral("{\"Type\":\"Images\",\"Reclaimable\":\"1GB\"}\n");
    text += QStringLiteral("{\"Type\":\"Images\",\"Reclaimable\":\"7GB\"}\n"
                           "{\"Type\":\"Volumes\",\"Reclaimable\":\"2GB\"}\n"
                           "{\"Type\":\"Local Volumes\",\"Reclaimable\":\"5GB\"}\n");
    // The sizes rise from 1MB to 20000MB, so keeping the last or the largest row instead of the
    // first would show.
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("{\"Type\":\"Containers\",\"Reclaimable\":\"%1MB\"}\n").arg(i + 1);

    const QList<ArtefactItem> items = DockerAdapter::makeItems(text);
    QStringList paths;
    QList<qint64> sizes;
    for (const ArtefactItem &item : items) {
        paths.append(item.path);
        // An item without a size turns into -1, which equals none of the expected sizes.
        sizes.append(item.sizeBytes.value_or(-1));
    }
    // Items come in the order in which their kinds first appear, and comparing whole lists also
    // catches an extra item.
    EXPECT_EQ(paths, (QStringList{QStringLiteral("docker://local/images"), QStringLiteral("docker://local/volumes"),
                                  QStringLiteral("docker://local/containers")}));
    EXPECT_EQ(sizes, (QList<qint64>{1000000000, 2000000000, 1000000}));
}

TEST_F(DockerAdapterTest, LocatesTheFirstExecutableCandidateElseEnv)
{
    const QString first = m_dir.filePath(QStringLiteral("a/docker"));
    const QString second = m_dir.filePath(QStringLiteral("b/docker"));
    const QString env = m_dir.filePath(QStringLiteral("env"));
    writeFakeExecutable(second, FakeBehaviour{});
    writeFakeExecutable(env, FakeBehaviour{});
    QDir().mkpath(m_dir.filePath(QStringLiteral("c")));

    // A folder and a missing file are not executables.
    DockerAdapter adapter(platform::DockerToolPaths{{first, m_dir.filePath(QStringLiteral("c")), second}, env});
    // The first path was never written and "c" is a folder, so the third candidate wins. The env
    // program exists as well but is only the fallback.
    EXPECT_EQ(adapter.locateExecutable(), (DockerAdapter::Executable{second, {}}));

    DockerAdapter viaEnv(platform::DockerToolPaths{{first}, env});
    // Through env the name "docker" goes first, ahead of the arguments of each call.
    EXPECT_EQ(viaEnv.locateExecutable(), (DockerAdapter::Executable{env, {QStringLiteral("docker")}}));
    ASSERT_TRUE(viaEnv.isAvailable());
    // A single recorded call shows that locating starts nothing and that isAvailable asks for the
    // server's version, with each argument passed separately.
    EXPECT_EQ(recordedCalls(env),
              (QList<QStringList>{{QStringLiteral("docker"), QStringLiteral("version"), QStringLiteral("--format"),
                                   QStringLiteral("{{.Server.Version}}")}}));

    DockerAdapter none(platform::DockerToolPaths{{first}, m_dir.filePath(QStringLiteral("no-env"))});
    // With neither a candidate nor an env program, run gives nullopt just as a failed client does,
    // so callers need no separate check.
    EXPECT_EQ(none.locateExecutable(), std::nullopt);
    EXPECT_FALSE(none.isAvailable());
    EXPECT_EQ(none.run({dfCall}), std::nullopt);
}

TEST_F(DockerAdapterTest, OutputCountsOnlyOnExitStatusZero)
{
    struct Case {
        const char *name;
        FakeBehaviour behaviour;
        std::optional<QByteArray> output;
    };
    // Empty output with status 0 is an empty QByteArray and not nullopt, while "partial" is
    // discarded because of status 1. The last row writes 8 MiB to standard error, more than a pipe
    // usually holds: a client whose errors nobody takes in would block there and never exit.
    const Case cases[] = {
        {"output", FakeBehaviour{"24.0.7\n", {}, 0}, QByteArray("24.0.7\n")},
        {"empty output still counts", FakeBehaviour{{}, {}, 0}, QByteArray()},
        {"failure", FakeBehaviour{"partial", "Cannot connect to the Docker daemon", 1}, std::nullopt},
        {"flood on standard error", FakeBehaviour{"ok", {}, 0, 0, false, 8 * 1024 * 1024}, QByteArray("ok")},
    };
    for (const Case &c : cases) {
        writeFakeExecutable(toolPath(), c.behaviour);
        const DockerAdapter adapter = adapterWithTool();
        EXPECT_EQ(adapter.run({QStringLiteral("version")}), c.output) << c.name;
        // Availability follows the exit status alone, so a client that prints nothing still counts
        // as available.
        EXPECT_EQ(adapter.isAvailable(), c.output.has_value()) << c.name;
    }
}

TEST_F(DockerAdapterTest, ACancelledScanKillsAHungClient)
{
    writeFakeExecutable(toolPath(), FakeBehaviour{{}, {}, 0, 0, true});
    const DockerAdapter adapter = adapterWithTool();
    CancellationToken token;
    // Cancelled once the client has started (it records its call first).
    std::thread canceller([this, token] {
        (void)tarnel::testing::waitUntil([this] { return !recordedCalls(toolPath()).isEmpty(); });
        // The thread holds a copy of the token, and cancelling the copy has to reach the run that
        // was given the original. It comes after the wait, so that a running client is stopped and
        // not one yet to be started.
        token.cancel();
    });
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(adapter.run({dfCall}, token), std::nullopt);
    // The thread uses the fixture and has to end before the test does; destroying a std::thread
    // that is still joinable ends the program.
    canceller.join();
    // A wide bound in milliseconds: it tells a killed client from one that was waited for, without
    // failing on a slow machine.
    EXPECT_LT(timer.elapsed(), 10000);

    // Already cancelled: the client is not even started.
    QFile::remove(toolPath() + QStringLiteral(".calls"));
    EXPECT_FALSE(adapter.isAvailable(token));
    // The record of the first run was removed above, so an entry here could only come from a
    // client started despite the cancelled token.
    EXPECT_TRUE(recordedCalls(toolPath()).isEmpty());
}
