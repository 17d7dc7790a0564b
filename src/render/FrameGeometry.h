#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QTransform>
#include <QVariantMap>

#include "model/SettingEnums.h"

typedef struct _cairo cairo_t;

// The geometry of picture frames: outlines, turns, picture scale and position,
// polaroid areas and caption boxes.
//
// Everything is in page coordinates: points, origin at the page's top-left corner,
// y growing downward. That is also the drawing space of our render targets, so no
// rectangle is ever flipped. Angles are degrees; a positive angle turns
// counter-clockwise as seen on the page, and everything that belongs to a frame turns
// about the frame's centre.
//
// The functions keep no state and read no settings of their own: callers hand them
// the values (live settings in the preview, a snapshot in an export). Any thread.

namespace vellora::render {

// The coded values are the model's.
using model::CaptionPositioning;
using model::ImagePositioningType;
using model::PictureFittingType;
using model::PictureShapeType;
using model::PlacementType;

// Which point of a rectangle pointOfRotatedRect() turns.
enum class RectPoint : int { TopCentre = 0, BottomCentre = 1, BottomLeft = 2 };

// Bounds of any picture we resample, rotate or mask: larger requests (the original
// size of a huge picture, extreme scales or resolutions) are scaled down to them,
// proportions kept, instead of failing.
constexpr int kMaxPictureSide = 12000;
constexpr qint64 kMaxPicturePixels = qint64(64) * 1000 * 1000;

// The document-wide settings the frame geometry reads ("Document" area).
struct FrameSettings
{
    PictureShapeType shape = PictureShapeType::Rectangle;                 // `pictureShapeType`
    float cornerRadius = 9.0f;                                            // `cornerRadius`, points
    PictureFittingType fittingType = PictureFittingType::ScaleToFill;     // `pictureFittingType`
    float pictureScaling = 100;                                           // `pictureScaling`, percent (fixed scale)
    ImagePositioningType positioningType = ImagePositioningType::Centred; // `imagePositioningType`

    static FrameSettings fromDocument(const QVariantMap &document);
};

// The caption settings the caption box reads ("Captions" area).
struct CaptionBoxSettings
{
    CaptionPositioning positioning = CaptionPositioning::Below; // `positioning`
    float textFrameHeight = 45.0f;                              // `textFrameHeight`, points
    float textFrameOffset = 3.0f;                               // `textFrameOffset`, points

    static CaptionBoxSettings fromCaptions(const QVariantMap &captions);
};

// A page item's own placement of its picture (its `pageItemKey_…` values).
struct FramePlacement
{
    PlacementType placementType = PlacementType::Automatic;
    float offsetX = 0;           // manual: frame's left edge to the (turned) picture's left edge
    float offsetY = 0;           // manual: frame's top edge to the (turned) picture's top edge
    float scalePercent = 100;    // manual: percent of the picture's point size
    int angle = 0;               // manual: the picture's own turn in the frame, degrees
    int previousAngle = 0;       // manual: the angle before the last turn edit
    bool flipHorizontal = false; // mirror the picture (before it turns)

    bool isManual() const { return placementType == PlacementType::Manual; }
};

// --- angles and turns ---------------------------------------------------------

// sin and cos of an angle in degrees, exact for multiples of 90.
void sinCosDegrees(double degrees, double *sine, double *cosine);
// The turn by `degrees` (counter-clockwise on the page) about `centre`, as a transform
// of page coordinates.
QTransform rotationAboutPoint(double degrees, const QPointF &centre);
// The cairo angle (radians) of a page angle: y grows downward, so it changes sign.
double cairoRadiansForDegrees(double degrees);

// --- outlines -----------------------------------------------------------------

// The frame outline of a shape on `rect`. Shapes 0 and 5 start at the top-left corner
// and run clockwise on the page; 1 is a rounded rectangle, 2 cuts each corner with a
// straight line, 3 cuts a concave quarter circle centred on each corner, 4 is the
// inscribed ellipse. The corner size is clamped to half the shorter side and to 0 from
// below. Any other shape gives an empty path.
QPainterPath bezierPathWithShape(PictureShapeType shape, const QRectF &rect, double cornerRadius);
// The same with the corner size divided by `internalScale` (an outline drawn in
// picture units keeps its corners' size on the page); a scale of 0 or less keeps it.
QPainterPath bezierPathWithShapeConsideringInternalScale(PictureShapeType shape, const QRectF &rect,
                                                         double cornerRadius, double internalScale);
// `path` turned by `degrees` about the centre of `boxRect`.
QPainterPath rotatePath(const QPainterPath &path, double degrees, const QRectF &boxRect);
// Turns the drawing context by `degrees` about the centre of `pictureBox`. The caller
// saves the context before and restores it after.
void applyRotationAndTranslationForPictureBox(cairo_t *cr, const QRectF &pictureBox, double degrees);
// Adds the path to the context's current path (a subpath ending where it began is closed).
void appendPathToCairo(cairo_t *cr, const QPainterPath &path);

// --- turned rectangles --------------------------------------------------------

// (0, 0, w', h'): the size of the bounding box of `rect` turned by `degrees`.
QRectF rotatedRectByDegrees(double degrees, const QRectF &rect);
// A point of `rect` (top centre, bottom centre or bottom-left corner) turned by
// `degrees` about the centre of `boxRect`.
QPointF pointOfRotatedRect(const QRectF &rect, double degrees, RectPoint which, const QRectF &boxRect);

// --- automatic scale and position ---------------------------------------------

// The scale of a w × h picture in `rect` for a fitting type: fit and stretch the
// smaller ratio, fill the larger, fixed scale `pictureScaling` ÷ 100, anything else 1.
// A picture without width or height gives 1.
float automaticImageScaleForRect(const QRectF &rect, float imageWidth, float imageHeight,
                                 PictureFittingType fittingType, float pictureScaling);
// Offsets (from the frame's top-left) of a w × h scaled picture for a positioning
// type; only the frame's size counts. Negative when the picture is larger.
QPointF automaticImagePositioningForRect(const QRectF &rect, float scaledWidth, float scaledHeight,
                                         ImagePositioningType type);

// --- the picture-unit form (for drawing through an offscreen mask) -------------

// Internal scale s (page points per picture unit) and the crop box (0, 0, F ÷ s): the
// frame's size in picture units. `widthToUse` is the pixel width of the resampled
// picture. Either out-parameter may be null.
void computeInternalScalingAndCropBox(const QRectF &frame, float imageWidth, float imageHeight,
                                      const QSizeF &originalImageSize, int widthToUse, PlacementType placementType,
                                      PictureFittingType fittingType, float imageCustomScale, float pictureScaling,
                                      float *internalScaling, QRectF *cropBox);
// Where the (turned) picture lies in a mask of `maskSize`, y downward: its top-left
// corner at the offsets; the whole mask for automatic stretch to fill.
QRectF destinationImageRectForMaskSize(const QSizeF &maskSize, const QRectF &rotatedImageRect, float offsetX,
                                       float offsetY, PlacementType placementType, PictureFittingType fittingType);
// The angle a picture is drawn at in its frame: 0 for automatic placement (such
// pictures never turn in their frame); for manual placement the manual angle, with the
// offsets moved so that a picture turned from `previousAngle` keeps its centre.
double adjustOffsetsForManualRotationWithPlacementType(PlacementType placementType, int imageCustomAngle,
                                                       int imagePreviousAngle, float imageWidth, float imageHeight,
                                                       float internalScaling, float *imageCustomOffsetX,
                                                       float *imageCustomOffsetY);
// The picture turned by `degrees` about its centre on a canvas of its bounding box
// (null for angle 0: draw the picture itself). `rotatedRect` receives the bounding box
// in the picture's own units. Canvases beyond the bounds are made smaller.
void computeRotatedImageForAngle(double degrees, const QImage &source, float imageWidth, float imageHeight,
                                 QRectF *rotatedRect, QImage *rotatedImage);
// Whether the picture carries an alpha channel.
bool imageHasAlpha(const QImage &image);

// --- polaroid and caption -----------------------------------------------------

// Height of the polaroid strip: a fifth of one row's frame height, also for frames
// spanning `vertSpan` further rows.
float polaroidStripHeight(const QRectF &pictureBox, int vertSpan, float verticalGutter);
// The picture area of a polaroid frame: the frame without the strip at its bottom.
QRectF polaroidInnerRectFromPictureBoxRect(const QRectF &pictureBox, int vertSpan, float verticalGutter);
// The caption box of a frame: as wide as the frame, `textFrameHeight` high, centred on
// an anchor above the frame, at its centre, or below it (moved by `textFrameOffset`),
// turned with the frame about the frame's centre. The box itself is returned unturned;
// the text drawing turns it by the frame angle. Unknown positionings count as below.
QRectF textBoxRectForCaption(const QRectF &pictureBox, int angle, const CaptionBoxSettings &settings);

// --- the picture in its frame -------------------------------------------------

// Where a picture lands in its frame, in page coordinates of the unturned frame (the
// frame's own turn comes on top, about the frame's centre).
struct PictureLayout
{
    QRectF frame;            // the picture area (without a polaroid strip)
    QRectF pictureRect;      // the picture before its own turn; empty: nothing to draw
    double pictureAngle = 0; // its own turn about pictureRect's centre (manual placement)
    bool flipped = false;    // mirrored about its vertical axis before it turns
    QRectF boundingRect;     // the turned picture's bounding box

    bool isEmpty() const { return pictureRect.isEmpty(); }
    // Maps the picture's own coordinates (0, 0)-(size) onto the page (flip and turn
    // included, the frame's turn not).
    QTransform pictureTransform(const QSizeF &sourceSize) const;
    // The part of the picture, in its own coordinates of `sourceSize`, that shows in the
    // frame: what to keep before resampling. Empty when nothing shows.
    QRectF visibleSourceRect(const QSizeF &sourceSize) const;
};

// The picture of `picturePoints` (its size in points) in `frame`: automatic placement
// by the fitting and positioning settings (stretch to fill takes the whole frame);
// manual placement at `scalePercent` of the point size, whatever the fitting, its
// bounding box at the offsets, turned and mirrored as the item says.
PictureLayout placePictureInFrame(const QRectF &frame, const QSizeF &picturePoints, const FrameSettings &settings,
                                  const FramePlacement &placement);
// Sets the context so that a picture surface of `pixelSize` drawn at (0, 0) lands as
// the layout says. Call after applyRotationAndTranslationForPictureBox().
void applyPictureTransform(cairo_t *cr, const PictureLayout &layout, const QSize &pixelSize);

// What to decode for a layout: only the part of the picture that shows, at the size
// it is drawn at `dpi` (never above its own pixels, within the bounds).
struct PictureDecodePlan
{
    QRect sourceRect; // the part kept, in the picture's own pixels
    QSize pixels;     // the size that part is resampled to

    bool isEmpty() const { return sourceRect.isEmpty() || pixels.isEmpty(); }
};
PictureDecodePlan decodePlanForLayout(const PictureLayout &layout, const QSize &sourcePixels, double dpi);
// Sets the context so that a surface decoded by `plan` (of plan.pixels, covering
// plan.sourceRect of a picture of `sourcePixels`) drawn at (0, 0) lands as the layout says.
void applyPictureTransform(cairo_t *cr, const PictureLayout &layout, const QSize &sourcePixels,
                           const PictureDecodePlan &plan);

// Pixels to resample a picture to for `drawnPoints` at `dpi`: rounded up, never above
// `sourcePixels` when that is given, and within kMaxPictureSide and kMaxPicturePixels
// (proportions kept). Empty when there is nothing to draw.
QSize resamplingPixelSize(const QSizeF &drawnPoints, double dpi, const QSize &sourcePixels = {});
// A pixel size within the bounds above, proportions kept; at least 1 × 1 for a
// positive size, empty for anything else.
QSize boundedPixelSize(double width, double height);

} // namespace vellora::render
