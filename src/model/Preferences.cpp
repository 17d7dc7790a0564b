#include "model/Preferences.h"

#include "model/keys/AreaNames.h"
#include "model/Units.h"
#include "model/keys/PreferencesKeys.h"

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
    m_globals.events().announceSetting(keys::area::preferences, key);
}

double Preferences::convertedMeasure(double points) const
{
    return model::convertedMeasure(points, intValue(keys::preferences::unitsType));
}

double Preferences::measureInPoints(double value) const
{
    return model::measureInPoints(value, intValue(keys::preferences::unitsType));
}

} // namespace vellora::model
