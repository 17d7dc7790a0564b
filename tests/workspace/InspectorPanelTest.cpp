/*
 * Drives a real inspector panel, shown on screen, through document changes and mouse clicks, and
 * checks what it displays and which commands it sends. A test first builds a document, then the
 * panel over the same model and image cache, and then changes the selection or the items. The
 * changes reach the panel through page events or a FrameSelection, and the checks read its labels,
 * buttons and grabbed pixels. Clicks are observed through callbacks put into the panel's commands,
 * which count, collect or forward them. Thumbnails arrive later than the other parts, so those
 * checks wait while events are processed.
 */
#include "workspace/InspectorPanel.h"

#include "controls/Appearance.h"
#include "controls/SymbolButton.h"
#include "support/ApplicationPalette.h"
#include "support/RecordingFileOpener.h"
#include "workspace/FrameSelection.h"
#include "workspace/PicturePathBar.h"
#include "workspace/PreviewFixture.h"
#include "workspace/SelectedPictureFile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace vellora::testing {
namespace {

namespace sel = model::keys::selection;

// Adds to the preview fixture a way to select one frame and a check on the thumbnail's colour. The
// document's pictures are plain colours, so a single pixel tells which one is shown.
class InspectorPanelTest : public PreviewTest
{
protected:
    // Replaces the whole selection with one frame of page 0. The array is stored before the event
    // goes out, so that whoever reads the selection on hearing it finds the new one.
    void select(int row, int column)
    {
        output().setItemSelectionArray(
            {QVariantMap{{sel::pageIndex, 0}, {sel::rowIndex, row}, {sel::columnIndex, column}}});
        globals().events().announcePages(model::PageChange::ItemSelection);
    }
    // The colour in the middle of the thumbnail shown, once it has arrived.
    static bool thumbnailShows(const QLabel *view, const QColor &colour)
    {
        const QPixmap pixmap = view->pixmap();
        // A label without a picture gives a null pixmap, which has no middle pixel to read; false
        // lets the waiting caller try again.
        if (pixmap.isNull())
            return false;
        const QImage image = pixmap.toImage();
        return near(image.pixel(image.width() / 2, image.height() / 2), colour);
    }
};

TEST_F(InspectorPanelTest, ASelectionChangeShowsTheFramesTypePathAndThumbnail)
{
    makeDocument(2);
    workspace::InspectorPanel panel(model(), root().imageCache());
    panel.resize(1400, 800);
    panel.show();
    EXPECT_EQ(panel.typeLabel()->text(), QStringLiteral("No Selection"));
    EXPECT_TRUE(panel.pathControl()->isHidden());

    select(0, 0);
    EXPECT_EQ(panel.typeLabel()->text(), QStringLiteral("Auto-Flow image"));
    EXPECT_EQ(panel.pathControl()->path(), picturePath(0));
    EXPECT_FALSE(panel.pathControl()->isHidden());
    // Waits for the colour and not just for a pixmap, because the thumbnail comes later than the
    // texts checked above. The wait ends as soon as the colour matches, or fails after 10 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return thumbnailShows(panel.thumbnailView(), kColours[0]); }, 10000));
    // The pixmap may hold more pixels than it takes up on a dense screen, so its size is divided
    // by the device ratio before the longer side is compared.
    const QSize shown = panel.thumbnailView()->pixmap().deviceIndependentSize().toSize();
    EXPECT_EQ(std::max(shown.width(), shown.height()), workspace::InspectorPanel::kThumbnailSide);

    select(0, 1);
    EXPECT_EQ(panel.pathControl()->path(), picturePath(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return thumbnailShows(panel.thumbnailView(), kColours[1]); }, 10000));

    // The picture moved away: its path shows the note, on orange.
    ASSERT_TRUE(QFile::remove(picturePath(1)));
    // Deleting the file changes nothing in the model, so the event is what makes the panel look at
    // the path again.
    globals().events().announcePages(model::PageChange::Items);
    EXPECT_TRUE(panel.pathControl()->text().endsWith(QStringLiteral("⚠️ Missing Image")));
    // Reads a pixel one step in from the left edge at half height, to hit the background and not
    // the text. It grabs the bar afresh on each call, so it can be asked again after every
    // selection.
    const auto orange = [&] {
        const QImage shown = panel.pathControl()->grab().toImage();
        return !shown.isNull() && near(shown.pixel(1, shown.height() / 2), QColor(255, 149, 0));
    };
    EXPECT_TRUE(orange());
    // The orange belongs to the picture and not to the panel: it has to go for frame 0, whose file
    // is still there, and come back for frame 1.
    select(0, 0);
    EXPECT_FALSE(orange());
    select(0, 1);
    EXPECT_TRUE(orange());

    output().setItemSelectionArray({});
    globals().events().announcePages(model::PageChange::ItemSelection);
    EXPECT_EQ(panel.typeLabel()->text(), QStringLiteral("No Selection"));
    // No wait here: the old thumbnail must be gone as soon as the empty selection is announced.
    EXPECT_TRUE(panel.thumbnailView()->pixmap().isNull());
}

// The Skip button's symbol is set only when it changes: it follows the frame both ways.
TEST_F(InspectorPanelTest, TheSkipSymbolFollowsTheFrame)
{
    makeDocument(2);
    workspace::InspectorPanel panel(model(), root().imageCache());
    panel.show();
    // QIcon has no comparison of its own, so both icons are drawn at 16 × 16 and their pixels
    // compared.
    const auto shows = [&](workspace::InspectorMark mark) {
        const QSize side(16, 16);
        return panel.skipButton()->icon().pixmap(side).toImage()
               == QIcon(workspace::inspectorMarkIcon(mark)).pixmap(side).toImage();
    };
    // Changes the type of the first frame while it stays selected, and so announces Items and not
    // ItemSelection.
    const auto setType = [&](model::ItemType type) {
        output().setPageItemObject(int(type), model::keys::pageItem::itemType, 0, 0, 0);
        globals().events().announcePages(model::PageChange::Items);
    };
    select(0, 0);
    EXPECT_TRUE(shows(workspace::InspectorMark::Skip));
    setType(model::ItemType::Skipped);
    // Checks the computed state before the icon, so that a failure tells a wrong state from a
    // button that was not updated.
    ASSERT_TRUE(panel.state().unskip);
    EXPECT_TRUE(shows(workspace::InspectorMark::Unskip));
    setType(model::ItemType::AutoFlowPicture);
    EXPECT_TRUE(shows(workspace::InspectorMark::Skip));
}

// Each folder of the path is an item of its own; choosing one opens that folder, and a
// picture that is gone opens the nearest folder above it that still exists.
TEST_F(InspectorPanelTest, EachItemOfThePathOpensWhatItNames)
{
    const QString nested = folder() + QStringLiteral("/trip/day 1");
    ASSERT_TRUE(QDir().mkpath(nested));
    const QString picture = nested + QStringLiteral("/beach.png");
    ASSERT_TRUE(writeSolidPicture(picture, kColours[0]));
    setList({model::fileListEntry::create(picture)});
    workspace::FrameSelection frames(model());
    RecordingFileOpener opener;
    workspace::SelectedPictureFile file(output(), frames, opener);
    workspace::InspectorPanel panel(model(), root().imageCache());
    // Forwards a click on an item to the object that decides between opening and revealing; the
    // opener merely records the outcome, so no file manager starts.
    panel.commands().openPath = [&file](const QString &path) { file.openPathComponent(path); };
    panel.resize(320, 800);
    panel.show();
    // No event is announced by hand after this: selectOne itself has to bring the panel up to date
    // before the next check.
    frames.selectOne({0, 0, 0});

    ASSERT_EQ(panel.typeLabel()->text(), QStringLiteral("Auto-Flow image"));
    const auto items = workspace::pathItems(picture);
    const auto buttons = panel.pathControl()->itemButtons();
    // The buttons are indexed from the end below, so a differing count has to stop the test here.
    ASSERT_EQ(buttons.size(), items.size());
    EXPECT_EQ(items.first().path, QStringLiteral("/"));
    EXPECT_EQ(items.at(items.size() - 2), (workspace::PathItem{QStringLiteral("day 1"), nested}));
    EXPECT_EQ(items.last(), (workspace::PathItem{QStringLiteral("beach.png"), picture}));
    // A narrow pane wraps the items onto further lines instead of hiding them.
    for (QToolButton *button : buttons) {
        EXPECT_TRUE(panel.pathControl()->rect().contains(button->geometry())) << button->text().toStdString();
        // 0x2026 is the "…" character: a name has to be shown in full and not shortened to fit.
        EXPECT_FALSE(button->text().contains(QChar(0x2026))) << button->text().toStdString();
    }

    // Counted from the end, the last button is the picture, the second last "day 1" and the third
    // last "trip", so the folders are opened from the inside out.
    QTest::mouseClick(buttons.at(buttons.size() - 2), Qt::LeftButton);
    QTest::mouseClick(buttons.at(buttons.size() - 3), Qt::LeftButton);
    EXPECT_EQ(opener.openedFiles, QStringList({nested, folder() + QStringLiteral("/trip")}));
    // The picture itself is revealed and not opened, so it is recorded in the other list.
    QTest::mouseClick(buttons.last(), Qt::LeftButton);
    EXPECT_EQ(opener.revealedFiles, QList<QStringList>{{picture}});

    // Gone with its folder: the folder item and the note open the nearest folder left.
    ASSERT_TRUE(QDir(nested).removeRecursively());
    globals().events().announcePages(model::PageChange::Items);
    const auto missingButtons = panel.pathControl()->itemButtons();
    // The note "Missing Image" is a button of its own after the picture, hence one more than the
    // path has items.
    ASSERT_EQ(missingButtons.size(), items.size() + 1);
    opener.openedFiles.clear();
    // With the note at the end, "day 1" has moved from second last to third last. It is gone, and
    // so is the picture's folder, so both clicks climb to "trip", which is expected twice.
    QTest::mouseClick(missingButtons.at(missingButtons.size() - 3), Qt::LeftButton);
    QTest::mouseClick(missingButtons.last(), Qt::LeftButton);
    EXPECT_EQ(opener.openedFiles, QStringList(2, folder() + QStringLiteral("/trip")));
}

// The path keeps to two lines whatever its depth: a deep one shows "…" for its first
// folders, which opens the last of them, and the folders nearest the picture whole.
TEST_F(InspectorPanelTest, ADeepPathKeepsToTheRoomOfTwoLines)
{
    QString nested = folder();
    for (const char *name : {"archive", "2024", "summer", "holiday", "brittany", "coast", "day 12", "camera", "raw"})
        nested += QLatin1Char('/') + QLatin1String(name);
    ASSERT_TRUE(QDir().mkpath(nested));
    const QString picture = nested + QStringLiteral("/beach.png");
    ASSERT_TRUE(writeSolidPicture(picture, kColours[0]));
    const QString shallow = folder() + QStringLiteral("/sea.png");
    ASSERT_TRUE(writeSolidPicture(shallow, kColours[1]));
    // The shallow picture comes first and so fills column 0, the deep one column 1.
    setList({model::fileListEntry::create(shallow), model::fileListEntry::create(picture)});
    workspace::FrameSelection frames(model());
    workspace::InspectorPanel panel(model(), root().imageCache());
    QStringList opened;
    panel.commands().openPath = [&opened](const QString &path) { opened << path; };
    panel.resize(320, 800);
    panel.show();
    workspace::PicturePathBar *bar = panel.pathControl();

    frames.selectOne({0, 0, 0});
    // The height taken with the short path is the measure for the deep one: the bar must not grow
    // when the selection changes.
    const int height = bar->height();
    EXPECT_FALSE(bar->collapsedButton()->isVisible());
    frames.selectOne({0, 0, 1});
    EXPECT_EQ(bar->height(), height);
    ASSERT_TRUE(bar->collapsedButton()->isVisible());
    QStringList whole;
    for (QToolButton *button : bar->itemButtons() + QList<QToolButton *>{bar->collapsedButton()}) {
        // Hidden items have no place in the bar, so only visible ones are held to its bounds and
        // collected.
        if (!button->isVisible())
            continue;
        EXPECT_TRUE(bar->rect().contains(button->geometry())) << button->text().toStdString();
        whole << button->text();
    }
    EXPECT_TRUE(whole.contains(QStringLiteral("raw")));
    EXPECT_TRUE(whole.contains(QStringLiteral("beach.png")));
    EXPECT_FALSE(whole.contains(QStringLiteral("archive")));
    QTest::mouseClick(bar->collapsedButton(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    // "…" stands for the folder just above the first one shown after it.
    const auto buttons = bar->itemButtons();
    // The search starts after the first button, the root "/", which stands before the "…".
    const auto firstShown =
        std::find_if(buttons.begin() + 1, buttons.end(), [](QToolButton *b) { return b->isVisible(); });
    ASSERT_NE(firstShown, buttons.end());
    // The added slash makes this match whole folder names, and makes the folder opened lie
    // strictly above the picture's own folder.
    EXPECT_TRUE(nested.startsWith(opened.first() + QLatin1Char('/'))) << opened.first().toStdString();
    // An item's tool tip is its full path. If the first one shown were ".../camera", the "…" would
    // have to open ".../day 12".
    EXPECT_EQ(QFileInfo((*firstShown)->toolTip()).path(), opened.first());
}

// The title beside the Replace/Place button is part of the button.
TEST_F(InspectorPanelTest, AClickOnTheReplaceTitleClicksTheButton)
{
    makeDocument(2);
    workspace::InspectorPanel panel(model(), root().imageCache());
    int asked = 0;
    panel.commands().replaceOrPlace = [&asked] { ++asked; };
    panel.resize(320, 800);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

    select(0, 0);
    QWidget *title = panel.replaceLabel();
    ASSERT_TRUE(title->isVisible());
    QTest::mouseClick(title, Qt::LeftButton, {}, title->rect().center());
    EXPECT_EQ(asked, 1);
    // A press that leaves the title before its release does nothing, as on a button.
    QTest::mousePress(title, Qt::LeftButton, {}, title->rect().center());
    // The point lies 20 pixels beyond the title's bottom right corner, so the release falls
    // outside it.
    QTest::mouseRelease(title, Qt::LeftButton, {}, title->rect().bottomRight() + QPoint(20, 20));
    EXPECT_EQ(asked, 1);
    // The right button does nothing either.
    QTest::mouseClick(title, Qt::RightButton, {}, title->rect().center());
    EXPECT_EQ(asked, 1);

    // Its tint follows the appearance, before the window paints again.
    const auto tint = [title] {
        for (const QLabel *label : title->findChildren<QLabel *>())
            if (label->text() == QStringLiteral("Replace"))
                return label->palette().color(QPalette::WindowText);
        return QColor();
    };
    EXPECT_EQ(tint(), controls::Appearance::colorForButton(false));
    ApplicationPalette appearance;
    appearance.set(appearance.withWindow(QColor(40, 40, 42), Qt::white));
    // Lets the events caused by the new palette reach the title before its colour is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(tint(), controls::Appearance::colorForButton(true));
    appearance.restore();
    QCoreApplication::processEvents();
    EXPECT_EQ(tint(), controls::Appearance::colorForButton(false));
}

// The four groups sit in boxes with rounded corners, filled black in the dark appearance
// and with the window's colour darkened by a tenth in the light one.
TEST_F(InspectorPanelTest, TheGroupsSitInRoundedBoxesOfTheAppearancesColour)
{
    ApplicationPalette appearance;
    makeDocument(2);
    workspace::InspectorPanel panel(model(), root().imageCache());
    panel.resize(320, 800);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // findChild gives null for a name that does not exist; the loop below checks for that before
    // it uses a box.
    const QList<QWidget *> boxes = {
        panel.findChild<QWidget *>(QStringLiteral("imageBox")),
        panel.findChild<QWidget *>(QStringLiteral("gridCellBox")),
        panel.findChild<QWidget *>(QStringLiteral("imagePositionBox")),
        panel.findChild<QWidget *>(QStringLiteral("captionBox")),
    };
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QColor window = dark ? QColor(50, 50, 52) : QColor(240, 240, 240);
        appearance.set(appearance.withWindow(window, dark ? QColor(Qt::white) : QColor(Qt::black)));
        QCoreApplication::processEvents();
        // The light fill is the window's 240 less a tenth: 240 × 0.9 = 216.
        const QColor fill = dark ? QColor(Qt::black) : QColor(216, 216, 216);
        const QImage shot = panel.grab().toImage();
        for (QWidget *box : boxes) {
            ASSERT_NE(box, nullptr);
            SCOPED_TRACE(box->objectName().toStdString());
            // The boxes may lie inside other widgets, so their corner is mapped to the panel,
            // whose image is being read.
            const QRect at(box->mapTo(&panel, QPoint(0, 0)), box->size());
            // Inside, where no control covers the box, and in a corner, outside the curve.
            EXPECT_TRUE(near(shot.pixel(at.left() + 3, at.center().y()), fill, 3));
            // Twelve pixels down from the top is past the curve of the corner, so the fill already
            // reaches close to the right edge.
            EXPECT_TRUE(near(shot.pixel(at.right() - 3, at.top() + 12), fill, 3));
            EXPECT_TRUE(near(shot.pixel(at.topLeft()), window, 3)) << std::hex << shot.pixel(at.topLeft());
            EXPECT_TRUE(near(shot.pixel(at.bottomRight()), window, 3));
        }
    }
}

} // namespace
} // namespace vellora::testing
