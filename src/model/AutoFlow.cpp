// The auto-flow: pictures of the list into the cells of the pages, frame rectangles and
// angles, pages added for pictures left over, and each picture's page written back.
#include "model/FileListEntry.h"
#include "model/Output.h"
#include "model/PageModel.h"
#include "model/UserInteraction.h"
#include "model/VariantAccess.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/FileListKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/PageInfoKeys.h"
#include "model/keys/PageKeys.h"
#include "model/keys/PicturesKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "platform/RectString.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace vellora::model {

namespace {

namespace item = keys::pageItem;
namespace entryKeys = keys::fileList;
namespace doc = keys::document;
namespace cap = keys::captions;

constexpr int kFoldersAndFilesView = 1;
constexpr int kAddPagesAutomatically = 1;
constexpr int kManualPlacement = 1;
constexpr int kCustomCaption = 2;
constexpr int kCaptionFromTemplate = 1;
constexpr int kCaptionAbove = 0;
constexpr int kCaptionBelow = 2;

const QVariantMap &entryAt(const QVariantList &list, qsizetype index)
{
    static const QVariantMap none;
    const QVariantMap *entry = constMapIn(list.at(index));
    return entry ? *entry : none;
}

// A cell that shows no picture keeps its type but loses picture, number and caption.
void clearPicture(QVariantMap &cell)
{
    cell.insert(item::pictureFilePath, QString());
    cell.insert(item::pictureIndex, int(-1));
    cell.insert(item::imageSequence, int(-1));
    cell.insert(item::captionType, int(0));
    cell.insert(item::captionText, QString());
}

// An auto-flow cell with no picture for it; placement values and spans stay.
void emptyCell(QVariantMap &cell)
{
    clearPicture(cell);
    cell.insert(item::itemType, int(ItemType::EmptyAutoFlow));
}

// The span brought into the grid: at most to the last row or column, never below 0.
int clampedSpan(qint64 span, qint64 position, qint64 count)
{
    // Compared as a distance: a huge stored span must not overflow the sum.
    if (span >= count - position)
        span = count - 1 - position;
    return span < 1 ? 0 : int(span);
}

} // namespace

// The state of one run.
struct Output::FlowRun
{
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
    const QVariantList *fileList = nullptr;
    qsizetype fileCount = 0;
    qsizetype fileIndex = 0;
    qint64 sequence = 1;
    // The page each entry landed on; -1 for none.
    std::vector<int> pageOfEntry;
};

void updatePageInfoArrayNow()
{
    Output::instance().updatePageInfoArray();
}

bool Output::updatePreviewNow()
{
    PageModelFlags &flags = m_globals.pageModelFlags();
    if (flags.suppressPreviewUpdate || m_inMemoryPageArray.isEmpty() || !flags.startupFinished)
        return false;
    if (flags.fileListChanged) {
        updatePageInfoArray();
        // The list shows the pages its pictures landed on.
        m_globals.events().announcePictureList(ListChange::Entries);
        flags.fileListChanged = false;
        m_globals.recordGlobalChange();
    }
    announce(PageChange::Contents);
    return true;
}

bool Output::newAutoFlowPageBreakByFolderNeededForFileIndex(qsizetype index) const
{
    const QVariantList &list = m_globals.getFolderFileListValue();
    if (m_globals.getPicturesValue().value(keys::pictures::listType).toInt() != kFoldersAndFilesView
        || !m_globals.getDocumentValue().value(doc::breakByFoldersOn).toBool() || index < 1
        || index >= list.size())
        return false;
    const QString path = entryAt(list, index).value(entryKeys::filePath).toString();
    const QString previous = entryAt(list, index - 1).value(entryKeys::filePath).toString();
    return fileListEntry::parentPath(path) != fileListEntry::parentPath(previous);
}

bool Output::boundGridSettings()
{
    QVariantMap &document = m_globals.getDocumentValue();
    const BoundedGrid bounded = boundedGrid(document.value(doc::rowCount), document.value(doc::columnCount),
                                            std::max<qint64>(1, pageCount()), m_pageModelLimits);
    if (!bounded.reduced)
        return false;
    document.insert(doc::rowCount, int(bounded.grid.rows));
    document.insert(doc::columnCount, int(bounded.grid.columns));
    m_globals.recordGlobalChange();
    return true;
}

void Output::updatePageInfoArray()
{
    PageModelFlags &flags = m_globals.pageModelFlags();
    // Before anything reads the grid: a grid typed or stored beyond what a document can
    // hold would take the machine's memory, cell by cell, on this thread.
    const bool gridReduced = boundGridSettings();
    const QVariantMap &document = m_globals.getDocumentValue();

    FlowRun run;
    run.flowPass = flags.flowPassEnabled;
    run.anglesReset = flags.frameAnglesNeedReset;
    run.rows = rowCount();
    run.columns = columnCount();
    // Every page is laid out from page 1's first frame, whatever the facing pages say.
    run.firstBox = calculateFirstPictureBoxBounds(1);
    calculateGutters();
    run.columnStep = double(m_gutters.horizontal) + run.firstBox.width();
    run.rowStep = double(m_gutters.vertical) + run.firstBox.height();
    run.newCell = newPageItemForPageInfo();
    run.frameAngle = document.value(doc::pictureFrameAngle).toInt();
    run.randomAngles = document.value(doc::pictureFrameAngleRandomize).toBool();
    run.breakByFolders = m_globals.getPicturesValue().value(keys::pictures::listType).toInt() == kFoldersAndFilesView
        && document.value(doc::breakByFoldersOn).toBool();
    // The list itself is the truth; fileListCount only mirrors its length.
    run.fileList = &m_globals.getFolderFileListValue();
    run.fileCount = run.fileList->size();
    run.pageOfEntry.assign(size_t(run.fileCount), -1);

    const bool addPages = flags.autoAddPagesRequested && run.flowPass
        && m_globals.getPreferencesValue().value(keys::preferences::list_addPagesAutoType).toInt()
            == kAddPagesAutomatically
        && run.rows > 0 && run.columns > 0;
    bool pagesAdded = false;
    qint64 page = 0;
    for (;;) {
        for (; page < m_inMemoryPageArray.size(); ++page)
            flowPage(run, page);
        if (!addPages || run.fileIndex >= run.fileCount
            || m_inMemoryPageArray.size() >= maximumPagesForGrid(run.rows, run.columns, m_pageModelLimits))
            break;
        const qsizetype placedBefore = run.fileIndex;
        m_inMemoryPageArray.append(newRegularPageInfo());
        syncNumberOfPages();
        run.anglesReset = true;
        pagesAdded = true;
        flowPage(run, page++);
        // A new page whose cells take nothing would be followed by more of the same.
        if (run.fileIndex == placedBefore)
            break;
    }

    if (run.flowPass) {
        // Only entries whose page changed are rewritten: each rewrite builds a new entry.
        QVariantList &list = m_globals.getFolderFileListValue();
        bool changed = false;
        for (qsizetype i = 0; i < list.size() && i < run.fileCount; ++i) {
            const QVariantMap &entry = entryAt(list, i);
            const QVariant stored = entry.value(entryKeys::picturePageIndex);
            if (stored.isValid() && stored.toLongLong() == run.pageOfEntry[size_t(i)])
                continue;
            QVariantMap rebuilt = fileListEntry::withRecordKeys(entry);
            rebuilt.insert(entryKeys::picturePageIndex, run.pageOfEntry[size_t(i)]);
            list[i] = rebuilt;
            changed = true;
        }
        if (changed)
            m_globals.recordGlobalChange();

        QVariantMap &store = m_globals.getPageInfoValue();
        store.insert(keys::pageInfo::pageInfoSavedRows, int(run.rows));
        store.insert(keys::pageInfo::pageInfoSavedColumns, int(run.columns));
        syncNumberOfPages();
        if (pagesAdded) {
            flags.pagesUpdating = true;
            announce(PageChange::Count);
            flags.pagesUpdating = false;
        }
    }

    flags.flowPassEnabled = true;
    flags.autoAddPagesRequested = false;
    flags.frameAnglesNeedReset = false;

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
    const int positioning = captions.value(cap::positioning).toInt();
    m_previousCaptionBlockHeight = captions.value(cap::addCaptions).toBool()
            && (positioning == kCaptionAbove || positioning == kCaptionBelow)
        ? captions.value(cap::textFrameHeight).toFloat() + captions.value(cap::textFrameOffset).toFloat()
        : 0.0f;

    // Told last, with the pages laid out for the grid the panels now show; a sheet, so
    // that no event loop runs inside the flow.
    if (gridReduced)
        userInteraction().presentSingleAlertSheet(
            tr("The grid was reduced to %1 rows and %2 columns. A page holds at most %L3 frames across or down, "
               "and all the pages of a document at most %L4 frames.")
                .arg(run.rows)
                .arg(run.columns)
                .arg(m_pageModelLimits.maximumGridSide)
                .arg(m_pageModelLimits.maximumCells));
}

void Output::flowPage(FlowRun &run, qint64 pageIndex)
{
    QVariantMap *page = mutablePage(pageIndex);
    if (!page) {
        // Something other than a page stood here (a damaged file): start it afresh.
        m_inMemoryPageArray[pageIndex] = newRegularPageInfo();
        page = mutablePage(pageIndex);
    }
    page->insert(keys::pageInfo::pageInfoType, int(0));
    bool breakPending = false;
    // A folder break is only worth a new page once a picture of the list is on this one.
    bool placedOnPage = false;

    for (qint64 r = 0; r < run.rows; ++r) {
        for (qint64 c = 0; c < run.columns; ++c) {
            QVariant &slot = (*page)[pageItemKey(r, c)];
            QVariantMap *cell = mapIn(slot);
            if (!cell) {
                slot = run.newCell;
                cell = mapIn(slot);
            }
            if (!cell->contains(item::imageCustomHasHorFlip))
                cell->insert(item::imageCustomHasHorFlip, false);

            if (run.flowPass) {
                switch (cell->value(item::itemType).toInt()) {
                case int(ItemType::AutoFlowPicture):
                case int(ItemType::EmptyAutoFlow):
                    if (run.fileIndex >= run.fileCount || breakPending) {
                        emptyCell(*cell);
                    } else if (placedOnPage && run.breakByFolders
                               && newAutoFlowPageBreakByFolderNeededForFileIndex(run.fileIndex)) {
                        emptyCell(*cell);
                        breakPending = true;
                    } else {
                        const qsizetype index = run.fileIndex;
                        const QVariantMap &entry = entryAt(*run.fileList, index);
                        const QString path = entry.value(entryKeys::filePath).toString();
                        cell->insert(item::pictureFilePath, path);
                        cell->insert(item::pictureIndex, int(index));
                        cell->insert(item::itemType, int(ItemType::AutoFlowPicture));
                        cell->insert(item::imageSequence, int(run.sequence));

                        // The manual placement travels with the picture.
                        const int placement = entry.value(entryKeys::pageItemKey_placementType).toInt();
                        if (placement == kManualPlacement) {
                            for (const QString &key :
                                 {item::imageCustomOffsetX, item::imageCustomOffsetY, item::imageCustomScale,
                                  item::imageCustomAngle, item::imageCustomHasHorFlip}) {
                                const auto it = entry.constFind(key);
                                if (it != entry.constEnd() && it.value().isValid())
                                    cell->insert(key, it.value());
                            }
                        }
                        cell->insert(item::placementType, placement);

                        const int captionType = entry.value(entryKeys::pageItemKey_captionType).toInt();
                        const QString caption = captionType == kCustomCaption
                            ? entry.value(entryKeys::pageItemKey_captionText).toString()
                            : (m_captionComposer ? m_captionComposer(path, run.sequence, pageIndex + 1) : QString());
                        cell->insert(item::captionText, caption);
                        cell->insert(item::captionType, captionType);

                        run.pageOfEntry[size_t(index)] = int(pageIndex);
                        ++run.fileIndex;
                        ++run.sequence;
                        breakPending = false;
                        placedOnPage = true;
                    }
                    break;
                case int(ItemType::Skipped):
                case int(ItemType::CoveredBySpan):
                    clearPicture(*cell);
                    break;
                case int(ItemType::Embedded):
                    cell->insert(item::pictureIndex, int(-1));
                    cell->insert(item::imageSequence, int(run.sequence));
                    if (cell->value(item::captionType).toInt() == kCaptionFromTemplate) {
                        const QString path = cell->value(item::pictureFilePath).toString();
                        cell->insert(item::captionText, m_captionComposer
                                         ? m_captionComposer(path, run.sequence, pageIndex + 1)
                                         : QString());
                        ++run.sequence;
                    }
                    break;
                default:
                    break;
                }
            }

            const int horizontalSpan =
                clampedSpan(cell->value(item::horizontalSpan).toLongLong(), c, run.columns);
            const int verticalSpan = clampedSpan(cell->value(item::verticalSpan).toLongLong(), r, run.rows);
            cell->insert(item::horizontalSpan, horizontalSpan);
            cell->insert(item::verticalSpan, verticalSpan);
            const QRectF frame(run.firstBox.x() + run.columnStep * double(c),
                               run.firstBox.y() + run.rowStep * double(r),
                               run.columnStep * horizontalSpan + run.firstBox.width(),
                               run.rowStep * verticalSpan + run.firstBox.height());
            cell->insert(item::pictureBoxRect, platform::stringFromRect(frame));

            if (run.anglesReset) {
                qint64 angle = run.frameAngle;
                if (run.randomAngles) {
                    const qint64 spread = std::llabs(angle);
                    angle = spread == 0
                        ? 0
                        : std::uniform_int_distribution<qint64>(0, 2 * spread - 1)(m_random) - spread;
                }
                cell->insert(item::pictureBoxAngle, int(angle));
            }
        }
    }

    if (run.flowPass) {
        // Cells outside the grid (rows or columns removed, the corner ones included) go.
        for (auto it = page->begin(); it != page->end();) {
            const auto position = cellOfPageItemKey(it.key());
            if (position && (position->first >= run.rows || position->second >= run.columns))
                it = page->erase(it);
            else
                ++it;
        }
    }
}

void Output::syncNumberOfPages()
{
    setGlobal(QVariant(int(m_inMemoryPageArray.size())), keys::output::numberOfPages);
}

} // namespace vellora::model
