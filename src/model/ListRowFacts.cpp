#include "model/ListRowFacts.h"

#include "model/VariantAccess.h"
#include "model/keys/FileListKeys.h"

#include <QThreadPool>
#include <utility>

namespace vellora::model {

namespace {

// Whether two values hold one and the same dictionary (not merely equal ones).
bool sameEntry(const QVariant &a, const QVariant &b)
{
    const QVariantMap *left = constMapIn(a);
    const QVariantMap *right = constMapIn(b);
    return left && right && left->isSharedWith(*right);
}

} // namespace

ListRowFacts::Row ListRowFacts::read(const QVariant &entry)
{
    namespace k = keys::fileList;
    Row row;
    if (const QVariantMap *map = constMapIn(entry)) {
        row.filePath = map->value(k::filePath).toString();
        row.selected = map->value(k::rowSelected).toBool();
        const QVariant page = map->value(k::picturePageIndex);
        row.overflown = page.isValid() && page.toInt() == -1;
        return row;
    }
    row.filePath = valueIn(entry, k::filePath).toString();
    row.selected = valueIn(entry, k::rowSelected).toBool();
    const QVariant page = valueIn(entry, k::picturePageIndex);
    row.overflown = page.isValid() && page.toInt() == -1;
    return row;
}

void ListRowFacts::update(const QVariantList &list)
{
    if (list.isSharedWith(m_seen) && list.size() == m_seen.size())
        return;
    if (m_rows.size() != size_t(m_seen.size()))
        m_rows.clear(); // the list was let go of: every row is read
    const qsizetype now = list.size();
    const qsizetype before = m_seen.size();
    const qsizetype common = std::min(now, before);
    bool pathsChanged = now != before;

    // The rows that stand where they stood, then those that stand as far from the end:
    // a removal or an insertion shifts the rows after it, which keep their entries. The
    // rows are moved within their own storage: a new array of ten thousand rows costs
    // more to make than the whole comparison.
    qsizetype prefix = 0;
    while (prefix < common && sameEntry(list.at(prefix), m_seen.at(prefix)))
        ++prefix;
    const qsizetype shift = now - before;
    const auto settle = [&](qsizetype row) {
        const qsizetype old = row - shift;
        const QVariant &entry = list.at(row);
        if (old >= prefix && old < before && sameEntry(entry, m_seen.at(old))) {
            if (old != row)
                m_rows[size_t(row)] = std::move(m_rows[size_t(old)]);
            return;
        }
        Row fresh = read(entry);
        // Where the rows stand as they stood, a row read again may still name its file.
        if (!pathsChanged && fresh.filePath != m_rows[size_t(row)].filePath)
            pathsChanged = true;
        m_rows[size_t(row)] = std::move(fresh);
    };
    if (shift <= 0) {
        // Each row takes its facts from one at or after it, not yet moved.
        for (qsizetype row = prefix; row < now; ++row)
            settle(row);
        m_rows.resize(size_t(now));
    } else {
        // Each row takes its facts from one before it: from the end down.
        m_rows.resize(size_t(now));
        for (qsizetype row = now - 1; row >= prefix; --row)
            settle(row);
    }
    // The list read before may be the last holder of the entries a write replaced: ten
    // thousand of them take milliseconds to let go of, spent on a worker.
    QThreadPool::globalInstance()->start([seen = std::exchange(m_seen, list)]() mutable { seen = {}; });
    m_overflown = 0;
    for (const Row &row : m_rows)
        m_overflown += row.overflown ? 1 : 0;
    if (pathsChanged)
        ++m_pathsGeneration;
}

void ListRowFacts::flagsTurnedOver(const QVariantList &list, const std::vector<qsizetype> &rows)
{
    if (list.size() != qsizetype(m_rows.size())) {
        update(list);
        return;
    }
    for (const qsizetype row : rows)
        if (row >= 0 && row < list.size())
            m_rows[size_t(row)].selected = !m_rows[size_t(row)].selected;
    m_seen = list;
}

QList<int> ListRowFacts::selectedRows() const
{
    QList<int> selected;
    for (size_t row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].selected)
            selected.append(int(row));
    return selected;
}

} // namespace vellora::model
