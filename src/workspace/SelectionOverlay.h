#pragma once

#include "model/ModelEvents.h"
#include "workspace/FrameSelection.h"

#include <QColor>
#include <QObject>
#include <QPainterPath>
#include <vector>

class QPainter;

namespace vellora::model {
class ModelRoot;
}

namespace vellora::workspace {

// One drawn outline: a selected cell's frame or its caption box, in page points.
struct OverlayOutline
{
    GridCell cell;
    bool caption = false;
    QPainterPath path;
};

// What the preview draws over the page image: the outlines of the selected frames of the
// shown page and their captions, and the frame under the pointer during a drop or a
// placement. The outlines are taken from the selection and the page as they are when
// drawn, in page points, and mapped to the view then, so a zoom step or a re-flow never
// leaves them behind. The overlay paints over the page view's cached image and never has
// the page drawn again.
//
// Widget-free; main thread only.
class SelectionOverlay final : public QObject
{
    Q_OBJECT

public:
    static constexpr double kFillAlpha = 0.2;
    static constexpr double kHoverFillAlpha = 0.15;

    SelectionOverlay(model::ModelRoot &model, FrameSelection &selection, QObject *parent = nullptr);

    // The outline width at a preview zoom factor: 2 points a unit of zoom, never below 1.
    static double outlineWidth(double zoomFactor);

    // The selected cells of the page, each frame followed by its caption box when
    // captions are on.
    std::vector<OverlayOutline> selectionOutlines(qint64 page) const;
    // The frame (and its caption) under the pointer during a drop or a placement, in page
    // points; empty paths: none.
    void setHover(const QPainterPath &frame, const QPainterPath &caption);
    void clearHover() { setHover({}, {}); }

    // Exactly one frame selected, holding a picture (auto-flow or embedded) that is
    // positioned by hand.
    bool imageSelectionHasManualPositioning() const;
    // Exactly one frame selected and the page point inside its outline.
    bool isPointInsideSelectionImage(const QPointF &pagePoint) const;

    // Draws the selection of `page`, then the hover on top, through `mapping`.
    void paint(QPainter &painter, qint64 page, const PreviewMapping &mapping, double zoomFactor,
               const QColor &accent) const;

Q_SIGNALS:
    // What the overlay shows may differ: the view paints again (the page image stays).
    void changed();

private:
    bool captionsOn() const;

    model::ModelRoot &m_model;
    FrameSelection &m_selection;
    QPainterPath m_hoverFrame;
    QPainterPath m_hoverCaption;
};

} // namespace vellora::workspace
