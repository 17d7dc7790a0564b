#pragma once

#include <QLockFile>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace vellora::platform {

// The folder for temporary files of a run (the page PDFs of an image export, the PDF to
// print): "Working Files" under the given base folder, emptied at start by the instance
// that holds its lock. An instance that cannot make it, or finds it locked by another
// running instance, works in a private temporary folder instead, so path() is never
// empty; that folder has a lock of its own beside it, so that what an instance killed
// left there can be told from what a running one keeps. The lock is held, and a
// temporary folder kept, as long as the object lives.
class WorkingFolder
{
public:
    static constexpr const char *kFolderName = "Working Files";

    // `baseFolder` empty: the application's data folder (QStandardPaths::AppDataLocation).
    explicit WorkingFolder(const QString &baseFolder = QString());
    ~WorkingFolder();

    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;

    QString path() const { return m_path; }
    // False when a temporary folder stands in for "Working Files".
    bool isShared() const { return m_lock != nullptr; }

    // Removes everything inside `folder` without following symbolic links: a link is
    // removed itself, never what it points to. False when something could not be removed.
    static bool emptyFolder(const QString &folder);

    // Removes the private temporary folders in `temporaryFolder` (the system's when empty)
    // whose instance ended without removing them (killed or crashed), with what they hold,
    // as the start does for "Working Files": only folders whose lock its holder left,
    // never following links. May take long on a slow folder: not for the main thread.
    static void removeAbandonedTemporaryFolders(const QString &temporaryFolder = QString());

private:
    bool claim(const QString &baseFolder);
    void useTemporaryFolder();

    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QTemporaryDir> m_temporary;
    std::unique_ptr<QLockFile> m_temporaryLock;
};

} // namespace vellora::platform
