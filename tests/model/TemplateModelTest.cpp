/*
 * Tests an editable template kept as a list of strings, in which an element between two figure
 * spaces is a token and other text is literal. Each test builds a TemplateModel from a QVariant,
 * edits it by position and compares stored(), the list form. A literal counts one position per
 * UTF-16 unit and a token counts one as a whole, and insertion, removal, slicing and caret steps
 * share that scale. Edits must keep the two kinds apart, so that text does not turn into a token
 * by being typed, pasted or joined.
 */
#include "model/TemplateModel.h"
#include "model/TokenNames.h"

#include <gtest/gtest.h>

using namespace vellora::model;

namespace {

// The figure space that encloses a token. The tests also put it at one end of a text to build
// something that is half a token.
const QChar fs{0x2007};

// Reads the name as UTF-8 because some names hold a character outside ASCII, such as the return
// sign.
QString tok(const char *name)
{
    return tokens::tokenElement(QString::fromUtf8(name));
}

// Fixes the type to QStringList, so that a QVariant made from the result holds a string list.
QStringList list(std::initializer_list<QString> elements)
{
    return QStringList(elements);
}

} // namespace

TEST(TemplateModel, ReadsAndWritesTheStoredListUnchanged)
{
    const QStringList stored = list({QStringLiteral("Shot "), tok("File name"), tok("Return \u00B6"),
                                     fs + QStringLiteral("half"), QStringLiteral("open") + fs, tok("File kind")});
    const TemplateModel model{QVariant(stored)};
    EXPECT_EQ(model.stored(), stored);
    std::vector<bool> kinds;
    for (const TemplateModel::Element &element : model.elements())
        kinds.push_back(element.token);
    // A figure space at one end only is literal text.
    EXPECT_EQ(kinds, (std::vector<bool>{false, true, true, false, false, true}));
    // In order: "Shot " is 5, two tokens are 1 each, the two literals with a figure space are 5
    // each and the last token is 1, which makes 18.
    EXPECT_EQ(model.length(), 5 + 1 + 1 + 5 + 5 + 1);
    EXPECT_EQ(model.tokenCount(), 3);

    // A damaged value keeps only its non-empty strings.
    const TemplateModel damaged{QVariantList{QStringLiteral("a"), 7, QString(), tok("Volume")}};
    // The number 7 is dropped and not turned into text, and the empty string goes too.
    EXPECT_EQ(damaged.stored(), list({QStringLiteral("a"), tok("Volume")}));
    EXPECT_TRUE(TemplateModel(QVariant(QStringLiteral("not a list"))).isEmpty());
}

TEST(TemplateModel, TokenInsertionSplitsTheLiteralItLandsIn)
{
    struct Case
    {
        QStringList before;
        qsizetype position;
        QStringList after;
    };
    // Eleven units long, so position 11 in the rows below is its end and 99 lies beyond it.
    const QString hello = QStringLiteral("Hello world");
    const Case cases[] = {
        {{hello}, 5, {QStringLiteral("Hello"), tok("Folder Name"), QStringLiteral(" world")}},
        {{hello}, 0, {tok("Folder Name"), hello}},
        {{hello}, 11, {hello, tok("Folder Name")}},
        {{hello}, 99, {hello, tok("Folder Name")}}, // beyond the end appends
        {{tok("Page Number"), tok("Volume")}, 1, {tok("Page Number"), tok("Folder Name"), tok("Volume")}},
        {{}, 0, {tok("Folder Name")}},
    };
    for (const Case &c : cases) {
        TemplateModel model{QVariant(c.before)};
        const qsizetype after = model.insertToken(c.position, QStringLiteral("Folder Name"));
        EXPECT_EQ(model.stored(), c.after) << c.before.join(u'|').toStdString() << " at " << c.position;
        // The returned caret stands just behind the new token. Position 99 is first cut to 11, so
        // 12 is expected; the rows without the text use positions within their own length, so the
        // same formula fits them.
        EXPECT_EQ(after, std::min<qsizetype>(c.position, hello.size()) + 1);
        EXPECT_EQ(model.tokenCount(), TemplateModel(QVariant(c.before)).tokenCount() + 1);
    }
}

TEST(TemplateModel, ATokenWithoutANameIsNeverInserted)
{
    // Both a null name and the filler that marks separator rows in the token tables are turned
    // down.
    for (const QString &name : {QString(), tokens::filler}) {
        TemplateModel model{QVariant(list({QStringLiteral("ab")}))};
        // The caret comes back where it was, and the literal must not be left split in two at
        // position 1.
        EXPECT_EQ(model.insertToken(1, name), 1);
        EXPECT_EQ(model.stored(), list({QStringLiteral("ab")}));
    }
}

TEST(TemplateModel, TypedTextJoinsTheLiteralBesideIt)
{
    // The calls build on each other. The token starts at 2 to 3; after "c" it covers 3 to 4, so
    // position 4 is the end, where "d" goes.
    TemplateModel model{QVariant(list({QStringLiteral("ab"), tok("Page Number")}))};
    EXPECT_EQ(model.insertText(2, QStringLiteral("c")), 3); // after a literal: appended to it
    EXPECT_EQ(model.insertText(4, QStringLiteral("d")), 5); // after the last token: a new literal
    EXPECT_EQ(model.insertText(1, QStringLiteral("x")), 2); // inside a literal
    EXPECT_EQ(model.stored(), list({QStringLiteral("axbc"), tok("Page Number"), QStringLiteral("d")}));

    // Pasted figure spaces and line breaks cannot make a token or a second line.
    TemplateModel pasted;
    // Each figure space becomes a plain space and so does each line break, with the pair \r\n
    // counting as one. That is why two spaces stand before "next".
    pasted.insertText(0, fs + QStringLiteral("Volume") + fs + QStringLiteral("\r\nnext\n"));
    EXPECT_EQ(pasted.stored(), list({QStringLiteral(" Volume  next ")}));
    EXPECT_EQ(pasted.tokenCount(), 0);
}

TEST(TemplateModel, RemovingDeletesATokenWholeAndJoinsTheLiteralsAround)
{
    TemplateModel model{QVariant(list({QStringLiteral("ab"), tok("Date & Time"), QStringLiteral("cd")}))};
    EXPECT_TRUE(model.isTokenAt(2));
    // Backspace after the token steps over it in one unit.
    EXPECT_EQ(model.previousPosition(3), 2);
    // The second argument is an end position, not a count: 2 to 3 takes out the token, while three
    // units from 2 would take "cd" as well.
    model.remove(model.previousPosition(3), 3);
    EXPECT_EQ(model.stored(), list({QStringLiteral("abcd")}));

    TemplateModel across{QVariant(list({QStringLiteral("ab"), tok("Date & Time"), QStringLiteral("cd")}))};
    // Cuts through both literals: "b", the token and "c" go, and the remaining "a" and "d" become
    // one element.
    across.remove(1, 4);
    EXPECT_EQ(across.stored(), list({QStringLiteral("ad")}));

    // Literals that meet must not read back as a token.
    TemplateModel halves{QVariant(list({fs + QStringLiteral("ab"), tok("Volume"), QStringLiteral("cd") + fs}))};
    // Without the token the parts would join to a text with a figure space at both ends, which is
    // exactly the stored form of a token.
    halves.remove(3, 4);
    // Stops the test here if the list is empty, since first() below needs an element.
    ASSERT_EQ(halves.stored().size(), 1);
    EXPECT_FALSE(tokens::isTokenElement(halves.stored().first()));
    EXPECT_EQ(TemplateModel::tokenCount(QVariant(halves.stored())), 0);
}

TEST(TemplateModel, CopiedPartsInsertBackAsTheyWere)
{
    const QStringList stored = list({QStringLiteral("ab"), tok("Page #"), QStringLiteral("cd")});
    const TemplateModel model{QVariant(stored)};
    // The range cuts both literals, so the part is "b", the token and "c".
    const QList<TemplateModel::Element> part = model.slice(1, 4);
    ASSERT_EQ(part.size(), 3);
    EXPECT_TRUE(part.at(1).token);

    TemplateModel target{QVariant(list({QStringLiteral("xy")}))};
    // Three units inserted at 1 put the caret at 4.
    EXPECT_EQ(target.insertElements(1, part), 4);
    // Inserted elements stay separate from their neighbours: "x" and "b" are not joined, unlike
    // the literals that meet after remove.
    EXPECT_EQ(target.stored(), list({QStringLiteral("x"), QStringLiteral("b"), tok("Page #"), QStringLiteral("c"),
                                     QStringLiteral("y")}));
    EXPECT_EQ(target.tokenCount(), 1);
}

TEST(TemplateModel, CaretStepsOverTokensAndWholeCharacters)
{
    // "e" + combining acute, a token, a character outside the basic plane.
    const QString accented = QStringLiteral("e\u0301");
    // Four bytes in UTF-8 but two units in a QString, so a caret between them would split the
    // character.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\xB7");
    const TemplateModel model{QVariant(list({accented, tok("Volume"), emoji}))};
    EXPECT_EQ(model.length(), 5);
    std::vector<qsizetype> forward{0};
    while (forward.back() < model.length())
        forward.push_back(model.nextPosition(forward.back()));
    // Positions 1 and 4 are skipped: 1 lies between the letter and its accent, 4 inside the
    // surrogate pair.
    EXPECT_EQ(forward, (std::vector<qsizetype>{0, 2, 3, 5}));
    std::vector<qsizetype> backward{5};
    while (backward.back() > 0)
        backward.push_back(model.previousPosition(backward.back()));
    EXPECT_EQ(backward, (std::vector<qsizetype>{5, 3, 2, 0}));
}

TEST(TemplateModel, CountsTokensForTheSummary)
{
    struct Case
    {
        QVariant stored;
        int count;
        const char *text;
    };
    const Case cases[] = {
        {QVariant(), 0, "No tokens"},
        {QVariant(list({QStringLiteral("only text"), fs + QStringLiteral("end")})), 0, "No tokens"},
        {QVariant(list({tok("File name")})), 1, "1 token"},
        {QVariant(list({tok("File name"), tok("Return \u00B6"), tok("File kind")})), 3, "3 tokens"},
    };
    for (const Case &c : cases) {
        // The static count works on the stored value without a model; it must agree with the count
        // of a model built from the same value.
        EXPECT_EQ(TemplateModel::tokenCount(c.stored), c.count);
        EXPECT_EQ(TemplateModel(c.stored).tokenCount(), c.count);
        EXPECT_EQ(TemplateModel::tokenCountText(c.count), QString::fromUtf8(c.text));
    }
    // The insertion text has separators and delimiters around the name, and displayName has to
    // strip both.
    EXPECT_EQ(TemplateModel::displayName(tokens::tokenInsertionText(QStringLiteral("Page Number"))),
              QStringLiteral("Page Number"));
}
