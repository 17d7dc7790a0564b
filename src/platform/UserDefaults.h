#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace vellora::platform {

// The user's defaults: values kept between runs under string keys.
//
// Backed by QSettings, but every value is written as one byte array holding the
// keyed archive of the QVariant, the same bounded form the document files use.
// QSettings' own text form turns the scalars of a top-level list (and top-level
// scalars) into strings when read back by a new process, and the settings areas must
// keep int, bool, float and double apart; the archive keeps those kinds, nested maps
// and lists included, and its reader is safe on damaged bytes. A value that is not
// in this form (written by hand, or by other code) is returned as QSettings reads it.
class UserDefaults
{
public:
    // The application's own defaults (QSettings with organisation and application name).
    UserDefaults();
    // Defaults kept in the INI file at the given path (tests use a temporary one).
    explicit UserDefaults(const QString &iniFilePath);
    ~UserDefaults();
    UserDefaults(const UserDefaults &) = delete;
    UserDefaults &operator=(const UserDefaults &) = delete;

    // The value under the key; an invalid QVariant when absent or unreadable.
    QVariant value(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    bool contains(const QString &key) const;
    // Writes pending changes; false when the file could not be written.
    bool sync();

    QString fileName() const;
    // The raw store, for values that need no kind preserved.
    QSettings &settings() { return *m_settings; }

    static QByteArray encode(const QVariant &value);
    // Decodes what encode wrote; nothing for bytes of another form or damaged bytes.
    static std::optional<QVariant> decode(const QByteArray &bytes);

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace vellora::platform
