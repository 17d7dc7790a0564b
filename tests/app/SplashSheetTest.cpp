/*
 * Drives the new-document sheet through its own controls and checks what reaches the preferences,
 * the open document and the empty state. The fixture builds the program on a temporary defaults
 * file with fake document dialogs, and hands each test a sheet that is already showing. Tests pick
 * from pop-ups, click templates or type into fields, then press Create or cancel. A choice is
 * checked at up to three stages: the text on the sheet, the stored preference, and the value in
 * the document created from it. Typed text is either committed with Return or left pending, since
 * Create must cope with both.
 */
#include "app/SplashSheet.h"
#include "app/CompositionRoot.h"
#include "app/DocumentButtonsBar.h"
#include "app/EmptyStateView.h"
#include "app/MainWindow.h"
#include "controls/NumericField.h"
#include "model/Captions.h"
#include "model/Document.h"
#include "model/PageSizes.h"
#include "model/Preferences.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentFileKeys.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "support/FakeDocumentDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

using namespace vellora;
namespace p = model::keys::preferences;
namespace d = model::keys::document;

namespace {

// The program as main() builds it, with the sheet on its main window, after start-up
// has shown the splash.
class SplashSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Just the document dialogs are overridden here, so that a save question is recorded in
        // the fake instead of waiting for an answer.
        app::PortOverrides ports;
        ports.documentDialogs = &dialogs;
        root = std::make_unique<app::CompositionRoot>(
            std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini"))), QString(), ports);
        model::ModelRoot &model = root->model();
        // The window hosts them once it is built; until then the test does.
        sheet = root->mainWindow().findChild<app::SplashSheet *>();
        // A sheet made here gets the main window as its parent, so Qt deletes it with the window
        // and the fixture never does.
        if (!sheet)
            sheet = new app::SplashSheet(model.appDocuments(), model.preferences(), model.globals().events(),
                                         &root->mainWindow());
        emptyState = root->mainWindow().findChild<app::EmptyStateView *>();
        if (!emptyState)
            emptyState = new app::EmptyStateView(model.appDocuments(), model.globals().events(), &root->mainWindow());
        root->mainWindow().show();
        // Start-up is finished with the window already shown, and the sheet is then waited for
        // because it may need the event loop to appear. If it does not, the fatal check ends the
        // set-up and the test body is not run.
        root->finishStartup();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isVisible(); }));
    }

    model::AppDocuments &documents() { return root->model().appDocuments(); }
    model::Preferences &preferences() { return root->model().preferences(); }
    // Reads the document itself, not the preferences the sheet writes, so a test can tell a kept
    // choice from one that was applied.
    QVariant documentValue(const QString &key) { return root->model().document().getGlobal(key); }

    template <typename W>
    W *child(const char *name)
    {
        // Looked up by both object name and type, so a control of the right name but another class
        // counts as missing. The name goes into the failure message because the template type
        // alone would not identify it.
        auto *widget = sheet->findChild<W *>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    void choose(const char *popUp, int index)
    {
        auto *combo = child<QComboBox>(popUp);
        // Setting the index from code changes the selection but does not emit activated, which Qt
        // keeps for choices made by the user. Emitting it by hand makes the call stand for a real
        // pick.
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }

    void clickTemplate(const char *name) { QTest::mouseClick(child<app::TemplateButton>(name), Qt::LeftButton); }

    // Types into a field and ends editing with Return.
    void type(const char *field, const QString &text, bool commit = true)
    {
        // Selecting the old text first makes the typed text replace it. Without the commit the
        // field keeps the focus and its edit is still pending.
        auto *numeric = child<controls::NumericField>(field);
        numeric->setFocus();
        numeric->selectAll();
        QTest::keyClicks(numeric, text);
        if (commit)
            QTest::keyClick(numeric, Qt::Key_Return);
    }

    QString fieldText(const char *field) { return child<controls::NumericField>(field)->text(); }
    float preference(const QString &key) { return preferences().getGlobal(key).toFloat(); }

    // A click made from code does not move the focus, so a pending edit is not ended by a focus
    // change before the sheet handles the button.
    void pressCreate() { child<QPushButton>("createButton")->click(); }

    // The order matters: members are destroyed in reverse, so the root goes before the fake
    // dialogs it points to and before the folder holding its defaults file.
    QTemporaryDir dir;
    vellora::testing::FakeDocumentDialogs dialogs;
    std::unique_ptr<app::CompositionRoot> root;
    app::SplashSheet *sheet = nullptr;
    app::EmptyStateView *emptyState = nullptr;
};

} // namespace

TEST_F(SplashSheetTest, TheCreateButtonAndTheAddDocumentButtonSayWhatTheyMake)
{
    EXPECT_EQ(child<QPushButton>("createButton")->text(), QStringLiteral("Create Document"));
    pressCreate();
    ASSERT_TRUE(documents().atLeastOneDocumentIsOpen());
    QToolButton *add = root->mainWindow().documentButtons()->addButton();
    EXPECT_TRUE(add->isVisible());
    EXPECT_EQ(add->toolTip(), QStringLiteral("New document…"));
}

TEST_F(SplashSheetTest, CreatesTheDocumentWithTheChosenSizeTemplateAndPages)
{
    // Window modality blocks the main window under the sheet without blocking other top-level
    // windows.
    EXPECT_TRUE(sheet->isModal());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(fieldText("splashScreenNumberOfPagesTextField"), QStringLiteral("1"));

    choose("splashScreenPageTypePopUp", 2); // A4 Letter
    clickTemplate("splashTemplateButtonClassicLandscape");
    // The template's orientation decides which A4 side is the width: 841.89 by 595.28 points lying
    // down, swapped back by the portrait template below.
    EXPECT_EQ(preference(p::splashScreenPageWidth), 841.8897632492034f);
    EXPECT_EQ(preference(p::splashScreenPageHeight), 595.2755901762043f);
    clickTemplate("splashTemplateButtonClassicPortrait");
    EXPECT_EQ(preference(p::splashScreenPageWidth), 595.2755901762043f);
    // The field rounds to three decimals, 595.27559 becoming 595.276, while the preference keeps
    // full float precision.
    EXPECT_EQ(fieldText("splashScreenPageWidthTextField"), QStringLiteral("595.276"));

    // This turns the page once more, so the document below must be 841.89 wide although the last
    // width checked was 595.28.
    clickTemplate("splashTemplateButtonMosaicLandscape");
    EXPECT_TRUE(child<app::TemplateButton>("splashTemplateButtonMosaicLandscape")->selectedTemplate());
    EXPECT_FALSE(child<app::TemplateButton>("splashTemplateButtonClassicPortrait")->selectedTemplate());
    type("splashScreenNumberOfPagesTextField", QStringLiteral("3"), false);
    pressCreate(); // the pages typed count without Return

    EXPECT_FALSE(documents().splashShown());
    EXPECT_FALSE(sheet->isVisible());
    ASSERT_EQ(documents().openDocumentCount(), 1);
    EXPECT_TRUE(documents().emptyStateHidden());
    EXPECT_EQ(documentValue(d::width).toFloat(), 841.8897632492034f);
    EXPECT_EQ(documentValue(d::height).toFloat(), 595.2755901762043f);
    EXPECT_EQ(documentValue(d::pageType).toInt(), 2);
    EXPECT_FALSE(documentValue(d::portrait).toBool());
    EXPECT_EQ(documentValue(d::rowCount).toInt(), 3);
    EXPECT_EQ(documentValue(d::columnCount).toInt(), 4);
    EXPECT_FALSE(root->model().captions().getGlobal(model::keys::captions::addCaptions).toBool());
    EXPECT_EQ(root->model().output().pageCount(), 3);

    // The next showing starts again at one page.
    documents().addAppDocumentButtonAction();
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(fieldText("splashScreenNumberOfPagesTextField"), QStringLiteral("1"));
}

TEST_F(SplashSheetTest, CustomChoicesSelectTheCustomTemplateOfTheOrientation)
{
    // Starting from a ready-made landscape template shows that picking an orientation by hand
    // moves the selection to the custom one, even where the orientation stays the same.
    clickTemplate("splashTemplateButtonClassicLandscape");
    choose("splashOrientationPopUp", 1);
    EXPECT_EQ(sheet->templateIndex(), model::CustomLandscape);
    choose("splashScreenLayoutPresetPopUp", 0); // 1 × 1
    choose("splashOrientationPopUp", 0);
    EXPECT_EQ(sheet->templateIndex(), model::CustomPortrait);
    EXPECT_LT(preference(p::splashScreenPageWidth), preference(p::splashScreenPageHeight));

    // The fall-back indexes of the preset pop-up separate its groups and cannot be chosen.
    auto *preset = child<QComboBox>("splashScreenLayoutPresetPopUp");
    for (int index : {5, 14, 21, 26})
        EXPECT_FALSE(preset->model()->flags(preset->model()->index(index, 0)).testFlag(Qt::ItemIsSelectable));

    // One light-grey frame with a caption strip under it.
    auto *button = child<app::TemplateButton>("splashTemplateButtonCustomPortrait");
    EXPECT_EQ(button->rows(), 1);
    EXPECT_EQ(button->columns(), 1);
    const QImage image = button->grab().toImage();
    // With a single column the middle of the button lies inside the frame, so one x serves all the
    // samples.
    const int x = button->width() / 2;
    // Taking off the 16-point inset and half the strip lands in its middle. For a button 120 high
    // the strip spans 98 to 104, the sample is at 101, and the edge sample five higher is at 96.
    const int stripY = button->height() - 16 - 3; // the strip is the 6 points above the inset
    EXPECT_EQ(QColor(image.pixel(x, button->height() / 3)).red(), 170);
    EXPECT_NEAR(QColor(image.pixel(x, stripY)).red(), 199, 1);
    EXPECT_EQ(QColor(image.pixel(x, stripY - 5)).red(), 0); // the frame's black edge above the gap

    child<QCheckBox>("splashAddTextCaptionsButton")->click(); // off
    EXPECT_FALSE(button->showCaptionFrames());
    const QImage withoutStrip = button->grab().toImage();
    // Without captions the frame reaches down over the strip's place, so the same pixel now has
    // the frame's grey of 170.
    EXPECT_EQ(QColor(withoutStrip.pixel(x, stripY)).red(), 170);

    pressCreate();
    EXPECT_EQ(documentValue(d::rowCount).toInt(), 1);
    EXPECT_EQ(documentValue(d::columnCount).toInt(), 1);
    EXPECT_TRUE(documentValue(d::portrait).toBool());
    EXPECT_FALSE(root->model().captions().getGlobal(model::keys::captions::addCaptions).toBool());
}

TEST_F(SplashSheetTest, TypedSizesTurnTheTypeCustomAndTinySidesGrowToTwoInches)
{
    choose("unitsPopUpSplashScreen", 2); // inches
    EXPECT_EQ(child<QLabel>("dimensionUnitsTextField1")->text(), QStringLiteral("in"));
    // Sizes are stored in points and shown in the chosen unit: 612 / 72 = 8.5.
    EXPECT_EQ(fieldText("splashScreenPageWidthTextField"), QStringLiteral("8.5"));

    type("splashScreenPageWidthTextField", QStringLiteral("1"));
    EXPECT_EQ(child<QComboBox>("splashScreenPageTypePopUp")->currentIndex(), model::kCustomPageType);
    EXPECT_EQ(preferences().getGlobal(p::splashScreenPageType).toInt(), model::kCustomPageType);
    // The height is left pending, so Create has to take it in before raising it. One inch is 72
    // points and half an inch 36, and both end at the minimum of 2 × 72 = 144.
    type("splashScreenPageHeightTextField", QStringLiteral("0.5"), false);
    pressCreate();

    EXPECT_EQ(preference(p::splashScreenPageWidth), 144.0f);
    EXPECT_EQ(preference(p::splashScreenPageHeight), 144.0f);
    EXPECT_EQ(documentValue(d::width).toFloat(), 144.0f);
    EXPECT_EQ(documentValue(d::height).toFloat(), 144.0f);
    EXPECT_EQ(documentValue(d::pageType).toInt(), model::kCustomPageType);
    EXPECT_EQ(fieldText("splashScreenPageWidthTextField"), QStringLiteral("2"));
}

TEST_F(SplashSheetTest, AStandardTypeChosenWhileTypingKeepsItsSize)
{
    // The 300 is never committed. Choosing a type must discard it, or leaving the field later
    // would apply it and turn the type custom.
    type("splashScreenPageWidthTextField", QStringLiteral("300"), false);
    choose("splashScreenPageTypePopUp", 1); // US Legal
    EXPECT_EQ(fieldText("splashScreenPageWidthTextField"), QStringLiteral("612"));
    child<QComboBox>("splashScreenPageTypePopUp")->setFocus(); // leaving the width field
    pressCreate();
    EXPECT_EQ(documentValue(d::pageType).toInt(), 1);
    EXPECT_EQ(documentValue(d::width).toFloat(), 612.0f);
    // US Legal is 8.5 by 14 inches, and 14 × 72 = 1008.
    EXPECT_EQ(documentValue(d::height).toFloat(), 1008.0f);
}

TEST_F(SplashSheetTest, AnEmptyPageCountBecomesOnePage)
{
    auto *pages = child<controls::NumericField>("splashScreenNumberOfPagesTextField");
    // Four is committed first, so the 1 expected below cannot simply be the starting value.
    type("splashScreenNumberOfPagesTextField", QStringLiteral("4"));
    pages->setFocus();
    pages->selectAll();
    // The field is emptied with a key press, because typing an empty text sends no keys and would
    // leave the selected 4 in place.
    QTest::keyClick(pages, Qt::Key_Backspace);
    QTest::keyClick(pages, Qt::Key_Return);
    EXPECT_EQ(pages->text(), QStringLiteral("1"));
    pressCreate();
    EXPECT_EQ(root->model().output().pageCount(), 1);
}

TEST_F(SplashSheetTest, CancelAndEscapeWithoutADocumentShowTheEmptyState)
{
    child<QPushButton>("cancelButton")->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(documents().splashShown());
    EXPECT_FALSE(documents().emptyStateHidden());
    EXPECT_TRUE(emptyState->isVisible());
    EXPECT_EQ(documents().openDocumentCount(), 0);

    // The sheet is opened again so that Escape is tried from the same state as the Cancel button.
    documents().addAppDocumentButtonAction();
    ASSERT_TRUE(sheet->isVisible());
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(documents().splashShown());
    EXPECT_TRUE(emptyState->isVisible());
}

// What the sheet keeps of its choices is for the next document: making one (turning the
// page for a template of the other orientation, another page type, a typed size, a
// preset, sides raised to two inches) leaves a document never edited unmodified, so it
// closes without a question. Units chosen on the sheet are a preference of the program
// and count as an edit of the open document, as they do on the preferences sheet.
TEST_F(SplashSheetTest, MakingADocumentLeavesTheOpenOneUnmodified)
{
    pressCreate(); // Classic portrait, never edited
    ASSERT_EQ(documents().openDocumentCount(), 1);

    const struct
    {
        const char *name;
        std::function<void()> choose;
    } choices[] = {
        {"a template of the other orientation", [this] { clickTemplate("splashTemplateButtonClassicLandscape"); }},
        {"a page type", [this] { choose("splashScreenPageTypePopUp", 1); }},
        {"a custom preset", [this] { choose("splashScreenLayoutPresetPopUp", 0); }},
        {"a typed width raised to two inches",
         [this] { type("splashScreenPageWidthTextField", QStringLiteral("9"), false); }},
    };
    // Create brings the count to two and closing index 0 brings it back to one, so the document
    // left over serves as the open one in the next round.
    for (const auto &choice : choices) {
        SCOPED_TRACE(choice.name);
        documents().addAppDocumentButtonAction();
        ASSERT_TRUE(sheet->isVisible());
        choice.choose();
        pressCreate();
        ASSERT_FALSE(sheet->isVisible());
        EXPECT_FALSE(documents().record(0).value(model::keys::openDocument::modified).toBool());
        EXPECT_FALSE(documents().documentEdited());
        documents().closeAppDocumentButtonAction(0);
        EXPECT_TRUE(documents().documentWasClosed());
        EXPECT_TRUE(dialogs.saveChangesMessages.isEmpty()) << dialogs.saveChangesMessages.join(u'\n').toStdString();
        // Cleared so that a question asked in one round is not reported again in the next, nor
        // counted in the units check after the loop.
        dialogs.saveChangesMessages.clear();
        ASSERT_EQ(documents().openDocumentCount(), 1);
    }

    documents().addAppDocumentButtonAction();
    ASSERT_TRUE(sheet->isVisible());
    // Cancelling the sheet does not take the units back, so the remaining document counts as
    // edited. Closing it asks exactly once, and the cancelled question keeps it open.
    choose("unitsPopUpSplashScreen", 3);
    child<QPushButton>("cancelButton")->click();
    ASSERT_FALSE(sheet->isVisible());
    documents().closeAppDocumentButtonAction(0); // the question is cancelled
    EXPECT_EQ(dialogs.saveChangesMessages.size(), 1);
    EXPECT_EQ(documents().openDocumentCount(), 1);
}
