#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <initializer_list>

namespace vellora::model {

// Reading the string-keyed dictionaries of settings, pages and list entries, which
// nest and may hold anything a file gave them.

// True for the integer kinds a stored whole number may have (not the character kinds).
bool isInteger(const QVariant &value);
// True for every integer kind, float and double; a boolean is not a number.
bool isNumber(const QVariant &value);
// A number or a boolean: files of other versions write a flag as a number or a
// number as a flag, so where a number is read a boolean is one too.
bool isNumberOrBool(const QVariant &value);

// The dictionary the value holds, to be read (or changed) where it is stored, with no
// copy; null when the value holds no dictionary.
const QVariantMap *constMapIn(const QVariant &value);
QVariantMap *mapIn(QVariant &value);
// The key's value in the dictionary the value holds (or converts to), read in place:
// loops over every list entry need no copy of each entry.
QVariant valueIn(const QVariant &map, const QString &key);

// The value under the keys, one key a level: valueAt(document, {area, key}). Invalid
// when a key is missing or a level on the way is no dictionary.
QVariant valueAt(const QVariantMap &map, std::initializer_list<QString> keys);

} // namespace vellora::model
