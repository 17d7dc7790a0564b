#pragma once

#include "model/Globals.h"
#include "model/SettingsAccess.h"
#include "model/SharedInstance.h"

namespace vellora::model {

// The caption settings' model half: single values of the "Captions" area.
class Captions : public SharedInstance<Captions>, public SettingsReaders<Captions>
{
public:
    explicit Captions(Globals &globals = Globals::instance());

    // The value under the key in the "Captions" area; invalid when absent. A colour key
    // gives its QColor: black when nothing readable is stored.
    QVariant getGlobal(const QString &key) const;
    // Stores the value under the key and records a change, also when nothing was
    // stored: a QColor goes in as its archive, and is not stored when it cannot be archived.
    void setGlobal(const QVariant &value, const QString &key);

    // Whether the key of this area holds an archived colour.
    static bool isColorKey(const QString &key);
    QColor colorValue(const QString &key) const { return getGlobal(key).value<QColor>(); }

private:
    Globals &m_globals;
};

} // namespace vellora::model
