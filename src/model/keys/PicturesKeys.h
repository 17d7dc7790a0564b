#pragma once

#include <QString>

// Keys of the "Pictures" area, declared with their kinds and defaults in the schema.
namespace vellora::model::keys::pictures {

#define SETTING(name, ...) inline const QString name = QStringLiteral(#name);
#include "model/SchemaPictures.inc"
#undef SETTING

} // namespace vellora::model::keys::pictures
