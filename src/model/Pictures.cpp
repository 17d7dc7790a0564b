#include "model/Pictures.h"

namespace vellora::model {

Pictures::Pictures(Globals &globals) : m_globals(globals) {}

QVariant Pictures::getGlobal(const QString &key) const
{
    return access::plainValue(m_globals.getPicturesValue(), key);
}

void Pictures::setGlobal(const QVariant &value, const QString &key)
{
    access::storeValue(m_globals.getPicturesValue(), value, key, access::ColorStorage::AsGiven);
    m_globals.recordGlobalChange();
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
