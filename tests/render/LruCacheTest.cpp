/*
 * Replays short sequences of inserts, look-ups and budget changes against LruCache and checks what
 * survives. Each table case starts with a fresh cache and compares the keys, total cost and entry
 * count once its steps have run. A second test covers the calls the table leaves out, such as
 * peek, remove and clear.
 */
#include "render/LruCache.h"

#include <QStringList>
#include <gtest/gtest.h>

using vellora::render::LruCache;

namespace {

// One step: insert (cost >= 0), look up (cost -1) or shrink the budget (cost -2, key = new budget).
struct Step
{
    Step(const char *key, qint64 cost) : key(QString::fromLatin1(key)), cost(cost) {}

    // In a budget step this is the new budget as text: {"50", -2} shrinks it to 50.
    QString key;
    qint64 cost;
};

struct Case
{
    const char *name;
    qint64 budget;
    std::vector<Step> steps;
    QStringList remaining; // most recent first
    qint64 total;
};

} // namespace

TEST(LruCache, EvictsLeastRecentlyUsedByCost)
{
    // In "a look-up saves it", finding "a" moves it ahead of "b", so when "c" lifts the cost to
    // 120, "b" goes and 80 remain. In "replacing updates the cost", "a" drops from 40 to 10, so
    // "c" brings the total to exactly 100 and nothing is evicted.
    const Case cases[] = {
        {"fits", 100, {{"a", 40}, {"b", 40}}, {QStringLiteral("b"), QStringLiteral("a")}, 80},
        {"oldest goes", 100, {{"a", 40}, {"b", 40}, {"c", 40}}, {QStringLiteral("c"), QStringLiteral("b")}, 80},
        {"a look-up saves it",
         100,
         {{"a", 40}, {"b", 40}, {"a", -1}, {"c", 40}},
         {QStringLiteral("c"), QStringLiteral("a")},
         80},
        {"one big entry clears many", 100, {{"a", 30}, {"b", 30}, {"c", 30}, {"d", 90}}, {QStringLiteral("d")}, 90},
        {"exactly the budget", 100, {{"a", 50}, {"b", 50}}, {QStringLiteral("b"), QStringLiteral("a")}, 100},
        {"replacing updates the cost",
         100,
         {{"a", 40}, {"b", 40}, {"a", 10}, {"c", 50}},
         {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")},
         100},
        {"too big is refused and drops the old entry",
         100,
         {{"a", 40}, {"b", 40}, {"a", 101}},
         {QStringLiteral("b")},
         40},
        {"shrinking the budget evicts", 100, {{"a", 40}, {"b", 40}, {"c", 20}, {"50", -2}}, {QStringLiteral("c")}, 20},
        {"zero budget keeps only free entries", 0, {{"a", 1}, {"b", 0}}, {QStringLiteral("b")}, 0},
    };
    for (const Case &c : cases) {
        LruCache<QString, int> cache(c.budget);
        for (const Step &step : c.steps) {
            if (step.cost == -1)
                EXPECT_NE(cache.find(step.key), nullptr) << c.name;
            else if (step.cost == -2)
                cache.setBudget(step.key.toLongLong());
            else
                cache.insert(step.key, int(step.cost), step.cost);
        }
        // Cost and count are compared besides the keys, so a cost left behind by an evicted or
        // replaced entry shows up.
        EXPECT_EQ(cache.keys(), c.remaining) << c.name;
        EXPECT_EQ(cache.totalCost(), c.total) << c.name;
        EXPECT_EQ(cache.count(), c.remaining.size()) << c.name;
    }
}

TEST(LruCache, PeekDoesNotRefreshAndRemoveFreesCost)
{
    LruCache<QString, int> cache(100);
    cache.insert(QStringLiteral("a"), 1, 50);
    cache.insert(QStringLiteral("b"), 2, 50);
    // The two entries fill the budget. If peek counted as a use, "c" would push out "b" instead of
    // "a".
    ASSERT_NE(cache.peek(QStringLiteral("a")), nullptr);
    EXPECT_EQ(*cache.peek(QStringLiteral("a")), 1);
    cache.insert(QStringLiteral("c"), 3, 50); // "a" is still the oldest
    EXPECT_FALSE(cache.contains(QStringLiteral("a")));
    EXPECT_TRUE(cache.remove(QStringLiteral("b")));
    EXPECT_FALSE(cache.remove(QStringLiteral("b")));
    EXPECT_EQ(cache.totalCost(), 50);
    cache.clear();
    EXPECT_EQ(cache.totalCost(), 0);
    EXPECT_EQ(cache.find(QStringLiteral("c")), nullptr);
}
