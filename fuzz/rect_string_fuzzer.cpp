// Feeds arbitrary text to the rectangle reader. Whatever it reads must be finite and
// must write and read back to the same rectangle.
#include "platform/RectString.h"

#include <cmath>
#include <cstdlib>

using namespace vellora::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QRectF rect = rectFromString(text);
    for (const double value : {rect.x(), rect.y(), rect.width(), rect.height()}) {
        if (!std::isfinite(value))
            std::abort();
    }
    const QRectF back = rectFromString(stringFromRect(rect));
    if (back.x() != rect.x() || back.y() != rect.y() || back.width() != rect.width() || back.height() != rect.height())
        std::abort();
    return 0;
}
