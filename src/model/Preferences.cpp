#include "model/Preferences.h"

namespace vellora::model {

Preferences::Preferences(Globals &globals) : m_globals(globals) {}

QVariant Preferences::getGlobal(const QString &key) const
{
    return access::plainValue(m_globals.getPreferencesValue(), key);
}

void Preferences::setGlobal(const QVariant &value, const QString &key)
{
    access::storeValue(m_globals.getPreferencesValue(), value, key, access::ColorStorage::AsGiven);
    m_globals.recordGlobalChange();
}

} // namespace vellora::model
