#pragma once

#include "platform/ArchiveResult.h"
#include "platform/BinaryPlist.h"

#include <QByteArray>

// A bounded reader of XML property lists, giving the same values as the binary reader.
namespace vellora::platform::plist {

// True when the bytes begin as an XML document (after a byte-order mark and white space).
bool looksLikeXmlPlist(const QByteArray &bytes);

// Parses an XML property list within the limits: its size in bytes, the nesting of its
// arrays and dictionaries, and the number of values. Entities declared in a document
// type are refused rather than expanded. A dictionary holding only "CF$UID" with an
// integer is an archive's object reference; reals read as doubles.
Result<Value> readXmlPlist(const QByteArray &bytes, const Limits &limits = {});

} // namespace vellora::platform::plist
