#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QToolButton;

namespace vellora::workspace {

// One item of a shown path: its text and the path it stands for.
struct PathItem
{
    QString text;
    QString path;

    bool operator==(const PathItem &) const = default;
};

// The items of an absolute path: the root, each folder, then the file's name; `note`,
// when there is one, follows as one more item standing for the whole path.
QList<PathItem> pathItems(const QString &path, const QString &note = {});

// A path shown as a row of items, one for the root, each folder and the file, which wraps
// onto a second line when the pane is narrow; choosing an item sends the path it stands
// for. Its height is that of two lines whatever the path, so that the controls around it
// never move with the picture shown: a path that needs more shows "…" for its first
// folders, which stands for the last of them. A missing picture's path shows on an
// orange background with its note as the last item. Main thread only.
class PicturePathBar final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLines = 2;
    static QColor missingColour();

    explicit PicturePathBar(QWidget *parent = nullptr);

    void setPath(const QString &path, bool missing, const QString &note);
    QString path() const { return m_path; }
    bool missing() const { return m_missing; }
    // The items' buttons, in the order of the path (those "…" stands for are hidden).
    const QList<QToolButton *> &itemButtons() const { return m_buttons; }
    // The button that stands for the first folders of a long path; hidden when all show.
    QToolButton *collapsedButton() const { return m_collapsed; }
    // The items' texts joined as one line (what the row reads as).
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void itemChosen(const QString &path);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int lineHeight() const;
    int fixedHeight() const;
    // Places the items in the width, the folders from the first to `collapsed` (exclusive)
    // shown as "…"; moves them only when `apply`. Returns the lines used.
    int layoutItems(int width, int collapsed, bool apply);
    void layoutItems();

    QString m_path;
    bool m_missing = false;
    QString m_note;
    QList<PathItem> m_items;
    QList<QToolButton *> m_buttons;
    QList<QSize> m_naturalSizes; // each item's size with its whole name
    QToolButton *m_collapsed = nullptr;
    QString m_collapsedPath;
    QList<QPoint> m_separators; // where the separators between items are drawn
};

} // namespace vellora::workspace
