#pragma once

#include "model/PageModel.h"
#include "platform/BinaryPlist.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

// Document and template files: the whole-document dictionary in the keyed-archive
// layout, read with every check a file from disk needs and written whole or not at all.
namespace vellora::model {

// The version this program writes; files of a higher version are refused.
inline constexpr double kDocumentFileVersion = 8.0;

inline const QString documentFileExtension = QStringLiteral("vldoc");
inline const QString templateFileExtension = QStringLiteral("vltmp");

// A document and a template differ only in content: a template holds no pictures.
enum class DocumentFormat : int { Document = 0, Template = 1 };

// Template for a path: its extension is "vltmp" (in any case).
DocumentFormat documentFormatOfPath(const QString &path);
QString extensionOf(DocumentFormat format);

// Why a file could not be opened; the negative codes appear in the informative text.
enum class OpenErrorCode : int {
    NotADocument = -2,
    NoVersion = -3,
    NewerVersion = -4,
    DictionaryMissing = -5,
    GridTooLarge = -6,
};

struct DocumentOpenFailure
{
    OpenErrorCode code = OpenErrorCode::NotADocument;
    QString message;
    QString informative;
};

// The bounds of a document file, the same for reading and writing, so that nothing is
// saved that could not be opened again: the archive reader's size, depth and value limits,
// and the page model's grid and cell limits. Lowered only by tests.
struct DocumentFileLimits
{
    platform::plist::Limits archive;
    PageModelLimits pageModel;
};

// The values the archive reader counts for a tree: every dictionary, key, array and
// scalar, a value used in two places counting twice.
qint64 archiveValueCount(const QVariant &value);

// A whole-document dictionary read from a file, or why there is none.
struct DocumentReadResult
{
    std::optional<QVariantMap> document;
    DocumentOpenFailure failure;

    bool ok() const { return document.has_value(); }
};

// Reads and checks a document or template file. The checks, in order: the bytes are a
// keyed archive of a dictionary within the archive limits (-2), it has a numeric
// "documentVersion" (-3) no higher than this program's (-4), it has each of the seven
// areas with the right kind: a dictionary, the picture list an array (-5), and its grid
// and stored cells fit the page model's limits (-6). An accepted document is repaired so
// that it is safe to install: missing keys and values of the wrong kind take their
// defaults, picture entries that are no dictionaries are dropped and the rest get their
// missing picture keys. Never throws.
DocumentReadResult readDocumentFile(const QString &path, const DocumentFileLimits &limits = {});
// The same checks on bytes already read.
DocumentReadResult readDocumentBytes(const QByteArray &bytes, const DocumentFileLimits &limits = {});

// Archives the dictionary and writes it atomically: the file at path is replaced only
// when the new one is complete. A document the reader would refuse for its size (values,
// bytes, grid or cells) is not written. On failure answers false with a description.
bool writeDocumentFile(const QString &path, const QVariantMap &document, QString *errorDescription,
                       const DocumentFileLimits &limits = {});

// Older documents lack per-picture keys: each dictionary entry gets those it lacks with
// their defaults; present keys are kept. The file size is a 64-bit integer whatever width
// the file stored it in.
void normalizeFileListArrayIfNeeded(QVariantList &fileList);

// Empties the picture cells (types 0 and 4) of every page within the grid, keeping skipped,
// spanned and covered cells, frames, angles and placement values.
using TemplateStripper = std::function<QVariantList(const QVariantList &pages)>;

// The template form of a whole-document dictionary: no pictures in the list, a picture
// count of 0, the page array stripped by the stripper, and no PDF password (a template is
// shared; the password stays with the document it was set in).
QVariantMap templateDocumentFrom(const QVariantMap &document, const TemplateStripper &stripper);

} // namespace vellora::model
