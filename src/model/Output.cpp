#include "model/Output.h"

#include "model/keys/AreaNames.h"

namespace vellora::model {

Output::Output(Globals &globals) : m_globals(globals) {}

UserInteraction &Output::userInteraction() const
{
    return requirePort(m_ports.userInteraction, "user interaction");
}

QVariant Output::getGlobal(const QString &key) const
{
    return access::plainValue(m_globals.getOutputValue(), key);
}

void Output::setGlobal(const QVariant &value, const QString &key)
{
    access::storeValue(m_globals.getOutputValue(), value, key, access::ColorStorage::AsGiven);
    m_globals.recordGlobalChange();
    m_globals.events().announceSetting(keys::area::output, key);
}

} // namespace vellora::model
