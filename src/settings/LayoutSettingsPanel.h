#pragma once

#include "controls/SummaryLabel.h"
#include "settings/SettingsGroup.h"

#include <QWidget>
#include <array>
#include <functional>

class QAbstractButton;
class QCheckBox;
class QGridLayout;
class QLabel;
class QToolButton;

namespace vellora::model {
class Globals;
class ModelRoot;
} // namespace vellora::model
namespace vellora::controls {
class HoverButton;
class Popover;
} // namespace vellora::controls

namespace vellora::settings {

// The layout settings groups, in the order the panel shows them.
enum class LayoutGroup {
    PageSize,
    Margins,
    Layout,
    PicFormats,
    PicFitting,
    Stroke,
    Shadow,
    Background,
    Headers,
    Footers,
    Watermark,
};
inline constexpr int layoutGroupCount = 11;

// The right pane's "General Settings": each layout group is a button with a one-line
// summary; the button toggles a popover under it that holds the group's controls. The
// summaries follow the stored settings: a group's controls ask for theirs, some groups
// refresh when their popover closes, and all of them on every document load and unit
// change. A document switch loads every group's controls, step by step in one fixed
// order, with preview refreshes held back. Main thread only.
class LayoutSettingsPanel : public QWidget
{
    Q_OBJECT

public:
    explicit LayoutSettingsPanel(model::ModelRoot &model, QWidget *parent = nullptr);
    ~LayoutSettingsPanel() override;

    // Puts the group's controls into its popover (the popover owns them). A SettingsGroup
    // takes part in document loads and refreshes the summary when it asks.
    void setGroupContent(LayoutGroup group, QWidget *content);
    QWidget *groupContent(LayoutGroup group) const;
    // A switch that stands before the group's button (stroke, shadow, headers…).
    void setGroupSwitch(LayoutGroup group, QAbstractButton *groupSwitch);

    bool isPopoverOpen(LayoutGroup group) const;
    // Closes the open popover, or opens it under the group's button and ends any
    // editing in the window (raising programmaticEditingEnd meanwhile).
    void togglePopover(LayoutGroup group);
    void closePopover(LayoutGroup group);
    controls::Popover *popover(LayoutGroup group) const;

    void refreshSummary(LayoutGroup group);
    // Every summary but the fitting one, which its own controls refresh.
    void setAllDocumentShortSummaryFields();
    QString summaryText(LayoutGroup group) const;
    // The summary of the group computed from the stored settings.
    QString computedSummary(LayoutGroup group) const;

    // Sets every group's controls from the current document, in the load order.
    void loadDocumentControlsForAppDocument();

    // The background switch beside the background group.
    void backgroundCheckButtonAction();
    void updateBackgroundRedBadgeStatus();
    // Hides the colour dialog and the typeface panel when they show.
    void closeColorAndFontPanels();
    // How the typeface panel is hidden (the application's panel lives above this layer).
    void setFontPanelCloser(std::function<void()> closer) { m_closeFontPanel = std::move(closer); }
    // How the typeface panel is shown with a stored font name as its current font.
    void setFontPanelOpener(std::function<void(const QString &storedFontName)> opener)
    {
        m_openFontPanel = std::move(opener);
    }
    void openFontPanel(const QString &storedFontName)
    {
        if (m_openFontPanel)
            m_openFontPanel(storedFontName);
    }

    // Shows the button's tool tip as help at the pointer.
    static void showExplanation(QWidget *button);

    controls::HoverButton *groupButton(LayoutGroup group) const;
    controls::SummaryLabel *summaryLabel(LayoutGroup group) const;
    QCheckBox *backgroundCheckButton() const { return m_backgroundCheck; }
    QLabel *backgroundBadge() const { return m_backgroundBadge; }

private:
    struct Group
    {
        controls::HoverButton *button = nullptr;
        controls::SummaryLabel *summary = nullptr;
        QWidget *switchSlot = nullptr;
        controls::Popover *popover = nullptr;
        QWidget *content = nullptr;
        SettingsGroup *controls = nullptr;
    };

    void buildGroup(LayoutGroup group, const QString &title, int row);
    void popoverClosed(LayoutGroup group);
    void applyTint(bool dark);
    void updateGroupButtonEnabling();
    Group &at(LayoutGroup group) { return m_groups[std::size_t(group)]; }
    const Group &at(LayoutGroup group) const { return m_groups[std::size_t(group)]; }

    model::ModelRoot &m_model;
    QGridLayout *m_grid = nullptr;
    std::array<Group, layoutGroupCount> m_groups;
    QCheckBox *m_backgroundCheck = nullptr;
    QLabel *m_backgroundBadge = nullptr;
    std::function<void()> m_closeFontPanel;
    std::function<void(const QString &)> m_openFontPanel;
};

// The writes a document load makes at the step, whatever controls are shown: a rounded,
// bevelled, inverse or elliptic frame is filled; a background picture that can no longer
// be read is dropped; a shadow on a clear frame makes the frame black; no margin stays
// larger than a quarter of the page.
void applyLoadWrites(model::Globals &globals, LoadStep step);

// The group's title as its button shows it.
QString layoutGroupTitle(LayoutGroup group);

} // namespace vellora::settings
