#pragma once

#include "platform/ArchiveResult.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <memory>
#include <optional>
#include <string>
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
    std::optional<bool> asBool() const { return get<1>(); }
    std::optional<qint64> asInteger() const { return get<2>(); }
    std::optional<float> asFloat() const { return get<3>(); }
    std::optional<double> asDouble() const { return get<4>(); }
    std::optional<Date> asDate() const { return get<5>(); }
    std::optional<Uid> asUid() const { return get<8>(); }
    const QByteArray *asData() const { return std::get_if<6>(&m_v); }
    const QString *asString() const { return std::get_if<7>(&m_v); }
    const Array *asArray() const
    {
        auto p = std::get_if<9>(&m_v);
        return p ? p->get() : nullptr;
    }
    const Dict *asDict() const
    {
        auto p = std::get_if<10>(&m_v);
        return p ? p->get() : nullptr;
    }

private:
    using Storage = std::variant<std::monostate, bool, qint64, float, double, Date, QByteArray, QString, Uid,
                                 std::shared_ptr<const Array>, std::shared_ptr<const Dict>>;
    template <std::size_t I>
    auto get() const -> std::optional<std::variant_alternative_t<I, Storage>>
    {
        if (auto p = std::get_if<I>(&m_v))
            return *p;
        return std::nullopt;
    }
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

// Random access to the objects of a binary property list, for readers that need only
// some of them: an object is read, with everything below it, when asked for. An object
// met a second time is kept, so that shared objects cost at most one more parse.
// Copies share one state; not for use from two threads at once.
class BinaryPlistReader
{
public:
    // Checks the header and trailer only.
    static Result<BinaryPlistReader> open(const QByteArray &bytes, const Limits &limits = {});

    quint64 topObject() const;
    quint64 objectCount() const;
    // The object under ref with everything below it; the depth bound counts from it.
    Result<Value> read(quint64 ref) const;
    // Where an array's references lie; WrongKind when the object is no array.
    struct ArrayReferences
    {
        quint64 start = 0;
        quint64 count = 0;
    };
    Result<ArrayReferences> arrayReferences(quint64 ref) const;
    // The i-th reference of the array, read from the file; i must be below its count.
    quint64 reference(const ArrayReferences &array, quint64 i) const;
    // A dictionary's keys with the references of their values, unread; WrongKind when
    // the object is no dictionary.
    Result<std::vector<std::pair<QString, quint64>>> dictionaryEntries(quint64 ref) const;

    class Impl;

private:
    explicit BinaryPlistReader(std::shared_ptr<Impl> impl) : m_impl(std::move(impl)) {}
    std::shared_ptr<Impl> m_impl;
};

// Writes objects in a pre-order walk (a dictionary, its keys, then its values);
// equal scalars are written once. Offsets and references take the fewest bytes.
Result<QByteArray> writeBinaryPlist(const Value &top, const Limits &limits = {});

// Lays out a binary property list in flat tables and writes it, for writers that walk
// their own data rather than build a Value tree. Objects are placed in the order they
// are written: a container, then everything below it, first to last. A scalar is
// encoded once, when first made; equal scalars are one object, found by a hash of
// their encoding. The list's top object is the first one placed.
class BinaryPlistBuilder
{
public:
    using Scalar = quint32; // a scalar of this list, numbered as first made

    BinaryPlistBuilder();
    // Room for this many objects and container references, when the caller knows.
    void reserve(std::size_t objects, std::size_t refs);

    Scalar string(QStringView text);
    Scalar data(QByteArrayView bytes);
    Scalar integer(qint64 value);
    Scalar real32(float value);
    Scalar real64(double value);
    Scalar date(double secondsSince2001);
    Scalar boolean(bool value);
    Scalar uid(quint32 value);

    // The reference of the scalar: the next one when this is its first place.
    quint32 place(Scalar scalar);
    // A UID of which this list has no object yet, placed without a lookup: for callers
    // that keep each UID's reference themselves and make no uid() scalars.
    quint32 placeNewUid(quint32 value);
    // An array of count references, or a dictionary of count keys followed by count
    // values: its reference, and the first of its slots, each set once with fill().
    struct Container
    {
        quint32 ref = 0;
        std::size_t slots = 0;
    };
    Container placeArray(std::size_t count);
    Container placeDictionary(std::size_t count);
    void fill(std::size_t slot, quint32 ref) { m_refs[slot] = ref; }

    // The whole list, sized before it is written; TooLarge past 2^32 - 1 objects.
    Result<QByteArray> write() const;

private:
    Scalar intern();
    void grow();

    std::string m_scratch;             // the encoding being looked up
    std::string m_encodings;           // every scalar's encoding, one after another
    std::vector<quint64> m_starts;     // where each scalar's encoding starts, and one past the last
    std::vector<quint32> m_hashes;     // of each scalar's encoding
    std::vector<quint32> m_scalarRefs; // each scalar's reference, once placed
    std::vector<quint32> m_table;      // open addressing: scalar + 1, 0 when free
    std::vector<quint64> m_objects;    // a scalar, a container's kind and count, or a UID
    std::vector<quint32> m_refs;       // the containers' references, in object order
    bool m_overflow = false;
};

} // namespace vellora::platform::plist
