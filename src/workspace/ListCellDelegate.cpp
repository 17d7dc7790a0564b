/*
 * Draws the items of the picture list and answers their tooltip requests. paint() picks one of
 * three layouts by m_kind: a file row with thumbnail, name, info lines and page badge, a folder
 * row, or a grid cell with the name beneath its thumbnail. What to draw comes from the model
 * through item roles, and the geometry is worked out from the cell rectangle at each call.
 * badgeRect() serves both painting and helpEvent(), so the tooltip area matches the drawn badge.
 */
#include "workspace/ListCellDelegate.h"

#include "controls/Appearance.h"
#include "workspace/PictureListModel.h"
#include "workspace/PictureListText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cmath>

namespace vellora::workspace {

namespace {

constexpr int kBadgeWidth = 28;
constexpr double kThinnestThumbnail = 2.0;

QColor missingColour()
{
    return QColor(255, 149, 0);
}

// The faint rounded background every row has, selected or not.
QColor rowBackground()
{
    return QColor::fromRgbF(0.65f, 0.65f, 0.65f, 0.1f);
}

// A selected file row is the system blue whatever the appearance; a selected folder row
// is grey, so the folder beside the selected files does not compete with them.
QColor selectedFileRow(bool dark)
{
    return dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
}

QColor selectedFolderRow(bool dark)
{
    return dark ? QColor(152, 152, 157) : QColor(170, 170, 170);
}

} // namespace

ListCellDelegate::ListCellDelegate(Kind kind, QObject *parent) : QStyledItemDelegate(parent), m_kind(kind) {}

QSize ListCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant hint = index.data(Qt::SizeHintRole);
    return hint.isValid() ? hint.toSize() : QStyledItemDelegate::sizeHint(option, index);
}

// Keeps the badge in the top right corner. For a cell 200 wide starting at 0, right() is 199, so
// the badge starts at x 171 and is 26 wide.
QRect ListCellDelegate::badgeRect(const QRect &cell)
{
    return QRect(cell.right() - kBadgeWidth, cell.top() + 2, kBadgeWidth - 2, 16);
}

// Centres the image in the cell, scaled up or down to fit. An image of 4000 by 5 in a cell of 80
// by 80 fits at 80 by 0.1; its height is then raised to 2, giving up the aspect ratio. An empty
// image or cell gives an empty rectangle.
QRectF ListCellDelegate::thumbnailRect(const QSize &imageSize, const QRectF &cell)
{
    if (imageSize.isEmpty() || cell.isEmpty())
        return {};
    QSizeF fitted = QSizeF(imageSize).scaled(cell.size(), Qt::KeepAspectRatio);
    // A panorama many hundred times wider than tall fits into a fraction of a pixel,
    // which draws nothing: it keeps a band of whole pixels.
    const auto thinnest = [](double side, double room) { return std::max(side, std::min(kThinnestThumbnail, room)); };
    const bool thin = fitted.width() < kThinnestThumbnail || fitted.height() < kThinnestThumbnail;
    fitted = QSizeF(thinnest(fitted.width(), cell.width()), thinnest(fitted.height(), cell.height()));
    QPointF topLeft = cell.center() - QPointF(fitted.width() / 2, fitted.height() / 2);
    // Whole coordinates keep antialiasing from smearing the thin band over neighbouring pixels.
    if (thin)
        topLeft = QPointF(std::round(topLeft.x()), std::round(topLeft.y()));
    return QRectF(topLeft, fitted);
}

// A null image draws nothing and leaves the background visible. In square mode the crop is
// stretched to the cell, so the cell must be square too or the picture is distorted. An image of
// 300 by 200 is cropped to 200 by 200, starting at x 50.
void ListCellDelegate::drawThumbnail(QPainter *painter, const QImage &image, const QRectF &cell, bool square) const
{
    if (image.isNull())
        return;
    if (square) {
        // The central square of the picture fills the cell.
        const int side = std::min(image.width(), image.height());
        const QRect source((image.width() - side) / 2, (image.height() - side) / 2, side, side);
        painter->drawImage(cell, image, source);
        return;
    }
    painter->drawImage(thumbnailRect(image.size(), cell), image);
}

void ListCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view's painter is shared between items, and the paint methods change pen, brush and font
    // without putting them back, so save() and restore() must enclose them.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    switch (m_kind) {
    case Kind::File:
        paintFile(painter, option, index);
        break;
    case Kind::Folder:
        paintFolder(painter, option, index);
        break;
    case Kind::Grid:
        paintGrid(painter, option, index);
        break;
    }
    painter->restore();
}

// Lays the row out from its height h: a square of that side for the thumbnail, then the text, then
// room for the badge. In a row 200 wide and 40 high starting at 0, the text starts at x 44 and is
// 124 wide, which ends it before the badge.
void ListCellDelegate::paintFile(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect cell = option.rect;
    const int h = cell.height();
    const QPalette &palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    const QRectF inset = QRectF(cell).adjusted(1, 1, -1, -1);
    painter->setPen(Qt::NoPen);
    painter->setBrush(selected ? selectedFileRow(controls::Appearance::isDark(palette)) : rowBackground());
    painter->drawRoundedRect(inset, 3, 3);

    const QImage image = index.data(Qt::DecorationRole).value<QImage>();
    drawThumbnail(painter, image, QRectF(cell.left(), cell.top(), h, h).adjusted(2, 2, -2, -2), m_squareThumbnails);

    const QVariantMap entry = index.data(EntryRole).toMap();
    const auto state = ListFileState(index.data(FileStateRole).toInt());
    const bool exists = state == ListFileState::Readable;
    const QRect text(cell.left() + h + 4, cell.top() + 1, cell.width() - h - 8 - kBadgeWidth, h - 2);
    QFont nameFont = option.font;
    nameFont.setBold(true);
    nameFont.setPointSize(pictureListNameFontSize(h));
    const QColor label = selected ? QColor(Qt::white) : palette.color(QPalette::Text);
    painter->setFont(nameFont);
    painter->setPen(exists ? label : missingColour());
    const QFontMetrics nameMetrics(nameFont);
    // Eliding in the middle keeps the start of the name and its extension. The metrics must be
    // those of the bold font used for drawing.
    const QString name = nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, text.width());
    const QString info = pictureListInfoText(entry, state, h);
    if (info.isEmpty()) {
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, name);
    } else {
        QFont infoFont = option.font;
        infoFont.setPointSize(h >= 100 ? 10 : 9);
        const QFontMetrics infoMetrics(infoFont);
        const QStringList lines = info.split(QLatin1Char('\n'));
        const int block = nameMetrics.height() + int(lines.size()) * infoMetrics.height();
        // Centres name and info lines as one block. With a text height of 58, a name of 16 and two
        // lines of 12, the block is 40 high and starts 9 down; a block taller than the text area
        // starts at its top and runs over below.
        int y = text.top() + std::max(0, (text.height() - block) / 2);
        painter->drawText(QRect(text.left(), y, text.width(), nameMetrics.height()), Qt::AlignLeft, name);
        y += nameMetrics.height();
        painter->setFont(infoFont);
        QColor secondary = label;
        secondary.setAlphaF(0.6f);
        painter->setPen(secondary);
        for (const QString &line : lines) {
            painter->drawText(QRect(text.left(), y, text.width(), infoMetrics.height()), Qt::AlignLeft,
                              infoMetrics.elidedText(line, Qt::ElideRight, text.width()));
            y += infoMetrics.height();
        }
    }
    QFont badgeFont = option.font;
    badgeFont.setPointSize(9);
    painter->setFont(badgeFont);
    painter->setPen(label);
    painter->drawText(badgeRect(cell), Qt::AlignRight | Qt::AlignTop, pictureListPageBadge(entry));
}

// Text keeps the palette's colour on a selected row, unlike in a file row. Rows up to 28 high show
// just the line derived from the folder's path; higher ones add the name below it.
void ListCellDelegate::paintFolder(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const QRect cell = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette &palette = option.palette;
    painter->setPen(Qt::NoPen);
    painter->setBrush(selected ? selectedFolderRow(controls::Appearance::isDark(palette)) : rowBackground());
    painter->drawRoundedRect(QRectF(cell).adjusted(1, 1, -1, -1), 3, 3);

    const QString folder = index.data(FolderPathRole).toString();
    QFont font = option.font;
    font.setPointSize(9);
    painter->setFont(font);
    painter->setPen(palette.color(QPalette::Text));
    const QFontMetrics metrics(font);
    const QRect text = cell.adjusted(4, 2, -4, -2);
    painter->drawText(QRect(text.left(), text.top(), text.width(), metrics.height()), Qt::AlignLeft,
                      pictureListFolderLevel(folder));
    if (cell.height() > 28) {
        font.setBold(true);
        painter->setFont(font);
        // The name may take two lines, so it is elided to twice the width; wrapping anywhere lets
        // a name without spaces use both.
        painter->drawText(
            QRect(text.left(), text.top() + metrics.height(), text.width(), metrics.height() * 2),
            Qt::AlignLeft | Qt::TextWrapAnywhere,
            QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, text.width() * 2));
    }
}

void ListCellDelegate::paintGrid(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.data(EntryIndexRole).toInt() < 0)
        return;
    const QRect cell = option.rect;
    const int rowSize = cell.height();
    // The 35 leaves room for the margins and the name. In a cell 120 wide and 135 high the
    // square's side is 100, and the name runs from 104 to 130 below the cell's top. The limit of 1
    // keeps the side positive in tiny cells.
    const int side = std::max(1, std::min(rowSize - 35, cell.width() - 4));
    const QRectF square(cell.left() + (cell.width() - side) / 2.0, cell.top() + 2, side, side);
    // Selection comes from the model's own role here, not from option.state as in the file and
    // folder rows.
    if (index.data(SelectedRole).toBool()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor::fromHsvF(0.6f, 1.0f, 1.0f, 1.0f));
        painter->drawRoundedRect(square, 6, 6);
    }
    drawThumbnail(painter, index.data(Qt::DecorationRole).value<QImage>(), square.adjusted(6, 6, -6, -6), false);
    QFont font = option.font;
    font.setPointSize(rowSize >= 180 ? 10 : 9);
    painter->setFont(font);
    painter->setPen(option.palette.color(QPalette::Text));
    const QRectF nameRect(square.left() + 2, square.bottom() + 2, square.width() - 4, 26);
    painter->drawText(
        nameRect, Qt::AlignHCenter | Qt::AlignTop,
        QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, int(nameRect.width())));
}

// Over a file's badge the badge's own tooltip counts, even when it is empty; elsewhere in a file
// or folder row the model's does. A grid cell gets none.
bool ListCellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QString tip;
    if (m_kind == Kind::File && badgeRect(option.rect).contains(event->pos()))
        tip = pictureListPageBadgeToolTip(index.data(EntryRole).toMap());
    else if (m_kind != Kind::Grid)
        tip = index.data(Qt::ToolTipRole).toString();
    // Hiding removes a tip still shown for another item, and returning true reports the request as
    // handled.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

} // namespace vellora::workspace
