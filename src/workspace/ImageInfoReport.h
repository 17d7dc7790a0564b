#pragma once

#include "model/ImageTokenFormatting.h"
#include "platform/ImageProperties.h"
#include "workspace/InspectorState.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace vellora::platform {
class DefaultApplicationFinder;
class ImagePropertiesCache;
} // namespace vellora::platform

namespace vellora::workspace {

// What the report says about one picture file, gathered before it is written.
struct ImageInfoFacts
{
    QString path;
    bool exists = false;
    QString creatorApp; // "" when no application opens it
    QDateTime created;  // invalid when it cannot be read
    QDateTime modified; // invalid when it cannot be read
    QString kind;
    qint64 size = 0; // 0 when it cannot be read
    platform::ImageProperties properties;
};

// Reads the facts of the file at path: its metadata through the shared cache, its dates,
// kind, size and the application that opens it. Main thread.
ImageInfoFacts gatherImageInfoFacts(const QString &path, platform::ImagePropertiesCache &cache,
                                    platform::DefaultApplicationFinder &applications);

// One "label<TAB>value" line of the report.
struct ImageInfoLine
{
    QString label; // without its tab
    QString value;
};

struct ImageInfoReport
{
    QString title;                 // "Image info for 'name'"
    QList<ImageInfoLine> lines;    // before the rule
    QList<ImageInfoLine> metadata; // the 27 metadata lines
    // The lines as plain text, the value column separated by a tab, lines by "\n".
    QString plainText() const;
};

// The width of the rule between the file facts and the metadata, in hyphens.
constexpr int kImageInfoRuleLength = 86;
// Where the value column starts, in points.
constexpr int kImageInfoValueColumn = 110;

// The report for the facts; dates that could not be read, and empty values, show "-".
ImageInfoReport imageInfoReport(const ImageInfoFacts &facts, const model::imagetokens::ImageTokenOptions &options);

// The title of the popover and the message it shows instead of a report ("" for a
// picture or for the reset state).
QString imageInfoTitle(ImageInfoStatus status, const QString &path = {});
QString imageInfoMessage(ImageInfoStatus status);

// "Beach 01.jpg" -> "Beach 01_Info.rtf".
QString imageInfoFileName(const QString &picturePath);

// The saved text: the title, the program's line, the date of `now`, then the report.
QString imageInfoSavedText(const QString &picturePath, const QString &reportText, const QDateTime &now,
                           const QLocale &locale = QLocale());

// Plain text as an RTF document: braces and backslashes escaped, line breaks as
// paragraphs, every character beyond ASCII as \uN? (UTF-16 units, so a character beyond
// the basic plane is its surrogate pair).
QByteArray rtfFromPlainText(const QString &text);

} // namespace vellora::workspace
