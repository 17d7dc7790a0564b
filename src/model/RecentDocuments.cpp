/*
 * Keeps the recent list as full paths under one user defaults key. Noting a path rebuilds the
 * whole list from the stored one, and reading drops entries that are not texts or are empty.
 */
#include "model/RecentDocuments.h"

#include "model/keys/DocumentFileKeys.h"
#include "platform/UserDefaults.h"

#include <QFileInfo>

namespace vellora::model::recentDocuments {
namespace {

QString sameFileKey(const QString &path)
{
    // The canonical path is empty for a file that does not exist; the absolute path then still
    // lets missing files be compared.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

} // namespace

QStringList recentDocumentPaths(const platform::UserDefaults &userDefaults)
{
    QStringList paths;
    const QVariant stored = userDefaults.value(keys::recentDocuments::area);
    if (stored.typeId() != QMetaType::QVariantList && stored.typeId() != QMetaType::QStringList)
        return paths;
    for (const QVariant &value : stored.toList()) {
        if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
            paths.append(value.toString());
    }
    return paths;
}

void noteRecentDocument(platform::UserDefaults &userDefaults, const QString &path)
{
    if (path.isEmpty())
        return;
    const QString key = sameFileKey(path);
    QVariantList list{QVariant(QFileInfo(path).absoluteFilePath())};
    for (const QString &known : recentDocumentPaths(userDefaults)) {
        // The new path counts too, so at most nine older ones stay.
        if (list.size() >= kMaximumCount)
            break;
        if (sameFileKey(known) != key)
            list.append(known);
    }
    userDefaults.setValue(keys::recentDocuments::area, list);
    userDefaults.sync();
}

} // namespace vellora::model::recentDocuments
