// Feeds arbitrary bytes to the document-file reader. Whatever it accepts must hold every
// area with the kind the settings store expects.
#include "model/DocumentFile.h"
#include "model/keys/AreaNames.h"

#include <cstdlib>

using namespace vellora::model;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const DocumentReadResult read = readDocumentBytes(bytes);
    if (!read.ok())
        return 0;
    namespace area = keys::area;
    for (const QString &name :
         {area::document, area::pictures, area::captions, area::output, area::pageInfo, area::fileNaming})
        check(read.document->value(name).typeId() == QMetaType::QVariantMap);
    check(read.document->value(area::folderFileList).typeId() == QMetaType::QVariantList);
    return 0;
}
