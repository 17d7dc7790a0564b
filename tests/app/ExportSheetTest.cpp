/*
 * Checks the export sheet through its own widgets: opening and closing, the page range, the file
 * names, a run with its progress, and exporting again. The fixture makes a document of three pages
 * and puts both sheets on a plain window; the tests press buttons and pop-ups, then compare the
 * widgets with the shared output state. Runs go on in the event loop, so waitForEnd has to return
 * before files are counted or sheets are deleted. The last test builds a whole CompositionRoot
 * instead, to see the sheet beside the real main window and menu.
 */
#include "support/ExportFixture.h"

#include "app/CompositionRoot.h"
#include "app/DestinationControls.h"
#include "app/ExportSheet.h"
#include "app/FileNamesPanel.h"
#include "app/MainWindow.h"
#include "app/OutputSettingsControls.h"
#include "app/PreferencesSheet.h"
#include "controls/Popover.h"
#include "controls/SummaryLabel.h"
#include "export/OutputExport.h"
#include "model/AppDocuments.h"
#include "model/FileListEntry.h"
#include "model/Schema.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/PicturesKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "support/ApplicationPalette.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace vellora::testing {
namespace {

namespace prefs = model::keys::preferences;
using app::ExportAgainSheet;
using app::ExportSheet;

const QStringList kPageNumbers{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};

// A document of one picture per page, exported one PDF per page into a folder of the
// test, through the sheet on a window.
class ExportSheetTest : public ExportTest
{
protected:
    // Settings and pictures come first, then the update that builds the pages from them, and the
    // sheets last, so that they are created over a finished document.
    void SetUp() override
    {
        ExportTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("out"));
        globals().getPreferencesValue().insert(prefs::autoSwitchWhenFinished, false);
        globals().getDocumentValue().insert(model::keys::document::rowCount, 1);
        globals().getDocumentValue().insert(model::keys::document::columnCount, 1);
        globals().getCaptionsValue().insert(model::keys::captions::addCaptions, false);
        // Type 1 writes a file per page, the state in which the sheet offers file names. Tests
        // that need another type change it themselves.
        globals().getOutputValue().insert(model::keys::output::outputType, 1);
        QVariantList list;
        for (int i = 0; i < 3; ++i) {
            const QString path = m_dir.filePath(QStringLiteral("%1.png").arg(i));
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(i * 100, 200, 200));
            ASSERT_TRUE(picture.save(path));
            list.append(model::fileListEntry::create(path));
        }
        globals().setFolderFileListValue(list);
        globals().getPicturesValue().insert(model::keys::pictures::fileListCount, int(list.size()));
        // Has to be set before the update, which is expected to make one page of each picture.
        globals().pageModelFlags().autoAddPagesRequested = true;
        output().updatePageInfoArray();
        ASSERT_EQ(output().pageCount(), 3);
        outputExport().setWorkingFolderPath(m_dir.filePath(QStringLiteral("work")));
        QDir().mkpath(outputExport().workingFolderPath());

        m_window.resize(800, 600);
        m_window.show();
        m_sheet = new ExportSheet(root(), user(), opener(), &m_window);
        m_againSheet = new ExportAgainSheet(outputExport(), &m_window);
    }
    void TearDown() override
    {
        // A test that failed halfway may leave a run going, so its end is awaited before anything
        // it reports to is deleted.
        waitForEnd();
        // The sheets are children of the window, but they are deleted by hand because they use
        // objects of the base fixture, which is torn down next. A deleted child leaves its parent,
        // so the window does not delete it again.
        delete m_againSheet;
        delete m_sheet;
        ExportTest::TearDown();
    }
    QString exportFolder() const { return m_dir.filePath(QStringLiteral("out")); }
    // Goes through the sheet's own controls. SetUp does not call it, so a test that leaves it out
    // has no export folder.
    void chooseExportFolder() { m_sheet->destinationControls()->setCustomDestinationFolder(exportFolder()); }
    void waitForEnd()
    {
        // Handles events while it waits, for ten minutes at most. It uses EXPECT, so TearDown
        // still reaches its deletions after a timeout.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !outputExport().isOutputInProgress(); }, 600000));
    }
    QStringList popUpItems(QComboBox *popUp) const
    {
        QStringList items;
        for (int i = 0; i < popUp->count(); ++i)
            items << popUp->itemText(i);
        return items;
    }

    QTemporaryDir m_dir;
    QWidget m_window;
    ExportSheet *m_sheet = nullptr;
    ExportAgainSheet *m_againSheet = nullptr;
};

TEST_F(ExportSheetTest, OpeningShowsTheSheetWithTheStoredRangeChosen)
{
    // A range from an earlier, longer document no longer stands: both ends go to page 1.
    outputExport().setExportPagesType(1);
    // The document has three pages, so indexes 4 and 5 both lie beyond its last index 2.
    outputExport().setExportFromPageIndex(4);
    outputExport().setExportToPageIndex(5);
    m_sheet->openExportWindowAction();
    EXPECT_TRUE(outputExport().isExportWindowOpen());
    EXPECT_TRUE(m_sheet->isVisible());
    // Qt would report a modal dialog here, so the sheet is open without using Qt's own modality.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(m_sheet->fromPagesRadio()->isChecked());
    EXPECT_TRUE(m_sheet->fromPagePopUp()->isEnabled());
    EXPECT_EQ(popUpItems(m_sheet->fromPagePopUp()), kPageNumbers);
    EXPECT_EQ(popUpItems(m_sheet->toPagePopUp()), kPageNumbers);
    EXPECT_EQ(outputExport().exportFromPageIndex(), 0);
    EXPECT_EQ(outputExport().exportToPageIndex(), 0);

    m_sheet->doneButton()->click();
    EXPECT_FALSE(m_sheet->isVisible());
    EXPECT_FALSE(outputExport().isExportWindowOpen());

    // Changed while the sheet is closed, so the second opening must read the stored type again and
    // not keep the earlier choice.
    outputExport().setExportPagesType(0);
    m_sheet->openExportWindowAction();
    EXPECT_TRUE(m_sheet->allPagesRadio()->isChecked());
    EXPECT_FALSE(m_sheet->fromPagePopUp()->isEnabled());
    EXPECT_FALSE(m_sheet->toPagePopUp()->isEnabled());
}

TEST_F(ExportSheetTest, TheEndsOfTheRangeFollowEachOther)
{
    m_sheet->openExportWindowAction();
    m_sheet->fromPagesRadio()->click();
    ASSERT_EQ(outputExport().exportPagesType(), 1);
    // The steps build on each other and must stay in order: the third starts from the 0 and 0 left
    // by the second, and the fourth from the third's 0 and 2.
    const struct
    {
        bool from; // which pop-up is chosen
        int index;
        qint64 expectedFrom, expectedTo;
    } steps[] = {
        {true, 2, 2, 2},  // From 3 while To is 1: To follows
        {false, 0, 0, 0}, // To 1 while From is 3: From follows
        {false, 2, 0, 2},
        {true, 1, 1, 2},
    };
    for (const auto &step : steps) {
        QComboBox *popUp = step.from ? m_sheet->fromPagePopUp() : m_sheet->toPagePopUp();
        popUp->setCurrentIndex(step.index);
        // setCurrentIndex alone does not emit activated, which Qt sends only for a choice made by
        // the user, so the test emits it as a real choice would.
        Q_EMIT popUp->activated(step.index);
        EXPECT_EQ(outputExport().exportFromPageIndex(), step.expectedFrom);
        EXPECT_EQ(outputExport().exportToPageIndex(), step.expectedTo);
        // The pop-ups are compared as well, because the end that was not touched must also show
        // its new page.
        EXPECT_EQ(m_sheet->fromPagePopUp()->currentIndex(), step.expectedFrom);
        EXPECT_EQ(m_sheet->toPagePopUp()->currentIndex(), step.expectedTo);
    }
}

TEST_F(ExportSheetTest, FileNamesAreOfferedOnlyForAFilePerPage)
{
    m_sheet->openExportWindowAction();
    // isHidden asks about the widget's own state, whereas isVisible would also depend on its
    // parents.
    EXPECT_FALSE(m_sheet->fileNamesButton()->isHidden());
    EXPECT_FALSE(m_sheet->fileNamesSummary()->text().isEmpty());
    m_sheet->fileNamesButton()->click();
    EXPECT_TRUE(m_sheet->fileNamesPopover()->isShown());
    EXPECT_EQ(m_sheet->fileNamesPopover()->contentWidget(), m_sheet->fileNamesPanel());

    // One PDF for the document takes its name elsewhere: no file names here.
    globals().set(model::schema::output::outputType, model::OutputType::SinglePdf);
    EXPECT_TRUE(m_sheet->fileNamesButton()->isHidden());
    EXPECT_TRUE(m_sheet->fileNamesSummary()->isHidden());
    EXPECT_FALSE(m_sheet->fileNamesPopover()->isShown());
}

TEST_F(ExportSheetTest, FileNamesFollowTheOutputTypeOfEachDocumentLoaded)
{
    // Loading a document announces no change of its output type: the file names must
    // follow the document itself, whatever the one before it showed.
    const model::SplashChoices choices{1, 0, true};
    ASSERT_TRUE(appDocuments().createNewAppDocumentSplashScreen(choices));
    // Set right after the creation, while the new document is the current one. Document 0 thus
    // writes an image per page and document 1, made next, a single PDF.
    globals().set(model::schema::output::outputType, model::OutputType::ImagePerPage);
    ASSERT_TRUE(appDocuments().createNewAppDocumentSplashScreen(choices));
    globals().set(model::schema::output::outputType, model::OutputType::SinglePdf);
    m_sheet->openExportWindowAction();
    EXPECT_TRUE(m_sheet->fileNamesButton()->isHidden());

    // Nothing sets the type here; only the current document changes, from the one without file
    // names to the one with them, and back again below.
    appDocuments().appDocumentSelectionAction(0);
    EXPECT_FALSE(m_sheet->fileNamesButton()->isHidden());
    EXPECT_TRUE(m_sheet->fileNamesPanel()->fileNamingControlsEnabled());
    EXPECT_TRUE(m_sheet->fileNamesPanel()->componentPopUp(0)->isEnabled());
    appDocuments().appDocumentSelectionAction(1);
    EXPECT_TRUE(m_sheet->fileNamesButton()->isHidden());
    EXPECT_FALSE(m_sheet->fileNamesPanel()->componentPopUp(0)->isEnabled());
}

TEST_F(ExportSheetTest, ARunShowsItsProgressAndEndsWithTheSheetReadyAgain)
{
    chooseExportFolder();
    m_sheet->openExportWindowAction();
    m_sheet->fromPagesRadio()->click();
    m_sheet->toPagePopUp()->setCurrentIndex(1); // pages 1 and 2
    Q_EMIT m_sheet->toPagePopUp()->activated(1);

    QList<int> maxima;
    bool sawRunning = false;
    // The handler keeps references to locals of this test, so the run has to be over before the
    // test returns; waitForEnd below sees to that.
    QObject::connect(&outputExport(), &exporting::OutputExport::runStateChanged, m_sheet, [&] {
        // The signal also comes when the run ends, when none of the expectations below hold any
        // more.
        if (!outputExport().isOutputInProgress())
            return;
        sawRunning = true;
        // While it runs: Export off, Cancel, status, bar and spinner on; the sheet stays.
        EXPECT_FALSE(m_sheet->startButton()->isEnabled());
        EXPECT_FALSE(m_sheet->cancelButton()->isHidden());
        EXPECT_FALSE(m_sheet->doneButton()->isEnabled());
        EXPECT_FALSE(m_sheet->progressBar()->isHidden());
        EXPECT_FALSE(m_sheet->spinner()->isHidden());
        EXPECT_FALSE(m_sheet->statusField()->isHidden());
        maxima << m_sheet->progressBar()->maximum();
    });
    m_sheet->startButton()->click();
    m_sheet->reject(); // Esc during the run does not close the sheet
    EXPECT_TRUE(m_sheet->isVisible());
    waitForEnd();

    EXPECT_TRUE(sawRunning);
    // Pages 1 and 2 make 2 steps, and the bar must know that at the first signal already. value(0)
    // gives 0 if no signal came, so the check fails without reading past the list.
    EXPECT_EQ(maxima.value(0), 2);
    // The bar is hidden by now but keeps its last value, which shows that it got to the end.
    EXPECT_EQ(m_sheet->progressBar()->value(), 2);
    EXPECT_EQ(QDir(exportFolder()).entryList(QDir::Files).size(), 2);
    EXPECT_TRUE(m_sheet->startButton()->isEnabled());
    EXPECT_TRUE(m_sheet->cancelButton()->isHidden());
    EXPECT_TRUE(m_sheet->doneButton()->isEnabled());
    EXPECT_TRUE(m_sheet->progressBar()->isHidden());
    EXPECT_TRUE(m_sheet->spinner()->isHidden());
    EXPECT_TRUE(m_sheet->statusField()->isHidden());
    EXPECT_TRUE(outputExport().exportAgainAvailable());
    EXPECT_TRUE(m_sheet->isVisible());
}

TEST_F(ExportSheetTest, WithoutAnExportFolderStartOnlyAlerts)
{
    m_sheet->openExportWindowAction();
    m_sheet->startButton()->click();
    EXPECT_EQ(user().count(FakeUserInteraction::Kind::ModalAlert), 1);
    EXPECT_FALSE(outputExport().isOutputInProgress());
    EXPECT_TRUE(m_sheet->startButton()->isEnabled());
    EXPECT_TRUE(m_sheet->progressBar()->isHidden());
    // The run is refused before it writes anything, so not even a start row appears.
    EXPECT_EQ(history().outputLogCount(), 0);
}

TEST_F(ExportSheetTest, ExportAgainShowsItsSheetUntilTheRunEnds)
{
    chooseExportFolder();
    outputExport().exportAgainAction(); // nothing to repeat yet
    EXPECT_EQ(user().count(FakeUserInteraction::Kind::Beep), 1);
    EXPECT_FALSE(m_againSheet->isVisible());

    m_sheet->openExportWindowAction();
    m_sheet->startButton()->click();
    waitForEnd();
    m_sheet->doneButton()->click();

    bool shownWhileRunning = false;
    QObject::connect(&outputExport(), &exporting::OutputExport::runStateChanged, m_againSheet, [&] {
        // Remembers whether the sheet was visible at any signal of the run, as it need not be at
        // the first one.
        if (outputExport().isOutputInProgress())
            shownWhileRunning = shownWhileRunning || m_againSheet->isVisible();
    });
    outputExport().exportAgainAction();
    EXPECT_EQ(m_againSheet->windowTitle(), QStringLiteral("Exporting Again"));
    waitForEnd();
    EXPECT_TRUE(shownWhileRunning);
    EXPECT_FALSE(m_againSheet->isVisible());
    // All three pages, as in the first run: repeating it added no files under other names.
    EXPECT_EQ(QDir(exportFolder()).entryList(QDir::Files).size(), 3);
}

} // namespace
} // namespace vellora::testing

namespace vellora::testing {
namespace {

// The program's own wiring: the main window's Export button and File > Export… open the
// sheet, and nothing that opens, closes or exports again runs beside it.
// In the dark appearance the sheet is darkened by half black and its settings sit in
// boxes of "#3A3A3C" at 0.4; in the light one neither is filled.
TEST_F(ExportSheetTest, TheDarkAppearanceDarkensTheSheetAndFillsItsBoxes)
{
    ApplicationPalette appearance;
    m_sheet->openExportWindowAction();
    // The boxes must have their final places before they are measured and the sheet is grabbed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_sheet));
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QColor window = dark ? QColor(60, 60, 60) : QColor(236, 236, 236);
        appearance.set(appearance.withWindow(window, dark ? QColor(Qt::white) : QColor(Qt::black)));
        QCoreApplication::processEvents();
        // Half black over a window grey of 60 leaves 30; in the light appearance the window's 236
        // shows unchanged.
        const int sheet = dark ? 30 : window.red();
        // 0x3A is 58, so a box in the dark has 58 × 0.4 + 30 × 0.6 = 41.2, rounded to 41. In the
        // light it equals the sheet.
        const int box = dark ? qRound(0x3A * 0.4 + sheet * 0.6) : sheet;
        const QImage shot = m_sheet->grab().toImage();
        // A corner pixel, outside the boxes. Two steps of difference are allowed for rounding when
        // colours are blended.
        EXPECT_LE(std::abs(qRed(shot.pixel(1, 1)) - sheet), 2) << std::hex << shot.pixel(1, 1);
        for (const char *name :
             {"exportWindowAppSettingsBackgroundBox", "exportWindowFileNamesBox", "exportWindowPagesBackgroundBox"}) {
            SCOPED_TRACE(name);
            auto *group = m_sheet->findChild<QWidget *>(QLatin1String(name));
            ASSERT_NE(group, nullptr);
            ASSERT_TRUE(group->isVisible());
            const QRect at(group->mapTo(m_sheet, QPoint(0, 0)), group->size());
            // The box's place is mapped to the sheet because the picture is one of the whole
            // sheet. The sample lies 3 points inside the left edge at half height, away from the
            // box's border.
            const QRgb inside = shot.pixel(at.left() + 3, at.center().y());
            EXPECT_LE(std::abs(qRed(inside) - box), 2) << std::hex << inside;
        }
    }
}

// No text makes the sheet wider than it is or than its screen: a custom text of 300
// characters in the file names shows what fits of it in the summary and the example,
// whole in their tool tips; a sheet left larger than its screen comes back inside it
// when it opens again.
TEST_F(ExportSheetTest, ALongTextLeavesTheSheetInsideItsScreen)
{
    const QString text = QStringLiteral("Holiday in Brittany ").repeated(15);
    ASSERT_EQ(text.size(), 300);
    chooseExportFolder();
    m_sheet->openExportWindowAction();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_sheet));
    // Leaves out the areas taken by panels or task bars, so the sheet must keep clear of those
    // too; its frame is included in the comparison.
    const QRect available = m_sheet->screen()->availableGeometry();
    const auto inside = [&] { return available.contains(m_sheet->frameGeometry()); };
    EXPECT_TRUE(inside());
    const QSize size = m_sheet->size();

    m_sheet->fileNamesButton()->click();
    QLineEdit *field = m_sheet->fileNamesPanel()->customTextField(1);
    ASSERT_TRUE(field->isVisible());
    field->setFocus();
    field->selectAll();
    // Typed one character at a time, so the summary and the example have to cope with every length
    // on the way to 300.
    QTest::keyClicks(field, text);
    QCoreApplication::processEvents();
    m_sheet->layout()->activate(); // as the layout request the text posted does
    EXPECT_EQ(m_sheet->size(), size);
    EXPECT_TRUE(inside());
    EXPECT_LE(m_sheet->fileNamesPopover()->frameGeometry().width(), available.width());
    const auto *example =
        m_sheet->fileNamesPanel()->findChild<controls::SummaryLabel *>(QStringLiteral("exampleTextField"));
    ASSERT_NE(example, nullptr);
    // A line that is cut must show the ellipsis, fit its own width in its own font, and still give
    // the whole text in its tip.
    const auto showsWhatFits = [&text](const controls::SummaryLabel *line) {
        SCOPED_TRACE(line->objectName().toStdString());
        EXPECT_TRUE(line->toolTip().contains(text));
        EXPECT_TRUE(line->shownText().contains(QChar(0x2026))) << line->shownText().toStdString();
        EXPECT_LE(line->fontMetrics().horizontalAdvance(line->shownText()), line->width());
    };
    showsWhatFits(m_sheet->fileNamesSummary());
    showsWhatFits(example);
    m_sheet->fileNamesPopover()->close();

    // Left larger than the screen (as a window of a larger screen), then opened again.
    m_sheet->reject();
    // Starts 200 points right and 100 below the corner and is 900 by 300 larger than the space, so
    // it passes the right edge by 1100 points and the lower one by 400.
    m_sheet->setGeometry(QRect(available.topLeft() + QPoint(200, 100), available.size() + QSize(900, 300)));
    m_sheet->openExportWindowAction();
    QCoreApplication::processEvents();
    EXPECT_TRUE(inside()) << m_sheet->frameGeometry().width() << "×" << m_sheet->frameGeometry().height();
}

TEST(ExportSheetInTheProgram, TheExportButtonOpensTheSheetOverTheWindow)
{
    // Declared before the root, so it is destroyed after it and the settings file and working
    // folder last as long as the program objects using them.
    QTemporaryDir dir;
    app::CompositionRoot root(std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini"))),
                              dir.filePath(QStringLiteral("work")));
    root.mainWindow().show();
    root.finishStartup();
    model::AppDocuments &documents = root.model().appDocuments();
    ASSERT_TRUE(documents.createNewAppDocumentSplashScreen({1, 0, true})); // before the splash would show
    QCoreApplication::processEvents();

    app::ExportSheet &sheet = root.exportSheet();
    const exporting::OutputExport &run = root.controllers().outputExport();
    QAction *exportItem = root.menu().actionForTag(app::MenuTag::Export);
    // Checked before the sheet opens, so that finding the item off afterwards is an effect of the
    // sheet.
    ASSERT_TRUE(exportItem->isEnabled());
    root.outputSettings().exportButton()->click();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(run.isExportWindowOpen());
    EXPECT_EQ(sheet.parentWidget(), &root.mainWindow());
    // Export and New are off while the sheet is open, because either would act on the document
    // beneath it.
    EXPECT_FALSE(exportItem->isEnabled());
    EXPECT_FALSE(root.menu().actionForTag(app::MenuTag::New)->isEnabled());

    // Modal to the main window only: the application's commands stay within reach, while
    // the document under the sheet takes no click.
    for (int tag : {int(app::MenuTag::Quit), int(app::MenuTag::About), int(app::MenuTag::Preferences)})
        EXPECT_TRUE(root.menu().actionForTag(tag)->isEnabled()) << tag;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const int tab = root.mainWindow().rightSidebarTabView()->currentIndex();
    // Takes the button of a tab that is not the current one; a click on the current tab would
    // change nothing even if it got through.
    QToolButton *otherTab = tab == 0 ? root.mainWindow().flowImagesButton() : root.mainWindow().generalSettingsButton();
    QTest::mouseClick(otherTab, Qt::LeftButton);
    EXPECT_EQ(root.mainWindow().rightSidebarTabView()->currentIndex(), tab);
    // Preferences open and close on top of the sheet, which must still be there afterwards.
    EXPECT_TRUE(root.menu().run(app::MenuTag::Preferences));
    EXPECT_TRUE(root.preferencesSheet().isVisible());
    root.preferencesSheet().closeButtonAction();
    EXPECT_TRUE(sheet.isVisible());
    // Closing the main window meanwhile closes nothing: the sheet comes first.
    EXPECT_FALSE(root.windowShouldClose());
    EXPECT_EQ(documents.openDocumentCount(), 1);

    sheet.reject();
    // The main window takes clicks again.
    QTest::mouseClick(otherTab, Qt::LeftButton);
    // The same click on the same button now works, which shows that the earlier one was held back
    // by the sheet and had not simply missed.
    EXPECT_NE(root.mainWindow().rightSidebarTabView()->currentIndex(), tab);
    EXPECT_FALSE(run.isExportWindowOpen());
    EXPECT_TRUE(exportItem->isEnabled());
    // The menu has to lead to the same sheet as the button in the window.
    EXPECT_TRUE(root.menu().run(app::MenuTag::Export));
    EXPECT_TRUE(sheet.isVisible());
    // Leaves no sheet open when the root is destroyed at the end of the test.
    sheet.reject();
}

} // namespace
} // namespace vellora::testing
