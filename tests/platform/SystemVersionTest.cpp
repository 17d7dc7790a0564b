/*
 * Checks version comparison and os-release parsing against tables of inputs and expected results,
 * so that nothing depends on the kernel or distribution of the machine running the tests. Bare
 * version strings are compared first, then a LinuxSystemVersion built from a fixed release string
 * is held against minimum versions. The last test gives raw file text straight to the name parser.
 */
#include "platform/SystemVersion.h"

#include <gtest/gtest.h>

namespace vellora::platform {
namespace {

TEST(SystemVersion, VersionsCompareByNumberPerComponent)
{
    const struct
    {
        const char *a;
        const char *b;
        int order;
    } cases[] = {
        {"8.0", "8.0.0", 0},
        {"8.1", "8.1.0.0", 0},
        {"8.10", "8.9", 1},
        {"8.9", "8.10", -1},
        {"9", "8.99.99", 1},
        {"8.1b", "8.1", 0},   // the leading digits count
        {"8.beta", "8.0", 0}, // no leading digit: 0
        {"", "0.0", 0},
        {"1..2", "1.0.2", 0},
        {"99999999999999999999.1", "2147483647.0", 1}, // saturates rather than wrapping
        {"6.1.0-18-amd64", "6.1", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(compareVersionStrings(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.order)
            << c.a << " vs " << c.b;
        // The swapped pair must give the negated order, so results are exactly -1, 0 or 1 and a
        // rule that treats its two sides differently shows up.
        EXPECT_EQ(compareVersionStrings(QString::fromLatin1(c.b), QString::fromLatin1(c.a)), -c.order)
            << c.b << " vs " << c.a;
    }
}

TEST(SystemVersion, MinimumComparesTheKernelsFirstThreeComponents)
{
    const LinuxSystemVersion system(QByteArray(), QStringLiteral("6.1.0-18-amd64"));
    const struct
    {
        const char *minimum;
        bool met;
    } cases[] = {
        {"", true},         {"6", true},      {"6.1", true},  {"6.1.0.9", true}, // a fourth component is ignored
        {"5.10.200", true}, {"6.1.1", false}, {"6.2", false}, {"99.0", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(system.meetsMinimumVersion(QString::fromLatin1(c.minimum)), c.met) << c.minimum;
}

TEST(SystemVersion, ProductNameIsThePrettyNameOfOsRelease)
{
    const struct
    {
        const char *text;
        const char *name;
    } cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME='Fedora Linux 40'", "Fedora Linux 40"},
        {"PRETTY_NAME=Arch\\ Linux\n", "Arch Linux"},
        {"PRETTY_NAME=\"Say \\\"hi\\\" \\$HOME\"", "Say \"hi\" $HOME"},
        {"# PRETTY_NAME=\"commented\"\nNAME=Foo\n", "Linux"},
        {"PRETTY_NAME=\"\"\n", "Linux"},
        {"", "Linux"},
        {"PRETTY_NAME=\"Caf\xc3\xa9 OS\"\r\n", "Caf\xc3\xa9 OS"},
    };
    // A PRETTY_NAME that is commented out, empty or absent must give Linux.
    for (const auto &c : cases)
        EXPECT_EQ(prettyNameFromOsRelease(QByteArray(c.text)), QString::fromUtf8(c.name)) << c.text;
}

} // namespace
} // namespace vellora::platform
