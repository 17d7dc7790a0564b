#include "model/Captions.h"

#include "model/keys/CaptionsKeys.h"

namespace vellora::model {

Captions::Captions(Globals &globals) : m_globals(globals) {}

QVariant Captions::getGlobal(const QString &key) const
{
    if (isColorKey(key))
        return access::colorValue(m_globals.getCaptionsValue(), key);
    return access::plainValue(m_globals.getCaptionsValue(), key);
}

void Captions::setGlobal(const QVariant &value, const QString &key)
{
    access::storeValue(m_globals.getCaptionsValue(), value, key, access::ColorStorage::Archived);
    m_globals.recordGlobalChange();
}

bool Captions::isColorKey(const QString &key)
{
    return key == keys::captions::textColor;
}

} // namespace vellora::model
