// The auto-flow: pictures of the list into the cells of the pages, frame rectangles and
// angles, pages added for pictures left over, and each picture's page written back.
#include "model/AutoFlow.h"

#include "model/FileListEntry.h"
#include "model/Port.h"
#include "model/SettingEnums.h"
#include "model/UserInteraction.h"
#include "model/VariantAccess.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/FileListKeys.h"
#include "model/keys/PageInfoKeys.h"
#include "model/keys/PageKeys.h"
#include "model/keys/PicturesKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "platform/RectString.h"

#include <QHash>
#include <QStringList>
#include <QThreadPool>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace vellora::model {

namespace {

namespace item = keys::pageItem;
namespace entryKeys = keys::fileList;
namespace doc = keys::document;
namespace cap = keys::captions;

const QVariantMap &entryAt(const QVariantList &list, qsizetype index)
{
    static const QVariantMap none;
    const QVariantMap *entry = constMapIn(list.at(index));
    return entry ? *entry : none;
}

// What the run knows of the page an entry held before it: read, or not.
constexpr qint64 kPageUnread = std::numeric_limits<qint64>::min();
constexpr qint64 kPageMissing = kPageUnread + 1;
constexpr qint64 kPageKept = kPageUnread + 2;

qint64 pageHeldBy(const QVariantMap &entry)
{
    const auto it = entry.constFind(entryKeys::picturePageIndex);
    return it != entry.cend() && it->isValid() ? it->toLongLong() : kPageMissing;
}

// Writes the value unless the map holds it already (same type, same value). An undo
// snapshot shares the pages' cells: an unchanged cell then stays shared instead of being
// copied by every flow.
void store(QVariantMap &map, const QString &key, const QVariant &value)
{
    const QVariantMap &current = map;
    const auto it = current.constFind(key);
    if (it == current.cend()) {
        map.insert(key, value);
        return;
    }
    if (it->typeId() == value.typeId() && *it == value)
        return;
    // A map that is this one's alone is written where the value stands, without a second
    // search; a shared one is copied first.
    if (map.isDetached())
        const_cast<QVariant &>(*it) = value;
    else
        map.insert(key, value);
}

// A cell that shows no picture keeps its type but loses picture, number and caption.
void clearPicture(QVariantMap &cell)
{
    store(cell, item::pictureFilePath, QString());
    store(cell, item::pictureIndex, int(-1));
    store(cell, item::imageSequence, int(-1));
    store(cell, item::captionType, toInt(CaptionType::None));
    store(cell, item::captionText, QString());
}

// An auto-flow cell with no picture for it; placement values and spans stay.
void emptyCell(QVariantMap &cell)
{
    clearPicture(cell);
    store(cell, item::itemType, toInt(ItemType::EmptyAutoFlow));
}

// The span brought into the grid: at most to the last row or column, never below 0.
int clampedSpan(qint64 span, qint64 position, qint64 count)
{
    // Compared as a distance: a huge stored span must not overflow the sum.
    if (span >= count - position)
        span = count - 1 - position;
    return span < 1 ? 0 : int(span);
}

// The span under the key brought into the grid and stored, read and written with one
// search.
int storeClampedSpan(QVariantMap &cell, const QString &key, qint64 position, qint64 count)
{
    const QVariantMap &current = cell;
    const auto it = current.constFind(key);
    const int span = clampedSpan(it != current.cend() ? it->toLongLong() : 0, position, count);
    if (it != current.cend() && it->typeId() == QMetaType::Int && *static_cast<const int *>(it->constData()) == span)
        return span;
    if (it != current.cend() && cell.isDetached())
        const_cast<QVariant &>(*it) = span;
    else
        cell.insert(key, span);
    return span;
}

// The manual placement travels with the picture.
void copyPlacement(const QVariantMap &entry, int placement, QVariantMap &cell)
{
    if (placement == toInt(PlacementType::Manual)) {
        for (const QString &key :
             {item::imageCustomOffsetX, item::imageCustomOffsetY, item::imageCustomScale, item::imageCustomAngle}) {
            const auto it = entry.constFind(key);
            if (it != entry.constEnd() && it.value().isValid())
                store(cell, key, it.value());
        }
    }
    // The flip is drawn whatever the placement: a picture that flows into a cell must not
    // show mirrored because the one that left it was.
    store(cell, item::imageCustomHasHorFlip, entry.value(item::imageCustomHasHorFlip, false).toBool());
    store(cell, item::placementType, placement);
}

// Safe as the undo snapshots' release is: the lists are handed over whole, and whatever
// they still share with the live model is reference counted atomically by Qt; they hold
// variants of strings, numbers and maps, nothing bound to a thread.
void releaseInBackground(QVariantList pages, QVariantList fileList)
{
    if (pages.isEmpty() && fileList.isEmpty())
        return;
    QThreadPool::globalInstance()->start([pages = std::move(pages), fileList = std::move(fileList)]() mutable {
        pages = {};
        fileList = {};
    });
}

// The same value of the same type; dictionaries key by key, those still shared with
// each other at once.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.typeId() != b.typeId())
        return false;
    if (a.typeId() != QMetaType::QVariantMap)
        return a == b;
    const QVariantMap &first = *constMapIn(a);
    const QVariantMap &second = *constMapIn(b);
    if (first.isSharedWith(second))
        return true;
    if (first.size() != second.size())
        return false;
    for (auto i = first.cbegin(), j = second.cbegin(); i != first.cend(); ++i, ++j) {
        if (i.key() != j.key() || !sameValue(i.value(), j.value()))
            return false;
    }
    return true;
}

} // namespace

// The state of one run.
struct AutoFlow::Run
{
    RunConstants constants;
    // Pages that would come out as the last run left them are left so.
    bool keepPages = false;
    bool flowPass = true;
    bool anglesReset = false;
    bool breakByFolders = false;
    qint64 rows = 0;
    qint64 columns = 0;
    QRectF firstBox;
    double columnStep = 0.0;
    double rowStep = 0.0;
    qint64 frameAngle = 0;
    bool randomAngles = false;
    // A new cell, made once and copied on write.
    QVariantMap newCell;
    // The cells' keys, row by row: every page uses the same ones.
    QStringList cellKeys;
    // The frames' rectangles as stored, by row, column and spans: every page has the same
    // frames, so each string is formatted once a run and shared.
    mutable QHash<quint64, QString> frameStrings;
    const QVariantList *fileList = nullptr;
    qsizetype fileCount = 0;
    qsizetype fileIndex = 0;
    qint64 sequence = 1;
    // The page each entry landed on; -1 for none.
    std::vector<int> pageOfEntry;
    // The page each entry held before, read as the run placed it (while it is at hand):
    // kPageUnread for an entry not placed, kPageKept for one on a kept page.
    std::vector<qint64> storedPageOfEntry;
    // The next picture and number at the start of each page, and whether the page looked
    // past the pictures it took.
    std::vector<qsizetype> startFile;
    std::vector<qint64> startSequence;
    std::vector<bool> lookedPast;
    // The pages are the last run's alone: it lets go of them as they flow again.
    bool releaseRemembered = false;
};

// The state of the page being flowed.
struct AutoFlow::PageState
{
    qint64 pageIndex = 0;
    // A folder break waits for the next page.
    bool breakPending = false;
    // A folder break is only worth a new page once a picture of the list is on this one.
    bool placedOnPage = false;
    // The page looked at the picture after the last it took (the list ended there, or it
    // starts a new folder).
    bool lookedPast = false;
};

bool AutoFlow::updatePreviewNow()
{
    PageModelFlags &flags = m_globals.pageModelFlags();
    if (flags.suppressPreviewUpdate || m_pages.pageCount() == 0 || !flags.startupFinished)
        return false;
    if (flags.fileListChanged) {
        // A frames-only pass moves no picture: the list has nothing new to show.
        const bool picturesFlowed = flags.flowPassEnabled;
        updatePageInfoArray();
        // The list shows the pages its pictures landed on.
        if (picturesFlowed)
            m_globals.events().announcePictureList(ListChange::Entries);
        flags.fileListChanged = false;
        m_globals.recordGlobalChange();
    }
    m_globals.events().announcePages(PageChange::Contents);
    return true;
}

bool AutoFlow::newAutoFlowPageBreakByFolderNeededForFileIndex(qsizetype index) const
{
    const QVariantList &list = m_globals.getFolderFileListValue();
    if (m_globals.getPicturesValue().value(keys::pictures::listType).toInt() != toInt(ListType::FoldersAndFiles)
        || !m_globals.getDocumentValue().value(doc::breakByFoldersOn).toBool() || index < 1 || index >= list.size())
        return false;
    const QString path = entryAt(list, index).value(entryKeys::filePath).toString();
    const QString previous = entryAt(list, index - 1).value(entryKeys::filePath).toString();
    return fileListEntry::parentPath(path) != fileListEntry::parentPath(previous);
}

bool AutoFlow::boundGridSettings()
{
    QVariantMap &document = m_globals.getDocumentValue();
    const BoundedGrid bounded = boundedGrid(document.value(doc::rowCount), document.value(doc::columnCount),
                                            std::max<qint64>(1, m_pages.pageCount()), m_limits);
    if (!bounded.reduced)
        return false;
    document.insert(doc::rowCount, int(bounded.grid.rows));
    document.insert(doc::columnCount, int(bounded.grid.columns));
    m_globals.recordGlobalChange();
    return true;
}

AutoFlow::Run AutoFlow::startRun()
{
    const PageModelFlags &flags = m_globals.pageModelFlags();
    const QVariantMap &document = m_globals.getDocumentValue();
    const LayoutGeometry geometry(document, m_globals.getCaptionsValue());

    Run run;
    run.flowPass = flags.flowPassEnabled;
    run.anglesReset = flags.frameAnglesNeedReset;
    run.rows = m_pages.rowCount();
    run.columns = m_pages.columnCount();
    // Every page is laid out from page 1's first frame, whatever the facing pages say.
    run.firstBox = geometry.firstPictureBoxBounds(1);
    m_gutters = geometry.gutters();
    run.columnStep = double(m_gutters.horizontal) + run.firstBox.width();
    run.rowStep = double(m_gutters.vertical) + run.firstBox.height();
    run.newCell = newPageItem();
    run.cellKeys.reserve(run.rows * run.columns);
    for (qint64 r = 0; r < run.rows; ++r)
        for (qint64 c = 0; c < run.columns; ++c)
            run.cellKeys.append(pageItemKey(r, c));
    run.frameAngle = document.value(doc::pictureFrameAngle).toInt();
    run.randomAngles = document.value(doc::pictureFrameAngleRandomize).toBool();
    run.breakByFolders =
        m_globals.getPicturesValue().value(keys::pictures::listType).toInt() == toInt(ListType::FoldersAndFiles)
        && document.value(doc::breakByFoldersOn).toBool();
    // The list itself is the truth; fileListCount only mirrors its length.
    run.fileList = &m_globals.getFolderFileListValue();
    run.fileCount = run.fileList->size();
    run.pageOfEntry.assign(size_t(run.fileCount), -1);
    run.storedPageOfEntry.assign(size_t(run.fileCount), kPageUnread);
    run.constants = {run.rows,
                     run.columns,
                     run.firstBox,
                     run.columnStep,
                     run.rowStep,
                     run.breakByFolders,
                     m_captionGeneration ? m_captionGeneration() : 0};
    // A composer whose answers may change unannounced leaves nothing to keep.
    run.keepPages = m_keepPages && (m_captionGeneration || !m_captionComposer) && m_memory.valid && run.flowPass
                    && !run.anglesReset && m_memory.constants == run.constants;
    return run;
}

void AutoFlow::updatePageInfoArray()
{
    PageModelFlags &flags = m_globals.pageModelFlags();
    // Before anything reads the grid: a grid typed or stored beyond what a document can
    // hold would take the machine's memory, cell by cell, on this thread.
    const bool gridReduced = boundGridSettings();

    Run run = startRun();
    m_pagesKept = 0;
    // Nothing to keep: let go of what the last run left before the cells are written, so
    // that they are written in place rather than copied away from it.
    if (!run.keepPages) {
        m_memory = {};
    } else {
        // Where another copy holds the pages as well (an undo step's), their cells are
        // copied when written anyway, and letting go of the last run's pages was measured
        // to make those copies slower.
        QVariantList remembered = std::exchange(m_memory.pages, {});
        run.releaseRemembered = m_pages.pages().isDetached();
        m_memory.pages = std::move(remembered);
    }
    const bool addPages = flags.autoAddPagesRequested && run.flowPass
                          && m_globals.getPreferencesValue().value(keys::preferences::list_addPagesAutoType).toInt()
                                 == toInt(AddPagesAutoType::Automatically)
                          && run.rows > 0 && run.columns > 0;
    const bool pagesAdded = flowAllPages(run, addPages);
    if (m_captionRunEnded)
        m_captionRunEnded();

    if (run.flowPass) {
        writePagesOfEntries(run);
        remember(run);
        QVariantMap &store = m_globals.getPageInfoValue();
        store.insert(keys::pageInfo::pageInfoSavedRows, int(run.rows));
        store.insert(keys::pageInfo::pageInfoSavedColumns, int(run.columns));
        m_pages.syncNumberOfPages();
        if (pagesAdded) {
            flags.pagesUpdating = true;
            m_globals.events().announcePages(PageChange::Count);
            flags.pagesUpdating = false;
        }
    }

    if (!run.flowPass)
        m_memory = {};
    flags.flowPassEnabled = true;
    flags.autoAddPagesRequested = false;
    flags.frameAnglesNeedReset = false;
    rememberContentSize();

    // Told last, with the pages laid out for the grid the panels now show; a sheet, so
    // that no event loop runs inside the flow.
    if (gridReduced)
        requirePort(m_ports.userInteraction, "user interaction")
            .presentSingleAlertSheet(
                tr("The grid was reduced to %1 rows and %2 columns. A page holds at most %L3 frames across or "
                   "down, and all the pages of a document at most %L4 frames.")
                    .arg(run.rows)
                    .arg(run.columns)
                    .arg(m_limits.maximumGridSide)
                    .arg(m_limits.maximumCells));
}

bool AutoFlow::flowAllPages(Run &run, bool addPages)
{
    bool pagesAdded = false;
    qint64 page = 0;
    for (;;) {
        for (; page < m_pages.pageCount(); ++page)
            flowPage(run, page);
        if (!addPages || run.fileIndex >= run.fileCount
            || m_pages.pageCount() >= maximumPagesForGrid(run.rows, run.columns, m_limits))
            return pagesAdded;
        const qsizetype placedBefore = run.fileIndex;
        m_pages.appendPage();
        m_pages.syncNumberOfPages();
        run.anglesReset = true;
        run.keepPages = false;
        pagesAdded = true;
        flowPage(run, page++);
        // A new page whose cells take nothing would be followed by more of the same.
        if (run.fileIndex == placedBefore)
            return pagesAdded;
    }
}

void AutoFlow::flowPage(Run &run, qint64 pageIndex)
{
    if (run.flowPass) {
        run.startFile.push_back(run.fileIndex);
        run.startSequence.push_back(run.sequence);
        if (run.keepPages && pageUnchanged(run, pageIndex)) {
            run.lookedPast.push_back(m_memory.lookedPast[size_t(pageIndex)]);
            keepPage(run, pageIndex);
            return;
        }
        // The last run's copy of a page that flows again is of no more use: let go of it,
        // so that the page and its cells are written in place rather than copied from it.
        if (run.releaseRemembered && pageIndex < m_memory.pages.size())
            m_memory.pages[pageIndex] = QVariant();
    }
    QVariantMap *page = m_pages.mutablePage(pageIndex);
    if (!page) {
        // Something other than a page stood here (a damaged file): start it afresh.
        m_pages.replaceByRegularPage(pageIndex);
        page = m_pages.mutablePage(pageIndex);
    }
    store(*page, keys::pageInfo::pageInfoType, toInt(PageInfoType::Regular));
    PageState state;
    state.pageIndex = pageIndex;

    for (qint64 r = 0; r < run.rows; ++r) {
        for (qint64 c = 0; c < run.columns; ++c) {
            QVariantMap &cell = cellFor(run, *page, r, c);
            // A cell that takes a picture takes its flip; the others of older documents may
            // lack one.
            if (!(run.flowPass && flowCell(run, state, cell)) && !cell.contains(item::imageCustomHasHorFlip))
                cell.insert(item::imageCustomHasHorFlip, false);
            layOutCell(run, cell, r, c);
        }
    }
    if (run.flowPass) {
        dropCellsOutsideGrid(*page, run.rows, run.columns);
        run.lookedPast.push_back(state.lookedPast);
    }
}

bool AutoFlow::pageUnchanged(const Run &run, qint64 pageIndex) const
{
    const Memory &memory = m_memory;
    const auto page = size_t(pageIndex);
    if (page + 1 >= memory.startFile.size() || pageIndex >= memory.pages.size()
        || memory.startFile[page] != run.fileIndex || memory.startSequence[page] != run.sequence
        || !sameValue(m_pages.pages().at(pageIndex), memory.pages.at(pageIndex)))
        return false;
    // The page read the pictures it took, and the one after them when it learnt there that
    // the list ended or that a new folder starts.
    const qsizetype next = memory.startFile[page + 1];
    const bool lookedPast = memory.lookedPast[page];
    const qsizetype before = memory.fileList.size();
    if (lookedPast && (next >= before) != (next >= run.fileCount))
        return false;
    for (qsizetype i = run.fileIndex; i < next + (lookedPast ? 1 : 0) && i < before; ++i) {
        if (i >= run.fileCount || !sameValue(run.fileList->at(i), memory.fileList.at(i)))
            return false;
    }
    return true;
}

void AutoFlow::keepPage(Run &run, qint64 pageIndex)
{
    const auto page = size_t(pageIndex);
    const qsizetype next = m_memory.startFile[page + 1];
    // Its pictures hold its page already, as the last run left them.
    for (qsizetype i = run.fileIndex; i < next; ++i)
        run.storedPageOfEntry[size_t(i)] = kPageKept;
    run.fileIndex = next;
    run.sequence = m_memory.startSequence[page + 1];
    ++m_pagesKept;
}

void AutoFlow::remember(const Run &run)
{
    // The pages and the list the last run left often have no other owner by now: letting
    // go of them takes milliseconds, spent on a worker.
    releaseInBackground(std::exchange(m_memory.pages, {}), std::exchange(m_memory.fileList, {}));
    m_memory.valid = m_keepPages;
    if (!m_memory.valid) {
        m_memory = {};
        return;
    }
    m_memory.constants = run.constants;
    m_memory.pages = m_pages.pages();
    m_memory.fileList = m_globals.getFolderFileListValue();
    m_memory.startFile = run.startFile;
    m_memory.startFile.push_back(run.fileIndex);
    m_memory.startSequence = run.startSequence;
    m_memory.startSequence.push_back(run.sequence);
    m_memory.lookedPast = run.lookedPast;
}

QVariantMap &AutoFlow::cellFor(const Run &run, QVariantMap &page, qint64 row, qint64 column)
{
    QVariant &slot = page[run.cellKeys.at(row * run.columns + column)];
    QVariantMap *cell = mapIn(slot);
    if (!cell) {
        slot = run.newCell;
        cell = mapIn(slot);
    }
    return *cell;
}

bool AutoFlow::flowCell(Run &run, PageState &state, QVariantMap &cell)
{
    switch (cell.value(item::itemType).toInt()) {
    case toInt(ItemType::AutoFlowPicture):
    case toInt(ItemType::EmptyAutoFlow):
        return placeNextPicture(run, state, cell);
    case toInt(ItemType::Skipped):
    case toInt(ItemType::CoveredBySpan):
        clearPicture(cell);
        break;
    case toInt(ItemType::Embedded):
        refreshEmbeddedCell(run, state.pageIndex, cell);
        break;
    default:
        break;
    }
    return false;
}

// An auto-flow cell takes the next picture of the list unless the list is used up or a
// new folder waits for the next page.
bool AutoFlow::placeNextPicture(Run &run, PageState &state, QVariantMap &cell)
{
    if (run.fileIndex >= run.fileCount || state.breakPending) {
        state.lookedPast = true;
        emptyCell(cell);
        return false;
    }
    if (state.placedOnPage && run.breakByFolders && newAutoFlowPageBreakByFolderNeededForFileIndex(run.fileIndex)) {
        state.lookedPast = true;
        emptyCell(cell);
        state.breakPending = true;
        return false;
    }
    placePicture(run, state.pageIndex, cell);
    state.placedOnPage = true;
    return true;
}

void AutoFlow::placePicture(Run &run, qint64 pageIndex, QVariantMap &cell)
{
    const qsizetype index = run.fileIndex;
    const QVariantMap &entry = entryAt(*run.fileList, index);
    const QString path = entry.value(entryKeys::filePath).toString();
    store(cell, item::pictureFilePath, path);
    store(cell, item::pictureIndex, int(index));
    store(cell, item::itemType, toInt(ItemType::AutoFlowPicture));
    store(cell, item::imageSequence, int(run.sequence));
    copyPlacement(entry, entry.value(entryKeys::pageItemKey_placementType).toInt(), cell);

    const int captionType = entry.value(entryKeys::pageItemKey_captionType).toInt();
    const QString caption = captionType == toInt(CaptionType::Custom)
                                ? entry.value(entryKeys::pageItemKey_captionText).toString()
                                : composedCaption(path, run.sequence, pageIndex);
    store(cell, item::captionText, caption);
    store(cell, item::captionType, captionType);

    run.pageOfEntry[size_t(index)] = int(pageIndex);
    run.storedPageOfEntry[size_t(index)] = pageHeldBy(entry);
    ++run.fileIndex;
    ++run.sequence;
}

// An embedded picture takes a number; only a caption from the template uses it up.
void AutoFlow::refreshEmbeddedCell(Run &run, qint64 pageIndex, QVariantMap &cell) const
{
    store(cell, item::pictureIndex, int(-1));
    store(cell, item::imageSequence, int(run.sequence));
    if (cell.value(item::captionType).toInt() != toInt(CaptionType::Automatic))
        return;
    store(cell, item::captionText,
          composedCaption(cell.value(item::pictureFilePath).toString(), run.sequence, pageIndex));
    ++run.sequence;
}

QString AutoFlow::composedCaption(const QString &path, qint64 sequence, qint64 pageIndex) const
{
    return m_captionComposer ? m_captionComposer(path, sequence, pageIndex + 1) : QString();
}

void AutoFlow::layOutCell(const Run &run, QVariantMap &cell, qint64 row, qint64 column)
{
    const int horizontalSpan = storeClampedSpan(cell, item::horizontalSpan, column, run.columns);
    const int verticalSpan = storeClampedSpan(cell, item::verticalSpan, row, run.rows);
    const quint64 frameKey =
        quint64(row) << 48 | quint64(column) << 32 | quint64(horizontalSpan) << 16 | quint64(verticalSpan);
    auto frame = run.frameStrings.constFind(frameKey);
    if (frame == run.frameStrings.cend()) {
        const QRectF rect(
            run.firstBox.x() + run.columnStep * double(column), run.firstBox.y() + run.rowStep * double(row),
            run.columnStep * horizontalSpan + run.firstBox.width(), run.rowStep * verticalSpan + run.firstBox.height());
        frame = run.frameStrings.insert(frameKey, platform::stringFromRect(rect));
    }
    store(cell, item::pictureBoxRect, *frame);
    if (run.anglesReset)
        store(cell, item::pictureBoxAngle, int(frameAngle(run)));
}

// The fixed angle, or one drawn from [-angle, angle) when angles are random.
qint64 AutoFlow::frameAngle(const Run &run)
{
    if (!run.randomAngles)
        return run.frameAngle;
    const qint64 spread = std::llabs(run.frameAngle);
    if (spread == 0)
        return 0;
    return std::uniform_int_distribution<qint64>(0, 2 * spread - 1)(m_random) - spread;
}

// Cells outside the grid (rows or columns removed, the corner ones included) go.
void AutoFlow::dropCellsOutsideGrid(QVariantMap &page, qint64 rows, qint64 columns)
{
    // The page holds every cell of the grid by now: holding nothing else but its own two
    // values, it has no cell outside (and its keys need not be read one by one).
    if (page.size() == rows * columns + 2 && page.contains(keys::pageInfo::pageInfoType)
        && page.contains(keys::pageInfo::pageInfoIsSelected))
        return;
    for (auto it = page.begin(); it != page.end();) {
        const auto position = cellOfPageItemKey(it.key());
        if (position && (position->first >= rows || position->second >= columns))
            it = page.erase(it);
        else
            ++it;
    }
}

void AutoFlow::writePagesOfEntries(const Run &run)
{
    // Only entries whose page changed are rewritten: each rewrite builds a new entry.
    QVariantList &list = m_globals.getFolderFileListValue();
    bool changed = false;
    for (qsizetype i = 0; i < list.size() && i < run.fileCount; ++i) {
        qint64 stored = run.storedPageOfEntry[size_t(i)];
        if (stored == kPageKept)
            continue;
        if (stored == kPageUnread)
            stored = pageHeldBy(entryAt(list, i));
        if (stored == run.pageOfEntry[size_t(i)])
            continue;
        // In place: an entry the last run or an undo snapshot shares is copied first, one
        // that only the list holds (just added) is not.
        QVariant &slot = list[i];
        QVariantMap *writable = mapIn(slot);
        if (!writable) {
            slot = fileListEntry::withRecordKeys(slot.toMap());
            writable = mapIn(slot);
        } else if (!fileListEntry::holdsOnlyRecordKeys(*writable)) {
            *writable = fileListEntry::withRecordKeys(*writable);
        }
        writable->insert(entryKeys::picturePageIndex, run.pageOfEntry[size_t(i)]);
        changed = true;
    }
    if (changed)
        m_globals.recordGlobalChange();
}

void AutoFlow::rememberContentSize()
{
    const QVariantMap &document = m_globals.getDocumentValue();
    const QVariantMap &captions = m_globals.getCaptionsValue();
    m_previousContentWidth = document.value(doc::width).toFloat() - document.value(doc::leftMargin).toFloat()
                             - document.value(doc::rightMargin).toFloat();
    float height = document.value(doc::height).toFloat() - document.value(doc::topMargin).toFloat()
                   - document.value(doc::bottomMargin).toFloat();
    if (document.value(doc::headersOn).toBool())
        height -= document.value(doc::headersHeight).toFloat();
    if (document.value(doc::footersOn).toBool())
        height -= document.value(doc::footersHeight).toFloat();
    m_previousContentHeight = height;
    // The room the rows give their captions, as the frames were laid out with it.
    m_previousCaptionBlockHeight = captionRoom(captions);
}

} // namespace vellora::model
