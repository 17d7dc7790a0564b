// Where the drop banner and the placement display stand in the view, and the size of the
// next file's thumbnail.
#include "workspace/PlacementDisplay.h"
#include "workspace/EmbedPlacement.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vellora::testing {
namespace {

namespace display = workspace::placement_display;

// The banner is the text plus 28 in width and 20 in height, and ends 20 above the foot: 600 - 20 -
// 60 = 520. Centring gives (800 - 328) / 2 = 236, to which a scrolled view adds its own origin. At
// width 200 centring would give -94, so the left limit of 10 holds and the banner runs out on the
// right.
TEST(PlacementDisplay, TheBannerStandsAboveTheFootCentredAndTenPointsInsideTheSides)
{
    const struct
    {
        const char *what;
        QRectF visible;
        QSizeF text;
        QRectF expected;
    } cases[] = {
        {"centred", {0, 0, 800, 600}, {300, 40}, {236, 520, 328, 60}},
        {"scrolled", {100, 50, 800, 600}, {300, 40}, {336, 570, 328, 60}},
        {"just fits", {0, 0, 408, 600}, {360, 40}, {10, 520, 388, 60}},
        {"narrow view: left limit wins", {0, 0, 200, 600}, {360, 40}, {10, 520, 388, 60}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(display::bannerRect(c.visible, c.text), c.expected) << c.what;
}

TEST(PlacementDisplay, TheHudFollowsThePointerAndStaysInsideThePage)
{
    const QRectF border(4, 4, 600, 400); // right 604, bottom 404
    const struct
    {
        const char *what;
        QPointF pointer;
        // Only the top-left corner is listed, as the size is the same in each case. It lies 16
        // right of and 20 below the pointer until an edge stops it. Each axis is limited on its
        // own: at x 500 the display would start at 516 but is held at 284, while y stays 120.
        QPointF expected;
    } cases[] = {
        {"below right of the pointer", {100, 100}, {116, 120}},
        {"near the right edge", {500, 100}, {284, 120}},
        {"near the bottom", {100, 380}, {116, 332}},
        {"in the corner", {600, 400}, {284, 332}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(display::hudRect(c.pointer, border), QRectF(c.expected, display::kHudSize)) << c.what;
    // A page smaller than the display: its top-left corner wins.
    EXPECT_EQ(display::hudRect({50, 50}, QRectF(4, 4, 200, 50)).topLeft(), QPointF(4, 4));
}

TEST(PlacementDisplay, ThumbnailsAreScaledDownOnlyAndAnUnreadableFileGivesNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        QSize picture;
        QSize maximum;
        // The sides keep their ratio, but neither may vanish: 30 x 3000 into 64 x 64 gives a width
        // of 0.64, expected as 1.
        QSize expected;
    } cases[] = {
        {{4000, 3000}, {200, 200}, {200, 150}},
        {{120, 90}, {200, 200}, {120, 90}},
        {{30, 3000}, {64, 64}, {1, 64}},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QStringLiteral("p%1x%2.jpg").arg(c.picture.width()).arg(c.picture.height()));
        QImage picture(c.picture, QImage::Format_RGB32);
        // A new QImage has undefined pixels until it is filled.
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(path, "JPG", 50));
        EXPECT_EQ(workspace::placementThumbnail(path, c.maximum).size(), c.expected) << c.picture.width();
    }
    // The name ends in .jpg but the content is text, so the extension alone must not yield a
    // thumbnail.
    const QString text = dir.filePath(QStringLiteral("not-a-picture.jpg"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no picture here");
    // Closing writes out the buffered text before the file is read through its path.
    file.close();
    EXPECT_TRUE(workspace::placementThumbnail(text, {64, 64}).isNull());
    EXPECT_TRUE(workspace::placementThumbnail(dir.filePath(QStringLiteral("missing.jpg")), {64, 64}).isNull());
}

} // namespace
} // namespace vellora::testing
