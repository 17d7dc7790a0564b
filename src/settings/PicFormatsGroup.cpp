/*
 * Builds the frame-format controls and keeps them in step with the document's global settings. A
 * click on a shape or a checkbox goes to an action method, which writes the setting, redraws the
 * preview and emits summaryChanged(). Loading takes the other direction: loadControls() reads
 * settings and shares showShape() and showFill() with the actions, so what is enabled or visible
 * follows one set of rules. shapeControls() supplies those rules per shape and also decides which
 * stored shape numbers are accepted.
 */
#include "settings/PicFormatsGroup.h"

#include "model/ModelRoot.h"
#include "model/keys/AreaNames.h"
#include "settings/ColorPopUp.h"
#include "settings/LayoutFieldBox.h"
#include "settings/LayoutSettingsPanel.h"
#include "settings/PictureButton.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace vellora::settings {

namespace doc = model::schema::document;
namespace keys = model::keys::document;

namespace {

// Walks clockwise around an octagon, starting just right of the top left corner. With r from (0,
// 0) to (27, 19) and a cut of 5, it starts at (5, 0), runs to (22, 0), then slants to (27, 5). The
// cut must stay within half the shorter side, or the edges run backwards and cross.
QPainterPath bevelled(const QRectF &r, qreal cut)
{
    QPainterPath path;
    path.moveTo(r.left() + cut, r.top());
    path.lineTo(r.right() - cut, r.top());
    path.lineTo(r.right(), r.top() + cut);
    path.lineTo(r.right(), r.bottom() - cut);
    path.lineTo(r.right() - cut, r.bottom());
    path.lineTo(r.left() + cut, r.bottom());
    path.lineTo(r.left(), r.bottom() - cut);
    path.lineTo(r.left(), r.top() + cut);
    path.closeSubpath();
    return path;
}

// Corners cut by quarter circles centred on the corners.
QPainterPath inverseRounded(const QRectF &r, qreal radius)
{
    QPainterPath path;
    path.addRect(r);
    // All four circles go into one path, whose default odd-even fill would count an area covered
    // by two of them as outside. The glyph's radius of 0.28 of the shorter side keeps them apart.
    QPainterPath corners;
    for (const QPointF &corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
        corners.addEllipse(corner, radius, radius);
    return path.subtracted(corners);
}

// The returned function runs at each paint, long after this call, so it holds its own copy of the
// shape number. Unknown numbers draw the plain rectangle.
PictureButton::Glyph shapeGlyph(int shape)
{
    return [shape](QPainter &painter, const QRectF &r) {
        // Taking the shorter side keeps the corners in proportion on wide buttons: a 27×19
        // rectangle gives 19 × 0.28 = 5.32.
        const qreal corner = std::min(r.width(), r.height()) * 0.28;
        switch (shape) {
        case 1:
            painter.drawRoundedRect(r, corner, corner);
            break;
        case 2:
            painter.drawPath(bevelled(r, corner));
            break;
        case 3:
            painter.drawPath(inverseRounded(r, corner));
            break;
        case 4:
            painter.drawEllipse(r);
            break;
        case 5: {
            // The white border, wider below, around the picture.
            painter.save();
            // Only the outer frame is drawn hollow; restore() brings back the translucent brush,
            // so the inner picture area is tinted.
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            painter.restore();
            // The side margin is also used at the top. For 27×19 it is 3.24, while the bottom
            // margin is 19 × 0.3 = 5.7.
            const qreal side = r.width() * 0.12;
            painter.drawRect(r.adjusted(side, side, -side, -r.height() * 0.3));
            break;
        }
        default:
            painter.drawRect(r);
            break;
        }
    };
}

QLabel *label(const QString &text, QWidget *buddy)
{
    auto *result = new QLabel(text);
    result->setBuddy(buddy);
    return result;
}

} // namespace

// An empty result doubles as the range check for indexing m_shapes, so a shape added here also
// needs a button in buildShapes() and a larger array.
std::optional<ShapeControls> shapeControls(int shape)
{
    switch (shape) {
    case 0:
        return ShapeControls{};
    case 1:
    case 2:
    case 3:
        return ShapeControls{.forcesFill = true, .cornerRadius = true};
    case 4:
        return ShapeControls{.forcesFill = true};
    case 5:
        return ShapeControls{.polaroid = true, .stroke = false};
    default:
        return std::nullopt;
    }
}

PicFormatsGroup::PicFormatsGroup(model::ModelRoot &model, LayoutFields &fields, QWidget *parent)
    : SettingsGroup(parent), m_model(model)
{
    setObjectName(QStringLiteral("picFormatsGroup"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    buildShapes(grid, 0);

    // Captures `fields` by reference, which is fine because the lambda is used only inside this
    // constructor. The boxes start without a parent and get one when the grid takes them.
    const auto field = [&fields](LayoutField which, const char *name) {
        auto *box = new LayoutFieldBox(fields, which);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    m_cornerRadius = field(LayoutField::CornerRadius, "cornerRadiusTextField");
    m_cornerRadiusLabel = label(tr("Corner radius:"), m_cornerRadius);
    m_polaroidWidth = field(LayoutField::PolaroidWidth, "polaroidWidthTextField");
    m_polaroidWidthLabel = label(tr("Polaroid border:"), m_polaroidWidth);
    m_polaroidColor = new ColorPopUp(m_model, doc::polaroidColor);
    m_polaroidColor->setObjectName(QStringLiteral("polaroidColorPopUp"));
    m_polaroidColorLabel = label(tr("Polaroid color:"), m_polaroidColor);

    m_fill = new QCheckBox(tr("Fill frames with color"));
    m_fill->setObjectName(QStringLiteral("pictureBoxHasColorFillButton"));
    m_fillColor = new ColorPopUp(m_model, doc::pictureBoxColor);
    m_fillColor->setObjectName(QStringLiteral("pictureBoxColorPopUp"));
    // The pop-up keeps its place in the row while it is hidden.
    QSizePolicy keepPlace = m_fillColor->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_fillColor->setSizePolicy(keepPlace);
    m_fillOpacity = field(LayoutField::BoxOpacity, "pictureBoxOpacityTextField");
    m_fillOpacityLabel = label(tr("Fill opacity:"), m_fillOpacity);
    m_imageOpacity = field(LayoutField::ImageOpacity, "imageOpacityTextField");
    m_angle = field(LayoutField::FrameAngle, "pictureFrameAngleTextField");
    m_randomize = new QCheckBox(tr("Random spread"));
    m_randomize->setObjectName(QStringLiteral("pictureFrameAngleRandomizeButton"));
    m_randomize->setToolTip(tr("Tilt every frame by a random angle up to the one given"));

    // Adding the widgets to the grid makes them children of this group. It has to come before the
    // showShape() and showFill() calls below, since setVisible(true) on a widget without a parent
    // would open it as a window of its own.
    grid->addWidget(m_cornerRadiusLabel, 1, 0);
    grid->addWidget(m_cornerRadius, 1, 1);
    grid->addWidget(m_polaroidWidthLabel, 2, 0);
    grid->addWidget(m_polaroidWidth, 2, 1);
    grid->addWidget(m_polaroidColorLabel, 3, 0);
    grid->addWidget(m_polaroidColor, 3, 1, Qt::AlignLeft);
    grid->addWidget(m_fill, 4, 0);
    grid->addWidget(m_fillColor, 4, 1, Qt::AlignLeft);
    grid->addWidget(m_fillOpacityLabel, 5, 0);
    grid->addWidget(m_fillOpacity, 5, 1);
    grid->addWidget(label(tr("Picture opacity:"), m_imageOpacity), 6, 0);
    grid->addWidget(m_imageOpacity, 6, 1);
    grid->addWidget(label(tr("Frame angle:"), m_angle), 7, 0);
    grid->addWidget(m_angle, 7, 1);
    grid->addWidget(m_randomize, 8, 1);

    // A spread around no angle is no spread.
    connect(&fields, &LayoutFields::fieldStored, this, [this](LayoutField stored) {
        // Only the enabling changes here: the randomize choice stays checked and stored while the
        // angle is 0, and applies again once an angle is entered.
        if (stored == LayoutField::FrameAngle)
            m_randomize->setEnabled(m_model.globals().get(doc::pictureFrameAngle) != 0);
    });
    // clicked is emitted for the user's clicks but not by setChecked(), so showing stored values
    // below and in loadControls() does not run the actions and write them back.
    connect(m_fill, &QCheckBox::clicked, this, [this] { pictureBoxHasColorFillButtonAction(); });
    connect(m_randomize, &QCheckBox::clicked, this, [this] { pictureFrameAngleRandomizeButtonAction(); });
    // A shadow turned on over a clear frame makes the frame black.
    connect(&m_model.globals().events(), &model::ModelEvents::settingChanged, this,
            [this](const QString &area, const QString &key) {
                if (area == model::keys::area::document && key == keys::pictureBoxColor)
                    m_fillColor->loadControls();
            });

    const int shape = int(m_model.globals().get(doc::pictureShapeType));
    // A stored shape outside 0…5 passes a null button, which leaves no shape marked, and
    // showShape() is then skipped because it needs a known shape.
    markChosenButton(m_shapes, shapeControls(shape) ? m_shapes[std::size_t(shape)] : nullptr);
    if (shapeControls(shape))
        showShape(shape);
    m_randomize->setEnabled(m_model.globals().get(doc::pictureFrameAngle) != 0);
    m_randomize->setChecked(m_model.globals().get(doc::pictureFrameAngleRandomize));
    m_fill->setChecked(m_model.globals().get(doc::pictureBoxHasColorFill));
    showFill(m_fill->isChecked());
}

PicFormatsGroup *PicFormatsGroup::install(LayoutSettingsPanel &panel, model::ModelRoot &model, LayoutFields &fields)
{
    auto *group = new PicFormatsGroup(model, fields);
    panel.setGroupContent(LayoutGroup::PicFormats, group);
    return group;
}

void PicFormatsGroup::buildShapes(QGridLayout *grid, int row)
{
    static const char *const names[] = {"rectangleShapeButton", "roundedShapeButton", "beveledShapeButton",
                                        "inverseShapeButton",   "ellipseShapeButton", "polaroidShapeButton"};
    const QString tips[] = {tr("Rectangle"), tr("Rounded"), tr("Beveled"),
                            tr("Inverse"),   tr("Ellipse"), tr("Polaroid")};
    auto *row_ = new QHBoxLayout;
    row_->setSpacing(4);
    // The loop index is at once the stored shape number, the position in both text arrays and the
    // slot in m_shapes, so their orders must agree.
    for (int shape = 0; shape < 6; ++shape) {
        auto *button =
            new PictureButton(QLatin1String(names[shape]), tips[shape], shapeGlyph(shape), QSize(40, 32), this);
        connect(button, &QAbstractButton::clicked, this, [this, shape] { shapeButtonAction(shape); });
        m_shapes[std::size_t(shape)] = button;
        row_->addWidget(button);
    }
    row_->addStretch(1);
    grid->addLayout(row_, row, 0, 1, 2);
}

// Choosing shape 4 while the fill is off first checks the box and stores the fill, then stores
// shape 4. Going back to shape 0 afterwards does not turn the fill off again.
void PicFormatsGroup::shapeButtonAction(int shape)
{
    const auto controls = shapeControls(shape);
    if (!controls)
        return;
    markChosenButton(m_shapes, m_shapes[std::size_t(shape)]);
    // These shapes leave parts of the box outside the picture: the box is filled.
    if (controls->forcesFill && !m_model.globals().get(doc::pictureBoxHasColorFill)) {
        // setChecked() does not trigger the click handler, so the action is called by hand. The
        // box must be checked first, because the action reads its value from it.
        m_fill->setChecked(true);
        pictureBoxHasColorFillButtonAction();
    }
    m_model.globals().set(doc::pictureShapeType, model::PictureShapeType(shape));
    showShape(shape);
    edited();
}

// Dereferences the result of shapeControls() unchecked: callers must have made sure the shape is
// in 0…5.
void PicFormatsGroup::showShape(int shape)
{
    const ShapeControls controls = *shapeControls(shape);
    for (QWidget *widget : {static_cast<QWidget *>(m_polaroidWidthLabel), static_cast<QWidget *>(m_polaroidWidth),
                            static_cast<QWidget *>(m_polaroidColorLabel), static_cast<QWidget *>(m_polaroidColor)})
        widget->setEnabled(controls.polaroid);
    m_polaroidColor->setVisible(controls.polaroid);
    m_cornerRadiusLabel->setEnabled(controls.cornerRadius);
    m_cornerRadius->setEnabled(controls.cornerRadius);
}

void PicFormatsGroup::pictureBoxHasColorFillButtonAction()
{
    const bool on = m_fill->isChecked();
    showFill(on);
    m_model.globals().set(doc::pictureBoxHasColorFill, on);
    edited();
}

// Touches widgets only and stores nothing, which lets loading use it as well as the checkbox
// action.
void PicFormatsGroup::showFill(bool on)
{
    m_fillColor->setVisible(on);
    m_fillColor->setEnabled(on);
    m_fillOpacity->setEnabled(on);
    m_fillOpacityLabel->setEnabled(on);
}

void PicFormatsGroup::pictureFrameAngleRandomizeButtonAction()
{
    m_model.globals().set(doc::pictureFrameAngleRandomize, m_randomize->isChecked());
    Q_EMIT summaryChanged();
    // Both flags are raised before updatePreviewNow(), so they are already set when the preview is
    // redrawn. The other edits in this group go through edited(), which raises neither.
    model::PageModelFlags &flags = m_model.globals().pageModelFlags();
    flags.fileListChanged = true;
    flags.frameAnglesNeedReset = true;
    m_model.output().updatePreviewNow();
}

void PicFormatsGroup::edited()
{
    m_model.output().updatePreviewNow();
    Q_EMIT summaryChanged();
}

// Steps arrive one at a time, and each case refreshes just its own controls from the current
// settings.
void PicFormatsGroup::loadControls(LoadStep step)
{
    const model::Globals &globals = m_model.globals();
    switch (step) {
    case LoadStep::ScalingAndAngle:
        m_angle->refresh();
        // The check mark itself follows in the later AngleRandomize step; this step settles only
        // whether it can be clicked.
        m_randomize->setEnabled(globals.get(doc::pictureFrameAngle) != 0);
        break;
    case LoadStep::Shape:
        // A shape no button stands for leaves the buttons as they were.
        if (const int shape = int(globals.get(doc::pictureShapeType)); shapeControls(shape)) {
            markChosenButton(m_shapes, m_shapes[std::size_t(shape)]);
            showShape(shape);
        }
        break;
    case LoadStep::Polaroid:
        m_polaroidWidth->refresh();
        m_polaroidColor->loadControls();
        break;
    case LoadStep::PictureBoxFill:
        m_fillColor->loadControls();
        m_fill->setChecked(globals.get(doc::pictureBoxHasColorFill));
        // Runs after setChecked() because it takes the new state from the box.
        showFill(m_fill->isChecked());
        break;
    case LoadStep::AngleRandomize:
        m_randomize->setChecked(globals.get(doc::pictureFrameAngleRandomize));
        m_angle->refresh();
        break;
    case LoadStep::Opacities:
        m_fillOpacity->refresh();
        m_imageOpacity->refresh();
        // The radius value is loaded here, whereas the Shape step decides whether its field is
        // enabled.
        m_cornerRadius->refresh();
        break;
    default:
        break;
    }
}

} // namespace vellora::settings
