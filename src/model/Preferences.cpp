/*
 * Hands reads and writes on to the Globals object under the Preferences area and keeps no copy of
 * a value itself. Both length conversions look up the unit on each call, so a changed `unitsType`
 * takes effect with the next conversion.
 */
#include "model/Preferences.h"

#include "model/Units.h"
#include "model/keys/AreaNames.h"
#include "model/keys/PreferencesKeys.h"

namespace vellora::model {

// Only the reference is kept, so the Globals object must outlive this one.
Preferences::Preferences(Globals &globals) : m_globals(globals) {}

QVariant Preferences::getGlobal(const QString &key) const
{
    return m_globals.value(schema::Area::Preferences, key);
}

SetResult Preferences::setGlobal(const QVariant &value, const QString &key)
{
    return m_globals.setValue(schema::Area::Preferences, value, key,
                              isNewDocumentChoice(key) ? Globals::Edit::NotAnEdit : Globals::Edit::Recorded);
}

bool Preferences::isNewDocumentChoice(const QString &key)
{
    namespace p = keys::preferences;
    return key == p::splashScreenPageType || key == p::splashScreenPageWidth || key == p::splashScreenPageHeight
           || key == p::splashScreenLayoutPreset;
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
