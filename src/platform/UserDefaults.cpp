/*
 * Stores each value in QSettings as a marker followed by a keyed archive, and turns it back on
 * reading. Writing falls back to QSettings' own form when archiving fails, and reading tells the
 * two forms apart by the marker, so encode(), decode() and value() must agree on it.
 */
#include "platform/UserDefaults.h"

#include "platform/KeyedArchive.h"

namespace vellora::platform {

namespace {
// Marks a value written by encode(); the keyed archive follows it.
constexpr char kMagic[] = "VLKA";
// Leaves out the terminating zero of the array, which must not be written or compared.
constexpr int kMagicSize = 4;
// A settings area is a few kilobytes; anything far larger is not ours.
constexpr qsizetype kMaxEncodedSize = qsizetype(64) << 20;
} // namespace

UserDefaults::UserDefaults() : m_settings(std::make_unique<QSettings>()) {}

UserDefaults::UserDefaults(const QString &iniFilePath)
    : m_settings(std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat))
{
}

UserDefaults::~UserDefaults() = default;

QByteArray UserDefaults::encode(const QVariant &value)
{
    auto archive = encodeKeyedArchive(value);
    if (!archive.ok())
        return {};
    return QByteArray(kMagic, kMagicSize) + archive.value();
}

std::optional<QVariant> UserDefaults::decode(const QByteArray &bytes)
{
    // The marker alone, with no archive after it, is refused too.
    if (bytes.size() <= kMagicSize || bytes.size() > kMaxEncodedSize
        || !bytes.startsWith(QByteArrayView(kMagic, kMagicSize)))
        return std::nullopt;
    auto decoded = decodeKeyedArchive(bytes.sliced(kMagicSize), documentArchiveClasses());
    if (!decoded.ok())
        return std::nullopt;
    return decoded.value();
}

QVariant UserDefaults::value(const QString &key) const
{
    const QVariant stored = m_settings->value(key);
    // An absent key also leaves here, as an invalid QVariant.
    if (stored.typeId() != QMetaType::QByteArray)
        return stored;
    const QByteArray bytes = stored.toByteArray();
    if (!bytes.startsWith(QByteArrayView(kMagic, kMagicSize)))
        return stored;
    // Bytes that carry the marker but do not decode give an invalid QVariant, not the raw bytes.
    return decode(bytes).value_or(QVariant());
}

void UserDefaults::setValue(const QString &key, const QVariant &value)
{
    const QByteArray encoded = encode(value);
    // A kind the archive cannot hold is left to QSettings' own form.
    if (encoded.isEmpty())
        m_settings->setValue(key, value);
    else
        m_settings->setValue(key, encoded);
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
    // Must come before the status check, which then covers this write.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

QString UserDefaults::fileName() const
{
    return m_settings->fileName();
}

} // namespace vellora::platform
