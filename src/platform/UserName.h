#pragma once

#include <QByteArray>
#include <QString>

namespace vellora::platform {

// The user's names from the system's user database. Safe on any thread.

// The full name: the first comma-separated field of the account's comment (GECOS)
// field, trimmed; "" when the account has none or cannot be looked up.
QString userFullName();

// The short (account) name; "" when the account cannot be looked up.
QString userShortName();

// The full name held in a GECOS field: its first comma-separated field, trimmed.
QString fullNameFromGecos(const QByteArray &gecos);

} // namespace vellora::platform
