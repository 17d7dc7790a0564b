#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace vellora::model {
class ModelEvents;
class UserInteraction;
} // namespace vellora::model
namespace vellora::exporting {
class Destination;
class FileOpener;
} // namespace vellora::exporting
namespace vellora::controls {
class FolderDropArea;
class SummaryLabel;
} // namespace vellora::controls

namespace vellora::app {

// The export folder in the export sheet: its name, its path, a badge while none is
// chosen, the Select… button, the drop area and the recent-folders pop-up (Select
// Folder…, None, Reveal in File Manager and the recent folders with their icons, the
// destination ticked). The list logic is the model's (exporting::Destination); folders
// are asked for and shown through the ports. Main thread.
class DestinationControls final : public QWidget
{
    Q_OBJECT
public:
    DestinationControls(exporting::Destination &destination, model::ModelEvents &events, model::UserInteraction &user,
                        exporting::FileOpener &opener, QWidget *parent = nullptr);

    // Start-up: the stored choice and list decide the export folder, as if its pop-up
    // item had been chosen (a recent folder gone since leaves none).
    void loadDestinationControlsAtStartup();

    // The folder becomes the export folder and the selected recent folder (Select…,
    // a drop, the pop-up's Select Folder…).
    void setCustomDestinationFolder(const QString &path);
    void selectFolderButtonAction();
    // Acts on the pop-up item of that index (items by exporting::DestinationMenuItem).
    void recentFoldersPopUpAction(int index);
    void revealDestinationFolder();

    // Rebuilds the pop-up over the validated list, and ticks the destination's item.
    void loadRecentFoldersPopUp();
    void setRecentFoldersPopUpSelection();
    void setDestFolderPathTextField();

    // The pop-up's items by index, separators and the hidden first item included.
    QList<QAction *> popUpItems() const;
    QToolButton *recentFoldersButton() const { return m_recentButton; }
    QPushButton *selectFolderButton() const { return m_selectButton; }
    QLabel *folderNameField() const { return m_folderName; }
    // The folder's whole path, shown as far as it fits, and in full as its tool tip.
    controls::SummaryLabel *pathField() const { return m_path; }
    QLabel *noFolderBadge() const { return m_badge; }
    controls::FolderDropArea *dropArea() const { return m_dropArea; }

Q_SIGNALS:
    // The export folder changed through these controls (the file-name example follows).
    void destinationChanged();

private:
    void afterChoice();

    exporting::Destination &m_destination;
    model::UserInteraction &m_user;
    exporting::FileOpener &m_opener;

    QLabel *m_folderName = nullptr;
    controls::SummaryLabel *m_path = nullptr;
    QLabel *m_badge = nullptr;
    QPushButton *m_selectButton = nullptr;
    QToolButton *m_recentButton = nullptr;
    QMenu *m_recentMenu = nullptr;
    QAction *m_titleItem = nullptr;
    controls::FolderDropArea *m_dropArea = nullptr;
};

} // namespace vellora::app
