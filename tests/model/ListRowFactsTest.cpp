// The picture list's row facts, kept up to date by reading only the entries that changed:
// after every kind of edit they must equal a fresh reading of the whole list.
#include "model/ListRowFacts.h"
#include "model/VariantAccess.h"
#include "model/keys/FileListKeys.h"

#include <gtest/gtest.h>

#include <QVariantMap>
#include <algorithm>
#include <functional>

namespace vellora::model {
namespace {

namespace k = keys::fileList;

QVariant entryOf(const QString &path, bool selected = false, qint64 page = 0)
{
    return QVariantMap{{k::filePath, path}, {k::rowSelected, selected}, {k::picturePageIndex, page}};
}

QVariantList listOf(int count)
{
    QVariantList list;
    for (int row = 0; row < count; ++row)
        list.append(entryOf(QStringLiteral("/pictures/%1/%2.jpg").arg(row / 4).arg(row), row % 3 == 0, row / 6));
    return list;
}

// The files are compared once they were asked for (updatePaths), the flags always.
void expectFreshReading(const ListRowFacts &facts, const QVariantList &list, bool paths = true)
{
    ASSERT_EQ(facts.rows().size(), size_t(list.size()));
    QList<int> selected;
    int overflown = 0;
    for (qsizetype row = 0; row < list.size(); ++row) {
        const ListRowFacts::Row fresh = ListRowFacts::read(list.at(row));
        const ListRowFacts::Row &kept = facts.rows()[size_t(row)];
        if (paths) {
            EXPECT_EQ(kept.filePath, fresh.filePath) << "row " << row;
        }
        EXPECT_EQ(kept.selected, fresh.selected) << "row " << row;
        EXPECT_EQ(kept.overflown, fresh.overflown) << "row " << row;
        if (fresh.selected)
            selected.append(int(row));
        overflown += fresh.overflown ? 1 : 0;
    }
    EXPECT_EQ(facts.selectedRows(), selected);
    EXPECT_EQ(facts.overflownCount(), overflown);
}

void setIn(QVariantList &list, qsizetype row, const QString &key, const QVariant &value)
{
    // Written in place, as the flow writes an entry that nothing else seems to share.
    mapIn(list[row])->insert(key, value);
}

TEST(ListRowFacts, FollowEveryEditAndTellWhenTheFilesChanged)
{
    struct Case
    {
        const char *name;
        std::function<void(QVariantList &)> edit;
        bool filesChange;
    };
    const Case cases[] = {
        {"nothing", [](QVariantList &) {}, false},
        {"a flag written in place", [](QVariantList &list) { setIn(list, 7, k::rowSelected, true); }, false},
        {"pages written in place, one overflown",
         [](QVariantList &list) {
             for (qsizetype row = 3; row < list.size(); row += 5)
                 setIn(list, row, k::picturePageIndex, row == 13 ? -1 : row);
         },
         false},
        {"an entry replaced by a copy",
         [](QVariantList &list) { list[4] = entryOf(QStringLiteral("/pictures/1/4.jpg"), true, -1); }, false},
        {"a row removed, later pages moved",
         [](QVariantList &list) {
             list.removeAt(9);
             setIn(list, 15, k::picturePageIndex, -1);
         },
         true},
        {"rows inserted",
         [](QVariantList &list) {
             list.insert(2, entryOf(QStringLiteral("/new/a.jpg"), true, -1));
             list.insert(2, entryOf(QStringLiteral("/new/b.jpg")));
         },
         true},
        {"the first and the last removed",
         [](QVariantList &list) {
             list.removeFirst();
             list.removeLast();
         },
         true},
        {"another file in a row",
         [](QVariantList &list) { setIn(list, 11, k::filePath, QStringLiteral("/elsewhere/11.jpg")); }, true},
        {"two rows swapped", [](QVariantList &list) { list.swapItemsAt(5, 6); }, true},
        {"reversed", [](QVariantList &list) { std::reverse(list.begin(), list.end()); }, true},
        {"emptied", [](QVariantList &list) { list.clear(); }, true},
        {"an entry that is no dictionary", [](QVariantList &list) { list[3] = QStringLiteral("not an entry"); }, true},
    };
    // With the list held elsewhere too (as the views and undo steps hold it), entries are
    // told apart by identity; held by nothing else, they are read again, and the flow's
    // writes in place are still seen.
    for (const bool heldElsewhere : {true, false})
        for (const Case &edit : cases) {
            SCOPED_TRACE(edit.name);
            SCOPED_TRACE(heldElsewhere ? "held elsewhere" : "held by the list alone");
            QVariantList list = listOf(24);
            const QVariantList elsewhere = heldElsewhere ? list : QVariantList();
            ListRowFacts facts;
            facts.updatePaths(list);
            expectFreshReading(facts, list);
            // Holding an entry nothing else holds would make the flow copy it to write it.
            EXPECT_EQ(facts.rows().front().entry.isValid(), heldElsewhere);
            const quint64 generation = facts.pathsGeneration();
            edit.edit(list);
            facts.update(list);
            expectFreshReading(facts, list, false);
            facts.updatePaths(list);
            expectFreshReading(facts, list);
            EXPECT_EQ(facts.pathsGeneration() != generation, edit.filesChange);
            // A second edit on top of the first is followed as well.
            if (!list.isEmpty())
                setIn(list, list.size() - 1, k::rowSelected, true);
            facts.update(list);
            expectFreshReading(facts, list, false);
            facts.updatePaths(list);
            expectFreshReading(facts, list);
        }
}

TEST(ListRowFacts, FlagsTurnedOverAreTakenAsRead)
{
    QVariantList list = listOf(10);
    ListRowFacts facts;
    facts.updatePaths(list);
    const std::vector<qsizetype> rows{0, 4, 5};
    facts.letGo(rows);
    for (const qsizetype row : rows)
        setIn(list, row, k::rowSelected, !valueIn(list.at(row), k::rowSelected).toBool());
    facts.flagsTurnedOver(list, rows);
    expectFreshReading(facts, list);
    // Taken as read: a later change of one more row is all that is read again.
    setIn(list, 9, k::picturePageIndex, -1);
    facts.updatePaths(list);
    expectFreshReading(facts, list);
}

} // namespace
} // namespace vellora::model
