#include "platform/FolderListing.h"

#include "platform/Collation.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace vellora::platform {

const QStringList &packageExtensions()
{
    static const QStringList extensions = {
        QStringLiteral("app"),         QStringLiteral("bundle"),        QStringLiteral("framework"),
        QStringLiteral("plugin"),      QStringLiteral("kext"),          QStringLiteral("appex"),
        QStringLiteral("rtfd"),        QStringLiteral("pages"),         QStringLiteral("numbers"),
        QStringLiteral("key"),         QStringLiteral("photoslibrary"), QStringLiteral("aplibrary"),
        QStringLiteral("fcpbundle"),   QStringLiteral("logicx"),        QStringLiteral("xcodeproj"),
        QStringLiteral("xcworkspace"), QStringLiteral("playground"),    QStringLiteral("workflow"),
    };
    return extensions;
}

bool isPackage(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && packageExtensions().contains(info.suffix().toLower());
}

QStringList folderItemNamesInNameOrder(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists() || !dir.isReadable())
        return {};
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);

    const QCollator collator = naturalCollator();
    // One sort key per name; ties (names equal but for case) fall back to the code points.
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keyed;
    keyed.reserve(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        keyed.emplace_back(collator.sortKey(names.at(i)), i);
    std::sort(keyed.begin(), keyed.end(), [&names](const auto &a, const auto &b) {
        const int order = a.first.compare(b.first);
        return order != 0 ? order < 0 : names.at(a.second) < names.at(b.second);
    });
    QStringList sorted;
    sorted.reserve(names.size());
    for (const auto &item : keyed)
        sorted.append(names.at(item.second));
    return sorted;
}

QSet<QString> hiddenNamesOfFolder(const QString &folder)
{
    QSet<QString> names;
    const QString listPath = QDir(folder).filePath(QStringLiteral(".hidden"));
    // A ".hidden" list is a few names in a plain file; a huge file is not one, and a
    // pipe of that name would never end a read.
    constexpr qint64 kMaximumBytes = 1 << 20;
    const QFileInfo info(listPath);
    if (!info.isFile() || info.size() > kMaximumBytes)
        return names;
    QFile file(listPath);
    if (!file.open(QIODevice::ReadOnly))
        return names;
    const QStringList lines = QString::fromUtf8(file.read(kMaximumBytes)).split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            names.insert(line);
    }
    return names;
}

bool isInvisibleItem(const QString &name, const QSet<QString> &hiddenNames)
{
    return name.startsWith(QLatin1Char('.')) || hiddenNames.contains(name);
}

} // namespace vellora::platform
