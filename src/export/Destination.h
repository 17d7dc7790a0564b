#pragma once

#include "model/Globals.h"
#include "model/SettingEnums.h"
#include "model/SharedInstance.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace vellora::exporting {

// Items of the recent-folders pop-up, by index.
enum DestinationMenuItem : int {
    DestinationMenuTitle = 0,
    DestinationMenuSelectFolder = 1,
    DestinationMenuNone = 2,
    DestinationMenuReveal = 4,
    DestinationMenuRecentHeader = 6,
    DestinationMenuFirstFolder = 7, // entry i of the recent folders is item 7 + i
};

using model::DestinationNone;
using model::DestinationRecentFolder;
using model::DestinationType;

// The destination controller's model half: the export folder (the preference
// `destFolderPath`) and the recent export folders (`RecentFolders`, oldest first),
// kept with the preferences in the user defaults by Globals::saveAllGlobalsToDisk.
// Main thread.
class Destination : public model::SharedInstance<Destination>
{
public:
    explicit Destination(model::Globals &globals = model::Globals::instance());

    // One preference.
    QVariant getGlobal(const QString &key) const;
    // Through the preferences' schema: announced when the value changed.
    model::SetResult setGlobal(const QVariant &value, const QString &key);

    // One key of one recent folder; invalid outside the list.
    QVariant getRecentFoldersGlobal(const QString &key, qsizetype index) const;
    // Replaces the entry by a copy with the key set, records a global change and
    // announces it; nothing happens outside the list.
    void setRecentFoldersGlobal(const QVariant &value, const QString &key, qsizetype index);

    // The number of recent folders kept for a `recentFoldersCount` index.
    static int recentFoldersLimit(int countIndex);
    int recentFoldersLimit() const;

    // Makes the folder the destination and the selected recent folder.
    void setCustomDestinationFolder(const QString &path);
    // Selects the folder's entry, or appends a new selected entry, dropping the oldest
    // entries beyond the limit.
    void addFolderToList(const QString &path);
    // Drops entries whose folders are gone (or that are no entries at all), then the
    // oldest entries beyond the limit, never the current destination. Without a
    // selected entry left, the destination type falls back to none.
    void validateRecentFoldersList();

    // The paths of the recent folders, oldest first, and their pop-up titles.
    QStringList recentFolderPaths() const;
    QStringList recentFolderTitles() const;
    // The index of the first selected entry; -1 when none.
    qsizetype selectedRecentFolderIndex() const;
    // The pop-up item that shows the destination: None, 7 + the selected entry, or -1.
    int selectedMenuItem() const;
    // Acts on a chosen pop-up item: None empties the destination, a folder item makes
    // that folder the destination. Other items change nothing here; true when the
    // destination was changed.
    bool chooseMenuItem(int item);
    // At start-up: validates the list and lets the stored type and selection decide
    // the destination, as if its pop-up item had been chosen.
    void applyStoredDestination();

    QString destFolderPath() const;

private:
    model::Globals &m_globals;
};

// Free forms for other subsystems; they reach the installed Destination.
QVariant getRecentFolderValue(const QString &key, qsizetype index);
void setRecentFolderValue(const QVariant &value, const QString &key, qsizetype index);
// A folder dropped on the destination area (the widget half refreshes its controls).
void setCustomDestinationFolderPath(const QString &path);

} // namespace vellora::exporting
