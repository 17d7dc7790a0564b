#pragma once

#include <QByteArray>
#include <QString>

class QFileDevice;

namespace vellora::platform {

// Writes `bytes` as the file at `path`, whole or not at all: into a temporary file in
// the same folder, renamed over the target only when every byte is on disk. An
// existing file stays as it was on failure. False with the reason in `errorText`.
bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *errorText = nullptr);

// Writes all `size` bytes to an unbuffered file; false when any is missing. Qt tells a
// short write (a full disk) without the system's reason, so the rest is tried once
// more, which fails with it: the file's errorString() then says why.
bool writeAllBytes(QFileDevice &file, const char *data, qint64 size);

// Gathers small writes into large blocks for an unbuffered file, written with
// writeAllBytes so that a failure keeps the system's reason: a buffered QFileDevice
// that writes part of its buffer before the disk fills says no more than "Unknown
// error". After the first failure it drops what it is given.
class BlockWriter
{
public:
    explicit BlockWriter(QFileDevice &file) : m_file(file) { m_block.reserve(kBlockSize); }
    BlockWriter(const BlockWriter &) = delete;
    BlockWriter &operator=(const BlockWriter &) = delete;

    // False once any write has failed.
    bool write(const char *data, qint64 size);
    // Writes what is gathered; false once any write has failed.
    bool flush();
    bool ok() const { return m_ok; }

private:
    static constexpr qsizetype kBlockSize = 1 << 18;

    QFileDevice &m_file;
    QByteArray m_block;
    bool m_ok = true;
};

} // namespace vellora::platform
