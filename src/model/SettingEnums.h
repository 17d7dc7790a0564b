#pragma once

#include <QtGlobal>

#include <array>
#include <optional>
#include <type_traits>

// The coded values the settings areas, page items and list entries hold. The stored
// number of each enumerator never changes: document files and user defaults keep them.
// A value read from a file may lie outside an enum; code that switches over one keeps
// a default branch for it.
namespace vellora::model {

// --- "Document" area -------------------------------------------------------------

// `pictureShapeType`
enum class PictureShapeType : int {
    Rectangle = 0,
    Rounded = 1,
    Bevelled = 2,
    InverseRounded = 3,
    Ellipse = 4,
    Polaroid = 5, // a rectangle with a strip below the picture
};

// `pictureFittingType`
enum class PictureFittingType : int {
    OriginalSize = 0,
    ScaleToFit = 1,
    ScaleToFill = 2,
    StretchToFill = 3,
    FixedScale = 4, // `pictureScaling` percent
};

// `imagePositioningType`
enum class ImagePositioningType : int {
    Centred = 0,
    CentreLeft = 1,
    CentreRight = 2,
    Top = 3,
    TopLeft = 4,
    TopRight = 5,
    Bottom = 6,
    BottomLeft = 7,
    BottomRight = 8,
};

// `backgroundType`
enum class BackgroundType : int { Colour = 0, Picture = 1 };

// `backgroundFittingType`: the index of the settings' fitting menu.
enum class BackgroundFittingType : int {
    OriginalSize = 0,  // natural size at the page's top-left corner
    ScaleToFit = 1,    // the whole picture as large as the page allows, centred
    ScaleToFill = 2,   // the page covered, centred, the overflow cut by the page edge
    StretchToFill = 3, // stretched to the page
    Tile = 4,          // natural size, repeated over the page from its top-left corner
    FixedScale = 5,    // natural size, centred
};

// `picStrokeType`: any value but Dashed draws solid.
enum class StrokeType : int { Solid = 0, Dashed = 1 };

// `headersJustification`, `footersJustification`, `watermarkJustification`,
// `textJustification`
enum class TextJustification : int { Left = 0, Centre = 1, Right = 2, Justified = 3 };

// `headersVertJustification`, `footersVertJustification`, `watermarkVertJustification`,
// `textVertJustification`
enum class VerticalJustification : int { Top = 0, Middle = 1, Bottom = 2 };

// `watermarkPlacement`
enum class WatermarkPlacement : int { OnPage = 0, InEachFrame = 1 };

// --- "Captions" area -------------------------------------------------------------

// `positioning`
enum class CaptionPositioning : int { Above = 0, Over = 1, Below = 2 };

// --- "Pictures" area -------------------------------------------------------------

// `listType`
enum class ListType : int { Files = 0, FoldersAndFiles = 1, Grid = 2 };

// The attribute that orders the picture list ("fileListSortAttribute" takes 0 to 6,
// "folderListSortAttribute" 0 and 7 to 11).
enum SortAttribute : int {
    SortManual = 0,     // the order the user gave
    SortFileName = 1,   // last path component, natural order
    SortPath = 2,       // whole path, natural order
    SortKind = 3,       // kind text, case-insensitive
    SortSize = 4,       // size in bytes
    SortModified = 5,   // modification date
    SortCreated = 6,    // creation date
    SortFolderPath = 7, // parent path, case-insensitive
    SortFolderName = 8, // parent folder's name, natural order
    SortFolderModified = 9,
    SortFolderCreated = 10,
    SortFolderLevel = 11, // depth of the parent path, then its name
};

// Sort orders: 0 ascending, 1 descending; any other value sorts nothing.
enum SortOrder : int { SortAscending = 0, SortDescending = 1 };

// --- "Preferences" area ----------------------------------------------------------

// `unitsType`: the display unit of lengths. Every stored length is in points.
enum class UnitsType : int {
    Points = 0,
    Picas = 1,
    Inches = 2,
    Centimetres = 3,
    Millimetres = 4,
    Pixels = 5,
};

// `list_documentListImportType`: which files the picture list takes.
enum class ListImportType : int { PicturesOnly = 0, AnyFile = 1 };

// `list_addPagesAutoType`
enum class AddPagesAutoType : int { Never = 0, Automatically = 1 };

// `printQuality`: 100, 150 and 200 dots per inch; any other value prints at 150.
enum class PrintQuality : int { Draft = 0, Normal = 1, High = 2 };

// `destFoldersType`: no folder chosen, or the selected recent folder is the destination.
enum DestinationType : int { DestinationNone = 0, DestinationRecentFolder = 1 };

// --- "Output" area ---------------------------------------------------------------

// `outputType`: what an export makes; also what a render is for.
enum class OutputType : int {
    SinglePdf = 0,    // one PDF file for the whole document
    PdfPerPage = 1,   // one PDF file per page
    ImagePerPage = 2, // one image file per page, through a one-page PDF
    Printing = 3,     // a temporary PDF of all pages
    Preview = 100,    // the on-screen preview of one page
};

// `imagesFormat`
enum class ImagesFormat : int { Jpeg = 0, Tiff = 1, Png = 2 };

// `imagesColorModelType`; any other value keeps the colours as drawn.
enum class ImagesColorModel : int { Gray = 0, Rgb = 1, Cmyk = 2 };

// `imagesCompressionType` (TIFF)
enum class ImagesCompression : int { None = 0, Lzw = 1, PackBits = 2 };

// `imagesQualityType` (JPEG) and `pdfExportImageQualityType`
enum class ImageQuality : int { Low = 0, Medium = 1, High = 2, Best = 3 };

// --- "File Naming" slots ---------------------------------------------------------

// `componentType`: what a slot produces; the values missing here are separator items
// of the component pop-ups and produce nothing.
enum ComponentType : int {
    ComponentOff = 0,
    ComponentDocumentName = 2,
    ComponentPageSequence = 4,
    ComponentSerialNumber = 5,
    ComponentDate = 7,
    ComponentTime = 8,
    ComponentUserName = 10,
    ComponentExportFolder = 11,
    ComponentCustomText = 13,
};

// `serialFormat`
enum SerialFormat : int { SerialDecimal = 0, SerialUpperLetters = 1, SerialLowerLetters = 2 };
// `userNameKind`
enum UserNameKind : int { UserFullName = 0, UserShortName = 1 };
// `timeKind`: whether a time carries its AM/PM marker.
enum class TimeKind : int { Plain = 0, WithMarker = 1 };

// --- page records and list entries -----------------------------------------------

// `pageInfoType`: the only kind of page there is.
enum class PageInfoType : int { Regular = 0 };

// `pageItemKey_itemType`: what a cell holds.
enum class ItemType : int {
    AutoFlowPicture = 0, // auto-flow cell holding the next picture of the list
    Skipped = 1,         // takes no picture; the flow passes over it
    EmptyAutoFlow = 2,   // auto-flow cell left empty
    CoveredBySpan = 3,   // covered by a neighbour's span
    Embedded = 4,        // a picture chosen by the user for this cell
};

// `pageItemKey_placementType` of a cell and of a list entry
enum class PlacementType : int { Automatic = 0, Manual = 1 };

// `pageItemKey_captionType` of a cell and of a list entry
enum class CaptionType : int {
    None = 0,      // no caption assigned (empty cells)
    Automatic = 1, // composed from the caption template
    Custom = 2,    // typed by the user, never recomposed
};

// --- conversions -----------------------------------------------------------------

// The coded value of a stored number; a number outside the enum is kept as it is.
template <typename E>
constexpr E fromInt(int stored)
{
    static_assert(std::is_enum_v<E>);
    return static_cast<E>(stored);
}

// The stored number of a coded value.
template <typename E>
constexpr int toInt(E value)
{
    static_assert(std::is_enum_v<E>);
    return static_cast<int>(value);
}

} // namespace vellora::model
