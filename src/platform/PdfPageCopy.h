#pragma once

#include <QPageRanges>
#include <QString>

namespace vellora::platform {

// Writes the pages of the PDF at `source` that `pages` names (1-based; empty: all) as a
// new PDF at `destination`, in the order of the ranges (or the reverse, last page
// first); the pages are copied as they are, vectors and embedded pictures untouched,
// with the source's document information. Pages the source does not have are left
// out. The file appears whole or not at all; false with the reason when it cannot be
// read or written, or when no page is left.
bool writePdfPages(const QString &source, const QPageRanges &pages, const QString &destination,
                   QString *errorText = nullptr, bool lastPageFirst = false);

} // namespace vellora::platform
