// Pictures with embedded colour profiles show in their own colours in the picture list,
// the preview and the next file's thumbnail while placing; the list says why a picture
// shows without its profile.
#include "PreviewFixture.h"

#include "support/ColourPictures.h"

#include "render/ImageCache.h"
#include "workspace/EmbedPlacement.h"
#include "workspace/PictureListModel.h"
#include "workspace/PreviewPanel.h"

#include <QTest>

namespace vellora::testing {
namespace {

// Writes each picture of colourPictures() to disk and compares the pixel at its centre with the
// expected colour in three places: the list model's thumbnail, the shown preview page and the
// placement thumbnail. SetUp lists the files in the order of m_cases, so a case's index is also
// its list row and gives its frame on the page. The tests share that order and must not sort or
// filter the list.
class PictureColoursViewTest : public PreviewTest
{
protected:
    void SetUp() override
    {
        PreviewTest::SetUp();
        // Four rows of three frames hold up to twelve pictures on one page.
        globals().getDocumentValue().insert(model::keys::document::rowCount, 4);
        globals().getDocumentValue().insert(model::keys::document::columnCount, 3);
        QVariantList list;
        for (const ColourPicture &c : m_cases) {
            ASSERT_TRUE(writeColourPicture(folder(), c)) << c.what;
            list.append(model::fileListEntry::create(pathOf(c)));
        }
        setList(list);
        // The preview test looks up its frames on page 0 alone, so a list that flowed on to a
        // second page would leave cases without a frame there.
        ASSERT_EQ(output().pageCount(), 1);
    }
    QString pathOf(const ColourPicture &c) const { return QDir(folder()).filePath(QLatin1String(c.fileName)); }

    const std::vector<ColourPicture> m_cases = colourPictures();
};

TEST_F(PictureColoursViewTest, TheListThumbnailsShowTheirColoursAndTellWhyAProfileWasLeftOut)
{
    render::ImageCache &cache = root().imageCache();
    workspace::PictureListFileModel files(pictures(), cache);
    for (int i = 0; i < int(m_cases.size()); ++i) {
        const ColourPicture &c = m_cases[std::size_t(i)];
        files.index(i).data(Qt::DecorationRole); // asks for the thumbnail
        // The first request may have returned only a placeholder, so the image is asked for again
        // once nothing is pending for the path.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !cache.isThumbnailPending(pathOf(c)); }, 10000)) << c.what;
        const QImage thumbnail = files.index(i).data(Qt::DecorationRole).value<QImage>();
        ASSERT_FALSE(thumbnail.isNull()) << c.what;
        EXPECT_TRUE(sameColour(thumbnail.pixel(thumbnail.rect().center()), c.expected))
            << c.what << ": " << std::hex << thumbnail.pixel(thumbnail.rect().center());
        const QString tip = files.index(i).data(Qt::ToolTipRole).toString();
        EXPECT_TRUE(tip.startsWith(pathOf(c))) << qPrintable(tip);
        EXPECT_EQ(tip.contains(QLatin1String("colour profile")), c.warns) << c.what << ": " << qPrintable(tip);
    }
}

TEST_F(PictureColoursViewTest, ThePreviewAndThePlacementThumbnailShowTheirColours)
{
    auto panel = std::make_unique<workspace::PreviewPanel>(model(), root().imageCache());
    panel->resize(900, 760);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    panel->preview().updatePreview();
    // A grabbed image counts device pixels while the mapping gives widget coordinates, hence the
    // multiplication: at a ratio of 2, the widget point (100, 50) is read at pixel (200, 100).
    const auto shownAt = [&panel](const QPointF &pagePoint) {
        const QImage shot = panel->grab().toImage();
        const QPoint at = panel->pageView()->mapTo(panel.get(), panel->mapFromPage(pagePoint).toPoint());
        return shot.pixel((QPointF(at) * shot.devicePixelRatio()).toPoint());
    };
    for (int i = 0; i < int(m_cases.size()); ++i) {
        const ColourPicture &c = m_cases[std::size_t(i)];
        // Frames fill row by row: index 7 is row 7 / 3 = 2, column 7 % 3 = 1.
        const QPointF centre = frameRect(0, i / 3, i % 3).center();
        // Each poll grabs the panel afresh, so a picture drawn late still counts.
        EXPECT_TRUE(QTest::qWaitFor([&] { return sameColour(shownAt(centre), c.expected); }, 10000))
            << c.what << ": " << std::hex << shownAt(centre) << " for " << qPrintable(c.expected.name());

        const QImage placing = workspace::placementThumbnail(pathOf(c), QSize(64, 64));
        ASSERT_FALSE(placing.isNull()) << c.what;
        EXPECT_TRUE(sameColour(placing.pixel(placing.rect().center()), c.expected)) << c.what;
    }
}

} // namespace
} // namespace vellora::testing
