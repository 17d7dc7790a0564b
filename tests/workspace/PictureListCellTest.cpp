// The file row's thumbnail: fitted into its square, or cropped to the picture's
// central square when square thumbnails are asked for.
#include "render/ImageCache.h"
#include "workspace/ListCellDelegate.h"
#include "workspace/PictureListModel.h"

#include <QFile>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vips/vips8>

namespace vellora::testing {
namespace {

using workspace::ListCellDelegate;

// Paints single cells with ListCellDelegate into images in memory and judges the result by its
// pixels, with no view involved. A one-row standard item model stands in for the picture list and
// carries the roles the delegate is given: the thumbnail, the file state and, in the second test,
// the entry index. The first test compares cropped with fitted thumbnails, the second takes a real
// thumbnail from ImageCache and checks that an extremely flat one still leaves a visible band.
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
    // The cell is 60 high, so the thumbnail's square covers about (0, 0) to (59, 59). Cropped to
    // the red centre, it is red even near its corners, at (5, 5) and (54, 54).
    const QImage square = draw(true);
    for (const QPoint at : {QPoint(5, 5), QPoint(54, 54), QPoint(30, 30)})
        EXPECT_EQ(QColor(square.pixel(at)), QColor(Qt::red)) << at.x() << "," << at.y();

    // Fitted into 60 × 60, the 200 × 100 picture becomes about 60 × 30: blue for some 15 pixels on
    // either side, red between, and nothing of it as high up as y = 5.
    const QImage fitted = draw(false);
    EXPECT_EQ(QColor(fitted.pixel(5, 30)), QColor(Qt::blue));
    EXPECT_EQ(QColor(fitted.pixel(30, 30)), QColor(Qt::red));
    EXPECT_NE(QColor(fitted.pixel(30, 5)), QColor(Qt::red));
}

TEST(PictureListCell, APanoramaFarWiderThanTallShowsAsABandInRowsAndGrid)
{
    // 30000 × 40 in red: its list thumbnail is 800 × 1, which fitted into a row's square
    // is a few hundredths of a pixel tall.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("panorama.png"));
    // Adding the colour to the black image gives floating-point samples, so they are cast back to
    // 8 bits before the PNG is written.
    const vips::VImage red =
        (vips::VImage::black(30000, 40, vips::VImage::option()->set("bands", 3)) + std::vector<double>{220, 20, 20})
            .cast(VIPS_FORMAT_UCHAR);
    red.write_to_file(QFile::encodeName(path).constData());
    render::ImageCache cache;
    cache.requestThumbnail(path);
    // The thumbnail is made in the background; without this wait the lookup below could run before
    // it is in the cache.
    cache.waitForBackgroundWork();
    bool found = false;
    const QImage thumbnail = cache.cachedImageForPath(path, &found);
    ASSERT_TRUE(found);
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), thumbnail, Qt::DecorationRole);
    model.setData(model.index(0, 0), int(workspace::ListFileState::Readable), workspace::FileStateRole);
    model.setData(model.index(0, 0), 0, workspace::EntryIndexRole);

    // Wide limits instead of the exact (220, 20, 20) let pixels blended by scaling count as red.
    // Each comparison adds 0 or 1.
    const auto redPixels = [](const QImage &image, const QRect &area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() > 150 && c.green() < 90 && c.blue() < 90;
            }
        return count;
    };
    const struct
    {
        ListCellDelegate::Kind kind;
        int height;
    } cases[] = {{ListCellDelegate::Kind::File, 24},
                 {ListCellDelegate::Kind::File, 32},
                 {ListCellDelegate::Kind::File, 100},
                 {ListCellDelegate::Kind::Grid, 150}};
    for (const auto &c : cases) {
        ListCellDelegate delegate(c.kind);
        // A grid cell is 30 narrower than it is high: 150 gives 120.
        QImage cell(c.kind == ListCellDelegate::Kind::Grid ? c.height - 30 : 300, c.height, QImage::Format_RGB32);
        cell.fill(Qt::white);
        {
            // The inner block ends the painter before the cell's pixels are read.
            QPainter painter(&cell);
            QStyleOptionViewItem option;
            option.rect = cell.rect();
            delegate.paint(&painter, option, model.index(0, 0));
        }
        // The band spans the thumbnail's width (the row's square, or the grid's cell).
        const int width = c.kind == ListCellDelegate::Kind::Grid ? cell.width() : c.height;
        // A band a single pixel tall is enough: a row of 24 needs 12 red pixels out of its 24
        // columns.
        EXPECT_GE(redPixels(cell, QRect(0, 0, width, c.height)), width / 2) << "row height " << c.height;
    }
}

} // namespace
} // namespace vellora::testing
