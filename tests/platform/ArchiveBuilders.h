#pragma once

// Small builders for hand-made property lists and keyed archives in tests.
#include "platform/BinaryPlist.h"
#include "platform/KeyedArchive.h"

#include <QByteArray>
#include <initializer_list>
#include <utility>
#include <vector>

namespace vellora::testing {

using platform::plist::Value;

inline Value uid(quint32 n)
{
    return Value::uid(n);
}
inline Value str(const char *s)
{
    return Value::string(QString::fromUtf8(s));
}

inline Value uids(std::initializer_list<quint32> refs)
{
    platform::plist::Array a;
    for (quint32 r : refs)
        a.push_back(Value::uid(r));
    return Value::array(std::move(a));
}

inline Value dict(std::initializer_list<std::pair<const char *, Value>> entries)
{
    platform::plist::Dict d;
    for (const auto &[key, value] : entries)
        d.insert(QString::fromUtf8(key), value);
    return Value::dict(std::move(d));
}

inline Value classRec(std::initializer_list<const char *> chain)
{
    QStringList names;
    for (const char *c : chain)
        names << QString::fromUtf8(c);
    return platform::classRecord(names);
}

// A keyed archive around objects (index 0 "$null" is added here; the root is UID 1).
inline QByteArray archive(std::vector<Value> objects)
{
    objects.insert(objects.begin(), str("$null"));
    return platform::writeKeyedArchive(std::move(objects)).value();
}

// A binary property list assembled byte by byte: each object's encoding with its
// references written as single bytes; one-byte offsets.
inline QByteArray rawPlist(const std::vector<QByteArray> &objects, quint64 top = 0)
{
    QByteArray out("bplist00");
    QByteArray offsets;
    for (const QByteArray &o : objects) {
        offsets.append(char(out.size()));
        out.append(o);
    }
    const quint64 tablePos = quint64(out.size());
    out.append(offsets);
    out.append(QByteArray(6, '\0'));
    out.append(char(1)).append(char(1));
    for (quint64 v : {quint64(objects.size()), top, tablePos})
        for (int i = 7; i >= 0; --i)
            out.append(char((v >> (8 * i)) & 0xff));
    return out;
}

} // namespace vellora::testing
