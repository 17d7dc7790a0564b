#pragma once

#include "model/Globals.h"
#include "model/SettingsAccess.h"
#include "model/SharedInstance.h"

namespace vellora::model {

// The application preferences: reads and writes single values of the "Preferences" area.
class Preferences : public SharedInstance<Preferences>, public SettingsReaders<Preferences>
{
public:
    explicit Preferences(Globals &globals = Globals::instance());

    // The value under the key in the "Preferences" area; invalid when absent.
    QVariant getGlobal(const QString &key) const;
    // Stores the value under the key or refuses it with a reason; see Globals::setValue.
    SetResult setGlobal(const QVariant &value, const QString &key);

    // A length in points shown in the unit the preferences choose (`unitsType`).
    double convertedMeasure(double points) const;
    // A length typed in the preferred unit, in points.
    double measureInPoints(double value) const;

private:
    Globals &m_globals;
};

} // namespace vellora::model
