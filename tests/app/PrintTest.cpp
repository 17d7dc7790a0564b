// File > Print: the render into the PDF to print behind its progress sheet, the print
// dialog's paper, and what reaches the print sink.
#include "app/CompositionRoot.h"
#include "app/MainWindow.h"
#include "app/MenuTags.h"
#include "app/OutputSettingsControls.h"
#include "app/PrintController.h"
#include "app/PrintProgressSheet.h"
#include "app/PrintSink.h"
#include "model/AppDocuments.h"
#include "model/NewDocument.h"
#include "model/keys/DocumentKeys.h"
#include "support/FakeDocumentDialogs.h"
#include "support/FakeExistingFileQuestion.h"
#include "support/FakeUserInteraction.h"
#include "support/RecordingFileOpener.h"
#include "support/RenderFixtures.h"
#include "support/TextPdfProbe.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <poppler.h>

using namespace vellora;
using app::MenuTag;
using Beep = vellora::testing::FakeUserInteraction::Kind;
namespace doc = model::keys::document;

namespace {

// Keeps the jobs it is handed instead of printing them, and answers each with the value of accept.
// A test clears accept to play a printer that refuses.
class FakePrintSink final : public app::PrintSink
{
public:
    bool send(const app::PrintJob &job, QString *error) override
    {
        jobs << job;
        pageSizesSent << vellora::testing::textpdf::pageSizes(job.pdfPath);
        // The error text is written only on a refusal, and the caller must then have passed a
        // valid pointer.
        if (!accept)
            *error = QStringLiteral("The printer is out of paper.");
        return accept;
    }

    // Reads the title stored in a PDF, or returns an empty string if the file cannot be opened.
    // Poppler takes a URI, not a path, hence the encoding. The title string and the document both
    // belong to the caller and are released here.
    static QString title(const QString &path)
    {
        const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
        PopplerDocument *document = poppler_document_new_from_file(uri.constData(), nullptr, nullptr);
        if (!document)
            return {};
        gchar *title = poppler_document_get_title(document);
        const QString text = QString::fromUtf8(title);
        g_free(title);
        g_object_unref(document);
        return text;
    }

    QList<app::PrintJob> jobs;
    QList<QList<QSizeF>> pageSizesSent; // read when sent: the file may change later
    bool accept = true;
};

// In points, at 72 to the inch, this is 11 by 8.5 inches.
const QList<QSizeF> kThreeLandscapePages(3, QSizeF(792, 612));

// Every test starts with a three-page landscape document in a visible window. Printing runs
// through the real controller and render, and only the last step, the sink, is replaced along with
// the dialogs and alerts.
class Print : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = std::make_unique<app::CompositionRoot>(
            std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini"))),
            dir.filePath(QStringLiteral("data")),
            app::PortOverrides{&user, &dialogs, nullptr, &question, &opener, &sink});
        root->mainWindow().show();
        ASSERT_TRUE(root->model().appDocuments().createNewAppDocumentSplashScreen({3, model::ClassicPortrait, true}));
        // US Letter turned on its side.
        root->model().globals().getDocumentValue().insert(doc::width, 792.0f);
        root->model().globals().getDocumentValue().insert(doc::height, 612.0f);
        // The sizes were written straight into the document's values, so the page info is brought
        // up to date before the checks that the tests rely on.
        root->model().output().updatePageInfoArray();
        ASSERT_EQ(root->model().output().pageCount(), 3);
        ASSERT_EQ(printing().documentPageSizeForPrinting(), QSizeF(792, 612));
    }
    void TearDown() override
    {
        // A run still drawing ends with the program.
        root.reset();
    }

    app::PrintController &printing() { return root->printController(); }
    exporting::OutputExport &run() { return root->controllers().outputExport(); }
    // The name is derived from the current document at each call, so this is the path a print of
    // that document writes to, whether or not the file exists yet.
    QString temporaryPdf() const
    {
        return QDir(root->workingFolder().path())
            .filePath(exporting::OutputExport::fileNameForPrint(model::appDocumentsCurrentName()));
    }

    // Chooses File > Print… and waits until the print dialog opens or the print ends
    // without it; true when the dialog opened.
    bool printAndWait()
    {
        // Both spies exist before the command runs, so a signal sent during the call is not
        // missed.
        QSignalSpy shown(&printing(), &app::PrintController::printDialogShown);
        QSignalSpy ended(&printing(), &app::PrintController::printEndedWithoutDialog);
        EXPECT_TRUE(root->menu().run(MenuTag::Print));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty() || !ended.isEmpty(); }, 120000));
        EXPECT_FALSE(run().isOutputInProgress());
        // If both signals came, the result is false, so a print that opened the dialog and also
        // reported an end without it does not count as success.
        return !shown.isEmpty() && ended.isEmpty();
    }

    QTemporaryDir dir;
    vellora::testing::FakeUserInteraction user;
    vellora::testing::FakeDocumentDialogs dialogs;
    vellora::testing::FakeExistingFileQuestion question;
    vellora::testing::RecordingFileOpener opener;
    FakePrintSink sink;
    std::unique_ptr<app::CompositionRoot> root;
};

TEST(PrintPaper, FollowsThePageSize)
{
    // The square page fits no standard paper and stays Custom, and with equal sides it counts as
    // portrait. 842 by 595 is A4 rounded to whole points, and is still recognised as A4.
    const struct
    {
        QSizeF page;
        QPageLayout::Orientation orientation;
        QPageSize::PageSizeId paper;
    } cases[] = {
        {{792, 612}, QPageLayout::Landscape, QPageSize::Letter},
        {{612, 792}, QPageLayout::Portrait, QPageSize::Letter},
        {{500, 500}, QPageLayout::Portrait, QPageSize::Custom},
        {{842, 595}, QPageLayout::Landscape, QPageSize::A4},
    };
    for (const auto &c : cases) {
        const QPageLayout layout = app::printPageLayoutFor(c.page);
        ASSERT_TRUE(layout.isValid()) << c.page.width() << "x" << c.page.height();
        EXPECT_EQ(layout.orientation(), c.orientation) << c.page.width() << "x" << c.page.height();
        EXPECT_EQ(layout.pageSize().id(), c.paper) << c.page.width() << "x" << c.page.height();
        // The full rectangle follows the orientation, so a 792 by 612 page must come back that way
        // round and not as upright Letter, 612 by 792.
        EXPECT_EQ(layout.fullRect(QPageLayout::Point).size(), c.page);
        EXPECT_EQ(layout.margins(), QMarginsF());
    }
    // A page without width gives an invalid layout, which a caller can test for.
    EXPECT_FALSE(app::printPageLayoutFor(QSizeF(0, 612)).isValid());
}

TEST_F(Print, EveryPageIsDrawnWhateverTheExportRangeThenTheDialogOffersLandscapePaper)
{
    // Narrows the export range to the single page at index 1. All three pages must still be drawn,
    // as the labels below show.
    run().setExportPagesType(1);
    run().setExportFromPageIndex(1);
    run().setExportToPageIndex(1);
    QStringList labels;
    // The label is read at the moment each page is reported, which records both the wording and
    // the order. The sheet is tested first because it exists only while a print is being rendered.
    QObject::connect(&run(), &exporting::OutputExport::printPageDrawn, [&] {
        if (printing().progressSheet())
            labels << printing().progressSheet()->label()->text();
    });

    ASSERT_TRUE(printAndWait());
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Processing page 1 of 3"), QStringLiteral("Processing page 2 of 3"),
                                   QStringLiteral("Processing page 3 of 3")}));
    EXPECT_EQ(printing().progressSheet(), nullptr);
    EXPECT_EQ(vellora::testing::textpdf::pageSizes(temporaryPdf()), kThreeLandscapePages);

    const QPrinter &printer = *printing().printer();
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer.pageLayout().fullRect(QPageLayout::Point).size(), QSizeF(792, 612));
    // The dialog counts pages from 1, while the render's signal counts them from 0.
    EXPECT_EQ(printing().printDialog()->minPage(), 1);
    EXPECT_EQ(printing().printDialog()->maxPage(), 3);
    EXPECT_TRUE(printing().printDialog()->isVisible());
    EXPECT_EQ(user.count(Beep::Beep), 0);

    // Accepted: the PDF itself goes to the sink, nothing is drawn again.
    printing().printDialog()->accept();
    ASSERT_EQ(sink.jobs.size(), 1);
    EXPECT_EQ(sink.jobs[0].pdfPath, temporaryPdf());
    EXPECT_EQ(sink.pageSizesSent[0], kThreeLandscapePages);
    EXPECT_EQ(user.count(Beep::ModalAlert), 0);
}

// The main window's Print button, beside Export: there while a document is open, and a
// click prints as File > Print… does.
TEST_F(Print, ThePrintButtonBesideExportPrintsAsTheMenuItemDoesAndHidesWithoutADocument)
{
    app::MainWindow &window = root->mainWindow();
    QPushButton *exportButton = root->outputSettings().exportButton();
    QPushButton *button = root->outputSettings().printButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Print"));
    // The positions compared below are meaningful only once the window is laid out on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->y(), exportButton->y());
    EXPECT_GT(button->x(), exportButton->x());

    QSignalSpy shown(&printing(), &app::PrintController::printDialogShown);
    // A mouse event at the button is used, so the button has to be visible and enabled for the
    // print to start.
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 120000));
    EXPECT_EQ(vellora::testing::textpdf::pageSizes(temporaryPdf()), kThreeLandscapePages);
    printing().printDialog()->accept();
    ASSERT_EQ(sink.jobs.size(), 1);
    EXPECT_EQ(sink.jobs[0].pdfPath, temporaryPdf());

    model::AppDocuments &documents = root->model().appDocuments();
    // Queued before closing, so that the fake has its answer ready if the document asks about
    // unsaved changes.
    dialogs.saveChangesAnswers.enqueue(model::SaveChangesAnswer::DontSave);
    documents.closeDocumentMenuAction();
    ASSERT_FALSE(documents.atLeastOneDocumentIsOpen());
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(exportButton->isVisible());
    ASSERT_TRUE(documents.createNewAppDocumentSplashScreen({1, 0, true}));
    EXPECT_TRUE(button->isVisible());
}

TEST_F(Print, CancelWhileTheLastPageIsDrawnClosesTheSheetAndPrintsNothing)
{
    // Pages are numbered from 0, so with three pages the click comes at page 2. No further page
    // follows at which the cancel could be noticed, so the run has to look for it after the last
    // one too. The connection is kept so that it can be removed later.
    const QMetaObject::Connection cancel =
        QObject::connect(&run(), &exporting::OutputExport::printPageDrawn, [&](int page, int count) {
            if (page == count - 1 && printing().progressSheet())
                QTest::mouseClick(printing().progressSheet()->cancelButton(), Qt::LeftButton);
        });
    EXPECT_FALSE(printAndWait());
    EXPECT_EQ(printing().printDialog(), nullptr);
    EXPECT_EQ(printing().progressSheet(), nullptr);
    EXPECT_TRUE(sink.jobs.isEmpty());
    EXPECT_EQ(user.count(Beep::Beep), 0) << "a cancel is not a failure";

    // The next print starts afresh.
    QObject::disconnect(cancel);
    // This would be cancelled as well if the handler above were still connected.
    EXPECT_TRUE(printAndWait());
}

TEST_F(Print, AFailedRenderNeverSendsTheTemporaryPdfOfAnEarlierPrint)
{
    // What an earlier print left: five small pages.
    ASSERT_TRUE(QDir().mkpath(root->workingFolder().path()));
    // Five pages of 100 by 100 cannot be mistaken for the three landscape pages of this document,
    // so a leftover file would show up in what the sink records.
    ASSERT_TRUE(vellora::testing::writeTestPdf(temporaryPdf(), std::vector<QSizeF>(5, QSizeF(100, 100))));
    // A page size no PDF can have: the render cannot open its file.
    root->model().globals().getDocumentValue().insert(doc::width, 0.0f);

    EXPECT_FALSE(printAndWait());
    EXPECT_EQ(printing().printDialog(), nullptr);
    EXPECT_TRUE(sink.jobs.isEmpty());
    // A failure beeps once, unlike a cancel, which stays silent.
    EXPECT_EQ(user.count(Beep::Beep), 1);
    // The earlier file must be gone even though the failed render put nothing in its place.
    EXPECT_FALSE(QFile::exists(temporaryPdf()));

    // Once it can be drawn, what is sent is this render's PDF.
    root->model().globals().getDocumentValue().insert(doc::width, 792.0f);
    ASSERT_TRUE(printAndWait());
    // From here the render succeeds and only the sink refuses. Its error text has to arrive as the
    // informative part of the alert below.
    sink.accept = false;
    printing().printDialog()->accept();
    ASSERT_EQ(sink.jobs.size(), 1);
    EXPECT_EQ(sink.pageSizesSent[0], kThreeLandscapePages);
    // A job the sink refuses is told.
    const auto *alert = user.last(Beep::ModalAlert);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message, QStringLiteral("The document could not be printed."));
    EXPECT_EQ(alert->informative, QStringLiteral("The printer is out of paper."));
}

TEST_F(Print, PrintToFileWritesTheChosenPagesOfThePageSize)
{
    ASSERT_TRUE(printAndWait());
    // This is the controller's own printer, set up by the print just made, so the changes below
    // are added to its page layout and document name.
    QPrinter &printer = *printing().printer();
    const QString file = dir.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(file);
    printer.setPrintRange(QPrinter::PageRange);
    // The range counts from 1 and includes both ends, so 2-3 gives the two pages expected below.
    printer.setPageRanges(QPageRanges::fromString(QStringLiteral("2-3")));

    const app::PrintJob job = app::printJobFor(printer, temporaryPdf(), printer.docName());
    EXPECT_EQ(job.outputFile, file);
    QString error;
    // This is the real sink. With an output file set, it has written the chosen pages there by the
    // time it returns.
    ASSERT_TRUE(app::CupsPrintSink().send(job, &error)) << error.toStdString();
    EXPECT_EQ(vellora::testing::textpdf::pageSizes(file), QList<QSizeF>(2, QSizeF(792, 612)));
    // The title matches the document name handed to the job, so the name survives into the written
    // file.
    EXPECT_EQ(FakePrintSink::title(file), QStringLiteral("Untitled-1"));
}

} // namespace
