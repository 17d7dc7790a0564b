// Feeds arbitrary bytes to the ICC profile description reader.
#include "platform/IccProfile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)vellora::platform::iccProfileDescription(bytes);
    return 0;
}
