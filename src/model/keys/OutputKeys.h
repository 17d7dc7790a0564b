#pragma once

#include <QString>

// Keys of the "Output" area, declared with their kinds and defaults in the schema.
namespace vellora::model::keys::output {

#define SETTING(name, ...) inline const QString name = QStringLiteral(#name);
#include "model/SchemaOutput.inc"
#undef SETTING

} // namespace vellora::model::keys::output
