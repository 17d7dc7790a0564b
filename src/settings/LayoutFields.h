#pragma once

#include "model/NumericEntry.h"
#include "model/SharedInstance.h"
#include "settings/ElasticRefit.h"
#include "settings/LayoutSettingsPanel.h"

#include <QFlags>
#include <QObject>
#include <array>
#include <optional>

namespace vellora::model {
class ModelRoot;
}

namespace vellora::settings {

// The numeric fields of the layout settings, each with its key in the "Document" area.
enum class LayoutField {
    Rows,
    Columns,
    PageWidth,
    PageHeight,
    TopMargin,
    BottomMargin,
    LeftMargin,
    RightMargin,
    FrameWidth,
    FrameHeight,
    HeadersHeight,
    FootersHeight,
    WatermarkHeight,
    PictureScale,
    FrameAngle,
    ShadowAngle,
    ShadowOffset,
    ShadowBlur,
    ShadowOpacity,
    BoxOpacity,
    ImageOpacity,
    WatermarkAngle,
    WatermarkOpacity,
    StrokeWidth,
    HeadersSize,
    FootersSize,
    WatermarkSize,
    PolaroidWidth,
    CornerRadius,
};
inline constexpr int layoutFieldCount = int(LayoutField::CornerRadius) + 1;

// What a stored value asks for besides itself, in the order they run.
enum class FollowUp : unsigned {
    CustomPageType = 1u << 0,     // the page type becomes custom
    CaptionWidth = 1u << 1,       // the caption frame takes the picture frame's width
    Refit = 1u << 2,              // the Elastic re-fit, with the limits and every field refreshed
    ClearItemSelection = 1u << 3, // the frames selected may be gone
    ClearUndo = 1u << 4,          // the undo steps were taken on another grid
    RefreshInspector = 1u << 5,
    Summary = 1u << 6,          // the row's group summary
    ClearFlowPass = 1u << 7,    // the next flow only recomputes the frames
    FileListChanged = 1u << 8,  // the next refresh flows the pictures again
    FrameAnglesReset = 1u << 9, // every frame gets a new angle
    Preview = 1u << 10,
};
Q_DECLARE_FLAGS(FollowUps, FollowUp)
Q_DECLARE_OPERATORS_FOR_FLAGS(FollowUps)

// One row of the dispatch table.
struct LayoutFieldRow
{
    LayoutField field;
    const QString *key; // in the "Document" area
    model::NumericFormat format;
    bool hasStepper;
    FollowUps typed;     // after typing ends
    FollowUps stepped;   // after a stepper click
    LayoutGroup summary; // the group whose summary FollowUp::Summary refreshes
};

const LayoutFieldRow &layoutFieldRow(LayoutField field);
// The field whose key this is; none for keys no field edits.
std::optional<LayoutField> layoutFieldOfKey(const QString &key);

// The controller of the layout settings' numeric fields: typed text is read, repaired
// and stored by the field's rules (lengths in the display unit, stored in points), a
// stepper click commits pending typing and then steps, and each stored value runs the
// follow-ups of its row in the table. It also keeps the page, margin, frame and grid
// limits and runs the Elastic re-fit. Widgets show what it answers and refresh on
// valuesChanged(). Main thread only.
class LayoutFields : public QObject, public model::SharedInstance<LayoutFields>
{
    Q_OBJECT

public:
    explicit LayoutFields(model::ModelRoot &model, QObject *parent = nullptr);
    ~LayoutFields() override;

    model::ModelRoot &model() { return m_model; }

    // The text a field shows and its number (display unit for lengths).
    QString text(LayoutField field) const;
    double value(LayoutField field) const;
    // The range typed text is held to, and the one a stepper click is.
    std::pair<double, double> fieldRange(LayoutField field) const;
    std::pair<double, double> stepperRange(LayoutField field) const;
    double stepSize(LayoutField field) const;
    // The unit label of the length fields.
    QString unitLabel() const;

    // Editing ended with the typed text.
    model::NumericEntry::Outcome endEditing(LayoutField field, const QString &typed);
    // A stepper click of `steps` steps; `pending` is text typed and not committed yet.
    model::NumericEntry::Outcome stepperClicked(LayoutField field, int steps,
                                                const std::optional<QString> &pending = std::nullopt);
    // A frame slider moved to `points` (picture frame width or height). The value is
    // stored on every move; the preview refreshes once per event-loop turn.
    void frameSliderMoved(LayoutField field, double points);
    // The slider was let go: the preview refreshes and nothing more is stored.
    void frameSliderReleased();
    // The picture frame sliders' range in points.
    std::pair<double, double> frameSliderRange(LayoutField field) const;

    // The Elastic re-fit of the frame sizes after the page, margins, bands, captions or
    // grid changed; refreshes limits and fields and raises the flags the flow reads. The
    // caller refreshes the preview. Nothing while a document's controls are loading.
    void adjustFramesElasticityAndUpdateTextFields();
    // Page, margin, frame and grid limits; a margin larger than a quarter of the page is
    // brought down to it.
    void setPageAndFramesMinAndMaxValues();
    // Every field and slider shows the stored value again (the unit may have changed).
    void refreshAll();
    // Refreshes the preview (Output::updatePreviewNow) at the end of this event-loop turn,
    // once however often it is asked.
    void requestPreview();
    bool previewPending() const { return m_previewPending; }

Q_SIGNALS:
    // The fields and sliders show stored values again.
    void valuesChanged();
    void summaryNeeded(vellora::settings::LayoutGroup group);
    // A value was stored through the table (after its follow-ups).
    void fieldStored(vellora::settings::LayoutField field);
    // The picture frame size changed: the caption settings refresh their sizes.
    void frameSizeChanged();

private:
    struct Limits
    {
        double fieldMin, fieldMax, stepMin, stepMax;
    };
    Limits limits(LayoutField field) const;

    model::NumericEntry entry(LayoutField field) const;
    int units() const;
    void runFollowUps(const LayoutFieldRow &row, FollowUps followUps, double before);
    bool storedValueDiffers(LayoutField field, double before) const;
    double storedPoints(LayoutField field) const;

    model::ModelRoot &m_model;
    bool m_previewPending = false;
};

// Sends the re-fit to the shared layout fields controller, when there is one (the caption
// settings call it after their own sizes changed).
void adjustDocumentFramesElasticity();

} // namespace vellora::settings
