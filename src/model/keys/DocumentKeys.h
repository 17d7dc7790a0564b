#pragma once

#include <QString>

// Keys of the "Document" area, declared with their kinds and defaults in the schema.
namespace vellora::model::keys::document {

#define SETTING(name, ...) inline const QString name = QStringLiteral(#name);
#include "model/SchemaDocument.inc"
#undef SETTING

} // namespace vellora::model::keys::document
