#include "model/Pictures.h"

#include "model/keys/AreaNames.h"

namespace vellora::model {

Pictures::Pictures(Globals &globals, Output &output)
    : m_globals(globals)
    , m_output(output)
{
}

QVariant Pictures::getGlobal(const QString &key) const
{
    return access::plainValue(m_globals.getPicturesValue(), key);
}

void Pictures::setGlobal(const QVariant &value, const QString &key)
{
    access::storeValue(m_globals.getPicturesValue(), value, key, access::ColorStorage::AsGiven);
    m_globals.recordGlobalChange();
    m_globals.events().announceSetting(keys::area::pictures, key);
}

QVariant Pictures::getFolderFileListGlobal(const QString &key, qsizetype index) const
{
    const QVariantList &list = m_globals.getFolderFileListValue();
    if (index < 0 || index >= list.size())
        return {};
    return list.at(index).toMap().value(key);
}

QVariant Pictures::getCaptionsGlobal(const QString &key) const
{
    return access::plainValue(m_globals.getCaptionsValue(), key);
}

void Pictures::setCaptionsGlobal(const QVariant &value, const QString &key)
{
    access::storeValue(m_globals.getCaptionsValue(), value, key, access::ColorStorage::AsGiven);
    m_globals.recordGlobalChange();
}

} // namespace vellora::model
