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
    // Every preference counts as an edit of the current document, but for the choices of
    // the new-document sheet, which are kept for the next document only.
    SetResult setGlobal(const QVariant &value, const QString &key);
    // The new-document sheet's page type, page size and layout.
    static bool isNewDocumentChoice(const QString &key);

    // A length in points shown in the unit the preferences choose (`unitsType`).
    double convertedMeasure(double points) const;
    // A length typed in the preferred unit, in points.
    double measureInPoints(double value) const;

private:
    Globals &m_globals;
};

} // namespace vellora::model
