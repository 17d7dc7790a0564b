/*
 * Presents the application-wide settings in a window-modal dialog that has no apply or cancel
 * step: each choice is written to the global preferences as soon as it is made. Loading runs the
 * other way, from the stored values into the controls, and happens at construction and again at
 * each showing. Choices that alter how captions read also mark the file list as changed and update
 * the preview, but only while a document is open. Work outside the dialog, such as opening an
 * address or reloading the picture list, goes through optional hooks that are tested before each
 * call.
 */
#include "app/PreferencesSheet.h"

#include "controls/Appearance.h"
#include "export/OutputExport.h"
#include "model/AppDocuments.h"
#include "model/ModelRoot.h"
#include "model/Preferences.h"
#include "model/UserInteraction.h"
#include "model/keys/PreferencesKeys.h"
#include "platform/UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#ifndef VELLORA_USER_GUIDE_HOST
// The build may define another host; it must be a string literal, because it is expanded inside
// QStringLiteral.
#define VELLORA_USER_GUIDE_HOST "www.vellora.example"
#endif

namespace vellora::app {

namespace p = model::keys::preferences;

namespace {

// The label is returned without a parent; the layout it is added to gives it one and so settles
// its ownership.
QLabel *titleLabel(const QString &text, const char *name)
{
    auto *label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// The controls are built first, since both loading and the appearance callback dereference them.
PreferencesSheet::PreferencesSheet(model::ModelRoot &model, model::UserInteraction &user, QWidget *window)
    : QDialog(window), m_model(model), m_user(user)
{
    setObjectName(QStringLiteral("preferencesWindow"));
    setWindowTitle(tr("Application Settings"));
    setWindowModality(Qt::WindowModal);
    buildControls();
    loadControls();
    // The units pop-up and the square thumbnails button are blue in the light appearance.
    controls::Appearance::follow(this, [this](bool dark) {
        const QColor blue = dark ? QColor() : controls::Appearance::systemBlue();
        controls::Appearance::setRoleColor(m_units, QPalette::ButtonText, blue);
        controls::Appearance::setRoleColor(m_squareThumbs, QPalette::ButtonText, blue);
    });
}

// Ties a box to a boolean key in both directions: the click handler stores the new state, and the
// entry in m_boolBoxes lets loadControls show the stored one. Listening to clicked instead of
// toggled matters, because setChecked during loading would otherwise write the value back. The
// caller must place the returned box in a layout.
QCheckBox *PreferencesSheet::addCheckBox(const char *name, const QString &title, const QString &key)
{
    auto *box = new QCheckBox(title);
    box->setObjectName(QLatin1String(name));
    m_boolBoxes.append({box, key});
    connect(box, &QCheckBox::clicked, this, [this, key](bool on) { setPreference(on, key); });
    return box;
}

void PreferencesSheet::buildControls()
{
    auto *column = new QVBoxLayout(this);
    column->addWidget(titleLabel(tr("Application Settings"), "appSettingsTitle"));

    auto *unitsRow = new QHBoxLayout;
    m_units = new QComboBox;
    m_units->setObjectName(QStringLiteral("unitsPopUp"));
    // The item's index is itself the stored unit, so choosing Inches stores 2. Reordering or
    // inserting items would change the meaning of values already saved; the import and print
    // quality pop-ups work the same way.
    m_units->addItems({tr("Points"), tr("Picas"), tr("Inches"), tr("Centimeters"), tr("Millimeters"), tr("Pixels")});
    connect(m_units, &QComboBox::activated, this, &PreferencesSheet::unitsChosen);
    unitsRow->addWidget(new QLabel(tr("Units:")));
    unitsRow->addWidget(m_units);
    unitsRow->addStretch(1);
    m_squareThumbs = new QToolButton;
    m_squareThumbs->setObjectName(QStringLiteral("squareThumbsButton"));
    m_squareThumbs->setCheckable(true);
    connect(m_squareThumbs, &QToolButton::clicked, this, &PreferencesSheet::squareThumbsAction);
    unitsRow->addWidget(m_squareThumbs);
    column->addLayout(unitsRow);
    auto *resolution = addCheckBox("useResolutionForDimensionsButton",
                                   tr("Show image dimensions considering resolution"), p::useResolutionForDimensions);
    // This is a second handler on the same signal. Qt runs slots in the order they were connected,
    // so addCheckBox's handler has already stored the new value when the preview is updated here.
    connect(resolution, &QCheckBox::clicked, this, &PreferencesSheet::useResolutionAction);
    column->addWidget(resolution);

    column->addWidget(titleLabel(tr("Importing and Placing"), "autoFlowListTitle"));
    auto *form = new QFormLayout;
    m_importType = new QComboBox;
    m_importType->setObjectName(QStringLiteral("documentListImportPopUp"));
    m_importType->addItems({tr("Only images and PDFs"), tr("All Files")});
    connect(m_importType, &QComboBox::activated, this,
            [this](int index) { setPreference(index, p::list_documentListImportType); });
    auto *filesLabel = new QLabel(tr("When adding files, import:"));
    filesLabel->setObjectName(QStringLiteral("whenAddingFilesLabel"));
    form->addRow(filesLabel, m_importType);
    auto *foldersLabel = new QLabel(tr("When adding folders:"));
    foldersLabel->setObjectName(QStringLiteral("whenAddingFoldersLabel"));
    form->addRow(foldersLabel, addCheckBox("includeSubfoldersButton", tr("Include files and folders in subfolders"),
                                           p::list_includeSubfolders));
    column->addLayout(form);
    // This box bypasses addCheckBox because its key holds a number, not a boolean. A stored 2
    // would tick a box in m_boolBoxes, while here it leaves the box unticked.
    m_autoAddPages = new QCheckBox(tr("Automatically add pages when necessary"));
    m_autoAddPages->setObjectName(QStringLiteral("autoAddPagesButton"));
    connect(m_autoAddPages, &QCheckBox::clicked, this,
            [this](bool on) { setPreference(on ? 1 : 0, p::list_addPagesAutoType); });
    column->addWidget(m_autoAddPages);
    column->addWidget(addCheckBox("warnBeforeReplacingFileButton", tr("Warn before replacing duplicate files"),
                                  p::warnBeforeReplacingFiles));
    auto *reset = new QPushButton(tr("Reset Warnings"));
    reset->setObjectName(QStringLiteral("resetWarningsButton"));
    reset->setToolTip(tr("Show again the warnings you chose not to show"));
    connect(reset, &QPushButton::clicked, this, &PreferencesSheet::resetWarningsAction);
    column->addWidget(reset, 0, Qt::AlignLeft);

    column->addWidget(titleLabel(tr("Options"), "exportOptionsTitle"));
    column->addWidget(addCheckBox("autoSwitchWhenFinishedButton", tr("Open exported files after exporting"),
                                  p::autoSwitchWhenFinished));
    column->addWidget(addCheckBox("exportEmptyCellsButton", tr("Export empty cells"), p::exportEmptyCells));
    auto *qualityRow = new QHBoxLayout;
    auto *qualityLabel = new QLabel(tr("Print quality:"));
    qualityLabel->setObjectName(QStringLiteral("printQualityLabel"));
    m_printQuality = new QComboBox;
    m_printQuality->setObjectName(QStringLiteral("printQualityPopUp"));
    m_printQuality->addItems({tr("Fast (100 dpi)"), tr("Normal (150 dpi)"), tr("High (200 dpi)")});
    connect(m_printQuality, &QComboBox::activated, this, [this](int index) { setPreference(index, p::printQuality); });
    qualityRow->addWidget(qualityLabel);
    qualityRow->addWidget(m_printQuality);
    qualityRow->addStretch(1);
    column->addLayout(qualityRow);

    auto *buttons = new QHBoxLayout;
    const auto addButton = [&](const char *name, const QString &title, void (PreferencesSheet::*action)()) {
        auto *button = new QPushButton(title);
        button->setObjectName(QLatin1String(name));
        // In a dialog, a focused auto-default button takes over the Enter key; switching that off
        // for this row keeps it from drawing Enter away from Close, which is made the default
        // below.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, action);
        buttons->addWidget(button);
        return button;
    };
    addButton("aboutButton", tr("About"), &PreferencesSheet::aboutButtonAction);
    addButton("onlineUserGuideButton", tr("Online User’s Guide…"), &PreferencesSheet::userGuideButtonAction);
    addButton("checkForUpdatesButton", tr("Check for Updates…"), &PreferencesSheet::checkForUpdatesAction);
    buttons->addStretch(1);
    addButton("closeButton", tr("Close"), &PreferencesSheet::closeButtonAction)->setDefault(true);
    column->addLayout(buttons);
}

// Copies the stored values into the controls without writing anything back, as setCurrentIndex
// does not emit activated and setChecked does not emit clicked. A value that cannot be read as a
// number becomes 0 and so selects the first item.
void PreferencesSheet::loadControls()
{
    const model::Preferences &preferences = m_model.preferences();
    const auto index = [&preferences](const QString &key) { return preferences.getGlobal(key).toInt(); };
    m_units->setCurrentIndex(index(p::unitsType));
    m_importType->setCurrentIndex(index(p::list_documentListImportType));
    m_printQuality->setCurrentIndex(index(p::printQuality));
    // Only exactly 1 means "add pages automatically".
    m_autoAddPages->setChecked(index(p::list_addPagesAutoType) == 1);
    for (const auto &[box, key] : std::as_const(m_boolBoxes))
        box->setChecked(preferences.getGlobal(key).toBool());
    showSquareThumbsLook();
}

// Takes the look from the stored preference, not from the button's own checked state, so loading
// and pressing give the same result.
void PreferencesSheet::showSquareThumbsLook()
{
    const bool square = m_model.preferences().getGlobal(p::list_squareThumbs).toBool();
    m_squareThumbs->setChecked(square);
    // The arrows say what a press does: expand square thumbnails, or contract full ones.
    m_squareThumbs->setText(square ? QStringLiteral("\u2921") : QStringLiteral("\u2922"));
    m_squareThumbs->setToolTip(square ? tr("Show whole thumbnails") : tr("Show square thumbnails"));
}

// Every write made by this dialog passes through here, with the value first and the key second.
void PreferencesSheet::setPreference(const QVariant &value, const QString &key)
{
    m_model.preferences().setGlobal(value, key);
}

void PreferencesSheet::showPreferencesSheet()
{
    // Not while an export or print runs; the command simply does nothing then.
    if (exporting::outputIsInProgress())
        return;
    // The dialog object is reused between showings, so values changed elsewhere since the last one
    // are picked up before it opens. The open call returns at once and does not wait for the user.
    loadControls();
    open();
}

void PreferencesSheet::closeButtonAction()
{
    // Nothing is left to save at this point, so accepting merely closes the dialog.
    accept();
}

void PreferencesSheet::aboutButtonAction()
{
    // Closing comes first because a visible window-modal dialog blocks input to its parent window.
    // The dialog closes even when no hook is set.
    accept();
    if (m_hooks.showAbout)
        m_hooks.showAbout();
}

void PreferencesSheet::userGuideButtonAction()
{
    accept();
    if (m_hooks.openUrl)
        m_hooks.openUrl(userGuideAddress(m_model.globals().userDefaults()));
}

// Without a hook this does nothing and the dialog stays open. When the dialog is hidden the check
// runs directly; when it is visible, the dialog closes first and the check waits for the event
// loop.
void PreferencesSheet::checkForUpdatesAction()
{
    if (!m_hooks.checkForUpdates)
        return;
    if (!isVisible()) {
        m_hooks.checkForUpdates();
        return;
    }
    accept();
    // The hook is copied into the closure, so the call does not depend on m_hooks later. Passing
    // this as context drops the pending call if the dialog is destroyed first.
    QTimer::singleShot(0, this, [check = m_hooks.checkForUpdates] { check(); });
}

// Turns on the two embedding warnings only. The warning about replacing files has its own box
// above and keeps its value, so no control needs reloading.
void PreferencesSheet::resetWarningsAction()
{
    setPreference(true, p::warnBeforeEmbeddingForPlacement);
    setPreference(true, p::warnBeforeEmbeddingForCaptionType);
}

void PreferencesSheet::unitsChosen(int index)
{
    // The panels, the inspector and the splash follow the stored unit and redisplay every
    // length; lengths stay stored in points.
    setPreference(index, p::unitsType);
    if (!m_model.appDocuments().atLeastOneDocumentIsOpen())
        return;
    // Captions that show dimensions compose again in the new unit.
    m_model.globals().pageModelFlags().fileListChanged = true;
    // The flag is set before this call so that the update already sees the file list as changed.
    m_model.output().updatePreviewNow();
}

// Flips the stored value, then refreshes the button, the picture list and finally the selection.
// The list is reloaded before the selection is synced, so the rows being selected are the new
// ones.
void PreferencesSheet::squareThumbsAction()
{
    setPreference(!m_model.preferences().getGlobal(p::list_squareThumbs).toBool(), p::list_squareThumbs);
    showSquareThumbsLook();
    if (m_hooks.reloadPictureList)
        m_hooks.reloadPictureList();
    if (!m_hooks.syncPictureListFromSelection)
        return;
    // Re-selecting the rows must not start a refresh of its own.
    bool &suppress = m_model.globals().pageModelFlags().suppressPreviewUpdate;
    // The previous value is kept and put back instead of a plain false, so a suppression already
    // in force when this runs stays in force afterwards.
    const bool was = std::exchange(suppress, true);
    m_hooks.syncPictureListFromSelection();
    suppress = was;
}

// The argument is ignored because the box's other handler has stored it already.
void PreferencesSheet::useResolutionAction(bool)
{
    // The inspector follows the stored key; captions with dimensions compose again.
    if (!m_model.appDocuments().atLeastOneDocumentIsOpen())
        return;
    m_model.globals().pageModelFlags().fileListChanged = true;
    m_model.output().updatePreviewNow();
}

// Only the host can be overridden through the user defaults; scheme and path are fixed. A missing
// entry, or one of nothing but spaces, is empty after trimming and falls back to the built-in
// host.
QUrl PreferencesSheet::userGuideAddress(const platform::UserDefaults &defaults)
{
    QString host = defaults.value(QStringLiteral("userGuideHost")).toString().trimmed();
    if (host.isEmpty())
        host = QStringLiteral(VELLORA_USER_GUIDE_HOST);
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(QStringLiteral("/userguide8/"));
    return url;
}

} // namespace vellora::app
