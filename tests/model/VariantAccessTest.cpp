/*
 * Table-driven checks of the helpers that read QVariant documents: type predicates, lookup through
 * nested dictionaries, and direct access to a dictionary held inside a variant. Wrong kinds and
 * missing keys have to give false, an invalid QVariant or a null pointer, so the tables mix them
 * with matching values.
 */
#include "model/VariantAccess.h"

#include <QColor>
#include <QDateTime>
#include <QVariantList>
#include <gtest/gtest.h>

namespace vellora::model {
namespace {

TEST(VariantAccess, EveryIntegerKindAndFloatingPointIsANumberAndABooleanOnlyWhereAsked)
{
    const struct
    {
        const char *kind;
        QVariant value;
        bool number;
        bool numberOrBool;
        // Narrower than number: the three one-byte types count as numbers but not as integers, and
        // bool is neither.
        bool integer;
    } cases[] = {
        {"int", QVariant(int(-3)), true, true, true},
        {"unsigned", QVariant(uint(3)), true, true, true},
        {"long long", QVariant(qlonglong(1) << 40), true, true, true},
        {"unsigned long long", QVariant(qulonglong(7)), true, true, true},
        {"long", QVariant::fromValue(long(5)), true, true, true},
        {"unsigned long", QVariant::fromValue(ulong(5)), true, true, true},
        {"short", QVariant::fromValue(short(-2)), true, true, true},
        {"unsigned short", QVariant::fromValue(ushort(2)), true, true, true},
        {"char", QVariant::fromValue(char(1)), true, true, false},
        {"signed char", QVariant::fromValue(qint8(-1)), true, true, false},
        {"unsigned char", QVariant::fromValue(quint8(1)), true, true, false},
        {"float", QVariant(1.5f), true, true, false},
        {"double", QVariant(2.25), true, true, false},
        {"bool", QVariant(true), false, true, false},
        {"numeric text", QVariant(QStringLiteral("12")), false, false, false},
        {"date", QVariant(QDateTime::currentDateTimeUtc()), false, false, false},
        {"colour", QVariant(QColor(Qt::red)), false, false, false},
        {"list", QVariant(QVariantList{1}), false, false, false},
        {"nothing", QVariant(), false, false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isNumber(c.value), c.number) << c.kind;
        EXPECT_EQ(isNumberOrBool(c.value), c.numberOrBool) << c.kind;
        EXPECT_EQ(isInteger(c.value), c.integer) << c.kind;
    }
}

TEST(VariantAccess, ValueAtFollowsTheKeysLevelByLevel)
{
    // The list holds a dictionary with its own "pages", 9, so a lookup that stepped into lists
    // would return something for {"list", "pages"} instead of an invalid QVariant.
    const QVariantMap document{
        {QStringLiteral("output"),
         QVariantMap{{QStringLiteral("pages"), 4},
                     {QStringLiteral("naming"), QVariantMap{{QStringLiteral("prefix"), QStringLiteral("p")}}}}},
        {QStringLiteral("list"), QVariantList{QVariantMap{{QStringLiteral("pages"), 9}}}},
        {QStringLiteral("text"), QStringLiteral("not a dictionary")},
    };
    const struct
    {
        const char *name;
        // The list refers to strings it does not own; brace initialisation of the table keeps them
        // alive as long as cases itself.
        std::initializer_list<QString> keys;
        QVariant expected;
    } cases[] = {
        {"one level", {QStringLiteral("text")}, QStringLiteral("not a dictionary")},
        {"two levels", {QStringLiteral("output"), QStringLiteral("pages")}, 4},
        {"three levels",
         {QStringLiteral("output"), QStringLiteral("naming"), QStringLiteral("prefix")},
         QStringLiteral("p")},
        {"a whole dictionary",
         {QStringLiteral("output"), QStringLiteral("naming")},
         QVariantMap{{QStringLiteral("prefix"), QStringLiteral("p")}}},
        {"missing first key", {QStringLiteral("input"), QStringLiteral("pages")}, QVariant()},
        {"missing last key", {QStringLiteral("output"), QStringLiteral("count")}, QVariant()},
        {"through text", {QStringLiteral("text"), QStringLiteral("pages")}, QVariant()},
        {"through a list", {QStringLiteral("list"), QStringLiteral("pages")}, QVariant()},
        {"no keys", {}, QVariant()},
    };
    // An empty key list gives an invalid QVariant too, not the whole document.
    for (const auto &c : cases)
        EXPECT_EQ(valueAt(document, c.keys), c.expected) << c.name;
}

TEST(VariantAccess, MapInChangesTheDictionaryWhereItIsStoredAndRefusesOtherKinds)
{
    QVariantList pages{QVariantMap{{QStringLiteral("cell"), 1}}, QStringLiteral("stray")};
    // Shares its data with pages until a write, so it shows whether the insert below detaches
    // first.
    const QVariantList before = pages;

    // The non-const operator[] gives the variant stored in the list; at() is const and could not
    // yield a writable dictionary.
    QVariantMap *first = mapIn(pages[0]);
    ASSERT_NE(first, nullptr);
    first->insert(QStringLiteral("cell"), 2);
    EXPECT_EQ(pages.at(0).toMap().value(QStringLiteral("cell")), QVariant(2));
    EXPECT_EQ(before.at(0).toMap().value(QStringLiteral("cell")), QVariant(1)) << "a shared copy changed too";

    // A string is refused with a null pointer and not turned into an empty dictionary, so the
    // result has to be tested before use.
    EXPECT_EQ(mapIn(pages[1]), nullptr);
    EXPECT_EQ(constMapIn(pages.at(1)), nullptr);
    ASSERT_NE(constMapIn(pages.at(0)), nullptr);
    EXPECT_EQ(constMapIn(pages.at(0))->value(QStringLiteral("cell")), QVariant(2));
}

TEST(VariantAccess, ValueInReadsWhatToMapWouldGive)
{
    const QString key = QStringLiteral("rowSelected");
    // toMap() also converts a QVariantHash, so valueIn has to find the key there as well; text and
    // the invalid variant convert to an empty map and give an invalid QVariant.
    const QVariant cases[] = {QVariantMap{{key, true}}, QVariantMap{}, QVariantHash{{key, true}},
                              QStringLiteral("stray"), QVariant()};
    for (const QVariant &value : cases)
        EXPECT_EQ(valueIn(value, key), value.toMap().value(key)) << value.typeName();
}

} // namespace
} // namespace vellora::model
