/*
 * Finds the file behind the single selected frame and passes it, or a folder above it, to the file
 * opener. The path is read from the selection and the output on each call, so nothing has to be
 * refreshed when either changes. An empty path ends every action with false before the opener is
 * called.
 */
#include "workspace/SelectedPictureFile.h"

#include "export/FileOpener.h"
#include "model/Output.h"
#include "model/PageModel.h"
#include "model/keys/PageKeys.h"
#include "workspace/FrameSelection.h"
#include "workspace/PictureListText.h"

#include <QFileInfo>

namespace vellora::workspace {

namespace item = model::keys::pageItem;

SelectedPictureFile::SelectedPictureFile(model::Output &output, FrameSelection &selection,
                                         exporting::FileOpener &opener)
    : m_output(output), m_selection(selection), m_opener(opener)
{
}

QString SelectedPictureFile::selectedPicturePath() const
{
    const std::optional<GridCell> target = m_selection.singleTarget();
    if (!target)
        return {};
    const QVariantMap cell = m_output.pageItemDictionaryForItem(target->page, target->row, target->column);
    // The type is checked before the path is read, so a path stored in a cell that holds no
    // picture is not returned.
    if (!model::itemTypeHoldsPicture(cell.value(item::itemType).toLongLong()))
        return {};
    return cell.value(item::pictureFilePath).toString();
}

bool SelectedPictureFile::showInFileManager()
{
    const QString path = selectedPicturePath();
    if (path.isEmpty())
        return false;
    if (QFileInfo::exists(path))
        return m_opener.revealFiles({path});
    const QString folder = nearestExistingFolder(path);
    // With no existing folder to fall back on, the opener is not called and the result is false.
    return !folder.isEmpty() && m_opener.openFile(folder);
}

bool SelectedPictureFile::openWithDefaultApplication()
{
    const QString path = selectedPicturePath();
    return !path.isEmpty() && m_opener.openFile(path);
}

bool SelectedPictureFile::openPathComponent(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // Only a path that exists is sorted into folder or file; a missing one goes on to the nearest
    // folder search below.
    if (info.exists())
        return info.isDir() ? m_opener.openFile(path) : m_opener.revealFiles({path});
    const QString folder = nearestExistingFolder(path);
    return !folder.isEmpty() && m_opener.openFile(folder);
}

} // namespace vellora::workspace
