/*
 * Copies a large enough image into an anonymous memory mapping and gives the resulting QImage a
 * cleanup function that unmaps it. When the mapping or the new QImage fails, the original image is
 * returned.
 */
#include "platform/MappedImage.h"

#include <cstring>
#include <sys/mman.h>

namespace vellora::platform {

namespace {

struct Mapping
{
    void *address;
    size_t length;
};

void unmap(void *info)
{
    auto *mapping = static_cast<Mapping *>(info);
    munmap(mapping->address, mapping->length);
    delete mapping;
}

} // namespace

QImage imageInOwnPages(const QImage &image, qsizetype minimumBytes)
{
    const qsizetype bytes = image.sizeInBytes();
    if (image.isNull() || bytes < minimumBytes)
        return image;
    const size_t length = size_t(bytes);
    void *address = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED)
        return image;
    std::memcpy(address, image.constBits(), length);
    auto *mapping = new Mapping{address, length};
    // The source's bytesPerLine is passed on because the pixels were copied in one block, row
    // padding included.
    QImage copy(static_cast<uchar *>(address), image.width(), image.height(), image.bytesPerLine(), image.format(),
                &unmap, mapping);
    // A null QImage never calls its cleanup function, so the mapping is freed here.
    if (copy.isNull()) {
        unmap(mapping);
        return image;
    }
    copy.setDevicePixelRatio(image.devicePixelRatio());
    copy.setDotsPerMeterX(image.dotsPerMeterX());
    copy.setDotsPerMeterY(image.dotsPerMeterY());
    return copy;
}

} // namespace vellora::platform
