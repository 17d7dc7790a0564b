// The open documents: records, switching, closing, quitting, the modified state, and the
// document files saved and opened through them.
#include "support/FakeDocumentDialogs.h"
#include "support/FakeUserInteraction.h"
#include "support/ModelFixture.h"
#include "support/VariantCompare.h"

#include "model/AppDocuments.h"
#include "model/PageModel.h"
#include "model/RecentDocuments.h"
#include "model/keys/AreaNames.h"
#include "model/keys/DocumentFileKeys.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/FileListKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/PageInfoKeys.h"
#include "model/keys/PageKeys.h"
#include "model/keys/PicturesKeys.h"
#include "platform/KeyedArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <functional>

namespace vellora::model {
namespace {

namespace area = keys::area;
namespace rec = keys::openDocument;
namespace d = keys::document;
namespace item = keys::pageItem;
using testing::FakeDocumentDialogs;
using testing::FakeUserInteraction;
using Kind = FakeUserInteraction::Kind;

// Drives AppDocuments through the model fixture, with fake dialogs and alerts whose answers are
// queued before the call that needs them. A save-changes question without a queued answer counts
// as Cancel, which several tests rely on. Document files go to a temporary folder of each test.
class AppDocumentsTest : public testing::ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        // The callback reads the member each time it is asked, so a test can start and end an
        // output by flipping m_outputInProgress.
        documents().setOutputInProgressCheck([this] { return m_outputInProgress; });
        // The name every panel sees when it reloads for a document.
        QObject::connect(&globals().events(), &ModelEvents::openDocumentsChanged, [this](DocumentsChanges changes) {
            // Other document changes are skipped; only a change of the current document makes the
            // panels reload, and the name is taken at that very moment.
            if (changes.testFlag(DocumentsChange::Current))
                m_namesAtReload.append(documents().currentAppDocumentName());
        });
    }

    AppDocuments &documents() { return appDocuments(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    void newDocument(int templateIndex = ClassicPortrait)
    {
        // A failed ASSERT here leaves only this helper, not the calling test, which then goes on
        // with one document fewer.
        ASSERT_TRUE(documents().createNewAppDocumentSplashScreen({1, templateIndex, true}));
    }
    // A user's edit: recorded, not yet seen by the half-second check.
    void edit(int rows) { document().setGlobal(QVariant(rows), d::rowCount); }
    int rows() { return globals().getDocumentValue().value(d::rowCount).toInt(); }
    bool modified(int index) { return documents().record(index).value(rec::modified).toBool(); }
    QString recordPath(int index) { return documents().record(index).value(rec::documentPath).toString(); }

    // Saves the current document under the name through Save As.
    QString saveAs(const QString &name, DocumentFormat format = DocumentFormat::Document)
    {
        // The answer must be queued before saveAppDocumentAs opens the panel. The returned path is
        // the one really written, which can differ from the name given: "layout" saved as a
        // template comes back as layout.vltmp.
        dialogs().willSaveAs(path(name), format);
        EXPECT_TRUE(documents().saveAppDocumentAs());
        return documents().lastSavedPath();
    }

    // A document file holding the defaults with rowCount set, closed again.
    QString documentFileWithRows(const QString &name, int rowCount)
    {
        // Uses up untitled numbers: one for the new document and one for the Save As panel. Tests
        // that use this helper should therefore not count on "Untitled-1". The close asks nothing,
        // because the save has just cleared the modified state.
        newDocument();
        edit(rowCount);
        const QString saved = saveAs(name);
        documents().closeDocumentMenuAction();
        return saved;
    }

    QString png(const QString &relative)
    {
        const QString target = path(relative);
        // The folder has to exist before QImage can save into it, so a relative name such as
        // "folder/one.png" also creates "folder".
        EXPECT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::blue);
        EXPECT_TRUE(image.save(target, "PNG"));
        return target;
    }

    QTemporaryDir m_dir;
    bool m_outputInProgress = false;
    QStringList m_namesAtReload;
};

TEST_F(AppDocumentsTest, StartsWithNoDocumentAndNoTimer)
{
    EXPECT_FALSE(documents().atLeastOneDocumentIsOpen());
    // With no document the index is -1 and the name falls back to a plain "Untitled" without a
    // number.
    EXPECT_EQ(documents().currentDocumentIndex(), -1);
    EXPECT_EQ(documents().currentAppDocumentName(), QStringLiteral("Untitled"));
    EXPECT_TRUE(documents().documentControlsHidden());
    EXPECT_FALSE(documents().modifiedCheckRunning());
    EXPECT_FALSE(appDocumentsAnyOpen());
}

TEST_F(AppDocumentsTest, ButtonsFollowTheRecordsAndTheAddButtonGoesAtFive)
{
    newDocument();
    EXPECT_FALSE(documents().documentControlsHidden());
    EXPECT_TRUE(documents().emptyStateHidden());
    // The three parts are the titles, the selected index and whether the add button shows.
    EXPECT_EQ(documents().documentButtonsState(),
              (DocumentButtonsState{{QStringLiteral("Untitled-1.vldoc")}, 0, true}));
    // One document is open already, so four more reach the limit of five. Button titles keep the
    // extension, while currentAppDocumentName drops it: "Untitled-5.vldoc" against "Untitled-5".
    for (int i = 0; i < 4; ++i)
        newDocument();
    EXPECT_EQ(documents().documentButtonsState().titles.size(), 5);
    EXPECT_EQ(documents().documentButtonsState().titles.last(), QStringLiteral("Untitled-5.vldoc"));
    EXPECT_EQ(documents().documentButtonsState().selectedIndex, 4);
    EXPECT_FALSE(documents().documentButtonsState().addButtonVisible);
    EXPECT_EQ(documents().currentAppDocumentName(), QStringLiteral("Untitled-5"));

    // At the limit the action itself refuses, with a beep and an alert, instead of opening the
    // splash screen.
    documents().addAppDocumentButtonAction();
    EXPECT_FALSE(documents().splashShown());
    EXPECT_EQ(user().count(Kind::Beep), 1);
    EXPECT_EQ(user().last(Kind::ModalAlert)->message,
              QStringLiteral("A maximum of 5 documents can be open at the same time."));
    EXPECT_EQ(user().last(Kind::ModalAlert)->informative,
              QStringLiteral("Close some existing documents and try again"));
}

TEST_F(AppDocumentsTest, CreatingRechecksTheLimitBeforeChangingAnything)
{
    for (int i = 0; i < 4; ++i)
        newDocument();
    documents().addAppDocumentButtonAction(); // four open: the splash opens
    EXPECT_TRUE(documents().splashShown());
    newDocument(); // meanwhile a fifth came (opened from the file manager)
    edit(7);
    // The edit to 7 rows makes the live areas differ from a fresh document, so a refused creation
    // that had already installed its template would show up in this comparison.
    const QVariantMap before = documents().dictionaryForEntireDocument();

    EXPECT_FALSE(documents().createNewAppDocumentSplashScreen({1, ClassicPortrait, true}));
    EXPECT_EQ(documents().openDocumentCount(), 5);
    EXPECT_TRUE(testing::variantsIdentical(documents().dictionaryForEntireDocument(), before));
    // The single alert comes from the refused creation, since the add button was pressed with four
    // documents open.
    EXPECT_EQ(user().count(Kind::ModalAlert), 1);
}

TEST_F(AppDocumentsTest, TheCheckMarksModifiedOnceAndHoldsBackDuringOutput)
{
    newDocument();
    EXPECT_TRUE(documents().modifiedCheckRunning());
    // A new document has no pending change, so a check at once must leave it unmodified and the
    // timer running.
    documents().checkForModifiedDocument();
    EXPECT_FALSE(modified(0));

    edit(5);
    // A check during output returns without marking, but the change stays pending: the same edit
    // is picked up by the next check once the output is over.
    m_outputInProgress = true;
    documents().checkForModifiedDocument();
    EXPECT_FALSE(modified(0));
    m_outputInProgress = false;

    documents().checkForModifiedDocument();
    EXPECT_TRUE(modified(0));
    EXPECT_TRUE(documents().documentEdited());
    // Once the record is marked there is nothing left to watch for, so the timer stops; the
    // pending flag in the globals is cleared as well.
    EXPECT_FALSE(documents().modifiedCheckRunning());
    EXPECT_FALSE(globals().settingsChanged());
}

TEST_F(AppDocumentsTest, TheTimerTicksEveryHalfSecond)
{
    newDocument();
    edit(5);
    EXPECT_TRUE(documents().modifiedCheckRunning());
    QElapsedTimer waited;
    waited.start();
    // The check is not called directly here, it has to come from the real timer. The loop ends as
    // soon as the record is marked, and five seconds leave room for about ten ticks.
    while (!modified(0) && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(modified(0));
    EXPECT_FALSE(documents().modifiedCheckRunning());
}

TEST_F(AppDocumentsTest, SwitchingStoresAndInstallsTheAreas)
{
    // Document 0 gets 6 rows and document 1 gets 2, so the row count alone tells whose areas are
    // installed.
    newDocument();
    edit(6);
    newDocument();
    edit(2);
    documents().checkForModifiedDocument();

    documents().appDocumentSelectionAction(0);
    EXPECT_EQ(documents().currentDocumentIndex(), 0);
    EXPECT_EQ(rows(), 6);
    EXPECT_EQ(documents().documentButtonsState().selectedIndex, 0);
    // Two creations and one switch make three changes of the current document.
    EXPECT_EQ(events.count(DocumentsChange::Current), 3);
    // The pictures flowed again for the document that became current, after the panels reloaded.
    EXPECT_FALSE(globals().pageModelFlags().fileListChanged);
    // Compares the last occurrence of each event, because the two creations have logged the same
    // names before.
    EXPECT_LT(events.order.lastIndexOf(QStringLiteral("documents Current")),
              events.order.lastIndexOf(QStringLiteral("pages Contents")));
    // Undo steps belong to the areas that were live when they were recorded, so none may remain
    // after a switch.
    EXPECT_EQ(undoStack().count(), 0);

    documents().appDocumentSelectionAction(1);
    EXPECT_EQ(rows(), 2);
    // The modified mark is kept in the record; switching back brings it to the window's edited
    // state too.
    EXPECT_TRUE(modified(1));
    EXPECT_TRUE(documents().documentEdited());
    // Nothing for the current document or a tag without one.
    documents().appDocumentSelectionAction(1);
    // Only indexes 0 and 1 exist, so 4 is a tag without a document.
    documents().appDocumentSelectionAction(4);
    EXPECT_EQ(documents().currentDocumentIndex(), 1);
}

TEST_F(AppDocumentsTest, SwitchingNeverCarriesTheLivePagesIntoAnotherDocument)
{
    newDocument();
    // The page array and numberOfPages are set together, as both describe the same three pages.
    output().setInMemoryPageArray({makeRegularPageInfo(), makeRegularPageInfo(), makeRegularPageInfo()});
    output().setGlobal(3, keys::output::numberOfPages);
    newDocument();
    EXPECT_EQ(output().pageCount(), 1);
    // Going back and forth twice shows that the pages are stored on leaving as well as installed
    // on arriving: the counts must alternate 3, 1, 3 and not take over each other's value.
    documents().appDocumentSelectionAction(0);
    EXPECT_EQ(output().pageCount(), 3);
    documents().appDocumentSelectionAction(1);
    EXPECT_EQ(output().pageCount(), 1);
    documents().appDocumentSelectionAction(0);
    EXPECT_EQ(output().pageCount(), 3);
}

// Each operation that leaves the current document first marks a change of the last half
// second, so it is never lost.
TEST_F(AppDocumentsTest, AChangeJustBeforeLeavingTheDocumentIsKept)
{
    // Made once before the table, as the loop below closes every document but leaves files on
    // disk.
    const QString other = documentFileWithRows(QStringLiteral("other.vldoc"), 8);
    const struct
    {
        // Each case pairs an action with its check. The edited document is at index 1 when the
        // action runs, and it keeps that index when a new or opened document is added behind it.
        const char *name;
        std::function<void()> act;
        std::function<void()> check;
    } cases[] = {
        {"switch", [&] { documents().appDocumentSelectionAction(0); }, [&] { EXPECT_TRUE(modified(1)); }},
        {"new document", [&] { newDocument(); }, [&] { EXPECT_TRUE(modified(1)); }},
        {"open", [&] { EXPECT_TRUE(documents().openAppDocument(other)); }, [&] { EXPECT_TRUE(modified(1)); }},
        {"cancelled save",
         [&] {
             // Cancelling the panel leaves the document unsaved, so the mark set before the panel
             // opened must still be there.
             dialogs().willCancelSave();
             documents().saveCurrentAppDocumentAction();
         },
         [&] { EXPECT_TRUE(modified(1)); }},
        {"close", [&] { documents().closeDocumentMenuAction(); },
         [&] {
             // No answer is queued, so the question ends in Cancel and both documents stay. That
             // the question appears at all proves the edit was noticed, since an unmodified
             // document closes without asking.
             EXPECT_EQ(dialogs().saveChangesMessages.size(), 1);
             EXPECT_EQ(documents().openDocumentCount(), 2);
         }},
        {"quit", [&] { EXPECT_FALSE(documents().applicationIsAllowedToQuit()); },
         [&] {
             // Quitting asks about the last document first, and the Cancel there stops it before
             // document 0 is reached.
             EXPECT_EQ(dialogs().saveChangesMessages.size(), 1);
             EXPECT_EQ(documents().openDocumentCount(), 2);
         }},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        // Clears the table for the next case. Each round queues one DontSave, but only a modified
        // document uses it up.
        while (documents().openDocumentCount() > 0) {
            dialogs().saveChangesAnswers.enqueue(SaveChangesAnswer::DontSave);
            documents().closeDocumentMenuAction();
        }
        dialogs().saveChangesMessages.clear();
        // Unused DontSave answers have to go, or the close and quit cases would take one of them,
        // discard the edit and end with fewer than two documents.
        dialogs().saveChangesAnswers.clear();
        newDocument();
        newDocument();
        edit(3); // no tick of the check before the user acts
        entry.act();
        entry.check();
    }
}

TEST_F(AppDocumentsTest, ClosingTheMiddleOfThreeMovesTheOthersDown)
{
    newDocument();
    newDocument();
    edit(2);
    newDocument();
    // Document 2 is current at this point; pressing the close button of another document first
    // makes that one current, so it is the one asked about.
    documents().closeAppDocumentButtonAction(1);
    ASSERT_EQ(dialogs().saveChangesMessages.size(), 1);
    EXPECT_EQ(dialogs().saveChangesMessages.first(),
              QStringLiteral("Save changes to the document 'Untitled-2' before closing?"));
    EXPECT_EQ(documents().openDocumentCount(), 3); // Cancel keeps it, current
    EXPECT_EQ(documents().currentDocumentIndex(), 1);

    dialogs().saveChangesAnswers.enqueue(SaveChangesAnswer::DontSave);
    documents().closeAppDocumentButtonAction(1);
    // Document 2 moves down to index 1 and becomes current. The index is the same as before, so
    // the path and titles below are what tell the two apart.
    EXPECT_TRUE(documents().documentWasClosed());
    EXPECT_EQ(documents().openDocumentCount(), 2);
    EXPECT_EQ(documents().currentDocumentIndex(), 1);
    // A document without a file on disk has just its name as the path, with no folder.
    EXPECT_EQ(recordPath(1), QStringLiteral("Untitled-3.vldoc"));
    EXPECT_EQ(documents().documentButtonsState().titles,
              (QStringList{QStringLiteral("Untitled-1.vldoc"), QStringLiteral("Untitled-3.vldoc")}));
    EXPECT_EQ(documents().documentButtonsState().selectedIndex, 1);
    EXPECT_TRUE(documents().record(1).value(rec::isCurrentDocument).toBool());
    EXPECT_FALSE(documents().record(0).value(rec::isCurrentDocument).toBool());
    // The edited state follows the document that is current now, which is unmodified, and not the
    // closed one.
    EXPECT_FALSE(documents().documentEdited());
}

TEST_F(AppDocumentsTest, ClosingTheLastOfThreeMakesTheOneBeforeItCurrent)
{
    newDocument();
    newDocument();
    edit(9);
    newDocument();
    // No answer is queued because the third document has no change and closes without a question.
    documents().closeAppDocumentButtonAction(2);
    EXPECT_EQ(documents().openDocumentCount(), 2);
    EXPECT_EQ(documents().currentDocumentIndex(), 1);
    // Nine rows belong to the middle document, so its stored areas were installed and not just its
    // index selected.
    EXPECT_EQ(rows(), 9);
}

TEST_F(AppDocumentsTest, ClosingTheOnlyDocumentShowsTheEmptyStateWithDefaults)
{
    // Starts from another template and adds an edit and a selection, so that anything left over
    // from the document would differ from the defaults.
    newDocument(CollageLandscape);
    edit(2);
    documents().checkForModifiedDocument();
    output().setItemSelectionArray({QVariantMap{{keys::selection::pageIndex, 0}}});
    dialogs().saveChangesAnswers.enqueue(SaveChangesAnswer::DontSave);
    documents().closeDocumentMenuAction();

    EXPECT_FALSE(documents().atLeastOneDocumentIsOpen());
    EXPECT_TRUE(documents().documentControlsHidden());
    EXPECT_FALSE(documents().emptyStateHidden());
    EXPECT_FALSE(documents().documentEdited());
    EXPECT_FALSE(documents().atLeastOneDocumentIsOpen());
    EXPECT_TRUE(documents().documentButtonsState().titles.isEmpty());
    EXPECT_FALSE(documents().modifiedCheckRunning());
    EXPECT_EQ(output().pageCount(), 0);
    EXPECT_TRUE(output().itemSelectionArray().isEmpty());
    // A second model with its own settings file serves as the reference for the defaults, which
    // avoids listing them here.
    testing::FakeModelPorts freshPorts;
    const auto fresh = testing::makeModel(path(QStringLiteral("fresh.ini")), freshPorts);
    EXPECT_TRUE(testing::variantsIdentical(globals().getDocumentValue(), fresh->globals().getDocumentValue()));
}

TEST_F(AppDocumentsTest, CloseWithSaveStaysOpenWhenTheSaveIsCancelled)
{
    newDocument();
    edit(2);
    // Choosing Save leads on to the save panel, as the document has no file yet. Cancelling that
    // panel must cancel the close as well, or the change would be lost.
    dialogs().saveChangesAnswers.enqueue(SaveChangesAnswer::Save);
    dialogs().willCancelSave();
    documents().closeDocumentMenuAction();
    EXPECT_FALSE(documents().documentWasClosed());
    EXPECT_EQ(documents().openDocumentCount(), 1);
    EXPECT_TRUE(modified(0));

    // The same close goes through once the panel yields a name, and "kept" is written as
    // kept.vldoc.
    dialogs().saveChangesAnswers.enqueue(SaveChangesAnswer::Save);
    dialogs().willSaveAs(path(QStringLiteral("kept")));
    documents().closeDocumentMenuAction();
    EXPECT_TRUE(documents().documentWasClosed());
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("kept.vldoc"))));
}

TEST_F(AppDocumentsTest, QuittingAsksFromTheLastAndStopsAtCancel)
{
    for (int i = 0; i < 3; ++i) {
        newDocument();
        // Rows 2, 3 and 4: each document gets a change of its own, so each would have to be asked
        // about.
        edit(2 + i);
    }
    // The third document takes DontSave and closes, the second takes Cancel. The first is not
    // asked about, and the closed one does not come back, which leaves two.
    dialogs().saveChangesAnswers.append({SaveChangesAnswer::DontSave, SaveChangesAnswer::Cancel});
    EXPECT_FALSE(documents().applicationIsAllowedToQuit());
    EXPECT_EQ(dialogs().saveChangesMessages,
              (QStringList{QStringLiteral("Save changes to the document 'Untitled-3' before closing?"),
                           QStringLiteral("Save changes to the document 'Untitled-2' before closing?")}));
    EXPECT_EQ(documents().openDocumentCount(), 2);
    EXPECT_EQ(documents().currentDocumentIndex(), 1);

    // Two documents are left, so two answers are enough for the second attempt.
    dialogs().saveChangesAnswers.append({SaveChangesAnswer::DontSave, SaveChangesAnswer::DontSave});
    EXPECT_TRUE(documents().applicationIsAllowedToQuit());
    EXPECT_EQ(documents().openDocumentCount(), 0);
}

TEST_F(AppDocumentsTest, TheMainWindowStaysWhileADocumentWasOpen)
{
    EXPECT_TRUE(documents().mainWindowIsAllowedToClose());
    newDocument();
    // Closing the window with a document open closes the document and keeps the window. Only a
    // further attempt, with nothing open, may close the window.
    EXPECT_FALSE(documents().mainWindowIsAllowedToClose());
    EXPECT_EQ(documents().openDocumentCount(), 0);
    EXPECT_TRUE(documents().mainWindowIsAllowedToClose());
}

TEST_F(AppDocumentsTest, SaveOfAnUntitledDocumentProposesItsNameAndThenWritesInPlace)
{
    newDocument();
    edit(5);
    dialogs().willSaveAs(path(QStringLiteral("first")));
    documents().saveCurrentAppDocumentAction();
    ASSERT_EQ(dialogs().saveCalls.size(), 1);
    EXPECT_EQ(dialogs().saveCalls.first().message, QStringLiteral("Save current document as:"));
    // The document's own name is proposed and no new number is drawn: creating it took 1, so the
    // counter still stands at 2.
    EXPECT_EQ(dialogs().saveCalls.first().proposedName, QStringLiteral("Untitled-1"));
    EXPECT_EQ(documents().untitledCounter(), 2);
    EXPECT_EQ(recordPath(0), path(QStringLiteral("first.vldoc")));
    EXPECT_TRUE(documents().record(0).value(rec::hasDiskFile).toBool());
    EXPECT_FALSE(modified(0));
    EXPECT_EQ(documents().documentButtonsState().titles.first(), QStringLiteral("first.vldoc"));

    edit(7);
    documents().saveCurrentAppDocumentAction();
    // The record has a file on disk now, so Save writes to it directly and the number of panels
    // stays at one.
    EXPECT_EQ(dialogs().saveCalls.size(), 1); // no panel
    EXPECT_FALSE(modified(0));
    // Read back from disk, because the cleared mark alone would not show that the 7 rows were
    // written.
    const DocumentReadResult read = readDocumentFile(path(QStringLiteral("first.vldoc")));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.document->value(area::document).toMap().value(d::rowCount), QVariant(int(7)));
}

TEST_F(AppDocumentsTest, SaveAsProposesTheNextUntitledNameAndCountsCancelledPanels)
{
    newDocument();
    // Unlike the first Save of an untitled document, each Save As panel draws a new number: the
    // document took 1, this panel proposes 2, the cancelled one 3 and the next 4.
    saveAs(QStringLiteral("mine.vldoc"));
    EXPECT_EQ(dialogs().saveCalls.last().proposedName, QStringLiteral("Untitled-2"));
    dialogs().willCancelSave();
    EXPECT_FALSE(documents().saveAppDocumentAs());
    EXPECT_EQ(dialogs().saveCalls.last().proposedName, QStringLiteral("Untitled-3"));
    EXPECT_FALSE(documents().lastSaveAsSucceeded());
    saveAs(QStringLiteral("typed-without-extension"));
    EXPECT_EQ(dialogs().saveCalls.last().proposedName, QStringLiteral("Untitled-4"));
    EXPECT_EQ(recordPath(0), path(QStringLiteral("typed-without-extension.vldoc")));
    // The latest save comes first, and the cancelled panel has left no entry.
    EXPECT_EQ(recentDocuments::recentDocumentPaths(globals().userDefaults()),
              (QStringList{path(QStringLiteral("typed-without-extension.vldoc")), path(QStringLiteral("mine.vldoc"))}));
}

TEST_F(AppDocumentsTest, AFailedSaveReportsAndChangesNothing)
{
    newDocument();
    edit(4);
    // Taken before the save marks the edit, so its modified value is out of date; only the path is
    // compared with it.
    const QVariantMap before = documents().record(0);
    // The folder does not exist, so the write fails after the panel has been accepted.
    dialogs().willSaveAs(path(QStringLiteral("no/such/folder/doc.vldoc")));
    EXPECT_FALSE(documents().saveAppDocumentAs());
    ASSERT_NE(user().last(Kind::ModalAlert), nullptr);
    EXPECT_EQ(user().last(Kind::ModalAlert)->message, QStringLiteral("Error saving document."));
    EXPECT_FALSE(user().last(Kind::ModalAlert)->informative.isEmpty());
    // A failed save must not make the record point at a file that was not written.
    EXPECT_EQ(recordPath(0), before.value(rec::documentPath).toString());
    EXPECT_FALSE(documents().record(0).value(rec::hasDiskFile).toBool());
    EXPECT_TRUE(modified(0));
}

TEST_F(AppDocumentsTest, SaveAsOntoTheFileOfAnotherOpenDocumentIsRefused)
{
    newDocument();
    edit(5);
    const QString first = saveAs(QStringLiteral("first.vldoc"));
    // The link gives the same file a second path, which a plain comparison of path strings would
    // miss.
    ASSERT_TRUE(QFile::link(first, path(QStringLiteral("link.vldoc"))));
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray firstBytes = file.readAll();
    file.close();

    newDocument();
    edit(9);
    // The last two spellings lack the extension. They collide only after it has been added, so the
    // comparison has to use the final path: "first" becomes first.vldoc.
    for (const QString &spelling : {first, path(QStringLiteral("link.vldoc")),
                                    m_dir.path() + QStringLiteral("/./first"), path(QStringLiteral("first"))}) {
        SCOPED_TRACE(spelling.toStdString());
        // Emptied for each spelling, so that exactly one alert must come from this attempt.
        user().calls.clear();
        dialogs().willSaveAs(spelling);
        EXPECT_FALSE(documents().saveAppDocumentAs());
        ASSERT_EQ(user().count(Kind::ModalAlert), 1);
        EXPECT_EQ(user().last(Kind::ModalAlert)->message, QStringLiteral("Error saving document."));
        EXPECT_EQ(user().last(Kind::ModalAlert)->informative,
                  QStringLiteral("“first.vldoc” is the file of another open document. Close that document first, "
                                 "or save under another name."));
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The refusal has to come before anything is written, so the other document's file keeps its
    // bytes.
    EXPECT_EQ(file.readAll(), firstBytes);
    file.close();
    EXPECT_FALSE(documents().record(1).value(rec::hasDiskFile).toBool());
    EXPECT_TRUE(modified(1));
    EXPECT_EQ(recordPath(0), first);

    // A document may still be saved over its own file.
    documents().appDocumentSelectionAction(0);
    EXPECT_EQ(rows(), 5);
    // Only files of other open documents are refused; the check must leave out the document's own
    // record.
    dialogs().willSaveAs(first);
    EXPECT_TRUE(documents().saveAppDocumentAs());
}

TEST_F(AppDocumentsTest, ADocumentTooLargeToSaveLeavesItsEarlierFile)
{
    newDocument();
    // Saved once within the normal limits, so the later Save has a file to write in place and
    // opens no panel.
    const QString saved = saveAs(QStringLiteral("earlier.vldoc"));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray earlier = file.readAll();
    file.close();
    edit(6);

    // Fewer values than any document holds.
    platform::plist::Limits limits;
    limits.maxValues = 100;
    documents().setArchiveLimits(limits);
    documents().saveCurrentAppDocumentAction();
    ASSERT_EQ(user().count(Kind::ModalAlert), 1);
    EXPECT_EQ(user().last(Kind::ModalAlert)->message, QStringLiteral("Error saving document."));
    EXPECT_EQ(user().last(Kind::ModalAlert)->informative,
              QStringLiteral("The document is too large to be saved. Remove some pages or pictures and try again."));
    // The edit is still unsaved and has to stay marked, or a later close would drop it without
    // asking.
    EXPECT_TRUE(modified(0));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), earlier);
}

TEST_F(AppDocumentsTest, SavingAsATemplateEmptiesThePicturesOfTheOpenDocumentToo)
{
    newDocument();
    const QString picture = png(QStringLiteral("pics/a.png"));
    // Puts the picture into the file list; the page below is then built by hand to hold one item
    // of each kind that matters here.
    pictures().importFlowImagesFromFilePaths({picture});
    ASSERT_EQ(globals().getFolderFileListValue().size(), 1);
    QVariantMap page = makeRegularPageInfo();
    QVariantMap flowed = newPageItem();
    flowed.insert(item::itemType, int(ItemType::AutoFlowPicture));
    flowed.insert(item::pictureFilePath, picture);
    QVariantMap embedded = newPageItem();
    embedded.insert(item::itemType, int(ItemType::Embedded));
    embedded.insert(item::pictureFilePath, picture);
    QVariantMap skipped = newPageItem();
    skipped.insert(item::itemType, int(ItemType::Skipped));
    page.insert(pageItemKey(0, 0), flowed);
    page.insert(pageItemKey(0, 1), embedded);
    // The skipped cell is the counterexample: saving as a template must leave it as it is.
    page.insert(pageItemKey(1, 0), skipped);
    output().setInMemoryPageArray({page});
    output().setGlobal(QStringLiteral("secret"), keys::output::pdfPassword);
    output().setGlobal(true, keys::output::encrypt);

    const QString saved = saveAs(QStringLiteral("layout"), DocumentFormat::Template);
    EXPECT_EQ(saved, path(QStringLiteral("layout.vltmp")));
    EXPECT_TRUE(documents().record(0).value(rec::isTemplate).toBool());

    // The file and the open document hold the same: no pictures, no password.
    const DocumentReadResult read = readDocumentFile(saved);
    ASSERT_TRUE(read.ok());
    // The same checks run on the file and on the live areas, since saving a template changes both.
    for (const QVariantMap &holder : {*read.document, documents().dictionaryForEntireDocument()}) {
        EXPECT_TRUE(holder.value(area::folderFileList).toList().isEmpty());
        EXPECT_EQ(holder.value(area::pictures).toMap().value(keys::pictures::fileListCount), QVariant(int(0)));
        EXPECT_EQ(holder.value(area::output).toMap().value(keys::output::pdfPassword), QVariant(QString()));
        EXPECT_EQ(holder.value(area::output).toMap().value(keys::output::encrypt), QVariant(false));
    }
    // The flowed cell at 0,0 and the embedded one at 0,1 both become empty flow cells without a
    // path, ready to take new pictures.
    for (const auto &[row, column] : {std::pair{0, 0}, std::pair{0, 1}}) {
        EXPECT_EQ(output().getPageItemObject(item::itemType, 0, row, column), QVariant(int(ItemType::EmptyAutoFlow)));
        EXPECT_EQ(output().getPageItemObject(item::pictureFilePath, 0, row, column), QVariant(QString()));
    }
    EXPECT_EQ(output().getPageItemObject(item::itemType, 0, 1, 0), QVariant(int(ItemType::Skipped)));
    // Emptying the pictures changes the open document during the save, but that must not count as
    // a new edit.
    EXPECT_FALSE(modified(0));

    // Working on: the next Save never overwrites the template.
    QFile templateFile(saved);
    ASSERT_TRUE(templateFile.open(QIODevice::ReadOnly));
    const QByteArray templateBytes = templateFile.readAll();
    templateFile.close();
    edit(2);
    // Read before the save, which draws this number: a template does not propose its own name as
    // an untitled document does.
    const qint64 counter = documents().untitledCounter();
    dialogs().willSaveAs(path(QStringLiteral("from-template")));
    documents().saveCurrentAppDocumentAction();
    EXPECT_EQ(dialogs().saveCalls.last().proposedName, QStringLiteral("Untitled-%1").arg(counter));
    EXPECT_EQ(documents().untitledCounter(), counter + 1);
    // After that the record is an ordinary document with a file of its own.
    EXPECT_FALSE(documents().record(0).value(rec::isTemplate).toBool());
    EXPECT_EQ(recordPath(0), path(QStringLiteral("from-template.vldoc")));
    ASSERT_TRUE(templateFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(templateFile.readAll(), templateBytes);
}

TEST_F(AppDocumentsTest, OpeningATemplateMakesATemplateRecord)
{
    newDocument();
    const QString saved = saveAs(QStringLiteral("grid"), DocumentFormat::Template);
    documents().closeDocumentMenuAction();
    ASSERT_TRUE(documents().openAppDocument(saved));
    EXPECT_TRUE(documents().record(0).value(rec::isTemplate).toBool());
    // The name drops the template extension in the same way as the document one.
    EXPECT_EQ(documents().currentAppDocumentName(), QStringLiteral("grid"));
}

TEST_F(AppDocumentsTest, AFailedOpenReportsAndLeavesTheOpenDocumentsAlone)
{
    QVariantMap newer;
    {
        newDocument();
        // Borrows the areas of a real document, so the file written below is complete and its
        // version is the only reason to refuse it.
        newer = documents().dictionaryForEntireDocument();
        documents().closeDocumentMenuAction();
    }
    newer.insert(keys::documentFile::documentVersion, 8.01);
    QFile newerFile(path(QStringLiteral("newer.vldoc")));
    ASSERT_TRUE(newerFile.open(QIODevice::WriteOnly));
    newerFile.write(platform::encodeKeyedArchive(newer).value());
    newerFile.close();
    QFile textFile(path(QStringLiteral("notes.vldoc")));
    ASSERT_TRUE(textFile.open(QIODevice::WriteOnly));
    textFile.write("Shopping list\n");
    textFile.close();

    newDocument();
    edit(6);
    newDocument();
    edit(2);
    // Done up front so that the snapshot already includes this step; the comparison then shows
    // only what a failed open would change.
    documents().saveCurrentDocumentSettings(); // what an open stores before it reads the file
    const QVariantMap areas = documents().dictionaryForEntireDocument();
    const int pages = int(output().pageCount());
    const struct
    {
        QString file;
        const char *informative;
    } cases[] = {
        {path(QStringLiteral("newer.vldoc")), "(-4)"},
        {path(QStringLiteral("notes.vldoc")), "The file does not appear to be a valid Vellora Pro document. (-2)"},
        {path(QStringLiteral("absent.vldoc")), "The file does not appear to be a valid Vellora Pro document. (-2)"},
    };
    for (const auto &entry : cases) {
        // Beeps add up over the cases, so each one is measured against the count just before it.
        const int beeps = user().count(Kind::Beep);
        EXPECT_FALSE(documents().openAppDocument(entry.file));
        EXPECT_EQ(user().count(Kind::Beep), beeps + 1);
        EXPECT_EQ(user().last(Kind::ModalAlert)->informative, QString::fromUtf8(entry.informative));
        EXPECT_EQ(documents().openDocumentCount(), 2);
        EXPECT_EQ(documents().currentDocumentIndex(), 1);
        EXPECT_TRUE(testing::variantsIdentical(documents().dictionaryForEntireDocument(), areas));
        EXPECT_EQ(output().pageCount(), pages);
    }
    // Document 0 was not current during the failed opens, so its stored areas are checked by
    // switching to it.
    documents().appDocumentSelectionAction(0);
    EXPECT_EQ(rows(), 6);
}

TEST_F(AppDocumentsTest, AnOpenFileIsRecognisedUnderAnotherSpelling)
{
    const QString saved = documentFileWithRows(QStringLiteral("shared.vldoc"), 5);
    ASSERT_TRUE(QFile::link(saved, path(QStringLiteral("link.vldoc"))));
    // The opened file takes index 0, and the four new documents fill up the limit of five.
    ASSERT_TRUE(documents().openAppDocument(saved));
    newDocument();
    newDocument();
    newDocument();
    newDocument();
    ASSERT_EQ(documents().openDocumentCount(), 5);

    // Already open: selected, even with five open, and no sixth is made.
    for (const QString &spelling :
         {path(QStringLiteral("link.vldoc")), m_dir.path() + QStringLiteral("/./shared.vldoc"), saved}) {
        // Moves away from index 0 first, so that ending there can only be the work of the open
        // call.
        documents().appDocumentSelectionAction(4);
        EXPECT_TRUE(documents().openAppDocument(spelling)) << spelling.toStdString();
        EXPECT_EQ(documents().currentDocumentIndex(), 0);
        EXPECT_EQ(rows(), 5);
    }
    EXPECT_EQ(documents().openDocumentCount(), 5);
    // Recognising the file has to come before the check of the limit, or these calls would be
    // refused with an alert.
    EXPECT_EQ(user().count(Kind::ModalAlert), 0);

    // The menu refuses before asking at five.
    documents().openAppDocumentMenuAction();
    EXPECT_TRUE(dialogs().openMessages.isEmpty());
    // The menu cannot know yet which file would be chosen, so it refuses at the limit even though
    // an open file could have been selected.
    EXPECT_EQ(user().count(Kind::ModalAlert), 1);
}

TEST_F(AppDocumentsTest, OpenFromTheMenuAsksForOneFile)
{
    const QString saved = documentFileWithRows(QStringLiteral("menu.vldoc"), 3);
    // One path is queued for two menu calls; the second finds the queue empty, which counts as a
    // cancelled panel.
    dialogs().openPaths.enqueue(saved);
    documents().openAppDocumentMenuAction();
    EXPECT_EQ(dialogs().openMessages, QStringList{QStringLiteral("Choose Vellora Pro document or template:")});
    EXPECT_EQ(documents().openDocumentCount(), 1);
    EXPECT_FALSE(modified(0));
    // Installing the areas of the opened file must not look like an edit, or the first check would
    // mark it as modified.
    EXPECT_FALSE(globals().settingsChanged());
    EXPECT_TRUE(documents().modifiedCheckRunning());
    documents().openAppDocumentMenuAction(); // cancelled
    EXPECT_EQ(documents().openDocumentCount(), 1);
    EXPECT_EQ(recentDocuments::recentDocumentPaths(globals().userDefaults()).first(), saved);
}

// The panels reload for a document that is already current, so they show its name.
TEST_F(AppDocumentsTest, ThePanelsReloadWithTheNewCurrentDocumentsName)
{
    // The extra dot checks that only the extension is cut off: "Trip.2024.vldoc" shows as
    // "Trip.2024".
    const QString saved = documentFileWithRows(QStringLiteral("Trip.2024.vldoc"), 3);
    newDocument();
    // The counter holds the next number to be given out, so the newest document has the one before
    // it. Here the helper used 1 and 2, so the document is Untitled-3.
    const QString untitled = QStringLiteral("Untitled-%1").arg(documents().untitledCounter() - 1);
    EXPECT_EQ(m_namesAtReload.last(), untitled);
    ASSERT_TRUE(documents().openAppDocument(saved));
    EXPECT_EQ(m_namesAtReload.last(), QStringLiteral("Trip.2024"));
    documents().appDocumentSelectionAction(0);
    EXPECT_EQ(m_namesAtReload.last(), untitled);
    // The opened document's record holds its areas as the reload left them.
    documents().appDocumentSelectionAction(1);
    EXPECT_EQ(rows(), 3);
    // Had the reload changed an area, this check of the record or the row count would show it.
    EXPECT_FALSE(modified(1));
}

TEST_F(AppDocumentsTest, ADocumentComesBackAsItWasSaved)
{
    newDocument();
    png(QStringLiteral("folder/one.png"));
    png(QStringLiteral("folder/two.png"));
    png(QStringLiteral("folder/three.png"));
    // Importing the folder takes in the three pictures inside it.
    pictures().importFlowImagesFromFilePaths({path(QStringLiteral("folder"))});
    ASSERT_EQ(globals().getFolderFileListValue().size(), 3);
    // The caption depends on the picture, its sequence number and the page, so exchanged items
    // would not compare as equal after reopening.
    output().setCaptionComposer([](const QString &picture, qint64 sequence, qint64 page) {
        return QStringLiteral("%1 #%2 p%3").arg(QFileInfo(picture).fileName()).arg(sequence).arg(page);
    });
    output().updatePageInfoArray();
    // Makes sure that the pictures really flowed into the page; a round trip of empty pages would
    // prove little.
    ASSERT_EQ(output().getPageItemObject(item::pictureFilePath, 0, 0, 0).toString(),
              globals().getFolderFileListValue().at(0).toMap().value(keys::fileList::filePath).toString());
    // A color is no plain number or string, so it also tests that the archive restores such
    // values.
    document().setGlobal(QColor(10, 20, 30), d::backgroundColor);

    const QString saved = saveAs(QStringLiteral("round"));
    // Brings the record up to date with the live areas, as the comparison below takes its expected
    // values from there.
    documents().saveCurrentDocumentSettings();
    const QVariantMap expected = documents().record(0);
    const QVariantList expectedPages = output().inMemoryPageArray();
    documents().closeDocumentMenuAction();
    ASSERT_EQ(documents().openDocumentCount(), 0);

    ASSERT_TRUE(documents().openAppDocument(saved));
    const QVariantMap reopened = documents().dictionaryForEntireDocument();
    // Compared area by area, because the record also carries entries such as its path that are not
    // part of the document's contents.
    for (const QString &name : {area::document, area::pictures, area::captions, area::output, area::fileNaming,
                                area::pageInfo, area::folderFileList})
        EXPECT_TRUE(testing::variantsIdentical(reopened.value(name), expected.value(name))) << name.toStdString();
    EXPECT_TRUE(testing::variantsIdentical(output().inMemoryPageArray(), expectedPages));
    // Compares the colors by their 8-bit channels.
    EXPECT_EQ(document().colorValue(d::backgroundColor).rgb(), QColor(10, 20, 30).rgb());
}

} // namespace
} // namespace vellora::model
