#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>

class QCheckBox;
class QComboBox;
class QToolButton;

namespace vellora::model {
class ModelRoot;
class UserInteraction;
} // namespace vellora::model
namespace vellora::platform {
class UserDefaults;
}

namespace vellora::app {

// What the sheet reaches beyond the model; the composition root fills it in.
struct PreferencesSheetHooks
{
    // The picture list shows its thumbnails in the stored look again.
    std::function<void()> reloadPictureList;
    // The list rows follow the frames selected on the page again.
    std::function<void()> syncPictureListFromSelection;
    std::function<void()> showAbout;
    std::function<void(const QUrl &)> openUrl;
    // Starts the update check over the main window (the sheet has closed by then).
    std::function<void()> checkForUpdates;
};

// The application settings sheet, window-modal on the main window. Every control stores
// its "Preferences" key at once, so there is nothing to confirm or cancel. Refused with a
// beep while an export or print runs. Main thread only.
class PreferencesSheet final : public QDialog
{
    Q_OBJECT
public:
    PreferencesSheet(model::ModelRoot &model, model::UserInteraction &user, QWidget *window);

    void setHooks(PreferencesSheetHooks hooks) { m_hooks = std::move(hooks); }

    // Opens the sheet (open(), not exec()); does nothing but beep while output runs.
    void showPreferencesSheet();
    // Sets every control from its key.
    void loadControls();

    void closeButtonAction();
    void aboutButtonAction();
    void userGuideButtonAction();
    // The sheet closes first when shown; the check starts on the next turn of the event
    // loop, once the sheet's modal run has ended.
    void checkForUpdatesAction();
    // Both embedding warnings show again.
    void resetWarningsAction();

    // The online user's guide: the host from the settings ("userGuideHost"), else the one
    // built in (VELLORA_USER_GUIDE_HOST), with the fixed path.
    static QUrl userGuideAddress(const platform::UserDefaults &defaults);

private:
    void buildControls();
    QCheckBox *addCheckBox(const char *name, const QString &title, const QString &key);
    void unitsChosen(int index);
    void squareThumbsAction();
    void useResolutionAction(bool on);
    void showSquareThumbsLook();
    void setPreference(const QVariant &value, const QString &key);

    model::ModelRoot &m_model;
    model::UserInteraction &m_user;
    PreferencesSheetHooks m_hooks;
    QComboBox *m_units = nullptr;
    QComboBox *m_importType = nullptr;
    QComboBox *m_printQuality = nullptr;
    QToolButton *m_squareThumbs = nullptr;
    QCheckBox *m_autoAddPages = nullptr;
    // The check boxes that store their state as a bool, with their keys.
    QList<std::pair<QCheckBox *, QString>> m_boolBoxes;
};

} // namespace vellora::app
