/*
 * Fills the settings containers from the built-in defaults overlaid with the user-defaults copies,
 * and routes keyed reads and writes to the container of an area. A keyed write goes from setValue
 * through areaValue and access::storeValue to finishSet, which raises the change flag and
 * announces the setting. The load methods replace whole containers instead, so they neither raise
 * the flag nor announce anything. Until they have run the containers are empty, without even the
 * defaults. Only preferences and recent folders travel back to the user defaults.
 */
#include "model/Globals.h"

#include "model/keys/AreaNames.h"
#include "platform/UserDefaults.h"

namespace vellora::model {

namespace area = keys::area;

Globals::Globals() : Globals(std::make_unique<platform::UserDefaults>()) {}

Globals::Globals(const QString &userDefaultsIniPath)
    : Globals(std::make_unique<platform::UserDefaults>(userDefaultsIniPath))
{
}

Globals::Globals(std::unique_ptr<platform::UserDefaults> userDefaults) : m_userDefaults(std::move(userDefaults))
{
    // A null pointer is replaced by the application's user defaults, because the other methods
    // dereference m_userDefaults without a check.
    if (!m_userDefaults)
        m_userDefaults = std::make_unique<platform::UserDefaults>();
}

// Defined here because the header only forward-declares UserDefaults, and unique_ptr needs the
// complete type to delete it.
Globals::~Globals() = default;

QVariantMap Globals::overlaid(const DefaultTable &table, const QString &areaKey) const
{
    QVariantMap result = defaults::toMap(table);
    const QVariant stored = m_userDefaults->value(areaKey);
    // An absent value, or one that is not a dictionary, leaves the defaults whole.
    if (stored.typeId() != QMetaType::QVariantMap)
        return result;
    const QVariantMap storedMap = stored.toMap();
    // Only keys of the defaults are taken; stored values are not checked for kind.
    for (const DefaultEntry &entry : table) {
        // Walking the table rather than the stored dictionary is what drops stored keys that the
        // defaults don't know.
        const auto it = storedMap.constFind(entry.key);
        if (it != storedMap.constEnd())
            result.insert(entry.key, it.value());
    }
    return result;
}

QVariantMap *Globals::areaValue(schema::Area area)
{
    // The cast is legitimate since this overload runs on a non-const object; it keeps the area
    // switch in one place.
    return const_cast<QVariantMap *>(std::as_const(*this).areaValue(area));
}

const QVariantMap *Globals::areaValue(schema::Area area) const
{
    switch (area) {
    case schema::Area::Document:
        return &m_document;
    case schema::Area::Pictures:
        return &m_pictures;
    case schema::Area::Captions:
        return &m_captions;
    case schema::Area::Preferences:
        return &m_preferences;
    case schema::Area::Output:
        return &m_output;
    case schema::Area::PageInfo:
        return &m_pageInfo;
    // FileNamingSlot and FileListEntry land here although areaName knows them: they describe
    // records inside a container, not one dictionary, so keyed writes to them are refused.
    default:
        return nullptr;
    }
}

QString Globals::areaName(schema::Area area)
{
    switch (area) {
    case schema::Area::Document:
        return area::document;
    case schema::Area::Pictures:
        return area::pictures;
    case schema::Area::Captions:
        return area::captions;
    case schema::Area::Preferences:
        return area::preferences;
    case schema::Area::Output:
        return area::output;
    case schema::Area::PageInfo:
        return area::pageInfo;
    case schema::Area::FileNamingSlot:
        return area::fileNaming;
    case schema::Area::FileListEntry:
        return area::folderFileList;
    default:
        return {};
    }
}

QVariant Globals::value(schema::Area area, const QString &key) const
{
    const QVariantMap *map = areaValue(area);
    return map ? map->value(key) : QVariant();
}

SetResult Globals::setValue(schema::Area area, const QVariant &value, const QString &key, Edit edit)
{
    QVariantMap *map = areaValue(area);
    if (!map)
        return notAnArea(key);
    // The value is stored before finishSet runs, so listeners that read the store during the
    // announcement find the new value.
    return finishSet(area, key, access::storeValue(*map, area, key, value), edit);
}

SetResult Globals::finishSet(schema::Area area, const QString &key, SetResult result, Edit edit)
{
    // Every write counts as an edit of the document, as it always has, but for the few
    // that are said to be none.
    if (edit == Edit::Recorded)
        recordGlobalChange();
    // The flag is raised before this point, so a listener already sees settingsChanged() as true
    // for a recorded edit.
    if (result.changed())
        m_events->announceSetting(areaName(area), key);
    return result;
}

SetResult Globals::notAnArea(const QString &key)
{
    // Returned without passing through finishSet, so this refusal neither raises the change flag
    // nor announces anything.
    return {SetResult::Status::Refused, QStringLiteral("“%1” belongs to no settings area of the store.").arg(key)};
}

void Globals::loadDocumentGlobals()
{
    setDocumentValue(overlaid(defaults::document(), area::document));
}

void Globals::loadPicturesGlobals()
{
    setPicturesValue(overlaid(defaults::pictures(), area::pictures));
}

void Globals::loadFolderFileListGlobals()
{
    // The picture list belongs to documents, never to the user defaults.
    setFolderFileListValue({});
}

void Globals::loadCaptionsGlobals()
{
    setCaptionsValue(overlaid(defaults::captions(), area::captions));
}

void Globals::loadPreferencesGlobals()
{
    setPreferencesValue(overlaid(defaults::preferences(), area::preferences));
}

void Globals::loadOutputGlobals()
{
    setOutputValue(overlaid(defaults::output(), area::output));
}

void Globals::loadRecentFoldersGlobals()
{
    const QVariant stored = m_userDefaults->value(area::recentFolders);
    // A plain string list is accepted too; toList() wraps each string in a variant.
    if (stored.typeId() == QMetaType::QVariantList || stored.typeId() == QMetaType::QStringList)
        setRecentFoldersValue(stored.toList());
    else
        setRecentFoldersValue({});
}

void Globals::loadFileNamingGlobals()
{
    // Not built with overlaid(), which would lose stored slots whose keys are missing from the
    // defaults.
    QVariantMap result = defaults::fileNaming();
    const QVariant stored = m_userDefaults->value(area::fileNaming);
    if (stored.typeId() == QMetaType::QVariantMap) {
        // Stored slots replace or add whole slots, whatever their key.
        const QVariantMap storedMap = stored.toMap();
        for (auto it = storedMap.constBegin(); it != storedMap.constEnd(); ++it)
            result.insert(it.key(), it.value());
    }
    setFileNamingValue(result);
}

void Globals::loadPageInfoGlobals()
{
    setPageInfoValue(overlaid(defaults::pageInfo(), area::pageInfo));
}

void Globals::loadAllAtStartup()
{
    loadDocumentGlobals();
    loadPicturesGlobals();
    loadFolderFileListGlobals();
    loadCaptionsGlobals();
    loadPreferencesGlobals();
    loadOutputGlobals();
    loadRecentFoldersGlobals();
    loadFileNamingGlobals();
    loadPageInfoGlobals();
}

void Globals::loadNewDocumentGlobals()
{
    // The setters leave the change flag alone, so a flag raised earlier is still up afterwards.
    loadPicturesGlobals();
    loadFolderFileListGlobals();
    loadDocumentGlobals();
    loadCaptionsGlobals();
    loadOutputGlobals();
    loadPageInfoGlobals();
    loadFileNamingGlobals();
}

bool Globals::saveAllGlobalsToDisk()
{
    m_userDefaults->setValue(area::preferences, m_preferences);
    m_userDefaults->setValue(area::recentFolders, m_recentFolders);
    // Both values are handed over first, so one sync covers them and its result answers for both.
    return m_userDefaults->sync();
}

} // namespace vellora::model
