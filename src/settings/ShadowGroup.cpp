/*
 * Connects the shadow switch and the popover's fields to the document's global settings. A click
 * runs picFrameShadowAction, which writes the store, enables or greys the fields and brings the
 * popover in line; loadControls runs the other way, from the store to the widgets. Both directions
 * end in showShadowOn, so the fields follow the switch.
 */
#include "settings/ShadowGroup.h"

#include "model/ModelRoot.h"
#include "settings/ColorPopUp.h"
#include "settings/LayoutFieldBox.h"
#include "settings/LayoutSettingsPanel.h"
#include "settings/PictureButton.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>

namespace vellora::settings {

namespace doc = model::schema::document;

ShadowGroup::ShadowGroup(model::ModelRoot &model, LayoutFields &fields, LayoutSettingsPanel *panel, QWidget *parent)
    : SettingsGroup(parent), m_model(model), m_panel(panel)
{
    setObjectName(QStringLiteral("shadowGroup"));
    m_switch = new QCheckBox;
    m_switch->setObjectName(QStringLiteral("picFrameShadowButton"));
    m_switch->setToolTip(tr("Draw a shadow under every frame"));
    // clicked comes from the user alone; setChecked, as used in the constructor and in
    // loadControls, does not raise it, so loading never stores a value.
    connect(m_switch, &QCheckBox::clicked, this, [this] { picFrameShadowAction(true); });

    const auto field = [&fields](LayoutField which, const char *name) {
        auto *box = new LayoutFieldBox(fields, which);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    m_angle = field(LayoutField::ShadowAngle, "picFrameShadowAngleTextField");
    m_color = new ColorPopUp(m_model, doc::picFrameShadowColor);
    m_color->setObjectName(QStringLiteral("picFrameShadowColorPopUpButton"));
    m_offset = field(LayoutField::ShadowOffset, "picFrameShadowOffsetTextField");
    m_blur = field(LayoutField::ShadowBlur, "picFrameShadowBlurTextField");
    m_opacity = field(LayoutField::ShadowOpacity, "picFrameShadowOpacityTextField");

    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    const auto addRow = [this, form](const QString &text, QWidget *control) {
        auto *label = new QLabel(text);
        label->setBuddy(control);
        // Kept so that showShadowOn can grey each label together with its field.
        m_labels.append(label);
        form->addRow(label, control);
    };
    addRow(tr("Angle:"), m_angle);
    addRow(tr("Color:"), m_color);
    addRow(tr("Offset:"), m_offset);
    addRow(tr("Blur:"), m_blur);
    addRow(tr("Opacity:"), m_opacity);

    m_switch->setChecked(m_model.globals().get(doc::picFrameShadowOn));
    showShadowOn(m_switch->isChecked());
}

ShadowGroup *ShadowGroup::install(LayoutSettingsPanel &panel, model::ModelRoot &model, LayoutFields &fields)
{
    auto *group = new ShadowGroup(model, fields, &panel);
    panel.setGroupContent(LayoutGroup::Shadow, group);
    panel.setGroupSwitch(LayoutGroup::Shadow, group->groupSwitch());
    return group;
}

void ShadowGroup::picFrameShadowAction(bool byUser)
{
    // By the time clicked arrives the box has already flipped, so this is the new state.
    const bool on = m_switch->isChecked();
    model::Globals &globals = m_model.globals();
    globals.set(doc::picFrameShadowOn, on);
    showShadowOn(on);
    // Only a fully clear colour counts: alpha 0 becomes opaque black, alpha 1 stays. Turning the
    // shadow off later does not bring the clear colour back.
    if (on && globals.get(doc::pictureBoxColor).alpha() == 0) {
        // A clear frame casts no shadow.
        globals.set(doc::pictureBoxColor, QColor(Qt::black));
        m_model.output().updatePreviewNow();
    }
    // togglePopover flips the state, so it is called only when the popover differs from the
    // switch; turning the shadow on with the popover already open would otherwise close it.
    if (byUser && m_panel && on != m_panel->isPopoverOpen(LayoutGroup::Shadow))
        m_panel->togglePopover(LayoutGroup::Shadow);
    if (byUser)
        m_model.output().updatePreviewNow();
    Q_EMIT summaryChanged();
}

void ShadowGroup::showShadowOn(bool on)
{
    // The casts give the braced list one element type, which the loop needs to deduce it.
    for (QWidget *control :
         {static_cast<QWidget *>(m_angle), static_cast<QWidget *>(m_color), static_cast<QWidget *>(m_offset),
          static_cast<QWidget *>(m_blur), static_cast<QWidget *>(m_opacity)})
        control->setEnabled(on);
    for (QLabel *label : m_labels)
        label->setEnabled(on);
}

void ShadowGroup::loadControls(LoadStep step)
{
    if (step != LoadStep::Shadow)
        return;
    // Only the controls follow the store: a load opens no popover and stores nothing.
    m_switch->setChecked(m_model.globals().get(doc::picFrameShadowOn));
    showShadowOn(m_switch->isChecked());
    for (LayoutFieldBox *field : {m_angle, m_offset, m_blur, m_opacity})
        field->refresh();
    m_color->loadControls();
}

} // namespace vellora::settings
