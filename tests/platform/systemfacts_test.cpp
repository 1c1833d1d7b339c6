/*
 * Checks that a kernel release string is cut down to exactly three numbers, and that the facts
 * given for the running machine have that shape and name the architecture the test was built for.
 */
#include "platform/systemfacts.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using tarnel::platform::versionFromKernelRelease;

TEST(SystemFacts, KernelReleaseGivesThreeNumbers)
{
    // Reading ends at the first part without a number and zeros fill the rest, so "6..2" gives
    // 6.0.0. A part too large for 32 bits counts as 0, but the parts after it are kept.
    const std::pair<const char *, const char *> cases[] = {
        {"6.1.0-18-amd64", "6.1.0"},
        {"5.15.153.1-microsoft-standard-WSL2", "5.15.153"},
        {"6.8", "6.8.0"},
        {"6.8-rc3", "6.8.0"},
        {"6", "6.0.0"},
        {"4.19.0.5", "4.19.0"},
        {"", "0.0.0"},
        {"unknown", "0.0.0"},
        {"6..2", "6.0.0"},
        {"99999999999.1.2", "0.1.2"},
    };
    for (const auto &[release, expected] : cases)
        EXPECT_EQ(versionFromKernelRelease(QString::fromLatin1(release)), QString::fromLatin1(expected)) << release;
}

TEST(SystemFacts, CurrentSystemReportsAVersionAndTheBuildArchitecture)
{
    const auto &facts = tarnel::platform::currentSystemFacts();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(facts.operatingSystemVersion()).hasMatch())
        << facts.operatingSystemVersion().toStdString();
#if defined(__x86_64__)
    EXPECT_EQ(facts.architecture(), QStringLiteral("x86_64"));
#elif defined(__aarch64__)
    EXPECT_EQ(facts.architecture(), QStringLiteral("arm64"));
#endif
#ifdef Q_OS_LINUX
    EXPECT_EQ(facts.operatingSystemName(), QStringLiteral("Linux"));
#endif
}
