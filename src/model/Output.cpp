#include "model/Output.h"

namespace vellora::model {

Output::Output(Globals &globals) : m_globals(globals) {}

QVariant Output::getGlobal(const QString &key) const
{
    return access::plainValue(m_globals.getOutputValue(), key);
}

void Output::setGlobal(const QVariant &value, const QString &key)
{
    access::storeValue(m_globals.getOutputValue(), value, key, access::ColorStorage::AsGiven);
    m_globals.recordGlobalChange();
}

} // namespace vellora::model
