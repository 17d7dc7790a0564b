#pragma once

#include "settings/SettingsGroup.h"

class QCheckBox;
class QLabel;

namespace vellora::model {
class ModelRoot;
}
namespace vellora::settings {

class ColorPopUp;
class LayoutFieldBox;
class LayoutFields;
class LayoutSettingsPanel;

// The frame shadow: the switch before the group's button, and in the popover the
// angle, colour, offset, blur and opacity, enabled only while the shadow is on. A
// shadow needs a frame to cast it: turning it on over a clear frame makes the frame
// black. Main thread only.
class ShadowGroup : public SettingsGroup
{
    Q_OBJECT

public:
    // `panel` opens and closes the shadow popover as the switch is turned; may be null.
    ShadowGroup(model::ModelRoot &model, LayoutFields &fields, LayoutSettingsPanel *panel = nullptr,
                QWidget *parent = nullptr);
    static ShadowGroup *install(LayoutSettingsPanel &panel, model::ModelRoot &model, LayoutFields &fields);

    void loadControls(LoadStep step) override;

    // The switch's action; `byUser` opens or closes the popover and redraws the preview.
    void picFrameShadowAction(bool byUser);

    QCheckBox *groupSwitch() const { return m_switch; }

private:
    void showShadowOn(bool on);

    model::ModelRoot &m_model;
    LayoutSettingsPanel *m_panel;
    QCheckBox *m_switch = nullptr;
    LayoutFieldBox *m_angle = nullptr;
    LayoutFieldBox *m_offset = nullptr;
    LayoutFieldBox *m_blur = nullptr;
    LayoutFieldBox *m_opacity = nullptr;
    ColorPopUp *m_color = nullptr;
    QList<QLabel *> m_labels;
};

} // namespace vellora::settings
