// The settings popovers in the window as the program builds it: dragging one off into a
// window of its own and closing it leaves the next opening as any other, so the next key
// replaces nothing; each lies inside the screen at the desktop's font sizes; and none
// leaves a window behind once closed.
#include "app/CompositionRoot.h"
#include "app/MainWindow.h"
#include "app/OutputSettingsControls.h"
#include "controls/HoverButton.h"
#include "controls/Popover.h"
#include "controls/SummaryLabel.h"
#include "controls/SymbolButton.h"
#include "controls/TokenField.h"
#include "model/Schema.h"
#include "model/TokenNames.h"
#include "model/keys/CaptionsKeys.h"
#include "settings/CaptionSettingsPanel.h"
#include "settings/CaptionTemplateGroup.h"
#include "settings/LayoutSettingsPanel.h"
#include "support/FakeDocumentDialogs.h"
#include "support/FakeExistingFileQuestion.h"
#include "support/FakeUserInteraction.h"
#include "support/RecordingFileOpener.h"
#include "support/ScopedFontSize.h"
#include "workspace/InspectorPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

using namespace vellora;
using vellora::testing::ScopedFontSize;

namespace {

void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// A popover of the window with the button that toggles it.
struct PopoverEntry
{
    std::string name;
    controls::Popover *popover = nullptr;
    QAbstractButton *button = nullptr;
    std::function<void()> showTab; // brings its button on screen
    // Clicks the button; a group switched off is toggled as its switch does.
    void toggle() const
    {
        if (button->isEnabled())
            QTest::mouseClick(button, Qt::LeftButton);
        else
            popover->toggle(button);
    }
};

class SettingsPopovers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = std::make_unique<app::CompositionRoot>(
            std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini"))),
            dir.filePath(QStringLiteral("data")), app::PortOverrides{&user, &dialogs, nullptr, &question, &opener});
        ASSERT_TRUE(root->model().appDocuments().createNewAppDocumentSplashScreen({1, 0, true}));
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        settle();
    }
    void TearDown() override
    {
        // The popovers are the window's.
        root.reset();
    }

    app::MainWindow &window() { return root->mainWindow(); }
    model::Globals &globals() { return root->model().globals(); }

    // Every popover of the right pane, each with its button and tab.
    QList<PopoverEntry> rightPanePopovers()
    {
        QList<PopoverEntry> entries;
        const auto layoutTab = [this] { window().generalSettingsButton()->click(); };
        const auto captionsTab = [this] { window().flowImagesButton()->click(); };
        settings::LayoutSettingsPanel &layout = root->layoutSettings();
        for (int group = 0; group < settings::layoutGroupCount; ++group) {
            const auto g = settings::LayoutGroup(group);
            entries.append(
                {"layout group " + std::to_string(group), layout.popover(g), layout.groupButton(g), layoutTab});
        }
        settings::CaptionSettingsPanel &captions = root->captionSettings();
        for (const auto group :
             {settings::CaptionGroup::Type, settings::CaptionGroup::TextFormats, settings::CaptionGroup::Size})
            entries.append({"caption group " + std::to_string(int(group)), captions.popover(group),
                            captions.groupButton(group), captionsTab});
        // The inspector's image information, above the caption settings.
        auto *inspector = window().findChild<workspace::InspectorPanel *>();
        EXPECT_TRUE(inspector);
        if (inspector)
            entries.append(
                {"image information", inspector->imageInfoPopover(), inspector->imageInfoButton(), captionsTab});
        app::OutputSettingsControls &output = root->outputSettings();
        // The options of a PDF file and of image files.
        for (const int type : {0, output.outputTypePopUp()->count() - 1}) {
            entries.append({"output options " + std::to_string(type), output.outputFormatPopover(),
                            output.outputFormatButton(), [&output, type] {
                                output.outputTypePopUp()->setCurrentIndex(type);
                                Q_EMIT output.outputTypePopUp()->activated(type);
                            }});
        }
        return entries;
    }

    // Opens the popover with its button, as a click does, until the window manager has
    // given it the keyboard.
    static void open(const PopoverEntry &entry)
    {
        entry.showTab();
        settle();
        entry.toggle();
        ASSERT_TRUE(entry.popover->isShown()) << entry.name;
        EXPECT_TRUE(QTest::qWaitForWindowActive(entry.popover)) << entry.name;
        settle();
    }
    // Drags its surface beyond 4 points: it becomes a window of its own.
    static void dragOff(controls::Popover *popover)
    {
        const QPoint start(3, 3);
        QTest::mousePress(popover, Qt::LeftButton, {}, start);
        QTest::mouseMove(popover, start + QPoint(12, 12));
        QTest::mouseRelease(popover, Qt::LeftButton, {}, start + QPoint(12, 12));
        settle();
    }
    static void closeWithButton(const PopoverEntry &entry)
    {
        entry.toggle();
        settle();
        ASSERT_FALSE(entry.popover->isShown()) << entry.name;
    }
    // A key of the real keyboard goes to the widget that has it, or else to the active window.
    static void typeKey(char key)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_TRUE(target);
        QTest::keyClick(target, key);
        settle();
    }

    QStringList storedTemplate()
    {
        return model::tokens::templateElements(
            globals().getCaptionsValue().value(model::keys::captions::formattedCaption));
    }

    QTemporaryDir dir;
    vellora::testing::FakeUserInteraction user;
    vellora::testing::FakeDocumentDialogs dialogs;
    vellora::testing::FakeExistingFileQuestion question;
    vellora::testing::RecordingFileOpener opener;
    std::unique_ptr<app::CompositionRoot> root;
};

// Ten times dragged off and closed, then opened once more: a typed key replaces no token of
// the caption template and no margin, and adds at most itself at the end of the template.
TEST_F(SettingsPopovers, AfterDetachingAndClosingTheNextKeyReplacesNothing)
{
    const QList<PopoverEntry> all = rightPanePopovers();
    const PopoverEntry &captionType = all.at(settings::layoutGroupCount + int(settings::CaptionGroup::Type));
    const PopoverEntry &margins = all.at(int(settings::LayoutGroup::Margins));
    for (const PopoverEntry &entry : {captionType, margins}) {
        SCOPED_TRACE(entry.name);
        const QStringList tokens = storedTemplate();
        ASSERT_EQ(tokens.size(), 3);
        const QVariantMap document = globals().getDocumentValue();
        for (int cycle = 0; cycle < 10; ++cycle) {
            ASSERT_NO_FATAL_FAILURE(open(entry));
            dragOff(entry.popover);
            ASSERT_TRUE(entry.popover->isDetached()) << "cycle " << cycle;
            ASSERT_NO_FATAL_FAILURE(closeWithButton(entry));
        }
        ASSERT_NO_FATAL_FAILURE(open(entry));
        // No control holds a selection for the next key to replace, whichever the
        // window manager gives the keyboard to.
        for (const controls::TokenField *field : entry.popover->findChildren<controls::TokenField *>()) {
            EXPECT_FALSE(field->hasSelection());
            EXPECT_EQ(field->cursorPosition(), field->templateModel().length());
        }
        for (const QLineEdit *line : entry.popover->findChildren<QLineEdit *>())
            EXPECT_FALSE(line->hasSelectedText()) << line->parentWidget()->objectName().toStdString();
        ASSERT_NO_FATAL_FAILURE(typeKey('7'));
        const QStringList now = storedTemplate();
        EXPECT_TRUE(now == tokens || now == tokens + QStringList{QStringLiteral("7")}) << now.join(u'|').toStdString();
        EXPECT_EQ(globals().getDocumentValue(), document);
        ASSERT_NO_FATAL_FAILURE(closeWithButton(entry));
    }
}

// A typed key that replaced the whole template is taken back by Ctrl+Z in the field, and
// brought again by Ctrl+Shift+Z; each stores what the field shows.
TEST_F(SettingsPopovers, ATemplateTypedOverIsTakenBackInTheField)
{
    const QList<PopoverEntry> all = rightPanePopovers();
    ASSERT_NO_FATAL_FAILURE(open(all.at(settings::layoutGroupCount + int(settings::CaptionGroup::Type))));
    controls::TokenField *field =
        root->captionSettings().popover(settings::CaptionGroup::Type)->findChild<controls::TokenField *>();
    ASSERT_TRUE(field);
    const QStringList tokens = storedTemplate();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("ab"));
    EXPECT_EQ(storedTemplate(), QStringList{QStringLiteral("ab")});
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(storedTemplate(), tokens);
    EXPECT_EQ(root->captionSettings().summaryLabel(settings::CaptionGroup::Type)->text(), QStringLiteral("3 tokens"));
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(storedTemplate(), QStringList{QStringLiteral("ab")});
}

// Every popover of the right pane opens inside the screen's available area, whole, at the
// desktop's font sizes.
TEST_F(SettingsPopovers, EachLiesInsideTheScreenAtEveryDesktopFontSize)
{
    for (const int points : {9, 10, 11, 12}) {
        const ScopedFontSize size(points);
        settle();
        for (const PopoverEntry &entry : rightPanePopovers()) {
            SCOPED_TRACE(entry.name + " at " + std::to_string(points) + " pt");
            ASSERT_NO_FATAL_FAILURE(open(entry));
            const QRect available = entry.button->screen()->availableGeometry();
            EXPECT_TRUE(available.contains(entry.popover->frameGeometry()));
            // Whole where the screen has room for it: no control squeezed below its least size.
            const QSize least = entry.popover->minimumSizeHint();
            if (least.height() <= available.height() && least.width() <= available.width()) {
                EXPECT_GE(entry.popover->height(), least.height());
                EXPECT_GE(entry.popover->width(), least.width());
            }
            entry.popover->close();
            settle();
        }
    }
}

// Opened and closed, dragged off and closed, by its button, by Esc and by a press in the
// window, over and over: once closed, no popover of the right pane leaves a window shown.
TEST_F(SettingsPopovers, NoneLeavesAWindowBehindOnceClosed)
{
    const auto shownWindows = [this] {
        QStringList shown;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != &window())
                shown << QString::fromLatin1(top->metaObject()->className()) + u' ' + top->objectName();
        return shown;
    };
    const QList<PopoverEntry> all = rightPanePopovers();
    for (int round = 0; round < 5; ++round) {
        for (const PopoverEntry &entry : all) {
            SCOPED_TRACE(entry.name + ", round " + std::to_string(round));
            ASSERT_NO_FATAL_FAILURE(open(entry));
            ASSERT_NO_FATAL_FAILURE(closeWithButton(entry));
            ASSERT_NO_FATAL_FAILURE(open(entry));
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : entry.popover, Qt::Key_Escape);
            settle();
            EXPECT_FALSE(entry.popover->isShown());
            if (entry.name.rfind("output", 0) != 0) { // the output options stay attached
                ASSERT_NO_FATAL_FAILURE(open(entry));
                dragOff(entry.popover);
                EXPECT_TRUE(entry.popover->isDetached());
                ASSERT_NO_FATAL_FAILURE(closeWithButton(entry));
            }
            ASSERT_NO_FATAL_FAILURE(open(entry));
            QTest::mouseClick(window().rightPane(), Qt::LeftButton, {}, QPoint(2, 2));
            settle();
            EXPECT_FALSE(entry.popover->isShown());
            EXPECT_EQ(shownWindows(), QStringList()) << shownWindows().join(u',').toStdString();
        }
    }
}

} // namespace
