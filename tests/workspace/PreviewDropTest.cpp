// Files dragged onto the preview page: a drop on a frame embeds the first file there and
// places the others one a click; with Shift the files join the picture list; a drop
// between frames changes nothing. Placement clicks that hit no picture frame beep, and
// no embedding leaves an older undo step behind.
#include "PreviewFixture.h"

#include "model/SettingEnums.h"
#include "model/UndoStack.h"
#include "workspace/EmbedPlacement.h"
#include "workspace/FrameSelection.h"
#include "workspace/PreviewInput.h"
#include "workspace/PreviewPanel.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUndoCommand>
#include <QUrl>
#include <fcntl.h>
#include <unistd.h>

namespace vellora::testing {
namespace {

using workspace::EmbedPlacement;
using workspace::FrameSelection;
using workspace::GridCell;
using workspace::PreviewPanel;
namespace item = model::keys::pageItem;
using Kind = FakeUserInteraction::Kind;

class PreviewDropTest : public PreviewTest
{
protected:
    // Files go into a document: one is open unless a test closes it.
    void SetUp() override
    {
        PreviewTest::SetUp();
        ASSERT_TRUE(appDocuments().createNewAppDocument());
    }
    void showPanel()
    {
        m_selection = std::make_unique<FrameSelection>(model());
        m_panel = std::make_unique<PreviewPanel>(model(), root().imageCache());
        m_panel->setFrameSelection(*m_selection);
        m_panel->resize(700, 600);
        m_panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
        m_panel->preview().updatePreview();
        QApplication::processEvents();
    }
    QWidget *page() const { return m_panel->pageView(); }
    EmbedPlacement &placement() const { return *m_panel->placement(); }
    QPoint viewPointOf(const QPointF &pagePoint) const
    {
        return m_panel->input()->mapping().pageToView(pagePoint).toPoint();
    }
    QPoint centreOf(int row, int column) { return viewPointOf(frameRect(0, row, column).center()); }
    // A point of the page's margin, outside every frame.
    QPoint outsideFrames() { return viewPointOf(frameRect(0, 0, 0).topLeft() - QPointF(3, 3)); }

    QStringList dropFiles(int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            paths.append(m_dir.filePath(QStringLiteral("drop-%1.png").arg(i + 1)));
            EXPECT_TRUE(writeSolidPicture(paths.last(), kColours[i % kColours.size()]));
        }
        return paths;
    }
    static std::unique_ptr<QMimeData> mimeOf(const QStringList &paths)
    {
        auto mime = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        mime->setUrls(urls);
        return mime;
    }

    // The drag as the window system delivers it: enter, a move, and the answers.
    bool enter(const QMimeData &mime, QPoint at)
    {
        QDragEnterEvent event(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(page(), &event);
        return event.isAccepted();
    }
    bool move(const QMimeData &mime, QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        QDragMoveEvent event(at, Qt::CopyAction, &mime, Qt::LeftButton, modifiers);
        QApplication::sendEvent(page(), &event);
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    }
    bool dropAt(const QMimeData &mime, QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        if (!enter(mime, at) || !move(mime, at, modifiers))
            return false;
        QDropEvent event(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, modifiers);
        QApplication::sendEvent(page(), &event);
        return event.isAccepted();
    }
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton) { QTest::mouseClick(page(), button, {}, at); }

    int typeOf(int row, int column) { return output().getPageItemObject(item::itemType, 0, row, column).toInt(); }
    QString pathOf(int row, int column)
    {
        return output().getPageItemObject(item::pictureFilePath, 0, row, column).toString();
    }
    int captionTypeOf(int row, int column)
    {
        return output().getPageItemObject(item::captionType, 0, row, column).toInt();
    }
    // An older step, as a frame edit before leaves one.
    void pushOlderStep() { model().undoStack().stack().push(new QUndoCommand(QStringLiteral("Item Change"))); }
    bool canUndo() { return model().undoStack().stack().canUndo(); }

    std::unique_ptr<FrameSelection> m_selection;
    std::unique_ptr<PreviewPanel> m_panel;
};

TEST_F(PreviewDropTest, ThreeFilesOnAFrameEmbedTheFirstAndAreThenPlacedOneAClick)
{
    makeDocument(2); // pictures in row 0, row 1 empty
    showPanel();
    const QStringList files = dropFiles(3);
    const auto mime = mimeOf(files);

    ASSERT_TRUE(dropAt(*mime, centreOf(1, 0)));
    EXPECT_EQ(typeOf(1, 0), int(model::ItemType::Embedded));
    EXPECT_EQ(pathOf(1, 0), files[0]);
    EXPECT_EQ(captionTypeOf(1, 0), int(model::CaptionType::Automatic)); // was none
    EXPECT_EQ(m_selection->cells(), (QList<GridCell>{{0, 1, 0}}));
    EXPECT_EQ(model().pictures().folderFileList().size(), 2); // the list keeps its pictures
    ASSERT_TRUE(placement().isInEmbedPlacementMode());
    EXPECT_EQ(placement().placementCurrentIndex(), 0);
    EXPECT_EQ(placement().placementTotalCount(), 2);
    EXPECT_EQ(placement().nextPlacementFilePath(), files[1]);

    // A typed caption stays when the next file goes into the same frame.
    output().setPageItemObject(int(model::CaptionType::Custom), item::captionType, 0, 1, 0);
    pushOlderStep();
    click(centreOf(1, 0));
    EXPECT_EQ(pathOf(1, 0), files[1]);
    EXPECT_EQ(captionTypeOf(1, 0), int(model::CaptionType::Custom));
    EXPECT_FALSE(canUndo()) << "an older step would bring back the page without the picture";
    EXPECT_EQ(m_selection->cells(), (QList<GridCell>{{0, 1, 0}})) << "placing leaves the selection alone";
    EXPECT_EQ(placement().nextPlacementFilePath(), files[2]);

    // An auto-flow frame becomes embedded; its picture flows on (here into none left).
    click(centreOf(0, 1));
    EXPECT_EQ(typeOf(0, 1), int(model::ItemType::Embedded));
    EXPECT_EQ(pathOf(0, 1), files[2]);
    EXPECT_FALSE(placement().isInPlacementMode()) << "the mode ends after the last file";
    EXPECT_EQ(placement().remainingPlacementCount(), 0);
    EXPECT_TRUE(placement().nextPlacementFilePath().isEmpty());
}

// A dropped folder holding a file whose name is not UTF-8: the others are taken, and the
// user is told which was left out and why, on a frame as with Shift into the list.
TEST_F(PreviewDropTest, AFileWhoseNameIsNotTextIsLeftOutWithAWord)
{
    makeDocument(2);
    showPanel();
    const QString folder = m_dir.filePath(QStringLiteral("dropped"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeSolidPicture(QDir(folder).filePath(QStringLiteral("good.png")), kColours[2]));
    const QByteArray bad = QFile::encodeName(folder) + "/caf\xe9.png";
    {
        const int fd = ::open(bad.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const auto mime = mimeOf({folder});
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        const int sheets = user().count(Kind::AlertSheet);
        ASSERT_TRUE(dropAt(*mime, centreOf(1, 0), modifiers));
        ASSERT_EQ(user().count(Kind::AlertSheet), sheets + 1) << int(modifiers);
        const QString message = user().last(Kind::AlertSheet)->message;
        EXPECT_TRUE(message.contains(QString::fromUtf8("caf\uFFFD.png"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("not valid UTF-8"))) << message.toStdString();
    }
    EXPECT_EQ(pathOf(1, 0), QDir(folder).filePath(QStringLiteral("good.png")));
    EXPECT_TRUE(model().pictures().fileIsAlreadyInList(QDir(folder).filePath(QStringLiteral("good.png"))));
    ::unlink(bad.constData());
}

TEST_F(PreviewDropTest, ShiftDropAddsToTheListAndADropBetweenFramesChangesNothing)
{
    makeDocument(2);
    showPanel();
    const auto mime = mimeOf(dropFiles(2));

    // Between frames every update answers copy; the drop itself is refused.
    const QVariantList pagesBefore = output().inMemoryPageArray();
    EXPECT_TRUE(enter(*mime, outsideFrames()));
    EXPECT_TRUE(move(*mime, outsideFrames()));
    EXPECT_TRUE(m_panel->input()->fileDragHovering());
    EXPECT_FALSE(placement().hasPlacementHoverTarget());
    EXPECT_FALSE(dropAt(*mime, outsideFrames()));
    EXPECT_EQ(output().inMemoryPageArray(), pagesBefore);
    EXPECT_FALSE(placement().isInPlacementMode());
    EXPECT_FALSE(m_panel->input()->fileDragHovering());

    // With Shift over a frame: no frame is outlined, and the files join the list.
    EXPECT_TRUE(enter(*mime, centreOf(1, 0)));
    EXPECT_TRUE(move(*mime, centreOf(1, 0)));
    EXPECT_TRUE(placement().hasPlacementHoverTarget());
    EXPECT_TRUE(move(*mime, centreOf(1, 0), Qt::ShiftModifier));
    EXPECT_TRUE(m_panel->input()->fileDragShiftHeld());
    EXPECT_FALSE(placement().hasPlacementHoverTarget());
    EXPECT_TRUE(dropAt(*mime, centreOf(1, 0), Qt::ShiftModifier));
    EXPECT_EQ(model().pictures().folderFileList().size(), 4);
    EXPECT_EQ(typeOf(1, 0), int(model::ItemType::AutoFlowPicture)); // flowed, not embedded
    EXPECT_FALSE(placement().isInPlacementMode());

    // A drag without local files is refused at once.
    QMimeData text;
    text.setText(QStringLiteral("words"));
    EXPECT_FALSE(enter(text, centreOf(0, 0)));
}

TEST_F(PreviewDropTest, EscDuringADragRefusesOneUpdateThenTheDragGoesOn)
{
    makeDocument(2);
    showPanel();
    const auto mime = mimeOf(dropFiles(1));
    ASSERT_TRUE(enter(*mime, centreOf(0, 0)));
    ASSERT_TRUE(move(*mime, centreOf(0, 0)));
    QTest::keyClick(page(), Qt::Key_Escape);
    EXPECT_FALSE(move(*mime, centreOf(0, 0)));
    EXPECT_FALSE(m_panel->input()->fileDragHovering());
    EXPECT_FALSE(placement().hasPlacementHoverTarget());
    EXPECT_TRUE(move(*mime, centreOf(0, 0)));
    EXPECT_TRUE(placement().hasPlacementHoverTarget());
}

TEST_F(PreviewDropTest, PlacementClicksOffPictureFramesBeepAndEscOrTheRightButtonEndTheMode)
{
    globals().getCaptionsValue().insert(model::keys::captions::addCaptions, true);
    makeDocument(2);
    output().setPageItemObject(int(model::ItemType::Skipped), item::itemType, 0, 1, 1);
    output().updatePreviewNow();
    showPanel();
    const QStringList files = dropFiles(3);
    const QPoint caption = viewPointOf(m_selection->outlinesOf({0, 0, 0}).caption.boundingRect().center());

    for (const bool byEsc : {true, false}) {
        placement().beginEmbedPlacement(files);
        const QVariantList pagesBefore = output().inMemoryPageArray();
        const int beeps = user().count(Kind::Beep);
        for (const QPoint at : {caption, outsideFrames(), centreOf(1, 1)})
            click(at);
        EXPECT_EQ(user().count(Kind::Beep), beeps + 3);
        EXPECT_EQ(output().inMemoryPageArray(), pagesBefore) << "nothing placed";
        EXPECT_EQ(placement().nextPlacementFilePath(), files[0]) << "the mode stays on the same file";

        click(centreOf(1, 0));
        EXPECT_EQ(pathOf(1, 0), files[0]);
        if (byEsc)
            QTest::keyClick(page(), Qt::Key_Escape);
        else
            click(centreOf(0, 0), Qt::RightButton);
        EXPECT_FALSE(placement().isInPlacementMode()) << (byEsc ? "Esc" : "right button");
        EXPECT_EQ(pathOf(1, 0), files[0]) << "what was placed stays";
        click(centreOf(0, 0)); // an ordinary click again: it selects
        EXPECT_EQ(m_selection->cells(), (QList<GridCell>{{0, 0, 0}}));
    }
}

TEST_F(PreviewDropTest, PlaceAndEmbedMultipleStartsPlacingTheChosenFilesWithAnEmptyUndoStack)
{
    makeDocument(2);
    showPanel();
    const QStringList files = dropFiles(2);

    user().chosenFiles.enqueue({}); // cancelled
    pushOlderStep();
    m_panel->input()->placeAndEmbedMultipleImages();
    EXPECT_TRUE(canUndo()) << "Cancel changes nothing";
    EXPECT_FALSE(placement().isInPlacementMode());

    user().chosenFiles.enqueue({folder() + QStringLiteral("/drop-2.png"), folder() + QStringLiteral("/drop-1.png")});
    m_panel->input()->placeAndEmbedMultipleImages();
    EXPECT_EQ(user().last(Kind::ChooseFiles)->message,
              QStringLiteral("Choose files and/or folders. Use Shift or Ctrl for multiple selections:"));
    EXPECT_FALSE(canUndo());
    ASSERT_TRUE(placement().isInEmbedPlacementMode());
    EXPECT_EQ(placement().placementTotalCount(), 2);
    EXPECT_EQ(placement().nextPlacementFilePath(), files[1]);
    EXPECT_EQ(page()->cursor().shape(), Qt::CrossCursor);
    // The next file's thumbnail arrives from the background, scaled down to fit.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !placement().nextPlacementThumbnail({64, 64}).isNull(); }, 5000));
    EXPECT_EQ(placement().nextPlacementThumbnail({64, 64}).size(), QSize(64, 48));

    // The files were chosen for this document: another one ends the placing.
    globals().events().announceDocuments(model::DocumentsChange::Current);
    EXPECT_FALSE(placement().isInPlacementMode());
    EXPECT_NE(page()->cursor().shape(), Qt::CrossCursor);
}

// The page with no document open, as the window hides it.
class PreviewDropWithoutDocumentTest : public PreviewDropTest
{
protected:
    void SetUp() override { PreviewTest::SetUp(); }
};

TEST_F(PreviewDropWithoutDocumentTest, ThePageTakesNoFiles)
{
    makeDocument(2);
    ASSERT_FALSE(appDocuments().atLeastOneDocumentIsOpen());
    showPanel();
    const auto mime = mimeOf(dropFiles(1));
    const QVariantList pagesBefore = output().inMemoryPageArray();
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        EXPECT_FALSE(enter(*mime, centreOf(1, 0)));
        // Updates and the drop itself, handed to the page as Qt hands them to the widget
        // that took the drag (its routing would send them nowhere after the refusal).
        QObject &input = *m_panel->input();
        QDragMoveEvent moved(centreOf(1, 0), Qt::CopyAction, mime.get(), Qt::LeftButton, modifiers);
        input.eventFilter(page(), &moved);
        EXPECT_FALSE(moved.isAccepted()) << "Shift: " << bool(modifiers);
        EXPECT_FALSE(m_panel->input()->fileDragHovering());
        QDropEvent dropped(QPointF(centreOf(1, 0)), Qt::CopyAction, mime.get(), Qt::LeftButton, modifiers);
        input.eventFilter(page(), &dropped);
        EXPECT_FALSE(dropped.isAccepted()) << "Shift: " << bool(modifiers);
    }
    QApplication::processEvents();
    EXPECT_EQ(model().pictures().folderFileList().size(), 2) << "no file joined the list";
    EXPECT_EQ(output().inMemoryPageArray(), pagesBefore) << "no file was embedded";
    EXPECT_FALSE(placement().isInPlacementMode());
}

} // namespace
} // namespace vellora::testing
