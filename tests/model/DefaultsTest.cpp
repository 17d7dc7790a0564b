// The built-in defaults of every settings area, checked key by key, kind by kind and
// value by value against tables written out here on their own. The keys are plain
// literals on purpose: this file is the oracle for the key constants too.
#include "support/ModelFixture.h"

#include "model/DefaultSettings.h"
#include "platform/ColorArchive.h"

#include <map>
#include <vector>

namespace vellora::model {
namespace {

// Checks default settings against expectations written out by hand. A table of rows states for one
// area the key, kind and text value of its entries. One helper compares a single stored value with
// its row, and a second walks a whole table, calls the first for each row, then compares the
// number of keys and their order. The tests read the areas from the fixture's globals and the
// order from the matching default table, so the live values and the table behind them are held to
// the same rows. Nested areas are unpacked by their tests before the helpers see them.
struct Row
{
    // Compared as Latin-1 text with the stored key, so the spelling and case here must match
    // exactly.
    const char *key;
    // Selects the branch in expectValue, and with it the exact variant type the stored value must
    // have.
    const char *kind; // int, bool, float, string, colour, array, template
    // Text whose reading depends on the kind: a number, YES or NO, a colour name, [] or token
    // names joined by a bar.
    const char *value;
};

// Maps the colour words used in the rows to opaque RGB values. Light grey is two thirds per
// channel, which is 170 of 255.
QColor namedColor(const QString &name)
{
    if (name == QLatin1String("black"))
        return QColor::fromRgbF(0, 0, 0);
    if (name == QLatin1String("white"))
        return QColor::fromRgbF(1, 1, 1);
    if (name == QLatin1String("grey"))
        return QColor::fromRgbF(0.5, 0.5, 0.5);
    if (name == QLatin1String("light grey"))
        return QColor::fromRgbF(2.0 / 3, 2.0 / 3, 2.0 / 3);
    // A non-fatal failure is used because the fatal macros need a function returning void. It is
    // already recorded when the invalid colour goes back, so the test fails whatever the later
    // comparisons say.
    ADD_FAILURE() << "no colour named " << name.toStdString();
    return {};
}

// Checks the stored type first and the value second. A fatal assertion leaves only this function,
// so a caller looping over rows still checks the rest. A missing key arrives as an invalid variant
// and fails at the type check.
void expectValue(const QVariant &actual, const Row &row)
{
    SCOPED_TRACE(row.key);
    const QString kind = QString::fromLatin1(row.kind);
    // Read as UTF-8, unlike key and kind, because a template value contains the non-ASCII sign ¶.
    const QString expected = QString::fromUtf8(row.value);
    if (kind == QLatin1String("int")) {
        // The type has to be checked before converting, since a variant converts freely: a float
        // 4.0 or a string "4" would also give 4 from toInt().
        ASSERT_EQ(actual.typeId(), QMetaType::Int);
        EXPECT_EQ(actual.toInt(), expected.toInt());
    } else if (kind == QLatin1String("bool")) {
        ASSERT_EQ(actual.typeId(), QMetaType::Bool);
        // Exactly YES stands for true; any other text, such as NO, is taken as false.
        EXPECT_EQ(actual.toBool(), expected == QLatin1String("YES"));
    } else if (kind == QLatin1String("float")) {
        // Must be a float, not a double; a default written as a double literal would fail here.
        ASSERT_EQ(actual.typeId(), QMetaType::Float);
        // Exact comparison works because the float rows hold small whole numbers such as 612.0,
        // which a float represents without rounding.
        EXPECT_EQ(actual.toFloat(), expected.toFloat());
    } else if (kind == QLatin1String("string")) {
        ASSERT_EQ(actual.typeId(), QMetaType::QString);
        EXPECT_EQ(actual.toString(), expected);
        // Qt treats a null string and an empty one as equal, so the comparison above cannot tell
        // them apart. This line demands a non-null string.
        EXPECT_FALSE(actual.toString().isNull());
    } else if (kind == QLatin1String("colour")) {
        // Colours are stored as archived bytes, so they are decoded and compared by channel rather
        // than byte by byte.
        ASSERT_EQ(actual.typeId(), QMetaType::QByteArray);
        const auto color = platform::colorFromArchivedData(actual.toByteArray());
        // Must stay fatal, because the optional is dereferenced below.
        ASSERT_TRUE(color.has_value());
        const QColor want = namedColor(expected);
        // The tolerance is one step of an 8-bit channel. A grey of 0.5 stored as 128/255 is about
        // 0.502, off by 0.002 and inside the allowed 0.0039.
        EXPECT_NEAR(color->redF(), want.redF(), 1.0 / 255);
        EXPECT_NEAR(color->greenF(), want.greenF(), 1.0 / 255);
        EXPECT_NEAR(color->blueF(), want.blueF(), 1.0 / 255);
        EXPECT_NEAR(color->alphaF(), 1.0, 1.0 / 255);
    } else if (kind == QLatin1String("array")) {
        ASSERT_EQ(actual.typeId(), QMetaType::QVariantList);
        // Checks the row itself: this kind can describe nothing but an empty list, so any other
        // text in the row is reported instead of ignored.
        EXPECT_EQ(expected, QLatin1String("[]"));
        EXPECT_TRUE(actual.toList().isEmpty());
    } else if (kind == QLatin1String("template")) {
        // Token names between figure spaces, one string per element.
        ASSERT_EQ(actual.typeId(), QMetaType::QVariantList);
        // "File name|Return ¶|File kind" splits into three names, so three elements are expected.
        // An empty text would still split into one empty name, so an empty list has to use the
        // array kind.
        const QStringList names = expected.split(QLatin1Char('|'));
        const QVariantList elements = actual.toList();
        // Fatal, so that the loop never indexes past the end of a shorter stored list.
        ASSERT_EQ(elements.size(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            ASSERT_EQ(elements[i].typeId(), QMetaType::QString);
            EXPECT_EQ(elements[i].toString(), QChar(0x2007) + names[i] + QChar(0x2007));
        }
    } else {
        // Catches a mistyped kind in a table, which would otherwise pass with nothing compared.
        FAIL() << "unknown kind " << row.kind;
    }
}

// The area holds exactly the rows, and the default table lists them in row order.
void expectArea(const QVariantMap &area, const DefaultTable &table, const std::vector<Row> &rows)
{
    // Gathers the row keys in written order for the last check.
    QStringList order;
    for (const Row &row : rows) {
        const QString key = QString::fromLatin1(row.key);
        order << key;
        EXPECT_TRUE(area.contains(key)) << row.key;
        expectValue(area.value(key), row);
    }
    // Once every row key has been found, an equal count rules out extra keys in the area. A key
    // listed twice in the rows would make the count differ too.
    EXPECT_EQ(area.size(), qsizetype(rows.size()));
    // The order is taken from the table because a QVariantMap sorts by key and keeps no insertion
    // order.
    EXPECT_EQ(defaults::keysOf(table), order);
}

// Row order is part of the expectation, so a new default goes at the same position here as in the
// default table. The headers, footers and watermark groups look alike but differ in places: their
// VertJustification values are 0, 2 and 1, and the watermark font size is 15 instead of 11.
const std::vector<Row> documentRows = {
    {"kind", "int", "0"},
    {"pageType", "int", "0"},
    {"useFacingPages", "bool", "NO"},
    {"autoSave", "bool", "NO"},
    {"autoSaveType", "int", "2"},
    {"leaveBlankPages", "bool", "NO"},
    {"leaveBlankPagesAmount", "int", "1"},
    {"width", "float", "612.0"},
    {"height", "float", "792.0"},
    {"topMargin", "float", "36.0"},
    {"bottomMargin", "float", "36.0"},
    {"leftMargin", "float", "36.0"},
    {"rightMargin", "float", "36.0"},
    {"pictureFrameWidth", "float", "150.0"},
    {"pictureFrameHeight", "float", "120.0"},
    {"pictureFittingType", "int", "2"},
    {"pictureScaling", "int", "100"},
    {"pictureMoveType1", "int", "0"},
    {"pictureMoveType2", "int", "0"},
    {"pictureShapeType", "int", "0"},
    {"backgroundType", "int", "0"},
    {"backgroundColor", "colour", "light grey"},
    {"backgroundImageSpecified", "bool", "NO"},
    {"backgroundImagePath", "string", ""},
    {"portrait", "bool", "YES"},
    {"backgroundFittingType", "int", "2"},
    {"bleed", "bool", "NO"},
    {"pictureBoxColor", "colour", "white"},
    {"strokeColor", "colour", "black"},
    {"strokeType", "int", "0"},
    {"strokeWidth", "float", "1.0"},
    {"headersOn", "bool", "NO"},
    {"headersHeight", "float", "30.0"},
    {"headersCaption", "array", "[]"},
    {"headersJustification", "int", "1"},
    {"headersVertJustification", "int", "0"},
    {"headersFont", "string", "Helvetica"},
    {"headersFontSize", "float", "11.0"},
    {"headersColor", "colour", "black"},
    {"headersDateFormat", "int", "0"},
    {"headersPageFormat", "int", "0"},
    {"footersOn", "bool", "NO"},
    {"footersHeight", "float", "30.0"},
    {"footersCaption", "array", "[]"},
    {"footersJustification", "int", "1"},
    {"footersVertJustification", "int", "2"},
    {"footersFont", "string", "Helvetica"},
    {"footersFontSize", "float", "11.0"},
    {"footersColor", "colour", "black"},
    {"footersDateFormat", "int", "0"},
    {"footersPageFormat", "int", "0"},
    {"pictureFrameAngle", "int", "0"},
    {"pictureFrameAngleRandomize", "bool", "NO"},
    {"picFrameShadowOn", "bool", "NO"},
    {"picFrameShadowColor", "colour", "black"},
    {"picFrameShadowAngle", "int", "315"},
    {"picFrameShadowOffset", "int", "10"},
    {"picFrameShadowBlur", "int", "15"},
    {"picFrameShadowOpacity", "int", "75"},
    {"pictureBoxOpacity", "int", "100"},
    {"imageOpacity", "int", "100"},
    {"breakByFoldersOn", "bool", "NO"},
    {"breakByFoldersType", "int", "1"},
    {"backgroundImageBookmark", "string", ""},
    {"watermarkOn", "bool", "NO"},
    {"watermarkHeight", "float", "30.0"},
    {"watermarkCaption", "array", "[]"},
    {"watermarkJustification", "int", "1"},
    {"watermarkVertJustification", "int", "1"},
    {"watermarkFont", "string", "Helvetica"},
    {"watermarkFontSize", "float", "15.0"},
    {"watermarkColor", "colour", "black"},
    {"watermarkType", "int", "0"},
    {"watermarkAngle", "int", "30"},
    {"watermarkPlacement", "int", "0"},
    {"watermarkOpacity", "int", "100"},
    {"watermarkDateFormat", "int", "0"},
    {"watermarkPageFormat", "int", "0"},
    {"autoRotateToFit", "bool", "NO"},
    {"picStrokeType", "int", "0"},
    {"picStrokeOn", "bool", "NO"},
    {"backgroundOn", "bool", "NO"},
    {"rowCount", "int", "4"},
    {"columnCount", "int", "3"},
    {"pictureBoxHasColorFill", "bool", "NO"},
    {"polaroidWidth", "float", "4.0"},
    {"polaroidColor", "colour", "grey"},
    {"imagePositioningType", "int", "0"},
    {"layoutType", "int", "0"},
    {"cornerRadius", "float", "9.0"},
};

// Holds the one template row; its names are written without the figure spaces that expectValue
// adds around them.
const std::vector<Row> captionsRows = {
    {"addCaptions", "bool", "YES"},
    {"textFrameWidth", "float", "150.0"},
    {"textFrameHeight", "float", "45.0"},
    {"sameWidthAsPictureFrame", "bool", "YES"},
    {"positioning", "int", "2"},
    {"textFrameOffset", "float", "3.0"},
    {"textJustification", "int", "1"},
    {"textVertJustification", "int", "0"},
    {"textFont", "string", "Helvetica"},
    {"textFontSize", "float", "10.0"},
    {"textColor", "colour", "black"},
    {"formattedCaption", "template", "File name|Return ¶|File kind"},
    {"charStyleName", "string", "VL Character Style"},
    {"paraStyleName", "string", "VL Paragraph Style"},
};

const std::vector<Row> outputRows = {
    {"outputType", "int", "0"},
    {"pdfResolution", "int", "72"},
    {"pdfSingleFileName", "string", ""},
    {"imagesFormat", "int", "0"},
    {"imagesResolution", "int", "72"},
    {"imagesQualityType", "int", "1"},
    {"imagesCompressionType", "int", "0"},
    {"imagesColorModelType", "int", "1"},
    {"pdfFolderBookmark", "string", ""},
    {"imagesFolderBookmark", "string", ""},
    {"pdfKeywords", "string", ""},
    {"pdfAuthor", "string", ""},
    {"encrypt", "bool", "NO"},
    {"pdfPassword", "string", ""},
    {"pdfShowPassword", "bool", "YES"},
    {"numberOfPages", "int", "1"},
    {"pdfExportImageQualityType", "int", "1"},
};

// Several rows share a line here; the order checked runs left to right, then down.
const std::vector<Row> picturesRows = {
    {"fileListCount", "int", "0"}, {"fileListSortOrderType", "int", "0"},   {"fileListSortAttribute", "int", "0"},
    {"listType", "int", "0"},      {"folderListSortOrderType", "int", "0"}, {"folderListSortAttribute", "int", "7"},
};

// Window sizes are int while the splash screen page sizes are float, and the type check keeps the
// two apart. The list_ prefix is part of the key.
const std::vector<Row> preferencesRows = {
    {"fileListRowSize", "int", "32"},
    {"windowWidth", "int", "1157"},
    {"windowHeight", "int", "696"},
    {"importFailureType", "int", "0"},
    {"unitsType", "int", "0"},
    {"previewGuides", "bool", "YES"},
    {"previewImages", "bool", "YES"},
    {"isFreshInstall", "bool", "YES"},
    {"playSoundWhenFinished", "bool", "NO"},
    {"warnBeforeReplacingFiles", "bool", "NO"},
    {"clearPictureListOnQuit", "bool", "NO"},
    {"showFlowImagesLinkages", "bool", "NO"},
    {"gridViewRowSize", "int", "150"},
    {"destFoldersCount", "int", "0"},
    {"destFolderPath", "string", ""},
    {"destFoldersType", "int", "0"},
    {"recentFoldersCount", "int", "1"},
    {"autoSwitchWhenFinished", "bool", "YES"},
    {"splashScreenPageType", "int", "0"},
    {"splashScreenPageWidth", "float", "612.0"},
    {"splashScreenPageHeight", "float", "792.0"},
    {"splashScreenLayoutPreset", "int", "23"},
    {"warnBeforeEmbeddingForPlacement", "bool", "YES"},
    {"warnBeforeEmbeddingForCaptionType", "bool", "YES"},
    {"list_squareThumbs", "bool", "NO"},
    {"list_documentListImportType", "int", "0"},
    {"list_includeSubfolders", "bool", "YES"},
    {"list_addPagesAutoType", "int", "1"},
    {"useResolutionForDimensions", "bool", "NO"},
    {"prefSaved", "bool", "NO"},
    {"exportEmptyCells", "bool", "NO"},
    {"printQuality", "int", "1"},
};

// The plain slot with its eleven values. FileNamingHasNineSlots copies it and replaces single rows
// for the slots that differ.
const std::vector<Row> fileNamingSlotRows = {
    {"componentType", "int", "0"}, {"leadingZeros", "int", "3"}, {"serialNumber", "int", "0"},
    {"serialFormat", "int", "0"},  {"serialStart", "int", "1"},  {"serialStep", "int", "1"},
    {"dateFormat", "int", "8"},    {"timeFormat", "int", "4"},   {"timeKind", "int", "0"},
    {"userNameKind", "int", "1"},  {"customText", "string", ""},
};

using DefaultsTest = testing::ModelTest;

TEST_F(DefaultsTest, SettingsAreasHoldTheirTables)
{
    // Pins the length of the table itself. If a key vanished from both the defaults and these
    // rows, expectArea would still pass.
    EXPECT_EQ(documentRows.size(), 90u);
    {
        // The braces end each trace with its block, so a failure names only the area it came from.
        SCOPED_TRACE("Document");
        expectArea(globals().getDocumentValue(), defaults::document(), documentRows);
    }
    {
        SCOPED_TRACE("Captions");
        expectArea(globals().getCaptionsValue(), defaults::captions(), captionsRows);
    }
    {
        SCOPED_TRACE("Output");
        expectArea(globals().getOutputValue(), defaults::output(), outputRows);
    }
    {
        SCOPED_TRACE("Pictures");
        expectArea(globals().getPicturesValue(), defaults::pictures(), picturesRows);
    }
    {
        SCOPED_TRACE("Preferences");
        expectArea(globals().getPreferencesValue(), defaults::preferences(), preferencesRows);
    }
    EXPECT_TRUE(globals().getFolderFileListValue().isEmpty());
    EXPECT_TRUE(globals().getRecentFoldersValue().isEmpty());
    // Comes after the getters above, so it also expects that reading the areas does not mark the
    // settings as changed.
    EXPECT_FALSE(globals().settingsChanged());
}

// Checked by hand instead of through expectArea, because the page array holds a map and no row
// kind describes that.
TEST_F(DefaultsTest, PageInfoHoldsOnePageAndAFloatGrid)
{
    const QVariantMap pageInfo = globals().getPageInfoValue();
    EXPECT_EQ(pageInfo.size(), 3);
    // Same numbers as the document's grid, 4 and 3, but stored as floats; the type check is what
    // tells them apart.
    expectValue(pageInfo.value(QStringLiteral("pageInfoSavedRows")), {"pageInfoSavedRows", "float", "4.0"});
    expectValue(pageInfo.value(QStringLiteral("pageInfoSavedColumns")), {"pageInfoSavedColumns", "float", "3.0"});
    EXPECT_EQ(defaults::keysOf(defaults::pageInfo()),
              QStringList({QStringLiteral("pageInfoSavedRows"), QStringLiteral("pageInfoSavedColumns"),
                           QStringLiteral("pageInfoArray")}));

    const QVariant pages = pageInfo.value(QStringLiteral("pageInfoArray"));
    ASSERT_EQ(pages.typeId(), QMetaType::QVariantList);
    // Fatal, because first() below needs a list that is not empty.
    ASSERT_EQ(pages.toList().size(), 1);
    const QVariantMap page = pages.toList().first().toMap();
    // Also catches an element that is not a map, since toMap() would then give an empty one.
    EXPECT_EQ(page.size(), 2);
    expectValue(page.value(QStringLiteral("pageInfoType")), {"pageInfoType", "int", "0"});
    expectValue(page.value(QStringLiteral("pageInfoIsSelected")), {"pageInfoIsSelected", "bool", "NO"});

    // The grid of the document itself is integer.
    expectValue(globals().getDocumentValue().value(QStringLiteral("rowCount")), {"rowCount", "int", "4"});
    expectValue(globals().getDocumentValue().value(QStringLiteral("columnCount")), {"columnCount", "int", "3"});
}

TEST_F(DefaultsTest, FileNamingHasNineSlots)
{
    const QVariantMap area = globals().getFileNamingValue();
    // Map keys come back sorted as text, which matches numeric order only for single digits: "10"
    // would come before "2".
    EXPECT_EQ(area.keys(), QStringList({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                        QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
                                        QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")}));
    // The slots that differ from the plain one; every other value is the plain one's.
    const std::map<QString, std::vector<Row>> changed = {
        {QStringLiteral("0"), {{"componentType", "int", "2"}}},
        {QStringLiteral("1"), {{"componentType", "int", "13"}, {"customText", "string", "_"}}},
        {QStringLiteral("2"), {{"componentType", "int", "5"}}},
    };
    for (auto it = area.constBegin(); it != area.constEnd(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        ASSERT_EQ(it.value().typeId(), QMetaType::QVariantMap);
        // A fresh copy per slot, so that the changes for one slot do not carry over to the next.
        std::vector<Row> rows = fileNamingSlotRows;
        // Slots 3 to 8 have no entry and are compared with the plain rows as they are.
        if (const auto c = changed.find(it.key()); c != changed.end()) {
            for (const Row &change : c->second) {
                for (Row &row : rows) {
                    // Compares the text, not the pointers, and replaces the row in place so the
                    // order expectArea checks is kept. For slot 1, componentType becomes 13 and
                    // customText becomes "_", while the other nine rows stay plain.
                    if (QLatin1String(row.key) == QLatin1String(change.key))
                        row = change;
                }
            }
        }
        // The slots differ in values but share one key order, so the same slot table serves for
        // all nine.
        expectArea(it.value().toMap(), defaults::fileNamingSlot(), rows);
    }
}

} // namespace
} // namespace vellora::model
