#pragma once

#include "model/PageTextComposer.h"
#include "model/Schema.h"
#include "settings/LayoutFields.h"
#include "settings/SettingsGroup.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QToolButton;

namespace vellora::model {
class ModelRoot;
}
namespace vellora::controls {
class TokenField;
}

namespace vellora::settings {

class ColorPopUp;
class LayoutFieldBox;
class LayoutSettingsPanel;

// The settings of one page text (header, footer or watermark), by kind.
struct PageTextKeys
{
    model::schema::Setting<bool> on;
    model::schema::Setting<float> height;
    model::schema::Setting<QVariantList> caption;
    model::schema::Setting<model::TextJustification> justification;
    model::schema::Setting<model::VerticalJustification> verticalJustification;
    model::schema::Setting<QString> font;
    model::schema::Setting<QColor> color;
    model::schema::Setting<int> dateFormat;
    model::schema::Setting<int> pageFormat;
    LayoutField heightField;
    LayoutField sizeField;
    LayoutGroup group;
    const QStringList &tokenNames;
    const char *prefix; // of the controls' object names: "headers", "footers", "watermark"
};
const PageTextKeys &pageTextKeys(model::PageTextKind kind);

// The eight items of a date-format pop-up, each with the moment the clock answers in the
// locale's style put in: "Full date (Tuesday, 5 March 2024)" … "Year (2024)".
QStringList dateFormatTitles(const model::PageTextEnvironment &environment);

// What a font-name field shows for a stored font name: the family and style of an
// installed face's PostScript name ("DejaVuSerif-Bold" reads "DejaVu Serif Bold"); an
// alias or a name nothing answers as it stands; "Helvetica" for none.
QString fontDisplayName(const QString &storedName);

// The header, footer or watermark group: the on switch before the group's button, and in
// the popover the template in a token field with its token menu, the date and
// page-number formats, the font, size and colour, the band height and the justification;
// the watermark adds its angle, opacity, type and placement. Every edit is stored at
// once and followed by what it needs (the Elastic re-fit for the header and footer
// bands, the summary, the preview). Main thread only.
class PageTextGroup : public SettingsGroup
{
    Q_OBJECT

public:
    // `panel` opens and closes the popover as the switch is turned and shows the typeface
    // panel; may be null.
    PageTextGroup(model::ModelRoot &model, LayoutFields &fields, model::PageTextKind kind,
                  LayoutSettingsPanel *panel = nullptr, QWidget *parent = nullptr);
    // Builds the group into the panel's popover of its kind and puts its switch before the button.
    static PageTextGroup *install(LayoutSettingsPanel &panel, model::ModelRoot &model, LayoutFields &fields,
                                  model::PageTextKind kind);

    void loadControls(LoadStep step) override;

    // The switch's action; `byUser` opens or closes the popover and redraws the preview.
    void onOffButtonAction(bool byUser);
    // Retitles the date-format items with the clock's moment now.
    void loadDateFormatPopUp();
    void dateFormatPopUpAction(int index);
    void pageFormatPopUpAction(int index);
    void justSegmentedControlAction(int segment);
    void vertJustSegmentedControlAction(int segment);
    // Shows the typeface panel with the stored font as its current one.
    void fontButtonAction();
    void watermarkTypeSegmentedControlAction(int segment);
    void watermarkPlacementSegmentedControlAction(int segment);

    // The clock and locale of the date-format titles (the system's unless a test sets one).
    void setDateEnvironment(model::PageTextEnvironment environment) { m_dates = std::move(environment); }

    model::PageTextKind kind() const { return m_kind; }
    QCheckBox *groupSwitch() const { return m_switch; }
    controls::TokenField *tokenField() const { return m_tokens; }
    QComboBox *dateFormatPopUp() const { return m_dateFormat; }
    QLabel *fontNameField() const { return m_fontName; }
    LayoutFieldBox *heightField() const { return m_height; }
    QLabel *heightLabel() const { return m_heightLabel; }

private:
    void buildWatermarkRows(QFormLayout *form, LayoutFields &fields);
    void templateEdited(const QStringList &storedTemplate);
    void showFontName();
    void showHeightEnabling();
    void loadFormatControls();
    void loadOnControls();
    void refreshPreview();

    model::ModelRoot &m_model;
    LayoutFields &m_fields;
    model::PageTextKind m_kind;
    const PageTextKeys &m_keys;
    LayoutSettingsPanel *m_panel;
    model::PageTextEnvironment m_dates = model::PageTextEnvironment::system();
    QCheckBox *m_switch = nullptr;
    controls::TokenField *m_tokens = nullptr;
    QComboBox *m_dateFormat = nullptr;
    QComboBox *m_pageFormat = nullptr;
    QLabel *m_fontName = nullptr;
    LayoutFieldBox *m_size = nullptr;
    ColorPopUp *m_color = nullptr;
    QLabel *m_heightLabel = nullptr;
    LayoutFieldBox *m_height = nullptr;
    QButtonGroup *m_justification = nullptr;
    QButtonGroup *m_verticalJustification = nullptr;
    LayoutFieldBox *m_angle = nullptr;
    LayoutFieldBox *m_opacity = nullptr;
    QButtonGroup *m_type = nullptr;
    QButtonGroup *m_placement = nullptr;
};

} // namespace vellora::settings
