#pragma once

#include "render/FrameDrawing.h"
#include "render/RenderContext.h"

#include <QVariantMap>
#include <optional>
#include <vector>

namespace vellora::model {
class LayoutGeometry;
class PageTextComposer;
} // namespace vellora::model

// One page drawn in its layer order: background, header, footer, then each cell's frame
// with its decorations and picture, its caption and (placed per picture) its watermark,
// and last the page's watermark. The export, the print render and the preview draw
// through it; only where the pictures come from differs.

namespace vellora::render {

struct BackgroundImage;
struct CaptionBoxSettings;
struct PageBackgroundSettings;
struct TextBoxStyle;

// The pictures of a page's cells. `index` counts the page's picture cells in drawing
// order (row by row). Null: the frame drawing prepares the picture itself.
class PictureSource
{
public:
    virtual ~PictureSource() = default;
    virtual const FramePicture *pictureFor(const FrameCell &cell, int index) = 0;
};

// Pictures decoded ahead (the export takes them from its prefetcher), each decoded once
// for the page and drawn in every band of it.
class PreparedPictureSource final : public PictureSource
{
public:
    explicit PreparedPictureSource(const std::vector<FramePicture> &pictures) : m_pictures(pictures) {}
    const FramePicture *pictureFor(const FrameCell &cell, int index) override;

private:
    const std::vector<FramePicture> &m_pictures;
};

// Decodes each cell's picture when it is drawn, at the settings' resolution.
class DecodingPictureSource final : public PictureSource
{
public:
    explicit DecodingPictureSource(const FrameDrawingSettings &settings) : m_settings(settings) {}
    const FramePicture *pictureFor(const FrameCell &cell, int index) override;

private:
    const FrameDrawingSettings &m_settings;
    std::optional<FramePicture> m_current; // kept until the next cell's
};

// The immutable inputs of a page's layers, taken once per render. They are referenced,
// not copied: each must outlive the composer.
struct PageComposerInputs
{
    OutputType outputType;
    const QVariantMap &document; // the document settings
    const model::LayoutGeometry &geometry;
    const FrameDrawingSettings &frames;
    const CaptionBoxSettings &captionBox;
    const TextBoxStyle &captionStyle;
    const PageBackgroundSettings &background;
    const BackgroundImage &backgroundImage;
    const model::PageTextComposer &texts;
    qint64 rowCount = 0;
    qint64 columnCount = 0;
    bool addCaptions = false;
    model::WatermarkPlacement watermarkPlacement = model::WatermarkPlacement::OnPage;
};

class PageComposer
{
public:
    explicit PageComposer(const PageComposerInputs &inputs) : m_in(inputs) {}

    // Draws the page whose items are `page` (1-based `pageNumber`); an image page is
    // drawn once per band.
    void drawPage(const RenderContext &context, const QVariantMap &page, int pageNumber, PictureSource &pictures) const;

private:
    PageComposerInputs m_in;
};

} // namespace vellora::render
