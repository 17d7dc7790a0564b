/*
 * Gives keyed access to the settings of two areas and to single list entries, passing area reads
 * and writes on to Globals and keeping no copy of its own.
 */
#include "model/Pictures.h"

#include "model/keys/AreaNames.h"

namespace vellora::model {

Pictures::Pictures(Globals &globals, Output &output) : m_globals(globals), m_output(output) {}

QVariant Pictures::getGlobal(const QString &key) const
{
    return m_globals.value(schema::Area::Pictures, key);
}

SetResult Pictures::setGlobal(const QVariant &value, const QString &key)
{
    return m_globals.setValue(schema::Area::Pictures, value, key);
}

QVariant Pictures::getFolderFileListGlobal(const QString &key, qsizetype index) const
{
    const QVariantList &list = m_globals.getFolderFileListValue();
    // An index outside the list and a key missing from the entry both give an invalid QVariant, so
    // a caller cannot tell the two apart.
    if (index < 0 || index >= list.size())
        return {};
    return list.at(index).toMap().value(key);
}

QVariant Pictures::getCaptionsGlobal(const QString &key) const
{
    return m_globals.value(schema::Area::Captions, key);
}

SetResult Pictures::setCaptionsGlobal(const QVariant &value, const QString &key)
{
    return m_globals.setValue(schema::Area::Captions, value, key);
}

} // namespace vellora::model
