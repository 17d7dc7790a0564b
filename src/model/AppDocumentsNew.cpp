/*
 * Makes new documents from the splash's choices and runs the splash itself. The path is fixed: the
 * current document is stored into its record, the store goes back to defaults, the choices are
 * written over them, and the result is copied into a new record that becomes current. Two free
 * functions supply the geometry, one turning a preset index into a grid and the other finding the
 * largest picture frame that fits it. Closing the splash, or failing to open a file from it,
 * brings up the empty state when no document is open.
 */
#include "model/AppDocuments.h"

#include "model/Captions.h"
#include "model/Document.h"
#include "model/Globals.h"
#include "model/Output.h"
#include "model/PageModel.h"
#include "model/Preferences.h"
#include "model/StandardColors.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentFileKeys.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/PageInfoKeys.h"
#include "model/keys/PreferencesKeys.h"

#include <QCoreApplication>
#include <algorithm>

namespace vellora::model {
namespace {

namespace rec = keys::openDocument;

} // namespace

// Indexes without a case of their own (5, 14, 21, 23, 26 and anything outside 0 to 28) get {4, 3},
// the grid of the portrait templates that are not custom. A preference that is not a number
// arrives as 0 and gives a single cell.
GridSize layoutPresetGrid(int presetIndex)
{
    switch (presetIndex) {
    case 0:
        return {1, 1};
    case 1:
        return {2, 2};
    case 2:
        return {3, 3};
    case 3:
        return {4, 4};
    case 4:
        return {5, 5};
    case 6:
        return {1, 2};
    case 7:
        return {2, 1};
    case 8:
        return {1, 3};
    case 9:
        return {3, 1};
    case 10:
        return {1, 4};
    case 11:
        return {4, 1};
    case 12:
        return {1, 5};
    case 13:
        return {5, 1};
    case 15:
        return {2, 3};
    case 16:
        return {3, 2};
    case 17:
        return {2, 4};
    case 18:
        return {4, 2};
    case 19:
        return {2, 5};
    case 20:
        return {5, 2};
    case 22:
        return {3, 4};
    case 24:
        return {3, 5};
    case 25:
        return {5, 3};
    case 27:
        return {4, 5};
    case 28:
        return {5, 4};
    default:
        return {4, 3};
    }
}

// Divides the room inside the margins by the grid and takes one gutter off each cell when there is
// more than one in that direction. A width of 600 with margins of 30 and 3 columns gives 540 / 3 -
// 10 = 170. A height of 800 with margins of 40, 4 rows and captions of 20 offset by 5 gives (720 -
// 100) / 4 - 10 = 145.
FrameSize fittedFrameSize(float pageWidth, float pageHeight, float leftMargin, float rightMargin, float topMargin,
                          float bottomMargin, GridSize grid, bool captionFrames, float captionFrameHeight,
                          float captionFrameOffset)
{
    constexpr float gutter = 10.0f;
    constexpr float minimum = 10.0f;
    // A grid of zero or less counts as one cell, which keeps the divisions below valid.
    const float columns = float(std::max(grid.columns, 1));
    const float rows = float(std::max(grid.rows, 1));

    float width = (pageWidth - leftMargin - rightMargin) / columns;
    if (grid.columns > 1)
        width -= gutter;

    float available = pageHeight - topMargin - bottomMargin;
    // A caption that a negative offset puts inside the picture takes no room from its row.
    if (captionFrames)
        available -= std::max(0.0f, captionFrameHeight + captionFrameOffset) * rows;
    float height = available / rows;
    if (grid.rows > 1)
        height -= gutter;

    // A NaN from a damaged size falls to the minimum too.
    return {width >= minimum ? width : minimum, height >= minimum ? height : minimum};
}

void AppDocuments::showSplashWindow()
{
    m_splashShown = true;
    announce(DocumentsChange::Splash);
}

void AppDocuments::openAppDocumentButtonActionFromSplashScreen()
{
    // The panel opens over the splash, and cancelling it leaves the splash showing.
    const QString path = askUserToSelectFileForOpening();
    if (path.isEmpty())
        return;
    m_splashShown = false;
    announce(DocumentsChange::Splash);
    // The splash is already gone, so after a failed open with no other document the empty state
    // has to take its place.
    if (!openAppDocument(path) && !atLeastOneDocumentIsOpen())
        setEmptyStateHidden(false);
}

void AppDocuments::closeSplashWindowButtonAction()
{
    m_splashShown = false;
    announce(DocumentsChange::Splash);
    if (!atLeastOneDocumentIsOpen())
        setEmptyStateHidden(false);
}

bool AppDocuments::createNewAppDocumentSplashScreen(const SplashChoices &choices)
{
    // The splash may have been opened with four documents; another may have opened since.
    if (refuseSixthDocument())
        return false;
    // Zero and negative counts become 1. The upper limit is applied in 64 bits before narrowing,
    // so a huge count cannot wrap around in the int.
    const int pages = choices.pageCount < 2 ? 1 : int(std::min<qint64>(choices.pageCount, kMaximumPageCount));
    commitPendingChange();
    // Must come before the reset, which replaces the areas in the store that the current record
    // does not yet have.
    saveCurrentDocumentSettings();
    resetAllGlobalsToDefaults();
    // Must come before createNewAppDocument(), which copies the store into the new record.
    overrideGlobalsWithSplashScreenSettings(pages, choices);
    if (!createNewAppDocument())
        return false;
    m_globals.events().announcePages(PageChange::Geometry);
    m_output.updatePreviewNow();
    return true;
}

// Discards the working areas, so the current document has to be stored into its record beforehand.
void AppDocuments::resetAllGlobalsToDefaults()
{
    m_globals.loadNewDocumentGlobals();
}

void AppDocuments::overrideGlobalsWithSplashScreenSettings(int pages, const SplashChoices &choices)
{
    namespace d = keys::document;
    namespace c = keys::captions;
    namespace p = keys::preferences;

    m_document.setGlobal(m_preferences.getGlobal(p::splashScreenPageWidth), d::width);
    m_document.setGlobal(m_preferences.getGlobal(p::splashScreenPageHeight), d::height);
    m_document.setGlobal(m_preferences.getGlobal(p::splashScreenPageType), d::pageType);

    // An index outside the templates goes to the nearest end. Even values are portrait and odd
    // ones landscape, so the order of the template constants matters here.
    const int templateIndex = std::clamp(choices.templateIndex, int(ClassicPortrait), int(CustomLandscape));
    const bool portrait = templateIndex % 2 == 0;
    GridSize grid = portrait ? GridSize{4, 3} : GridSize{3, 4};
    // Classic templates have caption frames regardless of the choices. Only the custom ones follow
    // addCaptionFrames and the layout preset, and the rest have none.
    bool captionFrames = templateIndex == ClassicPortrait || templateIndex == ClassicLandscape;
    if (templateIndex == CustomPortrait || templateIndex == CustomLandscape) {
        grid = layoutPresetGrid(m_preferences.getGlobal(p::splashScreenLayoutPreset).toInt());
        captionFrames = choices.addCaptionFrames;
    }
    m_document.setGlobal(QVariant(portrait), d::portrait);

    if (templateIndex == CollagePortrait || templateIndex == CollageLandscape) {
        m_document.setGlobal(QVariant(int(5)), d::pictureShapeType);
        m_document.setGlobal(QVariant(true), d::backgroundOn);
        m_document.setGlobal(QVariant(true), d::picFrameShadowOn);
        m_document.setGlobal(QVariant::fromValue(colors::white()), d::polaroidColor);
        m_document.setGlobal(QVariant(int(7)), d::pictureFrameAngle);
        m_document.setGlobal(QVariant(true), d::pictureFrameAngleRandomize);
        m_document.setGlobal(QVariant(true), d::pictureBoxHasColorFill);
        m_document.setGlobal(QVariant::fromValue(colors::black()), d::pictureBoxColor);
        m_document.setGlobal(QVariant::fromValue(colors::brown()), d::backgroundColor);
        // The angle settings above are only values in the document area; this flag tells the page
        // model that the frames' angles have to be set anew.
        m_globals.pageModelFlags().frameAnglesNeedReset = true;
    }

    m_document.setGlobal(QVariant(grid.rows), d::rowCount);
    m_document.setGlobal(QVariant(grid.columns), d::columnCount);
    // As many pages as asked for while all of them fit the cells a document may hold.
    const qint64 pageRoom = maximumPagesForGrid(grid.rows, grid.columns, m_output.pageModelLimits());
    // The grid decides the room: if 50 pages are asked for and the limits leave room for 20 with
    // this grid, the document gets 20.
    m_output.setGlobal(QVariant(int(std::min<qint64>(pages, pageRoom))), keys::output::numberOfPages);
    // Written directly, so that the page model finds its saved grid equal to the new one.
    QVariantMap &pageInfo = m_globals.getPageInfoValue();
    pageInfo.insert(keys::pageInfo::pageInfoSavedRows, QVariant(grid.rows));
    pageInfo.insert(keys::pageInfo::pageInfoSavedColumns, QVariant(grid.columns));

    const QVariantMap &layout = m_globals.getDocumentValue();
    const QVariantMap &caption = m_globals.getCaptionsValue();
    // Page size, margins and caption sizes are read back from the store, so this has to follow the
    // page size settings at the top. Margins and caption sizes are those the reset left there.
    const FrameSize frame = fittedFrameSize(
        layout.value(d::width).toFloat(), layout.value(d::height).toFloat(), layout.value(d::leftMargin).toFloat(),
        layout.value(d::rightMargin).toFloat(), layout.value(d::topMargin).toFloat(),
        layout.value(d::bottomMargin).toFloat(), grid, captionFrames, caption.value(c::textFrameHeight).toFloat(),
        caption.value(c::textFrameOffset).toFloat());
    m_document.setGlobal(QVariant(frame.width), d::pictureFrameWidth);
    // The caption is given the width of the picture frame, so the two line up.
    m_captions.setGlobal(QVariant(frame.width), c::textFrameWidth);
    m_captions.setGlobal(QVariant(captionFrames), c::addCaptions);
    m_document.setGlobal(QVariant(frame.height), d::pictureFrameHeight);
}

bool AppDocuments::createNewAppDocument()
{
    // Checked again because this method is public and can be called without the splash path's own
    // check.
    if (refuseSixthDocument())
        return false;
    const QString name = tr("Untitled-%1.%2").arg(m_untitledCounter++).arg(documentFileExtension);
    QVariantMap newRecord = dictionaryForEntireDocument();
    // A bare name, not a location: it serves as the title and as the name Save proposes. The false
    // hasDiskFile below keeps it from being used as a file to write to.
    newRecord.insert(rec::documentPath, QVariant(name));
    newRecord.insert(rec::hasDiskFile, QVariant(false));
    newRecord.insert(rec::modified, QVariant(false));
    newRecord.insert(rec::isCurrentDocument, QVariant(true));
    newRecord.insert(rec::isTemplate, QVariant(false));
    m_records.append(newRecord);
    m_currentIndex = int(m_records.size()) - 1;

    // The page array is built from the new grid and page count once the record is current, and
    // before the panels reload and show it.
    m_output.recreatePageInfoArrayInMemory();
    resetPreviewShowing();
    loadAllDefaultOrAppDocumentControls();
    resetAllCurrentDocumentFlags();

    presentAddedDocument();
    return true;
}

} // namespace vellora::model
