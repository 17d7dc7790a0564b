/*
 * Drives a file names panel inside an export fixture and checks it from three sides: the widgets,
 * the stored naming settings and the files an export leaves on disk. Tests pick an output type
 * first, because it decides whether the naming controls are enabled and which extension the
 * example carries. Edits then go through the widgets as a user would make them and are read back
 * from the settings store, while one test writes the store directly and expects the panel to
 * follow. All of it shares one panel per test, built on the fixture's root().
 */
#include "app/FileNamesPanel.h"

#include "support/CraftedPictures.h"
#include "support/ExportFixture.h"

#include "export/OutputExport.h"
#include "model/FileListEntry.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/FileNamingKeys.h"
#include "model/keys/PicturesKeys.h"
#include "model/keys/PreferencesKeys.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vellora;
using model::ImagesFormat;
using model::OutputType;
namespace f = model::keys::fileNaming;

namespace {

class FileNamesPanelTest : public vellora::testing::ExportTest
{
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        panel = std::make_unique<app::FileNamesPanel>(root(), nullptr);
        panel->show();
    }
    void TearDown() override
    {
        // The panel goes before the base fixture is torn down, so it never outlives what root()
        // gave it.
        panel.reset();
        ExportTest::TearDown();
    }

    // The format is stored before the type, so a switch to one image per page already finds its
    // format in place. Callers leave the default where the type does not use an image format.
    void setOutput(OutputType type, ImagesFormat format = ImagesFormat::Jpeg)
    {
        globals().set(model::schema::output::imagesFormat, format);
        globals().set(model::schema::output::outputType, type);
    }
    // Chooses a component in a slot's pop-up as the user does.
    void choose(int slot, int componentType)
    {
        QComboBox *popUp = panel->componentPopUp(slot);
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the
        // signal is emitted by hand afterwards. The component type doubles as the index, which
        // holds only while the pop-up lists its entries in the order of those values.
        popUp->setCurrentIndex(componentType);
        Q_EMIT popUp->activated(componentType);
    }
    // Selecting everything makes the first key replace the old text. An empty text sends no key at
    // all and leaves the field as it was, so this helper cannot clear a field.
    void type(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    // Asks whether the widget is hidden relative to the panel, so the answer does not depend on
    // the panel itself being on screen.
    bool shown(QWidget *widget) const { return widget->isVisibleTo(panel.get()); }

    std::unique_ptr<app::FileNamesPanel> panel;
};

} // namespace

TEST_F(FileNamesPanelTest, ExampleAndSummaryFollowTheOutputType)
{
    globals().set(model::schema::output::pdfSingleFileName, QStringLiteral("Contact Sheet"));
    const QString name = appDocuments().currentAppDocumentName();
    // The untouched slots give the document name, "_" and a serial number of three digits, hence
    // "_001". The single PDF still shows that example, but its summary uses the stored file name.
    // Printing writes no file, so its example has no extension and its summary is empty.
    const struct
    {
        OutputType type;
        ImagesFormat format;
        QString example;
        QString summary;
        bool enabled;
    } cases[] = {
        {OutputType::SinglePdf, ImagesFormat::Jpeg, name + QStringLiteral("_001.pdf"),
         QStringLiteral("Contact Sheet.pdf"), false},
        {OutputType::PdfPerPage, ImagesFormat::Jpeg, name + QStringLiteral("_001.pdf"),
         QStringLiteral("[Document]_[Serial].pdf"), true},
        {OutputType::ImagePerPage, ImagesFormat::Jpeg, name + QStringLiteral("_001.jpg"),
         QStringLiteral("[Document]_[Serial].jpg"), true},
        {OutputType::ImagePerPage, ImagesFormat::Tiff, name + QStringLiteral("_001.tiff"),
         QStringLiteral("[Document]_[Serial].tiff"), true},
        {OutputType::ImagePerPage, ImagesFormat::Png, name + QStringLiteral("_001.png"),
         QStringLiteral("[Document]_[Serial].png"), true},
        {OutputType::Printing, ImagesFormat::Jpeg, name + QStringLiteral("_001"), QString(), false},
    };
    QSignalSpy summaries(panel.get(), &app::FileNamesPanel::summaryChanged);
    for (const auto &c : cases) {
        SCOPED_TRACE(model::toInt(c.type) * 10 + model::toInt(c.format));
        setOutput(c.type, c.format);
        EXPECT_EQ(panel->exampleText(), c.example);
        EXPECT_EQ(panel->summaryText(), c.summary);
        EXPECT_EQ(panel->fileNamingControlsEnabled(), c.enabled);
        for (int slot = 0; slot < app::FileNamesPanel::visibleSlots; ++slot)
            EXPECT_EQ(panel->componentPopUp(slot)->isEnabled(), c.enabled);
        // The document name's panel shows only while the components name files.
        EXPECT_EQ(shown(panel->componentPanelView(0)), c.enabled);
    }
    // The six rows have six different summaries, yet only a lower bound is checked, since
    // setOutput stores two settings per row and the exact number of signals is left open. The last
    // signal must carry the empty summary of the printing row.
    EXPECT_GE(summaries.count(), 4);
    EXPECT_EQ(summaries.constLast().at(0).toString(), QString());
    // The serial counters were reset for the example, not advanced.
    EXPECT_EQ(fileNaming().serialCounter(2), 1);
}

TEST_F(FileNamesPanelTest, EachComponentShowsItsControlsAndWritesThemBack)
{
    setOutput(OutputType::PdfPerPage);
    const QString name = appDocuments().currentAppDocumentName();
    EXPECT_EQ(panel->panelInfoText(0), name);
    EXPECT_EQ(panel->customTextField(1)->text(), QStringLiteral("_"));

    // Page sequence: leading zeros only; the same slot as a serial number: all of it.
    choose(2, exporting::ComponentPageSequence);
    // Reading the store instead of the pop-up proves that the choice was written back.
    EXPECT_EQ(fileNaming().getGlobal(f::componentType, 2).toInt(), int(exporting::ComponentPageSequence));
    EXPECT_TRUE(shown(panel->leadingZerosField(2)));
    EXPECT_FALSE(shown(panel->startField(2)));
    EXPECT_FALSE(shown(panel->serialFormatPopUp(2)));
    choose(2, exporting::ComponentSerialNumber);
    EXPECT_TRUE(shown(panel->startField(2)));
    EXPECT_TRUE(shown(panel->stepField(2)));
    EXPECT_TRUE(shown(panel->serialFormatPopUp(2)));

    // Fields: a value in range is stored and the example follows; out of range it is not.
    type(panel->startField(2), QStringLiteral("27"));
    type(panel->leadingZerosField(2), QStringLiteral("0"));
    // Letters count A to Z for 1 to 26, so the start of 27 typed above becomes AA. With leading
    // zeros at 0 nothing is put in front of it.
    panel->serialFormatPopUp(2)->setCurrentIndex(exporting::SerialUpperLetters);
    Q_EMIT panel->serialFormatPopUp(2)->activated(exporting::SerialUpperLetters);
    EXPECT_EQ(fileNaming().getGlobal(f::serialStart, 2).toInt(), 27);
    EXPECT_EQ(fileNaming().getGlobal(f::leadingZeros, 2).toInt(), 0);
    EXPECT_EQ(panel->exampleText(), name + QStringLiteral("_AA.pdf"));
    type(panel->stepField(2), QStringLiteral("0"));
    EXPECT_EQ(fileNaming().getGlobal(f::serialStep, 2).toInt(), 1);

    // A second serial slot counts from its own start.
    choose(3, exporting::ComponentSerialNumber);
    type(panel->startField(3), QStringLiteral("5"));
    // The zeros typed for slot 2 do not reach slot 3, which still pads to three digits: "_", then
    // AA, then 005.
    EXPECT_EQ(panel->exampleText(), name + QStringLiteral("_AA005.pdf"));

    // Custom text: the example follows every keystroke.
    panel->customTextField(1)->setFocus();
    panel->customTextField(1)->selectAll();
    QTest::keyClick(panel->customTextField(1), Qt::Key_Minus);
    EXPECT_EQ(panel->exampleText(), name + QStringLiteral("-AA005.pdf"));
    // The cursor stands behind the minus that replaced the selected "_", so this key appends and
    // the text becomes "-x".
    QTest::keyClick(panel->customTextField(1), Qt::Key_X);
    EXPECT_EQ(panel->exampleText(), name + QStringLiteral("-xAA005.pdf"));
    EXPECT_EQ(fileNaming().getGlobal(f::customText, 1).toString(), QStringLiteral("-x"));

    // Export folder without a destination; the user name by kind; the time with AM/PM.
    choose(4, exporting::ComponentExportFolder);
    EXPECT_EQ(panel->panelInfoText(4), QStringLiteral("[Folder]"));
    EXPECT_TRUE(panel->exampleText().endsWith(QStringLiteral("[Folder].pdf")));
    choose(4, exporting::ComponentUserName);
    EXPECT_EQ(panel->panelInfoText(4), QStringLiteral("ann"));
    panel->userNameKindButton(4, exporting::UserFullName)->click();
    EXPECT_EQ(fileNaming().getGlobal(f::userNameKind, 4).toInt(), int(exporting::UserFullName));
    EXPECT_EQ(panel->panelInfoText(4), QStringLiteral("Ann Lee"));
    choose(4, exporting::ComponentTime);
    // The pop-up's choice and the AM/PM button end up in one stored timeKind: choice 0 shows "02",
    // and with the button pressed it is stored as 1 and shows "02PM".
    panel->timePopUp(4)->setCurrentIndex(0);
    Q_EMIT panel->timePopUp(4)->activated(0);
    EXPECT_EQ(panel->panelInfoText(4), QStringLiteral("02"));
    panel->amPmButton(4)->click();
    EXPECT_EQ(fileNaming().getGlobal(f::timeKind, 4).toInt(), 1);
    EXPECT_EQ(panel->panelInfoText(4), QStringLiteral("02PM"));

    // Off hides the slot's panel and drops the component from the name.
    choose(4, exporting::ComponentOff);
    EXPECT_FALSE(shown(panel->componentPanelView(4)));
    EXPECT_EQ(panel->exampleText(), name + QStringLiteral("-xAA005.pdf"));
}

// The example is the name of the first file the export writes, whatever the components
// give: a name that leads out of the folder or hides the file is made safe, and an empty
// one is the document's name, in the example as in the folder.
TEST_F(FileNamesPanelTest, TheExampleIsTheNameTheExportWrites)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("out"));
    const QString picture = dir.filePath(QStringLiteral("a.png"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(vellora::testing::writeBytes(picture, vellora::testing::blackPng(40, 30)));
    globals().getPreferencesValue().insert(model::keys::preferences::destFolderPath, folder);
    // One picture on a grid of one by one gives a single page, so each export below writes exactly
    // one file. The page array is updated only after grid, file list and flag are set.
    globals().getDocumentValue().insert(model::keys::document::rowCount, 1);
    globals().getDocumentValue().insert(model::keys::document::columnCount, 1);
    globals().setFolderFileListValue({model::fileListEntry::create(picture)});
    globals().getPicturesValue().insert(model::keys::pictures::fileListCount, 1);
    globals().pageModelFlags().autoAddPagesRequested = true;
    output().updatePageInfoArray();
    ASSERT_EQ(output().pageCount(), 1);
    // The working folder lies beside the destination, not in it, so its contents cannot turn up in
    // the listing of written files.
    outputExport().setWorkingFolderPath(dir.filePath(QStringLiteral("work")));
    QDir().mkpath(outputExport().workingFolderPath());
    const QString document = appDocuments().currentAppDocumentName();

    // The custom text alone names the files.
    choose(0, exporting::ComponentCustomText);
    for (int slot = 1; slot < app::FileNamesPanel::visibleSlots; ++slot)
        choose(slot, exporting::ComponentOff);
    // Leading dots become underscores one by one, so ".." gives "__" and ".hidden" gives
    // "_hidden", while dots inside a name stay. A slash becomes a hyphen, and blank text counts as
    // empty.
    const struct
    {
        const char *text;
        QString written; // the file's name for one PDF per page
    } cases[] = {
        {"..", QStringLiteral("__.pdf")},
        {".", QStringLiteral("_.pdf")},
        {"", document + QStringLiteral(".pdf")},
        {"   ", document + QStringLiteral(".pdf")},
        {".hidden", QStringLiteral("_hidden.pdf")},
        {"a/b", QStringLiteral("a-b.pdf")},
        {"Trip .. 2024", QStringLiteral("Trip .. 2024.pdf")},
    };
    const auto exportWrites = [&] {
        // The folder is emptied before each run, otherwise a file from the previous case would be
        // listed too. Hidden files are included in the listing so that a name starting with a dot
        // would show up.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        EXPECT_TRUE(outputExport().startExportingButtonAction());
        // The wait keeps processing events while the export is in progress and gives up after two
        // minutes.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !outputExport().isOutputInProgress(); }, 120000));
        return QDir(folder).entryList(QDir::Files | QDir::Hidden);
    };
    for (const auto &c : cases) {
        // The format also selects the output type here: Png stands for one PDF per page, Jpeg for
        // one image per page.
        for (const ImagesFormat format : {ImagesFormat::Png, ImagesFormat::Jpeg}) {
            SCOPED_TRACE(std::string("\"") + c.text + "\" " + std::to_string(model::toInt(format)));
            setOutput(format == ImagesFormat::Png ? OutputType::PdfPerPage : OutputType::ImagePerPage, format);
            QLineEdit *field = panel->customTextField(0);
            // Typing a letter and deleting it empties the field through real edits, so the case
            // with empty text also reaches the store.
            type(field, QStringLiteral("x"));
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, QString::fromUtf8(c.text));
            ASSERT_EQ(fileNaming().getGlobal(f::customText, 0).toString(), QString::fromUtf8(c.text));
            // Chopping three characters removes "pdf" but keeps the dot, so "__.pdf" becomes
            // "__.jpg".
            const QString written =
                format == ImagesFormat::Png ? c.written : c.written.chopped(3) + QStringLiteral("jpg");
            EXPECT_EQ(panel->exampleText(), written);
            // Comparing whole lists checks the name and also that nothing else was written.
            EXPECT_EQ(exportWrites(), QStringList{panel->exampleText()});
        }
    }

    // The single PDF's name as the summary shows it is the name written too.
    setOutput(OutputType::SinglePdf);
    globals().set(model::schema::output::pdfSingleFileName, QStringLiteral(".."));
    EXPECT_EQ(panel->summaryText(), QStringLiteral("__.pdf"));
    EXPECT_EQ(exportWrites(), QStringList{panel->summaryText()});

    // The summary's pattern of one file per page follows the same rules.
    setOutput(OutputType::PdfPerPage);
    type(panel->customTextField(0), QStringLiteral(".."));
    EXPECT_EQ(panel->summaryText(), QStringLiteral("__.pdf"));
    // The other slots are already off, so no component is left and the summary falls back to the
    // document placeholder.
    choose(0, exporting::ComponentOff);
    EXPECT_EQ(panel->summaryText(), QStringLiteral("[Document].pdf"));
}

TEST_F(FileNamesPanelTest, SettingsChangedElsewhereReloadThePanel)
{
    setOutput(OutputType::PdfPerPage);
    // These writes bypass the panel's widgets, so the pop-ups and texts can only be right if the
    // panel reacts to the store. Date format 3 shows the year alone.
    fileNaming().setGlobal(int(exporting::ComponentDate), f::componentType, 1);
    fileNaming().setGlobal(3, f::dateFormat, 1);
    EXPECT_EQ(panel->componentPopUp(1)->currentIndex(), int(exporting::ComponentDate));
    EXPECT_EQ(panel->datePopUp(1)->currentIndex(), 3);
    EXPECT_EQ(panel->panelInfoText(1), QStringLiteral("2024"));
    EXPECT_TRUE(panel->exampleText().contains(QStringLiteral("2024")));
}
