// Reads generated keyed archives the way Open does and prints the time and peak memory of each:
//   deep.archive      100,000 arrays, each holding the next (refused at the depth bound)
//   wide.archive      a document whose picture list holds about 40 MB of entries
//   wide.xml          a document of the same shape and size as an XML property list
// Each file is read in a process of its own, so that every peak stands alone.
// Usage: bench_keyed_archive_parse [folder]      generates into folder (a temporary one by default)
//        bench_keyed_archive_parse --read <file>  reads one file and prints its figures
#include "platform/BinaryPlist.h"
#include "platform/KeyedArchive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

using namespace vellora::platform;
using plist::Value;

namespace {

// Sets both the number of nested arrays and the place of the class record they share, which
// deepArchive puts at index kDepth + 1.
constexpr int kDepth = 100000;
constexpr qsizetype kWideBytes = 40 * 1024 * 1024;

// The process's peak resident memory; unlike getrusage, it starts afresh in a new program.
long peakKilobytes()
{
    // VmHWM is a field of Linux's /proc; where the file or the line is absent, the result is 0
    // rather than an error.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Time on this process's CPU: wall time alone says little on a busy machine.
double cpuMilliseconds()
{
    timespec t{};
    // Counts the time of all threads in the process, so it can exceed the wall time when work runs
    // in parallel.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void appendBigEndian(QByteArray &out, quint64 v, int width)
{
    // Highest byte first: 0x1234 at width 4 becomes 00 00 12 34. Bytes above the width are
    // dropped, so v must fit in it.
    for (int i = width - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xff));
}

void appendMarker(QByteArray &out, int type, quint64 n)
{
    // The low four bits hold the count, and 15 there means that a separate integer follows, so 15
    // itself already needs the long form. An array of 3 gives A3; one of 100,002 gives AF, then 13
    // (an integer of 2^3 = 8 bytes), then the count in 8 bytes.
    if (n < 15) {
        out.append(char((type << 4) | int(n)));
    } else {
        out.append(char((type << 4) | 0x0f));
        out.append(char(0x13));
        appendBigEndian(out, n, 8);
    }
}

// A writer that shares nothing: every key and UID is an object of its own, with
// 4-byte offsets and references, as careless writers lay files out.
class PlainWriter
{
public:
    // Lays out the header, the objects, the offset table and the 32-byte trailer. Object numbers
    // start from an empty m_offsets, so each document takes a fresh writer.
    QByteArray run(const Value &top)
    {
        m_out = QByteArray("bplist00");
        write(top);
        // Must be taken after the last object and before the table is appended, as the trailer
        // points readers to this position.
        const quint64 tablePos = quint64(m_out.size());
        for (quint64 offset : m_offsets)
            appendBigEndian(m_out, offset, 4);
        // The trailer: six zero bytes, the sizes of an offset and of a reference (4 each), then
        // the object count, the top object's number and the table's position, 8 bytes each. The
        // top is 0 because write numbers a container before its children.
        m_out.append(QByteArray(6, '\0')).append(char(4)).append(char(4));
        appendBigEndian(m_out, m_offsets.size(), 8);
        appendBigEndian(m_out, 0, 8);
        appendBigEndian(m_out, tablePos, 8);
        return m_out;
    }

private:
    // Writes v and everything below it; returns its reference.
    quint32 write(const Value &v)
    {
        const quint32 ref = quint32(m_offsets.size());
        // Claims the number before the children claim theirs; the real offset replaces the 0
        // below.
        m_offsets.push_back(0);
        std::vector<const Value *> children;
        std::vector<Value> keys;
        QByteArray body;
        if (const plist::Array *a = v.asArray()) {
            appendMarker(body, 0xA, a->size());
            for (const Value &item : *a)
                children.push_back(&item);
        } else if (const plist::Dict *d = v.asDict()) {
            appendMarker(body, 0xD, d->keys.size());
            for (const QString &key : d->keys)
                keys.push_back(Value::string(key));
            // A second loop, because adding to keys can move its elements; pointers are taken only
            // once it is full. The format wants all key references first, then all value
            // references in the same order.
            for (const Value &key : keys)
                children.push_back(&key);
            for (const Value &value : d->values)
                children.push_back(&value);
        } else if (const QString *s = v.asString()) {
            // Type 5 is an ASCII string, whose count is in bytes, so the text must be plain ASCII,
            // as all strings of the deep archive are.
            const QByteArray latin = s->toLatin1();
            appendMarker(body, 0x5, quint64(latin.size()));
            body.append(latin);
        } else if (auto i = v.asInteger()) {
            body.append(char(0x13));
            appendBigEndian(body, quint64(*i), 8);
        } else if (auto u = v.asUid()) {
            // Type 8 is a UID, and its low four bits hold the byte count less one: 3 for 4 bytes.
            body.append(char(0x83));
            appendBigEndian(body, u->value, 4);
        }
        // Children follow their container; its references are patched in once known.
        const qsizetype at = m_out.size();
        m_offsets[ref] = quint64(at);
        m_out.append(body);
        // Kept as a position, not a pointer, since the recursive writes below append to m_out and
        // may move its buffer.
        const qsizetype refsAt = m_out.size();
        m_out.append(QByteArray(qsizetype(children.size()) * 4, '\0'));
        for (std::size_t i = 0; i < children.size(); ++i) {
            const quint32 child = write(*children[i]);
            for (int b = 0; b < 4; ++b)
                m_out[refsAt + qsizetype(i) * 4 + b] = char((child >> (8 * (3 - b))) & 0xff);
        }
        return ref;
    }

    QByteArray m_out;
    std::vector<quint64> m_offsets;
};

Value dictOf(std::initializer_list<std::pair<const char *, Value>> entries)
{
    plist::Dict d;
    for (const auto &[key, value] : entries)
        d.insert(QString::fromLatin1(key), value);
    return Value::dict(std::move(d));
}

QByteArray deepArchive()
{
    plist::Array objects{Value::string(QStringLiteral("$null"))};
    objects.reserve(kDepth + 2);
    // Object i refers to object i + 1, and the last array is empty, which ends the chain. The
    // depth exists only through UIDs in one flat list, so PlainWriter recurses just a few levels,
    // while a reader that follows the UIDs goes down 100,000.
    for (quint32 i = 1; i <= kDepth; ++i)
        objects.push_back(
            dictOf({{"NS.objects", Value::array(i < kDepth ? plist::Array{Value::uid(i + 1)} : plist::Array{})},
                    {"$class", Value::uid(kDepth + 1)}}));
    objects.push_back(
        classRecord({QStringLiteral("NSMutableArray"), QStringLiteral("NSArray"), QStringLiteral("NSObject")}));
    // The 100000 under $version equals kDepth only by coincidence and must stay when the depth is
    // changed.
    return PlainWriter().run(dictOf({{"$version", Value::integer(100000)},
                                     {"$archiver", Value::string(QStringLiteral("NSKeyedArchiver"))},
                                     {"$top", dictOf({{"root", Value::uid(1)}})},
                                     {"$objects", Value::array(std::move(objects))}}));
}

// Varies the values with i so that entries differ: for 1234 the folder is 2, the page index 61,
// the X offset 2 and the angle 180.
QVariantMap pictureEntry(int i)
{
    return QVariantMap{
        {QStringLiteral("filePath"), QStringLiteral("/home/user/Pictures/Folder %1/IMG_%2.jpg").arg(i / 500).arg(i)},
        {QStringLiteral("picturePageIndex"), i / 20},
        {QStringLiteral("rowSelected"), false},
        {QStringLiteral("pageItemKey_imageCustomOffsetX"), float(i % 7)},
        {QStringLiteral("pageItemKey_imageCustomOffsetY"), 0.0f},
        {QStringLiteral("pageItemKey_imageCustomAngle"), i % 4 * 90},
        {QStringLiteral("pageItemKey_imageCustomScale"), 100.0f},
        {QStringLiteral("pageItemKey_placementType"), 0},
        {QStringLiteral("pageItemKey_imageCustomHasHorFlip"), false},
        {QStringLiteral("pageItemKey_captionType"), 1},
        {QStringLiteral("pageItemKey_captionText"), QStringLiteral("Caption %1").arg(i)}};
}

QByteArray wideArchive(int entries)
{
    QVariantList list;
    list.reserve(entries);
    for (int i = 0; i < entries; ++i)
        list.append(pictureEntry(i));
    return encodeKeyedArchive(
               QVariantMap{{QStringLiteral("documentVersion"), 8.0}, {QStringLiteral("File List"), list}})
        .value();
}

// A document of about kWideBytes as made by toBytes: the size grows about linearly with the entries.
template <typename F>
QByteArray wideOf(F toBytes)
{
    int entries = 20000;
    QByteArray bytes;
    for (int pass = 0; pass < 3; ++pass) {
        // Measures the converted bytes, so the binary and the XML file each get their own number
        // of entries. If 20,000 entries gave 10 MiB, the next pass would use 80,000. The bytes
        // returned are those of the third pass, whose count has been corrected twice.
        bytes = toBytes(wideArchive(entries));
        entries = int(double(entries) * double(kWideBytes) / double(bytes.size()));
    }
    return bytes;
}

QString xmlEscaped(const QString &s)
{
    // Replaces <, >, & and the double quote with entities that XML defines as well.
    return s.toHtmlEscaped();
}

// The property list as XML, as other writers lay it out.
void appendXml(QByteArray &out, const Value &v, int indent)
{
    const QByteArray pad(indent, '\t');
    out.append(pad);
    if (const plist::Array *a = v.asArray()) {
        out.append("<array>\n");
        for (const Value &item : *a)
            appendXml(out, item, indent + 1);
        out.append(pad).append("</array>\n");
    } else if (const plist::Dict *d = v.asDict()) {
        out.append("<dict>\n");
        // Keys and values are parallel lists, so one index picks a pair.
        for (std::size_t i = 0; i < d->keys.size(); ++i) {
            out.append(pad).append("\t<key>").append(xmlEscaped(d->keys[i]).toUtf8()).append("</key>\n");
            appendXml(out, d->values[i], indent + 1);
        }
        out.append(pad).append("</dict>\n");
    } else if (const QString *s = v.asString()) {
        out.append("<string>").append(xmlEscaped(*s).toUtf8()).append("</string>\n");
    } else if (auto i = v.asInteger()) {
        out.append("<integer>").append(QByteArray::number(*i)).append("</integer>\n");
    } else if (auto f = v.asFloat()) {
        // 17 significant digits are enough to read the same double back; a float is widened first,
        // so 0.1f is written as 0.10000000149011612.
        out.append("<real>").append(QByteArray::number(double(*f), 'g', 17)).append("</real>\n");
    } else if (auto r = v.asDouble()) {
        out.append("<real>").append(QByteArray::number(*r, 'g', 17)).append("</real>\n");
    } else if (auto b = v.asBool()) {
        out.append(*b ? "<true/>\n" : "<false/>\n");
    } else if (auto u = v.asUid()) {
        // XML property lists have no UID element; a dictionary with the single key CF$UID takes
        // its place.
        out.append("<dict>\n").append(pad).append("\t<key>CF$UID</key>\n").append(pad);
        out.append("\t<integer>").append(QByteArray::number(u->value)).append("</integer>\n");
        out.append(pad).append("</dict>\n");
    } else if (const QByteArray *data = v.asData()) {
        out.append("<data>").append(data->toBase64()).append("</data>\n");
    } else {
        out.append("<string/>\n");
    }
}

QByteArray asXml(const QByteArray &binary)
{
    QByteArray out("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                   "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n");
    // Converts the raw property list without decoding the archive, so the XML keeps the $objects
    // table and its UIDs, and the reader has the same references to resolve.
    appendXml(out, plist::readBinaryPlist(binary).value(), 0);
    out.append("</plist>\n");
    return out;
}

int readOne(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    const QByteArray bytes = file.readAll();
    // Read after the file is loaded, so that the growth printed below leaves out the file's own
    // bytes. As a peak never falls, only memory beyond this level shows up.
    const long startKb = peakKilobytes();
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuMilliseconds();
    const auto decoded = decodeKeyedArchive(bytes, documentArchiveClasses());
    // Both clocks stop while decoded is still alive, so freeing the result is not part of the
    // figures.
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const double cpuMs = cpuMilliseconds() - cpuStart;
    // The file size is in units of 1,000,000 bytes but the peaks are in units of 1024 kB, so a
    // file of 40 MiB shows as 41.9 MB. A refusal is a result like any other and also ends with 0.
    std::printf("%-14s %6.1f MB  %8.1f ms (CPU %8.1f ms)  peak %6.1f MB (%6.1f MB above the loaded file)  %s\n",
                qPrintable(path.section(QLatin1Char('/'), -1)), double(bytes.size()) / 1e6, ms, cpuMs,
                double(peakKilobytes()) / 1024.0, double(peakKilobytes() - startKb) / 1024.0,
                decoded ? "read" : qPrintable(QStringLiteral("refused: ") + decoded.error().message));
    return 0;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // WriteOnly truncates, so a file left by an earlier run is replaced.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The mode in which the loop below starts this same program again; it must come before a first
    // argument is taken as a folder.
    if (args.size() == 3 && args[1] == QLatin1String("--read"))
        return readOne(args[2]);

    // Deletes its folder when main returns, so it has to outlive the readers. A folder named by
    // the user must exist already and keeps the files.
    QTemporaryDir temporary;
    const QString folder = args.size() > 1 ? args[1] : temporary.path();
    // All three documents are built here, before the first is read, and stay in this process's
    // memory; the readers' peaks are free of them.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } files[] = {{"deep.archive", deepArchive()},
                 {"wide.archive", wideOf([](QByteArray b) { return b; })},
                 {"wide.xml", wideOf(asXml)}};
    for (const auto &f : files) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(f.name);
        if (!writeFile(path, f.bytes)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        QProcess reader;
        // The child prints straight to this program's output, so nothing has to be collected here.
        reader.setProcessChannelMode(QProcess::ForwardedChannels);
        reader.start(app.applicationFilePath(), {QStringLiteral("--read"), path});
        // Waits without a time limit, where the default would give up after 30 seconds, and keeps
        // the readers from running side by side and disturbing each other's times.
        reader.waitForFinished(-1);
    }
    return 0;
}
