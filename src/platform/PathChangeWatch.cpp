/*
 * Follows paths with inotify by watching each folder from the root down and noting which entry in
 * it leads on to a watched path. watch() fills these tables, and takeChanged() later drains the
 * queued events and looks up their names in them. The first match closes the inotify instance and
 * empties all tables, so the caller has to call watch() again for every path it still needs. Paths
 * and folders are compared as text, which is why only plain absolute spellings are accepted.
 */
#include "platform/PathChangeWatch.h"

#include <QFile>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace vellora::platform {

namespace {

// What tells that an entry of a watched folder, or the folder itself, changed.
constexpr quint32 kEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
                            | IN_DELETE_SELF | IN_MOVE_SELF;
// The folder itself went, or the kernel dropped events: nothing watched can be trusted.
constexpr quint32 kEverything = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_Q_OVERFLOW | IN_IGNORED;

// "." and ".." would name another folder than the one watched.
bool isPlainAbsolutePath(const QString &path)
{
    // A double slash would spell one folder in two ways, and the lookups by text would miss it.
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QLatin1String("//")))
        return false;
    for (const QStringView component : QStringView(path).split(QLatin1Char('/'))) {
        if (component == QLatin1String(".") || component == QLatin1String(".."))
            return false;
    }
    return true;
}

} // namespace

PathChangeWatch::PathChangeWatch(int maximumFolders) : m_maximumFolders(maximumFolders) {}

PathChangeWatch::~PathChangeWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool PathChangeWatch::open()
{
    if (m_fd >= 0)
        return true;
    // A failed start is remembered and not tried again, not even after clear().
    if (m_failed)
        return false;
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m_failed = m_fd < 0;
    return !m_failed;
}

int PathChangeWatch::descriptorFor(const QString &folder, bool *missing)
{
    *missing = false;
    // Known folders are looked up before the limit is tested, so a full table still accepts paths
    // inside them.
    const auto known = m_descriptors.constFind(folder);
    if (known != m_descriptors.cend())
        return *known;
    if (m_descriptors.size() >= m_maximumFolders)
        return -1;
    // IN_ONLYDIR makes a plain file in a folder's place fail with ENOTDIR, which counts as missing
    // just as ENOENT does.
    const int descriptor = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), kEvents | IN_ONLYDIR);
    if (descriptor < 0) {
        *missing = errno == ENOENT || errno == ENOTDIR;
        return -1;
    }
    m_descriptors.insert(folder, descriptor);
    return descriptor;
}

bool PathChangeWatch::watch(const QString &path)
{
    if (m_paths.contains(path))
        return true;
    if (!isPlainAbsolutePath(path) || !open())
        return false;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString parent = slash == 0 ? QStringLiteral("/") : path.left(slash);
    const QString name = path.mid(slash + 1);
    // Most paths share their folder with the one before.
    if (const auto chain = m_chains.constFind(parent); chain != m_chains.cend()) {
        m_names[*chain].insert(name);
        m_paths.insert(path);
        return true;
    }
    // Every folder from the root down names the next one; the first that is missing is
    // named by its parent, whose watch tells when it appears.
    QString folder = QStringLiteral("/");
    qsizetype start = 1;
    bool complete = true;
    int lastDescriptor = -1;
    // For "/a/b.jpg" the first round watches "/" and notes "a", the second watches "/a" and notes
    // "b.jpg", then the loop ends.
    while (start <= path.size()) {
        qsizetype end = path.indexOf(QLatin1Char('/'), start);
        if (end < 0)
            end = path.size();
        bool missing = false;
        const int descriptor = descriptorFor(folder, &missing);
        if (descriptor < 0) {
            // Names noted before this failure stay, so they can still make takeChanged() report a
            // change.
            if (!missing)
                return false;
            complete = false;
            break;
        }
        const QString component = path.mid(start, end - start);
        if (!component.isEmpty())
            m_names[descriptor].insert(component);
        lastDescriptor = descriptor;
        if (end == path.size())
            break;
        folder = path.left(end);
        start = end + 1;
    }
    // A way with a missing folder must not be remembered: later paths would skip the walk without
    // having a watch on their parent.
    if (complete && lastDescriptor >= 0)
        m_chains.insert(parent, lastDescriptor);
    m_paths.insert(path);
    return true;
}

bool PathChangeWatch::takeChanged()
{
    if (m_fd < 0)
        return false;
    alignas(inotify_event) char buffer[16384];
    bool changed = false;
    while (!changed) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        // The descriptor does not block, so an empty queue ends the loop here with an error
        // result.
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length && !changed;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // Events vary in size: len counts the name with its padding, and is 0 when the event
            // has no name.
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & kEverything) {
                changed = true;
            } else if (event->len > 0) {
                // Changes to other entries of a watched folder find no name here and are passed
                // over.
                const auto names = m_names.constFind(event->wd);
                changed = names != m_names.cend() && names->contains(QFile::decodeName(event->name));
            }
        }
    }
    if (changed)
        clear();
    return changed;
}

void PathChangeWatch::clear()
{
    // Closing drops every watch and every queued event at once.
    if (m_fd >= 0)
        ::close(m_fd);
    // With -1 the next watch() opens a fresh instance.
    m_fd = -1;
    m_descriptors.clear();
    m_names.clear();
    m_chains.clear();
    m_paths.clear();
}

} // namespace vellora::platform
