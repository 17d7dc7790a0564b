// The right pane in the window as the program builds it on a 1366×768 screen: it keeps
// its width whatever it shows, so neither it nor the preview moves under the pointer; the
// Captions check box stays where it was clicked; and a document opened as the program
// starts is shown whole once the window has laid itself out.
#include "app/CompositionRoot.h"
#include "app/MainWindow.h"
#include "app/WindowGeometry.h"
#include "model/DocumentFile.h"
#include "model/Schema.h"
#include "settings/CaptionSettingsPanel.h"
#include "support/CraftedPictures.h"
#include "support/FakeDocumentDialogs.h"
#include "support/FakeExistingFileQuestion.h"
#include "support/FakeUserInteraction.h"
#include "support/ModelFixture.h"
#include "support/RecordingFileOpener.h"
#include "support/ScopedFontSize.h"
#include "workspace/FrameSelection.h"
#include "workspace/PicturePathBar.h"
#include "workspace/PreviewPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

using namespace vellora;
using vellora::testing::ScopedFontSize;

namespace {

// A 1366×768 screen less the window manager's title bar.
const QRect kAvailable(0, 0, 1366, 768 - 30);

void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

class RightPane : public ::testing::Test
{
protected:
    std::unique_ptr<app::CompositionRoot> makeRoot()
    {
        return std::make_unique<app::CompositionRoot>(
            std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini"))),
            dir.filePath(QStringLiteral("data")), app::PortOverrides{&user, &dialogs, nullptr, &question, &opener});
    }
    // The window shown at the size the program picks on the screen. It first fits itself to
    // the test's smaller screen, as it fits itself to the window manager's frame.
    static void showAtScreenSize(app::MainWindow &window)
    {
        window.show();
        QTest::qWait(2100);
        window.setMinimumSize(app::minimumWindowSize(kAvailable));
        window.resize(app::initialWindowSize({}, true, kAvailable));
        settle();
    }
    static QScrollArea *previewArea(app::CompositionRoot &root)
    {
        return root.mainWindow().findChild<workspace::PreviewPanel *>()->findChild<QScrollArea *>();
    }
    // Where the pane and the visible part of the preview lie in the window.
    static QList<QRect> places(app::CompositionRoot &root)
    {
        app::MainWindow &window = root.mainWindow();
        const QWidget *pane = window.rightPane();
        const QWidget *preview = previewArea(root)->viewport();
        return {QRect(pane->mapTo(&window, QPoint()), pane->size()),
                QRect(preview->mapTo(&window, QPoint()), preview->size())};
    }

    QTemporaryDir dir;
    vellora::testing::FakeUserInteraction user;
    vellora::testing::FakeDocumentDialogs dialogs;
    vellora::testing::FakeExistingFileQuestion question;
    vellora::testing::RecordingFileOpener opener;
};

std::string describe(const QList<QRect> &rects)
{
    std::string text;
    for (const QRect &r : rects)
        text += " (" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ", " + std::to_string(r.width()) + "×"
                + std::to_string(r.height()) + ")";
    return text;
}

// Whatever the Captions or Layout tab shows, the pane and the preview stay where they were:
// selecting a picture brings the inspector's controls and the scroll bar they need.
TEST_F(RightPane, NeitherThePaneNorThePreviewMovesWithWhatThePaneShows)
{
    const auto root = makeRoot();
    app::MainWindow &window = root->mainWindow();
    ASSERT_TRUE(root->model().appDocuments().createNewAppDocumentSplashScreen({1, 0, true}));
    showAtScreenSize(window);
    workspace::FrameSelection &frames = workspace::FrameSelection::instance();
    QAbstractButton *captions = root->captionSettings().addCaptionsButton();
    for (const int points : {9, 10, 11, 12}) {
        SCOPED_TRACE(std::to_string(points) + " pt");
        const ScopedFontSize size(points);
        frames.selectNone();
        // As narrow as the user can drag it, where any change of what it needs shows.
        auto *splitter = window.findChild<QSplitter *>();
        const QList<int> sizes = splitter->sizes();
        splitter->setSizes({sizes[0], sizes[1] + sizes[2], 0});
        settle();
        const QList<QRect> before = places(*root);

        const struct
        {
            const char *name;
            std::function<void()> act;
        } steps[] = {
            {"a picture selected",
             [&] {
                 vellora::testing::placeSelectedPictureByHand(root->model(), dir.filePath(QStringLiteral("a.jpg")));
             }},
            {"the Layout tab", [&] { window.generalSettingsButton()->click(); }},
            {"the Captions tab", [&] { window.flowImagesButton()->click(); }},
            {"captions off", [&] { captions->click(); }},
            {"captions on", [&] { captions->click(); }},
            {"nothing selected", [&] { frames.selectNone(); }},
            {"a frame selected",
             [&] {
                 frames.selectOne({0, 0, 1});
             }},
            {"captions off again", [&] { captions->click(); }},
            {"nothing selected again", [&] { frames.selectNone(); }},
        };
        for (const auto &step : steps) {
            step.act();
            settle();
            EXPECT_EQ(places(*root), before)
                << step.name << ":" << describe(places(*root)) << " instead of" << describe(before);
        }
    }
}

// Where every control of the pane lies in the window, by control. The items of the path
// are the path bar's own content and come and go with the picture.
QMap<const QWidget *, QRect> controlPlaces(app::MainWindow &window)
{
    QMap<const QWidget *, QRect> places;
    for (const QWidget *widget : window.rightPane()->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(&window) || qobject_cast<const workspace::PicturePathBar *>(widget->parentWidget()))
            continue;
        places.insert(widget, QRect(widget->mapTo(&window, QPoint()), widget->size()));
    }
    return places;
}

// The controls shown both times that lie elsewhere the second time.
std::string movedControls(const QMap<const QWidget *, QRect> &before, const QMap<const QWidget *, QRect> &after)
{
    std::string moved;
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        const auto was = before.constFind(it.key());
        if (was == before.constEnd() || *was == *it)
            continue;
        // A label's width follows its text where nothing stands after it.
        if (qobject_cast<const QLabel *>(it.key()) && was->topLeft() == it->topLeft() && was->height() == it->height())
            continue;
        const auto *label = qobject_cast<const QLabel *>(it.key());
        const QString name = label ? label->text() : it.key()->objectName();
        moved += " " + std::string(it.key()->metaObject()->className()) + " '" + name.toStdString() + "' "
                 + describe({*was}) + " →" + describe({*it}) + ";";
    }
    return moved;
}

// Selecting and deselecting frames moves no control of the pane, on either tab and at the
// desktop's usual font sizes: the picture's path keeps its room while no picture is
// selected, and a long path keeps to that room.
TEST_F(RightPane, NoControlOfThePaneMovesWithTheSelection)
{
    const QString folder = dir.filePath(QStringLiteral("Pictures/2024/Summer holiday/Brittany coast/day 12/raw"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString picture = folder + QStringLiteral("/IMG_0001 from the camera of the family.png");
    ASSERT_TRUE(vellora::testing::writeBytes(picture, vellora::testing::blackPng(60, 40)));
    const auto root = makeRoot();
    app::MainWindow &window = root->mainWindow();
    ASSERT_TRUE(root->model().appDocuments().createNewAppDocumentSplashScreen({1, 0, true}));
    showAtScreenSize(window);
    workspace::FrameSelection &frames = workspace::FrameSelection::instance();
    for (const int points : {9, 10, 11, 12}) {
        const ScopedFontSize size(points);
        for (QToolButton *tab : {window.flowImagesButton(), window.generalSettingsButton()}) {
            SCOPED_TRACE(std::to_string(points) + " pt, " + tab->text().toStdString());
            frames.selectNone();
            tab->click();
            settle();
            const QMap<const QWidget *, QRect> before = controlPlaces(window);
            const struct
            {
                const char *name;
                std::function<void()> act;
            } steps[] = {
                {"a picture with a long path",
                 [&] { vellora::testing::placeSelectedPictureByHand(root->model(), picture); }},
                {"nothing", [&] { frames.selectNone(); }},
                {"an empty frame",
                 [&] {
                     frames.selectOne({0, 0, 1});
                 }},
                {"the picture",
                 [&] {
                     frames.selectOne({0, 0, 0});
                 }},
                {"every frame", [&] { frames.selectAllFramesOnCurrentPage(); }},
                {"a missing picture",
                 [&] {
                     vellora::testing::placeSelectedPictureByHand(root->model(),
                                                                  folder + QStringLiteral("/gone from here.png"));
                 }},
                {"nothing again", [&] { frames.selectNone(); }},
            };
            for (const auto &step : steps) {
                step.act();
                settle();
                const std::string moved = movedControls(before, controlPlaces(window));
                EXPECT_TRUE(moved.empty()) << step.name << ":" << moved;
            }
        }
    }
}

// Twenty clicks on one spot of the Captions check box turn captions off and on twenty
// times, with a picture selected and without.
TEST_F(RightPane, TheCaptionsCheckBoxStaysUnderThePointer)
{
    const auto root = makeRoot();
    app::MainWindow &window = root->mainWindow();
    ASSERT_TRUE(root->model().appDocuments().createNewAppDocumentSplashScreen({1, 0, true}));
    showAtScreenSize(window);
    QAbstractButton *captions = root->captionSettings().addCaptionsButton();
    const auto captionsOn = [&root] { return root->model().globals().get(model::schema::captions::addCaptions); };
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "a picture selected" : "nothing selected");
        if (selected) {
            vellora::testing::placeSelectedPictureByHand(root->model(), dir.filePath(QStringLiteral("a.jpg")));
            settle();
        }
        const QPoint spot = captions->mapTo(&window, QPoint(captions->height() / 2, captions->height() / 2));
        for (int click = 0; click < 20; ++click) {
            const bool wasOn = captionsOn();
            QWidget *under = window.childAt(spot);
            ASSERT_TRUE(under) << "click " << click;
            QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&window, spot));
            settle();
            const bool isOn = captionsOn();
            EXPECT_NE(isOn, wasOn) << "click " << click << " fell on " << under->metaObject()->className() << " "
                                   << under->objectName().toStdString();
        }
    }
}

// A document given at launch is opened as the program opens it, right after the window
// shows and before it has laid itself out: at the desktop's usual font sizes its whole
// page shows, with no scroll bar. The fit follows the window's layout only until the user
// zooms.
TEST_F(RightPane, ADocumentOpenedAtLaunchShowsItsWholePage)
{
    const QString document = dir.filePath(QStringLiteral("launch.vldoc"));
    {
        const auto maker = makeRoot();
        ASSERT_TRUE(maker->model().appDocuments().createNewAppDocumentSplashScreen({1, 0, true}));
        QString error;
        ASSERT_TRUE(
            model::writeDocumentFile(document, maker->model().appDocuments().dictionaryForEntireDocument(), &error))
            << error.toStdString();
    }
    for (const int points : {9, 10, 11, 12}) {
        SCOPED_TRACE(std::to_string(points) + " pt");
        const ScopedFontSize size(points);
        const auto root = makeRoot();
        app::MainWindow &window = root->mainWindow();
        window.resize(app::initialWindowSize({}, true, kAvailable));
        window.show();
        root->finishStartup();
        root->openFiles({document});
        // Then the window takes its place on the screen.
        showAtScreenSize(window);
        QScrollArea *area = previewArea(*root);
        const QWidget *page = root->mainWindow().findChild<workspace::PreviewPanel *>()->pageView();
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(area->verticalScrollBar()->isVisible());
        const QSize visible = area->viewport()->size();
        EXPECT_LE(page->width(), visible.width());
        EXPECT_LE(page->height(), visible.height());
        // Fitted: as large as the visible area allows.
        EXPECT_TRUE(page->width() >= visible.width() - 1 || page->height() >= visible.height() - 1)
            << page->width() << "×" << page->height() << " in " << visible.width() << "×" << visible.height();

        // Once the user has zoomed, a resize of the window keeps the page's size.
        root->mainWindow().findChild<workspace::PreviewPanel *>()->zoomIn();
        settle();
        const QSize zoomed = page->size();
        window.resize(window.size() - QSize(100, 50));
        settle();
        EXPECT_EQ(page->size(), zoomed);
    }
}

} // namespace
