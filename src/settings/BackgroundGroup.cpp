/*
 * Lets the user choose what lies under every page, a colour or a picture, and keeps the widgets
 * and the document's settings in step. loadControls copies the settings into the widgets, and the
 * action handlers write the user's choices back. A picture path, loaded or just chosen, goes
 * through setBackgroundImageFile, which stores it, tests the file and its header and then shows
 * it; a failed test ends in removeBackgroundImage. The icon is decoded on a one-thread pool and
 * handed back to the interface thread, where m_iconPath decides whether the answer still counts.
 */
#include "settings/BackgroundGroup.h"

#include "controls/Appearance.h"
#include "model/ModelRoot.h"
#include "platform/FileAttributes.h"
#include "platform/PictureLoader.h"
#include "platform/ThreadHandOff.h"
#include "platform/Trash.h"
#include "settings/ColorPopUp.h"
#include "settings/LayoutSettingsPanel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QThreadPool>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vellora::settings {

namespace doc = model::schema::document;

namespace {

// In device-independent pixels; showPictureIcon multiplies it by the screen's pixel ratio before
// decoding.
constexpr int iconSide = 48;

// Writes only a change, so that showing the controls again edits no document.
template <typename T, typename V>
void store(model::Globals &globals, const model::schema::Setting<T> &setting, const V &value)
{
    if (globals.get(setting) != value)
        globals.set(setting, value);
}

// The picture files the chooser offers: what the picture loader reads.
QStringList pictureNameFilters()
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    for (const char *suffix : {"jpg", "jpeg", "tif", "tiff", "png", "gif", "webp", "heic", "heif", "jp2", "pdf"})
        patterns << QStringLiteral("*.") + QLatin1String(suffix);
    // The fixed suffixes overlap with what Qt reports: where Qt lists png, "*.png" is in the list
    // twice until here.
    patterns.removeDuplicates();
    return {BackgroundGroup::tr("Pictures (%1)").arg(patterns.join(QLatin1Char(' '))),
            BackgroundGroup::tr("All Files (*)")};
}

} // namespace

BackgroundGroup::BackgroundGroup(model::ModelRoot &model, QWidget *parent) : SettingsGroup(parent), m_model(model)
{
    setObjectName(QStringLiteral("backgroundGroup"));
    // With one thread a new decode starts only after the stopped one has returned, so two never
    // run side by side.
    m_iconDecoding.setMaxThreadCount(1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    // The type as two segments.
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    m_types = new QButtonGroup(this);
    m_types->setExclusive(true);
    const QString names[] = {tr("Color"), tr("Image")};
    for (int index = 0; index < 2; ++index) {
        auto *button = new QToolButton;
        button->setText(names[index]);
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The button's id is the stored background type, 0 for colour and 1 for picture, because
        // backgroundTypeAction casts it straight to the enum.
        m_types->addButton(button, index);
        segments->addWidget(button);
    }
    controls::Appearance::markChosenSegment(m_types);
    // idClicked comes from clicks and not from setChecked, so loadControls can set the segment
    // without storing anything. The same holds for the combo box's activated and the check box's
    // clicked below.
    connect(m_types, &QButtonGroup::idClicked, this, &BackgroundGroup::backgroundTypeAction);
    column->addLayout(segments);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    m_colorLabel = new QLabel(tr("Color:"));
    m_color = new ColorPopUp(model, doc::backgroundColor, ColorPopUp::PreviewRefresh::WhenColorTaken);
    grid->addWidget(m_colorLabel, 0, 0, Qt::AlignRight);
    grid->addWidget(m_color, 0, 1);

    m_icon = new QLabel;
    m_icon->setObjectName(QStringLiteral("backgroundImageIcon"));
    m_icon->setFixedSize(iconSide, iconSide);
    m_icon->setAlignment(Qt::AlignCenter);
    m_choose = new QPushButton(tr("Choose\u2026"));
    m_choose->setObjectName(QStringLiteral("backgroundChooseImageButton"));
    connect(m_choose, &QPushButton::clicked, this, [this] { chooseImage(); });
    m_remove = new QPushButton(tr("Remove"));
    m_remove->setObjectName(QStringLiteral("backgroundRemoveButton"));
    connect(m_remove, &QPushButton::clicked, this, [this] { removeBackgroundImage(); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_choose);
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    m_pathLabel = new QLabel(tr("Path:"));
    m_name = new QLabel;
    m_name->setObjectName(QStringLiteral("backgroundImageNameTextField"));
    m_name->setWordWrap(true);
    m_name->setMinimumWidth(180);
    m_name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(m_icon, 1, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(m_pathLabel, 2, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(m_name, 2, 1);

    m_fittingLabel = new QLabel(tr("Fitting:"));
    m_fitting = new QComboBox;
    m_fitting->setObjectName(QStringLiteral("backgroundFittingPopUp"));
    // In the order of the stored fitting type.
    m_fitting->addItems({tr("Original Size"), tr("Scale to Fit"), tr("Scale to Fill"), tr("Stretch to Fill"),
                         tr("Tile"), tr("Fixed Scale")});
    connect(m_fitting, &QComboBox::activated, this, &BackgroundGroup::fittingAction);
    grid->addWidget(m_fittingLabel, 3, 0, Qt::AlignRight);
    grid->addWidget(m_fitting, 3, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    m_bleed = new QCheckBox(tr("Bleed"));
    m_bleed->setObjectName(QStringLiteral("backgroundBleedButton"));
    connect(m_bleed, &QCheckBox::clicked, this, &BackgroundGroup::bleedAction);
    column->addWidget(m_bleed);

    // Has to come last, since it touches the widgets built above. It can also write: a stored
    // picture that fails its test is removed from the document here.
    loadControls(LoadStep::Background);
}

BackgroundGroup::~BackgroundGroup()
{
    // The order matters: the flag ends the running decode early, clear() drops one still queued,
    // and the wait keeps this object alive until the worker's lambda, which uses it, has returned.
    if (m_iconStop)
        *m_iconStop = true;
    m_iconDecoding.clear();
    m_iconDecoding.waitForDone();
    // The chooser's parent is the window, not this group, so it would otherwise stay open after
    // the group has gone.
    if (m_dialog)
        delete m_dialog.data();
}

BackgroundGroup *BackgroundGroup::install(LayoutSettingsPanel &panel, model::ModelRoot &model)
{
    auto *group = new BackgroundGroup(model, &panel);
    panel.setGroupContent(LayoutGroup::Background, group);
    return group;
}

// Answers null for an index other than 0 or 1: the button group has no such id, and the cast
// passes the null on.
QToolButton *BackgroundGroup::segment(int index) const
{
    return qobject_cast<QToolButton *>(m_types->button(index));
}

void BackgroundGroup::loadControls(LoadStep step)
{
    if (step != LoadStep::Background)
        return;
    const model::Globals &globals = m_model.globals();
    m_color->loadControls();
    const int type = int(globals.get(doc::backgroundType));
    // A stored type outside 0 and 1 leaves the segments as they were.
    if (type >= 0 && type < 2)
        m_types->button(type)->setChecked(true);
    m_bleed->setChecked(globals.get(doc::bleed));
    const int fitting = int(globals.get(doc::backgroundFittingType));
    // A stored fitting the list does not have, such as 6 with its six entries, shows as an empty
    // choice and is not overwritten.
    m_fitting->setCurrentIndex(fitting >= 0 && fitting < m_fitting->count() ? fitting : -1);
    if (globals.get(doc::backgroundImageSpecified))
        setBackgroundImageFile(globals.get(doc::backgroundImagePath));
    else
        removeBackgroundImage();
    // For the picture type this tests the picture a second time. The repeat finds the same values
    // stored and the same icon path, so it neither edits the document nor starts another decode.
    updateBackgroundControls();
}

void BackgroundGroup::backgroundTypeAction(int segment)
{
    if (segment >= 0 && segment < 2)
        m_model.globals().set(doc::backgroundType, model::BackgroundType(segment));
    updateBackgroundControls();
    m_model.output().updatePreviewNow();
    Q_EMIT summaryChanged();
}

// Swaps the colour row for the picture rows or back. Bleed applies to both types, so it stays
// enabled.
void BackgroundGroup::setPictureControlsShown(bool picture)
{
    m_colorLabel->setVisible(!picture);
    m_color->setVisible(!picture);
    for (QWidget *widget :
         std::initializer_list<QWidget *>{m_choose, m_icon, m_pathLabel, m_name, m_remove, m_fittingLabel, m_fitting})
        widget->setVisible(picture);
    m_choose->setEnabled(picture);
    m_fitting->setEnabled(picture);
    m_bleed->setEnabled(true);
    // An open popover follows the shown controls' size.
    if (window() != this && window()->isVisible())
        window()->adjustSize();
}

// A picture that fails its test here is dropped, but the type stays at picture, so the picture
// controls remain and another file can be chosen. An unknown type leaves the controls unchanged.
void BackgroundGroup::updateBackgroundControls()
{
    const model::Globals &globals = m_model.globals();
    switch (int(globals.get(doc::backgroundType))) {
    case 1:
        setPictureControlsShown(true);
        // Shown again, so tested again.
        if (globals.get(doc::backgroundImageSpecified))
            setBackgroundImageFile(globals.get(doc::backgroundImagePath));
        break;
    case 0:
        setPictureControlsShown(false);
        break;
    default:
        break;
    }
}

QFileDialog *BackgroundGroup::chooseImage()
{
    // One chooser at a time: a second call brings the open one forward and answers the same
    // pointer.
    if (m_dialog) {
        m_dialog->raise();
        return m_dialog;
    }
    auto *dialog = new QFileDialog(window(), tr("Background Picture"));
    dialog->setObjectName(QStringLiteral("backgroundImageDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setLabelText(QFileDialog::FileName, tr("Choose an image file:"));
    dialog->setNameFilters(pictureNameFilters());
    const QString current = m_model.globals().get(doc::backgroundImagePath);
    if (!current.isEmpty())
        dialog->selectFile(current);
    else
        dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    connect(dialog, &QFileDialog::fileSelected, this, &BackgroundGroup::takeChosenImage);
    // A closed chooser is deleted later; the next choice opens a new one.
    connect(dialog, &QDialog::finished, this, [this] { m_dialog.clear(); });
    m_dialog = dialog;
    // Returns at once; the choice arrives later through fileSelected, and cancelling changes no
    // setting.
    dialog->open();
    return dialog;
}

void BackgroundGroup::takeChosenImage(const QString &path)
{
    if (path.isEmpty())
        return;
    // The bookmark is the file's address; the path decides whether the picture stays.
    m_model.globals().set(doc::backgroundImageBookmark, QUrl::fromLocalFile(path).toString());
    setBackgroundImageFile(path);
    // setBackgroundImageFile refreshes the preview only when it drops the picture, so an accepted
    // one needs this call.
    m_model.output().updatePreviewNow();
}

// Tests run from cheap to costly: the stored values, the file's presence, then its header. Each
// failure goes through removeBackgroundImage, so a rejected path does not stay in the document.
void BackgroundGroup::setBackgroundImageFile(const QString &path)
{
    model::Globals &globals = m_model.globals();
    // Both values are stored before the test because verifyBackgroundImage reads them back from
    // the settings and takes no path of its own.
    store(globals, doc::backgroundImageSpecified, true);
    store(globals, doc::backgroundImagePath, path);
    if (!verifyBackgroundImage())
        return;
    // Only the header is read here; a file that is no picture is dropped without a word.
    if (!platform::PictureLoader::readInfo(path).ok()) {
        removeBackgroundImage();
        return;
    }
    showPicture(path);
}

void BackgroundGroup::showPicture(const QString &path)
{
    m_name->setText(path);
    m_name->setToolTip(path);
    m_icon->setToolTip(path);
    m_remove->setEnabled(true);
    showPictureIcon(path);
}

void BackgroundGroup::showPictureIcon(const QString &path)
{
    // The same path keeps its icon or the decode under way, so the repeated tests do not make the
    // icon flicker. removeBackgroundImage clears m_iconPath, which lets the same file be chosen
    // and decoded again.
    if (path == m_iconPath)
        return;
    m_iconPath = path;
    // This generic icon also remains when the decode fails, since the worker then returns without
    // posting anything.
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(iconSide, iconSide));
    // The small picture decodes off the interface thread; a later choice wins.
    if (m_iconStop)
        *m_iconStop = true;
    // Each decode gets a flag of its own. Resetting the old one would let the stopped decode carry
    // on; its lambda shares ownership, so the flag lives as long as that decode needs it.
    m_iconStop = std::make_shared<std::atomic<bool>>(false);
    m_iconDecoding.clear();
    // Read here because the worker must not touch the widget; the lambda carries copies of all it
    // needs.
    const qreal ratio = devicePixelRatioF();
    m_iconDecoding.start([this, stop = m_iconStop, path, ratio] {
        platform::DecodeRequest request;
        // In real pixels: at a ratio of 2 the box is 96 × 96, and setDevicePixelRatio below brings
        // the result back to 48 × 48 on screen.
        request.box = QSize(iconSide, iconSide) * ratio;
        request.allowUpscale = false;
        request.pdfPaper = true;
        request.stop = [stop] { return stop->load(); };
        const platform::Picture picture = platform::PictureLoader::decode(path, request);
        if (!picture.ok())
            return;
        // The group waits for this decode before it goes, so it is here to be posted to;
        // the hand-off drops the answer if the group goes before it runs.
        platform::postToThread(this, [this, path, image = picture.image(), ratio]() mutable {
            // A later choice or a removal may have come while this answer waited in the queue.
            // After a removal m_iconPath is empty and matches no decoded path.
            if (path != m_iconPath)
                return;
            image.setDevicePixelRatio(ratio);
            // The pixmap is made here and not in the worker, since QPixmap belongs to the
            // interface thread.
            m_icon->setPixmap(QPixmap::fromImage(image));
        });
    });
}

// Serves the Remove button, a failed test and the loading of a document without a picture. For the
// last, store() finds nothing to change, so the document is not edited.
void BackgroundGroup::removeBackgroundImage()
{
    model::Globals &globals = m_model.globals();
    store(globals, doc::backgroundImageSpecified, false);
    store(globals, doc::backgroundImagePath, QString());
    // Makes an icon decode still running lose its claim: its answer no longer matches when it
    // arrives.
    m_iconPath.clear();
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(iconSide, iconSide));
    m_name->setText(tr("[Not specified]"));
    m_name->setToolTip(QString());
    m_icon->setToolTip(QString());
    m_remove->setEnabled(false);
    m_model.output().updatePreviewNow();
}

bool BackgroundGroup::verifyBackgroundImage()
{
    const model::Globals &globals = m_model.globals();
    const QString path = globals.get(doc::backgroundImagePath);
    if (globals.get(doc::backgroundImageSpecified) && !path.isEmpty() && platform::checkFileExistance(path)
        && !platform::isTrashedFileAtPath(path))
        return true;
    removeBackgroundImage();
    return false;
}

// The index is stored as the fitting type itself, so the order of the combo box entries must stay
// that of the enum.
void BackgroundGroup::fittingAction(int index)
{
    if (index < 0)
        return;
    m_model.globals().set(doc::backgroundFittingType, model::BackgroundFittingType(index));
    m_model.output().updatePreviewNow();
}

void BackgroundGroup::bleedAction(bool on)
{
    m_model.globals().set(doc::bleed, on);
    Q_EMIT summaryChanged();
}

} // namespace vellora::settings
