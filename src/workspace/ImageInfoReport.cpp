/*
 * Gathers what is known about a picture file and turns it into the text of its information report.
 * gatherImageInfoFacts does the file access and fills ImageInfoFacts; imageInfoReport then only
 * formats those facts into labelled lines, so it can run on facts made by hand. plainText joins
 * the lines, and for saving, imageInfoSavedText puts a heading above them and rtfFromPlainText
 * encodes the whole. The metadata part is driven by one static table that pairs each label with
 * the function producing its value.
 */
#include "workspace/ImageInfoReport.h"

#include "model/ListDateText.h"
#include "platform/DefaultApplication.h"
#include "platform/FileAttributes.h"
#include "platform/ImagePropertiesCache.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <functional>

namespace vellora::workspace {

namespace it = model::imagetokens;
using platform::ImageProperties;

namespace {

// Free functions have no class context for translation, so it is named here. It must match the
// context in the QT_TRANSLATE_NOOP entries below, or their labels would stay untranslated.
QString tr(const char *text)
{
    return QCoreApplication::translate("vellora::workspace::ImageInfo", text);
}

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// The dash covers both an invalid date and a formatter that returns nothing.
QString dateText(const QDateTime &date, const QLocale &locale)
{
    return date.isValid() ? orDash(model::formattedDateForList(date, locale)) : QStringLiteral("-");
}

using Getter = std::function<QString(const ImageProperties &, const it::ImageTokenOptions &)>;

struct MetadataRow
{
    // The untranslated source text. It is translated for each report, because the table is built
    // once and would otherwise keep the language of its first use.
    const char *label;
    Getter getter;
};

// Fits a function that needs only the properties to the Getter signature, dropping the options.
// Getters that depend on locale or units are written as lambdas instead.
template <QString (*F)(const ImageProperties &)>
QString plain(const ImageProperties &p, const it::ImageTokenOptions &)
{
    return F(p);
}

// Built on the first call and then shared. The order of the rows is the order of the report's
// metadata lines.
const QList<MetadataRow> &metadataRows()
{
    static const QList<MetadataRow> rows{
        {QT_TRANSLATE_NOOP("vellora::workspace::ImageInfo", "Aperture:"), plain<it::apertureString>},
        {QT_TRANSLATE_NOOP("vellora::workspace::ImageInfo", "Artist/creator:"), plain<it::artistString>},
        {QT_TRANSLATE_NOOP("vellora::workspace::ImageInfo", "Brightness:"), plain<it::brightnessString>},
        {QT_TRANSLATE_NOOP("vellora::workspace::ImageInfo", "Camera make:"), plain<it::cameraMakeString>},
        {QT_TRANSLATE_NOOP("vellora::workspace::ImageInfo", "Camera model:"), plain<it::cameraModelString>},
        {QT_TRANSLATE_NOOP("vellora::workspace::ImageInfo", "City:"), plain<it::cityString>},
        {QT_TRANSLATE_NOOP("vellora::workspace::ImageInfo", "Color model:"), plain<it::colorSpaceString>},
        {QT_TRANSLATE_NOOP("vellora::workspace::ImageInfo", "Color profile:"), plain<it::colorProfileString>},
        {QT_TRANSLATE_NOOP("vellora::workspace::ImageInfo", "Copyright:"), plain<it::copyrightString>},
        {QT_TRANSLATE_NOOP("vellora::workspace::ImageInfo", "Country:"), plain<it::countryString>},
        {QT_TRANSLATE_NOOP("vellora::workspace::ImageInfo", "Description:"), plain<it::descriptionString>},
        {QT_TRANSLATE_NOOP("vellora::workspace::ImageInfo", "Date time original:"),
         [](const ImageProperties &p, const it::ImageTokenOptions &o) {
             return it::exifDateTimeOriginal(p, o.locale);
         }},
        {QT_TRANSLATE_NOOP("vellora::workspace::ImageInfo", "Dimensions (W \u00d7 H):"),
         [](const ImageProperties &p, const it::ImageTokenOptions &o) {
             return it::formattedDimensionsString(p, o.unitsType, o.useResolutionForDimensions, o.locale);
         }},
        {QT_TRANSLATE_NOOP("vellora::workspace::ImageInfo", "F number:"), plain<it::fNumberString>},
        {QT_TRANSLATE_NOOP("vellora::workspace::ImageInfo", "Focal length:"), plain<it::focalLengthString>},
        {QT_TRANSLATE_NOOP("vellora::workspace::ImageInfo", "Headline:"), plain<it::headlineString>},
        {QT_TRANSLATE_NOOP("vellora::workspace::ImageInfo", "Instructions:"), plain<it::instructionsString>},
        {QT_TRANSLATE_NOOP("vellora::workspace::ImageInfo", "Iso speed:"), plain<it::isoSpeedString>},
        {QT_TRANSLATE_NOOP("vellora::workspace::ImageInfo", "Keywords:"), plain<it::keywordsString>},
        {QT_TRANSLATE_NOOP("vellora::workspace::ImageInfo", "Latitude:"), plain<it::latitudeString>},
        {QT_TRANSLATE_NOOP("vellora::workspace::ImageInfo", "Longitude:"), plain<it::longitudeString>},
        {QT_TRANSLATE_NOOP("vellora::workspace::ImageInfo", "Resolution:"),
         [](const ImageProperties &p, const it::ImageTokenOptions &o) { return it::resolutionString(p, o.locale); }},
        {QT_TRANSLATE_NOOP("vellora::workspace::ImageInfo", "Shutter speed:"), plain<it::exposureString>},
        {QT_TRANSLATE_NOOP("vellora::workspace::ImageInfo", "Software:"), plain<it::softwareString>},
        {QT_TRANSLATE_NOOP("vellora::workspace::ImageInfo", "State/prov.:"), plain<it::stateString>},
        {QT_TRANSLATE_NOOP("vellora::workspace::ImageInfo", "Title:"), plain<it::titleString>},
        {QT_TRANSLATE_NOOP("vellora::workspace::ImageInfo", "White balance:"), plain<it::whiteBalanceString>},
    };
    return rows;
}

// Newlines go between lines only, with none at the end, so plainText adds its own around the rule.
QString joined(const QList<ImageInfoLine> &lines)
{
    QStringList texts;
    texts.reserve(lines.size());
    for (const ImageInfoLine &line : lines)
        texts.append(line.label + QLatin1Char('\t') + line.value);
    return texts.join(QLatin1Char('\n'));
}

} // namespace

ImageInfoFacts gatherImageInfoFacts(const QString &path, platform::ImagePropertiesCache &cache,
                                    platform::DefaultApplicationFinder &applications)
{
    ImageInfoFacts facts;
    facts.path = path;
    facts.exists = !path.isEmpty() && QFileInfo::exists(path);
    // Set before the early return, so a missing file's report can still state a kind.
    facts.kind = platform::fileKind(path);
    if (!facts.exists)
        return facts; // the file dates would answer "now" for a missing file
    facts.creatorApp = applications.applicationNameForFile(path);
    facts.created = platform::fileCreationDate(path);
    facts.modified = platform::fileModifiedDate(path);
    facts.size = platform::fileSize(path);
    facts.properties = cache.properties(path);
    return facts;
}

// A full report has 6 file lines, the rule and 27 metadata lines, 34 in all. An empty report gives
// "" instead of a lone rule.
QString ImageInfoReport::plainText() const
{
    if (lines.isEmpty() && metadata.isEmpty())
        return {};
    return joined(lines) + QLatin1Char('\n') + QString(kImageInfoRuleLength, QLatin1Char('-')) + QLatin1Char('\n')
           + joined(metadata);
}

// Touches no file. A missing picture still gets every line: its path carries a warning, and the
// facts left at their defaults are formatted like any others.
ImageInfoReport imageInfoReport(const ImageInfoFacts &facts, const it::ImageTokenOptions &options)
{
    ImageInfoReport report;
    report.title = imageInfoTitle(ImageInfoStatus::Picture, facts.path);
    const QString path =
        facts.exists ? facts.path : facts.path + QStringLiteral(" \u26a0\ufe0f ") + tr("Missing Image");
    report.lines = {
        {tr("Full path:"), path},
        {tr("Creator app:"), orDash(facts.creatorApp)},
        {tr("Date created:"), dateText(facts.created, options.locale)},
        {tr("Date modified:"), dateText(facts.modified, options.locale)},
        {tr("Kind:"), orDash(facts.kind)},
        {tr("Size:"), platform::stringFromFileSize(facts.size)},
    };
    for (const MetadataRow &row : metadataRows())
        report.metadata.append({tr(row.label), orDash(row.getter(facts.properties, options))});
    return report;
}

QString imageInfoTitle(ImageInfoStatus status, const QString &path)
{
    // The path counts only for a picture; for any other status it is ignored.
    if (status != ImageInfoStatus::Picture)
        return tr("Image Info");
    return tr("Image info for '%1'").arg(QFileInfo(path).fileName());
}

QString imageInfoMessage(ImageInfoStatus status)
{
    switch (status) {
    case ImageInfoStatus::NoSelection:
        return tr("No Selection");
    case ImageInfoStatus::MultipleSelection:
        return tr("Multiple Selection");
    case ImageInfoStatus::SkippedFrame:
        return tr("Skipped Frame");
    case ImageInfoStatus::EmptyFrame:
        return tr("Empty Frame");
    // Listed without a default label, so that a compiler can warn when a new status is not handled
    // here.
    case ImageInfoStatus::DisableAll:
    case ImageInfoStatus::Picture:
        break;
    }
    return {};
}

// Only the last suffix is cut: "trip.v2.jpg" becomes "trip.v2_Info.rtf".
QString imageInfoFileName(const QString &picturePath)
{
    return QFileInfo(picturePath).completeBaseName() + QStringLiteral("_Info.rtf");
}

// Sections are separated by one blank line. The date is passed in rather than read here, so the
// same arguments give the same text.
QString imageInfoSavedText(const QString &picturePath, const QString &reportText, const QDateTime &now,
                           const QLocale &locale)
{
    return tr("Image info for '%1'").arg(QFileInfo(picturePath).fileName()) + QStringLiteral("\n\n")
           + QStringLiteral("Vellora Pro 8, https://www.vellora.example") + QStringLiteral("\n\n")
           + tr("Date: %1").arg(dateText(now, locale)) + QStringLiteral("\n\n") + reportText;
}

QByteArray rtfFromPlainText(const QString &text)
{
    QByteArray rtf("{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}}\n\\f0\\fs24 ");
    rtf.reserve(rtf.size() + text.size() * 2 + 8);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            rtf += '\\';
            rtf += char(u);
        } else if (u == u'\n' || u == u'\r') {
            rtf += "\\par\n";
        } else if (u == u'\t') {
            // The space ends the control word and is swallowed by the reader; without it, a value
            // starting with a letter would run into the name "tab".
            rtf += "\\tab ";
        } else if (u >= 0x20 && u < 0x80) {
            rtf += char(u);
        } else if (u >= 0x80) {
            // RTF control words take a signed 16-bit number.
            rtf += "\\u" + QByteArray::number(int(qint16(u))) + '?';
        }
        // Other control characters have no place in the text.
    }
    // Closes the group opened at the start of the header. Braces in the text were escaped, so they
    // cannot close it early.
    rtf += "}\n";
    return rtf;
}

} // namespace vellora::workspace
