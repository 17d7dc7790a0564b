#pragma once

#include <QByteArray>
#include <QString>

namespace vellora::platform {

// Compares two dotted versions position by position up to the longer one: a missing
// component is 0, and a component counts as the number its leading digits spell (0 when
// it begins otherwise, saturating when huge). Answers 1 when `a` is greater, -1 when it
// is smaller, 0 when equal: "8.1" equals "8.1.0", "8.10" is greater than "8.9".
int compareVersionStrings(const QString &a, const QString &b);

// The running operating system as the update check needs it: a name to show the user and
// a version that a feed's minimum system version is compared with.
class SystemVersion
{
public:
    virtual ~SystemVersion() = default;

    // The name shown to the user ("Debian GNU/Linux 12 (bookworm)").
    virtual QString productName() const = 0;
    // The dotted version minimum requirements are compared with.
    virtual QString versionString() const = 0;

    // Whether the running system is at least the dotted version; its first three
    // components count. An empty requirement is met.
    bool meetsMinimumVersion(const QString &minimum) const;

protected:
    SystemVersion() = default;
    SystemVersion(const SystemVersion &) = delete;
    SystemVersion &operator=(const SystemVersion &) = delete;
};

// Linux: the product name is the os-release file's PRETTY_NAME ("Linux" when there is
// none), and the version is the kernel's release, the one number every distribution
// shares ("6.1.0-18-amd64" counts as 6.1.0).
class LinuxSystemVersion final : public SystemVersion
{
public:
    // Reads /etc/os-release, or /usr/lib/os-release when that is missing, and the
    // running kernel's release.
    LinuxSystemVersion();
    // For tests: the os-release file's text and the kernel release as given.
    LinuxSystemVersion(const QByteArray &osRelease, const QString &kernelRelease);

    QString productName() const override { return m_productName; }
    QString versionString() const override { return m_version; }

private:
    QString m_productName;
    QString m_version;
};

// The PRETTY_NAME of an os-release file's text, unquoted and unescaped; "Linux" when it
// is missing or empty.
QString prettyNameFromOsRelease(const QByteArray &text);

} // namespace vellora::platform
