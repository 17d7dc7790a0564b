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
// onto further lines when the pane is narrow; choosing an item sends the path it stands
// for. A missing picture's path shows on an orange background with its note as the last
// item. Main thread only.
class PicturePathBar final : public QWidget
{
    Q_OBJECT
public:
    static QColor missingColour();

    explicit PicturePathBar(QWidget *parent = nullptr);

    void setPath(const QString &path, bool missing, const QString &note);
    QString path() const { return m_path; }
    bool missing() const { return m_missing; }
    // The items' buttons, in the order shown.
    const QList<QToolButton *> &itemButtons() const { return m_buttons; }
    // The items' texts joined as one line (what the row reads as).
    QString text() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void itemChosen(const QString &path);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays the items out in `width`; moves them only when `apply`. Returns the height used.
    int layoutItems(int width, bool apply);
    int layoutHeight(int width) const;

    QString m_path;
    bool m_missing = false;
    QString m_note;
    QList<PathItem> m_items;
    QList<QToolButton *> m_buttons;
    QList<QSize> m_naturalSizes; // each item's size with its whole name
    QList<QPoint> m_separators;  // where the separators between items are drawn
};

} // namespace vellora::workspace
