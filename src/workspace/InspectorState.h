#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QVariantList>
#include <functional>

namespace vellora::workspace {

// The small symbols the inspector's labels and buttons show (bundled icons).
enum class InspectorMark {
    None,
    Skip,
    Unskip,
    Replace,
    Place,
    Embedded,
    AutoFlow,
    Manual,
    Automatic,
    Editable,
};

// Accent: the button colour; Muted: italic, secondary text colour; Mixed: italic accent.
enum class LabelStyle { Accent, Muted, Mixed };

struct StyledLabel
{
    QString text;
    LabelStyle style = LabelStyle::Accent;
    InspectorMark mark = InspectorMark::None; // drawn before the text
    bool operator==(const StyledLabel &) const = default;
};

// One of the three type pull-downs: its label, enabling and which of its two items is
// ticked (0: none).
struct PullDownState
{
    bool enabled = false;
    StyledLabel label;
    int tickedItem = 0;
};

// What the image information button offers for the selection.
enum class ImageInfoStatus { DisableAll, NoSelection, MultipleSelection, EmptyFrame, SkippedFrame, Picture };

// The preview's context menu items the inspector governs, by position.
enum ContextMenuItem : int {
    ContextPlaceAndEmbed = 0,
    ContextReveal = 4,
    ContextOpen = 5,
    ContextShowInfo = 6,
    ContextShowImagePreviews = 8,
    ContextShowGuides = 9,
    ContextShowLinks = 10,
};

// Everything the inspector, the Image menu and the preview's context menu show for a
// selection; every field is computed afresh from the inputs.
struct InspectorState
{
    // Skip / Unskip.
    bool skipEnabled = false;
    bool unskip = false; // Unskip symbol and label in place of Skip
    QString skipLabel;

    // Spans of the one selected cell.
    bool spanUpEnabled = false;
    bool spanDownEnabled = false;
    bool spanLeftEnabled = false;
    bool spanRightEnabled = false;
    bool spanAmountsShown = false;
    int rowSpan = 0;
    int columnSpan = 0;

    // Manual placement of the one selected picture (edited elsewhere).
    bool placementValuesShown = false; // values and unit labels filled in
    bool placementEnabled = false;     // positioned by hand
    int angle = 0;
    double scale = 100;
    double offsetX = 0; // points
    double offsetY = 0;
    bool flipped = false;

    // The one selected picture.
    QString thumbnailPath; // empty: no picture image
    bool pathShown = false;
    QString path;
    bool pathMissing = false; // orange, with the missing-picture note
    QString pathNote;         // the missing-picture note; empty while the file is there
    QString pathText;
    QString typeText;
    bool replaceEnabled = false;
    InspectorMark replaceSymbol = InspectorMark::Replace;
    StyledLabel replaceLabel; // its mark is drawn after the text
    bool removeEnabled = false;

    // The type pull-downs and the caption editor button.
    PullDownState imageType;
    PullDownState positioning;
    PullDownState captionType;
    bool customCaptionEnabled = false;

    // The caption editor.
    bool captionTextShown = false;
    bool captionButtonsEnabled = false;
    bool captionNoSelectionShown = false;
    QString captionNoSelectionText;
    QString captionForPictureName;
    bool captionWarningShown = false;

    ImageInfoStatus imageInfo = ImageInfoStatus::DisableAll;

    // The Image menu's frame commands: Place & Embed, Replace, Remove, and the commands
    // of a picture positioned by hand (fit, fill, centre, actual size, scale, rotate,
    // flip); and the flip tick.
    bool placeAndEmbedEnabled = false;
    bool replaceCommandEnabled = false;
    bool removeCommandEnabled = false;
    bool manualCommandsEnabled = false;
    bool flipTicked = false;
    // The context menu items by position: enabling, and the three toggles' ticks.
    QHash<int, bool> contextEnabled;
    QHash<int, bool> contextTicked;
};

// What the state is computed from.
struct InspectorInput
{
    QVariantList selection; // SelectionEntry dictionaries, in selection order
    QVariantList pages;     // the page array
    int previewPageNumber = 1;
    int rowCount = 0;
    int columnCount = 0;
    bool addCaptions = true;
    bool previewImages = true;
    bool previewGuides = true;
    bool showFlowImagesLinkages = false;
    // Whether something exists at a path; never called with an empty path.
    std::function<bool(const QString &path)> fileExists;
};

// The state of every control that acts on the selected frames. Only the entries of the
// page shown count; a selection held on other pages only shows "None". Pure: reads only
// what it is given.
InspectorState inspectorState(const InspectorInput &input);

} // namespace vellora::workspace
