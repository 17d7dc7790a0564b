#include "support/CraftedPictures.h"

#include <QFile>
#include <QList>
#include <QtEndian>

namespace vellora::testing {

namespace {

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray chunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type) + data;
    return bigEndian(quint32(data.size())) + typed + bigEndian(crc32(typed));
}

QByteArray png(quint32 width, quint32 height, quint8 colourType, const QByteArray &zlibStream)
{
    QByteArray header = bigEndian(width) + bigEndian(height);
    header.append(char(8));          // bits per sample
    header.append(char(colourType)); // 0 grey, 2 RGB
    header.append(3, '\0');          // deflate, adaptive filters, not interlaced
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlibStream) + chunk("IEND", {});
}

// Deflate's bits go out least significant first; Huffman codes most significant first.
class BitWriter
{
public:
    void bits(quint32 value, int count)
    {
        for (int i = 0; i < count; ++i)
            bit((value >> i) & 1u);
    }
    void code(quint32 value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            bit((value >> i) & 1u);
    }
    QByteArray take()
    {
        if (m_used)
            m_bytes.append(char(m_byte));
        return m_bytes;
    }

private:
    void bit(quint32 b)
    {
        m_byte |= quint8(b << m_used);
        if (++m_used == 8) {
            m_bytes.append(char(m_byte));
            m_byte = 0;
            m_used = 0;
        }
    }
    QByteArray m_bytes;
    quint8 m_byte = 0;
    int m_used = 0;
};

} // namespace

QByteArray pngDeclaringSize(quint32 width, quint32 height)
{
    // zlib header, one final stored block of 16 zero bytes, its Adler-32.
    QByteArray stream("\x78\x01\x01\x10\x00\xef\xff", 7);
    stream.append(16, '\0');
    stream.append(bigEndian((16u << 16) | 1u));
    return png(width, height, 0, stream);
}

QByteArray blackPng(quint32 width, quint32 height)
{
    // Every row is a filter byte and its samples, all zero: one zero literal, then
    // matches of 258 bytes at distance 1, then zero literals for what is left.
    const quint64 total = quint64(height) * (1 + quint64(width) * 3);
    BitWriter out;
    out.bits(1, 1); // final block
    out.bits(1, 2); // fixed Huffman codes
    const auto literalZero = [&out] { out.code(0x30, 8); };
    literalZero();
    quint64 left = total - 1;
    for (; left >= 258; left -= 258) {
        out.code(0xc5, 8); // length 258
        out.code(0, 5);    // distance 1
    }
    for (; left > 0; --left)
        literalZero();
    out.code(0, 7); // end of block
    QByteArray stream("\x78\x01", 2);
    stream.append(out.take());
    // Adler-32 of zeros: the first sum stays 1, the second counts the bytes.
    stream.append(bigEndian(quint32((total % 65521u) << 16) | 1u));
    return png(width, height, 2, stream);
}

QByteArray greyJpeg(quint32 width, quint32 height)
{
    const auto segment = [](quint8 marker, const QByteArray &data) {
        QByteArray bytes;
        bytes.append(char(0xff)).append(char(marker));
        bytes.append(char((data.size() + 2) >> 8)).append(char((data.size() + 2) & 0xff));
        return bytes + data;
    };
    const auto twoBytes = [](quint32 value) {
        return QByteArray(1, char((value >> 8) & 0xff)) + QByteArray(1, char(value & 0xff));
    };
    // One Huffman code, "0", standing for symbol 0: a DC difference of 0 in the DC
    // table, the end of block in the AC table. Every block is then "00": mid-grey.
    QByteArray oneCode(16, '\0'); // codes of each length
    oneCode[0] = 1;
    oneCode.append('\0'); // its symbol
    QByteArray jpeg("\xff\xd8", 2);
    jpeg += segment(0xdb, QByteArray(1, '\0') + QByteArray(64, '\1')); // quantisers of 1
    jpeg +=
        segment(0xc0, QByteArray(1, char(8)) + twoBytes(height) + twoBytes(width) + QByteArray("\x01\x01\x11\x00", 4));
    jpeg += segment(0xc4, QByteArray(1, char(0x00)) + oneCode);
    jpeg += segment(0xc4, QByteArray(1, char(0x10)) + oneCode);
    jpeg += segment(0xda, QByteArray("\x01\x01\x00\x00\x3f\x00", 6));
    const quint64 blocks = quint64((width + 7) / 8) * ((height + 7) / 8);
    jpeg.append(qsizetype(blocks / 4), '\0');
    if (blocks % 4)
        jpeg.append(char(0xff >> (2 * (blocks % 4)))); // the last blocks, padded with ones
    jpeg.append("\xff\xd9", 2);
    return jpeg;
}

QByteArray pdfWithPageSize(double width, double height)
{
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(width, 'f', 0) + ' '
            + QByteArray::number(height, 'f', 0) + "] >>",
    };
    QByteArray pdf("%PDF-1.4\n");
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool writeCutCopy(const QString &from, const QString &to, qint64 keep)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    return writeBytes(to, source.read(keep));
}

} // namespace vellora::testing
