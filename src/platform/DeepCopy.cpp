/*
 * Copies an array through keyed archive bytes, giving nothing if encoding or decoding fails or if
 * the decoded root is not a list.
 */
#include "platform/DeepCopy.h"

#include "platform/KeyedArchive.h"

namespace vellora::platform {

std::optional<QVariantList> deepCopyArray(const QVariantList &array)
{
    const auto bytes = encodeKeyedArchive(array);
    if (!bytes)
        return std::nullopt;
    const auto copy = decodeKeyedArchive(bytes.value(), documentArchiveClasses());
    if (!copy || copy.value().typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return copy.value().toList();
}

} // namespace vellora::platform
