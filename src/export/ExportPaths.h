#pragma once

#include <QString>

namespace vellora::exporting {

class FileNameComposer;
struct ExportSnapshot;

// A file name that came out empty (no single-file name typed, every name component off)
// would make a hidden ".pdf": the document's name stands in for it.
QString nameOrDocumentName(const QString &name, const QString &documentName);

// The path of the file of one page: the composed name in the export folder.
QString pageFilePath(const ExportSnapshot &run, const FileNameComposer &naming, int pageNumber,
                     const QString &extension);

} // namespace vellora::exporting
