/*
 * Connects the stroke switch, pattern, width and colour to the document's global settings. The
 * user's actions write the store, redraw the preview and announce a new summary, while
 * loadControls fills the widgets from the store in two separate steps. The picture shape can
 * change outside this group, so followShape listens for it and enables or disables the switch.
 */
#include "settings/StrokeGroup.h"

#include "model/ModelRoot.h"
#include "model/keys/AreaNames.h"
#include "settings/ColorPopUp.h"
#include "settings/LayoutFieldBox.h"
#include "settings/LayoutSettingsPanel.h"
#include "settings/PictureButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>

namespace vellora::settings {

namespace doc = model::schema::document;
namespace keys = model::keys::document;

StrokeGroup::StrokeGroup(model::ModelRoot &model, LayoutFields &fields, LayoutSettingsPanel *panel, QWidget *parent)
    : SettingsGroup(parent), m_model(model), m_panel(panel)
{
    setObjectName(QStringLiteral("strokeGroup"));
    m_switch = new QCheckBox;
    m_switch->setObjectName(QStringLiteral("picStrokeButton"));
    m_switch->setToolTip(tr("Draw a stroke around every frame"));
    // clicked is not raised by setChecked, so loading the switch does not store it again.
    connect(m_switch, &QCheckBox::clicked, this, [this] { picStrokeButtonAction(true); });

    m_pattern = new QComboBox;
    m_pattern->setObjectName(QStringLiteral("strokeTypePopUp"));
    // The items' order is part of the stored data: strokeTypePopUpAction casts the index to
    // StrokeType, and loadControls casts back.
    m_pattern->addItems({tr("Solid"), tr("Dashed")});
    // activated reports a choice made by the user; setCurrentIndex in loadControls does not raise
    // it.
    connect(m_pattern, &QComboBox::activated, this, [this] { strokeTypePopUpAction(); });
    m_width = new LayoutFieldBox(fields, LayoutField::StrokeWidth);
    m_width->setObjectName(QStringLiteral("strokeWidthTextField"));
    m_color = new ColorPopUp(m_model, doc::strokeColor);
    m_color->setObjectName(QStringLiteral("strokeColorPopUp"));

    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(tr("Pattern:"), m_pattern);
    form->addRow(tr("Width:"), m_width);
    form->addRow(tr("Color:"), m_color);

    // Naming this as the context ends the connection when the group is destroyed.
    connect(&m_model.globals().events(), &model::ModelEvents::settingChanged, this,
            [this](const QString &area, const QString &key) {
                if (area == model::keys::area::document && key == keys::pictureShapeType)
                    followShape();
            });
    m_switch->setChecked(m_model.globals().get(doc::picStrokeOn));
    m_switch->setEnabled(m_model.globals().get(doc::pictureShapeType) != model::PictureShapeType::Polaroid);
}

StrokeGroup *StrokeGroup::install(LayoutSettingsPanel &panel, model::ModelRoot &model, LayoutFields &fields)
{
    auto *group = new StrokeGroup(model, fields, &panel);
    panel.setGroupContent(LayoutGroup::Stroke, group);
    panel.setGroupSwitch(LayoutGroup::Stroke, group->groupSwitch());
    return group;
}

void StrokeGroup::followShape()
{
    // Only the enabled state changes. picStrokeOn keeps its value, so leaving the Polaroid shape
    // shows the switch as it was before.
    m_switch->setEnabled(m_model.globals().get(doc::pictureShapeType) != model::PictureShapeType::Polaroid);
    // The summary tells that a Polaroid frame has no stroke.
    Q_EMIT summaryChanged();
}

void StrokeGroup::picStrokeButtonAction(bool byUser)
{
    const bool on = m_switch->isChecked();
    m_model.globals().set(doc::picStrokeOn, on);
    // The popover's button stays disabled for a Polaroid frame: nothing opens under it.
    const bool open = on && m_model.globals().get(doc::pictureShapeType) != model::PictureShapeType::Polaroid;
    // Toggling happens only on a difference. With the stroke on and a Polaroid frame, open is
    // false: an open popover closes and a closed one stays closed.
    if (byUser && m_panel && open != m_panel->isPopoverOpen(LayoutGroup::Stroke))
        m_panel->togglePopover(LayoutGroup::Stroke);
    if (byUser)
        m_model.output().updatePreviewNow();
    Q_EMIT summaryChanged();
}

void StrokeGroup::strokeTypePopUpAction()
{
    m_model.globals().set(doc::picStrokeType, model::StrokeType(m_pattern->currentIndex()));
    m_model.output().updatePreviewNow();
    Q_EMIT summaryChanged();
}

void StrokeGroup::loadControls(LoadStep step)
{
    const model::Globals &globals = m_model.globals();
    // The look and the on state arrive as separate load steps, so each case touches only its own
    // widgets and other groups' steps fall through to default.
    switch (step) {
    case LoadStep::StrokeLook:
        m_color->loadControls();
        // A pattern no item stands for leaves the pop-up as it was.
        if (const int pattern = int(globals.get(doc::picStrokeType)); pattern >= 0 && pattern < m_pattern->count())
            m_pattern->setCurrentIndex(pattern);
        m_width->refresh();
        break;
    case LoadStep::StrokeOn:
        m_switch->setChecked(globals.get(doc::picStrokeOn));
        m_switch->setEnabled(globals.get(doc::pictureShapeType) != model::PictureShapeType::Polaroid);
        break;
    default:
        break;
    }
}

} // namespace vellora::settings
