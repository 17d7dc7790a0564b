/*
 * Writes each page of a run to its own image file and keeps that page's history row in step with
 * the outcome. beginPage composes the path and opens the row, drawPage stores a result and a
 * reason, and endPage or dropPage closes the row from them. The members carry one page's state
 * between these calls, so a page must be closed before the next begins.
 */
#include "export/ImagePerPageSink.h"

#include "export/ExportPaths.h"
#include "export/ExportRun.h"

namespace vellora::exporting {

PageStart ImagePerPageSink::beginPage(qint64 pageIndex)
{
    // pageFilePath is given its extension without a dot, so the first character is cut off.
    const QString extension = render::imageFileExtension(m_run.drawing().imageSettings().format).mid(1);
    // Page indexes count from 0 and file naming from 1, so index 0 is named as page 1.
    m_path = pageFilePath(m_run.snapshot(), m_run.naming(), int(pageIndex + 1), extension);
    m_run.startRow(m_path, true);
    return PageStart::Draw;
}

bool ImagePerPageSink::drawPage(qint64 pageIndex)
{
    // The same sink serves page after page, so the last page's reason and interruption must not
    // leak into this one.
    m_reason.clear();
    m_interrupted = false;
    m_result = writeImage(pageIndex);
    return !m_interrupted;
}

void ImagePerPageSink::dropPage(qint64 pageIndex)
{
    m_run.drawing().discardPictures(pageIndex);
    m_run.completeRow(UserCanceled, 0);
}

void ImagePerPageSink::endPage(qint64 pageIndex)
{
    // A page that was not written may have ended before its pictures were taken, so they are given
    // up here.
    if (m_result != render::PageImageResult::Written)
        m_run.drawing().discardPictures(pageIndex);
    completeRow();
    m_run.advanceSerialNumbers();
}

render::PageImageResult ImagePerPageSink::writeImage(qint64 pageIndex)
{
    const QString target = m_run.existingFiles().exportFilePath(m_path, m_run.fileRow(), &m_reason);
    // An empty target has three readings: the run was stopped, the page was skipped, or, when a
    // reason was set, the file failed. In none of them is m_interrupted set, so drawPage still
    // returns true.
    if (target.isEmpty()) {
        if (m_run.stopped())
            return render::PageImageResult::Stopped;
        return m_reason.isEmpty() ? render::PageImageResult::Skipped : render::PageImageResult::Failed;
    }
    const render::PageImageSettings &settings = m_run.drawing().imageSettings();
    if (!settings.hasKnownFormat())
        return render::PageImageResult::Failed;
    // Every picture decoded once for all the page's bands.
    const std::optional<std::vector<render::FramePicture>> pictures = m_run.takePictures(pageIndex);
    if (!pictures) {
        m_interrupted = true;
        return render::PageImageResult::Stopped;
    }
    // Stop ends a large page between its bands; the file, never completed, is not written.
    const auto draw = [&](const render::RenderContext &context) {
        if (m_run.stopped())
            return false;
        m_run.drawing().draw(context, pageIndex, *pictures);
        return true;
    };
    const render::PageImageResult result = render::renderPageImage(target, m_run.drawing().pageSize(), settings, draw,
                                                                   &m_reason, {}, [this] { return m_run.stopped(); });
    // A failure while the stop flag is set counts as the stop, so the row does not report an image
    // that could not be created.
    if (result == render::PageImageResult::Failed && m_run.stopped()) {
        m_interrupted = true;
        return render::PageImageResult::Stopped;
    }
    return result;
}

void ImagePerPageSink::completeRow()
{
    switch (m_result) {
    case render::PageImageResult::Failed:
        m_run.completeRow(ImageNotCreated, 0, m_reason);
        break;
    case render::PageImageResult::Written:
        m_run.completeRow(ExportOk, 0);
        break;
    case render::PageImageResult::Stopped:
    case render::PageImageResult::Skipped:
        m_run.publishRow();
        break;
    }
}

} // namespace vellora::exporting
