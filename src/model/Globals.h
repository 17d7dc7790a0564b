#pragma once

#include "model/DefaultSettings.h"
#include "model/ModelEvents.h"
#include "model/PageModelFlags.h"
#include "model/SettingsAccess.h"
#include "model/SharedInstance.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

namespace vellora::platform {
class UserDefaults;
}

namespace vellora::model {

// The settings store: the nine settings areas of the current document and of the
// application, their built-in defaults, the copies kept in the user defaults, and the
// flag that a recorded change raises until the document manager clears it.
//
// A setter stores a copy of what it is given; a getter returns the live container,
// which callers may change in place (such a change is not recorded by itself). The
// const getters let a view hold the store read-only.
// Main thread only; export and printing read snapshots.
class Globals : public SharedInstance<Globals>
{
public:
    // Uses the application's user defaults.
    Globals();
    // Uses the user defaults kept in the INI file at the given path.
    explicit Globals(const QString &userDefaultsIniPath);
    explicit Globals(std::unique_ptr<platform::UserDefaults> userDefaults);
    ~Globals();

    void setDocumentValue(const QVariantMap &value) { m_document = value; }
    QVariantMap &getDocumentValue() { return m_document; }
    const QVariantMap &getDocumentValue() const { return m_document; }
    void setPicturesValue(const QVariantMap &value) { m_pictures = value; }
    QVariantMap &getPicturesValue() { return m_pictures; }
    const QVariantMap &getPicturesValue() const { return m_pictures; }
    void setFolderFileListValue(const QVariantList &value) { m_folderFileList = value; }
    QVariantList &getFolderFileListValue() { return m_folderFileList; }
    const QVariantList &getFolderFileListValue() const { return m_folderFileList; }
    void setCaptionsValue(const QVariantMap &value) { m_captions = value; }
    QVariantMap &getCaptionsValue() { return m_captions; }
    const QVariantMap &getCaptionsValue() const { return m_captions; }
    void setPreferencesValue(const QVariantMap &value) { m_preferences = value; }
    QVariantMap &getPreferencesValue() { return m_preferences; }
    const QVariantMap &getPreferencesValue() const { return m_preferences; }
    void setOutputValue(const QVariantMap &value) { m_output = value; }
    QVariantMap &getOutputValue() { return m_output; }
    const QVariantMap &getOutputValue() const { return m_output; }
    void setRecentFoldersValue(const QVariantList &value) { m_recentFolders = value; }
    QVariantList &getRecentFoldersValue() { return m_recentFolders; }
    const QVariantList &getRecentFoldersValue() const { return m_recentFolders; }
    void setFileNamingValue(const QVariantMap &value) { m_fileNaming = value; }
    QVariantMap &getFileNamingValue() { return m_fileNaming; }
    const QVariantMap &getFileNamingValue() const { return m_fileNaming; }
    void setPageInfoValue(const QVariantMap &value) { m_pageInfo = value; }
    QVariantMap &getPageInfoValue() { return m_pageInfo; }
    const QVariantMap &getPageInfoValue() const { return m_pageInfo; }

    // --- Typed access, key first: globals.set(schema::document::rowCount, 4) ---

    // The value of a setting of a settings area; see access::get for absent values.
    template <typename T>
    T get(const schema::Setting<T> &setting) const
    {
        const QVariantMap *map = areaValue(setting.area);
        return map ? access::get(*map, setting) : access::get(QVariantMap(), setting);
    }
    // Stores the value, records a change (also when the value stays or is refused) and
    // announces the setting when its value changed.
    template <typename T, typename V>
    requires access::AssignableTo<T, V> SetResult set(const schema::Setting<T> &setting, V &&value)
    {
        QVariantMap *map = areaValue(setting.area);
        if (!map)
            return notAnArea(setting.name());
        return finishSet(setting.area, setting.name(), access::set(*map, setting, std::forward<V>(value)));
    }
    // Whether a write is an edit of the current document.
    enum class Edit { Recorded, NotAnEdit };
    // The same by key, for the controllers' getGlobal/setGlobal: the value is converted to
    // what the setting keeps, or refused (see access::storableValue). A write that is no
    // edit of the document is announced as any other but records no change.
    SetResult setValue(schema::Area area, const QVariant &value, const QString &key, Edit edit = Edit::Recorded);
    QVariant value(schema::Area area, const QString &key) const;

    // The live dictionary of a settings area; null for the records that are no area.
    QVariantMap *areaValue(schema::Area area);
    const QVariantMap *areaValue(schema::Area area) const;
    // The user-defaults key the area is announced and kept under.
    static QString areaName(schema::Area area);

    // Marks the current document as changed (the modified-document check picks it up).
    void recordGlobalChange() { m_settingsChanged = true; }
    bool settingsChanged() const { return m_settingsChanged; }
    void setSettingsChanged(bool changed) { m_settingsChanged = changed; }
    void clearSettingsChanged() { m_settingsChanged = false; }

    // The flags that ask the preview for a re-flow (fileListChanged and its kin).
    PageModelFlags &pageModelFlags() { return m_pageModelFlags; }
    const PageModelFlags &pageModelFlags() const { return m_pageModelFlags; }

    // Each builds its area from the defaults, overlays the user-defaults copy where one
    // exists, and installs the result with the area's setter.
    void loadDocumentGlobals();
    void loadPicturesGlobals();
    void loadFolderFileListGlobals();
    void loadCaptionsGlobals();
    void loadPreferencesGlobals();
    void loadOutputGlobals();
    void loadRecentFoldersGlobals();
    void loadFileNamingGlobals();
    void loadPageInfoGlobals();

    // All nine areas, in the start-up order.
    void loadAllAtStartup();
    // The seven document areas back to their defaults, for a new document;
    // Preferences and RecentFolders stay as they are.
    void loadNewDocumentGlobals();

    // Writes Preferences and RecentFolders to the user defaults; false when the
    // user defaults could not be written.
    bool saveAllGlobalsToDisk();
    // File naming lives in documents only; kept for the callers that ask.
    void saveFileNamingGlobalsToDisk() {}
    // Start-up hook; there is nothing to delete.
    void deletePreferencesIfOptionKeyPressed() {}

    // Where the model announces its changes. Not part of the stored state, so a view
    // holding the store read-only may still listen.
    ModelEvents &events() const { return *m_events; }

    platform::UserDefaults &userDefaults() { return *m_userDefaults; }
    const platform::UserDefaults &userDefaults() const { return *m_userDefaults; }

private:
    SetResult finishSet(schema::Area area, const QString &key, SetResult result, Edit edit = Edit::Recorded);
    static SetResult notAnArea(const QString &key);

    // The defaults with every key the stored dictionary under areaKey also holds
    // replaced by the stored value, as it is.
    QVariantMap overlaid(const DefaultTable &table, const QString &areaKey) const;

    std::unique_ptr<platform::UserDefaults> m_userDefaults;
    std::unique_ptr<ModelEvents> m_events = std::make_unique<ModelEvents>();
    QVariantMap m_document;
    QVariantMap m_pictures;
    QVariantList m_folderFileList;
    QVariantMap m_captions;
    QVariantMap m_preferences;
    QVariantMap m_output;
    QVariantList m_recentFolders;
    QVariantMap m_fileNaming;
    QVariantMap m_pageInfo;
    bool m_settingsChanged = false;
    PageModelFlags m_pageModelFlags;
};

} // namespace vellora::model
