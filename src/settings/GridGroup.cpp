/*
 * Lays out the controls for the layout type, the grid and the frame size, and keeps them in step
 * with the stored settings. Typing, stepping and slider moves all go through the shared
 * LayoutFields, while the layout type is written straight to the globals. LayoutFields answers a
 * change with valuesChanged, which brings slider ranges, positions and unit labels up to date.
 * That update moves the sliders itself, so m_syncing marks it and keeps the moves from being
 * stored as if the user had made them.
 */
#include "settings/GridGroup.h"

#include "model/ModelRoot.h"
#include "settings/LayoutFieldBox.h"
#include "settings/LayoutSettingsPanel.h"
#include "settings/MarginsGroup.h"
#include "settings/PageSizeGroup.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <cmath>

namespace vellora::settings {

namespace doc = model::schema::document;

GridGroup::GridGroup(LayoutFields &fields, QWidget *parent) : SettingsGroup(parent), m_fields(fields)
{
    setObjectName(QStringLiteral("gridGroup"));
    m_layoutType = new QComboBox;
    m_layoutType->setObjectName(QStringLiteral("layoutTypePopUp"));
    m_layoutType->addItems({tr("Elastic"), tr("Fixed")});
    // QComboBox emits activated only when the user picks an item, so setCurrentIndex in
    // loadControls does not run the action a second time.
    connect(m_layoutType, &QComboBox::activated, this, &GridGroup::layoutTypePopUpAction);
    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("layoutTypeMessage"));
    m_message->setWordWrap(true);

    const auto box = [&fields](LayoutField field, const QString &name) {
        auto *created = new LayoutFieldBox(fields, field);
        created->setObjectName(name);
        return created;
    };
    m_rows = box(LayoutField::Rows, QStringLiteral("numberOfRowsTextField"));
    m_columns = box(LayoutField::Columns, QStringLiteral("numberOfColumnsTextField"));
    m_frameWidth = box(LayoutField::FrameWidth, QStringLiteral("pictureFrameWidthTextField"));
    m_frameHeight = box(LayoutField::FrameHeight, QStringLiteral("pictureFrameHeightTextField"));
    m_widthUnit = new QLabel;
    m_heightUnit = new QLabel;

    const auto slider = [this](LayoutField field, const QString &name) {
        auto *created = new QSlider(Qt::Horizontal);
        created->setObjectName(name);
        // A click on the slider ends the editing of a field first.
        created->setFocusPolicy(Qt::StrongFocus);
        connect(created, &QSlider::valueChanged, this, [this, field](int points) {
            if (!m_syncing)
                m_fields.frameSliderMoved(field, points);
        });
        connect(created, &QSlider::sliderReleased, &m_fields, &LayoutFields::frameSliderReleased);
        return created;
    };
    m_widthSlider = slider(LayoutField::FrameWidth, QStringLiteral("pictureFrameWidthSlider"));
    m_heightSlider = slider(LayoutField::FrameHeight, QStringLiteral("pictureFrameHeightSlider"));

    // The widgets above are made without a parent; adding them to this layout gives them to the
    // group, which then deletes them.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(tr("Layout:")), 0, 0);
    grid->addWidget(m_layoutType, 0, 1, 1, 2);
    grid->addWidget(m_message, 1, 0, 1, 3);
    grid->addWidget(new QLabel(tr("Rows:")), 2, 0);
    grid->addWidget(m_rows, 2, 1);
    grid->addWidget(new QLabel(tr("Columns:")), 3, 0);
    grid->addWidget(m_columns, 3, 1);
    grid->addWidget(new QLabel(tr("Frame width:")), 4, 0);
    grid->addWidget(m_frameWidth, 4, 1);
    grid->addWidget(m_widthUnit, 4, 2);
    grid->addWidget(m_widthSlider, 5, 0, 1, 3);
    grid->addWidget(new QLabel(tr("Frame height:")), 6, 0);
    grid->addWidget(m_frameHeight, 6, 1);
    grid->addWidget(m_heightUnit, 6, 2);
    grid->addWidget(m_heightSlider, 7, 0, 1, 3);

    // valuesChanged reports later changes only, so the sliders and unit labels need one direct
    // call to start from the stored values.
    connect(&fields, &LayoutFields::valuesChanged, this, &GridGroup::setWidthAndHeightSlidersMinAndMaxValues);
    setWidthAndHeightSlidersMinAndMaxValues();
    loadControls(LoadStep::LayoutType);
}

void GridGroup::setWidthAndHeightSlidersMinAndMaxValues()
{
    const model::Globals &globals = m_fields.model().globals();
    // setRange can push the old position into the new range and emit valueChanged; without the
    // flag that clamped position would overwrite the stored frame size.
    m_syncing = true;
    for (const auto &[slider, field, points] :
         {std::tuple{m_widthSlider, LayoutField::FrameWidth, globals.get(doc::pictureFrameWidth)},
          std::tuple{m_heightSlider, LayoutField::FrameHeight, globals.get(doc::pictureFrameHeight)}}) {
        const auto [minimum, maximum] = m_fields.frameSliderRange(field);
        // Rounding outward keeps a fractional limit within reach: a range of 10 to 187.3 becomes
        // 10 to 188. A stored width of 120.6 shows at 121 and stays 120.6 until the user moves the
        // slider.
        slider->setRange(int(std::floor(minimum)), int(std::ceil(maximum)));
        slider->setValue(std::isfinite(points) ? int(std::lround(points)) : slider->minimum());
    }
    m_syncing = false;
    m_widthUnit->setText(m_fields.unitLabel());
    m_heightUnit->setText(m_fields.unitLabel());
}

void GridGroup::loadControls(LoadStep step)
{
    switch (step) {
    case LoadStep::LayoutType: {
        const int type = m_fields.model().globals().get(doc::layoutType);
        if (type == 0 || type == 1)
            m_layoutType->setCurrentIndex(type);
        // Called with the stored type so that the message matches it; a type other than 0 or 1
        // leaves the combo box and the message as they were.
        layoutTypePopUpAction(type);
        break;
    }
    case LoadStep::DimensionsAndLimits:
        m_fields.setPageAndFramesMinAndMaxValues();
        m_fields.refreshAll();
        break;
    default:
        break;
    }
}

void GridGroup::layoutTypePopUpAction(int index)
{
    // Index 0 is what refitInputFromSettings reads as Elastic, so the order of the items is part
    // of the stored format.
    m_fields.model().globals().set(doc::layoutType, index);
    if (index == 0)
        m_message->setText(tr("Image and text frames resize proportionally when resizing sheet"));
    else if (index == 1)
        m_message->setText(tr("Image and text frames always maintain their size"));
    Q_EMIT summaryChanged();
}

void installDimensionGroups(LayoutSettingsPanel &panel, LayoutFields &fields)
{
    // All three groups share one LayoutFields, so a page or margin edit that re-fits the frames
    // also reaches the sliders of the grid.
    panel.setGroupContent(LayoutGroup::PageSize, new PageSizeGroup(fields));
    panel.setGroupContent(LayoutGroup::Margins, new MarginsGroup(fields));
    panel.setGroupContent(LayoutGroup::Layout, new GridGroup(fields));
}

} // namespace vellora::settings
