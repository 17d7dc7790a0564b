#pragma once

#include "settings/SettingsGroup.h"

class QCheckBox;
class QComboBox;

namespace vellora::model {
class ModelRoot;
}
namespace vellora::settings {

class ColorPopUp;
class LayoutFieldBox;
class LayoutFields;
class LayoutSettingsPanel;

// The frame stroke: the switch before the group's button, and in the popover the
// pattern (solid or dashed), the width in points and the colour. A Polaroid frame has
// no stroke, so the switch is disabled for it. Main thread only.
class StrokeGroup : public SettingsGroup
{
    Q_OBJECT

public:
    // `panel` opens and closes the stroke popover as the switch is turned; may be null.
    StrokeGroup(model::ModelRoot &model, LayoutFields &fields, LayoutSettingsPanel *panel = nullptr,
                QWidget *parent = nullptr);
    // Builds the group into the panel's stroke popover and puts its switch before the button.
    static StrokeGroup *install(LayoutSettingsPanel &panel, model::ModelRoot &model, LayoutFields &fields);

    void loadControls(LoadStep step) override;

    // The switch's action; `byUser` opens or closes the popover and redraws the preview.
    void picStrokeButtonAction(bool byUser);
    void strokeTypePopUpAction();

    QCheckBox *groupSwitch() const { return m_switch; }

private:
    void followShape();

    model::ModelRoot &m_model;
    LayoutSettingsPanel *m_panel;
    QCheckBox *m_switch = nullptr;
    QComboBox *m_pattern = nullptr;
    LayoutFieldBox *m_width = nullptr;
    ColorPopUp *m_color = nullptr;
};

} // namespace vellora::settings
