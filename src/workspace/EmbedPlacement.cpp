/*
 * Places a queue of picture files one by one into cells of the page shown, and decodes a small
 * preview of the next file on a worker thread. A placing click takes the file at m_index, embeds
 * it through importAndEmbedFilePath and moves the index on; after the last file the mode ends by
 * itself. Pointer moves set the hover cell separately and hand its outlines to the overlay.
 * Starting, advancing and cancelling all drop the thumbnail and raise m_thumbRequest, by which a
 * decode that finishes late is recognised and ignored.
 */
#include "workspace/EmbedPlacement.h"

#include "model/ModelRoot.h"
#include "model/PageModel.h"
#include "model/SettingEnums.h"
#include "model/UndoStack.h"
#include "model/keys/PageKeys.h"
#include "platform/PictureLoader.h"
#include "workspace/SelectionOverlay.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

namespace vellora::workspace {

namespace item = model::keys::pageItem;
using model::ItemType;

namespace {

// A side scaled and floored, never below 1; the nudge keeps 64.0 that arrives as
// 63.999… at 64.
int scaledSide(int side, double scale)
{
    return std::max(1, int(std::floor(side * scale + 1e-9)));
}

} // namespace

QImage placementThumbnail(const QString &path, const QSize &maximum)
{
    if (path.isEmpty() || maximum.isEmpty())
        return {};
    // Decoded as every drawn picture is: shrunk on load, in its own colours.
    const platform::PictureInfo info = platform::PictureLoader::readInfo(path);
    const QSize shown = info.shownPixelSize();
    // An empty size must not reach the divisions below.
    if (!info.ok() || shown.isEmpty())
        return {};
    // The smaller ratio keeps both sides inside the maximum, and the 1.0 prevents enlarging. A
    // 4000 by 3000 picture with a maximum of 256 by 256 has the ratios 0.064 and about 0.085, so
    // it is decoded at 256 by 192.
    const double scale =
        std::min({double(maximum.width()) / shown.width(), double(maximum.height()) / shown.height(), 1.0});
    platform::DecodeRequest request;
    request.box = QSize(scaledSide(shown.width(), scale), scaledSide(shown.height(), scale));
    request.fit = platform::PictureFit::Exact;
    request.pdfPaper = true;
    return platform::PictureLoader::decode(path, request).image();
}

EmbedPlacement::EmbedPlacement(model::ModelRoot &model, FrameSelection &selection, SelectionOverlay &overlay,
                               QObject *parent)
    : QObject(parent), m_model(model), m_selection(selection), m_overlay(overlay)
{
    // The files were chosen for the document shown: another one ends the placing.
    connect(&m_model.globals().events(), &model::ModelEvents::openDocumentsChanged, this,
            [this](model::DocumentsChanges changes) {
                if (changes & model::DocumentsChange::Current && m_placing)
                    cancelPlacementMode();
            });
}

void EmbedPlacement::beginEmbedPlacement(const QStringList &paths)
{
    m_placing = true;
    m_queue = paths;
    m_index = 0;
    dropThumbnail();
    Q_EMIT changed();
}

void EmbedPlacement::cancelPlacementMode()
{
    m_placing = false;
    m_queue.clear();
    m_index = 0;
    dropThumbnail();
    // Emits changed() for the whole cancel, so it comes last, when the queue and the index are
    // already reset.
    clearPlacementHover();
}

QString EmbedPlacement::nextPlacementFilePath() const
{
    return m_index >= 0 && m_index < m_queue.size() ? m_queue.at(m_index) : QString();
}

QString EmbedPlacement::nextPlacementFilename() const
{
    const QString path = nextPlacementFilePath();
    return path.isEmpty() ? QString() : QFileInfo(path).fileName();
}

QImage EmbedPlacement::nextPlacementThumbnail(const QSize &maximum)
{
    const QString path = nextPlacementFilePath();
    if (path.isEmpty())
        return {};
    if (path != m_thumbPath || maximum != m_thumbMaximum) {
        // Asked once a file (also when unreadable): a large picture takes a while even
        // decoded small, so the preview goes on without it meanwhile.
        dropThumbnail();
        m_thumbPath = path;
        m_thumbMaximum = maximum;
        // Taken after dropThumbnail() raised the counter; a number taken before it would make this
        // decode's own result count as outdated.
        const quint64 request = m_thumbRequest;
        auto *watcher = new QFutureWatcher<QImage>(this);
        // Connected before the future is set, so that even a very quick decode is not missed. The
        // handler runs on this object's thread, so m_thumb needs no lock.
        connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, request] {
            watcher->deleteLater();
            if (request != m_thumbRequest)
                return;
            m_thumb = watcher->result();
            // A failed decode leaves the preview as it was, without a thumbnail, so no repaint is
            // asked for.
            if (!m_thumb.isNull())
                Q_EMIT changed();
        });
        // The worker gets its own copies of the path and the size and touches no member of this
        // object.
        watcher->setFuture(QtConcurrent::run(placementThumbnail, path, maximum));
    }
    return m_thumb;
}

void EmbedPlacement::dropThumbnail()
{
    ++m_thumbRequest;
    m_thumb = {};
    m_thumbPath.clear();
    m_thumbMaximum = {};
}

// With two files queued, the first call moves the index from 0 to 1 and announces the next file;
// the second moves it to 2, the queue's size, and ends the mode. The index moves on even when the
// cell does not exist and took no file.
void EmbedPlacement::placeNextIntoFrame(qint64 page, qint64 row, qint64 column)
{
    const QString path = nextPlacementFilePath();
    if (path.isEmpty()) {
        cancelPlacementMode();
        return;
    }
    importAndEmbedFilePath(path, page, row, column);
    ++m_index;
    dropThumbnail();
    if (m_index < m_queue.size())
        Q_EMIT changed();
    else
        cancelPlacementMode();
}

// The page's index counted from 0, or -1 when several pages are selected or the number is out of
// range. The preview counts from 1, so its page 3 gives 2.
qint64 EmbedPlacement::shownPage() const
{
    const model::Output &output = m_model.output();
    if (output.numberOfSelectedPages() > 1)
        return -1;
    const qint64 page = output.previewPageNumber() - 1;
    return page >= 0 && page < output.pageCount() ? page : -1;
}

// Searches the cells row by row and stops at the first hit: the break leaves the columns, and the
// test of m_hover leaves the rows. Without a shown page the loop does not run, and the overlay is
// handed empty outlines.
void EmbedPlacement::updatePlacementHoverAtPoint(const QPointF &pagePoint)
{
    m_hover.reset();
    const qint64 page = shownPage();
    const model::Output &output = m_model.output();
    const model::PageArray &pages = output.pageArray();
    CellOutlines hit;
    for (int row = 0; page >= 0 && row < output.rowCount() && !m_hover; ++row) {
        for (int column = 0; column < output.columnCount(); ++column) {
            const QVariantMap *cell = pages.pageItem(page, row, column);
            const int type = cell ? cell->value(item::itemType, -1).toInt() : -1;
            // Frames a picture can go into; skipped and covered cells are none.
            if (type != int(ItemType::AutoFlowPicture) && type != int(ItemType::EmptyAutoFlow)
                && type != int(ItemType::Embedded))
                continue;
            const GridCell candidate{page, row, column};
            CellOutlines outlines = m_selection.outlinesOf(candidate);
            if (outlines.frame.contains(pagePoint)) {
                m_hover = candidate;
                hit = std::move(outlines);
                break;
            }
        }
    }
    m_overlay.setHover(hit.frame, hit.caption);
    Q_EMIT changed();
}

void EmbedPlacement::clearPlacementHover()
{
    m_hover.reset();
    m_overlay.clearHover();
    Q_EMIT changed();
}

bool EmbedPlacement::writeEmbeddedFile(model::ModelRoot &model, const QString &path, qint64 page, qint64 row,
                                       qint64 column)
{
    model::Output &output = model.output();
    // Checked before anything is written, so a refused cell leaves the document and its undo steps
    // as they were.
    if (!output.pageArray().pageItem(page, row, column))
        return false;
    output.setPageItemObject(path, item::pictureFilePath, page, row, column);
    output.setPageItemObject(model::toInt(ItemType::Embedded), item::itemType, page, row, column);
    output.setPageItemObject(-1, item::pictureIndex, page, row, column);
    if (output.getPageItemObject(item::captionType, page, row, column).toInt()
        == model::toInt(model::CaptionType::None))
        output.setPageItemObject(model::toInt(model::CaptionType::Automatic), item::captionType, page, row, column);
    model.globals().recordGlobalChange();
    // No step of its own: an older step must not bring back the page without this picture.
    model.undoStack().clear();
    return true;
}

void EmbedPlacement::importAndEmbedFilePath(const QString &path, qint64 page, qint64 row, qint64 column)
{
    if (!writeEmbeddedFile(m_model, path, page, row, column))
        return;
    model::Output &output = m_model.output();
    model::Globals &globals = m_model.globals();
    // Raised before the flow is asked to run, because the cell may just have stopped being one
    // that auto-flow pictures fill.
    globals.pageModelFlags().fileListChanged = true;
    // The flow announces the list it rewrote; without a flow the views reload here.
    if (!output.updatePreviewNow())
        globals.events().announcePictureList(model::ListChange::Entries);
    globals.events().announcePages(model::PageChange::Items);
}

} // namespace vellora::workspace
