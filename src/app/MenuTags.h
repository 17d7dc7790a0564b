#pragma once

namespace vellora::app {

// The menu items, found by these tags and never by position. On Linux the items of the
// application menu sit where the desktop expects them: About and Check for Updates in
// Help, Preferences in Edit, Quit in File.
enum MenuTag : int {
    About = 500,
    Preferences = 501,
    CheckForUpdates = 503,
    // 504 to 506 (hide the application, hide others, show all) have no counterpart here;
    // the tags stay reserved.
    ReservedHide = 504,
    ReservedHideOthers = 505,
    ReservedShowAll = 506,
    Quit = 507,

    Undo = 600,
    Redo = 601,

    New = 1000,
    Open = 1001,
    Close = 1003,
    Save = 1004,
    SaveAs = 1005,
    Export = 1010,
    ExportAgain = 1011,
    Print = 1021,
    OpenRecent = 1030,

    PlaceAndEmbed = 1500,
    PlaceAndEmbedMultiple = 1501,
    AddToAutoFlow = 1502,
    Replace = 1503,
    Remove = 1504,
    ShowInfo = 1505,
    FitToFrame = 1506,
    FillFrame = 1507,
    Center = 1508,
    ActualSize = 1509,
    ScaleUp = 1510,
    ScaleDown = 1511,
    RotateLeft = 1512,
    RotateRight = 1513,
    FlipHorizontally = 1514,
    ManualPositioningLabel = 1520,
    // The selected frames' types and the selected picture's file.
    SkipFrames = 1530,
    AutomaticPositioning = 1531,
    ManualPositioning = 1532,
    AutomaticCaption = 1533,
    EditableCaption = 1534,
    BatchPositioning = 1535,
    ShowPictureInFileManager = 1536,
    OpenPicture = 1537,
    // Pictures of a page or of the document, and the selected frames' image type.
    LockPageAutoFlow = 1538,
    LockDocumentAutoFlow = 1539,
    BatchImageType = 1540,
    BatchCaptions = 1541,
    AutoFlowImage = 1542,
    EmbeddedImage = 1543,

    EnterFullScreen = 2000,
    ZoomIn = 2002,
    ZoomOut = 2003,
    FitToWindow = 2004,
    ShowImagePreviews = 2010,
    ShowGuidesAndMarkers = 2011,
    ShowAutoFlowLinks = 2012,
    // The preview's context menu only (the page's own Ctrl+A).
    SelectAllCellsOnPage = 2020,

    Minimize = 3000,
    Zoom = 3001,

    UsersGuide = 4000,
};

} // namespace vellora::app
