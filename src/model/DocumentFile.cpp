#include "model/DocumentFile.h"

#include "model/DefaultSettings.h"
#include "model/PageModel.h"
#include "model/Pictures.h"
#include "model/Schema.h"
#include "model/VariantAccess.h"
#include "model/keys/AreaNames.h"
#include "model/keys/DocumentFileKeys.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/FileListKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/PageInfoKeys.h"
#include "model/keys/PageKeys.h"
#include "model/keys/PicturesKeys.h"
#include "platform/KeyedArchive.h"
#include "platform/SaveFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace vellora::model {
namespace {

namespace area = keys::area;

// The translation context of this file's texts.
class Texts
{
    Q_DECLARE_TR_FUNCTIONS(AppDocuments)
};

// What a value is, as far as reading it safely goes; numbers and booleans are one
// kind, since files of other versions may write a flag as a number or a length as an integer.
enum class Kind { Number, String, Data, Date, Map, List, Other };

Kind kindOf(const QVariant &value)
{
    if (isNumberOrBool(value))
        return Kind::Number;
    switch (value.typeId()) {
    case QMetaType::QString:
        return Kind::String;
    case QMetaType::QByteArray:
        return Kind::Data;
    case QMetaType::QDateTime:
        return Kind::Date;
    case QMetaType::QVariantMap:
        return Kind::Map;
    case QMetaType::QVariantList:
        return Kind::List;
    default:
        return Kind::Other;
    }
}

DocumentReadResult failure(OpenErrorCode code, const QString &message, const QString &informative)
{
    DocumentReadResult result;
    result.failure = {code, message, informative};
    return result;
}

DocumentReadResult notADocument()
{
    return failure(OpenErrorCode::NotADocument, Texts::tr("Error opening document."),
                   Texts::tr("The file does not appear to be a valid Vellora Pro document. (-2)"));
}

// The stored dictionary with every setting of the schema present and of its kind; a
// missing or unusable value takes the default (by default the schema's).
QVariantMap repairedArea(QVariantMap stored, schema::Area area, const QVariantMap &defaults = {})
{
    for (const schema::SettingInfo &setting : schema::settingsOf(area)) {
        const auto found = stored.constFind(setting.key);
        if (found == stored.cend() || !schema::holdsKind(found.value(), setting.kind, true))
            stored.insert(setting.key, defaults.value(setting.key, setting.defaultValue));
    }
    return stored;
}

QVariantMap repairedFileNaming(QVariantMap stored)
{
    const QVariantMap defaults = defaults::fileNaming();
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        const QVariant slot = stored.value(it.key());
        stored.insert(it.key(), kindOf(slot) == Kind::Map
                                    ? repairedArea(slot.toMap(), schema::Area::FileNamingSlot, it.value().toMap())
                                    : it.value());
    }
    return stored;
}

QVariantList repairedFileList(const QVariantList &stored)
{
    QVariantList list;
    list.reserve(stored.size());
    for (const QVariant &entry : stored) {
        if (kindOf(entry) == Kind::Map)
            list.append(entry);
    }
    normalizeFileListArrayIfNeeded(list);
    Pictures::cleanFileListPaths(list);
    return list;
}

// A cell holding a picture unfolds into 38 values of the archive (its key, its dictionary,
// 18 keys and their values) and the picture's list entry into 35 more: the largest
// document, every cell holding a picture of its own, fits the reader with room to spare
// for the pages and the settings.
constexpr qint64 kValuesPerCellBudget = 80;
static_assert(kMaximumCellCount * kValuesPerCellBudget <= platform::plist::Limits{}.maxValues);

// Whether the grid of every page, and the cells the pages store, fit the page model. The
// sides are compared as doubles, so that no stored value can overflow on the way and a
// NaN fails too; the cells are counted before a single one is made.
bool pageModelFits(const QVariantMap &document, const PageModelLimits &limits)
{
    const QVariantMap layout = document.value(area::document).toMap();
    const double rows = layout.value(keys::document::rowCount).toDouble();
    const double columns = layout.value(keys::document::columnCount).toDouble();
    const double pages = double(clampedPageCount(valueAt(document, {area::output, keys::output::numberOfPages})));
    const double side = double(limits.maximumGridSide);
    if (!(rows <= side) || !(columns <= side)
        || pages * std::max(rows, 1.0) * std::max(columns, 1.0) > double(limits.maximumCells))
        return false;

    qint64 storedCells = 0;
    const QVariantList storedPages = valueAt(document, {area::pageInfo, keys::pageInfo::pageInfoArray}).toList();
    for (const QVariant &page : storedPages) {
        const QVariantMap *cells = constMapIn(page);
        if (!cells)
            continue;
        for (auto it = cells->cbegin(); it != cells->cend(); ++it) {
            if (kindOf(it.value()) == Kind::Map && it.key().startsWith(keys::pageItem::cellKeyPrefix)
                && ++storedCells > limits.maximumCells)
                return false;
        }
    }
    return true;
}

QVariantList repairedPageArray(const QVariantList &stored)
{
    QVariantList pages;
    pages.reserve(stored.size());
    for (const QVariant &page : stored)
        pages.append(kindOf(page) == Kind::Map ? page : QVariant(makeRegularPageInfo()));
    return pages;
}

} // namespace

DocumentFormat documentFormatOfPath(const QString &path)
{
    return QFileInfo(path).suffix().compare(templateFileExtension, Qt::CaseInsensitive) == 0 ? DocumentFormat::Template
                                                                                             : DocumentFormat::Document;
}

QString extensionOf(DocumentFormat format)
{
    return format == DocumentFormat::Template ? templateFileExtension : documentFileExtension;
}

qint64 archiveValueCount(const QVariant &value)
{
    qint64 count = 1;
    if (const QVariantMap *map = constMapIn(value)) {
        for (auto it = map->cbegin(); it != map->cend(); ++it)
            count += 1 + archiveValueCount(it.value());
    } else if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant &item : *static_cast<const QVariantList *>(value.constData()))
            count += archiveValueCount(item);
    }
    return count;
}

DocumentReadResult readDocumentFile(const QString &path, const DocumentFileLimits &limits)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return notADocument();
    // Larger than any archive the reader accepts: refused before reading it into memory.
    if (file.size() > limits.archive.maxBytes)
        return notADocument();
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return notADocument();
    return readDocumentBytes(bytes, limits);
}

DocumentReadResult readDocumentBytes(const QByteArray &bytes, const DocumentFileLimits &limits)
{
    const platform::Result<QVariant> decoded =
        platform::decodeKeyedArchive(bytes, platform::documentArchiveClasses(), limits.archive);
    // The reader gives a value or an error, never both: every fault of the bytes lands here.
    if (!decoded.ok() || kindOf(decoded.value()) != Kind::Map)
        return notADocument();
    QVariantMap document = decoded.value().toMap();

    const QVariant version = document.value(keys::documentFile::documentVersion);
    if (kindOf(version) != Kind::Number)
        return failure(OpenErrorCode::NoVersion, Texts::tr("Error opening document. File is not properly formatted."),
                       Texts::tr("No version found (-3)"));
    if (version.toDouble() > kDocumentFileVersion)
        return failure(OpenErrorCode::NewerVersion,
                       Texts::tr("Error loading document. Document was saved with a newer version of Vellora Pro."),
                       Texts::tr("(-4)"));

    // An area of the wrong kind is as good as missing.
    const QString areas[] = {area::pageInfo, area::pictures,       area::document,  area::captions,
                             area::output,   area::folderFileList, area::fileNaming};
    for (const QString &name : areas) {
        const Kind expected = name == area::folderFileList ? Kind::List : Kind::Map;
        if (kindOf(document.value(name)) != expected)
            return failure(OpenErrorCode::DictionaryMissing, Texts::tr("Error loading document."),
                           Texts::tr("Dictionary missing.(-5)"));
    }

    document.insert(area::document, repairedArea(document.value(area::document).toMap(), schema::Area::Document));
    document.insert(area::pictures, repairedArea(document.value(area::pictures).toMap(), schema::Area::Pictures));
    document.insert(area::captions, repairedArea(document.value(area::captions).toMap(), schema::Area::Captions));
    document.insert(area::output, repairedArea(document.value(area::output).toMap(), schema::Area::Output));
    QVariantMap pageInfo = repairedArea(document.value(area::pageInfo).toMap(), schema::Area::PageInfo);
    pageInfo.insert(keys::pageInfo::pageInfoArray,
                    repairedPageArray(pageInfo.value(keys::pageInfo::pageInfoArray).toList()));
    document.insert(area::pageInfo, pageInfo);
    document.insert(area::fileNaming, repairedFileNaming(document.value(area::fileNaming).toMap()));
    document.insert(area::folderFileList, repairedFileList(document.value(area::folderFileList).toList()));

    if (!pageModelFits(document, limits.pageModel))
        return failure(OpenErrorCode::GridTooLarge,
                       Texts::tr("Error opening document. File is not properly formatted."),
                       Texts::tr("The pages hold more frames than can be laid out. (-6)"));

    DocumentReadResult result;
    result.document = std::move(document);
    return result;
}

bool writeDocumentFile(const QString &path, const QVariantMap &document, QString *errorDescription,
                       const DocumentFileLimits &limits)
{
    const auto refuse = [errorDescription](const QString &why) {
        if (errorDescription)
            *errorDescription = why;
        return false;
    };
    const QString tooLarge =
        Texts::tr("The document is too large to be saved. Remove some pages or pictures and try again.");
    // Counted before archiving: the archive of a document over the limit would take
    // several times its memory only to be thrown away.
    if (!pageModelFits(document, limits.pageModel) || archiveValueCount(document) > limits.archive.maxValues)
        return refuse(tooLarge);
    const platform::Result<QByteArray> bytes = platform::encodeKeyedArchive(document);
    if (!bytes.ok())
        return refuse(bytes.error().message);
    if (bytes.value().size() > limits.archive.maxBytes)
        return refuse(tooLarge);
    return platform::writeFileWhole(path, bytes.value(), errorDescription);
}

void normalizeFileListArrayIfNeeded(QVariantList &fileList)
{
    namespace f = keys::fileList;
    // The per-picture placement and caption keys came later than the others.
    static const QList<schema::SettingInfo> missingDefaults = [] {
        QList<schema::SettingInfo> later;
        for (const schema::SettingInfo &setting : schema::settingsOf(schema::Area::FileListEntry)) {
            if (setting.key.startsWith(QLatin1String("pageItemKey_")))
                later.append(setting);
        }
        return later;
    }();
    for (QVariant &value : fileList) {
        QVariantMap *entry = mapIn(value);
        if (!entry)
            continue;
        for (const schema::SettingInfo &setting : missingDefaults) {
            if (!entry->contains(setting.key))
                entry->insert(setting.key, setting.defaultValue);
        }
        const auto size = entry->find(f::fileSizeNumber);
        if (size != entry->end() && (size->typeId() == QMetaType::Int || size->typeId() == QMetaType::UInt))
            *size = QVariant(size->toLongLong());
    }
}

QVariantMap templateDocumentFrom(const QVariantMap &document, const TemplateStripper &stripper)
{
    QVariantMap result = document;
    result.insert(area::folderFileList, QVariantList());

    QVariantMap pictures = result.value(area::pictures).toMap();
    access::set(pictures, schema::pictures::fileListCount, 0);
    result.insert(area::pictures, pictures);

    QVariantMap output = result.value(area::output).toMap();
    access::set(output, schema::output::pdfPassword, QString());
    // Encryption without a password would export unprotected files as if protected.
    access::set(output, schema::output::encrypt, false);
    result.insert(area::output, output);

    QVariantMap pageInfo = result.value(area::pageInfo).toMap();
    const QVariantList pages = pageInfo.value(keys::pageInfo::pageInfoArray).toList();
    pageInfo.insert(keys::pageInfo::pageInfoArray, stripper ? stripper(pages) : pages);
    result.insert(area::pageInfo, pageInfo);
    return result;
}

} // namespace vellora::model
