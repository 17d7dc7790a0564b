#include "render/FrameGeometry.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace vellora::render;
namespace model = vellora::model;

namespace {

constexpr double kTolerance = 1e-3;

void expectRect(const QRectF &actual, const QRectF &expected, const std::string &what)
{
    EXPECT_NEAR(actual.x(), expected.x(), kTolerance) << what;
    EXPECT_NEAR(actual.y(), expected.y(), kTolerance) << what;
    EXPECT_NEAR(actual.width(), expected.width(), kTolerance) << what;
    EXPECT_NEAR(actual.height(), expected.height(), kTolerance) << what;
}

} // namespace

TEST(FrameGeometry, TurnsCounterClockwiseOnThePage)
{
    // y grows downward: a point below the centre goes to its right when turned by +90.
    const QTransform t = rotationAboutPoint(90, QPointF(100, 100));
    const QPointF below = t.map(QPointF(100, 150));
    EXPECT_NEAR(below.x(), 150, kTolerance);
    EXPECT_NEAR(below.y(), 100, kTolerance);
    const QPointF right = t.map(QPointF(150, 100));
    EXPECT_NEAR(right.x(), 100, kTolerance);
    EXPECT_NEAR(right.y(), 50, kTolerance) << "the right side goes up";
    // Quarter turns are exact, so sizes stay whole.
    double s, c;
    sinCosDegrees(-270, &s, &c);
    EXPECT_EQ(s, 1.0);
    EXPECT_EQ(c, 0.0);
}

TEST(FrameGeometry, AutomaticScaleForEveryFitting)
{
    const QRectF frame(10, 20, 200, 100);
    const std::tuple<int, float, float> cases[] = {
        {int(PictureFittingType::OriginalSize), 100, 1.0f}, {int(PictureFittingType::ScaleToFit), 100, 0.25f},
        {int(PictureFittingType::ScaleToFill), 100, 0.5f},  {int(PictureFittingType::StretchToFill), 100, 0.25f},
        {int(PictureFittingType::FixedScale), 50, 0.5f},    {9, 100, 1.0f},
    };
    for (const auto &[fitting, scaling, expected] : cases)
        EXPECT_FLOAT_EQ(
            automaticImageScaleForRect(frame, 400, 400, model::fromInt<PictureFittingType>(fitting), scaling), expected)
            << fitting;
    // A picture without size cannot be scaled: 1, never infinity.
    EXPECT_EQ(automaticImageScaleForRect(frame, 0, 400, PictureFittingType::ScaleToFit, 100), 1.0f);
    EXPECT_EQ(automaticImageScaleForRect(frame, 400, -1, PictureFittingType::ScaleToFill, 100), 1.0f);
}

TEST(FrameGeometry, AutomaticPositionsOfAWiderPicture)
{
    // A 300 × 40 picture in a 200 × 100 frame: x spare −100, y spare 60.
    const QRectF frame(500, 500, 200, 100);
    const std::tuple<int, double, double> cases[] = {
        {0, -50, 30}, {1, 0, 30},   {2, -100, 30}, {3, -50, 0},   {4, 0, 0},
        {5, -100, 0}, {6, -50, 60}, {7, 0, 60},    {8, -100, 60}, {42, 0, 0},
    };
    for (const auto &[type, x, y] : cases) {
        const QPointF offset =
            automaticImagePositioningForRect(frame, 300, 40, model::fromInt<ImagePositioningType>(type));
        EXPECT_DOUBLE_EQ(offset.x(), x) << type;
        EXPECT_DOUBLE_EQ(offset.y(), y) << type;
    }
}

TEST(FrameGeometry, RotatedBoundingSizes)
{
    expectRect(rotatedRectByDegrees(90, QRectF(5, 5, 100, 50)), QRectF(0, 0, 50, 100), "90");
    expectRect(rotatedRectByDegrees(45, QRectF(0, 0, 100, 50)), QRectF(0, 0, 106.066, 106.066), "45");
    expectRect(rotatedRectByDegrees(-180, QRectF(0, 0, 100, 50)), QRectF(0, 0, 100, 50), "-180");
    expectRect(rotatedRectByDegrees(0, QRectF(0, 0, 100, 50)), QRectF(0, 0, 100, 50), "0");
}

TEST(FrameGeometry, ManualRotationKeepsThePictureCentre)
{
    float x = 10, y = 20;
    EXPECT_EQ(adjustOffsetsForManualRotationWithPlacementType(PlacementType::Manual, 90, 0, 200, 100, 1.0f, &x, &y),
              90.0);
    EXPECT_FLOAT_EQ(x, 60);
    EXPECT_FLOAT_EQ(y, -30);
    // No change when the angle did not change; automatic pictures never turn.
    x = 10, y = 20;
    EXPECT_EQ(adjustOffsetsForManualRotationWithPlacementType(PlacementType::Manual, 30, 30, 200, 100, 1.0f, &x, &y),
              30.0);
    EXPECT_FLOAT_EQ(x, 10);
    EXPECT_EQ(adjustOffsetsForManualRotationWithPlacementType(PlacementType::Automatic, 90, 0, 200, 100, 1.0f, &x, &y),
              0.0);
    EXPECT_FLOAT_EQ(x, 10);
    EXPECT_FLOAT_EQ(y, 20);
}

TEST(FrameGeometry, PolaroidStripIsAFifthOfOneRow)
{
    expectRect(polaroidInnerRectFromPictureBoxRect(QRectF(10, 20, 150, 100), 0, 20), QRectF(10, 20, 150, 80),
               "one row");
    EXPECT_FLOAT_EQ(polaroidStripHeight(QRectF(10, 20, 150, 220), 1, 20), 20);
    expectRect(polaroidInnerRectFromPictureBoxRect(QRectF(10, 20, 150, 220), 1, 20), QRectF(10, 20, 150, 200),
               "spanning a second row");
}

TEST(FrameGeometry, CaptionBoxesAboveOverAndBelow)
{
    const QRectF frame(100, 100, 200, 150);
    CaptionBoxSettings settings;
    settings.textFrameHeight = 30;
    settings.textFrameOffset = 10;
    const std::pair<int, QRectF> cases[] = {
        {int(CaptionPositioning::Above), QRectF(100, 60, 200, 30)},
        {int(CaptionPositioning::Over), QRectF(100, 170, 200, 30)},
        {int(CaptionPositioning::Below), QRectF(100, 260, 200, 30)},
    };
    for (const auto &[positioning, expected] : cases) {
        settings.positioning = model::fromInt<CaptionPositioning>(positioning);
        expectRect(textBoxRectForCaption(frame, 0, settings), expected, "positioning " + std::to_string(positioning));
    }
    // A frame turned half round carries its caption from below to the same distance above.
    settings.positioning = CaptionPositioning::Below;
    expectRect(textBoxRectForCaption(frame, 180, settings), QRectF(100, 60, 200, 30), "below at 180");
    // A quarter turn (counter-clockwise) carries the caption below to the frame's right.
    expectRect(textBoxRectForCaption(frame, 90, settings), QRectF(200, 160, 200, 30), "below at 90");
}

TEST(FrameGeometry, PointsOfATurnedRectangle)
{
    const QRectF box(0, 0, 100, 100);
    const QRectF rect(25, 25, 50, 50);
    const QPointF top = pointOfRotatedRect(rect, 90, RectPoint::TopCentre, box);
    EXPECT_NEAR(top.x(), 25, kTolerance) << "the top goes left";
    EXPECT_NEAR(top.y(), 50, kTolerance);
    const QPointF corner = pointOfRotatedRect(rect, 0, RectPoint::BottomLeft, box);
    EXPECT_EQ(corner, QPointF(25, 75));
}

TEST(FrameGeometry, OutlineProbesOfEveryShape)
{
    // Corner radius 20 on (50, 50, 200, 100); probes along the top-left corner's diagonal
    // and at the centre. Expected: inside the outline or not.
    const QRectF rect(50, 50, 200, 100);
    const QPointF probes[] = {{52, 52}, {58, 58}, {62, 62}, {66, 66}, {150, 100}, {150, 52}};
    const std::pair<int, std::array<bool, 6>> cases[] = {
        {0, {true, true, true, true, true, true}},       {1, {false, true, true, true, true, true}},
        {2, {false, false, true, true, true, true}},     {3, {false, false, false, true, true, true}},
        {4, {false, false, false, false, true, true}},   {5, {true, true, true, true, true, true}},
        {6, {false, false, false, false, false, false}},
    };
    for (const auto &[shape, inside] : cases) {
        const QPainterPath path = bezierPathWithShape(model::fromInt<PictureShapeType>(shape), rect, 20);
        for (size_t i = 0; i < std::size(probes); ++i)
            EXPECT_EQ(path.contains(probes[i]), inside[i]) << "shape " << shape << " probe " << i;
    }
    EXPECT_TRUE(bezierPathWithShape(model::fromInt<PictureShapeType>(6), rect, 20).isEmpty());
}

TEST(FrameGeometry, OutlineEdgeCases)
{
    // The rectangle starts at the top-left corner and runs clockwise on the page.
    const QPainterPath rectangle = bezierPathWithShape(PictureShapeType::Rectangle, QRectF(10, 20, 30, 40), 5);
    ASSERT_GE(rectangle.elementCount(), 4);
    EXPECT_EQ(QPointF(rectangle.elementAt(0)), QPointF(10, 20));
    EXPECT_EQ(QPointF(rectangle.elementAt(1)), QPointF(40, 20));
    EXPECT_EQ(QPointF(rectangle.elementAt(2)), QPointF(40, 60));
    // Corner radius 0: the bevelled outline is the plain rectangle.
    const QPainterPath bevel = bezierPathWithShape(PictureShapeType::Bevelled, QRectF(10, 20, 30, 40), 0);
    EXPECT_EQ(bevel.boundingRect(), QRectF(10, 20, 30, 40));
    EXPECT_TRUE(bevel.contains(QPointF(10.5, 20.5)));
    // A corner larger than the frame is held to half its shorter side: the outline
    // stays simple (its centre is inside).
    for (int shape : {1, 2, 3}) {
        const QPainterPath big =
            bezierPathWithShape(model::fromInt<PictureShapeType>(shape), QRectF(0, 0, 40, 20), 500);
        EXPECT_TRUE(big.contains(QPointF(20, 10))) << shape;
        EXPECT_LE(big.boundingRect().width(), 40.001) << shape;
    }
    // The mask outline's corner is divided by the internal scale.
    const QPainterPath scaled =
        bezierPathWithShapeConsideringInternalScale(PictureShapeType::Bevelled, QRectF(0, 0, 100, 100), 20, 2);
    EXPECT_TRUE(scaled.contains(QPointF(7, 7))) << "corner 10 cuts less than 20 would";
    EXPECT_FALSE(bezierPathWithShape(PictureShapeType::Bevelled, QRectF(0, 0, 100, 100), 20).contains(QPointF(7, 7)));
}

TEST(FrameGeometry, TurningAPathAboutTheFrameCentre)
{
    const QRectF frame(100, 100, 200, 40);
    const QPainterPath turned = rotatePath(bezierPathWithShape(PictureShapeType::Rectangle, frame, 0), 90, frame);
    expectRect(turned.boundingRect(), QRectF(180, 20, 40, 200), "turned bounds");
}

TEST(FrameGeometry, PictureRectanglesForFittingsAndPositions)
{
    // A 400 × 200 point picture in a 200 × 200 frame at (100, 50).
    const QRectF frame(100, 50, 200, 200);
    const QSizeF picture(400, 200);
    struct Case
    {
        int fitting;
        int positioning;
        QRectF expected;
    };
    const Case cases[] = {
        {0, 0, QRectF(0, 50, 400, 200)},    // original size, centred: overflows both sides
        {0, 4, QRectF(100, 50, 400, 200)},  // original size, top left
        {0, 8, QRectF(-100, 50, 400, 200)}, // original size, bottom right
        {1, 0, QRectF(100, 100, 200, 100)}, // fit, centred
        {1, 3, QRectF(100, 50, 200, 100)},  // fit, top
        {1, 6, QRectF(100, 150, 200, 100)}, // fit, bottom
        {2, 0, QRectF(0, 50, 400, 200)},    // fill, centred: cropped left and right
        {2, 1, QRectF(100, 50, 400, 200)},  // fill, centre left
        {2, 2, QRectF(-100, 50, 400, 200)}, // fill, centre right
        {3, 0, QRectF(100, 50, 200, 200)},  // stretch: the whole frame
        {3, 8, QRectF(100, 50, 200, 200)},  // stretch ignores positioning
        {4, 0, QRectF(150, 125, 100, 50)},  // fixed 25 %, centred
        {4, 7, QRectF(100, 200, 100, 50)},  // fixed 25 %, bottom left
    };
    FramePlacement automatic;
    for (const Case &c : cases) {
        FrameSettings settings;
        settings.fittingType = model::fromInt<PictureFittingType>(c.fitting);
        settings.positioningType = model::fromInt<ImagePositioningType>(c.positioning);
        settings.pictureScaling = 25;
        const PictureLayout layout = placePictureInFrame(frame, picture, settings, automatic);
        const std::string what = "fitting " + std::to_string(c.fitting) + " pos " + std::to_string(c.positioning);
        expectRect(layout.pictureRect, c.expected, what);
        EXPECT_EQ(layout.pictureAngle, 0) << what;
        EXPECT_FALSE(layout.flipped) << what;
    }
}

TEST(FrameGeometry, ManualPlacementOffsetsScaleAngleAndFlip)
{
    const QRectF frame(100, 50, 200, 200);
    FrameSettings settings;
    settings.fittingType = PictureFittingType::OriginalSize; // manual ignores the fitting
    FramePlacement manual;
    manual.placementType = PlacementType::Manual;
    manual.offsetX = -20;
    manual.offsetY = 30;
    manual.scalePercent = 50;
    PictureLayout layout = placePictureInFrame(frame, QSizeF(400, 200), settings, manual);
    expectRect(layout.pictureRect, QRectF(80, 80, 200, 100), "50 % at the offsets");

    // A quarter turn from 0: the turned box keeps the old centre.
    manual.angle = 90;
    manual.previousAngle = 0;
    manual.flipHorizontal = true;
    layout = placePictureInFrame(frame, QSizeF(400, 200), settings, manual);
    expectRect(layout.pictureRect, QRectF(80, 80, 200, 100), "same centre after the turn");
    expectRect(layout.boundingRect, QRectF(130, 30, 100, 200), "turned bounds");
    EXPECT_EQ(layout.pictureAngle, 90);
    EXPECT_TRUE(layout.flipped);

    // The picture's own corners: flipped, so its top-left pixel goes to the top-right
    // corner before the turn; the counter-clockwise quarter turn then brings that corner
    // to the top-left of the turned box.
    const QPointF topLeftPixel = layout.pictureTransform(QSizeF(40, 20)).map(QPointF(0, 0));
    EXPECT_NEAR(topLeftPixel.x(), 130, kTolerance);
    EXPECT_NEAR(topLeftPixel.y(), 30, kTolerance);

    // A zero or negative scale places nothing.
    manual.scalePercent = 0;
    EXPECT_TRUE(placePictureInFrame(frame, QSizeF(400, 200), settings, manual).isEmpty());
}

TEST(FrameGeometry, VisiblePartOfAFilledPicture)
{
    // Fill, centred: a 400 × 200 picture in a 200 × 200 frame shows its middle half.
    FrameSettings settings;
    settings.fittingType = PictureFittingType::ScaleToFill;
    const PictureLayout layout = placePictureInFrame(QRectF(0, 0, 200, 200), QSizeF(400, 200), settings, {});
    expectRect(layout.visibleSourceRect(QSizeF(4000, 2000)), QRectF(1000, 0, 2000, 2000), "middle half");
    // Fit shows all of it.
    settings.fittingType = PictureFittingType::ScaleToFit;
    const PictureLayout fit = placePictureInFrame(QRectF(0, 0, 200, 200), QSizeF(400, 200), settings, {});
    expectRect(fit.visibleSourceRect(QSizeF(4000, 2000)), QRectF(0, 0, 4000, 2000), "all");
}

TEST(FrameGeometry, PictureUnitFormMatchesTheDrawnSize)
{
    // Fit at 300 dpi: the resampled picture is P pixels wide and the internal scale maps
    // it back onto its drawn size in points.
    const QRectF frame(0, 0, 200, 100);
    const float scale = automaticImageScaleForRect(frame, 400, 400, PictureFittingType::ScaleToFit, 100);
    const QSize pixels = resamplingPixelSize(QSizeF(400 * scale, 400 * scale), 300);
    EXPECT_EQ(pixels, QSize(417, 417)); // ceil(100 × 300 / 72)
    float internal = 0;
    QRectF crop;
    computeInternalScalingAndCropBox(frame, pixels.width(), pixels.height(), QSizeF(400, 400), pixels.width(),
                                     PlacementType::Automatic, PictureFittingType::ScaleToFit, 100, 100, &internal,
                                     &crop);
    EXPECT_NEAR(pixels.width() * internal, 100, 0.01);
    EXPECT_NEAR(crop.width() * internal, 200, 0.01);
    // Manual: percent of the original point size.
    computeInternalScalingAndCropBox(frame, 1000, 1000, QSizeF(400, 400), 1000, PlacementType::Manual,
                                     PictureFittingType::ScaleToFit, 50, 100, &internal, nullptr);
    EXPECT_NEAR(1000 * internal, 200, 0.01);
    // The destination in the mask: at the offsets, or the whole mask for automatic stretch.
    expectRect(destinationImageRectForMaskSize(QSizeF(50, 60), QRectF(0, 0, 10, 20), 3, 4, PlacementType::Automatic,
                                               PictureFittingType::ScaleToFit),
               QRectF(3, 4, 10, 20), "offsets");
    expectRect(destinationImageRectForMaskSize(QSizeF(50, 60), QRectF(0, 0, 10, 20), 3, 4, PlacementType::Automatic,
                                               PictureFittingType::StretchToFill),
               QRectF(0, 0, 50, 60), "stretch");
    expectRect(destinationImageRectForMaskSize(QSizeF(50, 60), QRectF(0, 0, 10, 20), 3, 4, PlacementType::Manual,
                                               PictureFittingType::StretchToFill),
               QRectF(3, 4, 10, 20), "manual stretch keeps proportions");
}

TEST(FrameGeometry, HugePixelRequestsAreBounded)
{
    // Original size of a huge picture at a high resolution.
    const QSize huge = resamplingPixelSize(QSizeF(14400, 7200), 2400);
    EXPECT_LE(huge.width(), kMaxPictureSide);
    EXPECT_GT(huge.width(), 10000);
    EXPECT_NEAR(double(huge.width()) / huge.height(), 2.0, 0.01);
    EXPECT_LE(qint64(huge.width()) * huge.height(), kMaxPicturePixels + 2 * kMaxPictureSide);
    // A square request hits the pixel bound before the side bound.
    const QSize square = boundedPixelSize(11000, 11000);
    EXPECT_LE(qint64(square.width()) * square.height(), kMaxPicturePixels + 2 * 11000);
    // Never above the picture's own pixels; nothing for nonsense.
    EXPECT_EQ(resamplingPixelSize(QSizeF(720, 360), 300, QSize(1000, 500)), QSize(1000, 500));
    EXPECT_TRUE(resamplingPixelSize(QSizeF(100, 100), 0).isEmpty());
    EXPECT_TRUE(boundedPixelSize(std::nan(""), 10).isEmpty());
    EXPECT_TRUE(boundedPixelSize(1e300, 1e300).width() <= kMaxPictureSide);
    EXPECT_EQ(boundedPixelSize(0.2, 0.2), QSize(1, 1));
    // Turning a picture never makes a canvas beyond the bounds.
    QImage source(3000, 100, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::red);
    QRectF rotated;
    QImage turned;
    computeRotatedImageForAngle(45, source, 3000, 100, &rotated, &turned);
    EXPECT_FALSE(turned.isNull());
    EXPECT_NEAR(rotated.width(), 2192.0, 1.0);
    computeRotatedImageForAngle(0, source, 3000, 100, &rotated, &turned);
    EXPECT_TRUE(turned.isNull()) << "angle 0 draws the picture itself";
}
