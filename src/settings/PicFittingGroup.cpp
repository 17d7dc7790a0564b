/*
 * Lets the user choose how pictures sit in their frames: five fittings, a fixed scale, nine
 * positions and automatic rotation. A click on a button stores the value, marks the button and
 * ends in chosen(), which updates the preview, the summary and the page listeners; the rotation
 * box only stores and updates the preview. loadControls and popoverShown go the other way and show
 * stored values without storing. Position buttons are numbered row by row, which differs from the
 * stored positioning numbers, so two functions convert between them. Building and loading leave
 * the positions unmarked until popoverShown reads the stored one.
 */
#include "settings/PicFittingGroup.h"

#include "model/ModelRoot.h"
#include "settings/LayoutFieldBox.h"
#include "settings/LayoutSettingsPanel.h"
#include "settings/PictureButton.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vellora::settings {

namespace doc = model::schema::document;

namespace {

// Stored positionings of the buttons, row by row from the top left.
constexpr std::array<int, 9> positionings = {4, 3, 5, 1, 0, 2, 7, 6, 8};

// A frame with a landscape picture in it, as the fitting places it.
PictureButton::Glyph fittingGlyph(int fitting)
{
    // `fitting` is captured by value because the button calls this painter long after fittingGlyph
    // has returned.
    return [fitting](QPainter &painter, const QRectF &box) {
        // A square frame, so that fitting and filling a landscape picture look apart.
        const qreal side = std::min(box.width(), box.height());
        QRectF frame(0, 0, side, side);
        frame.moveCenter(box.center());
        const QPointF centre = frame.center();
        // Gives a picture of the wanted width at a fixed 3:2 shape, centred in the frame.
        const auto picture = [&centre](qreal width) {
            QRectF r(0, 0, width, width * 2 / 3);
            r.moveCenter(centre);
            return r;
        };
        const QPen framePen = painter.pen();
        QRectF drawn;
        // In a frame of side 30 the picture is 15 by 10 for fitting 0, 30 by 20 for 1, 45 by 30
        // for 2 and 21 by 14 for 4. Fitting 3 takes the default and fills the frame exactly,
        // giving up the 3:2 shape.
        switch (fitting) {
        case 0:
            drawn = picture(frame.width() * 0.5);
            break;
        case 1:
            drawn = picture(frame.width());
            break;
        case 2:
            drawn = picture(frame.height() * 1.5);
            break;
        case 4:
            drawn = picture(frame.width() * 0.7);
            break;
        default:
            drawn = frame;
            break;
        }
        painter.save();
        // The clip cuts the filled picture at the frame. The restore below lifts it again, so the
        // dotted outline of fitting 2 can reach past the frame, by 7.5 on each side for a side of
        // 30.
        painter.setClipRect(frame);
        painter.setPen(Qt::NoPen);
        painter.drawRect(drawn);
        painter.restore();
        if (fitting == 2) {
            // The part cut off by the frame.
            QPen dotted = framePen;
            dotted.setStyle(Qt::DotLine);
            painter.save();
            painter.setPen(dotted);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(drawn);
            painter.restore();
        } else if (fitting == 3) {
            // The diagonals from corner to corner mark the picture as stretched to the frame.
            painter.drawLine(frame.topLeft(), frame.bottomRight());
            painter.drawLine(frame.topRight(), frame.bottomLeft());
        } else if (fitting == 4) {
            QFont small = painter.font();
            small.setPixelSize(int(frame.height() * 0.55));
            painter.setFont(small);
            painter.drawText(frame, Qt::AlignCenter, QStringLiteral("%"));
        }
        // The frame is drawn last to lie on top, and without a brush, since a filled rectangle
        // would cover the picture.
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame);
    };
}

} // namespace

// Button 0, top left, is stored as 4, and button 4, the centre, as 0. at() throws for a number
// outside 0 to 8; a negative one becomes a huge index in the cast and throws too.
int positioningOfButton(int button)
{
    return positionings.at(std::size_t(button));
}

// The inverse of positioningOfButton, by search: a stored 5 is button 2, top right. The table
// holds each of 0 to 8 once, so the first match is the only one. Any other number gives nullopt,
// and no button is marked.
std::optional<int> buttonOfPositioning(int positioning)
{
    for (std::size_t button = 0; button < positionings.size(); ++button)
        if (positionings[button] == positioning)
            return int(button);
    return std::nullopt;
}

PicFittingGroup::PicFittingGroup(model::ModelRoot &model, LayoutFields &fields, QWidget *parent)
    : SettingsGroup(parent), m_model(model)
{
    setObjectName(QStringLiteral("picFittingGroup"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // The index is the stored fitting. The tips, the glyphs, m_fittings and the cast in
    // fittingButtonAction share it, so a change of order here has to be made in all of them.
    static const char *const fittingNames[] = {"originalSizeBackgroundButton", "scaleToFitBackgroundButton",
                                               "scaleToFillBackgroundButton", "stretchToFillBackgroundButton",
                                               "fixedScaleBackgroundButton"};
    const QString fittingTips[] = {tr("Original size"), tr("Scale to fit"), tr("Scale to fill"), tr("Stretch to fill"),
                                   tr("Fixed scale")};
    auto *fittings = new QHBoxLayout;
    fittings->setSpacing(4);
    for (int fitting = 0; fitting < 5; ++fitting) {
        auto *button = new PictureButton(QLatin1String(fittingNames[fitting]), fittingTips[fitting],
                                         fittingGlyph(fitting), QSize(40, 32), this);
        connect(button, &QAbstractButton::clicked, this, [this, fitting] { fittingButtonAction(fitting); });
        m_fittings[std::size_t(fitting)] = button;
        fittings->addWidget(button);
    }
    fittings->addStretch(1);
    column->addLayout(fittings);

    auto *scaleRow = new QHBoxLayout;
    m_scale = new LayoutFieldBox(fields, LayoutField::PictureScale);
    m_scale->setObjectName(QStringLiteral("pictureScaleTextField"));
    auto *scaleLabel = new QLabel(tr("Scale:"));
    scaleLabel->setBuddy(m_scale);
    scaleRow->addWidget(scaleLabel);
    scaleRow->addWidget(m_scale);
    scaleRow->addStretch(1);
    column->addLayout(scaleRow);

    // Names and tips run row by row from the top left. This index is the button's number, not the
    // stored positioning.
    static const char *const positionNames[] = {
        "positioningTopLeftButton",    "positioningTopButton",    "positioningTopRightButton",
        "positioningCenterLeftButton", "positioningCenterButton", "positioningCenterRightButton",
        "positioningBottomLeftButton", "positioningBottomButton", "positioningBottomRightButton"};
    const QString positionTips[] = {tr("Top left"),    tr("Top"),    tr("Top right"),
                                    tr("Center left"), tr("Center"), tr("Center right"),
                                    tr("Bottom left"), tr("Bottom"), tr("Bottom right")};
    auto *positionRow = new QHBoxLayout;
    auto *positionLabel = new QLabel(tr("Position:"));
    positionRow->addWidget(positionLabel, 0, Qt::AlignTop);
    auto *positions = new QGridLayout;
    positions->setSpacing(3);
    for (int button = 0; button < 9; ++button) {
        // The glyph is left empty: a position button shows its state through the fill colour that
        // showPositioning sets.
        auto *position =
            new PictureButton(QLatin1String(positionNames[button]), positionTips[button], {}, QSize(18, 18), this);
        connect(position, &QAbstractButton::clicked, this, [this, button] { positioningButtonAction(button); });
        m_positions[std::size_t(button)] = position;
        // Button 5 lands in row 1, column 2, which is the centre right.
        positions->addWidget(position, button / 3, button % 3);
    }
    positionRow->addLayout(positions);
    positionRow->addStretch(1);
    column->addLayout(positionRow);

    m_autoRotate = new QCheckBox(tr("Rotate pictures to fit their frames"));
    m_autoRotate->setObjectName(QStringLiteral("autoRotateToFitButton"));
    // `clicked` is not emitted by setChecked, so showing the stored value does not store it again
    // or redraw the preview.
    connect(m_autoRotate, &QCheckBox::clicked, this, [this] { autoRotateToFitButtonAction(); });
    column->addWidget(m_autoRotate);

    // showFitting uses the number as an array index without a check, so the range is tested here
    // first.
    if (const int fitting = int(m_model.globals().get(doc::pictureFittingType)); fitting >= 0 && fitting <= 4)
        showFitting(fitting);
    showPositioning(std::nullopt);
    m_autoRotate->setChecked(m_model.globals().get(doc::autoRotateToFit));
}

PicFittingGroup *PicFittingGroup::install(LayoutSettingsPanel &panel, model::ModelRoot &model, LayoutFields &fields)
{
    auto *group = new PicFittingGroup(model, fields);
    panel.setGroupContent(LayoutGroup::PicFitting, group);
    return group;
}

void PicFittingGroup::fittingButtonAction(int fitting)
{
    // Turned away before anything is stored, since the number is both cast to the enum and used as
    // an index.
    if (fitting < 0 || fitting > 4)
        return;
    m_model.globals().set(doc::pictureFittingType, model::PictureFittingType(fitting));
    showFitting(fitting);
    chosen();
}

// Expects 0 to 4; the callers check this.
void PicFittingGroup::showFitting(int fitting)
{
    // The scale applies to the fixed scale alone; it is kept for the next time.
    m_scale->setEnabled(fitting == int(model::PictureFittingType::FixedScale));
    markChosenButton(m_fittings, m_fittings[std::size_t(fitting)]);
}

void PicFittingGroup::positioningButtonAction(int button)
{
    // The mark uses the button's number and the setting the converted one: button 6, bottom left,
    // is marked as 6 and stored as 7.
    showPositioning(button);
    m_model.globals().set(doc::imagePositioningType, model::ImagePositioningType(positioningOfButton(button)));
    chosen();
}

void PicFittingGroup::showPositioning(std::optional<int> chosenButton)
{
    // All nine are cleared before one is coloured, so at most one is marked; nullopt leaves them
    // all plain.
    for (PictureButton *button : m_positions)
        setButtonFillColor(plainButtonColor(), button);
    if (chosenButton)
        setButtonFillColor(chosenButtonColor(), m_positions[std::size_t(*chosenButton)]);
}

// Reads the setting each time, so a positioning changed elsewhere since the last showing is marked
// correctly.
void PicFittingGroup::popoverShown()
{
    showPositioning(buttonOfPositioning(int(m_model.globals().get(doc::imagePositioningType))));
}

void PicFittingGroup::autoRotateToFitButtonAction()
{
    m_model.globals().set(doc::autoRotateToFit, m_autoRotate->isChecked());
    m_model.output().updatePreviewNow();
}

// The shared end of a fitting or position click. It must come after the store, so that whoever
// answers the preview update, the summary signal or the page event reads the new value.
void PicFittingGroup::chosen()
{
    m_model.output().updatePreviewNow();
    Q_EMIT summaryChanged();
    // The picture inspector shows the document's fitting for frames without their own.
    m_model.globals().events().announcePages(model::PageChange::Items);
}

// Only shows values: nothing is stored and no preview is asked for. Steps that belong to other
// groups fall to the default and do nothing.
void PicFittingGroup::loadControls(LoadStep step)
{
    const model::Globals &globals = m_model.globals();
    switch (step) {
    case LoadStep::Fitting:
        // A fitting no button stands for leaves the buttons as they were.
        if (const int fitting = int(globals.get(doc::pictureFittingType)); fitting >= 0 && fitting <= 4)
            showFitting(fitting);
        break;
    case LoadStep::ScalingAndAngle:
        m_scale->refresh();
        break;
    case LoadStep::Positioning:
        // The stored positioning shows again when the popover opens.
        showPositioning(std::nullopt);
        break;
    case LoadStep::AutoRotate:
        m_autoRotate->setChecked(globals.get(doc::autoRotateToFit));
        break;
    default:
        break;
    }
}

} // namespace vellora::settings
