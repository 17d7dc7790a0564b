/*
 * Collects the outlines of the selected frames and paints them, with an optional hover frame, over
 * a page already drawn. Outlines are fetched in page points at each paint and mapped to the view
 * there; the hover is the only shape stored. Changes to the pages, the selection or the hover just
 * emit a signal, and the view paints in answer to it.
 */
#include "workspace/SelectionOverlay.h"

#include "model/ModelRoot.h"
#include "model/SettingEnums.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/PageKeys.h"
#include "render/SettingsValues.h"

#include <QPainter>
#include <algorithm>

namespace vellora::workspace {

namespace item = model::keys::pageItem;

SelectionOverlay::SelectionOverlay(model::ModelRoot &model, FrameSelection &selection, QObject *parent)
    : QObject(parent), m_model(model), m_selection(selection)
{
    // The outlines are read when drawn: any change of the selection or the pages only
    // asks for a paint.
    connect(&m_model.globals().events(), &model::ModelEvents::pagesChanged, this, &SelectionOverlay::changed);
    connect(&m_selection, &FrameSelection::selectionChanged, this, &SelectionOverlay::changed);
}

double SelectionOverlay::outlineWidth(double zoomFactor)
{
    // Zoom 3 gives a width of 6, while 0.25 would give 0.5 and is raised to 1 so that the line
    // stays visible.
    return std::max(1.0, 2.0 * zoomFactor);
}

bool SelectionOverlay::captionsOn() const
{
    return m_model.globals().getCaptionsValue().value(model::keys::captions::addCaptions).toBool();
}

std::vector<OverlayOutline> SelectionOverlay::selectionOutlines(qint64 page) const
{
    std::vector<OverlayOutline> outlines;
    const bool captions = captionsOn();
    for (const GridCell &cell : m_selection.cellsOnPage(page)) {
        const CellOutlines cellOutlines = m_selection.outlinesOf(cell);
        // A cell whose frame has no outline is left out, but its caption is judged separately and
        // may still be listed.
        if (!cellOutlines.frame.isEmpty())
            outlines.push_back({cell, false, cellOutlines.frame});
        if (captions && !cellOutlines.caption.isEmpty())
            outlines.push_back({cell, true, cellOutlines.caption});
    }
    return outlines;
}

void SelectionOverlay::setHover(const QPainterPath &frame, const QPainterPath &caption)
{
    // Pointer moves within one frame set the same paths again; returning here spares a repaint for
    // each of them.
    if (frame == m_hoverFrame && caption == m_hoverCaption)
        return;
    m_hoverFrame = frame;
    m_hoverCaption = caption;
    Q_EMIT changed();
}

bool SelectionOverlay::imageSelectionHasManualPositioning() const
{
    if (!m_selection.isSingleImageSelection())
        return false;
    // The check above must come first: constFirst() needs a list that is not empty.
    const GridCell cell = m_selection.cells().constFirst();
    const QVariantMap item = m_model.output().pageItemDictionaryForItem(cell.page, cell.row, cell.column);
    // The local map shares its name with the namespace alias, but before "::" only namespaces and
    // types are looked up, so the keys are still found. The fallback values fail the test below,
    // so a cell without these entries gives false.
    const auto type = render::enumOr(item, item::itemType, model::ItemType::Skipped);
    const auto placement = render::enumOr(item, item::placementType, model::PlacementType::Automatic);
    return (type == model::ItemType::AutoFlowPicture || type == model::ItemType::Embedded)
           && placement == model::PlacementType::Manual;
}

bool SelectionOverlay::isPointInsideSelectionImage(const QPointF &pagePoint) const
{
    if (!m_selection.isSingleImageSelection())
        return false;
    const QPainterPath frame = m_selection.outlinesOf(m_selection.cells().constFirst()).frame;
    return !frame.isEmpty() && frame.contains(pagePoint);
}

void SelectionOverlay::paint(QPainter &painter, qint64 page, const PreviewMapping &mapping, double zoomFactor,
                             const QColor &accent) const
{
    const std::vector<OverlayOutline> outlines = selectionOutlines(page);
    // A hover caption without a hover frame is not drawn, so it need not be tested here. The hover
    // stores no page and is drawn for whichever page is passed in.
    if (outlines.empty() && m_hoverFrame.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double width = outlineWidth(zoomFactor);
    // The path is mapped before it is stroked, so the pen width is in view units and does not grow
    // with the mapping. The alpha is set on a copy, which leaves the outline in the accent colour
    // as given.
    const auto draw = [&](const QPainterPath &pagePath, double fillAlpha) {
        const QPainterPath path = mapping.pageToView(pagePath);
        QColor fill = accent;
        fill.setAlphaF(float(fillAlpha));
        painter.fillPath(path, fill);
        painter.strokePath(path, QPen(accent, width));
    };
    for (const OverlayOutline &outline : outlines)
        draw(outline.path, kFillAlpha);
    // The hover on top of the selection.
    if (!m_hoverFrame.isEmpty()) {
        // Over a selected frame the two fills add up: 0.2 and 0.15 together cover 1 − 0.8 × 0.85 =
        // 0.32.
        draw(m_hoverFrame, kHoverFillAlpha);
        if (!m_hoverCaption.isEmpty())
            draw(m_hoverCaption, kHoverFillAlpha);
    }
    painter.restore();
}

} // namespace vellora::workspace
