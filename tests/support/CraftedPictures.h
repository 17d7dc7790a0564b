#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Picture files written byte by byte, for what libraries will not write: headers that
// promise more than the file holds, and pictures large to decode yet small to make.
namespace vellora::testing {

// A grey PNG whose header declares width × height pixels while its data ends after a
// few bytes (valid chunks and checksums throughout).
QByteArray pngDeclaringSize(quint32 width, quint32 height);

// A whole, valid black RGB PNG of width × height pixels. Its data is one run of zeros,
// so it is made at once and small on disk, while decoding it costs as much as any
// picture of its size.
QByteArray blackPng(quint32 width, quint32 height);

// A whole, valid mid-grey greyscale baseline JPEG of width × height pixels, each block
// two bits of data, so it is made at once and small on disk (width × height / 256
// bytes), while decoding it at full size costs as much as any JPEG of its size.
QByteArray greyJpeg(quint32 width, quint32 height);

// A one-page PDF whose page is width × height points (any size, unlike a PDF writer's).
QByteArray pdfWithPageSize(double width, double height);

// Writes bytes to a file; false on failure.
bool writeBytes(const QString &path, const QByteArray &bytes);

// Copies the first `keep` bytes of a file; false on failure.
bool writeCutCopy(const QString &from, const QString &to, qint64 keep);

} // namespace vellora::testing
