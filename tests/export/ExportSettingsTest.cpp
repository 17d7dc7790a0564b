// The export controllers' setters: they keep what a document can hold and tell the views.
#include "support/ExportFixture.h"
#include "support/ModelEventLog.h"

#include "export/Destination.h"
#include "export/FileNaming.h"
#include "model/keys/AreaNames.h"
#include "model/keys/FileNamingKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "model/keys/RecentFolderKeys.h"

namespace vellora::exporting {
namespace {

namespace pref = model::keys::preferences;
namespace fn = model::keys::fileNaming;
using Setting = QPair<QString, QString>;

using ExportSettingsTest = testing::ExportTest;

TEST_F(ExportSettingsTest, ChangesAreAnnouncedOnceAndRepeatsAreNot)
{
    // The log is attached before the first setter runs, as it can record only what is announced
    // from then on.
    testing::ModelEventLog log;
    log.attach(globals().events());
    // The last setter below changes entry 0 of this list, so the list must have an entry first.
    // Filling it adds nothing to the expected settings.
    globals().setRecentFoldersValue({QVariantMap{{model::keys::recentFolder::path, QStringLiteral("/a")}}});

    fileNaming().setGlobal(int(model::ComponentDate), fn::componentType, 4);
    // The same value for the same slot again: the five setter calls here must give four
    // announcements.
    fileNaming().setGlobal(int(model::ComponentDate), fn::componentType, 4);
    fileNaming().setPreferenceGlobal(QStringLiteral("/x"), pref::destFolderPath);
    destination().setGlobal(int(model::DestinationRecentFolder), pref::destFoldersType);
    destination().setRecentFoldersGlobal(true, model::keys::recentFolder::isSelected, 0);

    // Listed in call order. The area is that of the stored value, not of the controller, so a
    // preference set through file naming is announced under preferences.
    const QList<Setting> expected = {{model::keys::area::fileNaming, fn::componentType},
                                     {model::keys::area::preferences, pref::destFolderPath},
                                     {model::keys::area::preferences, pref::destFoldersType},
                                     {model::keys::area::recentFolders, model::keys::recentFolder::isSelected}};
    EXPECT_EQ(log.settings, expected);
    EXPECT_TRUE(globals().settingsChanged());
}

TEST_F(ExportSettingsTest, ASlotRefusesWhatItCannotHoldAndKeepsItsValue)
{
    const QVariant before = fileNaming().getGlobal(fn::leadingZeros, 2);
    // Text that is no number can't go into an integer slot. The refusal comes back as a result
    // whose reason names the key, and the old value stays.
    const model::SetResult result = fileNaming().setGlobal(QStringLiteral("three"), fn::leadingZeros, 2);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.reason.contains(fn::leadingZeros)) << result.reason.toStdString();
    EXPECT_EQ(fileNaming().getGlobal(fn::leadingZeros, 2), before);
    // A whole number given as a double is kept as the integer the slot holds.
    EXPECT_TRUE(fileNaming().setGlobal(5.0, fn::leadingZeros, 2).changed());
    // The type is checked as well as the change, because a slot that took over the double would
    // hold another type from then on.
    EXPECT_EQ(fileNaming().getGlobal(fn::leadingZeros, 2).typeId(), QMetaType::Int);
}

} // namespace
} // namespace vellora::exporting
