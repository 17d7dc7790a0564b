#pragma once

#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace vellora::platform {

// The folders the desktop's application associations live in.
struct XdgDirectories
{
    QString configHome;     // $XDG_CONFIG_HOME, default ~/.config
    QStringList configDirs; // $XDG_CONFIG_DIRS, default /etc/xdg
    QString dataHome;       // $XDG_DATA_HOME, default ~/.local/share
    QStringList dataDirs;   // $XDG_DATA_DIRS, default /usr/local/share:/usr/share
    QStringList desktops;   // $XDG_CURRENT_DESKTOP, lower-cased, in order

    static XdgDirectories fromEnvironment();
};

// Finds the application the desktop opens a file with (its default application for
// the file's MIME type, per the freedesktop.org MIME-applications rules) and its
// display name. Answers are remembered per MIME type for the finder's lifetime.
class DefaultApplicationFinder
{
public:
    explicit DefaultApplicationFinder(XdgDirectories directories = XdgDirectories::fromEnvironment(),
                                      const QLocale &locale = QLocale());

    // The display name of the application that opens the file; "" when the file
    // does not exist or no installed application is associated with its type.
    QString applicationNameForFile(const QString &path);

    // The same for a MIME type name such as "image/jpeg".
    QString applicationNameForMimeType(const QString &mimeType);

private:
    QString lookUp(const QString &mimeType) const;

    XdgDirectories m_directories;
    QLocale m_locale;
    QHash<QString, QString> m_answers;
};

} // namespace vellora::platform
