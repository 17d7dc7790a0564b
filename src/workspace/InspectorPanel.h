#pragma once

#include "workspace/InspectorState.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace vellora::model {
class ModelRoot;
}
namespace vellora::render {
class ImageCache;
}
namespace vellora::controls {
class NumericField;
class Popover;
class SymbolButton;
} // namespace vellora::controls

namespace vellora::workspace {

class CaptionEditor;
class ImageInfoPanel;
class ManualPlacement;
class MarkedLabel;
class PicturePathBar;
enum class PlacementValue;

enum class SpanDirection { Up, Down, Left, Right };

// What the inspector's buttons ask for; the composition root installs the commands of the
// controllers that carry them out. A button without a command does nothing.
struct InspectorCommands
{
    std::function<void()> skip;
    std::function<void(bool manual)> setPositioning;
    std::function<void(bool editable)> setCaptionType;
    std::function<void(bool embedded)> setImageType;
    // The image type pull-down's document commands and the caption pull-down's batch sheet.
    std::function<void()> lockPage;
    std::function<void()> lockDocument;
    std::function<void()> batchImageType;
    std::function<void()> batchCaptions;
    std::function<void()> replaceOrPlace;
    std::function<void()> remove;
    std::function<void(SpanDirection)> span;
    std::function<void()> editCaption;
    std::function<void()> flip;
    // The path control was clicked on the shown path.
    std::function<void(const QString &path)> openPath;
};

// The page-item inspector in the right pane: the selected frame's thumbnail, type and
// path, Skip, the spans, Replace/Place and Remove, the three type pull-downs and the
// caption section, all set from inspectorState() on every refresh. It follows the item
// selection, the selected frames' contents, the picture list and the document switch;
// the thumbnail comes from the image cache (made in the background when missing), never
// decoded here. Main thread only.
class InspectorPanel final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kThumbnailSide = 84;

    InspectorPanel(model::ModelRoot &model, render::ImageCache &cache, QWidget *parent = nullptr);
    ~InspectorPanel() override;

    void setCommands(InspectorCommands commands) { m_commands = std::move(commands); }
    // For the controllers that install their own entries beside the others.
    InspectorCommands &commands() { return m_commands; }

    // Computes the state afresh and shows it; announces it with stateChanged().
    void setPageItemButtonsStatus();
    const InspectorState &state() const { return m_state; }
    // The state for the model as it is now (what the next refresh will show).
    InspectorState currentState() const;

    QLabel *thumbnailView() const { return m_thumbnail; }
    QLabel *typeLabel() const { return m_typeLabel; }
    PicturePathBar *pathControl() const { return m_path; }
    controls::SymbolButton *skipButton() const { return m_skip; }
    controls::SymbolButton *replaceButton() const { return m_replace; }
    // The "Replace" (or "Place") title beside the button; a click on it clicks the button.
    QWidget *replaceLabel() const;
    controls::SymbolButton *removeButton() const { return m_remove; }
    controls::SymbolButton *imageInfoButton() const { return m_infoButton; }
    controls::Popover *imageInfoPopover() const { return m_infoPopover; }
    ImageInfoPanel *imageInfoPanel() const { return m_infoPanel; }
    // Opens or closes the image information popover at its button.
    void toggleImageInfo();
    // The caption editor's popover under its button; it stays open while the selection changes.
    void toggleCaptionEditor();
    controls::Popover *captionPopover() const { return m_captionPopover; }
    CaptionEditor *captionEditor() const { return m_captionEditor; }

    // The angle, offset and scale fields of a picture positioned by hand, and what they store through.
    controls::NumericField *placementField(PlacementValue value) const;
    ManualPlacement &manualPlacement() { return *m_placement; }

Q_SIGNALS:
    // After every refresh: the Image menu and the context menu follow.
    void stateChanged(const vellora::workspace::InspectorState &state);

private:
    void buildPictureSection(QVBoxLayout *column);
    void buildTypeSection(QVBoxLayout *picture, QVBoxLayout *position, QVBoxLayout *caption);
    void buildFrameSection(QVBoxLayout *column);
    void buildPlacementSection(QVBoxLayout *column);
    void buildCaptionSection(QVBoxLayout *column);
    void followModel();
    void applyPicture();
    void applyButtons();
    void applyPlacement();
    void applyCaption();
    void showThumbnail();
    // Sets the button's icon to the mark's unless `shown` (the mark it shows) is that mark already.
    static void setMarkIcon(controls::SymbolButton *button, InspectorMark &shown, InspectorMark mark);

    model::ModelRoot &m_model;
    render::ImageCache &m_cache;
    InspectorCommands m_commands;
    InspectorState m_state;

    QLabel *m_thumbnail = nullptr;
    qint64 m_thumbnailKey = 0; // the image shown, and the ratio it was scaled for
    qreal m_thumbnailRatio = 0;
    QLabel *m_typeLabel = nullptr;
    PicturePathBar *m_path = nullptr;
    controls::SymbolButton *m_replace = nullptr;
    InspectorMark m_replaceMark = InspectorMark::Replace;
    MarkedLabel *m_replaceLabel = nullptr;
    controls::SymbolButton *m_remove = nullptr;
    controls::SymbolButton *m_infoButton = nullptr;
    controls::Popover *m_infoPopover = nullptr;
    ImageInfoPanel *m_infoPanel = nullptr;
    controls::SymbolButton *m_skip = nullptr;
    InspectorMark m_skipMark = InspectorMark::Skip;
    QLabel *m_skipLabel = nullptr;

    struct PullDown
    {
        QToolButton *button = nullptr;
        MarkedLabel *label = nullptr;
        QAction *first = nullptr;
        QAction *second = nullptr;
    };
    PullDown m_imageType;
    PullDown m_positioning;
    PullDown m_captionType;
    controls::SymbolButton *m_customCaption = nullptr;

    controls::SymbolButton *m_spanUp = nullptr;
    controls::SymbolButton *m_spanDown = nullptr;
    controls::SymbolButton *m_spanLeft = nullptr;
    controls::SymbolButton *m_spanRight = nullptr;
    QLabel *m_rowSpan = nullptr;
    QLabel *m_columnSpan = nullptr;

    std::unique_ptr<ManualPlacement> m_placement;
    int m_placementUnits = -1; // the display unit the offset fields were set up for
    controls::NumericField *m_angle = nullptr;
    controls::NumericField *m_offsetX = nullptr;
    controls::NumericField *m_offsetY = nullptr;
    controls::NumericField *m_scale = nullptr;
    QLabel *m_unitX = nullptr;
    QLabel *m_unitY = nullptr;
    controls::SymbolButton *m_flip = nullptr;

    controls::Popover *m_captionPopover = nullptr;
    CaptionEditor *m_captionEditor = nullptr;
};

// The icon resource of a mark; empty for none.
QString inspectorMarkIcon(InspectorMark mark);

} // namespace vellora::workspace
