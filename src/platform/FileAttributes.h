#pragma once

#include <QDateTime>
#include <QString>

namespace vellora::platform {

// File attributes and existence tests. None reports an error: unreadable
// attributes give the stated fallback. Safe on any thread (no state kept).

// True when a directory exists at the path (links followed).
bool checkFolderExistance(const QString &path);

// True when something that is not a directory exists at the path; a directory
// counts only as a document package with the extension "rtfd" or "pages".
bool checkFileExistance(const QString &path);

// Whether the picture at a path can be read: Readable; Unreadable when something is there
// that refuses to be read (no read permission, or a folder on the way that refuses to be
// searched); Missing when nothing is there, or only a folder.
enum class FileReadability { Readable, Unreadable, Missing };
FileReadability fileReadability(const QString &path);

// The birth time when the file system records it, else the modification time;
// the current date and time when the file cannot be read at all.
QDateTime fileCreationDate(const QString &path);

// The modification time; the current date and time when the file cannot be read.
QDateTime fileModifiedDate(const QString &path);

// The size in bytes; 0 when the file cannot be read.
qint64 fileSize(const QString &path);

// The three above from one reading of the file, with the same fallbacks.
struct FileDatesAndSize
{
    QDateTime created;
    QDateTime modified;
    qint64 size = 0;
};
FileDatesAndSize fileDatesAndSize(const QString &path);

// The same with the file's kind (fileKind), from one status call for both: a list of
// thousands of new entries reads each file once.
struct FileDatesSizeAndKind
{
    FileDatesAndSize datesAndSize;
    QString kind;
};
FileDatesSizeAndKind fileDatesSizeAndKind(const QString &path);

// The description of the file's type from the shared MIME database (by content
// and name); for a missing file the type of its lower-cased extension, else the
// generic data type. "Unknown Kind" for an empty path or an empty description.
QString fileKind(const QString &path);

// "-" for 0, "N bytes" up to 1022, then "x.x KB", "x.x MB", "x.x GB" in steps of
// 1024, moving up a unit once the value reaches 1023.
QString stringFromFileSize(qint64 bytes);

// True when the file's type is an image, PostScript or PDF (Photoshop files are
// images); false for a missing file, a folder or any other type.
bool fileConformsToPicture(const QString &path);

} // namespace vellora::platform
