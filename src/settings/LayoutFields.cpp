/*
 * Drives the numeric layout settings from one table that gives each field its key, number format,
 * limits and follow-up work. Typed text goes through endEditing and stepper clicks through
 * stepperClicked; both store the value and then call runFollowUps, which re-fits frames, sets page
 * model flags and sends the signals the row asks for. Slider moves take a shorter path that stores
 * the size and queues a preview. Limits are worked out afresh from the current page and unit on
 * each request, and valuesChanged tells the controls to read everything again.
 */
#include "settings/LayoutFields.h"

#include "model/ModelRoot.h"
#include "model/PageSizes.h"
#include "model/Schema.h"
#include "model/Units.h"
#include "model/keys/DocumentKeys.h"
#include "settings/ElasticRefit.h"
#include "settings/ProgrammaticEditing.h"

#include <QHash>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace vellora::settings {

namespace doc = model::schema::document;
namespace k = model::keys::document;
using model::NumericFormat;
using model::NumericKind;

namespace {

// The smallest page side the page fields take (two inches).
constexpr double kMinimumPageSide = 144.0;
// The ceiling for rows and columns on any page; limits() lowers it to what the printable area can
// hold.
constexpr int kMaximumGridCount = 99999;

using F = FollowUp;
constexpr FollowUps gridTyped = F::Refit | F::ClearItemSelection | F::ClearUndo | F::RefreshInspector | F::Summary;
constexpr FollowUps pageSide = F::CustomPageType | F::Refit | F::Summary;
// For changes of size alone: the pages are laid out again, but every picture stays in its cell.
constexpr FollowUps sizeOnly = F::ClearFlowPass | F::FileListChanged;

NumericFormat integer(double minimum, double maximum, const QString &suffix = {})
{
    return {NumericKind::Integer, minimum, maximum, suffix, 1};
}
NumericFormat decimal(double minimum)
{
    return {NumericKind::Float, minimum, 99999, QStringLiteral(" pt"), 1};
}
NumericFormat length()
{
    // These limits count in the unit shown, not in points, because limits() passes them on
    // unconverted. The step of 1 is not used for lengths: stepSize() takes the step of the current
    // unit instead.
    return {NumericKind::Length, 0, 999999, {}, 1};
}

// A field's row together with the range of its stepper. The format inside the row bounds typing,
// and the two can differ: a length can be typed up to 999999 but stepped up to 9999999.
struct Row
{
    LayoutFieldRow row;
    double stepMinimum;
    double stepMaximum;
};

// Every stepper click also flows the pictures again and refreshes the preview.
const std::array<Row, layoutFieldCount> &table()
{
    // The rows must stand in the order of the LayoutField enumerators, because lookups use the
    // enumerator as the index. A row out of place would give a field the key, limits and
    // follow-ups of another.
    static const std::array<Row, layoutFieldCount> rows = [] {
        const QString percent = QStringLiteral("%");
        const QString degrees = QStringLiteral("\u00BA");
        const QString points = QStringLiteral(" pt");
        constexpr double lengthMax = 9999999;
        using G = LayoutGroup;
        using L = LayoutField;
        // Of the two flag sets in a row, the first is for a stepper click and carries the preview;
        // the second is for typing, which does not redraw the preview by itself.
        const FollowUps preview = F::Preview;
        return std::array<Row, layoutFieldCount>{{
            {{L::Rows, &k::rowCount, integer(1, kMaximumGridCount), true, gridTyped | preview, gridTyped, G::Layout},
             1,
             kMaximumGridCount},
            {{L::Columns, &k::columnCount, integer(1, kMaximumGridCount), true, gridTyped | preview, gridTyped,
              G::Layout},
             1,
             kMaximumGridCount},
            {{L::PageWidth, &k::width, length(), true, pageSide | preview, pageSide, G::PageSize}, 0, lengthMax},
            {{L::PageHeight, &k::height, length(), true, pageSide | preview, pageSide, G::PageSize}, 0, lengthMax},
            {{L::TopMargin, &k::topMargin, length(), true, F::Refit | F::Summary | preview, F::Refit | F::Summary,
              G::Margins},
             0,
             lengthMax},
            {{L::BottomMargin, &k::bottomMargin, length(), true, F::Refit | F::Summary | preview, F::Refit | F::Summary,
              G::Margins},
             0,
             lengthMax},
            {{L::LeftMargin, &k::leftMargin, length(), true, F::Refit | F::Summary | preview, F::Refit | F::Summary,
              G::Margins},
             0,
             lengthMax},
            {{L::RightMargin, &k::rightMargin, length(), true, F::Refit | F::Summary | preview, F::Refit | F::Summary,
              G::Margins},
             0,
             lengthMax},
            {{L::FrameWidth, &k::pictureFrameWidth, length(), true, F::CaptionWidth | sizeOnly | preview,
              F::CaptionWidth | F::ClearFlowPass, G::Layout},
             0,
             lengthMax},
            {{L::FrameHeight, &k::pictureFrameHeight, length(), true, sizeOnly | preview, F::ClearFlowPass, G::Layout},
             0,
             lengthMax},
            {{L::HeadersHeight, &k::headersHeight, length(), true, F::Refit | preview, F::Refit, G::Headers},
             0,
             lengthMax},
            {{L::FootersHeight, &k::footersHeight, length(), true, F::Refit | preview, F::Refit, G::Footers},
             0,
             lengthMax},
            {{L::WatermarkHeight, &k::watermarkHeight, length(), true, F::FileListChanged | preview, {}, G::Watermark},
             0,
             lengthMax},
            {{L::PictureScale,
              &k::pictureScaling,
              integer(0, 99999, percent),
              false,
              F::FileListChanged | F::RefreshInspector | preview,
              {},
              G::PicFitting},
             0,
             99999},
            {{L::FrameAngle, &k::pictureFrameAngle, integer(-3600, 3600, degrees), true,
              F::FileListChanged | F::FrameAnglesReset | F::Summary | preview, F::FrameAnglesReset | F::Summary,
              G::PicFormats},
             -3600,
             3600},
            {{L::ShadowAngle, &k::picFrameShadowAngle, integer(-3600, 3600, degrees), true, F::Summary | preview,
              F::Summary, G::Shadow},
             -3600,
             3600},
            {{L::ShadowOffset, &k::picFrameShadowOffset, integer(0, 999, points), true, F::Summary | preview,
              F::Summary, G::Shadow},
             0,
             999},
            {{L::ShadowBlur, &k::picFrameShadowBlur, integer(0, 100, points), true, F::Summary | preview, F::Summary,
              G::Shadow},
             0,
             100},
            {{L::ShadowOpacity, &k::picFrameShadowOpacity, integer(0, 100, percent), true, F::Summary | preview,
              F::Summary, G::Shadow},
             0,
             100},
            {{L::BoxOpacity, &k::pictureBoxOpacity, integer(0, 100, percent), true, F::Summary | preview, F::Summary,
              G::PicFormats},
             0,
             100},
            {{L::ImageOpacity, &k::imageOpacity, integer(0, 100, percent), true, F::Summary | preview, F::Summary,
              G::PicFormats},
             0,
             100},
            {{L::WatermarkAngle, &k::watermarkAngle, integer(-3600, 3600, degrees), true, preview, {}, G::Watermark},
             -3600,
             3600},
            {{L::WatermarkOpacity, &k::watermarkOpacity, integer(0, 100, percent), true, preview, {}, G::Watermark},
             0,
             100},
            {{L::StrokeWidth, &k::strokeWidth, decimal(0), true, F::Summary | sizeOnly | preview, F::Summary,
              G::Stroke},
             0,
             lengthMax},
            {{L::HeadersSize, &k::headersFontSize, decimal(1), true, sizeOnly | preview, {}, G::Headers}, 1, lengthMax},
            {{L::FootersSize, &k::footersFontSize, decimal(1), true, sizeOnly | preview, {}, G::Footers}, 1, lengthMax},
            {{L::WatermarkSize, &k::watermarkFontSize, decimal(1), true, sizeOnly | preview, {}, G::Watermark},
             1,
             lengthMax},
            {{L::PolaroidWidth, &k::polaroidWidth, decimal(1), true, F::Summary | sizeOnly | preview, F::Summary,
              G::PicFormats},
             1,
             lengthMax},
            {{L::CornerRadius, &k::cornerRadius, decimal(0), true, F::Summary | sizeOnly | preview, F::Summary,
              G::PicFormats},
             0,
             99999},
        }};
    }();
    return rows;
}

// std::clamp requires the minimum not to exceed the maximum; this form accepts a reversed range,
// so 5 within 3 to 2 gives 2.
double within(double value, double minimum, double maximum)
{
    // A range turned over by a tiny page ends at its maximum.
    return std::min(std::max(value, minimum), maximum);
}

} // namespace

const LayoutFieldRow &layoutFieldRow(LayoutField field)
{
    return table()[std::size_t(field)].row;
}

std::optional<LayoutField> layoutFieldOfKey(const QString &key)
{
    // Built once from the table. No two rows may share a key, since insert would keep only the
    // later one.
    static const QHash<QString, LayoutField> fields = [] {
        QHash<QString, LayoutField> map;
        for (const Row &row : table())
            map.insert(*row.row.key, row.row.field);
        return map;
    }();
    if (const auto found = fields.constFind(key); found != fields.constEnd())
        return *found;
    return std::nullopt;
}

LayoutFields::LayoutFields(model::ModelRoot &model, QObject *parent) : QObject(parent), m_model(model)
{
    // Catches changes made outside this class too, so the fields follow whoever writes a setting.
    // One edit can therefore raise valuesChanged more than once, here and at the end of
    // runFollowUps, and its receivers must bear being called repeatedly.
    connect(&model.globals().events(), &model::ModelEvents::settingChanged, this,
            [this](const QString &area, const QString &key) {
                using model::Globals;
                using model::schema::Area;
                // The units setting counts as a change of value because it alters the text and
                // limits of every length, although the stored points stay the same.
                if ((area == Globals::areaName(Area::Preferences) && key == model::keys::preferences::unitsType)
                    || (area == Globals::areaName(Area::Document) && layoutFieldOfKey(key)))
                    Q_EMIT valuesChanged();
            });
}

LayoutFields::~LayoutFields() = default;

int LayoutFields::units() const
{
    return int(m_model.globals().get(model::schema::preferences::unitsType));
}

double LayoutFields::stepSize(LayoutField field) const
{
    const LayoutFieldRow &row = layoutFieldRow(field);
    // The result is in the unit shown, ready to be added to a displayed value.
    return row.format.kind == NumericKind::Length ? model::lengthStepForUnits(units()) : row.format.step;
}

QString LayoutFields::unitLabel() const
{
    return model::unitsAbbreviation(units());
}

LayoutFields::Limits LayoutFields::limits(LayoutField field) const
{
    // Starts from the table's fixed limits and replaces those that depend on the page. All four
    // are in the unit shown, which is why sizes known in points are converted first.
    const Row &entry = table()[std::size_t(field)];
    Limits limits{entry.row.format.minimum, entry.row.format.maximum, entry.stepMinimum, entry.stepMaximum};
    const int unit = units();
    const double step = stepSize(field);
    const auto converted = [unit](double points) { return model::convertedMeasure(points, unit); };
    const model::Globals &globals = m_model.globals();
    const auto quarterOf = [&](double side) {
        // A margin may take a quarter of its page side: 150 points on a page 600 points wide.
        // Typing can reach that limit, while the stepper stops one step short of it.
        limits.fieldMax = converted(side * 0.25);
        limits.stepMax = limits.fieldMax - step;
    };
    // No grid whose rows or columns are closer together than the smallest frame side. The
    // Elastic re-fit keeps the room the frames take, so the frames of any grid fit.
    const auto gridCap = [&](float available) {
        // A printable height of 500 points allows 50 rows of 10 points. The lower bound of 1
        // covers an area smaller than one frame side, and the test for a finite number catches
        // NaN, which passes through the clamp.
        const double cap =
            std::clamp(std::floor(double(available) / double(kMinimumFrameSide)), 1.0, double(kMaximumGridCount));
        limits.fieldMax = limits.stepMax = std::isfinite(cap) ? cap : 1.0;
    };
    switch (field) {
    case LayoutField::PageWidth:
    case LayoutField::PageHeight:
        // Typing can go down to 144 points, but the stepper's own minimum lies one step above
        // that. Frame sides below follow the same pattern with 10 points.
        limits.fieldMin = converted(kMinimumPageSide);
        limits.stepMin = limits.fieldMin + step;
        break;
    case LayoutField::LeftMargin:
    case LayoutField::RightMargin:
        quarterOf(globals.get(doc::width));
        break;
    case LayoutField::TopMargin:
    case LayoutField::BottomMargin:
        quarterOf(globals.get(doc::height));
        break;
    case LayoutField::FrameWidth:
    case LayoutField::FrameHeight:
        limits.fieldMin = converted(kMinimumFrameSide);
        limits.stepMin = limits.fieldMin + step;
        break;
    case LayoutField::Rows:
        gridCap(availableHeight(globals.getDocumentValue()));
        break;
    case LayoutField::Columns:
        gridCap(availableWidth(globals.getDocumentValue()));
        break;
    default:
        break;
    }
    return limits;
}

std::pair<double, double> LayoutFields::fieldRange(LayoutField field) const
{
    const Limits l = limits(field);
    return {l.fieldMin, l.fieldMax};
}

std::pair<double, double> LayoutFields::stepperRange(LayoutField field) const
{
    const Limits l = limits(field);
    return {l.stepMin, l.stepMax};
}

// Made anew for each use, so that it carries the limits of the present page and unit. The entry
// holds a callback into this object and must not outlive it.
model::NumericEntry LayoutFields::entry(LayoutField field) const
{
    const LayoutFieldRow &row = layoutFieldRow(field);
    NumericFormat format = row.format;
    const Limits l = limits(field);
    format.minimum = l.fieldMin;
    // Keeps the range in order when a page side of zero or less would put a margin's maximum below
    // its minimum.
    format.maximum = std::max(l.fieldMin, l.fieldMax);
    return model::NumericEntry(format, model::settingStore(m_model.document(), *row.key, row.format.kind),
                               [this] { return units(); });
}

QString LayoutFields::text(LayoutField field) const
{
    return entry(field).text();
}

double LayoutFields::value(LayoutField field) const
{
    return entry(field).value();
}

double LayoutFields::storedPoints(LayoutField field) const
{
    // This is the raw stored number: points for lengths, but a count, percentage or angle for
    // other rows.
    return m_model.document().getGlobal(*layoutFieldRow(field).key).toDouble();
}

bool LayoutFields::storedValueDiffers(LayoutField field, double before) const
{
    // Compared as stored: single precision for decimals and lengths.
    return float(storedPoints(field)) != float(before);
}

model::NumericEntry::Outcome LayoutFields::endEditing(LayoutField field, const QString &typed)
{
    const LayoutFieldRow &row = layoutFieldRow(field);
    // Must be read before the commit, which overwrites it; the follow-ups need the old value to
    // tell whether anything changed.
    const double before = storedPoints(field);
    model::NumericEntry::Outcome outcome = entry(field).commit(typed);
    if (!outcome.stored)
        return outcome;
    // The program ending an edit of the page size is no choice of a custom size, unless
    // the edit stored a size of its own (typed while another popover was opened).
    if (row.typed.testFlag(FollowUp::CustomPageType) && programmaticEditingEnd && !storedValueDiffers(field, before))
        return outcome;
    // Apart from the page size case above, an edit that stores the same number still runs its
    // follow-ups; only clearing the undo stack depends on a real change.
    runFollowUps(row, row.typed, before);
    return outcome;
}

model::NumericEntry::Outcome LayoutFields::stepperClicked(LayoutField field, int steps,
                                                          const std::optional<QString> &pending)
{
    const LayoutFieldRow &row = layoutFieldRow(field);
    bool beep = false;
    // Pending typing is committed in full, follow-ups included, before the step is worked out.
    // With 5 typed over 3 rows, a click up stores 5 and then 6, provided the page allows that
    // many.
    if (pending)
        beep = endEditing(field, *pending).beep;
    // Old value, entry and limits are all read after the pending commit, because it may have
    // changed the value and re-fitted the page.
    const double before = storedPoints(field);
    model::NumericEntry current = entry(field);
    const Limits l = limits(field);
    const double shown = current.value();
    // Typing can leave a value outside the stepper's range. With a frame side at its typed minimum
    // of 10 points and a step of 1, a click down aims at 9, is raised to the stepper's minimum of
    // 11, and the check below brings it back to 10.
    double next = within(shown + steps * stepSize(field), l.stepMin, l.stepMax);
    // A limit never turns a click around: down never raises the value, up never lowers it.
    if (steps < 0)
        next = std::min(next, shown);
    else if (steps > 0)
        next = std::max(next, shown);
    const int unit = units();
    // Limits and steps count in the unit shown, but lengths are stored in points, so the result is
    // converted back only here.
    const double points = row.format.kind == NumericKind::Length ? model::measureInPoints(next, unit) : next;
    m_model.document().setGlobal(row.format.kind == NumericKind::Integer ? QVariant(int(std::lround(points)))
                                                                         : QVariant(float(points)),
                                 *row.key);
    runFollowUps(row, row.stepped | FollowUp::FileListChanged | FollowUp::Preview, before);
    // The beep can come only from the pending typing; a step held at a limit is silent.
    return {current.text(next), next, beep, true};
}

// Carries out the work a row asks for after its value has been stored. The value must already be
// in the model, since the re-fit and the signals' receivers read it from there.
void LayoutFields::runFollowUps(const LayoutFieldRow &row, FollowUps followUps, double before)
{
    model::Globals &globals = m_model.globals();
    model::PageModelFlags &flags = globals.pageModelFlags();
    // Compared before any follow-up runs, because a re-fit can itself lower a stored margin.
    const bool changed = storedValueDiffers(row.field, before);
    if (followUps.testFlag(FollowUp::CustomPageType))
        globals.set(doc::pageType, model::kCustomPageType);
    if (followUps.testFlag(FollowUp::CaptionWidth)) {
        // The caption frame keeps the picture frame's width, without a change of its own.
        globals.getCaptionsValue().insert(model::keys::captions::textFrameWidth,
                                          QVariant(globals.get(doc::pictureFrameWidth)));
    }
    if (followUps.testFlag(FollowUp::Refit))
        adjustFramesElasticityAndUpdateTextFields();
    if (followUps.testFlag(FollowUp::ClearItemSelection))
        globals.events().announcePages(model::PageChange::ItemSelection);
    // Confirming the same number of rows or columns keeps the undo history.
    if (followUps.testFlag(FollowUp::ClearUndo) && changed)
        m_model.undoStack().clear();
    if (followUps.testFlag(FollowUp::RefreshInspector))
        globals.events().announcePages(model::PageChange::Items);
    if (followUps.testFlag(FollowUp::Summary)) {
        Q_EMIT summaryNeeded(row.summary);
        // A smaller page can lower the margins to a quarter of its side, so their summary has to
        // follow.
        if (row.summary == LayoutGroup::PageSize)
            Q_EMIT summaryNeeded(LayoutGroup::Margins);
    }
    if (followUps.testFlag(FollowUp::ClearFlowPass))
        flags.flowPassEnabled = false;
    if (followUps.testFlag(FollowUp::FileListChanged))
        flags.fileListChanged = true;
    if (followUps.testFlag(FollowUp::FrameAnglesReset))
        flags.frameAnglesNeedReset = true;
    if (row.field == LayoutField::FrameWidth || row.field == LayoutField::FrameHeight)
        Q_EMIT frameSizeChanged();
    // Sent even when the number is unchanged. Every LayoutFieldBox then reloads its stored text,
    // which also drops typing in other boxes that was not yet committed.
    Q_EMIT valuesChanged();
    Q_EMIT fieldStored(row.field);
    // Comes last so that the preview is drawn with the sizes and flags set above.
    if (followUps.testFlag(FollowUp::Preview))
        m_model.output().updatePreviewNow();
}

// The result is in points whatever unit is shown. A printable width of 540 over 3 columns gives a
// maximum of 180; a height of 720 over 4 rows with 30 for the caption gives 150. A count of zero
// is treated as one, and the maximum never falls below the minimum, so a crowded page yields a
// range of a single value.
std::pair<double, double> LayoutFields::frameSliderRange(LayoutField field) const
{
    const model::Globals &globals = m_model.globals();
    const QVariantMap &document = globals.getDocumentValue();
    double maximum = 0;
    if (field == LayoutField::FrameWidth) {
        maximum = double(availableWidth(document)) / std::max(1, int(globals.get(doc::columnCount)));
    } else {
        maximum = double(availableHeight(document)) / std::max(1, int(globals.get(doc::rowCount)))
                  - double(captionAllowance(globals.getCaptionsValue()));
    }
    const double minimum = kMinimumFrameSide;
    return {minimum, std::isfinite(maximum) ? std::max(minimum, maximum) : minimum};
}

// Stores a dragged size without runFollowUps: there is no re-fit, which would work against the
// size being chosen, and the undo stack is left alone.
void LayoutFields::frameSliderMoved(LayoutField field, double points)
{
    model::Globals &globals = m_model.globals();
    if (field == LayoutField::FrameWidth) {
        globals.set(doc::pictureFrameWidth, float(points));
        // The caption frame takes the picture frame's width here as well, as it does after typing
        // or stepping.
        globals.getCaptionsValue().insert(model::keys::captions::textFrameWidth, QVariant(float(points)));
    } else {
        globals.set(doc::pictureFrameHeight, float(points));
    }
    // The frames are laid out again and every picture stays in its cell.
    globals.pageModelFlags().flowPassEnabled = false;
    globals.pageModelFlags().fileListChanged = true;
    Q_EMIT frameSizeChanged();
    // This also returns to the slider that moved, where GridGroup's m_syncing keeps the update
    // from being stored again.
    Q_EMIT valuesChanged();
    requestPreview();
}

void LayoutFields::frameSliderReleased()
{
    requestPreview();
}

void LayoutFields::requestPreview()
{
    // Requests made while one is waiting are merged into it, so several slider moves handled in
    // one turn of the event loop cost a single redraw.
    if (m_previewPending)
        return;
    m_previewPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the redraw, so a request raised during it is queued for the next turn and
        // not lost.
        m_previewPending = false;
        m_model.output().updatePreviewNow();
    });
}

void LayoutFields::adjustFramesElasticityAndUpdateTextFields()
{
    // Until the document's controls are loaded, nothing is re-fitted or announced.
    if (!m_model.appDocuments().documentControlsLoaded())
        return;
    model::Globals &globals = m_model.globals();
    const RefitInput input = refitInputFromSettings(globals, m_model.output());
    // For example, a picture 200 wide on a printable width that went from 500 to 400 becomes 160,
    // and going from 2 to 4 columns at the same time makes it 80.
    const RefitResult result = elasticRefit(input);
    // With Fixed frames the result equals the input and is not applied, so the remembered geometry
    // and grid also stay as they were.
    if (input.elastic)
        applyRefit(globals, m_model.output(), input, result);
    setPageAndFramesMinAndMaxValues();
    refreshAll();
    Q_EMIT frameSizeChanged();
    globals.events().announcePages(model::PageChange::Items);
    model::PageModelFlags &flags = globals.pageModelFlags();
    // Sizes alone keep every picture in its cell; a new grid flows them again.
    if (!result.gridRefit)
        flags.flowPassEnabled = false;
    flags.fileListChanged = true;
}

// Lowers margins that exceed a quarter of their page side and never raises one: on a page 600
// points wide, a left margin of 160 becomes 150 and one of 140 stays. Only margins are changed
// here, and both summaries are requested even if none was.
void LayoutFields::setPageAndFramesMinAndMaxValues()
{
    model::Globals &globals = m_model.globals();
    const float quarterWidth = globals.get(doc::width) * 0.25f;
    const float quarterHeight = globals.get(doc::height) * 0.25f;
    for (const auto *margin : {&doc::leftMargin, &doc::rightMargin})
        if (globals.get(*margin) > quarterWidth)
            globals.set(*margin, quarterWidth);
    for (const auto *margin : {&doc::topMargin, &doc::bottomMargin})
        if (globals.get(*margin) > quarterHeight)
            globals.set(*margin, quarterHeight);
    Q_EMIT summaryNeeded(LayoutGroup::Margins);
    Q_EMIT summaryNeeded(LayoutGroup::PageSize);
}

void LayoutFields::refreshAll()
{
    Q_EMIT valuesChanged();
}

void adjustDocumentFramesElasticity()
{
    // Lets code without a LayoutFields at hand ask for a re-fit; when no instance exists, the call
    // does nothing.
    if (LayoutFields *fields = LayoutFields::instancePointer())
        fields->adjustFramesElasticityAndUpdateTextFields();
}

} // namespace vellora::settings
