#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace vellora::platform {

// Tells whether anything changed on the way to a set of paths since they were watched:
// the file itself (written, its attributes changed, replaced, removed, created where it
// was missing) or a folder on its path (renamed, removed, created). What a result read
// from such a path depends on can then be kept until this says otherwise.
//
// Linux inotify, one watch per folder on the paths (a missing folder is watched through
// its nearest existing parent). Events are read only when asked, so an answer covers every
// change made before the question. Not thread-safe: one thread owns it.
class PathChangeWatch
{
public:
    explicit PathChangeWatch(int maximumFolders = 4096);
    ~PathChangeWatch();
    PathChangeWatch(const PathChangeWatch &) = delete;
    PathChangeWatch &operator=(const PathChangeWatch &) = delete;

    // Watches an absolute path. False when it cannot be (no inotify, too many folders, a
    // relative path): a change to it would go unnoticed.
    bool watch(const QString &path);

    // Whether a watched path changed since the last call; when it did, every path is
    // forgotten (watch them again as they are read again).
    bool takeChanged();

    // Forgets every path.
    void clear();

    int folderCount() const { return int(m_descriptors.size()); }

private:
    bool open();
    // The folder's watch, made when missing; -1 when it cannot be watched, with `missing`
    // set when the folder does not exist.
    int descriptorFor(const QString &folder, bool *missing);

    const int m_maximumFolders;
    int m_fd = -1;
    bool m_failed = false;
    QHash<QString, int> m_descriptors;
    // The entries of each watched folder that lie on a watched path (one folder reached
    // by two paths has one descriptor).
    QHash<int, QSet<QString>> m_names;
    // Folders whose whole way from the root is watched, with their descriptor.
    QHash<QString, int> m_chains;
    // Paths watched since the last forgetting: most are asked for again at every flow.
    QSet<QString> m_paths;
};

} // namespace vellora::platform
