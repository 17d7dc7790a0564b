#pragma once

#include "workspace/FrameSelection.h"

#include <QCoreApplication>
#include <QImage>
#include <QObject>
#include <QStringList>
#include <optional>

namespace vellora::model {
class ModelRoot;
}

namespace vellora::workspace {

class SelectionOverlay;

// A picture file decoded small: scaled down to fit `maximum` with its proportions,
// never enlarged, each side floored (at least 1). The decoder scales while it reads,
// so a large picture is never decoded whole. Null when the file cannot be read.
QImage placementThumbnail(const QString &path, const QSize &maximum);

// Placing picture files one after another into frames of the shown page, one click a
// file: the queue of files still to place, the frame under the pointer (outlined by the
// selection overlay), and the embedding of one file into one frame, which a file drop
// on a frame uses too.
//
// Embedding registers no undo step and so empties the undo stack: an older step would
// otherwise bring back pages without the embedded picture.
//
// Hosting: the preview panel makes one with the frame selection and owns it; its input
// and the Place & Embed Multiple command call in. Main thread only. No widgets.
class EmbedPlacement final : public QObject
{
    Q_OBJECT

public:
    EmbedPlacement(model::ModelRoot &model, FrameSelection &selection, SelectionOverlay &overlay,
                   QObject *parent = nullptr);

    // --- the queue ---

    // Starts (or restarts) placing with these files, the first one next. An empty list
    // leaves the mode on with nothing to place; the next placing click ends it.
    void beginEmbedPlacement(const QStringList &paths);
    // Ends the mode; what was placed stays.
    void cancelPlacementMode();
    bool isInPlacementMode() const { return m_placing; }
    // Placing, with files queued.
    bool isInEmbedPlacementMode() const { return m_placing && !m_queue.isEmpty(); }
    qsizetype placementTotalCount() const { return m_queue.size(); }
    qsizetype placementCurrentIndex() const { return m_index; }
    qsizetype remainingPlacementCount() const { return std::max<qsizetype>(0, m_queue.size() - m_index); }
    // Empty once every file was placed.
    QString nextPlacementFilePath() const;
    QString nextPlacementFilename() const;
    // The next file's picture scaled down to fit `maximum`, kept while it stays next.
    // It is decoded in the background: null until it arrives (changed() then follows)
    // and for a file that is no picture.
    QImage nextPlacementThumbnail(const QSize &maximum);

    // Embeds the next file into the cell and moves on; the mode ends after the last
    // file (or at once when there is none).
    void placeNextIntoFrame(qint64 page, qint64 row, qint64 column);

    // --- the frame under the pointer ---

    // The picture frame of the shown page at a page point (caption boxes, skipped and
    // covered cells never are), outlined by the overlay; none elsewhere.
    void updatePlacementHoverAtPoint(const QPointF &pagePoint);
    void clearPlacementHover();
    std::optional<GridCell> placementHoverTarget() const { return m_hover; }
    bool hasPlacementHoverTarget() const { return m_hover.has_value(); }

    // --- one file into one frame ---

    // The cell becomes an embedded picture of the file (spans, manual placement and
    // caption text stay; no caption becomes the automatic one); the pictures flow again
    // and the views refresh. Empties the undo stack.
    void importAndEmbedFilePath(const QString &path, qint64 page, qint64 row, qint64 column);
    // The cell's part of that, for every command that embeds a file: the file, the
    // embedded type, no list row, the automatic caption for a cell without one; the
    // document is changed and the undo stack emptied. No flow, no refresh. False when the
    // cell does not exist.
    static bool writeEmbeddedFile(model::ModelRoot &model, const QString &path, qint64 page, qint64 row, qint64 column);

Q_SIGNALS:
    // The mode, the next file or the hover target changed: the preview paints again.
    void changed();

private:
    qint64 shownPage() const;
    void dropThumbnail();

    model::ModelRoot &m_model;
    FrameSelection &m_selection;
    SelectionOverlay &m_overlay;

    bool m_placing = false;
    QStringList m_queue;
    qsizetype m_index = 0;
    QImage m_thumb;
    QString m_thumbPath;
    QSize m_thumbMaximum;
    // Counts the thumbnail requests, so that a late one for another file is dropped.
    quint64 m_thumbRequest = 0;
    std::optional<GridCell> m_hover;
};

} // namespace vellora::workspace
