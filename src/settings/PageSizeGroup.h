#pragma once

#include "settings/SettingsGroup.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;

namespace vellora::settings {

class LayoutFieldBox;
class LayoutFields;

// The page size popover: the page-type pop-up (five standard sizes and a custom one), the
// width and height fields in the display unit, and the portrait and landscape buttons.
// Sizes are stored as laid out: a landscape page keeps its larger side across. Below them
// the document's kind, which the document keeps and nothing else reads, and whether its
// pages face each other, shown as stored (no control changes it). Main thread only.
class PageSizeGroup : public SettingsGroup
{
    Q_OBJECT

public:
    explicit PageSizeGroup(LayoutFields &fields, QWidget *parent = nullptr);

    void loadControls(LoadStep step) override;

    // The page type chosen: a standard size is stored (turned to the orientation), the
    // frames re-fit and editing of the size fields ends; the custom type puts the
    // keyboard in the width field and changes nothing else.
    void pageTypePopUpAction(int index);
    void landscapeButtonAction();
    void portraitButtonAction();
    // Swaps the stored width and height; the page type stays.
    void pageOrientationAction();

    QComboBox *pageTypePopUp() const { return m_pageType; }
    LayoutFieldBox *widthField() const { return m_width; }
    LayoutFieldBox *heightField() const { return m_height; }
    QToolButton *portraitButton() const { return m_portrait; }
    QToolButton *landscapeButton() const { return m_landscape; }
    QButtonGroup *kindSegmentedControl() const { return m_kind; }
    QCheckBox *useFacingPagesButton() const { return m_facingPages; }

    // Stores the chosen segment as the document's kind.
    void kindSegmentedControlAction(int segment);

private:
    void showStoredChoices();

    LayoutFields &m_fields;
    QComboBox *m_pageType = nullptr;
    LayoutFieldBox *m_width = nullptr;
    LayoutFieldBox *m_height = nullptr;
    QLabel *m_widthUnit = nullptr;
    QLabel *m_heightUnit = nullptr;
    QToolButton *m_portrait = nullptr;
    QToolButton *m_landscape = nullptr;
    QButtonGroup *m_kind = nullptr;
    QCheckBox *m_facingPages = nullptr;
};

} // namespace vellora::settings
