// The getGlobal/setGlobal pairs of the controllers over their settings areas.
#include "support/ModelFixture.h"
#include "support/VariantCompare.h"

#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/PicturesKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "platform/ColorArchive.h"

#include <QFile>
#include <functional>

namespace vellora::model {
namespace {

namespace doc = keys::document;
namespace cap = keys::captions;

using SettingsAccessTest = testing::ModelTest;

// A colour key with the area it lives in.
struct ColorKey
{
    // Kept next to the area because the key alone does not tell which controller owns it.
    QString key;
    // Returns the live map by reference, so a test can plant or remove a raw value that the
    // controller then reads. It takes the Globals as an argument and captures nothing.
    std::function<QVariantMap &(Globals &)> area;
};

class ColorKeysTest : public testing::ModelTest
{
protected:
    // Lists eight document keys and the caption text colour, nine in all. The colour tests loop
    // over this list, so a new colour key added here is covered by each of them.
    std::vector<ColorKey> colorKeys()
    {
        // The return type is written out because a deduced one would drop the reference and hand
        // back a copy of the map, and edits made through it would be lost.
        auto docArea = [](Globals &g) -> QVariantMap & { return g.getDocumentValue(); };
        auto capArea = [](Globals &g) -> QVariantMap & { return g.getCaptionsValue(); };
        std::vector<ColorKey> all;
        for (const QString &key :
             {doc::backgroundColor, doc::pictureBoxColor, doc::strokeColor, doc::headersColor, doc::footersColor,
              doc::picFrameShadowColor, doc::watermarkColor, doc::polaroidColor})
            all.push_back({key, docArea});
        all.push_back({cap::textColor, capArea});
        return all;
    }
    // Picks the controller by key: the caption text colour goes to Captions, any other key to
    // Document. The result of the set is dropped, so callers look at the area and the change flag
    // instead.
    void setColor(const QString &key, const QVariant &value)
    {
        if (key == cap::textColor)
            captions().setGlobal(value, key);
        else
            document().setGlobal(value, key);
    }
    // Must branch on the same key as setColor, or a colour would be written to one area and read
    // from another.
    QVariant get(const QString &key)
    {
        return key == cap::textColor ? captions().getGlobal(key) : document().getGlobal(key);
    }
};

TEST_F(ColorKeysTest, UnreadableOrAbsentColoursReadAsBlack)
{
    // The untouched default reads as a grey of two thirds, which shows that a readable archive
    // does not come out black. The black expected below therefore comes from the fallback.
    EXPECT_EQ(get(doc::backgroundColor).value<QColor>(), QColor::fromRgbF(2.f / 3, 2.f / 3, 2.f / 3));
    // Covers a colour name, bytes that do not decode, empty bytes, a number and a bare QColor,
    // which is not accepted because the area must hold archive bytes. The last, invalid value
    // stands for a missing key.
    const QVariant junk[] = {QVariant(QStringLiteral("red")), QVariant(QByteArray("not an archive")),
                             QVariant(QByteArray()),          QVariant(7),
                             QVariant(QColor(Qt::red)),       QVariant()};
    for (const ColorKey &c : colorKeys()) {
        for (const QVariant &stored : junk) {
            SCOPED_TRACE((c.key + QLatin1Char(' ') + QString::fromLatin1(stored.typeName())).toStdString());
            QVariantMap &area = c.area(globals());
            // An invalid QVariant means the key is taken out, so the absent case is tested and not
            // a key with an empty value.
            if (stored.isValid())
                area.insert(c.key, stored);
            else
                area.remove(c.key);
            const QVariant value = get(c.key);
            // The type is checked before the value because QVariant can convert a string such as
            // "red" to a QColor, which would hide a getter that passes the raw value through.
            ASSERT_EQ(value.typeId(), QMetaType::QColor);
            EXPECT_EQ(value.value<QColor>(), QColor::fromRgbF(0.f, 0.f, 0.f));
        }
    }
}

TEST_F(ColorKeysTest, AColourSetIsArchivedAndReadBack)
{
    // The three channels differ and the alpha is not opaque, so a swapped channel or a lost alpha
    // fails the comparison below.
    const QColor color = QColor::fromRgb(10, 200, 30, 128);
    for (const ColorKey &c : colorKeys()) {
        SCOPED_TRACE(c.key.toStdString());
        // The flag stays set once raised, so without clearing it here the first key would make the
        // check pass for the rest.
        globals().clearSettingsChanged();
        setColor(c.key, color);
        EXPECT_TRUE(globals().settingsChanged());
        // The area holds the archive bytes while the getter hands out a QColor; the two checks
        // together cover both directions.
        EXPECT_EQ(c.area(globals()).value(c.key).typeId(), QMetaType::QByteArray);
        EXPECT_EQ(get(c.key).value<QColor>(), color);
    }
}

TEST_F(ColorKeysTest, AColourThatCannotBeArchivedLeavesTheOldValue)
{
    for (const ColorKey &c : colorKeys()) {
        SCOPED_TRACE(c.key.toStdString());
        // Read from the area and not through the getter, so the comparison is on the stored
        // archive and not just on the colour it decodes to.
        const QVariant before = c.area(globals()).value(c.key);
        globals().clearSettingsChanged();
        setColor(c.key, QColor()); // an invalid colour has no archive
        // The change is recorded although nothing was stored, so the flag tells that a set was
        // attempted, not that a value differs.
        EXPECT_TRUE(globals().settingsChanged());
        EXPECT_TRUE(testing::variantsIdentical(c.area(globals()).value(c.key), before));
    }
}

TEST_F(SettingsAccessTest, OlderDocumentsLegacyColourArchivesAreRead)
{
    // A colour archived in the legacy stream form, as older documents hold them.
    QFile fixture(QStringLiteral(VELLORA_FIXTURES_DIR "/archives/color-legacy-rgb.typedstream"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray legacy = fixture.readAll();
    globals().getDocumentValue()[doc::headersColor] = legacy;
    // name() compares red, green and blue at eight bits each, so finer rounding in the archived
    // components does not matter.
    EXPECT_EQ(document().getGlobal(doc::headersColor).value<QColor>().name(),
              QColor::fromRgbF(0.25f, 0.5f, 0.75f).name());

    // The same stream holding an object of another class is no colour: black.
    QByteArray otherClass = legacy;
    // Makes sure the replacement below has something to act on; otherwise the stream would still
    // be a valid colour.
    ASSERT_TRUE(otherClass.contains("NSColor"));
    // Both names have seven characters, so the stream keeps its length and layout and differs in
    // the class name alone.
    otherClass.replace("NSColor", "NSFontx");
    globals().getDocumentValue()[doc::headersColor] = otherClass;
    EXPECT_EQ(document().getGlobal(doc::headersColor).value<QColor>(), QColor::fromRgbF(0.f, 0.f, 0.f));
}

TEST_F(SettingsAccessTest, OtherKeysReturnTheStoredValueUnchanged)
{
    // Captions converts its text colour but passes its font name through as stored.
    EXPECT_EQ(captions().getGlobal(cap::textFont), QVariant(QStringLiteral("Helvetica")));
    // Not a colour key, so data stays data.
    globals().getDocumentValue()[doc::headersFont] = QByteArray("\x01\x02");
    EXPECT_TRUE(testing::variantsIdentical(document().getGlobal(doc::headersFont), QByteArray("\x01\x02")));
    EXPECT_TRUE(testing::variantsIdentical(document().getGlobal(doc::width), 612.0f));

    // An unknown key gives an invalid QVariant from each controller, not a zero or an empty
    // string, so callers can tell a missing key from a stored value.
    for (const QVariant &absent :
         {document().getGlobal(QStringLiteral("noSuchKey")), captions().getGlobal(QStringLiteral("noSuchKey")),
          output().getGlobal(QStringLiteral("noSuchKey")), pictures().getGlobal(QStringLiteral("noSuchKey")),
          preferences().getGlobal(QStringLiteral("noSuchKey")),
          pictures().getCaptionsGlobal(QStringLiteral("noSuchKey"))})
        EXPECT_FALSE(absent.isValid());
}

TEST_F(SettingsAccessTest, EverySetRecordsAChangeAlsoForTheSameValue)
{
    // One row per setter, with the area it should write to. The last row pairs a Pictures setter
    // with the captions area, which the name of the controller alone would not suggest.
    struct Case
    {
        const char *name;
        std::function<QVariantMap &()> area;
        // Returns nothing, so the rows check the effect on the area and leave the setter's result
        // aside.
        std::function<void(const QVariant &, const QString &)> set;
        QString key;
    };
    // The lambdas capture by reference, which holds because the rows do not outlive this test.
    const std::vector<Case> cases = {
        {"Document", [&]() -> QVariantMap & { return globals().getDocumentValue(); },
         [&](const QVariant &v, const QString &k) { document().setGlobal(v, k); }, doc::rowCount},
        {"Captions", [&]() -> QVariantMap & { return globals().getCaptionsValue(); },
         [&](const QVariant &v, const QString &k) { captions().setGlobal(v, k); }, cap::textFontSize},
        {"Output", [&]() -> QVariantMap & { return globals().getOutputValue(); },
         [&](const QVariant &v, const QString &k) { output().setGlobal(v, k); }, keys::output::numberOfPages},
        {"Pictures", [&]() -> QVariantMap & { return globals().getPicturesValue(); },
         [&](const QVariant &v, const QString &k) { pictures().setGlobal(v, k); }, keys::pictures::listType},
        {"Preferences", [&]() -> QVariantMap & { return globals().getPreferencesValue(); },
         [&](const QVariant &v, const QString &k) { preferences().setGlobal(v, k); }, keys::preferences::unitsType},
        {"Pictures' captions pair", [&]() -> QVariantMap & { return globals().getCaptionsValue(); },
         [&](const QVariant &v, const QString &k) { pictures().setCaptionsGlobal(v, k); }, cap::positioning},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, so it still holds the starting value after both sets below and serves as the
        // expected value for each.
        const QVariant same = c.area().value(c.key);
        globals().clearSettingsChanged();
        c.set(same, c.key);
        EXPECT_TRUE(globals().settingsChanged());
        EXPECT_TRUE(testing::variantsIdentical(c.area().value(c.key), same));

        // A value of another kind is refused and leaves the stored one.
        c.set(QStringLiteral("abc"), c.key);
        EXPECT_TRUE(testing::variantsIdentical(c.area().value(c.key), same));
    }
}

TEST_F(SettingsAccessTest, StringsAreCopiedOnTheWayIn)
{
    QString text = QStringLiteral("Times");
    document().setGlobal(text, doc::headersFont);
    // Changes the caller's string after the set; the area must still hold "Times" and not
    // "Times!".
    text.append(QLatin1Char('!'));
    EXPECT_TRUE(
        testing::variantsIdentical(globals().getDocumentValue().value(doc::headersFont), QStringLiteral("Times")));
}

TEST_F(SettingsAccessTest, ATypedListIsStoredAsItStandsNotWrappedInAnotherList)
{
    // A literal followed by a token. Had the list been wrapped, the area would hold one element
    // that is itself a list of two.
    const QVariantList elements{QStringLiteral("Page "), QStringLiteral("\u2007Page Number\u2007")};
    globals().set(schema::document::headersCaption, elements);
    EXPECT_TRUE(testing::variantsIdentical(globals().getDocumentValue().value(doc::headersCaption), elements));
    EXPECT_EQ(globals().get(schema::document::headersCaption), elements);
}

TEST_F(SettingsAccessTest, AColourOutsideAColourKeyIsRefused)
{
    const QColor red(Qt::red);
    // The result of this set is ignored; the unchanged area is the evidence that the colour was
    // refused.
    const QVariant before = globals().getOutputValue().value(keys::output::pdfAuthor);
    output().setGlobal(red, keys::output::pdfAuthor);
    EXPECT_TRUE(testing::variantsIdentical(globals().getOutputValue().value(keys::output::pdfAuthor), before));
    const SetResult result = preferences().setGlobal(red, keys::preferences::destFolderPath);
    EXPECT_FALSE(result.ok());
    // The reason must contain the key, so a message built from it shows which setting was refused.
    EXPECT_TRUE(result.reason.contains(keys::preferences::destFolderPath)) << result.reason.toStdString();
    // The Pictures pair over the captions area archives the caption colour as Captions does.
    EXPECT_TRUE(pictures().setCaptionsGlobal(red, cap::textColor).changed());
    EXPECT_EQ(globals().getCaptionsValue().value(cap::textColor).typeId(), QMetaType::QByteArray);
    EXPECT_EQ(captions().getGlobal(cap::textColor).value<QColor>(), red);
}

TEST_F(SettingsAccessTest, WritesGoToTheLiveAreaAndReadersSeeThemAtOnce)
{
    // This reference is held across the set below, so the check works only if setGlobal writes
    // into the same map that getDocumentValue returns.
    QVariantMap &live = globals().getDocumentValue();
    document().setGlobal(6, doc::columnCount);
    EXPECT_EQ(live.value(doc::columnCount), QVariant(6));
    // Written past the controller. The reader must still see 5, so a controller may not keep its
    // own copy of a setting.
    live[doc::rowCount] = 5;
    EXPECT_EQ(document().intValue(doc::rowCount), 5);
    EXPECT_EQ(document().floatValue(doc::width), 612.0f);
    EXPECT_TRUE(document().boolValue(doc::portrait));
    EXPECT_EQ(document().stringValue(doc::headersFont), QStringLiteral("Helvetica"));
    // Unlike the other typed readers here, this one has to decode an archive, as getGlobal does
    // for a colour key.
    EXPECT_EQ(document().colorValue(doc::pictureBoxColor), QColor::fromRgbF(1.f, 1.f, 1.f));
}

TEST_F(SettingsAccessTest, FolderFileListReadsAreBoundsChecked)
{
    const QString filePath = QStringLiteral("filePath");
    // Two rows, so the valid indexes are 0 and 1.
    globals().setFolderFileListValue(
        {QVariantMap{{filePath, QStringLiteral("/a.jpg")}}, QVariantMap{{filePath, QStringLiteral("/b.jpg")}}});
    EXPECT_EQ(pictures().getFolderFileListGlobal(filePath, 1), QVariant(QStringLiteral("/b.jpg")));
    // Row 0 exists but lacks this key, which gives the same invalid result as a row out of range.
    EXPECT_FALSE(pictures().getFolderFileListGlobal(QStringLiteral("rowSelected"), 0).isValid());
    // One before the start, the first past the end, and 2 to the power 40, which would become 0 if
    // cut to 32 bits and so wrongly find the first row.
    for (qsizetype index : {qsizetype(-1), qsizetype(2), qsizetype(1) << 40})
        EXPECT_FALSE(pictures().getFolderFileListGlobal(filePath, index).isValid()) << index;
}

} // namespace
} // namespace vellora::model
