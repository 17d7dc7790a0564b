/*
 * Checks when a render context may be drawn on, and how stored integers become output types and
 * the zoom becomes a guide line width.
 */
#include "render/RenderContext.h"

#include <gtest/gtest.h>

using namespace vellora::render;

TEST(RenderContext, DrawsOnlyIntoAnOpenPage)
{
    RenderContext context;
    EXPECT_FALSE(context.canDraw());
    EXPECT_EQ(context.cr(), nullptr);
    context.target = vellora::platform::RenderTarget::createPdfInMemory(QSizeF(100, 100));
    ASSERT_TRUE(context.target);
    EXPECT_FALSE(context.canDraw()) << "no page begun";
    // Having a target is not enough: drawing becomes possible with beginPage and stops again at
    // finish.
    context.target->beginPage();
    EXPECT_TRUE(context.canDraw());
    context.target->finish();
    EXPECT_FALSE(context.canDraw());
}

TEST(RenderContext, StoredOutputTypesAndGuideWidths)
{
    const std::pair<int, bool> types[] = {{0, true},   {1, true},  {2, true},   {3, true},
                                          {100, true}, {4, false}, {-1, false}, {99, false}};
    for (const auto &[value, known] : types) {
        OutputType type = OutputType::Preview;
        EXPECT_EQ(outputTypeFromInt(value, &type), known) << value;
        if (known) {
            EXPECT_EQ(int(type), value);
        }
    }
    // The width is 1 / zoom, so zoom 2 gives 0.5 and the guide stays equally thin on screen; a
    // zoom of zero or less falls back to 1.0.
    const std::pair<double, double> widths[] = {{2.0, 0.5}, {0.5, 2.0}, {1.0, 1.0}, {0.0, 1.0}, {-3.0, 1.0}};
    for (const auto &[zoom, width] : widths) {
        RenderContext context;
        context.zoom = zoom;
        EXPECT_EQ(context.guideLineWidth(), width) << zoom;
    }
}
