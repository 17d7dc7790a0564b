// The preview panel offscreen: the page drawn from arriving thumbnails, zoomed by its
// actions and the wheel, and drawn as the export draws it.
#include "PreviewFixture.h"

#include "export/OutputExport.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "render/ImageCache.h"
#include "support/RenderFixtures.h"
#include "workspace/PreviewPanel.h"
#include "support/ApplicationPalette.h"

#include <QApplication>
#include <QDirIterator>
#include <QPalette>
#include <QScrollArea>
#include <QTest>
#include <QWheelEvent>

namespace vellora::testing {
namespace {

using workspace::PreviewPanel;
namespace doc = model::keys::document;
namespace prefs = model::keys::preferences;

class PreviewPanelTest : public PreviewTest
{
protected:
    // The caller owns the panel and makes the document first, so that the refresh at the end finds
    // its pages. A failed exposure is only recorded with EXPECT, because ASSERT cannot be used in
    // a function that returns a value.
    std::unique_ptr<PreviewPanel> showPanel()
    {
        auto panel = std::make_unique<PreviewPanel>(model(), root().imageCache());
        panel->resize(640, 560);
        panel->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        panel->preview().updatePreview();
        return panel;
    }
    // The colour the panel shows at a page point.
    static QRgb shownAt(PreviewPanel &panel, const QPointF &pagePoint)
    {
        // The grab is in device pixels while widget positions are logical, so the point goes from
        // the page to the page view, on to the panel, and is then multiplied by the pixel ratio.
        const QImage shot = panel.grab().toImage();
        const QPoint at = panel.pageView()->mapTo(&panel, panel.mapFromPage(pagePoint).toPoint());
        return shot.pixel((QPointF(at) * shot.devicePixelRatio()).toPoint());
    }
};

TEST_F(PreviewPanelTest, ThePicturesShowOnceTheirThumbnailsArrive)
{
    makeDocument(4);
    const auto panel = showPanel();
    for (int i = 0; i < 4; ++i) {
        const QPointF centre = frameRect(0, i / 2, i % 2).center();
        // Each try takes a new grab; the event loop runs in between, which is when thumbnails can
        // arrive and the page is repainted.
        EXPECT_TRUE(QTest::qWaitFor([&] { return near(shownAt(*panel, centre), kColours[i]); }, 5000))
            << "picture " << i << " shows " << std::hex << shownAt(*panel, centre);
    }
    // Without previews the frames show no picture.
    panel->preview().toggleImages();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !near(shownAt(*panel, frameRect(0, 0, 0).center()), kColours[0]); }, 2000));
}

TEST_F(PreviewPanelTest, ActionsAndTheWheelZoomAroundTheMiddleAndFitAgain)
{
    makeDocument(4);
    const auto panel = showPanel();
    QWidget *page = panel->pageView();
    // The size at zoom 1, against which the zoomed widths and the final return are measured.
    const QSize fitted = page->size();
    ASSERT_FALSE(fitted.isEmpty());

    panel->zoomInAction()->trigger();
    EXPECT_DOUBLE_EQ(panel->preview().zoomFactor(), 1.25);
    EXPECT_NEAR(page->width(), fitted.width() * 1.25, 1.0);

    auto *scroll = panel->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    QWidget *viewport = scroll->viewport();
    const QPointF middle(viewport->width() / 2.0, viewport->height() / 2.0);
    // One notch up with Ctrl held has to multiply by the same 1.25 as the action, giving 1.5625;
    // Ctrl and minus then divides by it once.
    QWheelEvent wheel(middle, viewport->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_DOUBLE_EQ(panel->preview().zoomFactor(), 1.25 * 1.25);
    QTest::keyClick(panel.get(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(panel->preview().zoomFactor(), 1.25);

    // Zoomed in, the page point in the middle of the view stays there.
    for (int i = 0; i < 4; ++i)
        panel->zoomIn();
    // The point is taken as a fraction of the page's size, which makes it comparable across zooms;
    // the tolerance of 0.01 allows for whole-pixel scrolling.
    const auto pageFractionInMiddle = [&] {
        const QPoint inPage = page->mapFrom(viewport, viewport->rect().center());
        return QPointF(double(inPage.x()) / page->width(), double(inPage.y()) / page->height());
    };
    const QPointF before = pageFractionInMiddle();
    panel->zoomIn();
    const QPointF after = pageFractionInMiddle();
    EXPECT_NEAR(after.x(), before.x(), 0.01);
    EXPECT_NEAR(after.y(), before.y(), 0.01);

    QTest::keyClick(panel.get(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(panel->preview().zoomFactor(), 1.0);
    // Compared exactly: fitting again must give the first size, with no remainder from the steps
    // in between.
    EXPECT_EQ(page->size(), fitted);
}

TEST_F(PreviewPanelTest, ZoomActsOnlyWhileAPageIsShown)
{
    makeDocument(8); // two pages
    // Both pages are selected before the panel exists, so its first refresh already finds more
    // than one.
    output().setPageInfoSelectedFlag(true, 0);
    output().setPageInfoSelectedFlag(true, 1);
    const auto panel = showPanel();
    ASSERT_TRUE(panel->preview().multiplePagesSelected());
    EXPECT_FALSE(panel->zoomInAction()->isEnabled());
    EXPECT_FALSE(panel->zoomOutAction()->isEnabled());

    // Page 0 alone stays selected, and the actions are checked after a refresh of the preview.
    output().setPageInfoSelectedFlag(false, 1);
    panel->preview().updatePreview();
    EXPECT_TRUE(panel->zoomInAction()->isEnabled());
    EXPECT_TRUE(panel->zoomOutAction()->isEnabled());
}

// The colour runs of `colour` along a line through the image: first and last pixel.
std::pair<int, int> run(const QImage &image, const QColor &colour, int fixed, bool horizontal)
{
    // Both stay −1 if no pixel matches. Only the outermost matches are kept, so a gap within the
    // run goes unnoticed. `fixed` is the row when going horizontally and the column otherwise.
    int first = -1, last = -1;
    const int length = horizontal ? image.width() : image.height();
    for (int i = 0; i < length; ++i) {
        const QRgb pixel = horizontal ? image.pixel(i, fixed) : image.pixel(fixed, i);
        if (std::abs(qRed(pixel) - colour.red()) < 24 && std::abs(qGreen(pixel) - colour.green()) < 24
            && std::abs(qBlue(pixel) - colour.blue()) < 24) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return {first, last};
}

TEST_F(PreviewPanelTest, ThePreviewDrawsTheFramesWhereTheExportDoes)
{
    // Wide pictures in taller frames, so each fitting places them differently.
    QVariantList list;
    for (int i = 0; i < 4; ++i) {
        const QString path = picturePath(i);
        ASSERT_TRUE(writeSolidPicture(path, kColours[i], QSize(320, 100)));
        list.append(model::fileListEntry::create(path));
    }
    setList(list);
    // The exports go into a folder inside the temporary directory and vanish with it.
    globals().getPreferencesValue().insert(prefs::destFolderPath, m_dir.filePath(QStringLiteral("out")));
    globals().getPreferencesValue().insert(prefs::autoSwitchWhenFinished, false);
    globals().getPreferencesValue().insert(prefs::previewGuides, false);
    globals().getOutputValue().insert(model::keys::output::outputType, 0);
    QDir(m_dir.path()).mkpath(QStringLiteral("out"));
    // The PDF is looked for right after the start call, so the export has to be finished when that
    // call returns.
    outputExport().setRunsOnCallingThread(true);

    for (const int fitting : {0, 1, 2}) {
        SCOPED_TRACE(fitting);
        globals().getDocumentValue().insert(doc::pictureFittingType, fitting);
        // The pages are flowed again with the new fitting before either drawing is made, so export
        // and preview work from the same layout.
        output().updatePageInfoArray();
        // Removes the PDF of the round before; otherwise the iterator could pick the old file and
        // compare this fitting with the last one's drawing.
        for (const QString &name : QDir(m_dir.filePath(QStringLiteral("out"))).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(QStringLiteral("out/")) + name);
        ASSERT_TRUE(outputExport().startExportingButtonAction());
        QDirIterator files(m_dir.filePath(QStringLiteral("out")), {QStringLiteral("*.pdf")});
        ASSERT_TRUE(files.hasNext());
        const double scale = 2.0; // pixels per point
        // 72 × 2 = 144 dots an inch gives two pixels a point, the same scale at which the preview
        // is rendered below, so pixel positions can be compared directly.
        const QImage exported = rasterizePdfPage(files.next(), 0, 72 * scale).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(exported.isNull());

        const auto panel = showPanel();
        workspace::Preview &preview = panel->preview();
        const QSizeF pageView = preview.pageSize() * scale;
        const QRect whole(QPoint(0, 0), pageView.toSize());
        // The first renders may come back without their pictures; comparing before none is pending
        // would measure empty frames.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !preview.render(pageView, whole, 1).picturesPending; }, 5000));
        const QImage shown = preview.render(pageView, whole, 1).image.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), exported.size());

        for (int i = 0; i < 4; ++i) {
            const QPoint centre = (frameRect(0, i / 2, i % 2).center() * scale).toPoint();
            for (const bool horizontal : {true, false}) {
                // The scan lines run through the frame's centre, along its row and then its
                // column. The four colours differ, so a neighbouring picture on the same line is
                // not counted.
                const int fixed = horizontal ? centre.y() : centre.x();
                const auto inExport = run(exported, kColours[i], fixed, horizontal);
                const auto inPreview = run(shown, kColours[i], fixed, horizontal);
                // Without this check, a picture missing from both drawings would give −1 on both
                // sides and pass as a match.
                ASSERT_GE(inExport.first, 0) << "picture " << i;
                // Two pixels at this scale are one page point.
                EXPECT_NEAR(inPreview.first, inExport.first, 2) << "picture " << i << (horizontal ? " x" : " y");
                EXPECT_NEAR(inPreview.second, inExport.second, 2) << "picture " << i << (horizontal ? " x" : " y");
            }
        }
    }
}

// A palette of the light or the dark appearance.
QPalette appearancePalette(bool dark)
{
    // Starts from the current application palette and changes just the two window colours, so the
    // other roles stay as they are.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, dark ? QColor(40, 40, 42) : QColor(236, 236, 236));
    palette.setColor(QPalette::WindowText, dark ? QColor(Qt::white) : QColor(Qt::black));
    return palette;
}

int lightness(QRgb pixel)
{
    // The HSL lightness from 0 to 255, the mean of the largest and smallest channel; it lets grey
    // shadow and light glow be compared as single numbers.
    return QColor(pixel).lightness();
}

TEST_F(PreviewPanelTest, ThePageCastsASoftShadowDownwardThatFollowsTheAppearance)
{
    // Declared before the panel and so destroyed after it.
    ApplicationPalette appearance;
    appearance.set(appearancePalette(false));
    makeDocument(4);
    const auto panel = showPanel();
    // Zoomed out, the backdrop shows on every side of the page.
    panel->zoomOutAction()->trigger();
    panel->zoomOutAction()->trigger();
    auto *scroll = panel->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);

    // Light comes twice, so the change is tested in both directions and the last round shows that
    // nothing dark stays behind.
    for (const bool dark : {false, true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The appearance turns while the panel shows.
        appearance.set(appearancePalette(dark));
        QCoreApplication::processEvents();
        const QImage shot = panel->grab().toImage();
        const QRect page(panel->pageView()->mapTo(panel.get(), QPoint(0, 0)), panel->pageView()->size());
        // Room for the samples above and beside the page; closer to the edge they could fall
        // outside the backdrop.
        ASSERT_GT(page.top(), 40);
        ASSERT_GT(page.left(), 40);
        // Below, above and beside the page, `d` pixels away from it.
        const auto below = [&](int d) { return lightness(shot.pixel(page.center().x(), page.bottom() + d)); };
        const auto above = [&](int d) { return lightness(shot.pixel(page.center().x(), page.top() - d)); };
        const auto beside = [&](int d) { return lightness(shot.pixel(page.left() - d, page.center().y())); };
        // The viewport's corner serves as the plain backdrop, since it lies far from the page once
        // that is zoomed out.
        const QRgb backdropPixel = shot.pixel(scroll->viewport()->mapTo(panel.get(), QPoint(2, 2)));
        const int backdrop = lightness(backdropPixel);
        const QColor expected = dark ? QColor::fromRgbF(0.18f, 0.20f, 0.23f) : QColor::fromRgbF(0.87f, 0.89f, 0.92f);
        EXPECT_TRUE(near(backdropPixel, expected, 2)) << std::hex << backdropPixel;

        // Dark: a light glow; light: a grey shadow.
        const int sign = dark ? 1 : -1;
        EXPECT_GT(sign * (below(3) - backdrop), 8) << below(3) << " against " << backdrop;
        EXPECT_GT(sign * (beside(3) - backdrop), 5) << beside(3) << " against " << backdrop;
        // It falls down: stronger under the page than over it.
        EXPECT_GT(sign * (below(4) - above(4)), 1) << below(4) << " under, " << above(4) << " over";
        // Soft: it fades with the distance, and is gone well away from the page.
        EXPECT_GT(sign * (below(4) - below(14)), 2);
        EXPECT_GT(sign * (below(14) - below(26)), 0);
        EXPECT_LE(std::abs(below(45) - backdrop), 1);
        // The dark appearance rims the page with a faint light line; the light one has none.
        const int rim = above(1) - above(2);
        if (dark)
            EXPECT_GT(rim, 10) << above(1) << " on the rim, " << above(2) << " beyond";
        else
            EXPECT_LT(std::abs(rim), 6) << above(1) << " on the rim, " << above(2) << " beyond";
    }

    // A page smaller than the blur's reach casts its shadow too.
    for (int i = 0; i < 12; ++i)
        panel->zoomOutAction()->trigger();
    const QImage shot = panel->grab().toImage();
    // Measured again, as the page has shrunk and moved since the loop.
    const QRect page(panel->pageView()->mapTo(panel.get(), QPoint(0, 0)), panel->pageView()->size());
    ASSERT_LT(page.width(), 48);
    const int backdrop = lightness(shot.pixel(scroll->viewport()->mapTo(panel.get(), QPoint(2, 2))));
    EXPECT_LT(lightness(shot.pixel(page.center().x(), page.bottom() + 3)), backdrop - 5);
    EXPECT_LT(lightness(shot.pixel(page.center().x(), page.bottom() + 4)),
              lightness(shot.pixel(page.center().x(), page.top() - 4)));
}

} // namespace
} // namespace vellora::testing
