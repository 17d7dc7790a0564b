// The file row's thumbnail: fitted into its square, or cropped to the picture's
// central square when square thumbnails are asked for.
#include "workspace/ListCellDelegate.h"
#include "workspace/PictureListModel.h"

#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>

namespace vellora::testing {
namespace {

using workspace::ListCellDelegate;

TEST(PictureListCell, SquareThumbnailsShowThePicturesCentreFillingTheCell)
{
    // A landscape picture: blue edges around a red centre square.
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QPainter(&picture).fillRect(50, 0, 100, 100, Qt::red);
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), picture, Qt::DecorationRole);
    model.setData(model.index(0, 0), int(workspace::ListFileState::Readable), workspace::FileStateRole);

    auto draw = [&](bool square) {
        ListCellDelegate delegate(ListCellDelegate::Kind::File);
        delegate.setSquareThumbnails(square);
        QImage cell(300, 60, QImage::Format_RGB32);
        cell.fill(Qt::white);
        QPainter painter(&cell);
        QStyleOptionViewItem option;
        option.rect = cell.rect();
        delegate.paint(&painter, option, model.index(0, 0));
        return cell;
    };
    const QImage square = draw(true);
    for (const QPoint at : {QPoint(5, 5), QPoint(54, 54), QPoint(30, 30)})
        EXPECT_EQ(QColor(square.pixel(at)), QColor(Qt::red)) << at.x() << "," << at.y();

    const QImage fitted = draw(false);
    EXPECT_EQ(QColor(fitted.pixel(5, 30)), QColor(Qt::blue));
    EXPECT_EQ(QColor(fitted.pixel(30, 30)), QColor(Qt::red));
    EXPECT_NE(QColor(fitted.pixel(30, 5)), QColor(Qt::red));
}

} // namespace
} // namespace vellora::testing
