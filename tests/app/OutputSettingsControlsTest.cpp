/*
 * Checks the output settings controls: how stored options become a summary line and widget states,
 * and how clicks and typing are stored again. The fixture builds the controls in a shown window on
 * top of the export fixture's model and user double. Tests write settings through globals() and
 * load them, or operate the widgets, then compare widgets, stored settings and emitted signals.
 * Most of the option widgets are worked on with the popover open, since its opening and closing
 * have effects of their own: closing can end encryption, and reopening fits the size to the output
 * type.
 */
#include "support/ExportFixture.h"

#include "app/OutputSettingsControls.h"
#include "controls/NumericField.h"
#include "controls/Popover.h"
#include "controls/SymbolButton.h"
#include "model/Globals.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

namespace vellora::testing {
namespace {

namespace out = model::schema::output;
using app::OutputOptions;
using app::OutputSettingsControls;

// The summary names only what applies to the format. JPEG tells its quality and not its
// compression, TIFF the reverse, and PNG neither, although the cases set both values for each. An
// unknown output type gives an empty text rather than a guess.
TEST(OutputFormatSummary, TellsTheOptionsOfEachOutputType)
{
    struct Case
    {
        OutputOptions options;
        const char *expected;
    };
    auto pdf = [](int type, int dpi, int quality, bool encrypt) {
        OutputOptions o;
        o.outputType = type;
        o.pdfResolution = dpi;
        o.pdfQuality = quality;
        o.encrypt = encrypt;
        return o;
    };
    // Output type and resolution are fixed, so the cases differ only in format, quality,
    // compression and colour model.
    auto images = [](int format, int quality, int compression, int color) {
        OutputOptions o;
        o.outputType = 2;
        o.imagesFormat = format;
        o.imagesResolution = 300;
        o.imagesQuality = quality;
        o.imagesCompression = compression;
        o.imagesColorModel = color;
        return o;
    };
    OutputOptions unknownType;
    unknownType.outputType = 7;
    const Case cases[] = {
        {OutputOptions(), "72 dpi, medium quality"},
        {pdf(1, 300, 3, true), "300 dpi, best quality, encrypted"},
        {pdf(0, 150, 9, false), "150 dpi"}, // an unknown quality says nothing
        {images(0, 0, 2, 0), "JPEG, 300 dpi, low, gray"},
        {images(1, 3, 1, 2), "TIFF, 300 dpi, LZW, CMYK"},
        {images(1, 3, 0, 1), "TIFF, 300 dpi, RGB"},
        {images(2, 3, 2, 1), "PNG, 300 dpi, RGB"},
        {unknownType, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(app::outputFormatShortSummary(c.options), QString::fromUtf8(c.expected)) << c.expected;
}

// Owns a shown window with the controls in it, built anew for each test. The helpers work the
// widgets as a user would, so that the controls' own handlers run.
class OutputSettingsControlsTest : public ExportTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the controls are built on its model and user.
        ExportTest::SetUp();
        m_window = std::make_unique<QWidget>();
        m_controls = new OutputSettingsControls(model(), user(), m_window.get());
        m_window->show();
        // Simulated clicks and focus need a window that is really on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void TearDown() override
    {
        // Deleting the window deletes the controls in it, while the model they refer to is still
        // there.
        m_window.reset();
        ExportTest::TearDown();
    }
    OutputSettingsControls &controls() { return *m_controls; }
    // The button toggles, so this must be called with the popover closed; a second call would
    // close it and fail the check.
    void openPopover()
    {
        QTest::mouseClick(controls().outputFormatButton(), Qt::LeftButton);
        ASSERT_TRUE(controls().outputFormatPopover()->isShown());
    }
    // setCurrentIndex alone does not emit activated, which Qt keeps for choices made by the user.
    // It is emitted by hand here, so that the change arrives as such a choice.
    void choose(QComboBox *popUp, int index)
    {
        popUp->setCurrentIndex(index);
        Q_EMIT popUp->activated(index);
    }
    // Single items can be disabled only in a QStandardItemModel; with another model the answer is
    // false.
    bool colorItemEnabled(int item)
    {
        auto *items = qobject_cast<QStandardItemModel *>(controls().colorModelPopUp()->model());
        return items && items->item(item)->isEnabled();
    }

private:
    std::unique_ptr<QWidget> m_window;
    // Owned by the window as its parent, so it is valid only until TearDown resets the window.
    OutputSettingsControls *m_controls = nullptr;
};

// Filling the widgets must not be taken for editing, or merely loading a document would mark its
// settings as changed.
TEST_F(OutputSettingsControlsTest, LoadingShowsTheStoredOptionsAndEditsNothing)
{
    globals().set(out::outputType, model::OutputType::PdfPerPage);
    globals().set(out::pdfResolution, 300);
    globals().set(out::encrypt, true);
    globals().set(out::pdfPassword, QStringLiteral("secret"));
    globals().set(out::pdfShowPassword, false);
    // Cleared after the setup writes, so a flag found later can only come from loading.
    globals().clearSettingsChanged();

    controls().loadOutputControlsForAppDocument();
    EXPECT_FALSE(globals().settingsChanged());
    EXPECT_EQ(controls().outputTypePopUp()->currentIndex(), 1);
    EXPECT_EQ(controls().pdfResolutionField()->value(), 300);
    EXPECT_EQ(controls().summaryField()->text(), QStringLiteral("300 dpi, medium quality, encrypted"));
    EXPECT_TRUE(controls().passwordField()->isEnabled());
    EXPECT_EQ(controls().passwordField()->text(), QStringLiteral("secret"));
    EXPECT_TRUE(controls().plainPasswordField()->isHidden());
    EXPECT_TRUE(controls().pdfFileNameField()->isHidden()); // one PDF per page: names are composed
    EXPECT_EQ(controls().fileNameLabelTitle(), QStringLiteral("File Names"));
}

// The position in the pop-up is not the stored value: position 3 stores type 2. The signal carries
// the stored type, so a receiver must not use it as a pop-up index.
TEST_F(OutputSettingsControlsTest, OneImageFilePerPageStoresTwoAndShowsTheImageOptions)
{
    openPopover();
    QSignalSpy typeChanged(&controls(), &OutputSettingsControls::outputTypeChanged);
    choose(controls().outputTypePopUp(), 3);
    EXPECT_EQ(globals().get(out::outputType), model::OutputType::ImagePerPage);
    // Page 0 of the stack holds the PDF options, page 1 the image options.
    EXPECT_EQ(controls().optionTabs()->currentIndex(), 1);
    EXPECT_EQ(controls().popoverTitle()->text(), QStringLiteral("Image File Settings"));
    EXPECT_EQ(controls().settingsLabel()->text(), QStringLiteral("Image Settings"));
    EXPECT_TRUE(controls().pdfFileNameField()->isHidden());
    EXPECT_EQ(controls().summaryField()->text(), QStringLiteral("JPEG, 72 dpi, medium, RGB"));
    ASSERT_EQ(typeChanged.size(), 1);
    EXPECT_EQ(typeChanged.at(0).at(0).toInt(), 2);

    choose(controls().outputTypePopUp(), 0);
    EXPECT_EQ(globals().get(out::outputType), model::OutputType::SinglePdf);
    EXPECT_EQ(controls().optionTabs()->currentIndex(), 0);
    EXPECT_FALSE(controls().pdfFileNameField()->isHidden());
}

// One pop-up serves two settings: for TIFF it holds the compression, for JPEG the quality. A
// choice made under one format must leave the other's stored value alone.
TEST_F(OutputSettingsControlsTest, FormatsKeepTheirOwnQualityAndColourModel)
{
    choose(controls().outputTypePopUp(), 3);
    openPopover();
    QTest::mouseClick(controls().formatSegment(1), Qt::LeftButton); // TIFF
    EXPECT_TRUE(colorItemEnabled(2));
    choose(controls().colorModelPopUp(), 2);
    // Under TIFF position 1 is LZW, so the compression is stored and the quality keeps its
    // default, medium.
    choose(controls().imageQualityPopUp(), 1);
    EXPECT_EQ(globals().get(out::imagesCompressionType), model::ImagesCompression::Lzw);
    EXPECT_EQ(globals().get(out::imagesQualityType), model::ImageQuality::Medium);
    EXPECT_EQ(controls().summaryField()->text(), QStringLiteral("TIFF, 72 dpi, LZW, CMYK"));

    // JPEG has no CMYK: the colour model falls back to RGB.
    QTest::mouseClick(controls().formatSegment(0), Qt::LeftButton);
    EXPECT_EQ(globals().get(out::imagesFormat), model::ImagesFormat::Jpeg);
    EXPECT_EQ(globals().get(out::imagesColorModelType), model::ImagesColorModel::Rgb);
    EXPECT_EQ(controls().colorModelPopUp()->currentIndex(), 1);
    EXPECT_FALSE(colorItemEnabled(2));
    // The same pop-up now sets the quality, and the LZW chosen for TIFF stays stored.
    choose(controls().imageQualityPopUp(), 3);
    EXPECT_EQ(globals().get(out::imagesQualityType), model::ImageQuality::Best);
    EXPECT_EQ(globals().get(out::imagesCompressionType), model::ImagesCompression::Lzw);

    // PNG takes no quality, but keeps the stored one for JPEG.
    QTest::mouseClick(controls().formatSegment(2), Qt::LeftButton);
    EXPECT_FALSE(controls().imageQualityPopUp()->isEnabled());
    EXPECT_EQ(globals().get(out::imagesQualityType), model::ImageQuality::Best);
    EXPECT_EQ(controls().summaryField()->text(), QStringLiteral("PNG, 72 dpi, RGB"));
    QTest::mouseClick(controls().formatSegment(0), Qt::LeftButton);
    // Position 3 comes back from the stored quality, which the visit to PNG left as it was.
    EXPECT_EQ(controls().imageQualityPopUp()->currentIndex(), 3);
}

// The name is stored key by key. Typing "a/b" after "Proofs" stores "Proofsa", refuses the slash
// with one beep and one alert, and goes on to "Proofsab".
TEST_F(OutputSettingsControlsTest, ThePdfNameRefusesASlashAndIsNeverEmpty)
{
    globals().set(out::pdfSingleFileName, QStringLiteral("Proofs"));
    controls().loadOutputControlsForAppDocument();
    openPopover();
    QLineEdit *name = controls().pdfFileNameField();
    name->setFocus();
    // Puts the cursor behind the stored name without selecting it, so that typing appends.
    name->end(false);
    QTest::keyClicks(name, QStringLiteral("a/b"));
    EXPECT_EQ(user().count(FakeUserInteraction::Kind::Beep), 1);
    ASSERT_EQ(user().count(FakeUserInteraction::Kind::ModalAlert), 1);
    EXPECT_EQ(user().last(FakeUserInteraction::Kind::ModalAlert)->message,
              QStringLiteral("You cannot use the character '/'."));
    // The "a" before the slash was kept, the slash was not.
    EXPECT_EQ(globals().get(out::pdfSingleFileName), QStringLiteral("Proofsab"));
    EXPECT_EQ(name->text(), QStringLiteral("Proofsab"));

    name->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);
    // Emptying the field puts the default name into both the setting and the field at once,
    // without waiting for editing to end.
    EXPECT_EQ(globals().get(out::pdfSingleFileName), QStringLiteral("Untitled"));
    EXPECT_EQ(name->text(), QStringLiteral("Untitled"));
    EXPECT_TRUE(controls().outputFormatPopover()->isShown()); // the alert did not close it
}

// An empty password is allowed while the popover is open, since the box is ticked before anything
// is typed. Closing settles it: without a password the setting, the box and the field all go back
// to off.
TEST_F(OutputSettingsControlsTest, EncryptionWithoutAPasswordEndsWhenThePopoverCloses)
{
    openPopover();
    QTest::mouseClick(controls().encryptBox(), Qt::LeftButton);
    EXPECT_TRUE(globals().get(out::encrypt));
    EXPECT_TRUE(controls().passwordField()->isEnabled());
    EXPECT_FALSE(controls().plainPasswordField()->isHidden()); // "Show" is on by default
    // Closes by Escape here and by the button further down, so both ways out are covered.
    QTest::keyClick(controls().outputFormatPopover(), Qt::Key_Escape);
    EXPECT_FALSE(controls().outputFormatPopover()->isShown());
    EXPECT_FALSE(globals().get(out::encrypt));
    EXPECT_FALSE(controls().encryptBox()->isChecked());
    EXPECT_FALSE(controls().passwordField()->isEnabled());

    // With a password, typed in either field, it stays on.
    openPopover();
    QTest::mouseClick(controls().encryptBox(), Qt::LeftButton);
    QTest::keyClicks(controls().plainPasswordField(), QStringLiteral("pw"));
    // Text typed in the plain field is mirrored in the masked one, so either can be shown at any
    // time.
    EXPECT_EQ(controls().passwordField()->text(), QStringLiteral("pw"));
    QTest::mouseClick(controls().outputFormatButton(), Qt::LeftButton);
    EXPECT_FALSE(controls().outputFormatPopover()->isShown());
    EXPECT_TRUE(globals().get(out::encrypt));
    EXPECT_EQ(globals().get(out::pdfPassword), QStringLiteral("pw"));
    EXPECT_EQ(controls().summaryField()->text(), QStringLiteral("72 dpi, medium quality, encrypted"));
}

// The popover must not stay open once the controls it belongs to are hidden.
TEST_F(OutputSettingsControlsTest, HidingTheControlsClosesThePopover)
{
    openPopover();
    controls().hide();
    EXPECT_FALSE(controls().outputFormatPopover()->isShown());
}

// The click is seen from outside as a signal, emitted once; opening the export window is left to
// whoever receives it.
TEST_F(OutputSettingsControlsTest, TheExportButtonAsksForTheExportWindow)
{
    QSignalSpy requested(&controls(), &OutputSettingsControls::exportRequested);
    QTest::mouseClick(controls().exportButton(), Qt::LeftButton);
    EXPECT_EQ(requested.size(), 1);
}

TEST_F(OutputSettingsControlsTest, ATypedResolutionIsStoredAndSummarisedWhenEditingEnds)
{
    openPopover();
    controls::NumericField *field = controls().pdfResolutionField();
    // Replaces the whole text and ends editing with Return. With an empty text nothing is typed,
    // so Return meets an empty field.
    const auto type = [field](const QString &text) {
        field->setFocus();
        field->lineEdit()->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    };
    type(QStringLiteral("150"));
    EXPECT_EQ(globals().get(out::pdfResolution), 150);
    EXPECT_TRUE(controls().summaryField()->text().startsWith(QStringLiteral("150 dpi")));

    // Created after the first entry, so it counts only the refusal of the empty one, which brings
    // back 150 and leaves the stored value alone.
    QSignalSpy refused(field, &controls::NumericField::refused);
    type(QString());
    EXPECT_EQ(refused.size(), 1);
    EXPECT_EQ(field->lineEdit()->text(), QStringLiteral("150"));
    EXPECT_EQ(globals().get(out::pdfResolution), 150);
}

// The size can go stale while the popover is closed, either by a choice in the pop-up or by
// loading a document. Both ways are tried, one towards fewer rows and one towards more.
TEST_F(OutputSettingsControlsTest, TheOptionsOpenAtTheSizeOfTheTypeChosenOrLoadedWhileClosed)
{
    const controls::Popover *popover = controls().outputFormatPopover();
    const auto reopen = [this] {
        openPopover();
        // Layout requests are posted events, so they must run before the size is compared with the
        // hint.
        QApplication::processEvents();
    };
    // PDF options shown, then one image per page chosen while they are closed: no room
    // is left for the PDF rows.
    reopen();
    controls().toggleOutputFormatPopover();
    choose(controls().outputTypePopUp(), 3);
    reopen();
    EXPECT_EQ(popover->size(), popover->sizeHint());
    controls().toggleOutputFormatPopover();

    // A document of one PDF loads while they are closed: the popover opens at the size
    // of the PDF rows, where it was placed, and every row fits.
    globals().set(out::outputType, model::OutputType::SinglePdf);
    controls().loadOutputControlsForAppDocument();
    reopen();
    EXPECT_EQ(popover->size(), popover->sizeHint());
    for (const QWidget *row : std::initializer_list<const QWidget *>{
             controls().pdfFileNameField(), controls().authorField(), controls().encryptBox()}) {
        // The row's rectangle in the popover's coordinates, as its own position is relative to its
        // direct parent.
        const QRect shown(row->mapTo(popover, QPoint(0, 0)), row->size());
        EXPECT_TRUE(popover->rect().contains(shown)) << row->objectName().toStdString();
        // A row squeezed by a popover that is too small could still lie inside it, so its height
        // is checked as well.
        EXPECT_GE(row->height(), row->minimumSizeHint().height()) << row->objectName().toStdString();
    }

    // The button that opens them is the panel's one bordered symbol button.
    EXPECT_EQ(controls().outputFormatButton()->look().borderWidth, 2);
}

} // namespace
} // namespace vellora::testing
