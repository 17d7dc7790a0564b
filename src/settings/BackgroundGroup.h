#pragma once

#include "settings/SettingsGroup.h"

#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QPushButton;
class QToolButton;

namespace vellora::model {
class ModelRoot;
}

namespace vellora::settings {

class ColorPopUp;
class LayoutSettingsPanel;

// The background popover: a colour fill or a picture under every page, the picture's
// fitting and the bleed option. The picture is tested whenever it is shown: one that
// has gone missing, sits in the trash or cannot be read is dropped. Main thread only.
class BackgroundGroup : public SettingsGroup
{
    Q_OBJECT

public:
    explicit BackgroundGroup(model::ModelRoot &model, QWidget *parent = nullptr);
    ~BackgroundGroup() override;

    // Builds the group into the panel's background popover.
    static BackgroundGroup *install(LayoutSettingsPanel &panel, model::ModelRoot &model);

    void loadControls(LoadStep step) override;

    // The colour / picture segments (0, 1).
    void backgroundTypeAction(int segment);
    // Shows the controls of the stored type.
    void updateBackgroundControls();
    // Opens the picture chooser without blocking; answers it (tests answer it).
    QFileDialog *chooseImage();
    // Takes the path as the background picture, tested first.
    void setBackgroundImageFile(const QString &path);
    void removeBackgroundImage();
    // Drops the picture when its file is gone or in the trash; true when it stays.
    bool verifyBackgroundImage();
    void fittingAction(int index);
    void bleedAction(bool on);

    ColorPopUp *colorPopUp() const { return m_color; }
    QToolButton *segment(int index) const;
    QPushButton *chooseButton() const { return m_choose; }
    QPushButton *removeButton() const { return m_remove; }
    QLabel *imageNameField() const { return m_name; }
    QLabel *imageIcon() const { return m_icon; }
    QComboBox *fittingPopUp() const { return m_fitting; }
    QCheckBox *bleedButton() const { return m_bleed; }

private:
    void takeChosenImage(const QString &path);
    void showPicture(const QString &path);
    void showPictureIcon(const QString &path);
    void setPictureControlsShown(bool picture);

    model::ModelRoot &m_model;
    QButtonGroup *m_types = nullptr;
    QLabel *m_colorLabel = nullptr;
    ColorPopUp *m_color = nullptr;
    QPushButton *m_choose = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_pathLabel = nullptr;
    QLabel *m_name = nullptr;
    QPushButton *m_remove = nullptr;
    QLabel *m_fittingLabel = nullptr;
    QComboBox *m_fitting = nullptr;
    QCheckBox *m_bleed = nullptr;
    QPointer<QFileDialog> m_dialog;
    // The picture the icon shows or is being read for.
    QString m_iconPath;
    // The icon's decode is the group's own: a later picture stops the one under way, and
    // the group stops and waits for it when it goes, so no answer outlives the group.
    QThreadPool m_iconDecoding;
    std::shared_ptr<std::atomic<bool>> m_iconStop;
};

} // namespace vellora::settings
