#pragma once

#include <QString>

namespace vellora::model {
class Output;
}
namespace vellora::exporting {
class FileOpener;
}

namespace vellora::workspace {

class FrameSelection;

// The file of the one picture selected on the shown page, reached from the inspector and
// the Image menu: shown in the file manager, opened in its default application, and the
// inspector's path control, whose click opens the folder or shows the file it names.
// Nothing here changes the document.
//
// Hosting: one instance, made by the composition root with the desktop's file opener.
// Main thread only. No widgets.
class SelectedPictureFile
{
public:
    SelectedPictureFile(model::Output &output, FrameSelection &selection, exporting::FileOpener &opener);
    SelectedPictureFile(const SelectedPictureFile &) = delete;
    SelectedPictureFile &operator=(const SelectedPictureFile &) = delete;

    // The picture path of the single selected frame on the shown page, as stored; empty
    // when none or several frames are selected there or the frame shows no picture.
    QString selectedPicturePath() const;

    // Shows the picture selected in the file manager; a file that is gone opens the
    // nearest folder above it that still exists. False when there was nothing to show.
    bool showInFileManager();
    // Opens the picture in its default application (a missing file is passed on as it is).
    bool openWithDefaultApplication();
    // A click on a component of the path control: a folder opens, a file is shown in the
    // file manager, and a path that names nothing (a moved picture, or the missing-image
    // mark after it) opens the nearest folder above it that exists.
    bool openPathComponent(const QString &path);

private:
    model::Output &m_output;
    FrameSelection &m_selection;
    exporting::FileOpener &m_opener;
};

} // namespace vellora::workspace
