#pragma once

#include <QString>

namespace vellora::exporting {

// A file that appears complete or not at all. Writers (cairo, libvips, qpdf) write to
// writePath(), a hidden temporary name in the target's own folder that keeps the
// target's extension (libvips picks its saver by it); commit() renames it over the
// target in one step, so an existing file is replaced only by a complete successor
// and is never deleted beforehand. Destroying an uncommitted target removes the
// temporary file. Not shared between threads.
class AtomicFileTarget
{
public:
    explicit AtomicFileTarget(QString finalPath);
    ~AtomicFileTarget();
    AtomicFileTarget(const AtomicFileTarget &) = delete;
    AtomicFileTarget &operator=(const AtomicFileTarget &) = delete;

    // Reserves the temporary name; false when the folder cannot take it.
    bool open();
    QString writePath() const { return m_writePath; }
    QString finalPath() const { return m_finalPath; }
    bool isOpen() const { return !m_writePath.isEmpty(); }

    // Gives the written file the usual permissions, flushes it to disk and renames it
    // over the target. On failure the temporary file is removed, the target is left
    // as it was, and false is returned.
    bool commit();
    // Removes the temporary file; the target is left as it was.
    void discard();

    QString errorString() const { return m_error; }

private:
    QString m_finalPath;
    QString m_writePath;
    QString m_error;
};

} // namespace vellora::exporting
