#pragma once

#include "model/Globals.h"
#include "model/SettingsAccess.h"
#include "model/SharedInstance.h"

namespace vellora::model {

// The output controller's model half: single values of the "Output" area.
class Output : public SharedInstance<Output>, public SettingsReaders<Output>
{
public:
    explicit Output(Globals &globals = Globals::instance());

    // The value under the key in the "Output" area; invalid when absent.
    QVariant getGlobal(const QString &key) const;
    // Stores the value under the key (a QColor is kept as it is) and records a change.
    void setGlobal(const QVariant &value, const QString &key);

private:
    Globals &m_globals;
};

} // namespace vellora::model
