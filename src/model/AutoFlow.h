#pragma once

#include "model/Globals.h"
#include "model/LayoutGeometry.h"
#include "model/ModelPorts.h"
#include "model/PageArray.h"
#include "model/PageModel.h"

#include <QCoreApplication>
#include <QRectF>
#include <functional>
#include <random>
#include <vector>

namespace vellora::model {

// The caption composition the auto-flow calls (composeCaptionForPicture of Captions.h
// fits): the caption of a picture from the caption template, given the picture's path,
// its 1-based sequence number in the document and the 1-based number of its page.
using CaptionHook = std::function<QString(const QString &picturePath, qint64 sequenceNumber, qint64 pageNumber)>;
// A number that changes whenever the composition may answer differently for the same
// arguments (Captions::captionGeneration fits); asked once at the start of a run.
using CaptionGenerationHook = std::function<quint64()>;
// Called once a run has composed its captions (Captions::endCaptionRun fits, with
// Captions::beginCaptionRun as the generation).
using CaptionRunEndHook = std::function<void()>;

// The auto-flow: the pictures of the list into the cells of the pages, frame rectangles
// and angles, pages added for pictures left over, and each picture's page written back
// into its list entry. It writes the gutters it lays the frames out with into the ones
// it is given, and keeps within the page-model limits it is given.
//
// Main thread only.
class AutoFlow
{
    Q_DECLARE_TR_FUNCTIONS(Output)
public:
    AutoFlow(Globals &globals, PageArray &pages, Gutters &gutters, const PageModelLimits &limits,
             const ModelPorts &ports)
        : m_globals(globals), m_pages(pages), m_gutters(gutters), m_limits(limits), m_ports(ports)
    {
    }
    AutoFlow(const AutoFlow &) = delete;
    AutoFlow &operator=(const AutoFlow &) = delete;

    // The model's half of the one refresh after any change: nothing while refreshes are
    // held back, before start-up has finished or without pages; otherwise, when the
    // picture list, the layout or the pages changed (fileListChanged), the pictures flow
    // into the cells again (the one trigger of a re-flow), and then the pages are
    // announced changed so that the preview draws them. True when it ran.
    bool updatePreviewNow();

    // Walks every page, row and column: gives each auto-flow cell the next picture of the
    // list with its placement and caption, empties the rest, numbers the pictures, clamps
    // spans, lays out every frame (and, when asked, turns it), drops cells outside the
    // grid, appends pages for pictures left over when asked to, and writes each picture's
    // page back into its list entry. With flowPassEnabled clear it only recomputes the
    // frame rectangles and angles. Leaves the page-model flags at rest.
    void updatePageInfoArray();
    // Whether entry index starts a new folder that should start a new page.
    bool newAutoFlowPageBreakByFolderNeededForFileIndex(qsizetype index) const;

    // Without a composer, captions compose to "". Without a generation, the composer's
    // answers are taken to depend on its arguments alone.
    void setCaptionComposer(CaptionHook composer, CaptionGenerationHook generation = {},
                            CaptionRunEndHook runEnded = {})
    {
        m_captionComposer = std::move(composer);
        m_captionGeneration = std::move(generation);
        m_captionRunEnded = std::move(runEnded);
        m_memory = {};
    }
    // Whether a full run may leave the pages whose flow would come out as the last run left
    // them (on by default); off, every page flows again.
    void setPagesKept(bool kept)
    {
        m_keepPages = kept;
        m_memory = {};
    }
    // Pages the last run left as they were.
    qint64 pagesKeptByLastRun() const { return m_pagesKept; }
    void restartFrameAngleRandom(quint32 start) { m_random = std::mt19937(start); }

    // What the last run saw, for the Elastic re-fit (-1 before the first run).
    float previousContentWidth() const { return m_previousContentWidth; }
    float previousContentHeight() const { return m_previousContentHeight; }
    float previousCaptionBlockHeight() const { return m_previousCaptionBlockHeight; }
    // The Elastic re-fit moves them on as it re-fits, so that a second edit before the
    // next run compares with the sizes the first one left.
    void setPreviousContentSize(float width, float height, float captionBlock)
    {
        m_previousContentWidth = width;
        m_previousContentHeight = height;
        m_previousCaptionBlockHeight = captionBlock;
    }

private:
    struct Run;
    struct PageState;
    // What a page's flow reads besides its cells and the pictures it takes.
    struct RunConstants
    {
        qint64 rows = 0;
        qint64 columns = 0;
        QRectF firstBox;
        double columnStep = 0.0;
        double rowStep = 0.0;
        bool breakByFolders = false;
        quint64 captionGeneration = 0;
        bool operator==(const RunConstants &) const = default;
    };
    // What the last full run left: the pages and the list as it left them (shared, not
    // copied; a later write detaches them), and where each page started.
    struct Memory
    {
        bool valid = false;
        RunConstants constants;
        QVariantList pages;
        QVariantList fileList;
        // The next picture and number at the start of each page, and after the last one.
        std::vector<qsizetype> startFile;
        std::vector<qint64> startSequence;
        std::vector<bool> lookedPast;
    };

    Run startRun();
    // The grid of the settings within the page-model limits; a grid that had to be
    // reduced is written back (recording a change). True when it was reduced.
    bool boundGridSettings();
    // Every page, then new pages while pictures are left over and adding is allowed.
    // True when pages were added.
    bool flowAllPages(Run &run, bool addPages);
    void flowPage(Run &run, qint64 pageIndex);
    // Whether the page would come out as the last run left it: its cells, the pictures it
    // looked at and where it starts are the same.
    bool pageUnchanged(const Run &run, qint64 pageIndex) const;
    void keepPage(Run &run, qint64 pageIndex);
    void remember(const Run &run);
    // The cell at the row and column, made when the page lacks it.
    QVariantMap &cellFor(const Run &run, QVariantMap &page, qint64 row, qint64 column);
    // Both true when the cell took a picture (and its flip).
    bool flowCell(Run &run, PageState &state, QVariantMap &cell);
    bool placeNextPicture(Run &run, PageState &state, QVariantMap &cell);
    void placePicture(Run &run, qint64 pageIndex, QVariantMap &cell);
    void refreshEmbeddedCell(Run &run, qint64 pageIndex, QVariantMap &cell) const;
    void layOutCell(const Run &run, QVariantMap &cell, qint64 row, qint64 column);
    qint64 frameAngle(const Run &run);
    static void dropCellsOutsideGrid(QVariantMap &page, qint64 rows, qint64 columns);
    void writePagesOfEntries(const Run &run);
    void rememberContentSize();
    QString composedCaption(const QString &path, qint64 sequence, qint64 pageIndex) const;

    Globals &m_globals;
    PageArray &m_pages;
    Gutters &m_gutters;
    const PageModelLimits &m_limits;
    const ModelPorts &m_ports;
    CaptionHook m_captionComposer;
    CaptionGenerationHook m_captionGeneration;
    CaptionRunEndHook m_captionRunEnded;
    bool m_keepPages = true;
    Memory m_memory;
    qint64 m_pagesKept = 0;
    std::mt19937 m_random{std::random_device{}()};
    float m_previousContentWidth = -1.0f;
    float m_previousContentHeight = -1.0f;
    float m_previousCaptionBlockHeight = -1.0f;
};

} // namespace vellora::model
