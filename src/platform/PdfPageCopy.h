#pragma once

#include <QPageRanges>
#include <QString>

namespace vellora::platform {

// Writes the pages of the PDF at `source` that `pages` names (1-based; empty: all) as a
// new PDF at `destination`, in the order of the ranges; the pages are copied as they
// are, vectors and embedded pictures untouched. Pages the source does not have are left
// out. The file appears whole or not at all; false with the reason when it cannot be
// read or written, or when no page is left.
bool writePdfPages(const QString &source, const QPageRanges &pages, const QString &destination,
                   QString *errorText = nullptr);

} // namespace vellora::platform
