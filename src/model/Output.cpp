/*
 * Builds the output controller from its parts and reads and writes single Output settings; the
 * free functions at the end act on the shared instance, not on an Output constructed elsewhere.
 */
#include "model/Output.h"

namespace vellora::model {

Output::Output(Globals &globals, QUndoStack *undoStack)
    : m_globals(globals)
    , m_pageArray(globals)
    , m_itemSelection(m_pageArray)
    , m_autoFlow(globals, m_pageArray, m_gutters, m_pageModelLimits, m_ports)
    , m_pageOperations(globals, m_pageArray, m_autoFlow, m_pageModelLimits, m_ports, undoStack)
{
}

QVariant Output::getGlobal(const QString &key) const
{
    return access::plainValue(m_globals.getOutputValue(), key);
}

// Uses the same function as PageArray::syncNumberOfPages, so both write the area by one path.
void Output::setGlobal(const QVariant &value, const QString &key)
{
    storeOutputSetting(m_globals, value, key);
}

void updatePageInfoArrayNow()
{
    Output::instance().updatePageInfoArray();
}

void setPageInfoSelectedFlag(bool flag, qint64 pageIndex)
{
    Output::instance().setPageInfoSelectedFlag(flag, pageIndex);
}

bool getPageInfoSelectedFlag(qint64 pageIndex)
{
    return Output::instance().getPageInfoSelectedFlagForPageIndex(pageIndex);
}

} // namespace vellora::model
