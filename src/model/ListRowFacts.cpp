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

void ListRowFacts::readFlags(const QVariant &entry, Row &row)
{
    namespace k = keys::fileList;
    const QVariantMap *map = constMapIn(entry);
    const QVariant page = map ? map->value(k::picturePageIndex) : valueIn(entry, k::picturePageIndex);
    row.selected = (map ? map->value(k::rowSelected) : valueIn(entry, k::rowSelected)).toBool();
    row.overflown = page.isValid() && page.toInt() == -1;
}

ListRowFacts::Row ListRowFacts::read(const QVariant &entry)
{
    Row row;
    readFlags(entry, row);
    row.filePath = valueIn(entry, keys::fileList::filePath).toString();
    row.pathRead = true;
    return row;
}

namespace {

// Whether holding the entry keeps nothing alive that would not live anyway, and makes
// no write copy it that would not copy it anyway: the list's array or the dictionary
// is shared already (with an undo step, the views' copy of the list).
bool sharedAlready(const QVariantList &list, const QVariant &entry)
{
    if (!list.isDetached())
        return true;
    const QVariantMap *map = constMapIn(entry);
    return map && !map->isDetached();
}

} // namespace

void ListRowFacts::update(const QVariantList &list)
{
    const qsizetype now = list.size();
    const qsizetype before = qsizetype(m_rows.size());
    const qsizetype common = std::min(now, before);
    bool pathsChanged = now != before;

    // The rows that stand where they stood, then those that stand as far from the end:
    // a removal or an insertion shifts the rows after it, which keep their entries. The
    // rows are moved within their own storage: a new array of ten thousand rows costs
    // more to make than the whole comparison.
    qsizetype prefix = 0;
    while (prefix < common && sameEntry(list.at(prefix), m_rows[size_t(prefix)].entry))
        ++prefix;
    const qsizetype shift = now - before;
    // The entries let go of here may be their last holders: ten thousand of them take
    // milliseconds to free, spent on a worker.
    QVariantList released;
    const auto letGoOf = [&released](QVariant &entry) {
        if (entry.isValid())
            released.append(std::exchange(entry, QVariant()));
    };
    const auto settle = [&](qsizetype row) {
        const qsizetype old = row - shift;
        const QVariant &entry = list.at(row);
        if (old >= prefix && old < before && sameEntry(entry, m_rows[size_t(old)].entry)) {
            if (old != row) {
                letGoOf(m_rows[size_t(row)].entry);
                m_rows[size_t(row)] = std::move(m_rows[size_t(old)]);
            }
            return;
        }
        // The file is read only when asked for; where the rows stand as they stood, the
        // row keeps the file it named, to be compared then.
        Row fresh;
        readFlags(entry, fresh);
        if (shift == 0)
            fresh.filePath = std::move(m_rows[size_t(row)].filePath);
        if (sharedAlready(list, entry))
            fresh.entry = entry;
        letGoOf(m_rows[size_t(row)].entry);
        m_rows[size_t(row)] = std::move(fresh);
    };
    if (prefix == now && now == before)
        return;
    if (shift <= 0) {
        // Each row takes its facts from one at or after it, not yet moved.
        for (qsizetype row = prefix; row < now; ++row)
            settle(row);
        for (qsizetype row = now; row < before; ++row)
            letGoOf(m_rows[size_t(row)].entry);
        m_rows.resize(size_t(now));
    } else {
        // Each row takes its facts from one before it: from the end down.
        m_rows.resize(size_t(now));
        for (qsizetype row = now - 1; row >= prefix; --row)
            settle(row);
    }
    // A few are let go of here: handing them over would cost more than freeing them.
    constexpr qsizetype kReleasedOnAWorker = 512;
    if (released.size() >= kReleasedOnAWorker)
        QThreadPool::globalInstance()->start([released = std::move(released)]() mutable { released = {}; });
    m_overflown = 0;
    m_pathsUnread = 0;
    for (const Row &row : m_rows) {
        m_overflown += row.overflown ? 1 : 0;
        m_pathsUnread += row.pathRead ? 0 : 1;
    }
    if (pathsChanged)
        ++m_pathsGeneration;
}

void ListRowFacts::updatePaths(const QVariantList &list)
{
    update(list);
    if (m_pathsUnread == 0)
        return;
    bool pathsChanged = false;
    for (qsizetype row = 0; row < list.size(); ++row) {
        Row &facts = m_rows[size_t(row)];
        if (facts.pathRead)
            continue;
        QString path = valueIn(list.at(row), keys::fileList::filePath).toString();
        // Rows read since in place keep the file they named; rows that moved keep none
        // (and the count of rows changed then).
        if (path != facts.filePath)
            pathsChanged = true;
        facts.filePath = std::move(path);
        facts.pathRead = true;
    }
    m_pathsUnread = 0;
    if (pathsChanged)
        ++m_pathsGeneration;
}

void ListRowFacts::letGo(const std::vector<qsizetype> &rows)
{
    for (const qsizetype row : rows)
        if (row >= 0 && size_t(row) < m_rows.size())
            m_rows[size_t(row)].entry = QVariant();
}

void ListRowFacts::flagsTurnedOver(const QVariantList &list, const std::vector<qsizetype> &rows)
{
    if (list.size() != qsizetype(m_rows.size())) {
        update(list);
        return;
    }
    // Held even where nothing else holds them: a selection is rarely followed by a write
    // of the same entries, and all ten thousand read again would cost more.
    for (const qsizetype row : rows) {
        if (row < 0 || row >= list.size())
            continue;
        Row &facts = m_rows[size_t(row)];
        facts.selected = !facts.selected;
        facts.entry = list.at(row);
    }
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
