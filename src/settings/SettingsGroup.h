#pragma once

#include <QWidget>

namespace vellora::settings {

// The steps of loading a document's layout controls, in the order they run. Each step
// sets the controls of its keys from the current document's settings; a group's panel
// answers the steps that concern its controls and ignores the others.
enum class LoadStep {
    GridCounts,          // rows and columns
    PageType,            // the page-type pop-up
    FacingPages,         // the facing-pages check
    Fitting,             // the chosen fitting button and its action (fitting 0…4 only)
    ScalingAndAngle,     // the picture scale and the frame angle, the randomize button's enabling
    Positioning,         // the stored image positioning's action, then every positioning button grey
    Shape,               // the chosen shape button and its action (shape 0…5 only)
    Polaroid,            // the Polaroid border width and colour
    LayoutType,          // the Elastic/Fixed pop-up and its action
    Background,          // the background colour, type, bleed, fitting and image
    Orientation,         // portrait or landscape
    PictureBoxFill,      // the frame fill colour and switch, and the switch's action
    StrokeLook,          // the stroke colour, pattern and width
    HeadersOn,           // the headers switch and token field
    FootersOn,           // the footers switch and token field
    AngleRandomize,      // the randomize switch and the angle stepper
    StrokeOn,            // the stroke switch
    Shadow,              // the shadow switch and its action, angle, offset, blur, opacity, colour
    Opacities,           // frame and picture opacity, corner radius
    HeadersFormat,       // date and page formats, justification, colour, size, font
    FootersFormat,       // the same for footers
    Watermark,           // every watermark control
    AutoRotate,          // the auto-rotation switch
    DimensionsAndLimits, // field and slider limits, every length field in the display unit
};

// The controls of one layout settings group, shown in its popover. The layout settings
// panel calls loadControls() for every step of a document load, with preview refreshes
// held back; writes a step makes (a value a control forces) do not mark the document
// modified. Main thread only.
class SettingsGroup : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    virtual void loadControls(LoadStep step) = 0;
    // The group's popover has just opened (the fitting group shows the stored
    // positioning again).
    virtual void popoverShown() {}

Q_SIGNALS:
    // A control of the group changed what the group's summary shows.
    void summaryChanged();
};

} // namespace vellora::settings
