#pragma once

#include <QByteArray>
#include <memory>
#include <optional>
#include <vector>

// A small bounded reader of the legacy non-keyed "typedstream" archives that older
// documents hold colours in. It reads the generic structure (objects made of typed
// groups of values); what an object means is up to the caller.
namespace vellora::platform::typedstream {

struct Object;

struct Value
{
    enum class Kind { Integer, Real, Bytes, Object, Class, Nil };
    Kind kind = Kind::Nil;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;               // strings, and class names for Kind::Class
    const Object *object = nullptr; // Kind::Object; owned by the Archive
};

// One type string ("@", "c", "ffff", ...) and its values.
struct Group
{
    QByteArray types;
    std::vector<Value> values;
};

struct Object
{
    QByteArray className;
    std::vector<Group> groups;
};

// Objects may refer to each other (and to themselves), so the archive owns them all.
struct Archive
{
    const Object *root = nullptr;
    std::vector<std::unique_ptr<Object>> objects;
};

// The archive with its first object as root; nothing when the bytes are not a readable archive.
std::optional<Archive> readArchive(const QByteArray &bytes);

} // namespace vellora::platform::typedstream
