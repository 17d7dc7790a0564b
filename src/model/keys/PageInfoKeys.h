#pragma once

#include <QString>

// Keys of the "Page Info" area and of one page of its page array, declared in the schema.
namespace vellora::model::keys::pageInfo {

#define SETTING(name, ...) inline const QString name = QStringLiteral(#name);
#include "model/SchemaPage.inc"
#include "model/SchemaPageInfo.inc"
#undef SETTING

} // namespace vellora::model::keys::pageInfo
