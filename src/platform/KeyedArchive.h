#pragma once

#include "platform/ArchiveResult.h"
#include "platform/BinaryPlist.h"

#include <QByteArray>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <unordered_map>

// The keyed-archive layout of document files: an object graph in a property list,
// shared with other desktop platforms. Archives are written binary and read binary or XML.
namespace vellora::platform {

// The classes a document file holds: arrays, dictionaries, dates, numbers, strings, data.
const QStringList &documentArchiveClasses();

// Archives a tree of QVariantMap, QVariantList, QString, QByteArray, QDateTime and
// numbers (int, qlonglong, bool, float, double); any other kind is Unsupported.
// Dictionaries and arrays are written with their mutable class names; strings and data
// as immutable, except those read from mutable records, which keep that class as long
// as they are not changed (ArchivedClasses.h).
Result<QByteArray> encodeKeyedArchive(const QVariant &root);

// Reads an archive, binary or XML, back into the same kinds; integers that fit 32 bits
// come back as int, others as qlonglong. Every object's class must be among
// allowedClasses (a mutable class passes where its immutable base is allowed).
Result<QVariant> decodeKeyedArchive(const QByteArray &bytes, const QStringList &allowedClasses,
                                    const plist::Limits &limits = {});

// The archive's object graph, for records that have no QVariant form (colours).
// Binary archives are read lazily: an object is parsed when first asked for, so a
// reader that stops early (a depth bound, a disallowed class) has not paid for the rest.
// XML archives are parsed whole. Not for use from two threads at once.
class KeyedArchiveReader
{
public:
    static Result<KeyedArchiveReader> open(const QByteArray &bytes, const plist::Limits &limits = {});

    plist::Uid root() const { return m_root; }
    quint32 objectCount() const;
    // The object under uid, kept once read; nullptr when uid lies outside the archive or
    // the object cannot be read.
    const plist::Value *object(plist::Uid uid) const;
    // The record (a dictionary with a well-formed class) under uid; nullptr when it is none.
    const plist::Dict *record(plist::Uid uid, QString *className = nullptr) const;
    // The value under uid, as decodeKeyedArchive gives it.
    Result<QVariant> decode(plist::Uid uid, const QStringList &allowedClasses) const;
    // The object under uid read afresh and not kept, for one pass over the archive.
    Result<plist::Value> load(plist::Uid uid) const;

private:
    // The archiver's name, the version and the root.
    struct Frame
    {
        plist::Value archiver, version, top;
    };

    KeyedArchiveReader() = default;
    // Each reads the frame and finds the object list: kept whole for XML, as references for binary.
    std::optional<ArchiveError> readXmlFrame(const QByteArray &bytes, Frame &frame);
    std::optional<ArchiveError> readBinaryFrame(const QByteArray &bytes, Frame &frame);
    std::optional<ArchiveError> checkFrame(const Frame &frame);
    std::optional<plist::BinaryPlistReader> m_binary;
    plist::BinaryPlistReader::ArrayReferences m_list; // binary: where the object list's references lie
    plist::Value m_objectsValue;                      // XML: the object list itself
    const plist::Array *m_objects = nullptr;
    plist::Uid m_root;
    plist::Limits m_limits;
    mutable std::unordered_map<quint32, plist::Value> m_kept;
};

// For writers of their own records: a class record, and the archive around an
// already laid out object list (index 0 "$null", the root at UID 1).
plist::Value classRecord(const QStringList &classChain);
Result<QByteArray> writeKeyedArchive(plist::Array objects);

} // namespace vellora::platform
