/*
 * Converts between QVariant trees and keyed archives, property lists whose $objects array holds
 * the values and refers to them by UID. For writing, Encoder::encode() numbers the objects of the
 * tree and layOut() then places them through the property list builder. Reading starts in
 * KeyedArchiveReader::open(), which takes XML or binary input and checks the archive's frame; a
 * Decoder then follows UIDs from the root through value() and record(), checking depth, value
 * count, cycles and allowed classes on the way. Inside both classes a step returns false and
 * leaves the details in m_error. classRecord() and writeKeyedArchive() serve callers that build
 * the object list themselves.
 */
#include "platform/KeyedArchive.h"

#include "platform/ArchivedClasses.h"
#include "platform/XmlPlist.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>

namespace vellora::platform {

using plist::Uid;
using plist::Value;
using Code = ArchiveError::Code;

namespace {

// Views, not QStrings: classRecord() may run while other files construct their statics.
constexpr QStringView kNull = u"$null";
constexpr QStringView kClass = u"$class";
constexpr QStringView kClassName = u"$classname";
constexpr QStringView kClasses = u"$classes";
constexpr QStringView kKeys = u"NS.keys";
constexpr QStringView kObjects = u"NS.objects";
constexpr QStringView kString = u"NS.string";
constexpr QStringView kData = u"NS.data";
constexpr QStringView kTime = u"NS.time";

// Objects an archive may hold besides its values: $null and the class records.
constexpr qint64 kFrameObjects = 64;

// Archive dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 kEpoch2001Ms = 978307200000;
// About ±30 000 years: far beyond any file date, safely inside QDateTime.
constexpr double kMaxDateSeconds = 1e12;

bool isOneOf(const QString &name, const char *a, const char *b)
{
    return name == QLatin1String(a) || name == QLatin1String(b);
}

// Archives in two walks over flat tables: the tree gives the archive's objects in UID
// order, then those objects are laid out as the property list's objects. No value of
// the tree is copied: strings, data and numbers go straight into the list's encodings.
class Encoder
{
public:
    // One run per Encoder, as layOut() empties the tables filled here. UID 0 goes to $null and the
    // first object encode() adds is the root, so the root gets UID 1, the number layOut() writes
    // under $top.
    Result<QByteArray> run(const QVariant &root)
    {
        // $null is not the object of a "$null" string in the tree, though both are one
        // object of the property list.
        m_objects.push_back({Kind::Scalar, 0, 0, m_out.string(kNull)});
        quint32 uid = 0;
        if (!encode(root, 0, uid))
            return m_error;
        layOut();
        return m_out.write();
    }

private:
    enum class Kind : quint8 { Scalar, Dictionary, Array, Date, MutableString, MutableData, Class };
    // The order is that of the chains in classChain(), which is indexed by these values;
    // ClassCount sizes both that table and m_classUids.
    enum ClassIndex { DictionaryClass, ArrayClass, DateClass, MutableStringClass, MutableDataClass, ClassCount };
    // Marks a table slot that has no UID or reference yet; add() stops before a UID could reach
    // this number.
    static constexpr quint32 kNone = std::numeric_limits<quint32>::max();

    // An archive object. first: a scalar's, a date's or a mutable string's or data's
    // scalar of the property list, a record's first UID in m_children (a dictionary's
    // keys, then its values), or a class record's ClassIndex.
    struct Object
    {
        Kind kind;
        // 0 until classUid() fills it in; it stays 0 for scalars and class records.
        quint32 classUid;
        // Entries of a dictionary or items of an array. A dictionary has twice as many slots in
        // m_children: with first 10 and count 3, its keys are at 10 to 12 and its values at 13 to
        // 15.
        quint64 count;
        quint64 first;
    };

    static const std::vector<QStringView> &classChain(quint64 index)
    {
        static const std::vector<QStringView> chains[ClassCount] = {
            {u"NSMutableDictionary", u"NSDictionary", u"NSObject"},
            {u"NSMutableArray", u"NSArray", u"NSObject"},
            {u"NSDate", u"NSObject"},
            {u"NSMutableString", u"NSString", u"NSObject"},
            {u"NSMutableData", u"NSData", u"NSObject"}};
        return chains[index];
    }

    bool fail(Code code, const QString &message)
    {
        m_error = {code, message};
        return false;
    }

    bool add(const Object &object, quint32 &uid)
    {
        if (m_objects.size() >= kNone)
            return fail(Code::TooLarge, QStringLiteral("more objects than an archive can refer to"));
        uid = quint32(m_objects.size());
        m_objects.push_back(object);
        return true;
    }

    // Equal strings, data and numbers share one object, as they would by identity.
    bool scalarObject(plist::BinaryPlistBuilder::Scalar scalar, quint32 &uid)
    {
        // Scalars are used as plain indices, so the table grows to the highest one seen and the
        // new slots read as not yet archived.
        if (scalar >= m_scalarUids.size())
            m_scalarUids.resize(std::size_t(scalar) + 1, kNone);
        if (m_scalarUids[scalar] == kNone && !add({Kind::Scalar, 0, 0, scalar}, m_scalarUids[scalar]))
            return false;
        uid = m_scalarUids[scalar];
        return true;
    }

    // Map keys and repeated texts are mostly copies of one string, whose characters
    // lie in one place: while the tree is archived, that place and size tell the text,
    // so a copy is not encoded and looked up again.
    bool stringObject(const QString &text, quint32 &uid)
    {
        // One slot per hash value: a text that lands on another's slot replaces it. That costs a
        // fresh lookup at most, as scalarObject() still finds the UID the text already has.
        SeenString &seen = m_seenStrings[qHash(quintptr(text.constData())) % std::size(m_seenStrings)];
        if (seen.chars == text.constData() && seen.size == text.size()) {
            uid = seen.uid;
            return true;
        }
        if (!scalarObject(m_out.string(text), uid))
            return false;
        seen = {text.constData(), text.size(), uid};
        return true;
    }

    // A string or data read as mutable is written back as such: one record per value,
    // as one object of the reader it came from.
    bool mutableObject(Kind kind, const void *characters, plist::BinaryPlistBuilder::Scalar scalar, quint32 &uid)
    {
        // The address of the characters stands for identity: two mutable strings with equal text
        // but separate storage get separate records, while one value used twice gets a single UID.
        const auto known = m_mutableUids.constFind(characters);
        if (known != m_mutableUids.cend()) {
            uid = *known;
            return true;
        }
        if (!add({kind, 0, 0, scalar}, uid))
            return false;
        m_mutableUids.insert(characters, uid);
        return classUid(kind == Kind::MutableString ? MutableStringClass : MutableDataClass, uid);
    }

    // A class record follows the children of the first object of its class.
    bool classUid(ClassIndex index, quint32 record)
    {
        // For {"a": {"b": 1}} the UIDs come out as 0 $null, 1 the outer dictionary, 2 "a", 3 the
        // inner dictionary, 4 "b", 5 the number and 6 the class record. The inner dictionary is
        // finished first and creates the record; the outer one then reuses it.
        if (m_classUids[index] == kNone && !add({Kind::Class, 0, 0, quint64(index)}, m_classUids[index]))
            return false;
        // Looked up by index after add(), which may have moved the elements of m_objects.
        m_objects[record].classUid = m_classUids[index];
        return true;
    }

    template <typename T>
    static const T &stored(const QVariant &v)
    {
        // T has to be the type v.typeId() names, as the cast is unchecked and converts nothing;
        // the cases in encode() see to that. The reference is good while v lives.
        return *static_cast<const T *>(v.constData());
    }

    // Adds v and what it holds to m_objects and gives its UID. A container gets its UID and its
    // block of m_children before its children are visited, so it comes before them, except for
    // shared objects that were already archived earlier in the tree.
    bool encode(const QVariant &v, int depth, quint32 &uid)
    {
        // The root is at depth 0, the same count as in Decoder::value(), so a tree accepted here
        // is not too deep for a decoder with the same bound.
        if (depth > plist::Limits().maxDepth)
            return fail(Code::TooDeep, QStringLiteral("nesting deeper than %1").arg(plist::Limits().maxDepth));
        switch (v.typeId()) {
        case QMetaType::QVariantMap: {
            const QVariantMap &map = stored<QVariantMap>(v);
            const std::size_t n = std::size_t(map.size());
            std::size_t at = m_children.size();
            if (!add({Kind::Dictionary, 0, n, at}, uid))
                return false;
            // Room for the keys and then the values, taken before any recursion, so that the
            // blocks of nested containers land behind this one.
            m_children.resize(at + 2 * n);
            // stringObject() does not touch m_children, so a key's UID can be written straight
            // into its slot.
            for (auto it = map.keyBegin(); it != map.keyEnd(); ++it)
                if (!stringObject(*it, m_children[at++]))
                    return false;
            for (const QVariant &item : map) {
                // A local, because the recursion can grow m_children and a reference into it would
                // then dangle.
                quint32 child = 0;
                if (!encode(item, depth + 1, child))
                    return false;
                m_children[at++] = child;
            }
            return classUid(DictionaryClass, uid);
        }
        case QMetaType::QVariantList: {
            const QVariantList &list = stored<QVariantList>(v);
            std::size_t at = m_children.size();
            if (!add({Kind::Array, 0, std::size_t(list.size()), at}, uid))
                return false;
            m_children.resize(at + std::size_t(list.size()));
            for (const QVariant &item : list) {
                quint32 child = 0;
                if (!encode(item, depth + 1, child))
                    return false;
                m_children[at++] = child;
            }
            return classUid(ArrayClass, uid);
        }
        case QMetaType::QDateTime: {
            const QDateTime &dt = stored<QDateTime>(v);
            if (!dt.isValid())
                return fail(Code::Unsupported, QStringLiteral("an invalid date cannot be archived"));
            // Milliseconds become seconds with a fraction: a moment one and a half seconds past
            // the epoch, 978307201500, is stored as 1.5.
            const double seconds = double(dt.toMSecsSinceEpoch() - kEpoch2001Ms) / 1000.0;
            // Dates are not shared: two equal ones become two records.
            return add({Kind::Date, 0, 0, m_out.real64(seconds)}, uid) && classUid(DateClass, uid);
        }
        case QMetaType::QString: {
            const QString &text = stored<QString>(v);
            if (archivedClasses::isMutable(text))
                return mutableObject(Kind::MutableString, text.constData(), m_out.string(text), uid);
            return stringObject(text, uid);
        }
        case QMetaType::QByteArray: {
            const QByteArray &bytes = stored<QByteArray>(v);
            if (archivedClasses::isMutable(bytes))
                return mutableObject(Kind::MutableData, bytes.constData(), m_out.data(bytes), uid);
            return scalarObject(m_out.data(bytes), uid);
        }
        case QMetaType::Bool:
            return scalarObject(m_out.boolean(stored<bool>(v)), uid);
        case QMetaType::Int:
            return scalarObject(m_out.integer(stored<int>(v)), uid);
        case QMetaType::LongLong:
            return scalarObject(m_out.integer(stored<qlonglong>(v)), uid);
        case QMetaType::Float:
            return scalarObject(m_out.real32(stored<float>(v)), uid);
        case QMetaType::Double:
            return scalarObject(m_out.real64(stored<double>(v)), uid);
        // An invalid QVariant ends here too, like a type without a case above.
        default:
            return fail(
                Code::Unsupported,
                QStringLiteral("a value of type %1 cannot be archived").arg(QString::fromLatin1(v.metaType().name())));
        }
    }

    // The property list: the archive's frame, then its objects in UID order, each
    // followed by what it holds.
    void layOut()
    {
        using plist::BinaryPlistBuilder;
        // Starts with the top dictionary, the $top dictionary and the $objects array, which need
        // 8, 2 and one reference per object. A dictionary of two entries then adds 3 containers
        // (the record and its two arrays) and 6 + 4 = 10 references.
        std::size_t containers = 3, refs = 10 + m_objects.size();
        for (const Object &o : m_objects) {
            switch (o.kind) {
            case Kind::Scalar:
                break;
            case Kind::Dictionary:
                containers += 3;
                refs += 6 + 2 * o.count;
                break;
            case Kind::Array:
                containers += 2;
                refs += 4 + o.count;
                break;
            case Kind::Date:
            case Kind::MutableString:
            case Kind::MutableData:
                containers += 1;
                refs += 4;
                break;
            case Kind::Class:
                containers += 2;
                refs += 4 + classChain(o.first).size();
                break;
            }
        }
        // Room for the containers, the scalars and a UID for each archive object, worked out
        // before anything is placed.
        m_out.reserve(containers + m_scalarUids.size() + m_objects.size(), refs);
        m_uidRefs.assign(m_objects.size(), kNone);

        const auto top = m_out.placeDictionary(4);
        // Keys first, then values: slots 0 to 3 take the key names and slots 4 to 7 the values, in
        // the same order.
        std::size_t slot = top.slots;
        for (QStringView key : {u"$version", u"$archiver", u"$top", u"$objects"})
            m_out.fill(slot++, placeString(key));
        m_out.fill(slot++, m_out.place(m_out.integer(100000)));
        m_out.fill(slot++, placeString(u"NSKeyedArchiver"));
        const auto rootEntry = m_out.placeDictionary(1);
        m_out.fill(slot++, rootEntry.ref);
        m_out.fill(rootEntry.slots, placeString(u"root"));
        m_out.fill(rootEntry.slots + 1, placeUid(1));
        // The position in this array is the UID, so the objects are placed in the order of
        // m_objects.
        const auto list = m_out.placeArray(m_objects.size());
        m_out.fill(slot, list.ref);
        for (std::size_t uid = 0; uid < m_objects.size(); ++uid)
            m_out.fill(list.slots + uid, placeObject(m_objects[uid]));

        // Only the property list is needed from here on.
        std::vector<Object>().swap(m_objects);
        std::vector<quint32>().swap(m_children);
        std::vector<quint32>().swap(m_scalarUids);
        std::vector<quint32>().swap(m_uidRefs);
    }

    quint32 placeString(QStringView s) { return m_out.place(m_out.string(s)); }

    // Every UID of the list is placed here, so its reference is kept here.
    quint32 placeUid(quint32 uid)
    {
        quint32 &ref = m_uidRefs[uid];
        // A class record shared by a hundred dictionaries is thus a hundred references to one UID
        // object.
        if (ref == kNone)
            ref = m_out.placeNewUid(uid);
        return ref;
    }

    // A record: a dictionary of keys, then their values, each value placed whole.
    template <typename Values>
    quint32 placeRecord(std::initializer_list<QStringView> keys, Values &&values)
    {
        const auto record = m_out.placeDictionary(keys.size());
        std::size_t slot = record.slots;
        for (QStringView key : keys)
            m_out.fill(slot++, placeString(key));
        // The callback gets the slot of the first value and has to fill as many slots as there are
        // keys, in the order of the keys.
        values(slot);
        return record.ref;
    }

    quint32 placeUids(quint64 first, quint64 count)
    {
        const auto array = m_out.placeArray(count);
        for (quint64 i = 0; i < count; ++i)
            m_out.fill(array.slots + i, placeUid(m_children[first + i]));
        return array.ref;
    }

    // Places one object and gives its reference. Children appear as UIDs and not as nested
    // objects, so there is no recursion here however deep the tree is.
    quint32 placeObject(const Object &o)
    {
        switch (o.kind) {
        case Kind::Scalar:
            return m_out.place(plist::BinaryPlistBuilder::Scalar(o.first));
        case Kind::Dictionary:
            return placeRecord({kKeys, kObjects, kClass}, [&](std::size_t slot) {
                m_out.fill(slot, placeUids(o.first, o.count));
                m_out.fill(slot + 1, placeUids(o.first + o.count, o.count));
                m_out.fill(slot + 2, placeUid(o.classUid));
            });
        case Kind::Array:
            return placeRecord({kObjects, kClass}, [&](std::size_t slot) {
                m_out.fill(slot, placeUids(o.first, o.count));
                m_out.fill(slot + 1, placeUid(o.classUid));
            });
        case Kind::Date:
            return placeRecord({kTime, kClass}, [&](std::size_t slot) {
                m_out.fill(slot, m_out.place(plist::BinaryPlistBuilder::Scalar(o.first)));
                m_out.fill(slot + 1, placeUid(o.classUid));
            });
        case Kind::MutableString:
            // The class comes first in this record, so its UID goes into the first value slot.
            return placeRecord({kClass, kString}, [&](std::size_t slot) {
                m_out.fill(slot, placeUid(o.classUid));
                m_out.fill(slot + 1, m_out.place(plist::BinaryPlistBuilder::Scalar(o.first)));
            });
        case Kind::MutableData:
            return placeRecord({kData, kClass}, [&](std::size_t slot) {
                m_out.fill(slot, m_out.place(plist::BinaryPlistBuilder::Scalar(o.first)));
                m_out.fill(slot + 1, placeUid(o.classUid));
            });
        case Kind::Class:
            break;
        }
        const std::vector<QStringView> &chain = classChain(o.first);
        // For a list this gives the $classname NSMutableArray and the $classes NSMutableArray,
        // NSArray, NSObject.
        return placeRecord({kClassName, kClasses}, [&](std::size_t slot) {
            m_out.fill(slot, placeString(chain.front()));
            const auto names = m_out.placeArray(chain.size());
            m_out.fill(slot + 1, names.ref);
            for (std::size_t i = 0; i < chain.size(); ++i)
                m_out.fill(names.slots + i, placeString(chain[i]));
        });
    }

    plist::BinaryPlistBuilder m_out;
    std::vector<Object> m_objects;
    // The child UIDs of all containers, one contiguous block each; Object::first says where a
    // block starts.
    std::vector<quint32> m_children;
    std::vector<quint32> m_scalarUids; // per scalar of the list: its archive object
    std::vector<quint32> m_uidRefs;    // per archive object: the reference of its UID
    quint32 m_classUids[ClassCount] = {kNone, kNone, kNone, kNone, kNone};
    QHash<const void *, quint32> m_mutableUids; // by the characters of the value
    struct SeenString
    {
        const QChar *chars = nullptr;
        // No string has size -1, so an unused slot cannot be taken for a hit.
        qsizetype size = -1;
        quint32 uid = 0;
    };
    SeenString m_seenStrings[1024];
    ArchiveError m_error;
};

// A class record's name, when the record is well formed: a string $classname and a
// $classes list of strings.
enum class ClassRecord { Valid, Unnamed, BadChain };

// Sets name only when the result is Valid. An empty $classes list passes, as it holds nothing that
// is not a string.
ClassRecord classRecordName(const Value &object, QString &name)
{
    const plist::Dict *rec = object.asDict();
    const Value *n = rec ? rec->find(kClassName) : nullptr;
    if (!n || !n->asString())
        return ClassRecord::Unnamed;
    const Value *chain = rec->find(kClasses);
    const plist::Array *names = chain ? chain->asArray() : nullptr;
    if (!names || !std::all_of(names->begin(), names->end(), [](const Value &v) { return v.asString(); }))
        return ClassRecord::BadChain;
    name = *n->asString();
    return ClassRecord::Valid;
}

class Decoder
{
public:
    // The reader and the list of allowed classes are held by reference and have to outlive the
    // decoder. m_state gets a slot per archive object, so a UID checked against its size can index
    // it.
    Decoder(const KeyedArchiveReader &reader, const QStringList &allowed, const plist::Limits &limits)
        : m_reader(reader), m_allowed(allowed), m_limits(limits), m_state(reader.objectCount(), Fresh)
    {
    }

    Result<QVariant> run(Uid uid)
    {
        QVariant out;
        qint64 count = 0;
        if (!value(uid, 0, out, count))
            return m_error;
        return out;
    }

private:
    // Per object: fresh, open (being decoded), seen once, or the index of its kept value
    // plus Kept. Only objects used a second time are kept, with their value count.
    enum State : quint32 { Fresh, Open, Seen, Kept };
    // count covers the value itself and everything below it, so that a reuse can be charged
    // without walking the tree again.
    struct KeptValue
    {
        QVariant value;
        qint64 count = 0;
    };

    bool fail(Code code, const QString &message)
    {
        m_error = {code, message};
        return false;
    }

    bool fail(const ArchiveError &error)
    {
        m_error = error;
        return false;
    }

    // A mutable class passes where its immutable base is allowed.
    bool allow(const QString &className)
    {
        constexpr QLatin1String mutablePrefix("NSMutable");
        // NSMutableArray without its prefix is Array, so NSArray is looked up. A refused class
        // ends in fail(), which leaves the message and returns false.
        return m_allowed.contains(className)
               || (className.startsWith(mutablePrefix)
                   && m_allowed.contains(QStringLiteral("NS") + className.mid(mutablePrefix.size())))
               || fail(Code::DisallowedClass, QStringLiteral("class %1 is not allowed here").arg(className));
    }

    // Every object of one kind asks the same question: it is asked once.
    bool allowKind(std::optional<bool> &known, const QString &className)
    {
        if (!known)
            known = allow(className);
        return *known || allow(className); // asked again for the message
    }

    bool wrongKind(QStringView what)
    {
        return fail(Code::WrongKind, QStringLiteral("%1 has the wrong kind").arg(what));
    }

    // An array of UIDs under key in a record.
    const plist::Array *uids(const plist::Dict &record, QStringView key)
    {
        const Value *v = record.find(key);
        const plist::Array *array = v ? v->asArray() : nullptr;
        // Checked once for the whole array, so that callers can dereference asUid() without a
        // test. An empty array passes.
        if (!array || !std::all_of(array->begin(), array->end(), [](const Value &item) { return item.asUid(); })) {
            wrongKind(key);
            return nullptr;
        }
        return array;
    }

    // The class of a record, when it is allowed; each class record is checked once.
    bool allowedClassOf(Uid uid, const plist::Dict &rec, QString &className)
    {
        const Value *cls = rec.find(kClass);
        if (!cls || !cls->asUid())
            return wrongKind(QStringLiteral("record %1 without a class").arg(uid.value));
        const quint32 classUid = cls->asUid()->value;
        auto it = m_classes.constFind(classUid);
        if (it == m_classes.constEnd()) {
            // Read directly and not through value(): a class record is not part of the tree, so it
            // adds nothing to the count.
            const Result<Value> classObject = m_reader.load(*cls->asUid());
            if (!classObject)
                return fail(classObject.error());
            QString name;
            switch (classRecordName(classObject.value(), name)) {
            case ClassRecord::Unnamed:
                return wrongKind(QStringLiteral("record %1 without a class").arg(uid.value));
            case ClassRecord::BadChain:
                return fail(Code::Malformed,
                            QStringLiteral("class record %1 without a list of class names").arg(classUid));
            case ClassRecord::Valid:
                break;
            }
            it = m_classes.insert(classUid, {name, allow(name)});
        }
        className = it->name;
        return it->allowed || allow(className);
    }

    bool dictionaryRecord(const plist::Dict &rec, int depth, QVariant &out, qint64 &count)
    {
        const plist::Array *keys = uids(rec, kKeys);
        const plist::Array *values = keys ? uids(rec, kObjects) : nullptr;
        if (!values)
            return false;
        // The loop pairs both arrays by one index, so their lengths have to agree.
        if (keys->size() != values->size())
            return fail(Code::Malformed,
                        QStringLiteral("dictionary with %1 keys and %2 values").arg(keys->size()).arg(values->size()));
        // When a key occurs twice, the later value replaces the earlier one.
        QVariantMap map;
        for (std::size_t i = 0; i < keys->size(); ++i) {
            QVariant key, item;
            // Keys count as values too: a dictionary of two entries with plain values costs 5, for
            // itself, two keys and two values.
            if (!value(*(*keys)[i].asUid(), depth + 1, key, count)
                || !value(*(*values)[i].asUid(), depth + 1, item, count))
                return false;
            if (key.typeId() != QMetaType::QString)
                return wrongKind(QStringLiteral("dictionary key"));
            // Keys are mostly stored in order: the end is the first place tried.
            map.insert(map.cend(), *static_cast<const QString *>(key.constData()), item);
        }
        out = map;
        return true;
    }

    bool arrayRecord(const plist::Dict &rec, int depth, QVariant &out, qint64 &count)
    {
        const plist::Array *values = uids(rec, kObjects);
        if (!values)
            return false;
        QVariantList list;
        list.reserve(qsizetype(values->size()));
        for (const Value &child : *values) {
            // Decodes straight into the new element; the recursion works on other lists, so the
            // reference stays good.
            if (!value(*child.asUid(), depth + 1, list.emplace_back(), count))
                return false;
        }
        out = list;
        return true;
    }

    bool dateRecord(const plist::Dict &rec, QVariant &out)
    {
        const Value *t = rec.find(kTime);
        std::optional<double> seconds = t ? t->asDouble() : std::nullopt;
        if (t && t->asFloat())
            seconds = double(*t->asFloat());
        if (!seconds)
            return wrongKind(kTime);
        // isfinite() is needed beside the range, because a NaN compares false and would pass on to
        // llround(). Within the bound the milliseconds reach about 1e15, far inside a qint64.
        if (!std::isfinite(*seconds) || std::abs(*seconds) > kMaxDateSeconds)
            return fail(Code::Malformed, QStringLiteral("date out of range"));
        // Rounded to the nearest millisecond: 1.5 gives 978307201500, the inverse of what the
        // encoder stores.
        out = QDateTime::fromMSecsSinceEpoch(kEpoch2001Ms + std::llround(*seconds * 1000.0), Qt::UTC);
        return true;
    }

    // Chooses the form by class name, which allowedClassOf() has already let through. count is the
    // running total of the object being decoded, and containers pass it down to their children.
    bool record(const plist::Dict &rec, const QString &className, int depth, QVariant &out, qint64 &count)
    {
        if (isOneOf(className, "NSDictionary", "NSMutableDictionary"))
            return dictionaryRecord(rec, depth, out, count);
        if (isOneOf(className, "NSArray", "NSMutableArray"))
            return arrayRecord(rec, depth, out, count);
        if (isOneOf(className, "NSString", "NSMutableString")) {
            const Value *s = rec.find(kString);
            if (!s || !s->asString())
                return wrongKind(kString);
            // The encoder asks archivedClasses::isMutable() about a text, so remembering it here
            // lets a decoded NSMutableString be archived as one again; an NSString record comes
            // out as a plain string.
            out = className == QLatin1String("NSMutableString") ? archivedClasses::rememberMutable(*s->asString())
                                                                : *s->asString();
            return true;
        }
        if (isOneOf(className, "NSData", "NSMutableData")) {
            const Value *d = rec.find(kData);
            if (!d || !d->asData())
                return wrongKind(kData);
            out = className == QLatin1String("NSMutableData") ? archivedClasses::rememberMutable(*d->asData())
                                                              : *d->asData();
            return true;
        }
        if (className == QLatin1String("NSDate"))
            return dateRecord(rec, out);
        // Reached by a class that the caller allows but that has no branch above, such as a record
        // of class NSNumber.
        return fail(Code::Unsupported, QStringLiteral("objects of class %1 have no value form").arg(className));
    }

    // A string, data or number stored as itself rather than as a record.
    bool plainValue(const Value &obj, QVariant &out)
    {
        switch (obj.kind()) {
        case Value::Kind::String:
            if (!allowKind(m_allowString, QStringLiteral("NSString")))
                return false;
            out = *obj.asString();
            return true;
        case Value::Kind::Data:
            if (!allowKind(m_allowData, QStringLiteral("NSData")))
                return false;
            out = *obj.asData();
            return true;
        case Value::Kind::Integer: {
            if (!allowKind(m_allowNumber, QStringLiteral("NSNumber")))
                return false;
            const qint64 i = *obj.asInteger();
            // An int when the number fits, else a qlonglong: 2147483647 becomes an int, 2147483648
            // a qlonglong.
            out = i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max() ? QVariant(int(i))
                                                                                               : QVariant(qlonglong(i));
            return true;
        }
        // Float, Double and Bool are what value() sends here besides the cases above; asBool() is
        // dereferenced last, once the other two have come back empty.
        default:
            if (!allowKind(m_allowNumber, QStringLiteral("NSNumber")))
                return false;
            out = obj.asFloat()    ? QVariant(*obj.asFloat())
                  : obj.asDouble() ? QVariant(*obj.asDouble())
                                   : QVariant(*obj.asBool());
            return true;
        }
    }

    // count grows by the number of values the object adds to the tree, shared ones
    // each time they are used, so that a small file cannot unfold into a huge tree.
    // The depth is checked before an object is read, so a deep chain costs only the
    // objects above the bound.
    bool value(Uid uid, int depth, QVariant &out, qint64 &count)
    {
        if (depth > m_limits.maxDepth)
            return fail(Code::TooDeep, QStringLiteral("nesting deeper than %1").arg(m_limits.maxDepth));
        // This test guards the index into m_state and has to come before it.
        if (uid.value >= m_state.size())
            return fail(Code::Malformed, QStringLiteral("UID %1 out of range").arg(uid.value));
        // A copy, since the slot changes to Open during the recursion and the later steps need the
        // state from before.
        const quint32 state = m_state[uid.value];
        if (state >= Kept) {
            // States from Kept upwards carry an index: Kept is 3, so state 5 stands for m_kept[2].
            // The whole subtree is charged again without being decoded.
            const KeptValue &kept = m_kept[state - Kept];
            out = kept.value;
            return add(count, kept.count);
        }
        // This object is still being decoded further up the call chain, as when an array lists its
        // own UID.
        if (state == Open)
            return fail(Code::Cycle, QStringLiteral("object %1 contains itself").arg(uid.value));
        // UID 0 is $null, which has no value form in the tree.
        if (uid.value == 0)
            return wrongKind(QStringLiteral("a missing value"));
        // Holds the object for the rest of this call: the arrays that uids() returns point into it
        // while record() visits the children.
        const Result<Value> loaded = m_reader.load(uid);
        if (!loaded)
            return fail(loaded.error());
        const Value &obj = loaded.value();
        // Counts this object's own subtree, starting with itself; an array of three numbers ends
        // at 4.
        qint64 own = 1;
        bool keepNow = false;
        switch (obj.kind()) {
        case Value::Kind::String:
        case Value::Kind::Data:
        case Value::Kind::Integer:
        case Value::Kind::Float:
        case Value::Kind::Double:
        case Value::Kind::Bool:
            if (!plainValue(obj, out))
                return false;
            break;
        case Value::Kind::Dict: {
            QString className;
            if (!allowedClassOf(uid, *obj.asDict(), className))
                return false;
            // Plain values contain nothing, so records alone are marked open.
            m_state[uid.value] = Open;
            const bool ok = record(*obj.asDict(), className, depth, out, own);
            m_state[uid.value] = state;
            if (!ok)
                return false;
            // A mutable string or data is one value wherever it is used, as it is
            // remembered by its characters: read once.
            keepNow = isOneOf(className, "NSMutableString", "NSMutableData");
            break;
        }
        default:
            return wrongKind(QStringLiteral("object %1").arg(uid.value));
        }
        // Kept only once used again: most objects are used once, and keeping them all
        // would hold a second copy of the tree's bookkeeping.
        if (state == Seen || keepNow) {
            // Taken before push_back(), when the size is still the index of the new entry.
            m_state[uid.value] = Kept + quint32(m_kept.size());
            m_kept.push_back({out, own});
        } else {
            m_state[uid.value] = Seen;
        }
        return add(count, own);
    }

    // The bound is tested on an object's own subtree as it grows and again as that sum is added to
    // the parent, so a tree that multiplies shared parts stops as soon as a sum passes maxValues.
    bool add(qint64 &count, qint64 more)
    {
        count += more;
        return count <= m_limits.maxValues
               || fail(Code::TooLarge, QStringLiteral("more than %1 values").arg(m_limits.maxValues));
    }

    const KeyedArchiveReader &m_reader;
    const QStringList &m_allowed;
    plist::Limits m_limits;
    std::vector<quint32> m_state;
    std::vector<KeptValue> m_kept;
    struct ClassInfo
    {
        QString name;
        bool allowed = false;
    };
    // Keyed by the UID of the class record, so that a thousand records of one class load it once.
    QHash<quint32, ClassInfo> m_classes;
    std::optional<bool> m_allowString, m_allowData, m_allowNumber;
    ArchiveError m_error;
};

ArchiveError notArchive(const QString &why)
{
    return ArchiveError{Code::NotKeyedArchive, why};
}

} // namespace

// NSMutableString and NSMutableData are not listed but pass all the same, since Decoder::allow()
// accepts a mutable class through its base.
const QStringList &documentArchiveClasses()
{
    static const QStringList classes{QStringLiteral("NSArray"),      QStringLiteral("NSMutableArray"),
                                     QStringLiteral("NSDictionary"), QStringLiteral("NSMutableDictionary"),
                                     QStringLiteral("NSDate"),       QStringLiteral("NSNumber"),
                                     QStringLiteral("NSString"),     QStringLiteral("NSData")};
    return classes;
}

Result<QByteArray> encodeKeyedArchive(const QVariant &root)
{
    return Encoder().run(root);
}

Result<QVariant> decodeKeyedArchive(const QByteArray &bytes, const QStringList &allowedClasses,
                                    const plist::Limits &limits)
{
    auto reader = KeyedArchiveReader::open(bytes, limits);
    if (!reader)
        return reader.error();
    // The limits are not passed again: open() stored them in the reader, and decode() takes them
    // from there.
    return reader.value().decode(reader.value().root(), allowedClasses);
}

Result<KeyedArchiveReader> KeyedArchiveReader::open(const QByteArray &bytes, const plist::Limits &limits)
{
    KeyedArchiveReader r;
    // Set before the frame is read, as both frame readers and checkFrame() use m_limits.
    r.m_limits = limits;
    Frame frame;
    // Both readers fill the same Frame and leave the object list in the members, so one
    // checkFrame() serves both forms.
    std::optional<ArchiveError> error =
        plist::looksLikeXmlPlist(bytes) ? r.readXmlFrame(bytes, frame) : r.readBinaryFrame(bytes, frame);
    if (!error)
        error = r.checkFrame(frame);
    if (error)
        return *error;
    return r;
}

// Reads the whole list at once. m_binary stays empty, by which load() and objectCount() know to
// use m_objects.
std::optional<ArchiveError> KeyedArchiveReader::readXmlFrame(const QByteArray &bytes, Frame &frame)
{
    auto whole = plist::readXmlPlist(bytes, m_limits);
    if (!whole)
        return whole.error();
    const plist::Dict *d = whole.value().asDict();
    if (!d)
        return notArchive(QStringLiteral("the top object is not a dictionary"));
    // A missing entry leaves the default Value in place, which checkFrame() then judges; the
    // object list is tested right below.
    for (auto [key, into] : {std::pair{u"$archiver", &frame.archiver},
                             {u"$version", &frame.version},
                             {u"$top", &frame.top},
                             {u"$objects", &m_objectsValue}})
        if (const Value *v = d->find(key))
            *into = *v;
    m_objects = m_objectsValue.asArray();
    if (!m_objects)
        return notArchive(QStringLiteral("no object list"));
    return std::nullopt;
}

// Reads the three other frame entries in full but takes just the references of $objects. The
// objects themselves wait for load(), so opening an archive does not unpack its values.
std::optional<ArchiveError> KeyedArchiveReader::readBinaryFrame(const QByteArray &bytes, Frame &frame)
{
    auto binary = plist::BinaryPlistReader::open(bytes, m_limits);
    if (!binary)
        return binary.error();
    auto entries = binary.value().dictionaryEntries(binary.value().topObject());
    // A wrong kind here means a property list that is no keyed archive; other errors go through
    // unchanged.
    if (!entries)
        return entries.error().code == Code::WrongKind
                   ? notArchive(QStringLiteral("the top object is not a dictionary"))
                   : entries.error();
    const auto refOf = [&](QStringView key) -> std::optional<quint64> {
        // The first entry of that name wins when a key is repeated.
        for (const auto &[name, ref] : entries.value())
            if (name == key)
                return ref;
        return std::nullopt;
    };
    for (auto [key, into] :
         {std::pair{u"$archiver", &frame.archiver}, {u"$version", &frame.version}, {u"$top", &frame.top}}) {
        if (const auto ref = refOf(key)) {
            auto v = binary.value().read(*ref);
            if (!v)
                return v.error();
            *into = std::move(v).value();
        }
    }
    const auto objects = refOf(u"$objects");
    if (!objects)
        return notArchive(QStringLiteral("no object list"));
    auto list = binary.value().arrayReferences(*objects);
    if (!list)
        return list.error().code == Code::WrongKind ? notArchive(QStringLiteral("no object list")) : list.error();
    m_list = list.value();
    // Moved last, as the reads above still go through binary.
    m_binary = std::move(binary).value();
    return std::nullopt;
}

// Runs once the object list is in the members, since it counts and loads objects. The size check
// leaves room for the frame: with maxValues at 1000, a list of 1064 objects passes and one of 1065
// is refused.
std::optional<ArchiveError> KeyedArchiveReader::checkFrame(const Frame &frame)
{
    if (!frame.archiver.asString() || *frame.archiver.asString() != QLatin1String("NSKeyedArchiver"))
        return notArchive(QStringLiteral("no keyed archiver named"));
    if (!frame.version.asInteger())
        return notArchive(QStringLiteral("no archive version"));
    const Value *root = frame.top.asDict() ? frame.top.asDict()->find(u"root") : nullptr;
    if (!root || !root->asUid())
        return notArchive(QStringLiteral("no root object"));
    // Tested before UID 0 is loaded, so that an empty list is reported as no archive and not as a
    // UID out of range.
    if (objectCount() == 0)
        return notArchive(QStringLiteral("no object list"));
    // Every object but $null and a few class records is a value: more objects than values
    // allowed cannot decode, and would only make the readers' tables large.
    if (qint64(objectCount()) - kFrameObjects > m_limits.maxValues)
        return ArchiveError{Code::TooLarge, QStringLiteral("more than %1 objects").arg(m_limits.maxValues)};
    const auto null = load(Uid{0});
    if (!null)
        return null.error();
    if (!null.value().asString() || *null.value().asString() != kNull)
        return notArchive(QStringLiteral("no object list"));
    m_root = *root->asUid();
    // A root of UID 0 is in range and passes; Decoder::value() then refuses it as a missing value.
    if (m_root.value >= objectCount())
        return ArchiveError{Code::Malformed, QStringLiteral("root UID %1 out of range").arg(m_root.value)};
    return std::nullopt;
}

// The number that load() checks a UID against, for both forms; 0 while neither has been read.
quint32 KeyedArchiveReader::objectCount() const
{
    // The list cannot hold more objects than a property list can refer to.
    const quint64 n = m_binary ? m_list.count : m_objects ? m_objects->size() : 0;
    return quint32(std::min<quint64>(n, std::numeric_limits<quint32>::max()));
}

// Gives the object by value and stores nothing in the reader. Decoder uses this one and does its
// own keeping, while object() adds the storage that callers holding pointers need.
Result<Value> KeyedArchiveReader::load(Uid uid) const
{
    if (uid.value >= objectCount())
        return ArchiveError{Code::Malformed, QStringLiteral("UID %1 out of range").arg(uid.value)};
    if (m_binary)
        return m_binary->read(m_binary->reference(m_list, uid.value));
    return (*m_objects)[uid.value];
}

// Null when the object cannot be read; the error is dropped and a later call tries again. A loaded
// value goes into m_kept, because the returned pointer needs something to point to after this
// call, and the next call for the same UID finds it there.
const Value *KeyedArchiveReader::object(Uid uid) const
{
    if (auto it = m_kept.find(uid.value); it != m_kept.end())
        return &it->second;
    auto loaded = load(uid);
    if (!loaded)
        return nullptr;
    return &m_kept.emplace(uid.value, std::move(loaded).value()).first->second;
}

// Null unless the object is a dictionary with a well-formed class record, and className is left
// alone in that case. No list of allowed classes is consulted; the name just goes to the caller.
const plist::Dict *KeyedArchiveReader::record(Uid uid, QString *className) const
{
    const Value *obj = object(uid);
    const plist::Dict *rec = obj ? obj->asDict() : nullptr;
    const Value *cls = rec ? rec->find(kClass) : nullptr;
    const Value *clsObj = cls && cls->asUid() ? object(*cls->asUid()) : nullptr;
    QString name;
    if (!clsObj || classRecordName(*clsObj, name) != ClassRecord::Valid)
        return nullptr;
    if (className)
        *className = name;
    return rec;
}

// Starts a fresh Decoder, so the value count and the kept values do not carry over from one call
// to the next.
Result<QVariant> KeyedArchiveReader::decode(Uid uid, const QStringList &allowedClasses) const
{
    return Decoder(*this, allowedClasses, m_limits).run(uid);
}

// classChain runs from the class to its bases, as $classname is taken from its first name. An
// empty chain gives an empty class name and an empty list.
plist::Value classRecord(const QStringList &classChain)
{
    plist::Array chain;
    for (const QString &name : classChain)
        chain.push_back(Value::string(name));
    plist::Dict record;
    record.insert(kClassName.toString(), Value::string(classChain.value(0)));
    record.insert(kClasses.toString(), Value::array(std::move(chain)));
    return Value::dict(std::move(record));
}

// The array becomes $objects as it is: the caller puts $null at index 0 and the root at index 1,
// to which $top refers, and that order is not checked here.
Result<QByteArray> writeKeyedArchive(plist::Array objects)
{
    plist::Dict top;
    plist::Dict topRoot;
    topRoot.insert(QStringLiteral("root"), Value::uid(1));
    top.insert(QStringLiteral("$version"), Value::integer(100000));
    top.insert(QStringLiteral("$archiver"), Value::string(QStringLiteral("NSKeyedArchiver")));
    top.insert(QStringLiteral("$top"), Value::dict(std::move(topRoot)));
    top.insert(QStringLiteral("$objects"), Value::array(std::move(objects)));
    return plist::writeBinaryPlist(Value::dict(std::move(top)));
}

} // namespace vellora::platform
