#pragma once

#include <QByteArray>
#include <QString>

namespace vellora::platform {

// Writes `bytes` as the file at `path`, whole or not at all: into a temporary file in
// the same folder, renamed over the target only when every byte is on disk. An
// existing file stays as it was on failure. False with the reason in `errorText`.
bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *errorText = nullptr);

} // namespace vellora::platform
