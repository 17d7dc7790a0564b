#pragma once

#include <QString>

// Keys of the "Captions" area, declared with their kinds and defaults in the schema.
namespace vellora::model::keys::captions {

#define SETTING(name, ...) inline const QString name = QStringLiteral(#name);
#include "model/SchemaCaptions.inc"
#undef SETTING

} // namespace vellora::model::keys::captions
