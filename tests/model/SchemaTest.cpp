// The settings schema against what derives from it: default tables, colour keys, the
// records the page model and the picture list build, the kind checks of document files,
// and typed access.
#include "support/ModelEventLog.h"
#include "support/ModelFixture.h"
#include "support/VariantCompare.h"

#include "model/AppDocuments.h"
#include "model/Captions.h"
#include "model/Document.h"
#include "model/DocumentFile.h"
#include "model/FileListEntry.h"
#include "model/PageModel.h"
#include "model/Schema.h"
#include "model/keys/AreaNames.h"
#include "platform/KeyedArchive.h"

#include <QDateTime>

namespace vellora::model {
namespace {

using schema::Area;
using schema::ValueKind;

// Written out by hand: an area added to the schema is skipped by the loops over this array until
// it is listed here too.
const Area allAreas[] = {Area::Document,       Area::Pictures, Area::Captions, Area::Preferences, Area::Output,
                         Area::FileNamingSlot, Area::PageInfo, Area::Page,     Area::PageItem,    Area::FileListEntry};

// A value of some other kind than the one given, that no reader would take for it.
QVariant otherKind(ValueKind kind)
{
    // A date serves as the wrong value for every kind but Date itself, which gets text that cannot
    // be parsed as one.
    return kind == ValueKind::Date ? QVariant(QStringLiteral("not a date"))
                                   : QVariant(QDateTime::fromSecsSinceEpoch(0));
}

using SchemaTest = testing::ModelTest;

TEST_F(SchemaTest, EveryDefaultIsOfItsKindAndEveryKeyIsDeclaredOnce)
{
    for (Area area : allAreas) {
        SCOPED_TRACE(int(area));
        // Starts empty for each area, so one key may appear in two areas but not twice in the same
        // one.
        QSet<QString> seen;
        for (const schema::SettingInfo &setting : schema::settingsOf(area)) {
            SCOPED_TRACE(setting.key.toStdString());
            EXPECT_FALSE(seen.contains(setting.key));
            seen.insert(setting.key);
            EXPECT_TRUE(schema::holdsKind(setting.defaultValue, setting.kind, false));
            // Colours are kept in the dictionaries as archived bytes, so a colour setting must
            // declare Data as its storage kind.
            if (setting.type == schema::ValueType::Colour) {
                EXPECT_EQ(setting.kind, ValueKind::Data);
            }
        }
    }
}

TEST_F(SchemaTest, TablesAndRecordsComeFromTheSchema)
{
    // The stores and records built elsewhere hold exactly the schema's keys, kinds and defaults.
    const std::pair<Area, QVariantMap> built[] = {
        {Area::Document, globals().getDocumentValue()},
        {Area::Pictures, globals().getPicturesValue()},
        {Area::Captions, globals().getCaptionsValue()},
        {Area::Preferences, globals().getPreferencesValue()},
        {Area::Output, globals().getOutputValue()},
        {Area::PageInfo, globals().getPageInfoValue()},
        {Area::FileNamingSlot, globals().getFileNamingValue().value(QStringLiteral("4")).toMap()},
        {Area::Page, makeRegularPageInfo()},
        {Area::PageItem, newPageItem()},
    };
    // Nothing has been set before this point, so the live stores still hold their initial values
    // and can be compared with the defaults directly. A change made earlier in this test would
    // break that.
    for (const auto &[area, map] : built) {
        SCOPED_TRACE(int(area));
        EXPECT_TRUE(testing::variantsIdentical(map, schema::defaultMap(area)));
    }
    // A new list entry carries every key of the schema, each of its kind.
    const QVariantMap entry = fileListEntry::createWith(QStringLiteral("/a.jpg"), {});
    // Only keys and kinds are compared for the list entry, as its values depend on the path it was
    // created with. QVariantMap returns its keys sorted, so the order of insertion plays no part
    // here.
    EXPECT_EQ(entry.keys(), schema::defaultMap(Area::FileListEntry).keys());
    EXPECT_EQ(fileListEntry::recordKeys(), defaults::keysOf(schema::defaultTable(Area::FileListEntry)));
    for (const schema::SettingInfo &setting : schema::settingsOf(Area::FileListEntry))
        EXPECT_TRUE(schema::holdsKind(entry.value(setting.key), setting.kind, false)) << setting.key.toStdString();
}

TEST_F(SchemaTest, ColourKeysAreTheSchemasColourEntries)
{
    // Lists compare element by element, so the order counts as well: a new document colour has to
    // be added here at the position the schema gives it.
    const QStringList documentColours = {QStringLiteral("backgroundColor"), QStringLiteral("pictureBoxColor"),
                                         QStringLiteral("strokeColor"),     QStringLiteral("headersColor"),
                                         QStringLiteral("footersColor"),    QStringLiteral("picFrameShadowColor"),
                                         QStringLiteral("watermarkColor"),  QStringLiteral("polaroidColor")};
    EXPECT_EQ(schema::colorKeys(Area::Document), documentColours);
    EXPECT_EQ(schema::colorKeys(Area::Captions), QStringList{QStringLiteral("textColor")});
    for (Area area : allAreas) {
        if (area != Area::Document && area != Area::Captions) {
            EXPECT_TRUE(schema::colorKeys(area).isEmpty()) << int(area);
        }
    }
    // Checks the predicate in both directions over all document settings: true for the eight
    // listed keys and false for the rest.
    for (const schema::SettingInfo &setting : schema::settingsOf(Area::Document))
        EXPECT_EQ(Document::isColorKey(setting.key), documentColours.contains(setting.key))
            << setting.key.toStdString();
    EXPECT_TRUE(Captions::isColorKey(QStringLiteral("textColor")));
    EXPECT_FALSE(Captions::isColorKey(QStringLiteral("textFont")));
}

TEST_F(SchemaTest, AnOpenedFileTakesTheDefaultForEverySettingOfAnotherKind)
{
    // Every setting of every area of a document replaced by a value of another kind.
    QVariantMap document = appDocuments().dictionaryForEntireDocument();
    // These areas are flat maps from setting to value. File naming is left out because its
    // settings sit one level deeper, inside numbered slots, and is handled separately below.
    const std::pair<Area, QString> areas[] = {{Area::Document, keys::area::document},
                                              {Area::Pictures, keys::area::pictures},
                                              {Area::Captions, keys::area::captions},
                                              {Area::Output, keys::area::output}};
    for (const auto &[area, name] : areas) {
        // toMap() returns a copy, so the edited map has to be inserted into the document again;
        // without that step the file would still hold good values and the test would prove
        // nothing.
        QVariantMap map = document.value(name).toMap();
        for (const schema::SettingInfo &setting : schema::settingsOf(area))
            map.insert(setting.key, otherKind(setting.kind));
        document.insert(name, map);
    }
    // The same copying applies twice here: the slot goes back into the slots, then the slots into
    // the document. Only slot 1 is spoiled.
    QVariantMap slots = document.value(keys::area::fileNaming).toMap();
    QVariantMap slot = slots.value(QStringLiteral("1")).toMap();
    for (const schema::SettingInfo &setting : schema::settingsOf(Area::FileNamingSlot))
        slot.insert(setting.key, otherKind(setting.kind));
    slots.insert(QStringLiteral("1"), slot);
    document.insert(keys::area::fileNaming, slots);

    // The damaged document goes through real archive bytes, so the check covers the path an opened
    // file takes and not just a map in memory.
    const auto bytes = platform::encodeKeyedArchive(document);
    ASSERT_TRUE(bytes.ok());
    const DocumentReadResult read = readDocumentBytes(bytes.value());
    // The read as a whole has to succeed: settings of the wrong kind are replaced one by one and
    // do not make the file unreadable. It also guards the use of read.document below.
    ASSERT_TRUE(read.ok());
    for (const auto &[area, name] : areas) {
        SCOPED_TRACE(name.toStdString());
        const QVariantMap map = read.document->value(name).toMap();
        for (const schema::SettingInfo &setting : schema::settingsOf(area))
            EXPECT_TRUE(testing::variantsIdentical(map.value(setting.key), setting.defaultValue))
                << setting.key.toStdString();
    }
    // The slot is compared as one record with the default slot 1.
    EXPECT_TRUE(
        testing::variantsIdentical(read.document->value(keys::area::fileNaming).toMap().value(QStringLiteral("1")),
                                   defaults::fileNaming().value(QStringLiteral("1"))));
}

TEST_F(SchemaTest, TypedAccessReadsAndWritesTheDictionaryAndAnnouncesChanges)
{
    namespace doc = schema::document;
    // Attached before the first change, since the exact list of announcements is checked further
    // down.
    testing::ModelEventLog log;
    log.attach(globals().events());

    EXPECT_EQ(globals().get(doc::rowCount), 4);
    EXPECT_EQ(globals().get(doc::pictureFittingType), PictureFittingType::ScaleToFill);
    EXPECT_TRUE(globals().set(doc::rowCount, 6).changed());
    // The stored value must be an int, not merely equal to 6. The same goes for enums: Ellipse
    // goes in as an enum value and is kept as the plain number 4.
    EXPECT_TRUE(testing::variantsIdentical(globals().getDocumentValue().value(keys::document::rowCount), int(6)));
    EXPECT_TRUE(globals().set(doc::pictureShapeType, PictureShapeType::Ellipse).changed());
    EXPECT_TRUE(
        testing::variantsIdentical(globals().getDocumentValue().value(keys::document::pictureShapeType), int(4)));
    const QColor teal = QColor::fromRgbF(0, 0.5f, 0.5f);
    EXPECT_TRUE(globals().set(doc::strokeColor, teal).changed());
    // The typed setter takes a QColor but the dictionary receives bytes; the typed getter turns
    // them back, and the comparison after this one requires the same colour to come out.
    EXPECT_EQ(globals().getDocumentValue().value(keys::document::strokeColor).typeId(), QMetaType::QByteArray);
    EXPECT_EQ(globals().get(doc::strokeColor), teal);
    // Row count is already 6, so nothing is written and no announcement is made.
    EXPECT_EQ(globals().set(doc::rowCount, 6).status, SetResult::Status::Unchanged);

    using Setting = QPair<QString, QString>;
    // Three entries for four calls to set, in the order of the calls: the unchanged one is absent.
    EXPECT_EQ(log.settings, (QList<Setting>{{keys::area::document, keys::document::rowCount},
                                            {keys::area::document, keys::document::pictureShapeType},
                                            {keys::area::document, keys::document::strokeColor}}));

    // A damaged value reads as the default, and an unknown enum value is kept as it is.
    globals().getDocumentValue()[keys::document::rowCount] = QStringLiteral("four");
    // The text was written straight into the dictionary through the returned reference, bypassing
    // the setter, which refuses text for a number. Reading falls back to the default 4, not to the
    // 6 set earlier.
    EXPECT_EQ(globals().get(doc::rowCount), 4);
    // 42 has the right kind, an int, so it is not damage: it passes through the enum type without
    // being replaced by the default.
    globals().getDocumentValue()[keys::document::pictureShapeType] = 42;
    EXPECT_EQ(toInt(globals().get(doc::pictureShapeType)), 42);

    // Records that are no settings area are read and written through the same entries.
    QVariantMap item = newPageItem();
    // Here the typed entries work on a free-standing map with no store behind it, and the enum
    // again ends up as an int, 4 for Embedded.
    EXPECT_EQ(access::get(item, schema::pageItem::itemType), ItemType::EmptyAutoFlow);
    EXPECT_TRUE(access::set(item, schema::pageItem::itemType, ItemType::Embedded).changed());
    EXPECT_TRUE(testing::variantsIdentical(item.value(keys::pageItem::itemType), int(4)));
}

TEST_F(SchemaTest, ValuesADocumentCannotKeepAreRefusedAtTheSetter)
{
    struct Case
    {
        const char *name;
        QString key;
        QVariant value;
    };
    // Used in both tables: the same string list is refused for a text setting and converted for a
    // list setting, so the target's kind decides and not the value alone.
    const QVariant stringList = QVariant(QStringList{QStringLiteral("a")});
    // 2.5 would lose its fraction as a whole number, and 1 << 40 is about 1.1 million million, far
    // past the int limit of 2,147,483,647. A colour is accepted only under a colour key and only
    // if valid. Lists are checked down to their elements, and an unknown key, which has no
    // declared kind, still does not let a colour in.
    const Case refused[] = {
        {"no value", keys::document::rowCount, QVariant()},
        {"text for a number", keys::document::rowCount, QStringLiteral("4")},
        {"fraction for a whole number", keys::document::rowCount, 2.5},
        {"out of range", keys::document::rowCount, qlonglong(1) << 40},
        {"infinite length", keys::document::width, std::numeric_limits<double>::infinity()},
        {"colour outside a colour key", keys::document::headersFont, QColor(Qt::red)},
        {"invalid colour", keys::document::headersColor, QColor()},
        {"text for a colour", keys::document::headersColor, QStringLiteral("red")},
        {"string list for a text", keys::document::headersFont, stringList},
        {"date for a list", keys::document::headersCaption, QDateTime::currentDateTime()},
        {"list holding a colour", keys::document::headersCaption, QVariantList{QColor(Qt::red)}},
        {"colour under an unknown key", QStringLiteral("someLaterKey"), QColor(Qt::red)},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        // For someLaterKey this is an invalid QVariant, so the comparison at the end of the loop
        // also shows that a refused value does not create the key.
        const QVariant before = globals().getDocumentValue().value(c.key);
        const SetResult result = document().setGlobal(c.value, c.key);
        EXPECT_EQ(result.status, SetResult::Status::Refused);
        // The reason must name the offending key, so that a caller can tell which setting was
        // turned down.
        EXPECT_TRUE(result.reason.contains(c.key)) << result.reason.toStdString();
        EXPECT_TRUE(testing::variantsIdentical(globals().getDocumentValue().value(c.key), before));
    }

    // Values a document can keep are converted to the setting's own kind.
    struct Converted
    {
        const char *name;
        QString key;
        QVariant given;
        QVariant kept;
    };
    // Conversion happens only where nothing is lost: 300.5 fits a float exactly, 5.0 has no
    // fraction, and true becomes 1. Bytes under a colour key are kept unchanged, whatever they
    // contain. With an unknown key there is no kind to convert to, so 7 stays the int it was.
    const Converted converted[] = {
        {"double to float", keys::document::width, 300.5, 300.5f},
        {"whole double to int", keys::document::rowCount, 5.0, int(5)},
        {"bool to int", keys::document::columnCount, true, int(1)},
        {"enum to int", keys::document::pictureShapeType, QVariant::fromValue(PictureShapeType::Polaroid), int(5)},
        {"int to bool", keys::document::headersOn, 1, true},
        {"string list to list", keys::document::headersCaption, stringList, QVariantList{QStringLiteral("a")}},
        {"archived data for a colour", keys::document::headersColor, QByteArray("data"), QByteArray("data")},
        {"plain value under an unknown key", QStringLiteral("someLaterKey"), 7, 7},
    };
    for (const Converted &c : converted) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(document().setGlobal(c.given, c.key).ok());
        // Compares the kept value together with its type: a row count stored as the double 5.0
        // would be wrong even though it equals 5.
        EXPECT_TRUE(testing::variantsIdentical(globals().getDocumentValue().value(c.key), c.kept));
    }
}

} // namespace
} // namespace vellora::model
