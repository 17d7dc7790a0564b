/*
 * Checks how facts about an image become a report, how the report is named, saved and escaped as
 * RTF, and how the panel shows, copies and saves it. The report tests fill in or gather the facts,
 * build the report with a fixed locale and compare labels, values and plain text. One small RTF
 * reader serves both the escape cases and the file the panel saves. The panel tests feed states
 * straight to the panel and work on real files in a temporary folder.
 */
#include "workspace/ImageInfoReport.h"
#include "workspace/ImageInfoPanel.h"

#include "model/ListDateText.h"
#include "platform/DefaultApplication.h"
#include "platform/ImagePropertiesCache.h"
#include "support/ModelFixture.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>

namespace vellora::testing {
namespace {

using workspace::ImageInfoFacts;
using workspace::ImageInfoStatus;

// The C locale keeps the expected dates and numbers the same on machines with other regional
// settings.
model::imagetokens::ImageTokenOptions cOptions()
{
    model::imagetokens::ImageTokenOptions options;
    options.locale = QLocale::c();
    return options;
}

// The values of the report's lines by label, and the labels in order.
QStringList labelsOf(const QList<workspace::ImageInfoLine> &lines)
{
    QStringList labels;
    for (const auto &line : lines)
        labels.append(line.label);
    return labels;
}

// Reads back the text of a document rtfFromPlainText() wrote: escapes, \par, \tab and \uN?.
QString readRtfBody(const QByteArray &rtf)
{
    // The text begins after the six characters of \fs24 and its space, hence start + 6. The loop
    // stops two bytes short of the end to leave out the closing brace and its newline.
    const qsizetype start = rtf.indexOf("\\fs24 ");
    QString text;
    for (qsizetype i = start + 6; i < rtf.size() - 2; ++i) {
        const char c = rtf[i];
        if (c != '\\') {
            // A bare newline in the RTF source is layout, not text; only \par stands for a line
            // break.
            if (c != '\n')
                text += QLatin1Char(c);
            continue;
        }
        const char next = rtf[i + 1];
        if (next == '\\' || next == '{' || next == '}') {
            text += QLatin1Char(next);
            ++i;
        } else if (rtf.mid(i, 4) == "\\par") {
            text += QLatin1Char('\n');
            // Skips three characters, and the loop's own step takes the fourth.
            i += 3;
        } else if (rtf.mid(i, 5) == "\\tab ") {
            text += QLatin1Char('\t');
            i += 4;
        } else if (next == 'u') {
            const qsizetype mark = rtf.indexOf('?', i);
            text += QChar(char16_t(rtf.mid(i + 2, mark - i - 2).toInt()));
            i = mark;
        }
    }
    return text;
}

TEST(ImageInfoReport, ListsTheFileFactsARuleAndTheMetadataInTheirOrder)
{
    ImageInfoFacts facts;
    facts.path = QStringLiteral("/pictures/Beach 01.jpg");
    facts.exists = true;
    facts.creatorApp = QStringLiteral("Viewer");
    facts.created = QDateTime(QDate(2024, 5, 1), QTime(9, 30));
    facts.modified = QDateTime(QDate(2024, 5, 2), QTime(10, 0));
    facts.kind = QStringLiteral("JPEG image");
    facts.size = 2048;
    facts.properties.readable = true;
    facts.properties.tiff.make = QStringLiteral("Acme");
    facts.properties.iptc.city = QStringLiteral("Oslo");
    facts.properties.exif.fNumber = 2.8;

    const workspace::ImageInfoReport report = workspace::imageInfoReport(facts, cOptions());
    EXPECT_EQ(report.title, QStringLiteral("Image info for 'Beach 01.jpg'"));
    EXPECT_EQ(labelsOf(report.lines),
              QString::fromLatin1("Full path:,Creator app:,Date created:,Date modified:,Kind:,Size:")
                  .split(QLatin1Char(',')));
    EXPECT_EQ(report.lines[0].value, facts.path);
    EXPECT_EQ(report.lines[1].value, QStringLiteral("Viewer"));
    EXPECT_EQ(report.lines[2].value, model::formattedDateForList(facts.created, QLocale::c()));
    EXPECT_EQ(report.lines[5].value, QStringLiteral("2.0 KB"));

    const QStringList labels = labelsOf(report.metadata);
    ASSERT_EQ(labels.size(), 27);
    EXPECT_EQ(labels.first(), QStringLiteral("Aperture:"));
    // These three neighbours pin an order that is not alphabetical: Description comes before Date
    // time original.
    EXPECT_EQ(labels[10], QStringLiteral("Description:"));
    EXPECT_EQ(labels[11], QStringLiteral("Date time original:"));
    EXPECT_EQ(labels[12], QStringLiteral("Dimensions (W \u00d7 H):"));
    EXPECT_EQ(labels.last(), QStringLiteral("White balance:"));
    EXPECT_EQ(report.metadata[3].value, QStringLiteral("Acme"));
    EXPECT_EQ(report.metadata[5].value, QStringLiteral("Oslo"));
    EXPECT_EQ(report.metadata[13].value, model::imagetokens::fNumberString(facts.properties));
    EXPECT_EQ(report.metadata[0].value, QStringLiteral("-"));

    // Plain text: a tab between label and value, the rule of 86 hyphens alone on its line.
    const QStringList lines = report.plainText().split(QLatin1Char('\n'));
    // Six file facts, one rule and 27 metadata lines make 34. A newline at the very end would add
    // an empty 35th piece to the split.
    ASSERT_EQ(lines.size(), 6 + 1 + 27);
    EXPECT_EQ(lines[0], QStringLiteral("Full path:\t/pictures/Beach 01.jpg"));
    EXPECT_EQ(lines[6], QString(86, QLatin1Char('-')));
    EXPECT_EQ(lines[7 + 3], QStringLiteral("Camera make:\tAcme"));
}

TEST(ImageInfoReport, AMissingFileShowsDashesAndNotTodaysDate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone.jpg"));
    platform::ImagePropertiesCache cache;
    platform::DefaultApplicationFinder applications;
    const ImageInfoFacts facts = workspace::gatherImageInfoFacts(path, cache, applications);
    const workspace::ImageInfoReport report = workspace::imageInfoReport(facts, cOptions());

    EXPECT_EQ(report.lines[0].value, path + QStringLiteral(" \u26a0\ufe0f Missing Image"));
    for (int line : {1, 2, 3, 5})
        EXPECT_EQ(report.lines[line].value, QStringLiteral("-")) << report.lines[line].label.toStdString();
    EXPECT_NE(report.lines[4].value, QStringLiteral("-")); // the kind comes from the extension
    for (const auto &line : report.metadata)
        EXPECT_EQ(line.value, QStringLiteral("-")) << line.label.toStdString();
}

TEST(ImageInfoReport, NamesAndSavedText)
{
    EXPECT_EQ(workspace::imageInfoFileName(QStringLiteral("/a/Beach 01.jpg")), QStringLiteral("Beach 01_Info.rtf"));
    // Only the last suffix is dropped, so x.tar.gz keeps its .tar.
    EXPECT_EQ(workspace::imageInfoFileName(QStringLiteral("/a/x.tar.gz")), QStringLiteral("x.tar_Info.rtf"));
    EXPECT_EQ(workspace::imageInfoMessage(ImageInfoStatus::MultipleSelection), QStringLiteral("Multiple Selection"));
    EXPECT_EQ(workspace::imageInfoMessage(ImageInfoStatus::SkippedFrame), QStringLiteral("Skipped Frame"));
    EXPECT_EQ(workspace::imageInfoMessage(ImageInfoStatus::EmptyFrame), QStringLiteral("Empty Frame"));

    const QDateTime now(QDate(2025, 1, 2), QTime(3, 4));
    const QStringList lines =
        workspace::imageInfoSavedText(QStringLiteral("/a/Beach 01.jpg"), QStringLiteral("REPORT"), now, QLocale::c())
            .split(QLatin1Char('\n'));
    // Title, program, date and report are four lines with three blank ones between them. The count
    // of seven holds because the report passed in is a single line.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("Image info for 'Beach 01.jpg'"));
    EXPECT_TRUE(lines[1].isEmpty() && lines[3].isEmpty() && lines[5].isEmpty());
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Vellora Pro 8, ")));
    EXPECT_EQ(lines[4], QStringLiteral("Date: ") + model::formattedDateForList(now, QLocale::c()));
    EXPECT_EQ(lines[6], QStringLiteral("REPORT"));
}

TEST(ImageInfoReport, RtfEscapesBracesBackslashesAndCharactersBeyondAscii)
{
    const struct
    {
        QString text;
        QByteArray bytes; // as written
    } cases[] = {
        {QStringLiteral("{a}\\b"), "\\{a\\}\\\\b"},
        {QStringLiteral("caf\u00e9"), "caf\\u233?"},
        {QStringLiteral("W \u00d7 H"), "W \\u215? H"},
        {QStringLiteral("\u26a0"), "\\u9888?"},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), "\\u-10179?\\u-8704?"}, // a surrogate pair
        {QStringLiteral("a\tb\nc"), "a\\tab b\\par\nc"},
    };
    for (const auto &c : cases) {
        const QByteArray rtf = workspace::rtfFromPlainText(c.text);
        EXPECT_TRUE(rtf.startsWith("{\\rtf1")) << c.bytes.constData();
        EXPECT_TRUE(rtf.endsWith("}\n"));
        EXPECT_TRUE(rtf.contains(c.bytes)) << rtf.constData();
        EXPECT_EQ(readRtfBody(rtf), c.text) << c.bytes.constData();
        // char may be signed, and then a byte of 0x80 or more would be negative and pass the
        // comparison without the cast to uchar.
        for (const char byte : rtf)
            EXPECT_LT(uchar(byte), 0x80); // seven-bit clean
    }
}

// The helpers supply a real picture on disk, deleted with the temporary folder, and a state in
// which only the status and the path are set.
class ImageInfoPanelTest : public ModelTest
{
protected:
    QTemporaryDir dir;

    QString picture(const QString &name)
    {
        const QString path = dir.filePath(name);
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::red);
        // QImage picks the file format from the name's suffix, so callers must pass a name that
        // has one, such as Beach 01.png.
        image.save(path);
        return path;
    }
    static workspace::InspectorState stateFor(ImageInfoStatus status, const QString &path = {})
    {
        workspace::InspectorState state;
        state.imageInfo = status;
        state.path = path;
        return state;
    }
};

TEST_F(ImageInfoPanelTest, ShowsTheReasonOrTheReportAndEnablesCopyAndSaveOnlyForAPicture)
{
    workspace::ImageInfoPanel panel(model());
    for (const auto status : {ImageInfoStatus::NoSelection, ImageInfoStatus::MultipleSelection,
                              ImageInfoStatus::EmptyFrame, ImageInfoStatus::SkippedFrame}) {
        panel.showState(stateFor(status));
        EXPECT_FALSE(panel.messageLabel()->isHidden());
        EXPECT_EQ(panel.messageLabel()->text(), workspace::imageInfoMessage(status));
        EXPECT_EQ(panel.titleLabel()->text(), QStringLiteral("Image Info"));
        EXPECT_FALSE(panel.copyButton()->isEnabled());
        EXPECT_FALSE(panel.saveButton()->isEnabled());
        EXPECT_TRUE(panel.reportText().isEmpty());
    }

    const QString path = picture(QStringLiteral("Beach 01.png"));
    panel.showState(stateFor(ImageInfoStatus::Picture, path));
    EXPECT_TRUE(panel.messageLabel()->isHidden());
    EXPECT_TRUE(panel.copyButton()->isEnabled());
    EXPECT_TRUE(panel.saveButton()->isEnabled());
    EXPECT_EQ(panel.titleLabel()->text(), QStringLiteral("Image info for 'Beach 01.png'"));
    // The newline right after the path shows that no missing-image mark was appended.
    EXPECT_TRUE(panel.reportText().startsWith(QStringLiteral("Full path:\t") + path + QLatin1Char('\n')));
    panel.copyToClipboard();
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text(), panel.reportText());
    EXPECT_FALSE(copied->hasHtml()); // plain text only

    // Coming after a picture, this state has to clear the earlier report and disable Copy, yet it
    // shows no message.
    panel.showState(stateFor(ImageInfoStatus::DisableAll));
    EXPECT_TRUE(panel.messageLabel()->isHidden());
    EXPECT_FALSE(panel.copyButton()->isEnabled());
    EXPECT_TRUE(panel.reportText().isEmpty());
}

TEST_F(ImageInfoPanelTest, SaveWritesTheRtfFileWholeOrAlerts)
{
    workspace::ImageInfoPanel panel(model());
    const QDateTime now(QDate(2025, 6, 7), QTime(8, 9));
    // Saving stamps the text with the clock's time; a fixed one lets the expected text be rebuilt
    // below for the same moment.
    panel.setClock([now] { return now; });
    const QString path = picture(QStringLiteral("Beach 01.png"));
    panel.showState(stateFor(ImageInfoStatus::Picture, path));

    const QString target = dir.filePath(workspace::imageInfoFileName(path));
    ASSERT_TRUE(panel.saveTo(target));
    EXPECT_TRUE(target.endsWith(QStringLiteral("/Beach 01_Info.rtf")));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(readRtfBody(bytes), workspace::imageInfoSavedText(path, panel.reportText(), now));
    // The two files are the picture and the RTF. Hidden files are listed too, since a temporary
    // file may have a name starting with a dot.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() == 2); // no temporary left

    // A folder that is not there: nothing written, a beep and an alert.
    const QString nowhere = dir.filePath(QStringLiteral("missing/Beach 01_Info.rtf"));
    EXPECT_FALSE(panel.saveTo(nowhere));
    EXPECT_FALSE(QFile::exists(nowhere));
    // A count of one also shows that the successful save above did not beep.
    EXPECT_EQ(user().count(FakeUserInteraction::Kind::Beep), 1);
    ASSERT_NE(user().last(FakeUserInteraction::Kind::ModalAlert), nullptr);
    EXPECT_EQ(user().last(FakeUserInteraction::Kind::ModalAlert)->message, QStringLiteral("Error saving image info."));
}

} // namespace
} // namespace vellora::testing
