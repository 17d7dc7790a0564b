/*
 * Checks the full name cut from the comment field of a user database entry, using fixed strings,
 * and the short name against the running account's own entry.
 */
#include "platform/UserName.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace vellora::platform {
namespace {

TEST(UserName, FullNameIsTheFirstFieldOfTheComment)
{
    const struct
    {
        const char *gecos;
        const char *name;
    } cases[] = {
        {"Ann Lee,Room 12,555-1234,", "Ann Lee"},
        {"Ann Lee", "Ann Lee"},
        {"  Bob  ,x", "Bob"},
        {",Room 12", ""},
        {"", ""},
        {"Zo\xc3\xab", "Zo\xc3\xab"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fullNameFromGecos(QByteArray(c.gecos)), QString::fromUtf8(c.name)) << c.gecos;
}

TEST(UserName, ShortNameIsTheAccountName)
{
    const passwd *entry = getpwuid(getuid());
    // Containers often run under a user id without an entry, which leaves nothing to compare with.
    if (!entry)
        GTEST_SKIP() << "this account has no entry in the user database";
    EXPECT_EQ(userShortName(), QString::fromLocal8Bit(entry->pw_name));
    EXPECT_FALSE(userShortName().isEmpty());
    // The full name ends before the first comma.
    EXPECT_FALSE(userFullName().contains(QLatin1Char(',')));
}

} // namespace
} // namespace vellora::platform
