// The geometry of the preview's marks: the drop zone, the auto-flow order and its arrows.
#include "workspace/PreviewMarks.h"

#include "model/PageModel.h"
#include "model/keys/PageKeys.h"
#include "platform/RectString.h"

#include <gtest/gtest.h>

namespace vellora::workspace {
namespace {

namespace item = model::keys::pageItem;

// The side is the shorter side of the area less 20, at most 70, and there is no zone unless more
// than 8 remain. So 60 × 40 gives 40 − 20 = 20, 30 × 28 leaves exactly 8 and gives none, and 200 ×
// 150 would give 130 and is cut to 70.
TEST(PreviewMarks, TheDropZoneLeavesAMarginAndIsAtMost70Points)
{
    struct Case
    {
        QRectF area;
        double side; // 0: none
        double symbol;
    };
    const Case cases[] = {
        {QRectF(10, 10, 60, 40), 20, 13.6},
        {QRectF(0, 0, 30, 28), 0, 0},  // 8 points left: nothing
        {QRectF(0, 0, 29, 40), 9, 10}, // just above 8
        {QRectF(5, 5, 200, 150), 70, 34},
    };
    for (const Case &c : cases) {
        const QRectF square = dropZoneSquare(c.area);
        if (c.side == 0) {
            EXPECT_TRUE(square.isEmpty()) << c.area.width() << " x " << c.area.height();
            continue;
        }
        EXPECT_DOUBLE_EQ(square.width(), c.side);
        EXPECT_DOUBLE_EQ(square.height(), c.side);
        EXPECT_EQ(square.center(), c.area.center());
        // The symbol does not simply scale with the square: sides of 9, 20 and 70 give 10, 13.6
        // and 34.
        EXPECT_NEAR(dropZoneSymbolSide(square.width()), c.symbol, 1e-9);
    }
}

TEST(PreviewMarks, FlowLinksJoinTheAutoFlowCellsInOrderPassingOverOthers)
{
    // Row 0: a picture, a skipped cell, an empty auto-flow cell, an embedded picture;
    // row 1: an empty cell.
    const int types[2][4] = {{0, 1, 2, 4}, {2, 3, 3, 3}};
    QVariantMap page;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            page.insert(
                model::pageItemKey(r, c),
                QVariantMap{{item::itemType, types[r][c]},
                            {item::pictureBoxRect, platform::stringFromRect(QRectF(c * 100, r * 100, 80, 60))}});
    // Types 0 and 2 take part; 1, 3 and 4 are passed over. A cell's centre is (column × 100 + 40,
    // row × 100 + 30), so the three cells in the flow give two segments, the second leading from
    // row 0 down to row 1.
    const std::vector<QLineF> segments = flowLinkSegments(page, 2, 4);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0], QLineF(QPointF(40, 30), QPointF(240, 30)));
    EXPECT_EQ(segments[1], QLineF(QPointF(240, 30), QPointF(40, 130)));
}

TEST(PreviewMarks, AnArrowStops17PointsShortAndItsHeadTouchesTheEnd)
{
    const LinkArrow arrow = linkArrow(QLineF(QPointF(0, 0), QPointF(100, 0)));
    // Both ends are cut by 17, so the line of 100 keeps a shaft from 17 to 83.
    EXPECT_EQ(arrow.shaft, QLineF(QPointF(17, 0), QPointF(83, 0)));
    ASSERT_EQ(arrow.head.size(), 3);
    EXPECT_EQ(arrow.head[0], QPointF(100, 0));
    EXPECT_NEAR(arrow.head[1].x(), 83, 1e-9);
    // The head's base is 14 wide where the shaft ends. Taking the absolute value leaves open which
    // of the two corners comes first.
    EXPECT_NEAR(std::abs(arrow.head[1].y() - arrow.head[2].y()), 14, 1e-9);
    // A line without length has no direction to point in, so it gets no head.
    EXPECT_TRUE(linkArrow(QLineF(QPointF(5, 5), QPointF(5, 5))).head.isEmpty());
}

} // namespace
} // namespace vellora::workspace
