#pragma once

#include "model/SettingEnums.h"

#include <QString>

namespace vellora::exporting {

class FileNameComposer;
struct ExportSnapshot;

// A file name that came out empty (no single-file name typed, every name component off)
// would make a hidden ".pdf": the document's name stands in for it.
QString nameOrDocumentName(const QString &name, const QString &documentName);

// The extension of the files an export of the type writes ("pdf", "jpg", "tiff",
// "png"); "" for a type that writes none.
QString exportFileExtension(model::OutputType outputType, model::ImagesFormat imagesFormat);

// The name, without its folder, of a file the export writes under `name`: made safe,
// the document's name in place of an empty one, with the extension. The single PDF's
// name, each page's file and the example the file-naming panel shows are all made here,
// so what the panel shows is what the export writes.
QString exportFileName(const QString &name, const QString &documentName, const QString &extension);

// The name of the file of one page: the composed name at the counters `naming` holds.
QString pageFileName(const FileNameComposer &naming, const QString &documentName, int pageNumber,
                     const QString &extension);

// The path of the file of one page: the composed name in the export folder.
QString pageFilePath(const ExportSnapshot &run, const FileNameComposer &naming, int pageNumber,
                     const QString &extension);

} // namespace vellora::exporting
