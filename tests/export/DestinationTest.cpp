// The export folder and the list of recent export folders.
#include "support/ExportFixture.h"

#include "export/Destination.h"
#include "model/keys/PreferencesKeys.h"
#include "model/keys/RecentFolderKeys.h"

#include <QDir>
#include <QTemporaryDir>

namespace vellora::exporting {
namespace {

namespace pref = model::keys::preferences;
namespace recent = model::keys::recentFolder;

// Checks how choosing export folders builds, trims, selects from and saves the recent folder list,
// and how that list drives the current destination. The fixture makes real folders in a temporary
// directory, and the tests pass their paths to the destination object. They then compare the list,
// its selected entry, the menu item and the stored preferences, which must stay in step. A lowered
// limit or a vanished folder changes the list only once a folder is added or the list is
// validated.
class DestinationTest : public testing::ExportTest
{
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
        // usable root folder.
        ASSERT_TRUE(m_root.isValid());
    }
    // A new folder named name under the test's own folder.
    QString folder(const QString &name)
    {
        // The folder has to exist on disk, because validation drops entries whose folder is gone.
        QDir(m_root.path()).mkpath(name);
        return QDir(m_root.path()).filePath(name);
    }
    // Creates the folders as well as naming them: folders(0, 3) makes f0, f1 and f2 and returns
    // their paths in that order.
    QStringList folders(int first, int count)
    {
        QStringList paths;
        for (int i = first; i < first + count; ++i)
            paths.append(folder(QStringLiteral("f%1").arg(i)));
        return paths;
    }
    int preference(const QString &key) { return destination().getGlobal(key).toInt(); }

private:
    QTemporaryDir m_root;
};

TEST(RecentFoldersLimit, ByCountIndex)
{
    // Each pair is a stored index and the limit it stands for. Indexes outside 0 to 4, here 5 and
    // -1, fall back to 5.
    const int limits[][2] = {{0, 5}, {1, 10}, {2, 20}, {3, 50}, {4, 100}, {5, 5}, {-1, 5}};
    for (const auto &l : limits)
        EXPECT_EQ(Destination::recentFoldersLimit(l[0]), l[1]) << l[0];
}

TEST_F(DestinationTest, ChoosingFoldersAppendsSelectsAndDropsTheOldest)
{
    const QStringList paths = folders(0, 11);
    // Cleared first, so that the flag checked after the loop can only come from choosing folders.
    globals().clearSettingsChanged();
    for (int i = 0; i < 10; ++i)
        destination().setCustomDestinationFolder(paths[i]);
    EXPECT_TRUE(globals().settingsChanged());
    EXPECT_EQ(destination().recentFolderPaths(), paths.mid(0, 10));
    EXPECT_EQ(destination().destFolderPath(), paths[9]);
    EXPECT_EQ(preference(pref::destFoldersType), int(DestinationRecentFolder));
    EXPECT_EQ(preference(pref::destFoldersCount), 10);
    EXPECT_EQ(destination().selectedRecentFolderIndex(), 9);
    // Folder items follow the fixed menu items, the first at 7, so list index 9 gives 7 + 9 = 16.
    EXPECT_EQ(destination().selectedMenuItem(), 16);

    // A folder already listed is selected in place.
    destination().setCustomDestinationFolder(paths[3]);
    EXPECT_EQ(destination().recentFolderPaths(), paths.mid(0, 10));
    EXPECT_EQ(destination().selectedRecentFolderIndex(), 3);
    int selectedCount = 0;
    for (int i = 0; i < 10; ++i)
        selectedCount += destination().getRecentFoldersGlobal(recent::isSelected, i).toBool();
    // Selecting f3 must also clear the flag on f9, or two entries would claim to be the
    // destination.
    EXPECT_EQ(selectedCount, 1);

    // The eleventh drops the oldest.
    destination().setCustomDestinationFolder(paths[10]);
    EXPECT_EQ(destination().recentFolderPaths(), paths.mid(1, 10));
    EXPECT_EQ(destination().selectedRecentFolderIndex(), 9);
    EXPECT_EQ(destination().recentFolderTitles().last(), QStringLiteral("f10"));

    // With the limit lowered, adding makes room down to it at once.
    destination().setGlobal(0, pref::recentFoldersCount);
    const QString another = folder(QStringLiteral("another"));
    destination().setCustomDestinationFolder(another);
    // The list held f1 to f10. Making room for one more under a limit of 5 leaves the newest four,
    // f7 to f10, before the new folder.
    EXPECT_EQ(destination().recentFolderPaths(), paths.mid(7, 4) + QStringList{another});
    EXPECT_EQ(preference(pref::destFoldersCount), 5);
}

// The oldest entries go, and the current destination stays even when it is the oldest.
TEST_F(DestinationTest, TrimmingDropsTheOldestButNeverTheDestination)
{
    const QStringList paths = folders(0, 10);
    for (const QString &path : paths)
        destination().setCustomDestinationFolder(path);
    destination().setGlobal(0, pref::recentFoldersCount);
    destination().validateRecentFoldersList();
    EXPECT_EQ(destination().recentFolderPaths(), paths.mid(5));
    EXPECT_EQ(destination().destFolderPath(), paths[9]);

    // Empties the stored list in place through the returned reference. The limit is raised before
    // refilling, as each addition would otherwise trim the list to 5.
    globals().getRecentFoldersValue().clear();
    destination().setGlobal(1, pref::recentFoldersCount);
    for (const QString &path : paths)
        destination().setCustomDestinationFolder(path);
    destination().setGlobal(QVariant(int(99)), pref::recentFoldersCount); // unknown index: 5
    ASSERT_TRUE(destination().chooseMenuItem(DestinationMenuFirstFolder + 0));
    destination().validateRecentFoldersList();
    // Five of the ten entries must go. The selected f0 is passed over, so f1 to f5 are dropped and
    // f6 to f9 stay behind it.
    EXPECT_EQ(destination().recentFolderPaths(), QStringList{paths[0]} + paths.mid(6));
    EXPECT_EQ(destination().selectedRecentFolderIndex(), 0);
    EXPECT_EQ(destination().destFolderPath(), paths[0]);
    EXPECT_EQ(preference(pref::destFoldersType), int(DestinationRecentFolder));
    EXPECT_EQ(preference(pref::destFoldersCount), 5);
}

TEST_F(DestinationTest, ValidationDropsGoneFoldersAndDamagedEntries)
{
    const QStringList paths = folders(0, 3);
    for (const QString &path : paths)
        destination().setCustomDestinationFolder(path);
    // A reference to the live list, so the damaged entries appended below, a plain string and a
    // map without a path, are what validation sees.
    QVariantList &list = globals().getRecentFoldersValue();
    list.append(QStringLiteral("not an entry"));
    list.append(QVariantMap{{recent::isSelected, false}});
    ASSERT_TRUE(QDir(paths[2]).removeRecursively()); // the destination's folder is gone
    destination().validateRecentFoldersList();
    EXPECT_EQ(destination().recentFolderPaths(), paths.mid(0, 2));
    EXPECT_EQ(preference(pref::destFoldersCount), 2);
    // Losing the destination's own folder resets the type to none; no remaining folder is selected
    // in its place.
    EXPECT_EQ(preference(pref::destFoldersType), int(DestinationNone));
    EXPECT_EQ(destination().selectedMenuItem(), int(DestinationMenuNone));
    // The path stays until start-up's choice of the shown item empties it.
    EXPECT_EQ(destination().destFolderPath(), paths[2]);
    destination().applyStoredDestination();
    EXPECT_EQ(destination().destFolderPath(), QString());
}

TEST_F(DestinationTest, MenuItemsChooseTheDestination)
{
    EXPECT_EQ(destination().selectedMenuItem(), int(DestinationMenuNone)); // empty list, None
    const QStringList paths = folders(0, 3);
    for (const QString &path : paths)
        destination().setCustomDestinationFolder(path);

    EXPECT_TRUE(destination().chooseMenuItem(DestinationMenuFirstFolder + 1));
    EXPECT_EQ(destination().destFolderPath(), paths[1]);
    EXPECT_EQ(destination().selectedRecentFolderIndex(), 1);
    EXPECT_EQ(destination().selectedMenuItem(), 8);

    // With three folders the last valid item is 7 + 2 = 9, so 10 is one past the end. A refused
    // item returns false and leaves the destination as it was.
    for (int item : {0, 1, 3, 4, 5, 6, 10, -3}) {
        EXPECT_FALSE(destination().chooseMenuItem(item)) << item;
        EXPECT_EQ(destination().destFolderPath(), paths[1]);
    }

    EXPECT_TRUE(destination().chooseMenuItem(DestinationMenuNone));
    EXPECT_EQ(destination().destFolderPath(), QString());
    EXPECT_EQ(destination().selectedMenuItem(), int(DestinationMenuNone));
    // Choosing none empties the destination path but keeps the recent folders.
    EXPECT_EQ(destination().recentFolderPaths(), paths);

    // A stored type that matches no menu item gives -1, which differs from the item for none.
    destination().setGlobal(7, pref::destFoldersType);
    EXPECT_EQ(destination().selectedMenuItem(), -1);
}

TEST_F(DestinationTest, TheListAndTheDestinationPersistWithThePreferences)
{
    const QStringList paths = folders(0, 3);
    for (const QString &path : paths)
        setCustomDestinationFolderPath(path);
    // Selects f1 rather than the last added f2, so the checks after the restart can tell a
    // restored selection from a default to the newest entry.
    destination().chooseMenuItem(DestinationMenuFirstFolder + 1);
    // Saving must come before the restart, since the list is expected to come back from disk.
    ASSERT_TRUE(globals().saveAllGlobalsToDisk());

    restartExport();
    EXPECT_EQ(destination().recentFolderPaths(), paths);
    EXPECT_EQ(getRecentFolderValue(recent::isSelected, 1).toBool(), true);
    EXPECT_EQ(getRecentFolderValue(recent::isSelected, 2).toBool(), false);
    // With the stored path emptied, the path expected below has to come from the selected entry,
    // f1.
    globals().getPreferencesValue().insert(pref::destFolderPath, QString()); // start-up decides it
    destination().applyStoredDestination();
    EXPECT_EQ(destination().destFolderPath(), paths[1]);

    setRecentFolderValue(QStringLiteral("x"), recent::folderSecurityBookmark, 0);
    EXPECT_EQ(getRecentFolderValue(recent::folderSecurityBookmark, 0).toString(), QStringLiteral("x"));
    // Index 3 is one past the three entries: reading it gives an invalid QVariant, and writing to
    // it must not lengthen the list.
    EXPECT_FALSE(getRecentFolderValue(recent::path, 3).isValid());
    setRecentFolderValue(true, recent::isSelected, 3); // outside the list: nothing
    EXPECT_EQ(destination().recentFolderPaths().size(), 3);
}

} // namespace
} // namespace vellora::exporting
