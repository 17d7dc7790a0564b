/*
 * Lays out four rows of label, length field and unit, all working on one shared LayoutFields
 * object. The group itself reads and stores no margin; it only keeps the unit labels current.
 */
#include "settings/MarginsGroup.h"

#include "settings/LayoutFieldBox.h"

#include <QGridLayout>
#include <QLabel>

namespace vellora::settings {

MarginsGroup::MarginsGroup(LayoutFields &fields, QWidget *parent) : SettingsGroup(parent)
{
    setObjectName(QStringLiteral("marginsGroup"));
    // Row order is also the index order of marginField(), so 0 is top and 3 is right. The member
    // arrays hold four entries, and a further row would need them enlarged.
    const struct
    {
        LayoutField field;
        const char *name;
        const char *label;
    } rows[] = {
        {LayoutField::TopMargin, "topMarginTextField", QT_TR_NOOP("Top:")},
        {LayoutField::BottomMargin, "bottomMarginTextField", QT_TR_NOOP("Bottom:")},
        {LayoutField::LeftMargin, "leftMarginTextField", QT_TR_NOOP("Left:")},
        {LayoutField::RightMargin, "rightMarginTextField", QT_TR_NOOP("Right:")},
    };
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < int(std::size(rows)); ++i) {
        auto *box = new LayoutFieldBox(fields, rows[i].field);
        box->setObjectName(QLatin1String(rows[i].name));
        m_margins[std::size_t(i)] = box;
        m_units[std::size_t(i)] = new QLabel(fields.unitLabel());
        grid->addWidget(new QLabel(tr(rows[i].label)), i, 0);
        grid->addWidget(box, i, 1);
        grid->addWidget(m_units[std::size_t(i)], i, 2);
    }
    // Having the group as context object ends the connection when the group is destroyed.
    connect(&fields, &LayoutFields::valuesChanged, this, [this, &fields] {
        for (QLabel *unit : m_units)
            unit->setText(fields.unitLabel());
    });
}

} // namespace vellora::settings
