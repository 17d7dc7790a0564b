#pragma once

#include "settings/SettingsGroup.h"

#include <array>
#include <optional>

class QCheckBox;
class QGridLayout;
class QLabel;

namespace vellora::model {
class ModelRoot;
}
namespace vellora::settings {

class ColorPopUp;
class LayoutFieldBox;
class LayoutFields;
class LayoutSettingsPanel;
class PictureButton;

// What choosing a frame shape does to the other controls of the group.
struct ShapeControls
{
    bool forcesFill = false;   // the frame box is filled (an unfilled corner would show)
    bool cornerRadius = false; // the corner radius applies
    bool polaroid = false;     // the border width and colour apply
    bool stroke = true;        // a stroke can be drawn
};
// The controls of a stored shape; none for a value no shape has.
std::optional<ShapeControls> shapeControls(int shape);

// The picture formats group: the six frame shapes, the corner radius, the Polaroid
// border, the frame fill with its colour and opacity, the picture opacity, and the frame
// angle with its random spread. Every edit stores its key, redraws the preview and
// refreshes the group's summary; the numeric fields store through `fields`. Main thread
// only.
class PicFormatsGroup : public SettingsGroup
{
    Q_OBJECT

public:
    PicFormatsGroup(model::ModelRoot &model, LayoutFields &fields, QWidget *parent = nullptr);
    // Builds the group into the panel's picture formats popover.
    static PicFormatsGroup *install(LayoutSettingsPanel &panel, model::ModelRoot &model, LayoutFields &fields);

    void loadControls(LoadStep step) override;

    // The shape buttons' action (0 Rect … 5 Polaroid).
    void shapeButtonAction(int shape);
    void pictureBoxHasColorFillButtonAction();
    void pictureFrameAngleRandomizeButtonAction();

    PictureButton *shapeButton(int shape) const { return m_shapes[std::size_t(shape)]; }

private:
    void buildShapes(QGridLayout *grid, int row);
    void showShape(int shape);
    void showFill(bool on);
    void edited();

    model::ModelRoot &m_model;
    std::array<PictureButton *, 6> m_shapes{};
    QLabel *m_cornerRadiusLabel = nullptr;
    LayoutFieldBox *m_cornerRadius = nullptr;
    QLabel *m_polaroidWidthLabel = nullptr;
    LayoutFieldBox *m_polaroidWidth = nullptr;
    QLabel *m_polaroidColorLabel = nullptr;
    ColorPopUp *m_polaroidColor = nullptr;
    QCheckBox *m_fill = nullptr;
    ColorPopUp *m_fillColor = nullptr;
    QLabel *m_fillOpacityLabel = nullptr;
    LayoutFieldBox *m_fillOpacity = nullptr;
    LayoutFieldBox *m_imageOpacity = nullptr;
    LayoutFieldBox *m_angle = nullptr;
    QCheckBox *m_randomize = nullptr;
};

} // namespace vellora::settings
