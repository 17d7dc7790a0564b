#pragma once

#include "settings/SettingsGroup.h"

class QComboBox;
class QLabel;
class QSlider;

namespace vellora::model {
class ModelRoot;
}

namespace vellora::settings {

class LayoutFieldBox;
class LayoutFields;
class LayoutSettingsPanel;

// The layout popover: Elastic or Fixed frames, rows and columns, and the picture frame's
// width and height, each as a field with its stepper and a slider in points. A slider
// stores on every move and the preview follows once per event-loop turn. Main thread only.
class GridGroup : public SettingsGroup
{
    Q_OBJECT

public:
    explicit GridGroup(LayoutFields &fields, QWidget *parent = nullptr);

    void loadControls(LoadStep step) override;

    void layoutTypePopUpAction(int index);

    QComboBox *layoutTypePopUp() const { return m_layoutType; }
    QLabel *layoutTypeMessage() const { return m_message; }
    LayoutFieldBox *rowsField() const { return m_rows; }
    LayoutFieldBox *columnsField() const { return m_columns; }
    LayoutFieldBox *frameWidthField() const { return m_frameWidth; }
    LayoutFieldBox *frameHeightField() const { return m_frameHeight; }
    QSlider *frameWidthSlider() const { return m_widthSlider; }
    QSlider *frameHeightSlider() const { return m_heightSlider; }

private:
    // The sliders' ranges and positions and the unit labels, from the stored settings.
    void setWidthAndHeightSlidersMinAndMaxValues();

    LayoutFields &m_fields;
    QComboBox *m_layoutType = nullptr;
    QLabel *m_message = nullptr;
    LayoutFieldBox *m_rows = nullptr;
    LayoutFieldBox *m_columns = nullptr;
    LayoutFieldBox *m_frameWidth = nullptr;
    LayoutFieldBox *m_frameHeight = nullptr;
    QSlider *m_widthSlider = nullptr;
    QSlider *m_heightSlider = nullptr;
    QLabel *m_widthUnit = nullptr;
    QLabel *m_heightUnit = nullptr;
    bool m_syncing = false;
};

// Builds the page size, margins and layout groups into the panel's popovers.
void installDimensionGroups(LayoutSettingsPanel &panel, LayoutFields &fields);

} // namespace vellora::settings
