/*
 * Lists a folder for the picture import and decides which of its items count as packages or as
 * invisible. The listing reads raw entry names, keeps those that survive a round trip through Qt's
 * file name encoding as usable names, and sets the rest aside with a flag for folders. Both groups
 * then pass through one sort, so they follow the same order. Nothing is cached between calls, and
 * a folder or list that cannot be opened gives an empty result.
 */
#include "platform/FolderListing.h"

#include "platform/Collation.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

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

namespace {

// Natural, case-insensitive; ties (names equal but for case) fall back to the code points.
template <typename T, typename NameOf>
void sortByName(QList<T> &items, NameOf nameOf)
{
    // Each name gets its sort key once, paired with its index, so comparisons do not collate the
    // strings again. The items stay in place until the sort has ended, because the tie-break looks
    // names up by index.
    const QCollator collator = naturalCollator();
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keyed;
    keyed.reserve(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i)
        keyed.emplace_back(collator.sortKey(nameOf(items.at(i))), i);
    std::sort(keyed.begin(), keyed.end(), [&](const auto &a, const auto &b) {
        const int order = a.first.compare(b.first);
        return order != 0 ? order < 0 : nameOf(items.at(a.second)) < nameOf(items.at(b.second));
    });
    QList<T> sorted;
    sorted.reserve(items.size());
    for (const auto &item : keyed)
        sorted.append(items.at(item.second));
    items = std::move(sorted);
}

struct DirCloser
{
    // unique_ptr calls this only for a non-null handle, so a failed opendir closes nothing.
    void operator()(DIR *dir) const { ::closedir(dir); }
};

} // namespace

FolderItems folderItemsInNameOrder(const QString &folder)
{
    FolderItems items;
    if (folder.isEmpty())
        return items;
    // Read as bytes: a name that does not decode would come back from QDir altered, a
    // path to nothing.
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(QFile::encodeName(folder).constData()));
    if (!dir)
        return items;
    while (const dirent *entry = ::readdir(dir.get())) {
        const QByteArray bytes(entry->d_name);
        if (bytes == "." || bytes == "..")
            continue;
        const QString name = QFile::decodeName(bytes);
        // On a UTF-8 system the lone byte FF decodes to U+FFFD, which encodes back as EF BF BD:
        // the bytes differ, so no text path would reach the item.
        if (QFile::encodeName(name) == bytes) {
            items.names.append(name);
            continue;
        }
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems report no type, and a link reports itself rather than its target. The
        // stat call follows links and takes the raw name relative to the open folder, since a path
        // built from text would miss it. A dangling link fails here and counts as no folder.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat status;
            isFolder = ::fstatat(::dirfd(dir.get()), entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
        }
        items.unnamed.append(UnnamedItem{QString::fromUtf8(bytes), isFolder});
    }
    sortByName(items.names, [](const QString &name) -> const QString & { return name; });
    sortByName(items.unnamed, [](const UnnamedItem &item) -> const QString & { return item.shownName; });
    return items;
}

QStringList folderItemNamesInNameOrder(const QString &folder)
{
    return folderItemsInNameOrder(folder).names;
}

bool mayBeUndecodablePath(const QString &path)
{
    // The character test comes first, so ordinary paths cost no disk access. A file whose real
    // name contains U+FFFD exists under that path and gives false.
    return path.contains(QChar::ReplacementCharacter) && !QFileInfo::exists(path);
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
    // The read is bounded again, as the file may have grown since its size was taken.
    const QStringList lines = QString::fromUtf8(file.read(kMaximumBytes)).split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Lists with CRLF line ends work too: "a\r\nb\n" gives "a" and "b". Spaces are kept as
        // part of the name.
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
