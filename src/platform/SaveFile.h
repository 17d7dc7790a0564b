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

} // namespace vellora::platform
