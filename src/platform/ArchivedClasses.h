#pragma once

#include <QByteArray>
#include <QString>

// Strings and data that an archive held as mutable objects. A QString or QByteArray
// has no such class of its own, so the values read from mutable records are remembered
// by their shared characters or bytes: a copy of one, however far it travels through
// the model, is the same value, and the archive writer writes it back as mutable. A
// value changed or made anew has characters of its own and is written as immutable, the
// class the writer gives everything it makes.
//
// The memory holds a reference to each value, so its characters cannot be reused for
// another; values nothing else holds any more are forgotten as more are remembered.
// Safe on any thread.
namespace vellora::platform::archivedClasses {

// A copy of the value with characters of its own, remembered as read from a mutable
// record (an empty one too, so that it can be told from other empty values).
QString rememberMutable(const QString &value);
QByteArray rememberMutable(const QByteArray &value);

// Whether the value shares the characters (bytes) of one remembered as mutable.
bool isMutable(const QString &value);
bool isMutable(const QByteArray &value);

// How many values are remembered (for tests of the memory's bound).
qsizetype rememberedCount();

} // namespace vellora::platform::archivedClasses
