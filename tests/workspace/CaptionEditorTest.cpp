/*
 * Drives the caption editor through the inspector's popover on a real document and checks what
 * reaches the model. A test selects frames, which loads the editor, then types or clicks and reads
 * back both the cell on page 0 and the entry in the picture list. Typing marks the caption as
 * Custom, stores it as plain text and empties the undo stack. A refresh runs shortly afterwards,
 * flows the pictures again and reloads the editor, so the tests call settle() before they check
 * anything that depends on it. Other tests cover the editing font, multiple selection and the
 * detached popover.
 */
#include "workspace/CaptionEditor.h"

#include "controls/Popover.h"
#include "controls/SymbolButton.h"
#include "model/StyleMarkers.h"
#include "workspace/FrameSelection.h"
#include "workspace/InspectorPanel.h"
#include "workspace/PreviewFixture.h"

#include <QLabel>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QUndoCommand>

namespace vellora::testing {
namespace {

namespace item = model::keys::pageItem;
namespace entryKeys = model::keys::fileList;
using model::CaptionType;
using model::toInt;
using workspace::GridCell;

// Three pictures in a 2 × 2 grid with captions composed in bold ("<bold>name</bold> n"),
// the frame selection and the inspector with its caption popover open.
class CaptionEditorTest : public PreviewTest
{
protected:
    // Captions are switched on and the composer is installed before makeDocument(), so the cells
    // already hold composed text when a test starts. The editor pointer is set only after the
    // popover is known to be open; if that assertion fails, GoogleTest skips the test body and
    // nobody uses the null pointer.
    void SetUp() override
    {
        PreviewTest::SetUp();
        globals().getCaptionsValue().insert(model::keys::captions::addCaptions, true);
        output().setCaptionComposer([](const QString &path, qint64 sequence, qint64) {
            namespace style = model::style;
            return style::boldOn + QFileInfo(path).fileName() + style::boldOff + QStringLiteral(" %1").arg(sequence);
        });
        makeDocument(3);
        selection = std::make_unique<workspace::FrameSelection>(model());
        inspector = std::make_unique<workspace::InspectorPanel>(model(), root().imageCache());
        inspector->show();
        inspector->toggleCaptionEditor();
        ASSERT_TRUE(inspector->captionPopover()->isShown());
        editor = inspector->captionEditor();
    }
    // Inspector and selection were both built on model(), so they go before the base fixture does,
    // in reverse order of their creation.
    void TearDown() override
    {
        inspector.reset();
        selection.reset();
        PreviewTest::TearDown();
    }

    // Reads from page 0 only. The const_cast lets this const helper call output(), which is not
    // available on a const fixture.
    QVariant cellValue(const QString &key, int row, int column) const
    {
        return const_cast<CaptionEditorTest *>(this)->output().getPageItemObject(key, 0, row, column);
    }
    QVariant entryValue(const QString &key, int index)
    {
        return globals().getFolderFileListValue().at(index).toMap().value(key);
    }
    // Until the refresh that follows typing has run.
    void settle() { QTest::qWait(1); }

    std::unique_ptr<workspace::FrameSelection> selection;
    std::unique_ptr<workspace::InspectorPanel> inspector;
    // Borrowed from the inspector, which is the object the fixture owns; it must not be used after
    // the inspector is reset.
    workspace::CaptionEditor *editor = nullptr;
};

TEST_F(CaptionEditorTest, TypingKeepsTheCaptionInTheCellAndTheListEntrySoItTravelsWithThePicture)
{
    selection->selectOne({0, 0, 1});
    QTextEdit *text = editor->textView();
    EXPECT_EQ(editor->titleLabel()->text(), QStringLiteral("Caption for: 'picture-2.png'"));
    EXPECT_FALSE(editor->noticeLabel()->isHidden());
    EXPECT_TRUE(editor->placeholderLabel()->isHidden());
    ASSERT_FALSE(text->isHidden());
    // Shown without the bold markers, which stay stored until the first keystroke.
    EXPECT_EQ(text->toPlainText(), QStringLiteral("picture-2.png 2"));
    EXPECT_TRUE(cellValue(item::captionText, 0, 1).toString().startsWith(model::style::boldOn));

    // Gives the stack a step to lose. Without it the check that nothing can be undone would pass
    // even if typing left the stack alone.
    undoStack().push(new QUndoCommand(QStringLiteral("Change Positioning Type")));
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, QStringLiteral("!"));
    const QString typed = QStringLiteral("picture-2.png 2!");
    EXPECT_EQ(cellValue(item::captionType, 0, 1).toInt(), toInt(CaptionType::Custom));
    EXPECT_EQ(entryValue(entryKeys::pageItemKey_captionType, 1).toInt(), toInt(CaptionType::Custom));
    EXPECT_EQ(cellValue(item::captionText, 0, 1).toString(), typed);
    EXPECT_EQ(entryValue(entryKeys::pageItemKey_captionText, 1).toString(), typed);
    EXPECT_FALSE(undoStack().canUndo()); // an older step cannot take the typing back
    EXPECT_EQ(undoStack().count(), 0);

    // The refresh re-flows once; the inspector reloads the editor without moving the cursor.
    settle();
    EXPECT_EQ(inspector->state().captionType.tickedItem, 2);
    EXPECT_TRUE(editor->noticeLabel()->isHidden());
    QTextCursor cursor = text->textCursor();
    // Puts the cursor after "pic", so two typed letters must end at position 5. A reload that
    // moved the cursor to the start or the end between the keystrokes would scatter the letters or
    // change that position.
    cursor.setPosition(3);
    text->setTextCursor(cursor);
    QTest::keyClicks(text, QStringLiteral("xy"));
    settle();
    EXPECT_EQ(text->toPlainText(), QStringLiteral("picxyture-2.png 2!"));
    EXPECT_EQ(text->textCursor().position(), 5);
    EXPECT_EQ(entryValue(entryKeys::pageItemKey_captionText, 1).toString(), QStringLiteral("picxyture-2.png 2!"));

    // The first picture leaves the list: the second flows into the first cell with its text.
    QVariantList list = globals().getFolderFileListValue();
    // The list becomes pictures 2 and 3. Picture 2 takes cell (0, 0) and brings its Custom caption
    // from its list entry; picture 3 takes (0, 1), which must be Automatic again instead of
    // keeping the type typed there before.
    list.removeFirst();
    setList(list);
    EXPECT_EQ(cellValue(item::captionText, 0, 0).toString(), QStringLiteral("picxyture-2.png 2!"));
    EXPECT_EQ(cellValue(item::captionType, 0, 0).toInt(), toInt(CaptionType::Custom));
    EXPECT_EQ(cellValue(item::captionType, 0, 1).toInt(), toInt(CaptionType::Automatic));
}

TEST_F(CaptionEditorTest, TypingIntoAnEmbeddedPictureKeepsTheTextInItsCellThroughTheNextFlow)
{
    // The empty fourth cell holds an embedded picture with a composed caption.
    output().setPageItemObject(toInt(model::ItemType::Embedded), item::itemType, 0, 1, 1);
    // Three pictures fill cells 0 to 2 of the 2 × 2 grid in row order, so cell (1, 1) has no list
    // entry behind it. The typed text can only survive the next flow if the cell itself keeps it.
    output().setPageItemObject(picturePath(0), item::pictureFilePath, 0, 1, 1);
    output().setPageItemObject(toInt(CaptionType::Automatic), item::captionType, 0, 1, 1);
    globals().pageModelFlags().fileListChanged = true;
    output().updatePreviewNow();
    selection->selectOne({0, 1, 1});
    ASSERT_FALSE(editor->textView()->isHidden());
    editor->textView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor->textView(), QStringLiteral("?"));
    settle(); // the pictures flowed again
    EXPECT_EQ(cellValue(item::captionType, 1, 1).toInt(), toInt(CaptionType::Custom));
    EXPECT_EQ(cellValue(item::captionText, 1, 1).toString(), editor->textView()->toPlainText());
    // Guards the comparison above, which would also hold if the cell and the editor were both
    // empty.
    EXPECT_TRUE(editor->textView()->toPlainText().endsWith(QLatin1Char('?')));
    EXPECT_FALSE(undoStack().canUndo());
}

TEST_F(CaptionEditorTest, TheEditingFontStaysBetween6And72PointsAndLeavesTheCaptionAlone)
{
    selection->selectOne({0, 0, 0});
    const QString stored = cellValue(item::captionText, 0, 0).toString();
    EXPECT_EQ(editor->fontSize(), 12);
    editor->largerButton()->click();
    EXPECT_EQ(editor->textView()->font().pointSize(), 13);
    // From 13 points, 80 steps would reach 93 and must stop at 72; 80 steps down from there would
    // reach -8 and must stop at 6.
    for (int i = 0; i < 80; ++i)
        editor->largerButton()->click();
    EXPECT_EQ(editor->fontSize(), 72);
    for (int i = 0; i < 80; ++i)
        editor->smallerButton()->click();
    EXPECT_EQ(editor->fontSize(), 6);
    EXPECT_EQ(editor->textView()->font().pointSize(), 6);
    // Lets a pending refresh run first, so a caption stored by mistake while the font changed
    // would be visible in the checks below.
    settle();
    EXPECT_EQ(cellValue(item::captionText, 0, 0).toString(), stored);
    EXPECT_EQ(cellValue(item::captionType, 0, 0).toInt(), toInt(CaptionType::Automatic));
}

TEST_F(CaptionEditorTest, WithSeveralFramesSelectedTheTextIsHiddenAndTypingStoresNothing)
{
    selection->selectOne({0, 0, 0});
    selection->selectAllFramesOnCurrentPage();
    EXPECT_TRUE(inspector->captionPopover()->isShown());
    EXPECT_TRUE(editor->textView()->isHidden());
    EXPECT_EQ(editor->placeholderLabel()->text(), QStringLiteral("Multiple Selection"));
    const QString stored = cellValue(item::captionText, 0, 0).toString();
    // The view is hidden, so its text is set from code. QTextEdit emits textChanged for that as it
    // does for typing, which would store "typed" if the editor did not hold back during a multiple
    // selection.
    editor->textView()->setPlainText(QStringLiteral("typed"));
    settle();
    EXPECT_EQ(cellValue(item::captionText, 0, 0).toString(), stored);
    EXPECT_EQ(cellValue(item::captionType, 0, 0).toInt(), toInt(CaptionType::Automatic));
}

TEST_F(CaptionEditorTest, DraggingThePopoverFloatsItWithoutItsCloseButtonAndMoveIcon)
{
    controls::Popover *popover = inspector->captionPopover();
    EXPECT_TRUE(editor->closeButton()->isVisible());
    EXPECT_TRUE(editor->moveIcon()->isVisible());
    const QPoint start = editor->moveIcon()->geometry().center();
    QTest::mousePress(editor->moveIcon(), Qt::LeftButton, {}, start);
    QTest::mouseMove(editor->moveIcon(), start + QPoint(6, 0));
    QTest::mouseRelease(editor->moveIcon(), Qt::LeftButton, {}, start + QPoint(6, 0));
    settle();
    ASSERT_TRUE(popover->isDetached());
    EXPECT_TRUE(editor->closeButton()->isHidden());
    EXPECT_TRUE(editor->moveIcon()->isHidden());
    // The first toggle closes the floating popover, the second opens it again. Reopening attaches
    // it to the inspector once more, and that is what brings the close button and the move icon
    // back.
    inspector->toggleCaptionEditor();
    EXPECT_FALSE(popover->isShown());
    inspector->toggleCaptionEditor();
    EXPECT_FALSE(popover->isDetached());
    EXPECT_TRUE(editor->closeButton()->isVisible());
    EXPECT_TRUE(editor->moveIcon()->isVisible());
}

} // namespace
} // namespace vellora::testing
