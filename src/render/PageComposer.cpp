/*
 * Draws one page by walking its grid of cells between the page-wide layers. Later calls paint over
 * earlier ones, so the order of statements in drawPage() is the stacking order. Texts are composed
 * on demand through callbacks given to the placing functions, and pictures come from the source
 * passed in, asked once per picture cell.
 */
#include "render/PageComposer.h"

#include "model/LayoutGeometry.h"
#include "model/PageModel.h"
#include "model/PageTextComposer.h"
#include "model/keys/PageKeys.h"
#include "render/FrameGeometry.h"
#include "render/PageBackground.h"
#include "render/PageTexts.h"
#include "render/SettingsValues.h"
#include "render/TextBox.h"

namespace vellora::render {

namespace item = model::keys::pageItem;

const FramePicture *PreparedPictureSource::pictureFor(const FrameCell &, int index)
{
    // The cell is ignored and only the position counts, so the vector must follow drawing order.
    // An index outside it gives null.
    return index >= 0 && size_t(index) < m_pictures.size() ? &m_pictures[size_t(index)] : nullptr;
}

const FramePicture *DecodingPictureSource::pictureFor(const FrameCell &cell, int)
{
    // The returned pointer refers to this one slot, which the next call overwrites, so it must be
    // used before another picture is requested.
    m_current = prepareFramePicture(m_settings, cell);
    return &*m_current;
}

void PageComposer::drawPage(const RenderContext &context, const QVariantMap &page, int pageNumber,
                            PictureSource &pictures) const
{
    const int watermarkPage = watermarkPageNumber(m_in.outputType, 0, pageNumber);
    const TextBoxTarget textTarget = textBoxTarget(context);
    const model::PageTextComposer &texts = m_in.texts;
    auto watermarkText = [&texts](int p) { return texts.composeWatermarkCaption(p); };

    if (m_in.background.on)
        addPDFPageBackground(context, m_in.background, m_in.backgroundImage);
    // The callback's flag selects the text: true composes the header, false the footer.
    placeHeaders(textTarget, m_in.document, pageNumber,
                 headerSource(m_in.geometry, [&texts](int p) { return texts.composeHAndFCaption(p, true); }));
    placeFooters(textTarget, m_in.document, pageNumber,
                 footerSource(m_in.geometry, [&texts](int p) { return texts.composeHAndFCaption(p, false); }));

    // Advances only for cells that hold a picture. A row of picture, empty cell, picture asks for
    // indexes 0 and 1.
    int pictureIndex = 0;
    for (qint64 r = 0; r < m_in.rowCount; ++r) {
        for (qint64 c = 0; c < m_in.columnCount; ++c) {
            const QVariantMap cellItem = page.value(model::pageItemKey(r, c)).toMap();
            FrameCell cell = FrameCell::fromPageItem(cellItem);
            // A cell without an entry reads as an empty map and gets type -1.
            const qint64 itemType = numberOr<qint64>(cellItem, item::itemType, -1);
            if (itemType == qint64(model::ItemType::EmptyAutoFlow)) {
                if (m_in.frames.exportEmptyCells) {
                    // Drops any stored path, so that the box is drawn without a picture.
                    cell.filePath.clear();
                    drawPictureBox(context, m_in.frames, cell);
                }
                continue;
            }
            if (!model::itemTypeHoldsPicture(itemType))
                continue;
            drawPictureBox(context, m_in.frames, cell, pictures.pictureFor(cell, pictureIndex++));
            if (m_in.addCaptions) {
                // The caption box is derived from the frame and its angle, and the text is drawn
                // at that same angle to stay aligned with a rotated picture.
                const QRectF box = textBoxRectForCaption(cell.frame, cell.angle, m_in.captionBox);
                drawTextBox(textTarget, box, cellItem.value(item::captionText).toString(), m_in.captionStyle,
                            cell.angle);
            }
            if (m_in.watermarkPlacement == model::WatermarkPlacement::InEachFrame)
                placeWatermark(textTarget, m_in.document, watermarkPage,
                               watermarkSource(m_in.geometry, cell.frame, watermarkText));
        }
    }
    // Placed after both loops so that no cell can cover it.
    if (m_in.watermarkPlacement == model::WatermarkPlacement::OnPage)
        placeWatermark(textTarget, m_in.document, watermarkPage,
                       watermarkSource(m_in.geometry, QRectF(), watermarkText));
}

} // namespace vellora::render
