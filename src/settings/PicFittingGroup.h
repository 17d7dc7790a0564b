#pragma once

#include "settings/SettingsGroup.h"

#include <array>
#include <optional>

class QCheckBox;

namespace vellora::model {
class ModelRoot;
}
namespace vellora::settings {

class LayoutFieldBox;
class LayoutFields;
class LayoutSettingsPanel;
class PictureButton;

// The 3×3 positioning buttons, read row by row from the top left: the stored
// positioning each stands for, and the button (0…8) of a stored value, none above 8.
int positioningOfButton(int button);
std::optional<int> buttonOfPositioning(int positioning);

// The picture fitting group: five fittings, the scale of the fixed-scale fitting, where
// a picture sits in a frame it does not fill (nine positioning buttons), and whether
// pictures are rotated to fit their frames. Every choice stores its key, redraws the
// preview and refreshes the summary and the picture inspector. Main thread only.
class PicFittingGroup : public SettingsGroup
{
    Q_OBJECT

public:
    // The scale field stores through `fields`.
    PicFittingGroup(model::ModelRoot &model, LayoutFields &fields, QWidget *parent = nullptr);
    static PicFittingGroup *install(LayoutSettingsPanel &panel, model::ModelRoot &model, LayoutFields &fields);

    void loadControls(LoadStep step) override;
    // Shows the stored positioning again.
    void popoverShown() override;

    // The fitting buttons' action (0 Original size … 4 Fixed scale).
    void fittingButtonAction(int fitting);
    // The action of the positioning button at 0…8 (row by row).
    void positioningButtonAction(int button);
    void autoRotateToFitButtonAction();

    PictureButton *fittingButton(int fitting) const { return m_fittings[std::size_t(fitting)]; }
    PictureButton *positioningButton(int button) const { return m_positions[std::size_t(button)]; }
    LayoutFieldBox *scaleField() const { return m_scale; }

private:
    void showFitting(int fitting);
    void showPositioning(std::optional<int> button);
    void chosen();

    model::ModelRoot &m_model;
    std::array<PictureButton *, 5> m_fittings{};
    std::array<PictureButton *, 9> m_positions{};
    LayoutFieldBox *m_scale = nullptr;
    QCheckBox *m_autoRotate = nullptr;
};

} // namespace vellora::settings
