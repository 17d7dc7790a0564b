#pragma once

#include <QVariantList>
#include <optional>

namespace vellora::platform {

// A copy of the array that shares nothing with it, made by archiving and reading
// the archive back (so it holds exactly what a document file can hold); nothing
// when the array holds a value that cannot be archived.
std::optional<QVariantList> deepCopyArray(const QVariantList &array);

} // namespace vellora::platform
