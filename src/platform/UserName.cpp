/*
 * Looks up the current user's entry in the password database and turns one of its fields into a
 * string; the lambda that picks the field must copy it, since the buffer behind the entry goes
 * with the lookup.
 */
#include "platform/UserName.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace vellora::platform {

namespace {

// getpwuid_r: the plain getpwuid shares one buffer between threads.
template <typename Reader>
QString fromPasswordEntry(Reader read)
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0)
        size = 16384;
    std::vector<char> buffer(static_cast<size_t>(size));
    passwd entry{};
    passwd *found = nullptr;
    // A user without an entry is no error to getpwuid_r: it returns 0 and leaves `found` null, so
    // both are tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return read(*found);
}

} // namespace

QString fullNameFromGecos(const QByteArray &gecos)
{
    const qsizetype comma = gecos.indexOf(',');
    // "Full Name,Room 4" gives "Full Name"; text without a comma is taken whole.
    return QString::fromLocal8Bit(comma < 0 ? gecos : gecos.left(comma)).trimmed();
}

QString userFullName()
{
    return fromPasswordEntry(
        [](const passwd &entry) { return entry.pw_gecos ? fullNameFromGecos(QByteArray(entry.pw_gecos)) : QString(); });
}

QString userShortName()
{
    return fromPasswordEntry(
        [](const passwd &entry) { return entry.pw_name ? QString::fromLocal8Bit(entry.pw_name) : QString(); });
}

} // namespace vellora::platform
