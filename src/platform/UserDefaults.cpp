#include "platform/UserDefaults.h"

#include <QDataStream>
#include <QIODevice>
#include <new>

namespace vellora::platform {

namespace {
// Marks a value written by encode(); the stream version follows it.
constexpr char kMagic[] = "VLUD";
constexpr int kMagicSize = 4;
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;
// A settings area is a few kilobytes; anything far larger is not ours.
constexpr qsizetype kMaxEncodedSize = 64 * 1024 * 1024;
} // namespace

UserDefaults::UserDefaults() : m_settings(std::make_unique<QSettings>()) {}

UserDefaults::UserDefaults(const QString &iniFilePath)
    : m_settings(std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat))
{
}

UserDefaults::~UserDefaults() = default;

QByteArray UserDefaults::encode(const QVariant &value)
{
    QByteArray bytes(kMagic, kMagicSize);
    QDataStream out(&bytes, QIODevice::WriteOnly | QIODevice::Append);
    out << qint32(kStreamVersion);
    out.setVersion(kStreamVersion);
    out << value;
    return bytes;
}

std::optional<QVariant> UserDefaults::decode(const QByteArray &bytes)
{
    if (bytes.size() < kMagicSize + 4 || bytes.size() > kMaxEncodedSize
        || !bytes.startsWith(QByteArrayView(kMagic, kMagicSize)))
        return std::nullopt;
    QDataStream in(bytes.sliced(kMagicSize));
    qint32 version = 0;
    in >> version;
    if (version < QDataStream::Qt_6_0 || version > QDataStream::Qt_DefaultCompiledVersion)
        return std::nullopt;
    in.setVersion(version);
    QVariant value;
    try {
        in >> value;
    } catch (const std::bad_alloc &) {
        // A damaged count can ask for more memory than there is.
        return std::nullopt;
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return value;
}

QVariant UserDefaults::value(const QString &key) const
{
    const QVariant stored = m_settings->value(key);
    if (stored.typeId() != QMetaType::QByteArray)
        return stored;
    const QByteArray bytes = stored.toByteArray();
    if (!bytes.startsWith(QByteArrayView(kMagic, kMagicSize)))
        return stored;
    return decode(bytes).value_or(QVariant());
}

void UserDefaults::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, encode(value));
}

void UserDefaults::remove(const QString &key)
{
    m_settings->remove(key);
}

bool UserDefaults::contains(const QString &key) const
{
    return m_settings->contains(key);
}

bool UserDefaults::sync()
{
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

QString UserDefaults::fileName() const
{
    return m_settings->fileName();
}

} // namespace vellora::platform
