#pragma once

#include "export/ExportSnapshot.h"
#include "render/PageComposer.h"
#include "render/PageComposerSetup.h"
#include "render/PageImage.h"
#include "render/PicturePrefetcher.h"

#include <atomic>
#include <vector>

namespace vellora::exporting {

// The pages of one run as the page composer draws them, their pictures decoded ahead on
// the prefetcher's pool in drawing order. Made and used on the export thread.
class ExportPageDrawing
{
public:
    // A picture cell of a page, in drawing order.
    struct QueuedPicture
    {
        int ticket = 0;
        QString path;
    };

    // `stopped` ends the decodes under way too, so a stop never waits for a large picture.
    // `decode`, when set, decodes the pictures in place of render::prepareFramePicture().
    ExportPageDrawing(const ExportSnapshot &run, render::OutputType type, const std::atomic<bool> &stopped,
                      const render::FramePictureDecode &decode = {});

    const QSizeF &pageSize() const { return m_pageSize; }
    const render::PageImageSettings &imageSettings() const { return m_imageSettings; }

    // Queues every picture of the run's page range, so the pool decodes ahead of the page
    // being drawn.
    void queuePictures();
    void loadBackgroundImage();

    const std::vector<QueuedPicture> &queuedPictures(qint64 pageIndex) const;
    // Waits for the picture if it is still decoding; each is taken once.
    render::FramePicture take(const QueuedPicture &picture) { return m_prefetcher.take(picture.ticket); }
    // Drops the page's pictures not taken: its file is not written.
    void discardPictures(qint64 pageIndex);

    // Draws the page with its pictures; an image page calls it once per band.
    void draw(const render::RenderContext &context, qint64 pageIndex,
              const std::vector<render::FramePicture> &pictures) const;

private:
    const ExportSnapshot &m_snapshot;
    const QSizeF m_pageSize;
    render::PageComposerSetup m_layers;
    const render::PageImageSettings m_imageSettings;
    const render::PageComposer m_composer; // refers to m_layers
    render::PicturePrefetcher m_prefetcher;
    std::vector<std::vector<QueuedPicture>> m_pictures; // per page of the range
};

} // namespace vellora::exporting
