// Feeds arbitrary bytes to the ICC profile readers: the description, and the profile
// as the space of a colour's components.
#include "platform/IccProfile.h"

#include <QLoggingCategory>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Qt reports each profile it refuses; the fuzzer feeds nothing else.
    static const bool quiet = (QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.icc=false")), true);
    (void)quiet;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)vellora::platform::iccProfileDescription(bytes);
    (void)vellora::platform::sRgbColorFromIccComponents(bytes, {0.25, 0.5, 0.75, 0.5});
    return 0;
}
