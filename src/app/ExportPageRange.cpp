/*
 * Keeps the From and To page indexes held by the export run in order as the user edits them, and
 * turns them into the pop-ups' contents. No copy of the range is kept here: reads and writes go
 * straight to the run.
 */
#include "app/ExportPageRange.h"

#include "export/OutputExport.h"
#include "model/Output.h"

namespace vellora::app {

ExportPageRange::ExportPageRange(exporting::OutputExport &run, const model::Output &output)
    : m_run(run), m_output(output)
{
}

void ExportPageRange::resetExportPagesType()
{
    m_run.setExportPagesType(0);
    m_run.setExportFromPageIndex(0);
    m_run.setExportToPageIndex(0);
}

void ExportPageRange::exportRadioButtonAction(int pagesType)
{
    m_run.setExportPagesType(pagesType == 1 ? 1 : 0);
    m_run.validateExportFromToRange();
}

void ExportPageRange::fromPagePopUpAction(int index)
{
    if (index < 0)
        return;
    m_run.setExportFromPageIndex(index);
    // With From at 2 and To at 4, choosing 6 as From moves To to 6 too, a one-page range.
    if (index > m_run.exportToPageIndex())
        m_run.setExportToPageIndex(index);
}

void ExportPageRange::toPageAction(int index)
{
    if (index < 0)
        return;
    m_run.setExportToPageIndex(index);
    if (index < m_run.exportFromPageIndex())
        m_run.setExportFromPageIndex(index);
}

PagePopUps ExportPageRange::loadExportPagePopUps() const
{
    PagePopUps popUps;
    popUps.enabled = m_run.exportPagesType() == 1;
    const qint64 count = m_output.pageCount();
    for (qint64 page = 1; page <= count; ++page)
        popUps.items.append(QString::number(page));
    const qint64 from = m_run.exportFromPageIndex();
    const qint64 to = m_run.exportToPageIndex();
    // An index past the last page leaves that pop-up at -1 and the run's own index unchanged.
    if (from >= 0 && from < count)
        popUps.fromIndex = int(from);
    if (to >= 0 && to < count)
        popUps.toIndex = int(to);
    return popUps;
}

int ExportPageRange::pagesType() const
{
    return m_run.exportPagesType();
}

} // namespace vellora::app
