#include "platform/KeyedArchive.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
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
constexpr QStringView kKeys = u"NS.keys";
constexpr QStringView kObjects = u"NS.objects";
constexpr QStringView kString = u"NS.string";
constexpr QStringView kData = u"NS.data";
constexpr QStringView kTime = u"NS.time";

// Archive dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 kEpoch2001Ms = 978307200000;
// About ±30 000 years: far beyond any file date, safely inside QDateTime.
constexpr double kMaxDateSeconds = 1e12;

bool isOneOf(const QString &name, const char *a, const char *b)
{
    return name == QLatin1String(a) || name == QLatin1String(b);
}

class Encoder
{
public:
    Result<QByteArray> run(const QVariant &root)
    {
        m_objects.push_back(Value::string(kNull.toString()));
        Uid uid;
        if (!encode(root, 0, uid))
            return m_error;
        return writeKeyedArchive(std::move(m_objects));
    }

private:
    bool fail(Code code, const QString &message)
    {
        m_error = {code, message};
        return false;
    }

    Uid reserve()
    {
        m_objects.emplace_back();
        return Uid{quint32(m_objects.size() - 1)};
    }

    // Equal strings, data and numbers share one object, as they would by identity.
    Uid scalar(const QByteArray &key, Value value)
    {
        auto it = m_scalars.constFind(key);
        if (it != m_scalars.constEnd())
            return *it;
        const Uid uid = reserve();
        m_objects[uid.value] = std::move(value);
        m_scalars.insert(key, uid);
        return uid;
    }

    Uid stringObject(const QString &s)
    {
        return scalar(QByteArray("s") + QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2),
                      Value::string(s));
    }

    Uid classUid(const QStringList &chain)
    {
        auto it = m_classes.constFind(chain.first());
        if (it != m_classes.constEnd())
            return *it;
        const Uid uid = reserve();
        m_objects[uid.value] = classRecord(chain);
        m_classes.insert(chain.first(), uid);
        return uid;
    }

    bool encode(const QVariant &v, int depth, Uid &uid)
    {
        if (depth > plist::Limits().maxDepth)
            return fail(Code::TooDeep, QStringLiteral("nesting deeper than %1").arg(plist::Limits().maxDepth));
        switch (v.typeId()) {
        case QMetaType::QVariantMap: {
            uid = reserve();
            const QVariantMap map = v.toMap();
            plist::Array keys, values;
            for (auto it = map.keyBegin(); it != map.keyEnd(); ++it)
                keys.push_back(Value::uid(stringObject(*it).value));
            for (const QVariant &item : map) {
                Uid child;
                if (!encode(item, depth + 1, child))
                    return false;
                values.push_back(Value::uid(child.value));
            }
            plist::Dict record;
            record.insert(kKeys.toString(), Value::array(std::move(keys)));
            record.insert(kObjects.toString(), Value::array(std::move(values)));
            record.insert(kClass.toString(), Value::uid(classUid({QStringLiteral("NSMutableDictionary"),
                                                       QStringLiteral("NSDictionary"), QStringLiteral("NSObject")})
                                                 .value));
            m_objects[uid.value] = Value::dict(std::move(record));
            return true;
        }
        case QMetaType::QVariantList: {
            uid = reserve();
            plist::Array values;
            for (const QVariant &item : v.toList()) {
                Uid child;
                if (!encode(item, depth + 1, child))
                    return false;
                values.push_back(Value::uid(child.value));
            }
            plist::Dict record;
            record.insert(kObjects.toString(), Value::array(std::move(values)));
            record.insert(kClass.toString(), Value::uid(classUid({QStringLiteral("NSMutableArray"), QStringLiteral("NSArray"),
                                                       QStringLiteral("NSObject")})
                                                 .value));
            m_objects[uid.value] = Value::dict(std::move(record));
            return true;
        }
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            if (!dt.isValid())
                return fail(Code::Unsupported, QStringLiteral("an invalid date cannot be archived"));
            uid = reserve();
            plist::Dict record;
            record.insert(kTime.toString(), Value::real64(double(dt.toMSecsSinceEpoch() - kEpoch2001Ms) / 1000.0));
            record.insert(kClass.toString(), Value::uid(classUid({QStringLiteral("NSDate"), QStringLiteral("NSObject")}).value));
            m_objects[uid.value] = Value::dict(std::move(record));
            return true;
        }
        case QMetaType::QString:
            uid = stringObject(v.toString());
            return true;
        case QMetaType::QByteArray:
            uid = scalar(QByteArray("d") + v.toByteArray(), Value::data(v.toByteArray()));
            return true;
        case QMetaType::Bool:
            uid = scalar(v.toBool() ? "bt" : "bf", Value::boolean(v.toBool()));
            return true;
        case QMetaType::Int:
        case QMetaType::LongLong:
            uid = scalar("i" + QByteArray::number(v.toLongLong()), Value::integer(v.toLongLong()));
            return true;
        case QMetaType::Float: {
            const float f = v.toFloat();
            uid = scalar("f" + QByteArray(reinterpret_cast<const char *>(&f), sizeof f), Value::real32(f));
            return true;
        }
        case QMetaType::Double: {
            const double d = v.toDouble();
            uid = scalar("g" + QByteArray(reinterpret_cast<const char *>(&d), sizeof d), Value::real64(d));
            return true;
        }
        default:
            return fail(Code::Unsupported, QStringLiteral("a value of type %1 cannot be archived")
                                               .arg(QString::fromLatin1(v.metaType().name())));
        }
    }

    plist::Array m_objects;
    QHash<QByteArray, Uid> m_scalars;
    QHash<QString, Uid> m_classes;
    ArchiveError m_error;
};

class Decoder
{
public:
    Decoder(const KeyedArchiveReader &reader, const QStringList &allowed, const plist::Limits &limits)
        : m_reader(reader), m_allowed(allowed), m_limits(limits)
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
    bool fail(Code code, const QString &message)
    {
        m_error = {code, message};
        return false;
    }

    // A mutable class passes where its immutable base is allowed.
    bool allow(const QString &className)
    {
        constexpr QLatin1String mutablePrefix("NSMutable");
        return m_allowed.contains(className)
               || (className.startsWith(mutablePrefix)
                   && m_allowed.contains(QStringLiteral("NS") + className.mid(mutablePrefix.size())))
               || fail(Code::DisallowedClass, QStringLiteral("class %1 is not allowed here").arg(className));
    }

    bool wrongKind(QStringView what) { return fail(Code::WrongKind, QStringLiteral("%1 has the wrong kind").arg(what)); }

    // An array of UIDs under key in a record.
    bool uids(const plist::Dict &record, QStringView key, std::vector<Uid> &out)
    {
        const Value *v = record.find(key);
        const plist::Array *array = v ? v->asArray() : nullptr;
        if (!array)
            return wrongKind(key);
        out.clear();
        out.reserve(array->size());
        for (const Value &item : *array) {
            if (!item.asUid())
                return wrongKind(key);
            out.push_back(*item.asUid());
        }
        return true;
    }

    bool record(Uid uid, const plist::Dict &rec, const QString &className, int depth, QVariant &out, qint64 &count)
    {
        if (isOneOf(className, "NSDictionary", "NSMutableDictionary")) {
            std::vector<Uid> keys, values;
            if (!uids(rec, kKeys, keys) || !uids(rec, kObjects, values))
                return false;
            if (keys.size() != values.size())
                return fail(Code::Malformed, QStringLiteral("dictionary with %1 keys and %2 values")
                                                 .arg(keys.size()).arg(values.size()));
            QVariantMap map;
            m_open.insert(uid.value);
            for (std::size_t i = 0; i < keys.size(); ++i) {
                QVariant key, item;
                if (!value(keys[i], depth + 1, key, count) || !value(values[i], depth + 1, item, count))
                    return false;
                if (key.typeId() != QMetaType::QString)
                    return wrongKind(QStringLiteral("dictionary key"));
                map.insert(key.toString(), item);
            }
            m_open.remove(uid.value);
            out = map;
        } else if (isOneOf(className, "NSArray", "NSMutableArray")) {
            std::vector<Uid> values;
            if (!uids(rec, kObjects, values))
                return false;
            QVariantList list;
            list.reserve(qsizetype(values.size()));
            m_open.insert(uid.value);
            for (Uid child : values) {
                QVariant item;
                if (!value(child, depth + 1, item, count))
                    return false;
                list.append(item);
            }
            m_open.remove(uid.value);
            out = list;
        } else if (isOneOf(className, "NSString", "NSMutableString")) {
            const Value *s = rec.find(kString);
            if (!s || !s->asString())
                return wrongKind(kString);
            out = *s->asString();
        } else if (isOneOf(className, "NSData", "NSMutableData")) {
            const Value *d = rec.find(kData);
            if (!d || !d->asData())
                return wrongKind(kData);
            out = *d->asData();
        } else if (className == QLatin1String("NSDate")) {
            const Value *t = rec.find(kTime);
            std::optional<double> seconds = t ? t->asDouble() : std::nullopt;
            if (t && t->asFloat())
                seconds = double(*t->asFloat());
            if (!seconds)
                return wrongKind(kTime);
            if (!std::isfinite(*seconds) || std::abs(*seconds) > kMaxDateSeconds)
                return fail(Code::Malformed, QStringLiteral("date out of range"));
            out = QDateTime::fromMSecsSinceEpoch(kEpoch2001Ms + std::llround(*seconds * 1000.0), Qt::UTC);
        } else {
            return fail(Code::Unsupported, QStringLiteral("objects of class %1 have no value form").arg(className));
        }
        return true;
    }

    // count grows by the number of values the object adds to the tree, shared ones
    // each time they are used, so that a small file cannot unfold into a huge tree.
    bool value(Uid uid, int depth, QVariant &out, qint64 &count)
    {
        if (depth > m_limits.maxDepth)
            return fail(Code::TooDeep, QStringLiteral("nesting deeper than %1").arg(m_limits.maxDepth));
        if (auto it = m_done.constFind(uid.value); it != m_done.constEnd()) {
            out = it->first;
            return add(count, it->second);
        }
        if (m_open.contains(uid.value))
            return fail(Code::Cycle, QStringLiteral("object %1 contains itself").arg(uid.value));
        const Value *obj = m_reader.object(uid);
        if (!obj)
            return fail(Code::Malformed, QStringLiteral("UID %1 out of range").arg(uid.value));
        if (uid.value == 0)
            return wrongKind(QStringLiteral("a missing value"));
        qint64 own = 1;
        switch (obj->kind()) {
        case Value::Kind::String:
            if (!allow(QStringLiteral("NSString")))
                return false;
            out = *obj->asString();
            break;
        case Value::Kind::Data:
            if (!allow(QStringLiteral("NSData")))
                return false;
            out = *obj->asData();
            break;
        case Value::Kind::Integer: {
            if (!allow(QStringLiteral("NSNumber")))
                return false;
            const qint64 i = *obj->asInteger();
            out = i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max() ? QVariant(int(i))
                                                                                                : QVariant(qlonglong(i));
            break;
        }
        case Value::Kind::Float:
        case Value::Kind::Double:
        case Value::Kind::Bool:
            if (!allow(QStringLiteral("NSNumber")))
                return false;
            out = obj->asFloat() ? QVariant(*obj->asFloat())
                  : obj->asDouble() ? QVariant(*obj->asDouble())
                                    : QVariant(*obj->asBool());
            break;
        case Value::Kind::Dict: {
            QString className;
            const plist::Dict *rec = m_reader.record(uid, &className);
            if (!rec || className.isEmpty())
                return wrongKind(QStringLiteral("record %1 without a class").arg(uid.value));
            if (!allow(className) || !record(uid, *rec, className, depth, out, own))
                return false;
            break;
        }
        default:
            return wrongKind(QStringLiteral("object %1").arg(uid.value));
        }
        m_done.insert(uid.value, {out, own});
        return add(count, own);
    }

    bool add(qint64 &count, qint64 more)
    {
        count += more;
        return count <= m_limits.maxValues
               || fail(Code::TooLarge, QStringLiteral("more than %1 values").arg(m_limits.maxValues));
    }

    const KeyedArchiveReader &m_reader;
    const QStringList &m_allowed;
    plist::Limits m_limits;
    QHash<quint32, std::pair<QVariant, qint64>> m_done;
    QSet<quint32> m_open;
    ArchiveError m_error;
};

} // namespace

const QStringList &documentArchiveClasses()
{
    static const QStringList classes{
        QStringLiteral("NSArray"),      QStringLiteral("NSMutableArray"), QStringLiteral("NSDictionary"),
        QStringLiteral("NSMutableDictionary"), QStringLiteral("NSDate"), QStringLiteral("NSNumber"),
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
    return reader.value().decode(reader.value().root(), allowedClasses);
}

Result<KeyedArchiveReader> KeyedArchiveReader::open(const QByteArray &bytes, const plist::Limits &limits)
{
    auto top = plist::readBinaryPlist(bytes, limits);
    if (!top)
        return top.error();
    KeyedArchiveReader r;
    r.m_top = std::move(top).value();
    r.m_limits = limits;
    auto notArchive = [](const QString &why) { return ArchiveError{Code::NotKeyedArchive, why}; };
    const plist::Dict *d = r.m_top.asDict();
    if (!d)
        return notArchive(QStringLiteral("the top object is not a dictionary"));
    const Value *archiver = d->find(u"$archiver");
    if (!archiver || !archiver->asString() || *archiver->asString() != QLatin1String("NSKeyedArchiver"))
        return notArchive(QStringLiteral("no keyed archiver named"));
    const Value *version = d->find(u"$version");
    if (!version || !version->asInteger())
        return notArchive(QStringLiteral("no archive version"));
    const Value *topDict = d->find(u"$top");
    const Value *root = topDict && topDict->asDict() ? topDict->asDict()->find(u"root") : nullptr;
    if (!root || !root->asUid())
        return notArchive(QStringLiteral("no root object"));
    const Value *objects = d->find(u"$objects");
    r.m_objects = objects ? objects->asArray() : nullptr;
    if (!r.m_objects || r.m_objects->empty() || !r.m_objects->front().asString()
        || *r.m_objects->front().asString() != kNull)
        return notArchive(QStringLiteral("no object list"));
    r.m_root = *root->asUid();
    if (!r.object(r.m_root))
        return ArchiveError{Code::Malformed, QStringLiteral("root UID %1 out of range").arg(r.m_root.value)};
    return r;
}

const Value *KeyedArchiveReader::object(Uid uid) const
{
    return m_objects && uid.value < m_objects->size() ? &(*m_objects)[uid.value] : nullptr;
}

const plist::Dict *KeyedArchiveReader::record(Uid uid, QString *className) const
{
    const Value *obj = object(uid);
    const plist::Dict *rec = obj ? obj->asDict() : nullptr;
    const Value *cls = rec ? rec->find(kClass) : nullptr;
    if (!cls || !cls->asUid())
        return nullptr;
    if (className) {
        const Value *clsObj = object(*cls->asUid());
        const plist::Dict *clsRec = clsObj ? clsObj->asDict() : nullptr;
        const Value *name = clsRec ? clsRec->find(kClassName) : nullptr;
        *className = name && name->asString() ? *name->asString() : QString();
    }
    return rec;
}

Result<QVariant> KeyedArchiveReader::decode(Uid uid, const QStringList &allowedClasses) const
{
    return Decoder(*this, allowedClasses, m_limits).run(uid);
}

plist::Value classRecord(const QStringList &classChain)
{
    plist::Array chain;
    for (const QString &name : classChain)
        chain.push_back(Value::string(name));
    plist::Dict record;
    record.insert(kClassName.toString(), Value::string(classChain.value(0)));
    record.insert(QStringLiteral("$classes"), Value::array(std::move(chain)));
    return Value::dict(std::move(record));
}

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
