#pragma once

#include "platform/CairoHandles.h"
#include "render/RenderContext.h"

#include "render/SettingsValues.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QVariantMap>
#include <optional>

// The decorations a document gives every picture frame: a drop shadow, a colour fill
// behind the picture, and an outline, which for the polaroid shape is a border around
// the picture area plus a filled strip below it.
//
// Per frame the callers (export and preview frame drawing) call, in this order:
// shadow, fill, picture, outline, so that the outline lies over the picture's edge.
// Rectangles are page coordinates (points, origin top-left, y down); angles are whole
// degrees, counter-clockwise on the page, about the centre of the frame rectangle.
//
// While the render's FastPreview flag is raised (the preview draws a skipped cell),
// nothing of this is painted. Each call saves and restores the context's state, so no
// colour, line width, dash or clip reaches later drawing.
//
// Thread: whichever thread draws the render; nothing is shared between renders.

namespace vellora::render {

// The decoration settings of the "Document" area, read once per render. A colour that
// is absent or cannot be read is black.
struct FrameDecorationSettings
{
    model::PictureShapeType shape = model::PictureShapeType::Rectangle; // `pictureShapeType`
    float cornerRadius = 9.0f;                                          // `cornerRadius`

    bool shadowOn = false;          // `picFrameShadowOn`
    QColor shadowColor = Qt::black; // `picFrameShadowColor` (its alpha is ignored)
    float shadowOpacity = 75;       // `picFrameShadowOpacity`, percent
    float shadowAngle = 315;        // `picFrameShadowAngle`, degrees, 0 casts right, 90 up
    float shadowOffset = 10;        // `picFrameShadowOffset`, points
    float shadowBlur = 15;          // `picFrameShadowBlur`

    bool hasFill = false;         // `pictureBoxHasColorFill`
    QColor fillColor = Qt::black; // `pictureBoxColor`
    float fillOpacity = 100;      // `pictureBoxOpacity`, percent

    bool strokeOn = false;                                   // `picStrokeOn`
    model::StrokeType strokeType = model::StrokeType::Solid; // `picStrokeType`: any other value solid
    float strokeWidth = 1.0f;                                // `strokeWidth`
    QColor strokeColor = Qt::black;                          // `strokeColor`, drawn opaque

    float polaroidWidth = 4.0f;       // `polaroidWidth`
    QColor polaroidColor = Qt::black; // `polaroidColor`, drawn opaque

    static FrameDecorationSettings fromDocument(const QVariantMap &document);
    bool isPolaroid() const { return shape == model::PictureShapeType::Polaroid; }
};

// The shadow of a frame: nothing when shadows are off. `frame` is the picture area
// (for the polaroid shape without its strip); the polaroid's shadow covers the strip
// too and turns, like the strip, about the picture area's centre.
void drawPictureBoxShadow(const RenderContext &context, const FrameDecorationSettings &settings, const QRectF &frame,
                          float stripHeight, int angle);
// Paints the shadow of the frame shape of `rect` turned by `angle` about the centre of
// `turnBox` (of `rect` when empty): offset by `picFrameShadowOffset` along
// `picFrameShadowAngle` and blurred by `picFrameShadowBlur`. A filled frame is also
// painted in place with its fill colour and opacity, and its shadow is as dense as the
// fill; an unfilled frame gets only its shadow.
void drawBoxShadow(const RenderContext &context, const FrameDecorationSettings &settings, const QRectF &rect, int angle,
                   const QRectF &turnBox = {});
// The fill of the frame shape at `pictureBoxOpacity`: nothing without a fill.
void drawPictureBoxBackground(const RenderContext &context, const FrameDecorationSettings &settings,
                              const QRectF &frame, int angle);
// The outline of shapes 0 to 4 (when `picStrokeOn`; dashes of twice the width with
// equal gaps when `picStrokeType` is 1), or for the polaroid shape the border centred
// on the picture area's edge and the strip below it, filled and edged, always drawn.
// `polaroidBox` is the whole frame with its strip.
void drawPictureBoxStrokeAndPolaroid(const RenderContext &context, const FrameDecorationSettings &settings,
                                     const QRectF &frame, const QRectF &polaroidBox, float stripHeight, int angle);

// The blurred coverage of a filled path (page points), as an 8-bit alpha surface:
// three box blurs approximating a gaussian of standard deviation `blur` ÷ 2 points.
// Its top-left pixel lies at `origin` and it has `pixelsPerPoint` pixels per point:
// 2 for sharp shadows, 1 for soft ones, fewer where the bounds (kMaxShadowSide per side,
// kMaxShadowPixels) ask. Null for an empty path.
constexpr int kMaxShadowSide = 4096;
constexpr qint64 kMaxShadowPixels = qint64(8) * 1000 * 1000;
platform::CairoSurface blurredShapeMask(const QPainterPath &path, double blur, QPointF *origin, double *pixelsPerPoint);

} // namespace vellora::render
