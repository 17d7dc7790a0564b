// Values kept in the user defaults come back in their own kinds in a later run.
#include "support/VariantCompare.h"

#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vellora::platform {
namespace {

TEST(UserDefaults, ValuesKeepTheirKindsOnDisk)
{
    // Neighbouring rows differ in kind more than in value, such as 0.1f and 0.1, or 1 and true in
    // one list, so a store that turns everything into text or double fails. The last row nests a
    // map in a list in a map.
    const QList<QPair<QString, QVariant>> values = {
        {QStringLiteral("int"), 7},
        {QStringLiteral("bool"), false},
        {QStringLiteral("float"), 0.1f},
        {QStringLiteral("double"), 0.1},
        {QStringLiteral("string"), QStringLiteral("Ünïcode, with = and ;")},
        {QStringLiteral("empty string"), QStringLiteral("")},
        {QStringLiteral("data"), QByteArray("\x00\xff\x01", 3)},
        {QStringLiteral("scalars"), QVariantList{1, true, 2.5f, 2.5, QStringLiteral("5")}},
        {QStringLiteral("empty map"), QVariantMap()},
        {QStringLiteral("Area With Space"),
         QVariantMap{{QStringLiteral("n"), 3},
                     {QStringLiteral("list"), QVariantList{QVariantMap{{QStringLiteral("f"), 1.0f}}}}}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString written = QDir(dir.path()).filePath(QStringLiteral("written.ini"));
    {
        UserDefaults defaults(written);
        for (const auto &[key, value] : values)
            defaults.setValue(key, value);
        // The file must be complete on disk before it is copied, hence the check here and the end
        // of the writer's scope.
        ASSERT_TRUE(defaults.sync());
    }
    // A new name, so that QSettings parses the file instead of its in-process cache.
    const QString reread = QDir(dir.path()).filePath(QStringLiteral("reread.ini"));
    ASSERT_TRUE(QFile::copy(written, reread));
    UserDefaults defaults(reread);
    for (const auto &[key, value] : values)
        EXPECT_TRUE(testing::variantsIdentical(defaults.value(key), value)) << key.toStdString();
    // A missing key gives an invalid QVariant, which keeps it distinct from a stored empty string
    // or map.
    EXPECT_FALSE(defaults.value(QStringLiteral("absent")).isValid());
}

TEST(UserDefaults, DamagedValuesDecodeToNothing)
{
    const QByteArray good = UserDefaults::encode(QVariantList{1, 2, 3});
    // Unless the intact bytes decode, the failures below would prove nothing.
    ASSERT_TRUE(UserDefaults::decode(good).has_value());
    QByteArray hugeCount = good;
    // Eight 0xff bytes give a count far beyond what these few bytes can hold, so it has to be
    // refused before it is relied on.
    hugeCount.replace(hugeCount.size() - 24, 8, QByteArray(8, '\xff')); // object count in the trailer
    const QByteArray cases[] = {
        {}, QByteArray("VLKA"), good.chopped(1), good + QByteArray("x"), QByteArray("XXXX") + good.mid(4), hugeCount,
    };
    // Besides that count, the rows try empty input, four bytes alone, a missing last byte, an
    // extra byte and a changed start.
    for (const QByteArray &bytes : cases)
        EXPECT_FALSE(UserDefaults::decode(bytes).has_value()) << bytes.toHex().toStdString();
}

} // namespace
} // namespace vellora::platform
