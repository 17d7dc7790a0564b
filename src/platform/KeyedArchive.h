#pragma once

#include "platform/ArchiveResult.h"
#include "platform/BinaryPlist.h"

#include <QByteArray>
#include <QStringList>
#include <QVariant>

// The keyed-archive layout of document files: an object graph in a binary
// property list, shared with other desktop platforms.
namespace vellora::platform {

// The classes a document file holds: arrays, dictionaries, dates, numbers, strings, data.
const QStringList &documentArchiveClasses();

// Archives a tree of QVariantMap, QVariantList, QString, QByteArray, QDateTime and
// numbers (int, qlonglong, bool, float, double); any other kind is Unsupported.
// Dictionaries and arrays are written with their mutable class names.
Result<QByteArray> encodeKeyedArchive(const QVariant &root);

// Reads an archive back into the same kinds; integers that fit 32 bits come back as
// int, others as qlonglong. Every object's class must be among allowedClasses (a
// mutable class passes where its immutable base is allowed).
Result<QVariant> decodeKeyedArchive(const QByteArray &bytes, const QStringList &allowedClasses,
                                    const plist::Limits &limits = {});

// The archive's object graph, for records that have no QVariant form (colours).
class KeyedArchiveReader
{
public:
    static Result<KeyedArchiveReader> open(const QByteArray &bytes, const plist::Limits &limits = {});

    plist::Uid root() const { return m_root; }
    // The object under uid; nullptr when uid lies outside the archive.
    const plist::Value *object(plist::Uid uid) const;
    // The record (a dictionary with a class) under uid; nullptr when it is none.
    const plist::Dict *record(plist::Uid uid, QString *className = nullptr) const;
    // The value under uid, as decodeKeyedArchive gives it.
    Result<QVariant> decode(plist::Uid uid, const QStringList &allowedClasses) const;

private:
    KeyedArchiveReader() = default;
    plist::Value m_top;
    const plist::Array *m_objects = nullptr;
    plist::Uid m_root;
    plist::Limits m_limits;
};

// For writers of their own records: a class record, and the archive around an
// already laid out object list (index 0 "$null", the root at UID 1).
plist::Value classRecord(const QStringList &classChain);
Result<QByteArray> writeKeyedArchive(plist::Array objects);

} // namespace vellora::platform
