#pragma once

#include <QtGlobal>
#include <memory>

namespace vellora::exporting {

class ExportRun;

// How the page about to be drawn begins.
enum class PageStart {
    Draw,   // the page is drawn and ended
    Skip,   // its file is not written: no drawing, no progress step; the run goes on
    EndRun, // the run ends here
};

// Where the pages of one run go, one kind per output type. The run's page loop asks it,
// on the export thread: begin() once, then for each page beginPage(), drawPage(),
// endPage() and pageDone() (or dropPage() after a drawPage() that a stop cut short), and
// finish() after the last page or a stop. Each keeps the history row of its files
// through the run it is given.
class PageSink
{
public:
    explicit PageSink(ExportRun &run) : m_run(run) {}
    virtual ~PageSink() = default;
    PageSink(const PageSink &) = delete;
    PageSink &operator=(const PageSink &) = delete;

    // Opens what lasts the whole run; false ends the run at once (no page, no finish).
    virtual bool begin() { return true; }
    virtual PageStart beginPage(qint64 pageIndex) = 0;
    // False when the run was stopped before the page could be drawn whole: the run
    // ends, and the page is dropped.
    virtual bool drawPage(qint64 pageIndex) = 0;
    // Leaves out the page that drawPage() could not finish: no file or page of the
    // output holds it, and its row tells that the run was stopped.
    virtual void dropPage(qint64 pageIndex) = 0;
    virtual void endPage(qint64 pageIndex) = 0;
    // The page is ended: the export's progress step by default.
    virtual void pageDone(qint64 pageIndex);
    virtual void finish() {}

protected:
    ExportRun &m_run;
};

// The sink of the run's output type; null for a type no run makes.
std::unique_ptr<PageSink> makePageSink(ExportRun &run);

} // namespace vellora::exporting
