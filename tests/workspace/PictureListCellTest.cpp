// The file row's thumbnail: fitted into its square, or cropped to the picture's
// central square when square thumbnails are asked for; selected rows in the appearance's
// highlight.
#include "workspace/ListCellDelegate.h"
#include "workspace/PictureListModel.h"

#include <QPainter>
#include <QPalette>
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

TEST(PictureListCell, SelectedFolderRowsTakeTheHighlightOfTheAppearanceLikeFileRows)
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QStringLiteral("Holidays"), Qt::DisplayRole);
    model.setData(model.index(0, 0), QStringLiteral("/pictures/Holidays"), workspace::FolderPathRole);
    model.setData(model.index(0, 0), int(workspace::ListFileState::Readable), workspace::FileStateRole);

    QPalette light(QColor(239, 239, 239));
    light.setColor(QPalette::Highlight, QColor(48, 140, 198));
    QPalette dark(QColor(53, 53, 53));
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::Highlight, QColor(38, 79, 120));
    for (const QPalette &palette : {light, dark}) {
        const auto draw = [&](ListCellDelegate::Kind kind) {
            ListCellDelegate delegate(kind);
            QImage cell(96, 60, QImage::Format_RGB32);
            cell.fill(palette.color(QPalette::Base));
            QPainter painter(&cell);
            QStyleOptionViewItem option;
            option.rect = cell.rect();
            option.palette = palette;
            option.state |= QStyle::State_Selected;
            delegate.paint(&painter, option, model.index(0, 0));
            return cell;
        };
        const QColor highlight = palette.color(QPalette::Highlight);
        // Beside the text and the thumbnail: the row's own fill.
        EXPECT_EQ(QColor(draw(ListCellDelegate::Kind::File).pixel(80, 54)), highlight);
        EXPECT_EQ(QColor(draw(ListCellDelegate::Kind::Folder).pixel(80, 54)), highlight);
    }
}

} // namespace
} // namespace vellora::testing
