/*
 * Parses a typedstream byte array into a graph of objects in one forward pass. After the header,
 * which fixes the byte order, reading is recursive: a group holds a type string and one value per
 * type letter, a value may be an object, and an object holds a class and further groups. Strings,
 * classes and objects are numbered as they are first read, so that later bytes can refer back to
 * them; the order in which the tables are filled is therefore part of the format. A read that
 * fails makes the whole parse fail, and no partial archive is returned.
 */
#include "platform/TypedStreamReader.h"

#include <cstring>
#include <variant>

namespace vellora::platform::typedstream {

namespace {

// Colour archives are a few dozen bytes; anything this large is not one.
constexpr qsizetype kMaxBytes = qsizetype(1) << 20;
// Bounds the recursion, so that deeply nested input fails instead of exhausting the stack. The
// root object is at depth 0, and a new object at depth 33 is refused.
constexpr int kMaxDepth = 32;

// Single-byte tags; other bytes are small integers, and references count from 0x92.
constexpr uchar kInt2 = 0x81, kInt4 = 0x82, kReal = 0x83, kNew = 0x84, kNil = 0x85, kEnd = 0x86;
constexpr uchar kFirstTag = 0x80, kLastTag = 0x91;
// The signed value of byte 0x92, which therefore means entry 0; 0x94 is -108 and means entry 2.
constexpr qint64 kReferenceBase = -0x6e;

// Classes and objects share one numbering. The variant remembers which kind an entry is, so that a
// reference to the wrong kind can be refused.
struct ClassEntry
{
    QByteArray name;
};
using Entry = std::variant<ClassEntry, const Object *>;

class Parser
{
public:
    // Borrows the bytes without copying them: the array must stay alive and unchanged until run()
    // returns. One parser serves one run, since run() moves the archive out.
    explicit Parser(const QByteArray &bytes)
        : m_data(reinterpret_cast<const uchar *>(bytes.constData())), m_size(bytes.size())
    {
    }

    std::optional<Archive> run()
    {
        uchar head = 0;
        qint64 version = 0, length = 0;
        if (m_size > kMaxBytes || !byte(head) || (head != 3 && head != 4) || !byte(head) || !integer(head, length)
            || length != 11 || !take(11))
            return std::nullopt;
        // The signature follows the first byte and a one-byte length, and take(11) has shown that
        // it is all there. A length written in a longer form shifts the text, so the comparison
        // fails.
        const char *signature = reinterpret_cast<const char *>(m_data + 2);
        if (std::memcmp(signature, "streamtyped", 11) == 0)
            m_littleEndian = true;
        else if (std::memcmp(signature, "typedstream", 11) != 0)
            return std::nullopt;
        // Read only after the signature, because a version of more than one byte depends on the
        // byte order. Its value is not used.
        if (!byte(head) || !integer(head, version))
            return std::nullopt;
        Group root;
        if (!byte(head) || !group(head, 0, root) || root.values.empty()
            || root.values.front().kind != Value::Kind::Object)
            return std::nullopt;
        // Only the first group is read; bytes after it are ignored. The objects live on the heap,
        // so this pointer stays valid when the archive is moved.
        m_archive.root = root.values.front().object;
        return std::move(m_archive);
    }

private:
    bool byte(uchar &b)
    {
        if (m_pos >= m_size)
            return false;
        b = m_data[m_pos++];
        return true;
    }

    bool take(qint64 n)
    {
        // Compares with the bytes left instead of adding to the position first, so a huge length
        // cannot overflow. Negative lengths are refused here for all callers.
        if (n < 0 || n > m_size - m_pos)
            return false;
        m_pos += n;
        return true;
    }

    // Builds the number from its most significant byte down: bytes 01 02 give 0x0201 in a
    // little-endian archive and 0x0102 otherwise. The caller must have taken the bytes already.
    quint64 ordered(const uchar *p, int width) const
    {
        quint64 v = 0;
        for (int i = 0; i < width; ++i)
            v = (v << 8) | p[m_littleEndian ? width - 1 - i : i];
        return v;
    }

    bool integer(uchar head, qint64 &out)
    {
        if (head == kInt2 || head == kInt4) {
            const int width = head == kInt2 ? 2 : 4;
            const qsizetype at = m_pos;
            if (!take(width))
                return false;
            const quint64 v = ordered(m_data + at, width);
            // The narrowing casts restore the sign: FF FF reads as -1, not 65535.
            out = width == 2 ? qint64(qint16(v)) : qint64(qint32(v));
            return true;
        }
        if (head >= kFirstTag && head <= kLastTag)
            return false;
        // Any other byte is a small integer, signed.
        out = qint64(qint8(head)); // NOLINT(bugprone-signed-char-misuse)
        return true;
    }

    bool real(uchar head, int width, double &out)
    {
        // A real may be stored as an integer: the single byte 01 reads as 1.0.
        if (head != kReal) {
            qint64 i = 0;
            if (!integer(head, i))
                return false;
            out = double(i);
            return true;
        }
        const qsizetype at = m_pos;
        if (!take(width))
            return false;
        const quint64 bits = ordered(m_data + at, width);
        if (width == 4) {
            const quint32 b32 = quint32(bits);
            float f;
            std::memcpy(&f, &b32, 4);
            out = f;
        } else {
            std::memcpy(&out, &bits, 8);
        }
        return true;
    }

    bool reference(uchar head, std::size_t tableSize, std::size_t &index)
    {
        qint64 v = 0;
        // Without the table size check a damaged reference would index past the end. An integer of
        // at most 32 bits cannot overflow the subtraction.
        if (!integer(head, v) || v - kReferenceBase < 0 || quint64(v - kReferenceBase) >= tableSize)
            return false;
        index = std::size_t(v - kReferenceBase);
        return true;
    }

    bool bytes(uchar head, QByteArray &out)
    {
        qint64 length = 0;
        if (!integer(head, length) || !take(length))
            return false;
        out = QByteArray(reinterpret_cast<const char *>(m_data + m_pos - length), qsizetype(length));
        return true;
    }

    // Type strings and class names: new, nil or a reference to one read before.
    bool sharedString(uchar head, QByteArray &out, bool &nil)
    {
        nil = head == kNil;
        if (nil)
            return true;
        if (head == kNew) {
            uchar next = 0;
            if (!byte(next) || !bytes(next, out))
                return false;
            // Type strings, class names and '*' values enter the same table, so each new one must
            // be added here to keep later references in step.
            m_strings.push_back(out);
            return true;
        }
        std::size_t index = 0;
        if (!reference(head, m_strings.size(), index))
            return false;
        out = m_strings[index];
        return true;
    }

    bool classInfo(uchar head, int depth, QByteArray &name, bool &nil)
    {
        nil = head == kNil;
        if (nil)
            return true;
        if (depth > kMaxDepth)
            return false;
        if (head == kNew) {
            uchar next = 0;
            qint64 version = 0;
            bool noName = false, noSuper = false;
            QByteArray superName;
            if (!byte(next) || !sharedString(next, name, noName) || noName || !byte(next) || !integer(next, version))
                return false;
            // Added before the superclass is read: a class at entry 1 has its new superclass at
            // entry 2. The chain ends at nil or at a reference to a known class; superclass names
            // are dropped, but their entries still count.
            m_entries.push_back(ClassEntry{name});
            return byte(next) && classInfo(next, depth + 1, superName, noSuper);
        }
        std::size_t index = 0;
        if (!reference(head, m_entries.size(), index) || !std::holds_alternative<ClassEntry>(m_entries[index]))
            return false;
        name = std::get<ClassEntry>(m_entries[index]).name;
        return true;
    }

    bool object(uchar head, int depth, Value &out)
    {
        if (head == kNil) {
            out.kind = Value::Kind::Nil;
            return true;
        }
        if (depth > kMaxDepth)
            return false;
        out.kind = Value::Kind::Object;
        if (head != kNew) {
            std::size_t index = 0;
            if (!reference(head, m_entries.size(), index) || !std::holds_alternative<const Object *>(m_entries[index]))
                return false;
            out.object = std::get<const Object *>(m_entries[index]);
            return true;
        }
        Object *obj = m_archive.objects.emplace_back(std::make_unique<Object>()).get();
        // Registered before its class and contents, so that a value inside can refer back to the
        // object. For a new root, 0x92 is the object itself and 0x93 its class.
        m_entries.push_back(obj);
        uchar next = 0;
        bool nil = false;
        if (!byte(next) || !classInfo(next, depth + 1, obj->className, nil) || nil)
            return false;
        // Each byte here is either the end tag or the head of another group. Running out of bytes
        // before the end tag is a failure.
        while (byte(next)) {
            if (next == kEnd) {
                out.object = obj;
                return true;
            }
            Group g;
            if (!group(next, depth + 1, g))
                return false;
            obj->groups.push_back(std::move(g));
        }
        return false;
    }

    bool value(char type, int depth, Value &out)
    {
        uchar head = 0;
        if (!byte(head))
            return false;
        bool nil = false;
        switch (type) {
        // The head byte, not the type letter, decides how many bytes an integer takes.
        case 'c':
        case 'C':
        case 's':
        case 'S':
        case 'i':
        case 'I':
        case 'l':
        case 'L':
        case 'q':
        case 'Q':
            out.kind = Value::Kind::Integer;
            return integer(head, out.integer);
        case 'f':
        case 'd':
            out.kind = Value::Kind::Real;
            return real(head, type == 'f' ? 4 : 8, out.real);
        case '@':
            return object(head, depth, out);
        case '#':
            if (!classInfo(head, depth, out.bytes, nil))
                return false;
            out.kind = nil ? Value::Kind::Nil : Value::Kind::Class;
            return true;
        case '*':
            if (!sharedString(head, out.bytes, nil))
                return false;
            out.kind = nil ? Value::Kind::Nil : Value::Kind::Bytes;
            return true;
        case '+':
            out.kind = Value::Kind::Bytes;
            return bytes(head, out.bytes);
        default:
            return false; // structures, arrays and the like never occur in colours
        }
    }

    bool group(uchar head, int depth, Group &out)
    {
        bool nil = false;
        if (!sharedString(head, out.types, nil) || nil || out.types.isEmpty())
            return false;
        // Each letter takes one value with its own head byte, so "ffff" yields four reals.
        for (char type : std::as_const(out.types)) {
            Value v;
            if (!value(type, depth, v))
                return false;
            out.values.push_back(std::move(v));
        }
        return true;
    }

    const uchar *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    bool m_littleEndian = false;
    std::vector<QByteArray> m_strings;
    std::vector<Entry> m_entries;
    Archive m_archive;
};

} // namespace

std::optional<Archive> readArchive(const QByteArray &bytes)
{
    return Parser(bytes).run();
}

} // namespace vellora::platform::typedstream
