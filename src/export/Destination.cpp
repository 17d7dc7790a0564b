/*
 * Keeps the export folder and the list of recent folders in step inside Globals. Three things
 * describe a chosen folder together: the type preference, the path preference and the isSelected
 * flag of its list entry. The list is edited in place through the reference Globals hands out,
 * while setRecentFoldersGlobal() records and announces a change to one key of an entry. At
 * start-up applyStoredDestination() validates the list and then replays the stored choice. The
 * free functions at the end forward to the installed instance, if there is one.
 */
#include "export/Destination.h"

#include "model/keys/AreaNames.h"
#include "model/keys/PreferencesKeys.h"
#include "model/keys/RecentFolderKeys.h"
#include "platform/FileAttributes.h"

#include <QDir>

namespace vellora::exporting {

namespace pref = model::keys::preferences;
namespace recent = model::keys::recentFolder;

Destination::Destination(model::Globals &globals) : m_globals(globals) {}

QVariant Destination::getGlobal(const QString &key) const
{
    return m_globals.getPreferencesValue().value(key);
}

model::SetResult Destination::setGlobal(const QVariant &value, const QString &key)
{
    return m_globals.setValue(model::schema::Area::Preferences, value, key);
}

QVariant Destination::getRecentFoldersGlobal(const QString &key, qsizetype index) const
{
    const QVariantList &list = m_globals.getRecentFoldersValue();
    if (index < 0 || index >= list.size())
        return {};
    return list.at(index).toMap().value(key);
}

void Destination::setRecentFoldersGlobal(const QVariant &value, const QString &key, qsizetype index)
{
    QVariantList &list = m_globals.getRecentFoldersValue();
    if (index < 0 || index >= list.size())
        return;
    QVariantMap entry = list.at(index).toMap();
    // Compared before the insert, which would make both values equal. A missing key counts as a
    // change even when the new value is an invalid QVariant, which value() would also return for
    // it. The change is recorded in either case, but announced only when this is true.
    const bool changed = !entry.contains(key) || entry.value(key) != value;
    entry.insert(key, value);
    list[index] = entry;
    m_globals.recordGlobalChange();
    if (changed)
        m_globals.events().announceSetting(model::keys::area::recentFolders, key);
}

int Destination::recentFoldersLimit(int countIndex)
{
    switch (countIndex) {
    case 1:
        return 10;
    case 2:
        return 20;
    case 3:
        return 50;
    case 4:
        return 100;
    // Index 0, a negative or unknown index, and a missing preference, which converts to 0, all end
    // up at 5.
    default:
        return 5;
    }
}

int Destination::recentFoldersLimit() const
{
    return recentFoldersLimit(getGlobal(pref::recentFoldersCount).toInt());
}

QString Destination::destFolderPath() const
{
    return getGlobal(pref::destFolderPath).toString();
}

// addFolderToList() moves the selection last, so type, path and selected entry agree when this
// returns.
void Destination::setCustomDestinationFolder(const QString &path)
{
    m_globals.set(model::schema::preferences::destFoldersType, DestinationRecentFolder);
    setGlobal(path, pref::destFolderPath);
    addFolderToList(path);
}

void Destination::addFolderToList(const QString &path)
{
    QVariantList &list = m_globals.getRecentFoldersValue();
    // Clearing every flag first keeps a single entry selected, whichever branch below sets the new
    // one.
    for (qsizetype i = 0; i < list.size(); ++i)
        setRecentFoldersGlobal(false, recent::isSelected, i);
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).toMap().value(recent::path).toString() == path) {
            setRecentFoldersGlobal(true, recent::isSelected, i);
            return;
        }
    }
    // Oldest first out; with a lowered limit, as many as it takes to make room.
    const int limit = recentFoldersLimit();
    // Makes room before the append: with limit 5 and 7 entries, 3 go, 4 stay and the new one is
    // the fifth.
    while (!list.isEmpty() && list.size() >= limit)
        list.removeFirst();
    list.append(QVariantMap{{recent::path, path}, {recent::isSelected, true}});
    setGlobal(int(list.size()), pref::destFoldersCount);
}

void Destination::validateRecentFoldersList()
{
    QVariantList &list = m_globals.getRecentFoldersValue();
    const QString destination = destFolderPath();

    // Entries that are no folder entries, or whose folders are gone, go first.
    for (qsizetype i = 0; i < list.size();) {
        const QVariantMap entry = list.at(i).toMap();
        const QString path = entry.value(recent::path).toString();
        // The selected entry is not spared here when its folder is gone. Removing an entry moves
        // the next one to index i, so i advances only past entries that are kept.
        const bool usable =
            list.at(i).typeId() == QMetaType::QVariantMap && !path.isEmpty() && platform::checkFolderExistance(path);
        if (usable)
            ++i;
        else
            list.removeAt(i);
    }

    // Then the oldest beyond the limit, keeping the current destination.
    const int limit = recentFoldersLimit();
    // With limit 5 and 6 entries of which the oldest is current, i steps past it and the second
    // oldest is removed. If the kept entries alone exceed the limit, the list stays longer.
    for (qsizetype i = 0; list.size() > limit && i < list.size();) {
        const QVariantMap entry = list.at(i).toMap();
        const bool current = entry.value(recent::isSelected).toBool()
                             || (!destination.isEmpty() && entry.value(recent::path).toString() == destination);
        if (current)
            ++i;
        else
            list.removeAt(i);
    }

    setGlobal(int(list.size()), pref::destFoldersCount);
    // destFolderPath keeps its old value here; applyStoredDestination() empties it by choosing
    // None afterwards.
    if (m_globals.get(model::schema::preferences::destFoldersType) == DestinationRecentFolder
        && selectedRecentFolderIndex() < 0)
        m_globals.set(model::schema::preferences::destFoldersType, DestinationNone);
}

QStringList Destination::recentFolderPaths() const
{
    QStringList paths;
    for (const QVariant &entry : m_globals.getRecentFoldersValue())
        paths.append(entry.toMap().value(recent::path).toString());
    return paths;
}

QStringList Destination::recentFolderTitles() const
{
    QStringList titles;
    // A trailing slash would leave the last section empty, so cleanPath() drops it first:
    // "/srv/exports/" gives "exports".
    for (const QString &path : recentFolderPaths())
        titles.append(QDir::cleanPath(path).section(QLatin1Char('/'), -1));
    return titles;
}

qsizetype Destination::selectedRecentFolderIndex() const
{
    const QVariantList &list = m_globals.getRecentFoldersValue();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).toMap().value(recent::isSelected).toBool())
            return i;
    }
    return -1;
}

int Destination::selectedMenuItem() const
{
    switch (m_globals.get(model::schema::preferences::destFoldersType)) {
    case DestinationNone:
        return DestinationMenuNone;
    case DestinationRecentFolder: {
        const qsizetype selected = selectedRecentFolderIndex();
        return selected < 0 ? -1 : DestinationMenuFirstFolder + int(selected);
    }
    default:
        return -1;
    }
}

bool Destination::chooseMenuItem(int item)
{
    if (item == DestinationMenuNone) {
        m_globals.set(model::schema::preferences::destFoldersType, DestinationNone);
        setGlobal(QString(), pref::destFolderPath);
        return true;
    }
    // Item 9 is entry 2. Items below 7 give a negative index and are refused by the test below,
    // before the type or the list is touched.
    const qsizetype index = qsizetype(item) - DestinationMenuFirstFolder;
    const QVariantList &list = m_globals.getRecentFoldersValue();
    if (item < DestinationMenuFirstFolder || index >= list.size())
        return false;
    m_globals.set(model::schema::preferences::destFoldersType, DestinationRecentFolder);
    for (qsizetype i = 0; i < list.size(); ++i)
        setRecentFoldersGlobal(false, recent::isSelected, i);
    setRecentFoldersGlobal(true, recent::isSelected, index);
    setGlobal(getRecentFoldersGlobal(recent::path, index).toString(), pref::destFolderPath);
    return true;
}

void Destination::applyStoredDestination()
{
    validateRecentFoldersList();
    const int item = selectedMenuItem();
    // At -1 no pop-up item matches the stored state, and the preferences stay as validation left
    // them.
    if (item >= 0)
        chooseMenuItem(item);
}

QVariant getRecentFolderValue(const QString &key, qsizetype index)
{
    if (Destination *destination = Destination::instancePointer())
        return destination->getRecentFoldersGlobal(key, index);
    return {};
}

void setRecentFolderValue(const QVariant &value, const QString &key, qsizetype index)
{
    if (Destination *destination = Destination::instancePointer())
        destination->setRecentFoldersGlobal(value, key, index);
}

void setCustomDestinationFolderPath(const QString &path)
{
    if (Destination *destination = Destination::instancePointer())
        destination->setCustomDestinationFolder(path);
}

} // namespace vellora::exporting
