/*
 * Finds the display name of the desktop application for a file or MIME type by following the XDG
 * association lists and desktop entries. A file is first reduced to its type; lookUp then takes
 * that type and its ancestors through the lists in order of importance, first for declared
 * defaults, then for added associations and the folders' caches. A candidate id counts once it
 * leads to an installed entry with a name; otherwise the next one is tried. The finder remembers
 * its answer for each type, so it does not look at the files again for a type it has answered.
 */
#include "platform/DefaultApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>

namespace vellora::platform {

namespace {

// Association lists and desktop entries are small; a larger file is ignored.
constexpr qint64 maxFileSize = qint64(4) << 20;
// Sub-folders a desktop file id may reach ("vendor-app.desktop" in vendor/app.desktop).
constexpr int maxIdDepth = 8;

using Group = QHash<QString, QString>;
using Groups = QHash<QString, Group>;

// The groups of a desktop-entry style file; the first value of a key wins.
Groups readGroups(const QString &path)
{
    Groups groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileSize)
        return groups;
    // The read is capped as well, since a file may grow after the size check or report a size of
    // 0.
    const QByteArray data = file.read(maxFileSize);
    Group *current = nullptr;
    for (const QByteArray &raw : data.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            // Points into the hash, which may move its contents when a group is added. That is
            // harmless because the pointer is set anew at each header. A repeated header continues
            // the group already there.
            current = &groups[QString::fromUtf8(line.mid(1, line.size() - 2))];
            continue;
        }
        // Skips lines before the first header, lines without "=" and lines with nothing before it.
        const qsizetype equals = line.indexOf('=');
        if (!current || equals <= 0)
            continue;
        const QString key = QString::fromUtf8(line.left(equals).trimmed());
        if (!current->contains(key))
            current->insert(key, QString::fromUtf8(line.mid(equals + 1).trimmed()));
    }
    return groups;
}

QStringList idList(const QString &value)
{
    // Lists usually end in a semicolon; skipping empty parts keeps that from yielding an empty id.
    return value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QString unescaped(const QString &value)
{
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept. Before a character
        // without a special meaning the backslash is dropped, so a doubled one becomes a single
        // one.
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            text.append(value[i]);
            continue;
        }
        const QChar next = value[++i];
        text.append(next == QLatin1Char('s')   ? QChar(u' ')
                    : next == QLatin1Char('n') ? QChar(u'\n')
                    : next == QLatin1Char('t') ? QChar(u'\t')
                    : next == QLatin1Char('r') ? QChar(u'\r')
                                               : next);
    }
    return text;
}

// A desktop file id names applications/<id>, or a file in a sub-folder when its
// dashes stand for slashes.
QString findInFolder(const QString &folder, const QString &id, int depth)
{
    const QString direct = folder + QLatin1Char('/') + id;
    if (QFileInfo(direct).isFile())
        return direct;
    if (depth >= maxIdDepth)
        return {};
    // Each dash in turn is tried as the slash. For "a-b-c.desktop" that is "b-c.desktop" in a/,
    // where the recursion may go on to a/b/, and then "c.desktop" in a-b/. A dash at the very
    // start is not tried, as it would leave the folder name empty.
    for (qsizetype dash = id.indexOf(QLatin1Char('-')); dash > 0; dash = id.indexOf(QLatin1Char('-'), dash + 1)) {
        const QString sub = folder + QLatin1Char('/') + id.left(dash);
        if (QFileInfo(sub).isDir()) {
            if (QString found = findInFolder(sub, id.mid(dash + 1), depth + 1); !found.isEmpty())
                return found;
        }
    }
    return {};
}

QStringList splitDirs(const QByteArray &value, const QStringList &fallback)
{
    QStringList dirs;
    // Relative entries are dropped, and the fallback applies when no entry is left:
    // "data:/opt/share" gives just "/opt/share", while "data" alone gives the fallback.
    for (const QString &dir : QString::fromLocal8Bit(value).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir))
            dirs.append(dir);
    }
    return dirs.isEmpty() ? fallback : dirs;
}

QString homeDir(const QByteArray &value, const QString &fallback)
{
    const QString dir = QString::fromLocal8Bit(value);
    // An unset or empty variable is not an absolute path either, so it takes the fallback under
    // the home folder.
    return QDir::isAbsolutePath(dir) ? dir : QDir::homePath() + fallback;
}

QStringList applicationFolders(const XdgDirectories &d)
{
    // The order is the precedence: installedEntry stops at the first folder that has the id, so
    // the user's own entries override those of the system.
    QStringList folders;
    if (!d.dataHome.isEmpty())
        folders.append(d.dataHome + QStringLiteral("/applications"));
    for (const QString &dir : d.dataDirs)
        folders.append(dir + QStringLiteral("/applications"));
    return folders;
}

// The association lists, most important first.
QStringList associationListFiles(const XdgDirectories &d, const QStringList &applicationFolders)
{
    QStringList files;
    auto addLists = [&](const QString &folder) {
        if (folder.isEmpty())
            return;
        // Within a folder the lists of the current desktops come before the general one: with
        // "gnome", /etc/xdg/gnome-mimeapps.list is read ahead of /etc/xdg/mimeapps.list.
        for (const QString &desktop : d.desktops)
            files.append(folder + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list"));
        files.append(folder + QStringLiteral("/mimeapps.list"));
    };
    addLists(d.configHome);
    for (const QString &dir : d.configDirs)
        addLists(dir);
    for (const QString &folder : applicationFolders)
        addLists(folder);
    return files;
}

// The type itself, then the types it is a kind of.
QStringList typeAndAncestors(const QString &mimeType)
{
    QStringList types{mimeType};
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    if (!type.isValid())
        return types;
    // The requested name may be an alias, so the database's own name for the type is added after
    // it, then the ancestors. Duplicates are left out to avoid searching the same type twice.
    for (const QString &t : QStringList{type.name()} + type.allAncestors()) {
        if (!types.contains(t))
            types.append(t);
    }
    return types;
}

// Where one look-up finds desktop entries, and the locale their names are read in.
struct Search
{
    QStringList applicationFolders;
    QLocale locale;

    // An installed, not hidden, desktop entry for the id.
    Group installedEntry(const QString &id) const
    {
        // An id is a plain file name. One with a slash is refused, as it could lead out of the
        // applications folders.
        if (!id.endsWith(QStringLiteral(".desktop")) || id.contains(QLatin1Char('/')))
            return {};
        for (const QString &folder : applicationFolders) {
            const QString file = findInFolder(folder, id, 0);
            if (file.isEmpty())
                continue;
            const Group entry = readGroups(file).value(QStringLiteral("Desktop Entry"));
            // The first folder that has the file decides alone: a hidden entry there also masks an
            // entry with the same id in the less important folders.
            if (entry.value(QStringLiteral("Hidden")) == QStringLiteral("true"))
                return {};
            return entry;
        }
        return {};
    }

    QString displayName(const Group &entry) const
    {
        const QString name = locale.name();
        const QString language = name.section(QLatin1Char('_'), 0, 0);
        // For the locale "de_DE" the keys tried are Name[de_DE], Name[de] and Name; an empty value
        // counts as absent.
        for (const QString &key :
             {QStringLiteral("Name[%1]").arg(name), QStringLiteral("Name[%1]").arg(language), QStringLiteral("Name")}) {
            if (const QString value = entry.value(key); !value.isEmpty())
                return unescaped(value);
        }
        return {};
    }

    // The name of the first of the ids that is installed and not removed.
    QString firstNamed(const QStringList &ids, const QSet<QString> &removed = {}) const
    {
        for (const QString &id : ids) {
            if (removed.contains(id))
                continue;
            // A missing, hidden or nameless entry gives an empty name, which moves the search on
            // to the next id.
            if (const QString name = displayName(installedEntry(id)); !name.isEmpty())
                return name;
        }
        return {};
    }

    // The first application the lists add for the type, then the first the folders' caches
    // know, leaving out those a list removed.
    QString associatedName(const QList<Groups> &lists, const QString &type) const
    {
        // Removals add up as the lists are walked. One made in a list affects that list's own
        // additions, the lists after it and the caches, but not a more important list, which has
        // already had its turn.
        QSet<QString> removed;
        for (const Groups &list : lists) {
            for (const QString &id : idList(list.value(QStringLiteral("Removed Associations")).value(type)))
                removed.insert(id);
            const QString name =
                firstNamed(idList(list.value(QStringLiteral("Added Associations")).value(type)), removed);
            if (!name.isEmpty())
                return name;
        }
        for (const QString &folder : applicationFolders) {
            const Groups cache = readGroups(folder + QStringLiteral("/mimeinfo.cache"));
            const QString name = firstNamed(idList(cache.value(QStringLiteral("MIME Cache")).value(type)), removed);
            if (!name.isEmpty())
                return name;
        }
        return {};
    }
};

} // namespace

XdgDirectories XdgDirectories::fromEnvironment()
{
    XdgDirectories dirs;
    dirs.configHome = homeDir(qgetenv("XDG_CONFIG_HOME"), QStringLiteral("/.config"));
    dirs.configDirs = splitDirs(qgetenv("XDG_CONFIG_DIRS"), {QStringLiteral("/etc/xdg")});
    dirs.dataHome = homeDir(qgetenv("XDG_DATA_HOME"), QStringLiteral("/.local/share"));
    dirs.dataDirs =
        splitDirs(qgetenv("XDG_DATA_DIRS"), {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
    // Lower case because the names become part of list file names: "ubuntu:GNOME" gives "ubuntu"
    // and "gnome", in that order.
    for (const QString &desktop :
         QString::fromLocal8Bit(qgetenv("XDG_CURRENT_DESKTOP")).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        dirs.desktops.append(desktop.toLower());
    return dirs;
}

DefaultApplicationFinder::DefaultApplicationFinder(XdgDirectories directories, const QLocale &locale)
    : m_directories(std::move(directories)), m_locale(locale)
{
}

QString DefaultApplicationFinder::applicationNameForFile(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return {};
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    return type.isValid() ? applicationNameForMimeType(type.name()) : QString();
}

QString DefaultApplicationFinder::applicationNameForMimeType(const QString &mimeType)
{
    if (mimeType.isEmpty())
        return {};
    const auto known = m_answers.constFind(mimeType);
    // An empty answer is remembered too, so a type without an application is not searched for
    // again.
    if (known != m_answers.constEnd())
        return *known;
    const QString name = lookUp(mimeType);
    m_answers.insert(mimeType, name);
    return name;
}

QString DefaultApplicationFinder::lookUp(const QString &mimeType) const
{
    const Search search{applicationFolders(m_directories), m_locale};
    // The lists are read once, before the loops that go over them for each type. A file that does
    // not exist gives empty groups and has no effect.
    QList<Groups> lists;
    for (const QString &file : associationListFiles(m_directories, search.applicationFolders))
        lists.append(readGroups(file));
    const QStringList types = typeAndAncestors(mimeType);

    // The type is the outer loop, so a default for the type itself in the least important list
    // beats a default for an ancestor in the most important one.
    for (const QString &t : types) {
        for (const Groups &list : lists) {
            const QString name = search.firstNamed(idList(list.value(QStringLiteral("Default Applications")).value(t)));
            if (!name.isEmpty())
                return name;
        }
    }
    // Reached when neither the type nor its ancestors have a usable default. A default for
    // text/plain therefore wins over an application merely associated with a more specific kind of
    // text.
    for (const QString &t : types) {
        if (const QString name = search.associatedName(lists, t); !name.isEmpty())
            return name;
    }
    return {};
}

} // namespace vellora::platform
