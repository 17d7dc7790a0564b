// Feeds arbitrary bytes to the property-list readers (binary and XML), the keyed-archive
// decoder and the colour readers. Whatever decodes must write and read back to the same bytes.
#include "platform/BinaryPlist.h"
#include "platform/ColorArchive.h"
#include "platform/KeyedArchive.h"
#include "platform/XmlPlist.h"

#include <cstdlib>

using namespace vellora::platform;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// A value that was read must be writable in binary and read back to the same bytes.
void binaryRoundTrip(const Result<plist::Value> &value)
{
    if (!value)
        return;
    const auto written = plist::writeBinaryPlist(value.value());
    check(written.ok());
    const auto reread = plist::readBinaryPlist(written.value());
    check(reread.ok());
    const auto rewritten = plist::writeBinaryPlist(reread.value());
    check(rewritten.ok() && rewritten.value() == written.value());
}

void archiveRoundTrip(const QByteArray &bytes)
{
    plist::Limits limits;
    limits.maxValues = 100'000; // keeps every run quick; the bound itself is what is tested
    const auto value = decodeKeyedArchive(bytes, documentArchiveClasses(), limits);
    if (!value)
        return;
    const auto encoded = encodeKeyedArchive(value.value());
    check(encoded.ok());
    const auto decoded = decodeKeyedArchive(encoded.value(), documentArchiveClasses(), limits);
    check(decoded.ok());
    const auto reencoded = encodeKeyedArchive(decoded.value());
    check(reencoded.ok() && reencoded.value() == encoded.value());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    binaryRoundTrip(plist::readBinaryPlist(bytes));
    binaryRoundTrip(plist::readXmlPlist(bytes));
    archiveRoundTrip(bytes);
    if (const auto color = colorFromArchivedData(bytes)) {
        const auto again = colorFromArchivedDataSecure(archivedDataForObject(*color));
        check(again.has_value() && again->rgba64() == color->rgba64());
    }
    return 0;
}
