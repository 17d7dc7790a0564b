#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

namespace vellora::platform {

// Files are reached by plain paths. These calls keep the shape of a bookmark
// layer so that callers holding bookmark keys stay unchanged: nothing is ever
// stored, and a "bookmarked" location is the file URL of its stored path.
class Sandboxing
{
public:
    // Store nothing; the dictionary is left unchanged.
    static void saveSecurityBookmarkForURL(const QUrl &, QVariantMap &, const QString &) {}
    static void saveSecurityBookmarkForURL(const QUrl &, QVariantMap &, const QString &, int) {}

    // The file URL of the path (the dictionary and key are not consulted); an
    // empty URL for an empty path.
    static QUrl securityURLForDictionary(const QVariantMap &, const QString &path, const QString &)
    {
        return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
    }
    static QUrl securityURLForDictionary(const QVariantMap &dictionary, const QString &path,
                                         const QString &key, int)
    {
        return securityURLForDictionary(dictionary, path, key);
    }

    static void startAccessingSecurityURL(const QUrl &) {}
    static void stopAccessingSecurityURL(const QUrl &) {}

    // Always empty: no bookmark is kept to resolve.
    static QUrl securityURLForDictionaryAndKey(const QVariantMap &, const QString &) { return {}; }
};

} // namespace vellora::platform
