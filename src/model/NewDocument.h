#pragma once

namespace vellora::model {

// The splash's templates, by the index of their buttons: even portrait, odd landscape.
enum SplashTemplate : int {
    ClassicPortrait = 0,
    ClassicLandscape = 1,
    MosaicPortrait = 2,
    MosaicLandscape = 3,
    CollagePortrait = 4,
    CollageLandscape = 5,
    CustomPortrait = 6,
    CustomLandscape = 7,
};

// What the splash hands over when Create is pressed. The page size, page type and
// layout preset are read from the preferences, where the splash keeps them.
struct SplashChoices
{
    int pageCount = 1; // the "# Pages" field; below 2 counts as 1
    int templateIndex = ClassicPortrait;
    bool addCaptionFrames = true; // the "Caption Frames" box (Custom templates only)
};

struct GridSize
{
    int rows = 4;
    int columns = 3;
    bool operator==(const GridSize &) const = default;
};

// Rows × columns of the Custom layout's preset; 4 × 3 for every index without one.
GridSize layoutPresetGrid(int presetIndex);

struct FrameSize
{
    float width = 0;
    float height = 0;
};

// The picture frames that fill the page's content area with the grid, 10 points apart,
// each side at least 10 points; with caption frames each row also holds its caption
// frame and offset, as far as they lie outside the picture. Computed in single precision, as the settings store
// lengths.
FrameSize fittedFrameSize(float pageWidth, float pageHeight, float leftMargin, float rightMargin, float topMargin,
                          float bottomMargin, GridSize grid, bool captionFrames, float captionFrameHeight,
                          float captionFrameOffset);

} // namespace vellora::model
