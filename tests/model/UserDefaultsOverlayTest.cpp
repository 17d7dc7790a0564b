// What the settings store takes from the user defaults at start-up, and what it
// writes back there.
#include "support/ModelFixture.h"
#include "support/VariantCompare.h"

#include "model/DefaultSettings.h"
#include "model/keys/AreaNames.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/FileNamingKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>

namespace vellora::model {
namespace {

namespace area = keys::area;
namespace pref = keys::preferences;

using UserDefaultsOverlayTest = testing::ModelTest;
using testing::variantsIdentical;

// Shows that the overlay filters by key and not by kind: a known key takes whatever was stored, an
// unknown one is left out.
TEST_F(UserDefaultsOverlayTest, StoredKeysReplaceDefaultsAndForeignKeysAreDropped)
{
    globals().userDefaults().setValue(
        area::preferences, QVariantMap{{pref::unitsType, 3},
                                       {pref::previewGuides, false},
                                       {pref::splashScreenPageWidth, 595.0f},
                                       {pref::windowWidth, QStringLiteral("wide")}, // wrong kind: taken as it is
                                       {QStringLiteral("noSuchPreference"), 1}});
    // The user defaults are read at start-up, so the values planted above take effect only after
    // this restart.
    restartModel();

    // Starts from the full defaults, so the comparison also proves that keys without a stored
    // value keep theirs.
    QVariantMap expected = defaults::toMap(defaults::preferences());
    expected[pref::unitsType] = 3;
    expected[pref::previewGuides] = false;
    expected[pref::splashScreenPageWidth] = 595.0f;
    expected[pref::windowWidth] = QStringLiteral("wide");
    const QVariantMap &actual = globals().getPreferencesValue();
    EXPECT_TRUE(variantsIdentical(actual, expected));
    // Follows from the comparison above, but names the unwanted key directly if the filter stops
    // working.
    EXPECT_FALSE(actual.contains(QStringLiteral("noSuchPreference")));
}

TEST_F(UserDefaultsOverlayTest, UnusableStoredAreasLeaveTheDefaults)
{
    // Each area gets a different kind of unusable value: a string, an empty map, a list, damaged
    // bytes and a stream cut short. None of them may stop the other areas from loading.
    platform::UserDefaults &stored = globals().userDefaults();
    stored.setValue(area::document, QStringLiteral("not a dictionary"));
    // Readable but without keys, so there is nothing to lay over the defaults.
    stored.setValue(area::captions, QVariantMap());
    stored.setValue(area::pictures, QVariantList{1, 2});
    // Our marker followed by bytes that are no stream.
    stored.settings().setValue(area::output, QByteArray("VLKA\x00\x00\x00\x42garbage", 15));
    // A stream cut short.
    stored.settings().setValue(area::preferences,
                               platform::UserDefaults::encode(QVariantMap{{pref::unitsType, 2}}).chopped(3));
    // Here the kinds are the other way round: recent folders are a list, so a map is what cannot
    // be used.
    stored.setValue(area::recentFolders, QVariantMap{{QStringLiteral("path"), QStringLiteral("/x")}});
    restartModel();

    EXPECT_TRUE(variantsIdentical(globals().getDocumentValue(), defaults::toMap(defaults::document())));
    EXPECT_TRUE(variantsIdentical(globals().getCaptionsValue(), defaults::toMap(defaults::captions())));
    EXPECT_TRUE(variantsIdentical(globals().getPicturesValue(), defaults::toMap(defaults::pictures())));
    EXPECT_TRUE(variantsIdentical(globals().getOutputValue(), defaults::toMap(defaults::output())));
    EXPECT_TRUE(variantsIdentical(globals().getPreferencesValue(), defaults::toMap(defaults::preferences())));
    // Recent folders have no built-in entries, so falling back means an empty list.
    EXPECT_TRUE(globals().getRecentFoldersValue().isEmpty());
}

TEST_F(UserDefaultsOverlayTest, AMapWrittenByQSettingsItselfStillOverlays)
{
    // A value in QSettings' own form, not in ours.
    globals().userDefaults().settings().setValue(area::output, QVariantMap{{keys::output::pdfResolution, 300}});
    restartModel();
    // The number must come through the foreign form as well; a store that accepted its own
    // encoding alone would leave the default here.
    EXPECT_EQ(globals().getOutputValue().value(keys::output::pdfResolution), QVariant(300));
}

TEST_F(UserDefaultsOverlayTest, AStoredFileNamingSlotReplacesThatSlotWhole)
{
    namespace fn = keys::fileNaming;
    // Holds two keys on purpose. If slots were merged key by key, further keys of the default slot
    // would survive and the comparison would fail.
    const QVariantMap slot4{{fn::componentType, 9}, {fn::customText, QStringLiteral("x")}};
    globals().userDefaults().setValue(
        area::fileNaming, QVariantMap{{QStringLiteral("4"), slot4}, {QStringLiteral("extra"), QStringLiteral("kept")}});
    restartModel();

    QVariantMap expected = defaults::fileNaming();
    expected[QStringLiteral("4")] = slot4;
    // Unlike the preferences, the file naming area keeps a key that its defaults do not have.
    expected[QStringLiteral("extra")] = QStringLiteral("kept");
    EXPECT_TRUE(variantsIdentical(globals().getFileNamingValue(), expected));
}

TEST_F(UserDefaultsOverlayTest, SavedPreferencesAndRecentFoldersComeBackWithTheirKinds)
{
    // A whole number, a truth value, a float and a text with a non-ASCII letter follow, since a
    // settings file that stored plain text would lose these kinds.
    globals().getPreferencesValue()[pref::unitsType] = 4;
    globals().getPreferencesValue()[pref::isFreshInstall] = false;
    globals().getPreferencesValue()[pref::splashScreenPageHeight] = 842.0f;
    globals().getPreferencesValue()[pref::destFolderPath] = QStringLiteral("/home/u/Exports ü");
    // The bookmark bytes begin with a zero, so their length is passed explicitly; without it
    // QByteArray would stop there and be empty. The second entry has no bookmark, and it must not
    // gain one.
    const QVariantList recent{
        QVariantMap{{QStringLiteral("path"), QStringLiteral("/a")},
                    {QStringLiteral("isSelected"), true},
                    {QStringLiteral("folderSecurityBookmark"), QByteArray("\x00\x01", 2)}},
        QVariantMap{{QStringLiteral("path"), QStringLiteral("/b")}, {QStringLiteral("isSelected"), false}},
    };
    globals().setRecentFoldersValue(recent);
    // Document areas are never written to the user defaults.
    globals().getDocumentValue()[keys::document::rowCount] = 9;
    // A copy taken before the restart, to compare with what is read back from disk.
    const QVariantMap preferences = globals().getPreferencesValue();

    // Stops the test if the save fails, because the checks after the restart would then say
    // nothing about the stored form.
    ASSERT_TRUE(globals().saveAllGlobalsToDisk());
    restartModel();

    EXPECT_TRUE(variantsIdentical(globals().getPreferencesValue(), preferences));
    EXPECT_TRUE(variantsIdentical(globals().getRecentFoldersValue(), recent));
    EXPECT_FALSE(globals().userDefaults().contains(area::document));
    // The 9 set above is gone and the default of 4 is back, which confirms that the document area
    // was rebuilt and not restored.
    EXPECT_EQ(globals().getDocumentValue().value(keys::document::rowCount), QVariant(4));
}

TEST_F(UserDefaultsOverlayTest, AFailedSaveIsReported)
{
    // Removes the folder and its contents when the test ends, also after a failed assertion.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file's place is taken by a folder, so it cannot be written.
    const QString path = QDir(dir.path()).filePath(QStringLiteral("blocked.ini"));
    ASSERT_TRUE(QDir().mkdir(path));
    // A separate store on the blocked path, so the settings file of the fixture plays no part.
    Globals blocked(path);
    // Loading comes first, as in a normal start, and the folder in the file's place must not break
    // it; the save is where the failure has to show.
    blocked.loadAllAtStartup();
    EXPECT_FALSE(blocked.saveAllGlobalsToDisk());
}

TEST_F(UserDefaultsOverlayTest, ANewDocumentResetsDocumentAreasOnly)
{
    namespace doc = keys::document;
    // Set up as the part that must survive, together with the units preference changed below.
    const QVariantList recent{QVariantMap{{QStringLiteral("path"), QStringLiteral("/a")}}};
    globals().getDocumentValue()[doc::rowCount] = 7;
    globals().getOutputValue()[keys::output::numberOfPages] = 5;
    globals().setFolderFileListValue({QVariantMap{{QStringLiteral("filePath"), QStringLiteral("/p.jpg")}}});
    // A slot is removed and not just altered, so the reset has to put missing keys back as well as
    // overwrite changed ones.
    globals().getFileNamingValue().remove(QStringLiteral("8"));
    globals().getPageInfoValue()[QStringLiteral("pageInfoArray")] = QVariantList();
    globals().getPreferencesValue()[pref::unitsType] = 2;
    globals().setRecentFoldersValue(recent);

    // Works on the running store without a restart, so whatever is kept below was left alone in
    // memory and not reloaded from disk.
    globals().loadNewDocumentGlobals();

    EXPECT_TRUE(variantsIdentical(globals().getDocumentValue(), defaults::toMap(defaults::document())));
    EXPECT_TRUE(variantsIdentical(globals().getOutputValue(), defaults::toMap(defaults::output())));
    // The file list belongs to the document and has no default entries, so it ends up empty.
    EXPECT_TRUE(globals().getFolderFileListValue().isEmpty());
    EXPECT_TRUE(variantsIdentical(globals().getFileNamingValue(), defaults::fileNaming()));
    EXPECT_TRUE(variantsIdentical(globals().getPageInfoValue(), defaults::toMap(defaults::pageInfo())));
    // Preferences and recent folders belong to the user and not to the document, so both keep the
    // values set before the call.
    EXPECT_EQ(globals().getPreferencesValue().value(pref::unitsType), QVariant(2));
    EXPECT_TRUE(variantsIdentical(globals().getRecentFoldersValue(), recent));
}

TEST_F(UserDefaultsOverlayTest, ARecordedChangeStaysUntilCleared)
{
    // A freshly started store has no recorded change, although loading has just filled its areas.
    EXPECT_FALSE(globals().settingsChanged());
    globals().recordGlobalChange();
    EXPECT_TRUE(globals().settingsChanged());
    globals().loadNewDocumentGlobals(); // reloading does not clear it; the document manager does
    EXPECT_TRUE(globals().settingsChanged());
    globals().clearSettingsChanged();
    EXPECT_FALSE(globals().settingsChanged());
}

} // namespace
} // namespace vellora::model
