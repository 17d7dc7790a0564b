#include "platform/SaveFile.h"

#include <QSaveFile>

namespace vellora::platform {

bool writeAllBytes(QFileDevice &file, const char *data, qint64 size)
{
    const qint64 written = file.write(data, size);
    if (written == size)
        return true;
    if (written >= 0)
        file.write(data + written, size - written); // only for the reason: the write has failed
    return false;
}

bool BlockWriter::write(const char *data, qint64 size)
{
    if (!m_ok)
        return false;
    m_block.append(data, qsizetype(size));
    return m_block.size() < kBlockSize || flush();
}

bool BlockWriter::flush()
{
    if (m_ok && !m_block.isEmpty() && !writeAllBytes(m_file, m_block.constData(), m_block.size()))
        m_ok = false;
    m_block.clear();
    return m_ok;
}

bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *errorText)
{
    // Unbuffered, so a short write shows in write()'s count: a buffer flushed by
    // commit() would lose the failure and keep a cut file.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && writeAllBytes(file, bytes.constData(), bytes.size())
        && file.commit())
        return true;
    if (errorText)
        *errorText =
            file.errorString().isEmpty() ? QStringLiteral("The file could not be written.") : file.errorString();
    file.cancelWriting();
    return false;
}

} // namespace vellora::platform
