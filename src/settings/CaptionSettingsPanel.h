#pragma once

#include "controls/SummaryLabel.h"
#include <QVariantMap>
#include <QWidget>
#include <array>
#include <functional>
#include <utility>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;

namespace vellora::model {
class ModelRoot;
}
namespace vellora::controls {
class HoverButton;
class NumericField;
class Popover;
} // namespace vellora::controls

namespace vellora::settings {

class CaptionTemplateGroup;
class ColorPopUp;

// The caption settings groups, in the order the panel shows them.
enum class CaptionGroup { Type, TextFormats, Size };
inline constexpr int captionGroupCount = 3;

// The caption height slider's range in points: from 5 up to the picture frame's height
// for captions over the picture, else up to what a grid row leaves beside the picture
// frame and the offset. Never below its minimum.
std::pair<double, double> captionHeightSliderRange(const QVariantMap &document, const QVariantMap &captions);

// "10.0pt, Helvetica, center": the size in the locale, the font's name and the
// justification (nothing for an unknown one).
QString textFormatsSummary(double size, const QString &fontName, int justification, const QLocale &locale);

// The caption settings in the right pane's picture tab: the captions switch and three
// groups (caption type, text formats, size and positioning), each a button with its
// summary that toggles a popover of the group's controls. The caption type and text
// formats popovers detach into floating windows when dragged. Every edit is stored at
// once with its follow-ups; a document switch loads every control with preview refreshes
// held back. Main thread only.
class CaptionSettingsPanel : public QWidget
{
    Q_OBJECT

public:
    explicit CaptionSettingsPanel(model::ModelRoot &model, QWidget *parent = nullptr);
    ~CaptionSettingsPanel() override;

    void loadCaptionsControlsForAppDocument();

    // The captions switch's action: stores it, enables the caption controls, re-fits the
    // frames and refreshes the preview.
    void addCaptionsButtonAction();

    bool isPopoverOpen(CaptionGroup group) const;
    void togglePopover(CaptionGroup group);
    controls::Popover *popover(CaptionGroup group) const;
    controls::HoverButton *groupButton(CaptionGroup group) const;
    controls::SummaryLabel *summaryLabel(CaptionGroup group) const;
    bool captionTextFormatsPopoverIsOpen() const { return isPopoverOpen(CaptionGroup::TextFormats); }

    void setCaptionsTypeShortSummaryField();
    void setTextFormatsShortSummaryField();
    // The height slider's range, and the fields in the display unit.
    void setTextHeightSliderMinAndMaxValues();
    void setCaptionsDimensionFieldsAndSteppersConsideringUnits();

    // How the font button shows the typeface panel for the stored font name, and how it
    // is hidden again (the application's panel lives above this layer).
    void setFontPanelOpener(std::function<void(const QString &)> opener) { m_openFontPanel = std::move(opener); }
    void setFontPanelCloser(std::function<void()> closer) { m_closeFontPanel = std::move(closer); }

    QCheckBox *addCaptionsButton() const { return m_addCaptions; }
    QLabel *captionsAreOffMessage() const { return m_offMessage; }
    CaptionTemplateGroup *templateGroup() const { return m_template; }
    QSlider *textFrameHeightSlider() const { return m_heightSlider; }
    controls::NumericField *textFrameHeightField() const { return m_height; }
    controls::NumericField *textFrameOffsetField() const { return m_offset; }
    controls::NumericField *fontSizeField() const { return m_fontSize; }
    QComboBox *positioningPopUp() const { return m_positioning; }
    QLineEdit *charStyleTextField() const { return m_charStyle; }
    QLineEdit *paraStyleTextField() const { return m_paraStyle; }
    QLabel *textFrameWidthLabel() const { return m_widthLabel; }
    QLabel *fontNameTextField() const { return m_fontName; }
    // The controls captions off disables.
    QList<QWidget *> captionControls() const;

private:
    struct Group
    {
        controls::HoverButton *button = nullptr;
        controls::SummaryLabel *summary = nullptr;
        controls::Popover *popover = nullptr;
    };

    void buildGroup(CaptionGroup group, const QString &title, QWidget *content, bool decorated);
    QWidget *buildTextFormats();
    QWidget *buildSize();
    void showCaptionsOn(bool on);
    void popoverClosed(CaptionGroup group);
    void styleNameEdited(QLineEdit *field, const QString &defaultName, const QString &key);
    void frameSizeEdited();
    void sliderMoved(int value);
    void refreshPreview();
    void loadFontName();
    void settingChanged(const QString &area, const QString &key);
    Group &at(CaptionGroup group) { return m_groups[std::size_t(group)]; }
    const Group &at(CaptionGroup group) const { return m_groups[std::size_t(group)]; }

    model::ModelRoot &m_model;
    std::array<Group, captionGroupCount> m_groups;
    QCheckBox *m_addCaptions = nullptr;
    QLabel *m_offMessage = nullptr;
    CaptionTemplateGroup *m_template = nullptr;
    QButtonGroup *m_justification = nullptr;
    QButtonGroup *m_vertJustification = nullptr;
    QLabel *m_fontName = nullptr;
    QToolButton *m_fontButton = nullptr;
    controls::NumericField *m_fontSize = nullptr;
    ColorPopUp *m_color = nullptr;
    QLineEdit *m_charStyle = nullptr;
    QLineEdit *m_paraStyle = nullptr;
    controls::NumericField *m_height = nullptr;
    controls::NumericField *m_offset = nullptr;
    QSlider *m_heightSlider = nullptr;
    QComboBox *m_positioning = nullptr;
    QLabel *m_widthLabel = nullptr;
    QList<QLabel *> m_unitLabels;
    QList<QLabel *> m_sizeLabels;
    bool m_loading = false; // controls are being set from the store
    std::function<void(const QString &)> m_openFontPanel;
    std::function<void()> m_closeFontPanel;
};

} // namespace vellora::settings
