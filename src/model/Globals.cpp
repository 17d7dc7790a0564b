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

Globals::Globals(std::unique_ptr<platform::UserDefaults> userDefaults)
    : m_userDefaults(std::move(userDefaults))
{
    if (!m_userDefaults)
        m_userDefaults = std::make_unique<platform::UserDefaults>();
}

Globals::~Globals() = default;

QVariantMap Globals::overlaid(const DefaultTable &table, const QString &areaKey) const
{
    QVariantMap result = defaults::toMap(table);
    const QVariant stored = m_userDefaults->value(areaKey);
    if (stored.typeId() != QMetaType::QVariantMap)
        return result;
    const QVariantMap storedMap = stored.toMap();
    // Only keys of the defaults are taken; stored values are not checked for kind.
    for (const DefaultEntry &entry : table) {
        const auto it = storedMap.constFind(entry.key);
        if (it != storedMap.constEnd())
            result.insert(entry.key, it.value());
    }
    return result;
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
    if (stored.typeId() == QMetaType::QVariantList || stored.typeId() == QMetaType::QStringList)
        setRecentFoldersValue(stored.toList());
    else
        setRecentFoldersValue({});
}

void Globals::loadFileNamingGlobals()
{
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
    return m_userDefaults->sync();
}

} // namespace vellora::model
