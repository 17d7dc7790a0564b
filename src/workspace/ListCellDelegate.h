#pragma once

#include <QStyledItemDelegate>

namespace vellora::workspace {

// Draws the picture list's cells: file rows (thumbnail square, bold name in orange when
// the file is gone, kind, size and date by row height, page badge), folder rows (level
// and, in rows taller than 28, the folder's name) and grid cells (the selection square
// under the thumbnail, the name below).
class ListCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum class Kind { File, Folder, Grid };

    ListCellDelegate(Kind kind, QObject *parent = nullptr);

    void setSquareThumbnails(bool square) { m_squareThumbnails = square; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where a file row's page badge sits (its tool tip shows there).
    static QRect badgeRect(const QRect &cell);
    // The part of `cell` the image fills: the whole square when cropped, else fitted.
    static QRectF thumbnailRect(const QSize &imageSize, const QRectF &cell);

protected:
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    void paintFile(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintFolder(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintGrid(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void drawThumbnail(QPainter *painter, const QImage &image, const QRectF &cell, bool square) const;

    Kind m_kind;
    bool m_squareThumbnails = false;
};

} // namespace vellora::workspace
