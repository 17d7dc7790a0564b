#pragma once

#include "model/LayoutGeometry.h"
#include "model/PageTextComposer.h"
#include "render/FrameDrawing.h"
#include "render/PageBackground.h"
#include "render/PageComposer.h"
#include "render/TextBox.h"

#include <QVariantList>
#include <QVariantMap>

namespace vellora::render {

// The values a page composer reads, taken once from the settings areas and the page
// array of a render: the export reads them from its snapshot, the preview from the live
// model. The composer's inputs refer to them, so the set stays where it was made.
struct PageComposerSetup
{
    PageComposerSetup(OutputType type, const QVariantMap &document, const QVariantMap &captions,
                      const QVariantMap &output, const QVariantMap &preferences, const QVariantList &pages,
                      const model::PageTextEnvironment &textEnvironment, qint64 rowCount, qint64 columnCount);
    PageComposerSetup(const PageComposerSetup &) = delete;
    PageComposerSetup &operator=(const PageComposerSetup &) = delete;

    PageComposerInputs inputs() const;

    const OutputType type;
    const QVariantMap document;
    const model::LayoutGeometry geometry;
    FrameDrawingSettings frames;
    const CaptionBoxSettings captionBox;
    const TextBoxStyle captionStyle;
    const PageBackgroundSettings background;
    BackgroundImage backgroundImage; // loaded by the render that draws it
    const model::PageTextComposer texts;
    const qint64 rowCount;
    const qint64 columnCount;
    const bool addCaptions;
    const model::WatermarkPlacement watermarkPlacement;
};

} // namespace vellora::render
