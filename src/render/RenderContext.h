#pragma once

#include "model/SettingEnums.h"
#include "platform/RenderTarget.h"

#include <QFlags>
#include <memory>

namespace vellora::render {

// What a render is for: the export types of the settings, printing and the preview.
using model::OutputType;

enum class RenderFlag {
    FastPreview = 0x1,   // the frame being drawn loads no picture and paints no decoration
    PreviewGuides = 0x2, // margin, frame and text-box guides, item badges
    PreviewImages = 0x4, // pictures (else frames only)
    FlowLinks = 0x8,     // auto-flow link arrows
};
Q_DECLARE_FLAGS(RenderFlags, RenderFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(RenderFlags)

// One render: made for it, passed down to every drawing call, dropped at its end.
// There is no process-wide drawing context, so a preview never draws into an export.
// A drawing call does nothing when the context has no open page.
struct RenderContext
{
    std::unique_ptr<platform::RenderTarget> target;
    OutputType outputType = OutputType::Preview;
    double zoom = 1.0; // preview zoom factor; guides stay one screen pixel wide
    RenderFlags flags;

    bool canDraw() const { return target && target->cr(); }
    cairo_t *cr() const { return target ? target->cr() : nullptr; }
    bool isPreview() const { return outputType == OutputType::Preview; }
    bool isExport() const
    {
        return outputType == OutputType::SinglePdf || outputType == OutputType::PdfPerPage
               || outputType == OutputType::ImagePerPage;
    }
    // Width of a preview guide line in page points.
    double guideLineWidth() const { return zoom > 0 ? 1.0 / zoom : 1.0; }
};

// Stored output types outside the known values read as nothing known.
inline bool outputTypeFromInt(int value, OutputType *type)
{
    const auto stored = static_cast<OutputType>(value);
    switch (stored) {
    case OutputType::SinglePdf:
    case OutputType::PdfPerPage:
    case OutputType::ImagePerPage:
    case OutputType::Printing:
    case OutputType::Preview:
        *type = stored;
        return true;
    }
    return false;
}

} // namespace vellora::render
