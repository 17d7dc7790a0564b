/*
 * Derives a display name from os-release text and checks the system's version against a minimum.
 * The default constructor takes the first os-release file that opens and the kernel release, and
 * delegates to the constructor that accepts both as values. Minimum checks cut both versions to
 * three components, then compare them number by number.
 */
#include "platform/SystemVersion.h"

#include <QFile>
#include <QList>
#include <QStringList>
#include <QSysInfo>
#include <limits>

namespace vellora::platform {

namespace {

// The number a component's leading digits spell, saturating at the int range.
int componentValue(QStringView component)
{
    qint64 value = 0;
    for (const QChar c : component) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // Clamping at every digit keeps value within int range, so the next multiplication by ten
        // cannot overflow qint64 however long the digit run is.
        value = qMin<qint64>(value * 10 + (c.unicode() - '0'), std::numeric_limits<int>::max());
    }
    return int(value);
}

QStringList firstComponents(const QString &version, qsizetype count)
{
    return version.split(QLatin1Char('.')).mid(0, count);
}

// A value of an os-release line: shell-style quotes and backslash escapes removed.
QString unquote(QByteArrayView raw)
{
    QByteArray value;
    char quote = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (quote == '\'') {
            if (c == '\'')
                quote = 0;
            else
                value += c;
        } else if (c == '\\' && i + 1 < raw.size()) {
            // The escaped character is taken as it is, so an escaped double quote does not close
            // the string; a lone backslash at the end is kept.
            value += raw[++i];
        } else if (quote == 0 && (c == '"' || c == '\'')) {
            quote = c;
        } else if (quote == '"' && c == '"') {
            quote = 0;
        } else {
            value += c;
        }
    }
    return QString::fromUtf8(value).trimmed();
}

// os-release files are a few hundred bytes; a larger one is not read past this.
constexpr qint64 maximumOsReleaseSize = qint64(64) * 1024;

QByteArray readOsRelease()
{
    for (const char *path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly))
            return file.read(maximumOsReleaseSize);
    }
    return {};
}

} // namespace

int compareVersionStrings(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < qMax(left.size(), right.size()); ++i) {
        // A missing component counts as 0, so "6.1" equals "6.1.0"; comparing numbers rather than
        // text puts "6.10" above "6.9".
        const int x = i < left.size() ? componentValue(left.at(i)) : 0;
        const int y = i < right.size() ? componentValue(right.at(i)) : 0;
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
}

bool SystemVersion::meetsMinimumVersion(const QString &minimum) const
{
    if (minimum.isEmpty())
        return true;
    const QString required = firstComponents(minimum, 3).join(QLatin1Char('.'));
    const QString running = firstComponents(versionString(), 3).join(QLatin1Char('.'));
    return compareVersionStrings(running, required) >= 0;
}

QString prettyNameFromOsRelease(const QByteArray &text)
{
    QString name;
    for (const QByteArray &line : text.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // The loop runs on after a match, so the last assignment wins, as it would in a shell.
        if (trimmed.startsWith("PRETTY_NAME="))
            name = unquote(QByteArrayView(trimmed).sliced(qsizetype(sizeof("PRETTY_NAME=") - 1)));
    }
    return name.isEmpty() ? QStringLiteral("Linux") : name;
}

LinuxSystemVersion::LinuxSystemVersion() : LinuxSystemVersion(readOsRelease(), QSysInfo::kernelVersion()) {}

LinuxSystemVersion::LinuxSystemVersion(const QByteArray &osRelease, const QString &kernelRelease)
    : m_productName(prettyNameFromOsRelease(osRelease)), m_version(kernelRelease)
{
}

} // namespace vellora::platform
