/*
 * Supplies the built-in default values of the settings areas. Most functions pass on the ordered
 * table the schema holds for their area, while the caption template and the nine file naming slots
 * are put together here. Two helpers turn a table into a map or into a list of its keys.
 */
#include "model/DefaultSettings.h"

#include "model/Schema.h"
#include "model/keys/FileNamingKeys.h"

namespace vellora::model::defaults {

namespace {

// A token of a caption template is its name between two figure spaces.
QString token(const QString &name)
{
    return QChar(0x2007) + name + QChar(0x2007);
}

} // namespace

DefaultTable document()
{
    return schema::defaultTable(schema::Area::Document);
}

DefaultTable pictures()
{
    return schema::defaultTable(schema::Area::Pictures);
}

// The names have to match entries of the caption token tables exactly, including the pilcrow sign
// after "Return", because CaptionComposer gives no text for a token it cannot find.
QVariantList formattedCaption()
{
    return {token(QStringLiteral("File name")), token(QStringLiteral("Return \u00B6")),
            token(QStringLiteral("File kind"))};
}

DefaultTable captions()
{
    return schema::defaultTable(schema::Area::Captions);
}

DefaultTable preferences()
{
    return schema::defaultTable(schema::Area::Preferences);
}

DefaultTable output()
{
    return schema::defaultTable(schema::Area::Output);
}

DefaultTable pageInfo()
{
    // A new document has one regular page with no cells yet; the page model fills them.
    return schema::defaultTable(schema::Area::PageInfo);
}

DefaultTable fileNamingSlot()
{
    return schema::defaultTable(schema::Area::FileNamingSlot);
}

QVariantMap fileNaming()
{
    namespace f = keys::fileNaming;
    // All slots start from one map. QVariantMap is copied on write, so changing one slot later
    // leaves the others alone.
    const QVariantMap slot = toMap(fileNamingSlot());
    QVariantMap area;
    for (int i = 0; i < fileNamingSlotCount; ++i)
        area.insert(QString::number(i), slot);
    // Four slots differ from the plain one.
    auto change = [&area](int index, const QString &key, const QVariant &value) {
        // The lookup returns a copy of the slot, so the changed map has to be inserted again under
        // the same key or the change is lost.
        QVariantMap s = area.value(QString::number(index)).toMap();
        s.insert(key, value);
        area.insert(QString::number(index), s);
    };
    // Cast to int so that the map holds a plain number. After these calls slots 0 to 3 have their
    // own component types, and slots 4 to 8 stay as the schema gives them.
    change(0, f::componentType, QVariant(int(ComponentDocumentName)));
    change(2, f::componentType, QVariant(int(ComponentSerialNumber)));
    change(3, f::componentType, QVariant(int(ComponentOff)));
    change(1, f::componentType, QVariant(int(ComponentCustomText)));
    change(1, f::customText, QVariant(QStringLiteral("_")));
    return area;
}

// The map sorts by key, so the table's order is lost. If a key occurred twice, the later entry
// would win.
QVariantMap toMap(const DefaultTable &table)
{
    QVariantMap map;
    for (const DefaultEntry &entry : table)
        map.insert(entry.key, entry.value);
    return map;
}

// Keeps the table's order, which the keys of a map made by toMap() would not.
QStringList keysOf(const DefaultTable &table)
{
    QStringList keys;
    keys.reserve(table.size());
    for (const DefaultEntry &entry : table)
        keys.append(entry.key);
    return keys;
}

} // namespace vellora::model::defaults
