#pragma once

#include "platform/ArchiveResult.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

// A bounded reader and writer of binary property lists ("bplist00").
namespace vellora::platform::plist {

// An object reference of a keyed archive: kept apart from integers.
struct Uid
{
    quint32 value = 0;
    bool operator==(const Uid &) const = default;
};

// A date: seconds since 2001-01-01 00:00:00 UTC.
struct Date
{
    double seconds = 0;
    bool operator==(const Date &) const = default;
};

class Value;
using Array = std::vector<Value>;
struct Dict;

// One property-list object. Containers are shared and immutable once built, so a
// file that references one object from many places stays as small in memory.
class Value
{
public:
    enum class Kind { Null, Bool, Integer, Float, Double, Date, Data, String, Uid, Array, Dict };

    Value() = default;
    static Value boolean(bool b) { return Value(std::in_place_index<1>, b); }
    static Value integer(qint64 i) { return Value(std::in_place_index<2>, i); }
    static Value real32(float f) { return Value(std::in_place_index<3>, f); }
    static Value real64(double d) { return Value(std::in_place_index<4>, d); }
    static Value date(double secondsSince2001) { return Value(std::in_place_index<5>, Date{secondsSince2001}); }
    static Value data(QByteArray bytes) { return Value(std::in_place_index<6>, std::move(bytes)); }
    static Value string(QString text) { return Value(std::in_place_index<7>, std::move(text)); }
    static Value uid(quint32 ref) { return Value(std::in_place_index<8>, Uid{ref}); }
    static Value array(Array items);
    static Value dict(Dict entries);

    Kind kind() const { return Kind(m_v.index()); }

    // Each accessor answers only for its own kind (nullptr / nullopt otherwise).
    std::optional<bool> asBool() const;
    std::optional<qint64> asInteger() const;
    std::optional<float> asFloat() const;
    std::optional<double> asDouble() const;
    std::optional<Date> asDate() const;
    std::optional<Uid> asUid() const;
    const QByteArray *asData() const { return std::get_if<6>(&m_v); }
    const QString *asString() const { return std::get_if<7>(&m_v); }
    const Array *asArray() const;
    const Dict *asDict() const;

private:
    using Storage = std::variant<std::monostate, bool, qint64, float, double, Date, QByteArray, QString, Uid,
                                 std::shared_ptr<const Array>, std::shared_ptr<const Dict>>;
    template <std::size_t I, typename... Args>
    explicit Value(std::in_place_index_t<I> index, Args &&...args) : m_v(index, std::forward<Args>(args)...)
    {
    }
    Storage m_v;
};

// A dictionary with string keys, in the order written.
struct Dict
{
    std::vector<QString> keys;
    std::vector<Value> values;

    void insert(const QString &key, Value value)
    {
        keys.push_back(key);
        values.push_back(std::move(value));
    }
    const Value *find(QStringView key) const;
};

struct Limits
{
    qsizetype maxBytes = qsizetype(256) * 1024 * 1024;
    int maxDepth = 256;
    // Values a decoded keyed archive may unfold into, an object used twice counting twice.
    qint64 maxValues = 16'000'000;
};

// Parses the bytes; every offset, reference, count and string is checked.
Result<Value> readBinaryPlist(const QByteArray &bytes, const Limits &limits = {});

// Writes objects in a pre-order walk (a dictionary, its keys, then its values);
// equal scalars are written once. Offsets and references take the fewest bytes.
Result<QByteArray> writeBinaryPlist(const Value &top, const Limits &limits = {});

} // namespace vellora::platform::plist
