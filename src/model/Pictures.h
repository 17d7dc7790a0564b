#pragma once

#include "model/Globals.h"
#include "model/SettingsAccess.h"
#include "model/SharedInstance.h"

namespace vellora::model {

// The picture list controller's model half: single values of the "Pictures" area
// and of the entries of the picture list.
class Pictures : public SharedInstance<Pictures>, public SettingsReaders<Pictures>
{
public:
    explicit Pictures(Globals &globals = Globals::instance());

    // The value under the key in the "Pictures" area; invalid when absent.
    QVariant getGlobal(const QString &key) const;
    // Stores the value under the key (a QColor is kept as it is) and records a change.
    void setGlobal(const QVariant &value, const QString &key);

    // The value under the key in entry number index of the picture list; invalid for
    // an index outside the list.
    QVariant getFolderFileListGlobal(const QString &key, qsizetype index) const;

    // A plain pair over the "Captions" area (no colour conversion).
    QVariant getCaptionsGlobal(const QString &key) const;
    void setCaptionsGlobal(const QVariant &value, const QString &key);

private:
    Globals &m_globals;
};

} // namespace vellora::model
