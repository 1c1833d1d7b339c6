#include "platform/files/datafolder.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

using namespace tarnel;

TEST(HomeFolderOfUser, GivesTheUserDatabasesFolderOrNothing)
{
    const struct passwd *me = ::getpwuid(::getuid());
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(platform::homeFolderOfUser(QString::fromUtf8(me->pw_name)), QString::fromUtf8(me->pw_dir));
    EXPECT_EQ(platform::homeFolderOfUser(QStringLiteral("nosuchuser-tarnel")), std::nullopt);
    EXPECT_EQ(platform::homeFolderOfUser(QString()), std::nullopt);
    EXPECT_EQ(platform::homeFolderOfUser(QString(QChar(0xD800))), std::nullopt) << "names no user exactly";
}
