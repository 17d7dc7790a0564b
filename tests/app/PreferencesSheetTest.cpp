/*
 * Drives the preferences sheet inside a complete program and checks what its controls do to the
 * stored preferences and the rest of the window. The fixture starts from the visible splash:
 * createDocument clicks through it, and openSheet closes it if needed before choosing the menu
 * item. Controls are found by object name, and results are read back from the model. Other tests
 * are about order and timing: lengths before the redraw, refusal during an output run, and an
 * update check that waits for the sheet to close. The last test needs only a settings file.
 */
#include "app/PreferencesSheet.h"
#include "app/CompositionRoot.h"
#include "app/MenuTags.h"
#include "app/SplashSheet.h"
#include "model/Preferences.h"
#include "model/keys/AreaNames.h"
#include "model/keys/PreferencesKeys.h"
#include "settings/CaptionSettingsPanel.h"
#include "settings/LayoutSettingsPanel.h"
#include "support/FakeUserInteraction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vellora;
namespace p = model::keys::preferences;

namespace {

// The program as main() builds it (fake alerts), its window shown and start-up finished.
class PreferencesSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app::PortOverrides overrides;
        overrides.userInteraction = &user;
        root = std::make_unique<app::CompositionRoot>(
            std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini"))), QString(),
            overrides);
        root->mainWindow().show();
        root->finishStartup();
        // The splash must already exist when finishStartup returns, because it is looked up only
        // once. The wait below covers just its becoming visible.
        splash = root->mainWindow().findChild<app::SplashSheet *>();
        ASSERT_NE(splash, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return splash->isVisible(); }));
    }

    app::PreferencesSheet &sheet() { return root->preferencesSheet(); }
    QVariant preference(const QString &key) { return root->model().preferences().getGlobal(key); }

    // A missing widget is recorded with its name and null is still returned, since the ASSERT
    // macros work only in functions that return void.
    template <typename W>
    W *child(QWidget *parent, const QString &name)
    {
        auto *widget = parent->findChild<W *>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    // Imitates a user's choice. Qt emits activated only when the user picks an entry, not for
    // setCurrentIndex, so the signal is sent by hand.
    void choose(const QString &popUp, int index)
    {
        auto *combo = child<QComboBox>(&sheet(), popUp);
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }

    // Needs the splash that SetUp found, and takes whatever settings it shows at the moment of the
    // click.
    void createDocument()
    {
        child<QPushButton>(splash, QStringLiteral("createButton"))->click();
        ASSERT_TRUE(root->model().appDocuments().atLeastOneDocumentIsOpen());
    }

    // Works with or without a document, as a splash still on screen is closed first. A failed
    // ASSERT here ends only this helper, not the test that called it.
    void openSheet()
    {
        if (splash->isVisible())
            root->model().appDocuments().closeSplashWindowButtonAction();
        ASSERT_TRUE(root->menu().run(app::MenuTag::Preferences));
        ASSERT_TRUE(sheet().isVisible());
    }

    QTemporaryDir dir;
    vellora::testing::FakeUserInteraction user;
    std::unique_ptr<app::CompositionRoot> root;
    app::SplashSheet *splash = nullptr;
};

TEST_F(PreferencesSheetTest, EachControlStoresItsKeyAtOnce)
{
    createDocument();
    openSheet();
    EXPECT_EQ(sheet().windowModality(), Qt::WindowModal);

    // Each row pairs a widget's object name with its key. The keys are spelled out instead of
    // taken from the constants, so a changed spelling of a stored key fails here.
    const char *boxes[][2] = {
        {"includeSubfoldersButton", "list_includeSubfolders"},
        {"useResolutionForDimensionsButton", "useResolutionForDimensions"},
        {"warnBeforeReplacingFileButton", "warnBeforeReplacingFiles"},
        {"autoSwitchWhenFinishedButton", "autoSwitchWhenFinished"},
        {"exportEmptyCellsButton", "exportEmptyCells"},
    };
    for (const auto &[name, key] : boxes) {
        const QString k = QLatin1String(key);
        auto *box = child<QCheckBox>(&sheet(), QLatin1String(name));
        // The starting value is read, not assumed. The second click restores it, so later steps
        // find the preference as it was.
        const bool before = preference(k).toBool();
        EXPECT_EQ(box->isChecked(), before) << name;
        box->click();
        EXPECT_EQ(preference(k).toBool(), !before) << name;
        box->click();
        EXPECT_EQ(preference(k).toBool(), before) << name;
    }

    // The index of the chosen entry is itself the stored value. The second printQuality row goes
    // back to 0, which shows that 0 is written like any other index. The 4 for the units is what
    // the check after closing looks for.
    const struct
    {
        const char *popUp;
        QString key;
        int index;
    } popUps[] = {
        {"unitsPopUp", p::unitsType, 4},
        {"documentListImportPopUp", p::list_documentListImportType, 1},
        {"printQualityPopUp", p::printQuality, 2},
        {"printQualityPopUp", p::printQuality, 0},
    };
    for (const auto &popUp : popUps) {
        choose(QLatin1String(popUp.popUp), popUp.index);
        EXPECT_EQ(preference(popUp.key).toInt(), popUp.index) << popUp.popUp;
    }

    // The preference is a number, not a flag. The first click stores 0 and the second 1, so the
    // box was on when the sheet opened.
    auto *addPages = child<QCheckBox>(&sheet(), QStringLiteral("autoAddPagesButton"));
    addPages->click();
    EXPECT_EQ(preference(p::list_addPagesAutoType).toInt(), 0);
    addPages->click();
    EXPECT_EQ(preference(p::list_addPagesAutoType).toInt(), 1);

    // Two presses give the list its first look back.
    auto *square = child<QToolButton>(&sheet(), QStringLiteral("squareThumbsButton"));
    const bool squareBefore = preference(p::list_squareThumbs).toBool();
    const QString lookBefore = square->text();
    square->click();
    EXPECT_EQ(preference(p::list_squareThumbs).toBool(), !squareBefore);
    EXPECT_NE(square->text(), lookBefore);
    square->click();
    EXPECT_EQ(preference(p::list_squareThumbs).toBool(), squareBefore);
    EXPECT_EQ(square->text(), lookBefore);
    // Switching the look must not leave this flag set once the clicks are handled.
    EXPECT_FALSE(root->model().globals().pageModelFlags().suppressPreviewUpdate);

    // The reset shows both embedding warnings again.
    root->model().preferences().setGlobal(false, p::warnBeforeEmbeddingForPlacement);
    root->model().preferences().setGlobal(false, p::warnBeforeEmbeddingForCaptionType);
    child<QPushButton>(&sheet(), QStringLiteral("resetWarningsButton"))->click();
    EXPECT_TRUE(preference(p::warnBeforeEmbeddingForPlacement).toBool());
    EXPECT_TRUE(preference(p::warnBeforeEmbeddingForCaptionType).toBool());

    child<QPushButton>(&sheet(), QStringLiteral("closeButton"))->click();
    EXPECT_FALSE(sheet().isVisible());
    // Nothing reverts on closing.
    EXPECT_EQ(preference(p::unitsType).toInt(), 4);
}

TEST_F(PreferencesSheetTest, AutoAddPagesShowsOnOnlyForExactlyOne)
{
    // A plain conversion to bool would show 2 and -1 as on, so these rows prove that the box
    // compares with 1.
    const struct
    {
        int stored;
        bool shown;
    } cases[] = {{0, false}, {1, true}, {2, false}, {-1, false}};
    auto *box = child<QCheckBox>(&sheet(), QStringLiteral("autoAddPagesButton"));
    for (const auto &c : cases) {
        // The value goes straight into the stored preferences and loadControls reads it from
        // there, so the sheet need not be open.
        root->model().globals().getPreferencesValue().insert(p::list_addPagesAutoType, c.stored);
        sheet().loadControls();
        EXPECT_EQ(box->isChecked(), c.shown) << c.stored;
    }
}

// With a document open the panels redisplay their lengths in the new unit before the
// preview redraws; without one only the splash's fields change.
TEST_F(PreferencesSheetTest, ChoosingAUnitRedisplaysEveryLengthAndThenRedrawsThePreview)
{
    // One entry in a log of events in the order they arrive. The margins summary is taken inside
    // the pagesChanged handler, because reading it at the end could not tell whether the panels
    // had changed before or after the redraw.
    struct Step
    {
        QString what;
        QString marginsSummary;
    };
    QList<Step> steps;
    model::ModelEvents &events = root->model().globals().events();
    QObject::connect(&events, &model::ModelEvents::settingChanged, &sheet(),
                     [&](const QString &area, const QString &key) {
                         if (area == model::keys::area::preferences && key == p::unitsType)
                             steps.append({QStringLiteral("stored"), {}});
                     });
    QObject::connect(&events, &model::ModelEvents::pagesChanged, &sheet(), [&] {
        steps.append({QStringLiteral("preview"), root->layoutSettings().summaryText(settings::LayoutGroup::Margins)});
    });
    auto *splashWidthUnit = child<QLabel>(splash, QStringLiteral("dimensionUnitsTextField1"));
    auto *splashUnits = child<QComboBox>(splash, QStringLiteral("unitsPopUpSplashScreen"));

    // No document: the splash alone follows.
    openSheet();
    choose(QStringLiteral("unitsPopUp"), 2);
    // Exactly one step means that the unit was stored and no preview redraw was announced, as
    // there is no document.
    ASSERT_EQ(steps.size(), 1);
    EXPECT_EQ(steps[0].what, QStringLiteral("stored"));
    EXPECT_EQ(splashUnits->currentIndex(), 2);
    EXPECT_EQ(splashWidthUnit->text(), QStringLiteral("in"));
    sheet().closeButtonAction();

    // openSheet closed the splash, and createDocument needs it back on screen for its click.
    root->model().appDocuments().addAppDocumentButtonAction();
    ASSERT_TRUE(QTest::qWaitFor([&] { return splash->isVisible(); }));
    createDocument();
    openSheet();
    // Creating the document may have announced pages too, and those entries would spoil the order
    // checked below.
    steps.clear();
    choose(QStringLiteral("unitsPopUp"), 3); // centimetres
    // The pages may be announced more than once, so only the first and last steps are pinned.
    ASSERT_GE(steps.size(), 2);
    EXPECT_EQ(steps.first().what, QStringLiteral("stored"));
    EXPECT_EQ(steps.last().what, QStringLiteral("preview"));
    EXPECT_TRUE(steps.last().marginsSummary.contains(QStringLiteral("cm")))
        << steps.last().marginsSummary.toStdString();
    EXPECT_TRUE(root->captionSettings().textFrameWidthLabel()->text().contains(QStringLiteral("cm")));
    EXPECT_EQ(splashWidthUnit->text(), QStringLiteral("cm"));
    EXPECT_FALSE(root->model().globals().pageModelFlags().fileListChanged);
    // Stored lengths stay in points.
    EXPECT_EQ(preference(p::splashScreenPageWidth).toFloat(), 612.0f);
}

TEST_F(PreferencesSheetTest, RefusedSilentlyWhileOutputRuns)
{
    createDocument();
    exporting::OutputExport &run = root->controllers().outputExport();
    bool triedWhileRunning = false;
    // The attempt has to fall within the run, so it is made from the run's own signal, the first
    // time it reports output in progress. The flag keeps it to one attempt.
    QObject::connect(&run, &exporting::OutputExport::runStateChanged, &sheet(), [&] {
        if (!run.isOutputInProgress() || triedWhileRunning)
            return;
        triedWhileRunning = true;
        const int beeps = user.count(vellora::testing::FakeUserInteraction::Kind::Beep);
        // Both ways in are tried. The direct call goes past the menu, so the sheet has to refuse
        // by itself. Comparing with the count taken before shows that neither attempt beeps.
        EXPECT_FALSE(root->menu().run(app::MenuTag::Preferences));
        sheet().showPreferencesSheet();
        EXPECT_FALSE(sheet().isVisible());
        EXPECT_EQ(user.count(vellora::testing::FakeUserInteraction::Kind::Beep), beeps);
    });
    bool ended = false;
    ASSERT_TRUE(run.printDocument([&](const QString &) { ended = true; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !run.isOutputInProgress(); }, 20000));
    // Without this the test would pass even if the handler had never found the run in progress.
    EXPECT_TRUE(triedWhileRunning);
    openSheet();
}

TEST_F(PreferencesSheetTest, TheCheckForUpdatesStartsAfterTheSheetHasClosed)
{
    openSheet();
    // Starts as true, so only the hook can make the last check on it succeed.
    bool sheetShownAtCheck = true;
    int checks = 0;
    app::PreferencesSheetHooks hooks;
    hooks.checkForUpdates = [&] {
        ++checks;
        sheetShownAtCheck = sheet().isVisible();
    };
    QUrl opened;
    hooks.openUrl = [&](const QUrl &url) { opened = url; };
    sheet().setHooks(hooks);

    child<QPushButton>(&sheet(), QStringLiteral("checkForUpdatesButton"))->click();
    EXPECT_FALSE(sheet().isVisible());
    // The click returns with the sheet closed and the check not yet made; it follows once the
    // event loop runs. The user guide below needs no such wait.
    EXPECT_EQ(checks, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return checks == 1; }));
    EXPECT_FALSE(sheetShownAtCheck);

    openSheet();
    child<QPushButton>(&sheet(), QStringLiteral("onlineUserGuideButton"))->click();
    EXPECT_FALSE(sheet().isVisible());
    // The host is only required to be present, because it can come from the settings.
    EXPECT_EQ(opened.scheme(), QStringLiteral("https"));
    EXPECT_EQ(opened.path(), QStringLiteral("/userguide8/"));
    EXPECT_FALSE(opened.host().isEmpty());
}

TEST(PreferencesSheetAddress, TheUserGuideHostComesFromTheSettingsBeforeTheBuiltInOne)
{
    QTemporaryDir dir;
    platform::UserDefaults defaults(dir.filePath(QStringLiteral("d.ini")));
    const QUrl builtIn = app::PreferencesSheet::userGuideAddress(defaults);
    EXPECT_EQ(builtIn.scheme(), QStringLiteral("https"));
    defaults.setValue(QStringLiteral("userGuideHost"), QStringLiteral(" guide.example.org "));
    EXPECT_EQ(app::PreferencesSheet::userGuideAddress(defaults).toString(),
              QStringLiteral("https://guide.example.org/userguide8/"));
}

} // namespace
