#include "platform/DecodeThreads.h"

#include <gtest/gtest.h>

#include <optional>
#include <vips/vips8>

using namespace vellora::platform;

namespace {

// The thread count an image's pipeline would run on; 0 when it carries none.
int carriedThreads(const vips::VImage &image)
{
    return vips_image_get_concurrency(image.get_image(), 0);
}

} // namespace

TEST(DecodeThreads, GuardsMarkEachPictureAndLeaveTheProcessSettingAlone)
{
    const vips::VImage picture = vips::VImage::black(8, 8);
    const int processThreads = vips_concurrency_get();
    EXPECT_EQ(carriedThreads(withPictureDecodeThreads(picture)), 0);
    EXPECT_EQ(carriedThreads(withPictureDecodeThreads(picture, true)), 1);
    {
        std::optional<SingleThreadedPictureDecoding> outer(std::in_place);
        {
            const SingleThreadedPictureDecoding inner;
            // Other threads compute pictures meanwhile: the setting they all read stays.
            EXPECT_EQ(vips_concurrency_get(), processThreads);
            EXPECT_EQ(carriedThreads(withPictureDecodeThreads(picture)), 1);
        }
        EXPECT_EQ(carriedThreads(withPictureDecodeThreads(picture)), 1) << "one guard still lives";
        // What is made from a marked picture keeps the mark.
        EXPECT_EQ(carriedThreads(withPictureDecodeThreads(picture).invert()), 1);
        outer.reset();
    }
    EXPECT_EQ(vips_concurrency_get(), processThreads);
    EXPECT_EQ(carriedThreads(withPictureDecodeThreads(picture)), 0);
    EXPECT_EQ(carriedThreads(picture), 0) << "the image given is never changed";
}
