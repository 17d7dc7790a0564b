/*
 * Exercises a text field in which tokens sit among the text as chips, and the menus that insert
 * them. What the field holds is a list of strings, with each token as an entry of its own between
 * runs of text. Edits by key, paste or menu change that list and send it whole through the edited
 * signal, while setTemplate loads a list without sending it. Caret positions count a chip as one,
 * which many of the expected numbers rest on. Key and focus tests use a shown, active window, and
 * the drawing test reads pixels from a field that is never shown.
 */
#include "controls/TokenField.h"
#include "controls/TokenFieldMenu.h"
#include "model/TokenNames.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace vellora;
using controls::TokenField;
namespace tokens = model::tokens;

namespace {

// The stored form of a token, with its delimiters, as opposed to the bare name that insertToken
// takes.
QString tok(const QString &name)
{
    return tokens::tokenElement(name);
}

// Looked up by index, so the expected tokens follow the table if a name in it changes.
const QString kReturn = tokens::captionCharacterTokenNames().at(tokens::CharReturn);
const QString kTab = tokens::captionCharacterTokenNames().at(tokens::CharTab);

// A window with the field and a second widget to move the focus to.
struct FieldWindow
{
    FieldWindow()
    {
        field = new TokenField(&window);
        other = new QLineEdit(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        field->setFocus();
    }

    QWidget window;
    TokenField *field = nullptr;
    QLineEdit *other = nullptr;
};

} // namespace

TEST(TokenField, TypingAndTokensAtTheCaretAreSentAtOnce)
{
    FieldWindow w;
    QSignalSpy edited(w.field, &TokenField::edited);
    QTest::keyClicks(w.field, QStringLiteral("Hello world"));
    EXPECT_EQ(edited.size(), 11); // every keystroke, not at the end of editing
    EXPECT_EQ(edited.last().at(0).toStringList(), QStringList{QStringLiteral("Hello world")});

    QTest::keyClick(w.field, Qt::Key_Home);
    // Five steps from the start put the caret behind "Hello", so the token has to split one run of
    // text into two entries.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(w.field, Qt::Key_Right);
    ASSERT_TRUE(w.field->insertToken(QStringLiteral("Folder Name")));
    const QStringList split{QStringLiteral("Hello"), tok(QStringLiteral("Folder Name")), QStringLiteral(" world")};
    EXPECT_EQ(w.field->storedTemplate(), split);
    EXPECT_EQ(edited.last().at(0).toStringList(), split);
    // Five letters and one for the chip.
    EXPECT_EQ(w.field->cursorPosition(), 6);

    // Loading what is already shown keeps the caret and sends nothing.
    const qsizetype sent = edited.size();
    w.field->setTemplate(QVariant(split));
    EXPECT_EQ(w.field->cursorPosition(), 6);
    w.field->setTemplate(QVariant(QStringList{QStringLiteral("other")}));
    // "other" has only 5 characters, so the old position 6 could not be kept.
    EXPECT_EQ(w.field->cursorPosition(), 5);
    EXPECT_EQ(edited.size(), sent);
}

TEST(TokenField, AChipIsOneUnitForTheCaretAndBackspace)
{
    FieldWindow w;
    w.field->setTemplate(
        QVariant(QStringList{QStringLiteral("ab"), tok(QStringLiteral("Volume")), QStringLiteral("cd")}));
    QSignalSpy edited(w.field, &TokenField::edited);

    // The chip lies between positions 2 and 3 of "ab", chip, "cd", however long its name is.
    w.field->setCursorPosition(2);
    QTest::keyClick(w.field, Qt::Key_Right);
    EXPECT_EQ(w.field->cursorPosition(), 3);
    QTest::keyClick(w.field, Qt::Key_Left);
    EXPECT_EQ(w.field->cursorPosition(), 2);

    // Shift+Right selects the chip; typing replaces it.
    QTest::keyClick(w.field, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClicks(w.field, QStringLiteral("X"));
    // With the chip gone the text on both sides joins up, so the list has one entry and not three.
    EXPECT_EQ(w.field->storedTemplate(), QStringList{QStringLiteral("abXcd")});

    w.field->setTemplate(
        QVariant(QStringList{QStringLiteral("ab"), tok(QStringLiteral("Volume")), QStringLiteral("cd")}));
    w.field->setCursorPosition(3);
    edited.clear();
    QTest::keyClick(w.field, Qt::Key_Backspace);
    // One key press sends one signal, although it removes a whole token and joins two runs.
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited.last().at(0).toStringList(), QStringList{QStringLiteral("abcd")});
    EXPECT_EQ(w.field->cursorPosition(), 2);

    // Nothing to delete: nothing sent.
    w.field->setCursorPosition(0);
    QTest::keyClick(w.field, Qt::Key_Backspace);
    EXPECT_EQ(edited.size(), 1);
}

TEST(TokenField, ReturnAndTabInsertTheirTokensAndKeepTheFocus)
{
    FieldWindow w;
    QTest::keyClicks(w.field, QStringLiteral("a"));
    QTest::keyClick(w.field, Qt::Key_Return);
    EXPECT_TRUE(w.field->hasFocus());
    QTest::keyClick(w.field, Qt::Key_Tab);
    EXPECT_TRUE(w.field->hasFocus());
    // The keypad's Enter has a key code of its own, so it needs handling besides Return and must
    // give the same token.
    QTest::keyClick(w.field, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(w.field->storedTemplate(), (QStringList{QStringLiteral("a"), tok(kReturn), tok(kTab), tok(kReturn)}));

    // Shift+Tab still leaves the field.
    QTest::keyClick(w.field, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_FALSE(w.field->hasFocus());
}

TEST(TokenField, PastedTextIsLiteralWhileCopiedChipsStayChips)
{
    FieldWindow w;
    // The clipboard gets a token's insertion text and a line break, but as plain text only.
    QApplication::clipboard()->setText(tokens::tokenInsertionText(QStringLiteral("Page Number"))
                                       + QStringLiteral(" of\nmany"));
    QTest::keyClick(w.field, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(w.field->storedTemplate().size(), 1);
    EXPECT_EQ(w.field->templateModel().tokenCount(), 0);
    // Delimiters left in the text would make it read as a token when the template is next loaded.
    EXPECT_FALSE(w.field->storedTemplate().first().contains(tokens::tokenDelimiter));

    w.field->setTemplate(QVariant(QStringList{tok(QStringLiteral("Page Number")), QStringLiteral(" of ")}));
    w.field->selectAll();
    QTest::keyClick(w.field, Qt::Key_C, Qt::ControlModifier);
    // Drops the selection, so the paste adds to the template and does not replace what was copied.
    QTest::keyClick(w.field, Qt::Key_End);
    QTest::keyClick(w.field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.field->storedTemplate(), (QStringList{tok(QStringLiteral("Page Number")), QStringLiteral(" of "),
                                                      tok(QStringLiteral("Page Number")), QStringLiteral(" of ")}));
    // Other programs get the plain text, with the token's name and no delimiters.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Page Number of "));
}

TEST(TokenField, MenuItemsInsertTheTokenOfTheirTableIndex)
{
    const QStringList *tables[] = {&tokens::layoutTokenNames(), &tokens::captionFileTokenNames(),
                                   &tokens::captionImageTokenNames(), &tokens::captionPageTokenNames(),
                                   &tokens::captionCharacterTokenNames()};
    for (const QStringList *names : tables) {
        // A new field for each table, so the count of tokens at the end starts from none.
        FieldWindow w;
        QMenu *menu = controls::makeTokenMenu(*names, w.field, &w.window);
        const QList<QAction *> items = menu->actions();
        ASSERT_EQ(items.size(), names->size());
        for (int index = 0; index < names->size(); ++index) {
            const bool filler = names->at(index) == tokens::filler;
            // Fillers keep their place in the menu as separators or hidden items. Leaving them out
            // would shift the later items, and each would insert the wrong token.
            EXPECT_EQ(filler, items.at(index)->isSeparator() || !items.at(index)->isVisible()) << index;
            if (filler)
                continue;
            // The title doubles an ampersand so that it shows ("Date & Time").
            QString shown = items.at(index)->text();
            EXPECT_EQ(shown.replace(QStringLiteral("&&"), QStringLiteral("&")), names->at(index));
            // Qt drops a single ampersand from the icon text as a shortcut mark and turns a
            // doubled one into one. It survives here only if the title doubled it.
            EXPECT_EQ(items.at(index)->iconText().contains(QLatin1Char('&')),
                      names->at(index).contains(QLatin1Char('&')));
            items.at(index)->trigger();
            EXPECT_EQ(w.field->storedTemplate().last(), tok(names->at(index))) << names->at(index).toStdString();
        }
        // Each item that is no filler was triggered once, so each must have added exactly one
        // chip.
        EXPECT_EQ(w.field->templateModel().tokenCount(), names->size() - names->count(tokens::filler));
    }
}

TEST(TokenField, ATokenChosenElsewhereIsAppended)
{
    FieldWindow w;
    QTest::keyClicks(w.field, QStringLiteral("ab"));
    // Between "a" and "b", so an insertion at the caret can be told from one at the end.
    w.field->setCursorPosition(1);
    auto *button =
        controls::makeTokenMenuButton(QStringLiteral("Insert"), tokens::layoutTokenNames(), w.field, &w.window);
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus); // choosing from it keeps the caret in the field

    button->menu()->actions().at(tokens::LayoutFolderName)->trigger();
    EXPECT_EQ(w.field->storedTemplate(),
              (QStringList{QStringLiteral("a"), tok(QStringLiteral("Folder Name")), QStringLiteral("b")}));

    w.other->setFocus();
    ASSERT_FALSE(w.field->isEditing());
    // The caret was left behind the folder chip, before "b". Without the focus the field ignores
    // it and adds the token at the end.
    button->menu()->actions().at(tokens::LayoutPageNumber)->trigger();
    EXPECT_EQ(w.field->storedTemplate(), (QStringList{QStringLiteral("a"), tok(QStringLiteral("Folder Name")),
                                                      QStringLiteral("b"), tok(QStringLiteral("Page Number"))}));
}

TEST(TokenField, AnItemThatNamesNoTokenInsertsNothing)
{
    FieldWindow w;
    w.field->setTemplate(QVariant(QStringList{QStringLiteral("ab")}));
    QSignalSpy edited(w.field, &TokenField::edited);
    const QStringList &names = tokens::captionCharacterTokenNames();
    // -1 and the table's size lie just past its two ends, and 1000 far beyond. For each index both
    // the name lookup and the insertion have to refuse.
    for (int index : {-1, 0, 5, 8, int(names.size()), 1000}) {
        EXPECT_TRUE(controls::tokenNameForItem(names, index).isEmpty()) << index;
        EXPECT_FALSE(controls::insertTokenForItem(w.field, names, index)) << index;
    }
    EXPECT_FALSE(w.field->insertToken(QString()));
    // A null field is answered with false too.
    EXPECT_FALSE(controls::insertTokenForItem(nullptr, names, 1));
    EXPECT_EQ(edited.size(), 0);
    EXPECT_EQ(w.field->storedTemplate(), QStringList{QStringLiteral("ab")});
}

TEST(TokenField, OnlyTokensAreDrawnAsChips)
{
    const QChar fs = tokens::tokenDelimiter;
    struct Case
    {
        QStringList stored;
        bool chip;
    };
    // A token needs its delimiter on both sides. The bare name and the two with one delimiter
    // remain text.
    const Case cases[] = {
        {{QStringLiteral("Page Number")}, false},
        {{fs + QStringLiteral("Page Number")}, false},
        {{QStringLiteral("Page Number") + fs}, false},
        {{tok(QStringLiteral("Page Number"))}, true},
    };
    for (const Case &c : cases) {
        TokenField field;
        QPalette palette = field.palette();
        // White, black and the greys between them have equal red and green, so with a red accent a
        // clear surplus of red can only come from the accent.
        palette.setColor(QPalette::Highlight, Qt::red);
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, Qt::black);
        field.setPalette(palette);
        field.resize(300, field.sizeHint().height());
        field.setTemplate(QVariant(c.stored));
        // Inside the accent border, only a chip is tinted.
        const QImage image = field.grab().toImage();
        const qreal dpr = image.devicePixelRatio();
        int tinted = 0;
        // The grabbed image is in device pixels, so the margin of 8 is scaled: at a ratio of 2 it
        // skips 16 on each side, border included.
        for (int y = int(8 * dpr); y < image.height() - int(8 * dpr); ++y) {
            for (int x = int(8 * dpr); x < image.width() - int(8 * dpr); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // A pixel of 255, 191, 191 differs by 64 and counts as tinted, while white differs
                // by 0.
                tinted += pixel.red() - pixel.green() > 40 ? 1 : 0;
            }
        }
        EXPECT_EQ(tinted > 0, c.chip) << c.stored.first().toStdString();
    }
}

TEST(TokenField, AClickPlacesTheCaretAtTheNearestWholeUnit)
{
    FieldWindow w;
    w.field->resize(400, w.field->height());
    // "a", "e" with a combining accent, a chip, "cd": the accent and the chip are never split.
    w.field->setTemplate(
        QVariant(QStringList{QStringLiteral("ae\u0301"), tok(QStringLiteral("Volume")), QStringLiteral("cd")}));
    std::vector<qsizetype> reached;
    // Steps of 2 pixels are finer than a character, so no caret position is passed over. Only
    // changes are recorded, so a caret that jumped back would show as an extra entry.
    for (int x = 0; x < w.field->width(); x += 2) {
        QTest::mouseClick(w.field, Qt::LeftButton, {}, QPoint(x, w.field->height() / 2));
        if (reached.empty() || reached.back() != w.field->cursorPosition())
            reached.push_back(w.field->cursorPosition());
    }
    // "a" ends at 1, and "e" with its accent takes two characters and ends at 3. The chip ends at
    // 4, "c" at 5 and "d" at 6. Position 2 would part the accent from its letter, so no click may
    // reach it.
    EXPECT_EQ(reached, (std::vector<qsizetype>{0, 1, 3, 4, 5, 6}));

    // Shift-click extends the selection from the caret.
    QTest::mouseClick(w.field, Qt::LeftButton, {}, QPoint(0, w.field->height() / 2));
    // The plain click set the caret to 0, and this one at the right edge reaches 6, so the whole
    // template is selected.
    QTest::mouseClick(w.field, Qt::LeftButton, Qt::ShiftModifier, QPoint(w.field->width() - 1, w.field->height() / 2));
    EXPECT_EQ(w.field->selectionStart(), 0);
    EXPECT_EQ(w.field->selectionEnd(), 6);
}

TEST(TokenField, EditingKeysReachTheFieldBeforeMenuShortcuts)
{
    FieldWindow w;
    w.field->setTemplate(QVariant(QStringList{QStringLiteral("ab"), tok(QStringLiteral("Volume"))}));
    w.field->setCursorPosition(3);
    int fired = 0;
    // Qt first offers a key to the focused widget as a shortcut override. Unless the field accepts
    // it, these window actions would take the key and the field would never see it.
    for (const QKeySequence &keys :
         {QKeySequence(Qt::Key_Backspace), QKeySequence(QKeySequence::SelectAll), QKeySequence(Qt::Key_X)}) {
        auto *action = new QAction(&w.window);
        action->setShortcut(keys);
        QObject::connect(action, &QAction::triggered, [&fired] { ++fired; });
        w.window.addAction(action);
    }
    QTest::keyClick(w.field, Qt::Key_Backspace);
    QTest::keyClick(w.field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.field, QStringLiteral("x"));
    EXPECT_EQ(fired, 0);
    // Shows that all three keys arrived: Backspace removed the chip, Ctrl+A selected "ab" and "x"
    // replaced it. Without the Ctrl+A the result would be "abx".
    EXPECT_EQ(w.field->storedTemplate(), QStringList{QStringLiteral("x")});
}

TEST(TokenField, UndoTakesBackARunOfTypingOrOneOtherChangeAndRedoBringsItAgain)
{
    FieldWindow w;
    w.field->setTemplate(QVariant(QStringList{tok(QStringLiteral("Volume"))}));
    QSignalSpy edited(w.field, &TokenField::edited);
    // Return breaks the typing, so there are three steps to undo: "ab", the return token and "c".
    QTest::keyClicks(w.field, QStringLiteral("ab"));
    QTest::keyClick(w.field, Qt::Key_Return);
    QTest::keyClicks(w.field, QStringLiteral("c"));
    const QStringList typed{tok(QStringLiteral("Volume")), QStringLiteral("ab"), tok(kReturn), QStringLiteral("c")};
    ASSERT_EQ(w.field->storedTemplate(), typed);

    struct Step
    {
        QKeyCombination keys;
        QStringList expected;
    };
    const Step steps[] = {
        {Qt::CTRL | Qt::Key_Z, {tok(QStringLiteral("Volume")), QStringLiteral("ab"), tok(kReturn)}},
        {Qt::CTRL | Qt::Key_Z, {tok(QStringLiteral("Volume")), QStringLiteral("ab")}},
        {Qt::CTRL | Qt::Key_Z, {tok(QStringLiteral("Volume"))}}, // "ab" was one run of typing
        {Qt::CTRL | Qt::Key_Z, {tok(QStringLiteral("Volume"))}}, // nothing more to take back
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, {tok(QStringLiteral("Volume")), QStringLiteral("ab")}},
    };
    for (const Step &step : steps) {
        // Emptied before each step, so a signal seen below belongs to this step. The fourth undo
        // has nothing to take back and may send none.
        edited.clear();
        QTest::keyClick(w.field, step.keys.key(), step.keys.keyboardModifiers());
        EXPECT_EQ(w.field->storedTemplate(), step.expected);
        // Each change is sent, so the owner stores what the field shows.
        if (!edited.isEmpty()) {
            EXPECT_EQ(edited.last().at(0).toStringList(), step.expected);
        }
    }

    // Typing over a selection is one step; a template shown from elsewhere forgets them all.
    w.field->selectAll();
    QTest::keyClicks(w.field, QStringLiteral("x"));
    // The typed "x" both removed the selection and added a letter, yet a single undo must restore
    // the chip and "ab" together.
    QTest::keyClick(w.field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.field->storedTemplate(), (QStringList{tok(QStringLiteral("Volume")), QStringLiteral("ab")}));
    w.field->setTemplate(QVariant(QStringList{QStringLiteral("other")}));
    // Undoing past a load would bring back text that belongs to the template shown before.
    EXPECT_FALSE(w.field->isUndoAvailable());
    EXPECT_FALSE(w.field->isRedoAvailable());
}
