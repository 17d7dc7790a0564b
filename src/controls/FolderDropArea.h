#pragma once

#include <QFrame>
#include <QString>
#include <optional>

class QLabel;
class QMimeData;

namespace vellora::controls {

// The area a folder is dropped on to make it the export folder. Any drag of files
// outlines it; the drop is taken only when it is exactly one local folder that still
// exists, and then the window comes forward. Anything else slides back. Main thread.
class FolderDropArea final : public QFrame
{
    Q_OBJECT
public:
    explicit FolderDropArea(QWidget *parent = nullptr);

    // The folder a drop of these data would give; none for several items, a file, a
    // remote address or a folder that no longer exists.
    static std::optional<QString> droppedFolder(const QMimeData *data);

    bool highlighted() const { return m_highlighted; }
    QLabel *textLabel() const { return m_text; }

Q_SIGNALS:
    void folderDropped(const QString &path);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setHighlighted(bool on);

    QLabel *m_text = nullptr;
    bool m_highlighted = false;
};

} // namespace vellora::controls
