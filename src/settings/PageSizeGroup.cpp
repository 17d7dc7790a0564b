/*
 * Shows the page type, size, orientation and kind, and writes the user's choices to the document
 * settings. Control runs in a circle: an action stores its values, the shared LayoutFields brings
 * the fields into line and the preview is updated, while change signals lead back to
 * showStoredChoices(), which sets the buttons and the type list from the stored values. The circle
 * does not feed itself, because the actions hang on signals that user input raises and
 * programmatic changes do not. Width and height are stored as already oriented, so the portrait
 * flag and the size must change together.
 */
#include "settings/PageSizeGroup.h"

#include "controls/Appearance.h"
#include "model/ModelRoot.h"
#include "model/PageSizes.h"
#include "model/keys/AreaNames.h"
#include "settings/LayoutFieldBox.h"
#include "settings/ProgrammaticEditing.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace vellora::settings {

namespace doc = model::schema::document;

PageSizeGroup::PageSizeGroup(LayoutFields &fields, QWidget *parent) : SettingsGroup(parent), m_fields(fields)
{
    setObjectName(QStringLiteral("pageSizeGroup"));
    m_pageType = new QComboBox;
    m_pageType->setObjectName(QStringLiteral("pageTypePopUp"));
    // Items are added in type order, so an item's index is its page type and can be stored
    // directly.
    for (int type = 0; type < model::kPageTypeCount; ++type)
        m_pageType->addItem(model::pageTypeTitle(type));
    // The activated signal comes from a user's choice and not from setCurrentIndex(), so showing a
    // stored type writes nothing back. It also comes when the current item is picked again, which
    // sets the standard size anew.
    connect(m_pageType, &QComboBox::activated, this, &PageSizeGroup::pageTypePopUpAction);

    m_width = new LayoutFieldBox(fields, LayoutField::PageWidth);
    m_width->setObjectName(QStringLiteral("widthTextField"));
    m_height = new LayoutFieldBox(fields, LayoutField::PageHeight);
    m_height->setObjectName(QStringLiteral("heightTextField"));
    m_widthUnit = new QLabel;
    m_heightUnit = new QLabel;

    // The two buttons are checkable but belong to no exclusive group, so the code that changes one
    // must set the other as well.
    const auto orientationButton = [](const QString &name, const QString &text) {
        auto *button = new QToolButton;
        button->setObjectName(name);
        button->setText(text);
        button->setCheckable(true);
        button->setAutoRaise(false);
        return button;
    };
    m_portrait = orientationButton(QStringLiteral("portraitButton"), tr("Portrait"));
    m_landscape = orientationButton(QStringLiteral("landscapeButton"), tr("Landscape"));
    connect(m_portrait, &QToolButton::clicked, this, &PageSizeGroup::portraitButtonAction);
    connect(m_landscape, &QToolButton::clicked, this, &PageSizeGroup::landscapeButtonAction);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(tr("Page:")), 0, 0);
    grid->addWidget(m_pageType, 0, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Width:")), 1, 0);
    grid->addWidget(m_width, 1, 1);
    grid->addWidget(m_widthUnit, 1, 2);
    grid->addWidget(new QLabel(tr("Height:")), 2, 0);
    grid->addWidget(m_height, 2, 1);
    grid->addWidget(m_heightUnit, 2, 2);
    auto *orientation = new QHBoxLayout;
    orientation->addWidget(m_portrait);
    orientation->addWidget(m_landscape);
    orientation->addStretch(1);
    grid->addWidget(new QLabel(tr("Orientation:")), 3, 0);
    grid->addLayout(orientation, 3, 1, 1, 2);

    auto *kindRow = new QHBoxLayout;
    kindRow->setSpacing(0);
    // The button ids are the stored kind values: 0 for Print, 1 for Screen. A new segment needs an
    // id that matches what the setting holds.
    m_kind = new QButtonGroup(this);
    m_kind->setExclusive(true);
    const QString kindTitles[] = {tr("Print"), tr("Screen")};
    for (int segment = 0; segment < 2; ++segment) {
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("kindSegment%1").arg(segment));
        button->setText(kindTitles[segment]);
        button->setCheckable(true);
        m_kind->addButton(button, segment);
        kindRow->addWidget(button);
    }
    kindRow->addStretch(1);
    controls::Appearance::markChosenSegment(m_kind);
    connect(m_kind, &QButtonGroup::idClicked, this, &PageSizeGroup::kindSegmentedControlAction);
    grid->addWidget(new QLabel(tr("Kind:")), 4, 0);
    grid->addLayout(kindRow, 4, 1, 1, 2);

    // Facing pages come with a document or template; nothing here turns them on or off.
    m_facingPages = new QCheckBox(tr("Facing pages"));
    m_facingPages->setObjectName(QStringLiteral("useFacingPagesButton"));
    m_facingPages->setEnabled(false);
    m_facingPages->setToolTip(tr("Whether the document's pages face each other, as the document was made"));
    grid->addWidget(m_facingPages, 5, 1, 1, 2);

    // A typed size turns the type custom, and a unit change relabels the fields.
    connect(&fields, &LayoutFields::valuesChanged, this, &PageSizeGroup::showStoredChoices);
    // Other keys are filtered out, so a write of the width or height alone does not redraw the
    // choices through this connection.
    connect(&fields.model().globals().events(), &model::ModelEvents::settingChanged, this,
            [this](const QString &area, const QString &key) {
                namespace k = model::keys::document;
                if (area == model::keys::area::document && (key == k::pageType || key == k::portrait))
                    showStoredChoices();
            });
    showStoredChoices();
}

void PageSizeGroup::showStoredChoices()
{
    const model::Globals &globals = m_fields.model().globals();
    const int type = globals.get(doc::pageType);
    // A type outside the list leaves the previous item selected; the orientation and units below
    // are still brought up to date.
    if (type >= 0 && type < model::kPageTypeCount)
        m_pageType->setCurrentIndex(type);
    const bool portrait = globals.get(doc::portrait);
    m_portrait->setChecked(portrait);
    m_landscape->setChecked(!portrait);
    m_widthUnit->setText(m_fields.unitLabel());
    m_heightUnit->setText(m_fields.unitLabel());
}

void PageSizeGroup::loadControls(LoadStep step)
{
    // Other load steps pass through without effect. Type and orientation share one refresh, which
    // reads both from the store.
    if (step == LoadStep::PageType || step == LoadStep::Orientation)
        showStoredChoices();
    if (step == LoadStep::FacingPages) {
        const model::Globals &globals = m_fields.model().globals();
        m_facingPages->setChecked(globals.get(doc::useFacingPages));
        // Each document shows its own kind, not the one shown before it.
        if (QAbstractButton *segment = m_kind->button(globals.get(doc::kind))) {
            segment->setChecked(true);
        } else if (QAbstractButton *checked = m_kind->checkedButton()) {
            // An exclusive group does not let its checked button be unchecked, so exclusivity is
            // lifted for the moment and then restored. With a stored kind of 3, for example, no
            // button has that id and both segments end up unchecked.
            m_kind->setExclusive(false);
            checked->setChecked(false);
            m_kind->setExclusive(true);
        }
    }
}

void PageSizeGroup::kindSegmentedControlAction(int segment)
{
    m_fields.model().globals().set(doc::kind, segment);
}

void PageSizeGroup::pageTypePopUpAction(int index)
{
    model::ModelRoot &model = m_fields.model();
    model::Globals &globals = model.globals();
    globals.set(doc::pageType, index);
    // Custom keeps the stored width and height as the starting point and puts the cursor in the
    // width field with its text selected, ready to be typed over.
    if (index == model::kCustomPageType) {
        m_width->setFocus(Qt::OtherFocusReason);
        m_width->lineEdit()->selectAll();
        return;
    }
    // The second argument asks for landscape, hence the negated portrait flag. The size must be
    // oriented before it is stored, because the stored pair is what a later orientation change
    // swaps.
    const model::PageSize size = model::orientedPageSize(model::standardPageSize(index), !globals.get(doc::portrait));
    globals.set(doc::width, float(size.width));
    globals.set(doc::height, float(size.height));
    // The fields show the new size at once, so that ending their editing below stores
    // nothing of what was being typed.
    m_fields.adjustFramesElasticityAndUpdateTextFields();
    m_fields.refreshAll();
    {
        // Clearing the focus ends the editing of a field, and the scope marks that as done by the
        // program. It must stay alive until clearFocus() returns. The window may have no focus
        // widget, so the pointer is tested.
        const ProgrammaticEditingScope programmatic;
        if (QWidget *focused = window()->focusWidget())
            focused->clearFocus();
    }
    model.output().updatePreviewNow();
}

void PageSizeGroup::landscapeButtonAction()
{
    // Clicking a checked button would uncheck it, so both states are set outright. The stored flag
    // then decides whether anything changed; without that test a second click on Landscape would
    // swap the sides back while the flag still said landscape.
    m_landscape->setChecked(true);
    m_portrait->setChecked(false);
    model::Globals &globals = m_fields.model().globals();
    if (globals.get(doc::portrait)) {
        globals.set(doc::portrait, false);
        pageOrientationAction();
    }
}

void PageSizeGroup::portraitButtonAction()
{
    // This mirrors the landscape action: a click on the orientation already in force repairs the
    // button states and stores nothing.
    m_landscape->setChecked(false);
    m_portrait->setChecked(true);
    model::Globals &globals = m_fields.model().globals();
    if (!globals.get(doc::portrait)) {
        globals.set(doc::portrait, true);
        pageOrientationAction();
    }
}

// Expects the new portrait flag to be stored already. It swaps the sides without comparing them,
// so a custom page of 800×600 marked portrait becomes 600×800 when turned to landscape, and
// turning it back restores 800×600.
void PageSizeGroup::pageOrientationAction()
{
    model::ModelRoot &model = m_fields.model();
    model::Globals &globals = model.globals();
    // Both sides are read before either is written; otherwise the second write would copy the
    // first and make the page square.
    const float width = globals.get(doc::width);
    const float height = globals.get(doc::height);
    globals.set(doc::width, height);
    globals.set(doc::height, width);
    m_fields.adjustFramesElasticityAndUpdateTextFields();
    Q_EMIT summaryChanged();
    // The flag is raised before the preview update so that it is already set when the update is
    // requested.
    globals.pageModelFlags().fileListChanged = true;
    model.output().updatePreviewNow();
}

} // namespace vellora::settings
