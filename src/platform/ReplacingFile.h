#pragma once

#include <QFile>
#include <QString>

namespace vellora::platform {

// A file written under a temporary name in the folder of its final path and renamed to
// that path by commit(), so that it appears whole or not at all. Unlike QSaveFile it
// never writes through a symbolic link at the final path: the link is the entry that
// is replaced, and whatever it points to is left alone. An existing regular file there
// is replaced only by the complete successor, which keeps its permissions.
//
// The temporary file has a short hidden name, so that it fits wherever the final name
// fits, and is made anew (never through a link). Until commit() it is removed when the
// object goes or writing is cancelled, from the folder it was made in even when a link
// has taken that folder's place. Opening removes the temporary files that writers which
// ended before their commit left in the folder (as removeAbandoned, at most every few
// seconds a folder). Used from one thread at a time.
class ReplacingFile : public QFile
{
public:
    explicit ReplacingFile(const QString &finalPath);
    ~ReplacingFile() override;
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // Opens the temporary file for writing (WriteOnly, optionally Unbuffered); other
    // modes are refused.
    bool open(OpenMode mode) override;
    // Flushes and syncs the temporary file and renames it over the final path. False on
    // any failure, with the reason in errorString(); the temporary file is then gone and
    // the final path is as it was.
    bool commit();
    // Drops what was written; the final path is as it was.
    void cancelWriting();

    // Removes the temporary files in `folder` that a writer which ended before its
    // commit (a program killed or crashed) left behind. A temporary file still being
    // written, by this program or another running instance, is held and stays; links
    // and anything not named as a temporary file are never touched. May take long on a
    // slow folder: not for the main thread.
    static void removeAbandoned(const QString &folder);

    QString finalPath() const { return m_finalPath; }

private:
    bool holdTemporary();
    bool fail(int error);
    void removeTemporary();
    void closeFolder();

    QString m_finalPath;
    QString m_temporaryPath;
    int m_folder = -1; // the folder the temporary file was made in, open
};

} // namespace vellora::platform
