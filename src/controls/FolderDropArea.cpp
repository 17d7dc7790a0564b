/*
 * A framed label that accepts one local folder by drag and drop. Entering with URLs turns the
 * outline on; leaving or dropping turns it off, and paintEvent() draws it over the frame. The drop
 * passes through droppedFolder(), and only a folder it approves is announced by folderDropped().
 */
#include "controls/FolderDropArea.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>

namespace vellora::controls {

FolderDropArea::FolderDropArea(QWidget *parent) : QFrame(parent)
{
    setAcceptDrops(true);
    setFrameShape(QFrame::StyledPanel);
    setMinimumHeight(40);
    m_text = new QLabel(tr("Drop a folder here"), this);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setForegroundRole(QPalette::PlaceholderText);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(m_text);
}

std::optional<QString> FolderDropArea::droppedFolder(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    // Several items are refused as a whole, even if one of them is a folder.
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return std::nullopt;
    const QFileInfo folder(urls.first().toLocalFile());
    if (!folder.isDir())
        return std::nullopt; // a file, or a folder gone since the drag began
    return folder.absoluteFilePath();
}

void FolderDropArea::setHighlighted(bool on)
{
    if (m_highlighted == on)
        return;
    m_highlighted = on;
    update();
}

void FolderDropArea::dragEnterEvent(QDragEnterEvent *event)
{
    // Any drag of files outlines the area; what is taken is decided at the drop.
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    setHighlighted(true);
    // Settling on a copy, even where a move was proposed, gives the source no cause to remove its
    // folder.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FolderDropArea::dragLeaveEvent(QDragLeaveEvent *event)
{
    setHighlighted(false);
    QFrame::dragLeaveEvent(event);
}

void FolderDropArea::dropEvent(QDropEvent *event)
{
    // Qt sends no leave event after a drop, so without this the outline would stay.
    setHighlighted(false);
    const std::optional<QString> folder = droppedFolder(event->mimeData());
    if (!folder) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Directly connected slots finish before the window is raised.
    Q_EMIT folderDropped(*folder);
    if (QWidget *top = window()) {
        top->raise();
        top->activateWindow();
    }
}

void FolderDropArea::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (!m_highlighted)
        return;
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Highlight), 3);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // The 3-pixel pen straddles the rectangle's line, hence the inset: at a width of 100 the lines
    // run at 1 and 98, covering 0 to 2 and 97 to 99.
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
}

} // namespace vellora::controls
