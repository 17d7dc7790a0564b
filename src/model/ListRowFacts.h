#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

namespace vellora::model {

// What the list's commands and views read of every entry of the picture list, kept row
// by row: its file, its selection flag and whether it found no page. Brought up to date
// by reading only the entries that are not the ones read last time: an entry that still
// shares its dictionary with the one read is unchanged, since every write to a shared
// dictionary makes a copy. After a flow, a removal or a selection change, most of a
// list of thousands thus costs a pointer comparison a row instead of dictionary
// look-ups. An entry that nothing but the list holds is not held here either, so that
// the flow can still write it in place; such a row is read again next time. Main thread
// only.
class ListRowFacts
{
public:
    struct Row
    {
        // Read when asked for (updatePaths): until then it may be the file of the entry
        // that stood in the row before.
        QString filePath;
        bool pathRead = false;
        bool selected = false;
        // Placed on no page by the last flow (page index -1).
        bool overflown = false;
        // The entry as read, held where something else holds it too; else empty, and
        // the row is read again.
        QVariant entry;
    };

    // Brings the rows' flags and pages up to date with the list.
    void update(const QVariantList &list);
    // The same, and every row's file too.
    void updatePaths(const QVariantList &list);
    // Lets go of the entries of the rows, keeping their facts: before the entries are
    // replaced, so that the replaced ones are not kept alive here.
    void letGo(const std::vector<qsizetype> &rows);
    // The list as it stands after the selection flags of the rows, as last read, were
    // each turned over and nothing else was written: taken as read without a look.
    void flagsTurnedOver(const QVariantList &list, const std::vector<qsizetype> &rows);

    const std::vector<Row> &rows() const { return m_rows; }
    // The rows whose flag is set, ascending.
    QList<int> selectedRows() const;
    int overflownCount() const { return m_overflown; }
    // Changes whenever the files of the list, in their order, change: folder runs made
    // for one value stay right while it stands. Told by updatePaths.
    quint64 pathsGeneration() const { return m_pathsGeneration; }

    // An entry's flag, page and file.
    static Row read(const QVariant &entry);

private:
    // The flag and page of an entry; its file is left to updatePaths.
    static void readFlags(const QVariant &entry, Row &row);

    std::vector<Row> m_rows;
    // Rows whose file is not read yet.
    qsizetype m_pathsUnread = 0;
    int m_overflown = 0;
    quint64 m_pathsGeneration = 0;
};

} // namespace vellora::model
