/*
 * Draws the template buttons of the new-document sheet and runs the sheet itself. Page type, page
 * size, units and layout preset are written to the preferences as they are chosen, while the
 * selected template, the page count and the caption choice stay in the sheet until create() hands
 * them over. Building comes first, then loading the stored values, then following the model's
 * events, because each step uses what the one before it set up. Showing and hiding follow the
 * model's splash state: the buttons ask AppDocuments to change it, and followSplashState() brings
 * the dialog into line.
 */
#include "app/SplashSheet.h"

#include "controls/Appearance.h"
#include "controls/NumericField.h"
#include "model/AppDocuments.h"
#include "model/NumericEntry.h"
#include "model/PageSizes.h"
#include "model/Preferences.h"
#include "model/StandardColors.h"
#include "model/keys/AreaNames.h"
#include "model/keys/PreferencesKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace vellora::app {

namespace p = model::keys::preferences;

namespace {

// Counts the separators too: 29 rows, 4 of them separators, leave 25 real grids. The same index
// serves as the pop-up's row, the stored preference and the argument of layoutPresetGrid().
constexpr int kPresetCount = 29;
// The preset the sheet starts with on every launch: 3 × 4.
constexpr int kStartPreset = 22;

// Preset indexes without a grid of their own separate the groups of the pop-up.
bool isPresetSeparator(int index)
{
    return index == 5 || index == 14 || index == 21 || index == 26;
}

} // namespace

// --- TemplateButton ---

TemplateButton::TemplateButton(bool landscape, QWidget *parent) : QAbstractButton(parent), m_landscape(landscape)
{
    // The button keeps no checked state of its own. A click just emits clicked(), and the sheet
    // then marks the selection through setSelectedTemplate(), so exactly one of the eight can be
    // marked.
    setCheckable(false);
    // Tab reaches the button, but a click does not take the keyboard focus from the field that has
    // it.
    setFocusPolicy(Qt::TabFocus);
}

void TemplateButton::setSelectedTemplate(bool selected)
{
    m_selected = selected;
    update();
}

void TemplateButton::setGrid(int rows, int columns)
{
    // paintEvent() divides by both numbers, so neither may fall to 0.
    m_rows = std::max(rows, 1);
    m_columns = std::max(columns, 1);
    update();
}

void TemplateButton::setShowCaptionFrames(bool show)
{
    m_captions = show;
    update();
}

void TemplateButton::setLook(Look look)
{
    m_look = look;
    update();
}

QSize TemplateButton::sizeHint() const
{
    // The two hints are the same page turned: less the 8-pixel margin on each side, a portrait
    // page is 82 × 108 and a landscape one 108 × 82.
    return m_landscape ? QSize(124, 98) : QSize(98, 124);
}

// Paints from the back forward: page, selection ring, then one picture per cell. The early returns
// for a button too small for its grid come after the ring, so the selection still shows on an
// empty page.
void TemplateButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();

    // The page.
    const QRectF page = bounds.adjusted(8, 8, -8, -8);
    painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
    painter.setBrush(m_look == Look::Collage ? model::colors::brown() : QColor(Qt::white));
    // A pen 1 wide is centred on its path, so moving the path in by half a pixel puts the line on
    // whole pixels.
    painter.drawRoundedRect(page.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);

    if (m_selected) {
        // The pen is 4 wide on a path 1 pixel inside the edge, so it reaches 3 pixels into the
        // button. The page starts at 8, which leaves the ring clear of it.
        painter.setPen(QPen(palette().color(QPalette::Highlight), 4));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), 6, 6);
    }

    const QRectF area = bounds.adjusted(16, 16, -16, -16);
    if (area.isEmpty())
        return;
    constexpr double gap = 3;
    // The gaps lie between cells, one fewer than the cells. On a 98 × 124 portrait button the area
    // is 66 × 92, so 3 columns are (66 - 6) / 3 = 20 wide and 4 rows are (92 - 9) / 4 = 20.75
    // high.
    const double cellWidth = (area.width() - gap * (m_columns - 1)) / m_columns;
    const double cellHeight = (area.height() - gap * (m_rows - 1)) / m_rows;
    // With many cells the gaps alone use up the area: at 66 wide, 23 columns need 22 gaps of 3,
    // which leaves nothing for the pictures.
    if (cellWidth <= 0 || cellHeight <= 0)
        return;
    // A collage ignores the caption setting, whatever setShowCaptionFrames() was given.
    const bool captions = m_captions && m_look == Look::Grid;
    // The 7 taken off are a 1-pixel space and the 6-pixel strip below the picture. A cell 20.75
    // high keeps 13.75 for its picture.
    const double pictureHeight = captions ? cellHeight - 7 : cellHeight;
    if (pictureHeight <= 0)
        return;

    // Upright frames are rounded to whole pixels and look sharper without smoothing; the tilted
    // prints of a collage would have jagged edges without it.
    painter.setRenderHint(QPainter::Antialiasing, m_look == Look::Collage);
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            const QPointF origin(area.x() + column * (cellWidth + gap), area.y() + row * (cellHeight + gap));
            const QRectF frame = QRectF(origin, QSizeF(cellWidth, pictureHeight)).toRect();
            if (m_look == Look::Collage) {
                // A white-bordered print, turned a little one way or the other.
                painter.save();
                // With the origin moved to the middle of the frame, the rotation turns the print
                // about its own centre and leaves it in its cell.
                painter.translate(frame.center());
                // The tilt alternates like a chessboard: row 0, column 0 turns by -7 degrees, and
                // its neighbours to the right and below by 7.
                painter.rotate((row + column) % 2 ? 7 : -7);
                const QRectF print(-frame.width() / 2, -frame.height() / 2, frame.width(), frame.height());
                painter.setPen(Qt::NoPen);
                painter.setBrush(Qt::white);
                painter.drawRect(print);
                painter.setBrush(model::colors::lightGray());
                painter.drawRect(print.adjusted(2, 2, -2, -2));
                // Without this the next cell would be placed in the moved and turned coordinates
                // of this one.
                painter.restore();
                continue;
            }
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(model::colors::lightGray());
            painter.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
            if (captions) {
                // The strip ends where the cell does: picture height + 1 + 6 is the cell height
                // again.
                const QRectF strip = QRectF(origin.x(), origin.y() + pictureHeight + 1, cellWidth, 6).toRect();
                if (!strip.isEmpty()) {
                    painter.setPen(QPen(QColor::fromRgbF(0.7f, 0.7f, 0.7f), 1));
                    painter.setBrush(QColor::fromRgbF(0.78f, 0.78f, 0.78f));
                    painter.drawRect(strip.adjusted(0.5, 0.5, -0.5, -0.5));
                }
            }
        }
    }
}

// --- SplashSheet ---

SplashSheet::SplashSheet(model::AppDocuments &documents, model::Preferences &preferences, model::ModelEvents &events,
                         QWidget *mainWindow)
    : QDialog(mainWindow), m_documents(documents), m_preferences(preferences)
{
    setWindowTitle(tr("New Document"));
    // With a main window the sheet blocks that window alone; without one there is nothing to
    // attach to, so it blocks the whole application.
    setWindowModality(mainWindow ? Qt::WindowModal : Qt::ApplicationModal);
    buildControls();
    loadControls();

    connect(&events, &model::ModelEvents::openDocumentsChanged, this, [this](model::DocumentsChanges changes) {
        if (changes.testFlag(model::DocumentsChange::Splash))
            followSplashState();
    });
    // The units can be changed elsewhere while the sheet exists, so the pop-up, the unit labels
    // and the size fields follow the preference.
    connect(&events, &model::ModelEvents::settingChanged, this, [this](const QString &area, const QString &key) {
        if (area == model::keys::area::preferences && key == p::unitsType)
            refreshUnits();
    });
    // The splash state may already hold before the connection above is made, and no event would
    // then report it.
    followSplashState();
}

SplashSheet::~SplashSheet() = default;

int SplashSheet::units() const
{
    // Read afresh on each call, with no copy kept in the sheet. A value that is not a number reads
    // as 0, the first row of the units pop-up.
    return m_preferences.getGlobal(p::unitsType).toInt();
}

// The templates: four groups of a portrait and a landscape button.
QGridLayout *SplashSheet::buildTemplates()
{
    // The order here is the template index, group * 2 + landscape. Even indexes are portrait and
    // odd ones landscape, which templateChosen() and pageTypeChosen() rely on when they test index
    // % 2.
    static const char *const names[8] = {
        "splashTemplateButtonClassicPortrait", "splashTemplateButtonClassicLandscape",
        "splashTemplateButtonMosaicPortrait",  "splashTemplateButtonMosaicLandscape",
        "splashTemplateButtonCollagePortrait", "splashTemplateButtonCollageLandscape",
        "splashTemplateButtonCustomPortrait",  "splashTemplateButtonCustomLandscape",
    };
    static const char *const titleNames[4] = {"splashClassicTitle", "splashMosaicTitle", "splashPhotoCollageTitle",
                                              "splashCustomTitle"};
    const QString titles[4] = {tr("Classic with Caption Frames"), tr("Mosaic, No Caption Frames"),
                               tr("Photo Collage, No Caption Frames"), tr("Custom Layout")};
    auto *templates = new QGridLayout;
    templates->setHorizontalSpacing(18);
    for (int group = 0; group < 4; ++group) {
        auto *groupTitle = new QLabel(titles[group], this);
        groupTitle->setObjectName(QLatin1String(titleNames[group]));
        QFont font = groupTitle->font();
        font.setBold(true);
        groupTitle->setFont(font);
        m_templateTitles[group] = groupTitle;
        templates->addWidget(groupTitle, 0, group, Qt::AlignHCenter);
        auto *pair = new QHBoxLayout;
        for (int landscape = 0; landscape < 2; ++landscape) {
            // For example, the landscape collage is 2 * 2 + 1 = 5.
            const int index = group * 2 + landscape;
            auto *button = new TemplateButton(landscape == 1, this);
            button->setObjectName(QLatin1String(names[index]));
            button->setToolTip(landscape ? tr("Landscape") : tr("Portrait"));
            if (group == 2)
                button->setLook(TemplateButton::Look::Collage);
            // The Custom pair is left out because its grid and captions come from the pop-ups,
            // through updateCustomTemplates().
            if (group < 3) {
                // What the template makes: 4 × 3 portrait, 3 × 4 landscape.
                button->setGrid(landscape ? 3 : 4, landscape ? 4 : 3);
                button->setShowCaptionFrames(group == 0);
            }
            connect(button, &QAbstractButton::clicked, this, [this, index] { templateChosen(index); });
            m_templates[index] = button;
            // The two buttons differ in height, 124 against 98, and stand on a common base line.
            pair->addWidget(button, 0, Qt::AlignBottom);
        }
        templates->addLayout(pair, 1, group);
    }
    return templates;
}

void SplashSheet::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(14);

    auto *title = new QLabel(tr("New Document"), this);
    title->setObjectName(QStringLiteral("splashNewDocumentTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);

    // Page size, units and pages.
    auto *sizeRow = new QHBoxLayout;
    m_pageType = new QComboBox(this);
    m_pageType->setObjectName(QStringLiteral("splashScreenPageTypePopUp"));
    // The row number is the page type itself, stored as it is by pageTypeChosen(), so the rows
    // must stay in the model's order without gaps.
    for (int index = 0; index < model::kPageTypeCount; ++index)
        m_pageType->addItem(model::pageTypeTitle(index));

    // The fields get the units as a function rather than a number, so a later change of units
    // needs no new entries.
    auto unitsFunction = [this] { return units(); };
    const model::NumericFormat lengthFormat{model::NumericKind::Length, 0, 999999, {}, 1};
    m_width = new controls::NumericField(
        model::NumericEntry(lengthFormat,
                            model::settingStore(m_preferences, p::splashScreenPageWidth, model::NumericKind::Length),
                            unitsFunction),
        false, this);
    m_width->setObjectName(QStringLiteral("splashScreenPageWidthTextField"));
    m_height = new controls::NumericField(
        model::NumericEntry(lengthFormat,
                            model::settingStore(m_preferences, p::splashScreenPageHeight, model::NumericKind::Length),
                            unitsFunction),
        false, this);
    m_height->setObjectName(QStringLiteral("splashScreenPageHeightTextField"));
    m_widthUnit = new QLabel(this);
    m_widthUnit->setObjectName(QStringLiteral("dimensionUnitsTextField1"));
    m_heightUnit = new QLabel(this);
    m_heightUnit->setObjectName(QStringLiteral("dimensionUnitsTextField2"));

    m_units = new QComboBox(this);
    m_units->setObjectName(QStringLiteral("unitsPopUpSplashScreen"));
    // The row number is stored as the units preference, so the order of these titles is part of
    // the stored format.
    m_units->addItems({tr("Points"), tr("Picas"), tr("Inches"), tr("Centimeters"), tr("Millimeters"), tr("Pixels")});

    // Unlike width and height, the page count is not tied to a preference. It lives in the field,
    // is set back to 1 at each showing and is read by create().
    model::NumericEntry pages({model::NumericKind::Integer, 1, 99999, {}, 1});
    pages.setFallback(1);
    m_pages = new controls::NumericField(std::move(pages), false, this);
    m_pages->setObjectName(QStringLiteral("splashScreenNumberOfPagesTextField"));

    auto addLabelled = [&](QBoxLayout *row, const QString &name, const QString &text, QWidget *widget,
                           QWidget *after = nullptr) {
        auto *label = new QLabel(text, this);
        label->setObjectName(name);
        label->setBuddy(widget);
        row->addWidget(label);
        row->addWidget(widget);
        if (after)
            row->addWidget(after);
        row->addSpacing(10);
    };
    addLabelled(sizeRow, QStringLiteral("splashPageSizeLabel"), tr("Page Size:"), m_pageType);
    addLabelled(sizeRow, QStringLiteral("splashPageWidthLabel"), tr("Width:"), m_width, m_widthUnit);
    addLabelled(sizeRow, QStringLiteral("splashPageHeightLabel"), tr("Height:"), m_height, m_heightUnit);
    addLabelled(sizeRow, QStringLiteral("splashUnitsLabel"), tr("Units:"), m_units);
    addLabelled(sizeRow, QStringLiteral("splashNumberOfPagesLabel"), tr("# Pages:"), m_pages);
    sizeRow->addStretch();
    layout->addLayout(sizeRow);

    QGridLayout *templates = buildTemplates();

    // The Custom layout's choices, under its group.
    auto *custom = new QGridLayout;
    m_preset = new QComboBox(this);
    m_preset->setObjectName(QStringLiteral("splashScreenLayoutPresetPopUp"));
    for (int index = 0; index < kPresetCount; ++index) {
        if (isPresetSeparator(index)) {
            // A separator takes up a row, so the rows after it still match their preset index: row
            // 5 is a separator and row 6 is preset 6.
            m_preset->insertSeparator(index);
            continue;
        }
        const model::GridSize grid = model::layoutPresetGrid(index);
        m_preset->addItem(QStringLiteral("%1 × %2").arg(grid.rows).arg(grid.columns));
    }
    m_orientation = new QComboBox(this);
    m_orientation->setObjectName(QStringLiteral("splashOrientationPopUp"));
    m_orientation->addItems({tr("Portrait"), tr("Landscape")});
    m_captions = new QCheckBox(tr("Caption Frames"), this);
    m_captions->setObjectName(QStringLiteral("splashAddTextCaptionsButton"));
    auto *layoutLabel = new QLabel(tr("Layout:"), this);
    layoutLabel->setObjectName(QStringLiteral("splashLayoutLabel"));
    auto *rowsLabel = new QLabel(tr("rows × columns"), this);
    rowsLabel->setObjectName(QStringLiteral("splashRowsXColLabel"));
    auto *orientationLabel = new QLabel(tr("Orientation:"), this);
    orientationLabel->setObjectName(QStringLiteral("splashOrientationLabel"));
    custom->addWidget(layoutLabel, 0, 0, Qt::AlignRight);
    custom->addWidget(m_preset, 0, 1);
    custom->addWidget(rowsLabel, 0, 2);
    custom->addWidget(orientationLabel, 1, 0, Qt::AlignRight);
    custom->addWidget(m_orientation, 1, 1);
    custom->addWidget(m_captions, 2, 1, 1, 2);
    // Row 2, column 3 lies under the Custom title and buttons, which fill rows 0 and 1 of that
    // column.
    templates->addLayout(custom, 2, 3);
    layout->addLayout(templates);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *open = buttons->addButton(tr("Open…"), QDialogButtonBox::ActionRole);
    open->setObjectName(QStringLiteral("openButton"));
    QPushButton *cancelButton = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    QPushButton *createButton = buttons->addButton(tr("Create Document"), QDialogButtonBox::AcceptRole);
    createButton->setObjectName(QStringLiteral("createButton"));
    createButton->setDefault(true);
    layout->addWidget(buttons);

    connect(open, &QPushButton::clicked, this, &SplashSheet::openDocument);
    connect(cancelButton, &QPushButton::clicked, this, &SplashSheet::cancel);
    connect(createButton, &QPushButton::clicked, this, &SplashSheet::create);
    // The pop-ups are followed through activated(), which is emitted for a choice by the user and
    // not for setCurrentIndex(). The sheet can therefore set their rows from code without running
    // these handlers again. The same holds for clicked() and setChecked() on the check box.
    connect(m_pageType, &QComboBox::activated, this, &SplashSheet::pageTypeChosen);
    connect(m_units, &QComboBox::activated, this, &SplashSheet::unitsChosen);
    // The preset is stored here because the document's choices passed by create() do not carry it.
    connect(m_preset, &QComboBox::activated, this, [this](int index) {
        m_preferences.setGlobal(QVariant(index), p::splashScreenLayoutPreset);
        customChoiceChanged();
    });
    connect(m_orientation, &QComboBox::activated, this, &SplashSheet::customChoiceChanged);
    connect(m_captions, &QCheckBox::clicked, this, &SplashSheet::customChoiceChanged);
    connect(m_width, &controls::NumericField::committed, this, &SplashSheet::sizeTyped);
    connect(m_height, &controls::NumericField::committed, this, &SplashSheet::sizeTyped);
    // Follows buildTemplates(), since applyAppearance() goes through the title labels made there.
    controls::Appearance::follow(this, [this](bool dark) { applyAppearance(dark); });
}

void SplashSheet::loadControls()
{
    // The stored number may lie outside the rows of the pop-up, so it is clamped before use.
    const int pageType = m_preferences.getGlobal(p::splashScreenPageType).toInt();
    m_pageType->setCurrentIndex(std::clamp(pageType, 0, model::kCustomPageType));
    // Each launch starts from 3 × 4, portrait, with caption frames, on Classic portrait.
    m_preferences.setGlobal(QVariant(kStartPreset), p::splashScreenLayoutPreset);
    m_preset->setCurrentIndex(kStartPreset);
    m_orientation->setCurrentIndex(0);
    m_captions->setChecked(true);
    // Also turns the stored page upright: a size left at 792 × 612 becomes 612 × 792.
    templateChosen(model::ClassicPortrait);
    refreshUnits();
    // Reads the preset pop-up and the check box, so it has to come after both are set.
    updateCustomTemplates();
}

// Acts only when the dialog and the splash state disagree, so repeated events do no harm. The
// template, preset, orientation and caption choices are not reset here and carry over from one
// showing to the next.
void SplashSheet::followSplashState()
{
    if (m_documents.splashShown() && !isVisible()) {
        // Each showing starts with one page and the sizes as stored.
        m_pages->setKeptValue(1);
        m_pageType->setCurrentIndex(
            std::clamp(m_preferences.getGlobal(p::splashScreenPageType).toInt(), 0, model::kCustomPageType));
        refreshUnits();
        // Returns at once, unlike exec(), so the focus can be set on the visible sheet just after
        // it.
        open();
        m_pages->setFocus();
        m_pages->selectAll();
    } else if (!m_documents.splashShown() && isVisible()) {
        // Calls done() rather than reject(), because reject() is overridden to cancel, which would
        // ask the model to close a splash that has already ended.
        done(QDialog::Rejected);
    }
}

void SplashSheet::refreshUnits()
{
    const int unitsType = units();
    // A stored number without a row leaves the pop-up as it was.
    if (unitsType >= 0 && unitsType < m_units->count())
        m_units->setCurrentIndex(unitsType);
    const QString abbreviation = model::unitsAbbreviation(unitsType);
    m_widthUnit->setText(abbreviation);
    m_heightUnit->setText(abbreviation);
    refreshDimensionFields();
}

// The sheet listens for changes of the units preference but not of the stored sizes, so code here
// that writes a width or height must call this afterwards.
void SplashSheet::refreshDimensionFields()
{
    m_width->refresh();
    m_height->refresh();
}

void SplashSheet::pageTypeChosen(int index)
{
    m_preferences.setGlobal(QVariant(index), p::splashScreenPageType);
    if (index == model::kCustomPageType) {
        // The size stays; the user types it.
        m_width->setFocus();
        m_width->selectAll();
        return;
    }
    // An odd template index means landscape, so the standard size is fetched already turned to
    // suit the selected template.
    const model::PageSize size = model::orientedPageSize(model::standardPageSize(index), m_templateIndex % 2 == 1);
    m_preferences.setGlobal(QVariant(float(size.width)), p::splashScreenPageWidth);
    m_preferences.setGlobal(QVariant(float(size.height)), p::splashScreenPageHeight);
    // Showing the standard size drops any typing in the fields, so it cannot turn the
    // type back to Custom.
    refreshDimensionFields();
}

// Swaps the stored sides when they contradict the wanted orientation: 612 × 792 becomes 792 × 612
// for landscape. A square page, or one already turned the right way, is left alone, so calling it
// twice changes nothing more.
void SplashSheet::turnPage(bool landscape)
{
    // Both sides are read before either is written; otherwise the second write would use the value
    // just stored by the first.
    const float width = m_preferences.getGlobal(p::splashScreenPageWidth).toFloat();
    const float height = m_preferences.getGlobal(p::splashScreenPageHeight).toFloat();
    if (landscape ? height > width : width > height) {
        m_preferences.setGlobal(QVariant(height), p::splashScreenPageWidth);
        m_preferences.setGlobal(QVariant(width), p::splashScreenPageHeight);
        refreshDimensionFields();
    }
}

void SplashSheet::templateChosen(int index)
{
    // The index selects an entry of m_templates and is handed to the model by create(), so it is
    // kept within the eight templates.
    m_templateIndex = std::clamp(index, int(model::ClassicPortrait), int(model::CustomLandscape));
    turnPage(m_templateIndex % 2 == 1);
    for (int i = 0; i < int(m_templates.size()); ++i)
        m_templates[i]->setSelectedTemplate(i == m_templateIndex);
    // A Custom button chosen directly shows its orientation in the pop-up too.
    if (m_templateIndex >= model::CustomPortrait)
        m_orientation->setCurrentIndex(m_templateIndex - model::CustomPortrait);
}

void SplashSheet::customChoiceChanged()
{
    // Touching one of the Custom controls selects the Custom template as well. The orientation
    // comes from the pop-up, not from the template selected before: picking a preset on Classic
    // landscape while the pop-up says Portrait turns the page upright.
    templateChosen(m_orientation->currentIndex() == 0 ? model::CustomPortrait : model::CustomLandscape);
    updateCustomTemplates();
}

void SplashSheet::updateCustomTemplates()
{
    const model::GridSize grid = model::layoutPresetGrid(m_preset->currentIndex());
    // Both buttons get the same rows × columns; the grid is not swapped for landscape, just the
    // page around it.
    for (TemplateButton *button : {m_templates[model::CustomPortrait], m_templates[model::CustomLandscape]}) {
        button->setGrid(grid.rows, grid.columns);
        button->setShowCaptionFrames(m_captions->isChecked());
    }
}

void SplashSheet::unitsChosen(int index)
{
    // Other panels follow the preference through its change event.
    m_preferences.setGlobal(QVariant(index), p::unitsType);
    // Copies the stored state into the controls and nothing else, so a further run through the
    // settingChanged handler is harmless.
    refreshUnits();
}

void SplashSheet::sizeTyped()
{
    // Does not run pageTypeChosen(), which would move the focus back to the width field.
    m_pageType->setCurrentIndex(model::kCustomPageType);
    m_preferences.setGlobal(QVariant(model::kCustomPageType), p::splashScreenPageType);
}

void SplashSheet::create()
{
    // A field being typed in counts.
    m_width->commitPending();
    // The fields must be committed before the sizes are read below, or a number still being typed
    // would be missed.
    m_height->commitPending();
    m_pages->commitPending();
    for (const QString &key : {p::splashScreenPageWidth, p::splashScreenPageHeight}) {
        const float side = m_preferences.getGlobal(key).toFloat();
        // Each side is raised on its own: 100 × 300 points becomes 144 × 300. Written as a
        // negation, the test also catches a value that is not a number, for which a plain
        // less-than would be false.
        if (!(side >= kMinimumSide))
            m_preferences.setGlobal(QVariant(kMinimumSide), key);
    }
    refreshDimensionFields();
    // Page size and preset are not among these choices; they are already in the preferences by
    // now.
    const model::SplashChoices choices{int(m_pages->value()), m_templateIndex, m_captions->isChecked()};
    m_documents.createNewAppDocumentSplashScreen(choices);
    // The dialog is not hidden here: it closes through followSplashState() when the model reports
    // that the splash has ended.
    m_documents.closeSplashWindowButtonAction();
}

void SplashSheet::openDocument()
{
    // The sheet stays up until the model ends the splash state.
    m_documents.openAppDocumentButtonActionFromSplashScreen();
}

void SplashSheet::cancel()
{
    m_documents.closeSplashWindowButtonAction();
    // The call above may already have hidden the sheet through followSplashState(), so done() runs
    // just when it is still showing.
    if (isVisible())
        done(QDialog::Rejected);
}

void SplashSheet::reject()
{
    // Going through cancel() ends the model's splash state too. If the dialog merely hid itself,
    // splashShown() would still hold and the next splash event would open the sheet again.
    cancel();
}

void SplashSheet::applyAppearance(bool dark)
{
    // In the light appearance the template titles are drawn in a warm brown-orange.
    for (QLabel *title : m_templateTitles)
        controls::Appearance::setRoleColor(title, QPalette::WindowText,
                                           dark ? QColor() : QColor::fromRgbF(0.72f, 0.36f, 0.f));
    // The sheet's own fill depends on the appearance as well, so it is painted again along with
    // the titles.
    update();
}

void SplashSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), surfaceColor());
}

QColor SplashSheet::surfaceColor() const
{
    // Looked up at each call and not stored, so a repaint is enough to pick up a changed
    // appearance.
    return controls::Appearance::isRunningDarkMode() ? QColor::fromRgbF(0.18f, 0.2f, 0.23f)
                                                     : QColor::fromRgbF(0.91f, 0.93f, 0.95f);
}

} // namespace vellora::app
