/*
 * Checks that a caption template and a picture file turn into the expected text, first with
 * composers built directly, then through the controller that keeps composed captions. In the first
 * fixture a private folder tree and a fixed locale shield the results from the machine; a test
 * writes a picture, tags it, composes over a token list and compares strings. The second fixture
 * uses the live settings areas and the default locale, and looks at when changed settings or files
 * reach the next caption. File sizes, volume names and similar texts that vary by machine are
 * computed with the platform functions, the others are literals.
 */
#include "model/CaptionComposer.h"
#include "model/Captions.h"
#include "model/ListDateText.h"
#include "model/TokenNames.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "platform/FileAttributes.h"
#include "platform/VolumeName.h"
#include "support/ModelFixture.h"
#include "support/TaggedPictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace vellora::model;
using vellora::platform::DefaultApplicationFinder;
using vellora::platform::XdgDirectories;
using vellora::testing::PictureSpec;
using vellora::testing::tagPicture;
using vellora::testing::writePdf;
using vellora::testing::writePicture;

namespace {

// Number and date texts depend on the locale, so the expected literals below hold for this one
// alone; German, for example, would write 21,17 where en_US writes 21.17.
const QLocale us(QStringLiteral("en_US"));
// The long date format puts a narrow no-break space (U+202F) before PM, which looks like a plain
// space in an editor. Spelling it by code point keeps the expected text from being broken by a
// retyped blank.
const QString narrowPm = QString(QChar(0x202F)) + QStringLiteral("PM");
// Splitting a caption on this character gives back the token texts, which works as long as no
// token value in the tests contains it.
const QString separator = QStringLiteral("|");

QString token(const QString &name)
{
    // The result is the name wrapped in the token delimiter, the form a template element must have
    // to be replaced. The bare name would be copied into the caption as literal text.
    return tokens::tokenElement(name);
}

// A template of the names as tokens, each followed by the separator.
QStringList separatedTemplate(const QStringList &names)
{
    // Two names A and B give the four elements A, |, B, |. The closing separator means that a
    // split yields one empty piece too many, which the callers drop or ignore.
    QStringList elements;
    for (const QString &name : names)
        elements << token(name) << separator;
    return elements;
}

// The image token names without the filler at index 0.
QStringList imageNames()
{
    // Dropping the filler shifts positions by one: the name at index 26 here, White balance, has
    // token index 27 in the full list.
    return tokens::captionImageTokenNames().mid(1);
}

class CaptionCompositionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp makes the test body be skipped, so no test runs on a
        // half-built tree.
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("xdg/share/applications"))));
        // The finder needs two files to name an application: a desktop entry that carries the
        // display name, and a list that ties image/jpeg to that entry. Both sit in the
        // applications folder under the data directory given below.
        QFile desktop(path(QStringLiteral("xdg/share/applications/viewer.desktop")));
        ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
        desktop.write("[Desktop Entry]\nType=Application\nName=Picture Viewer\nExec=viewer %f\n");
        // Closing flushes the buffered text, so the entry is complete on disk before a finder
        // looks for it.
        desktop.close();
        QFile list(path(QStringLiteral("xdg/share/applications/mimeapps.list")));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("[Default Applications]\nimage/jpeg=viewer.desktop;\n");
        list.close();
        // The config and local data folders are named but not created. With them pointing into the
        // temporary folder, the user's own associations cannot decide which application is found.
        m_xdg.configHome = path(QStringLiteral("xdg/config"));
        m_xdg.configDirs = {path(QStringLiteral("xdg/etc"))};
        m_xdg.dataHome = path(QStringLiteral("xdg/local"));
        m_xdg.dataDirs = {path(QStringLiteral("xdg/share"))};
    }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // A composer over the template with the locale pinned and the test's applications.
    CaptionComposer composer(const QStringList &elements, int units = 0, bool useResolution = false) const
    {
        // The defaults of the helper are unit type 0, which the tests see as points, and no use of
        // the resolution, so a picture of 64 by 48 pixels reads as 64 pt × 48 pt whatever its dpi.
        CaptionSettings settings;
        settings.captionTemplate = elements;
        settings.unitsType = units;
        settings.useResolutionForDimensions = useResolution;
        settings.locale = us;
        // The finder gets the fixture's folders and the same locale, so that the application name
        // comes from viewer.desktop.
        return CaptionComposer(settings, DefaultApplicationFinder(m_xdg, us));
    }

    // The image token texts of the file, through the whole composition.
    QStringList imageTexts(const QString &file)
    {
        // Sequence and page numbers do not matter here, since the template holds image tokens and
        // separators alone; 1 and 1 are placeholders.
        CaptionComposer c = composer(separatedTemplate(imageNames()));
        // Split keeps empty parts by default. A token without a value therefore still takes its
        // place, and the texts stay aligned with imageNames().
        QStringList texts = c.composeCaption(file, 1, 1).split(separator);
        texts.removeLast(); // after the last separator
        return texts;
    }

    // Google Test builds a new fixture object for each test, so every test starts with an empty
    // folder of its own, which is deleted with the fixture.
    QTemporaryDir m_dir;
    XdgDirectories m_xdg;
};

} // namespace

// Gives values to the image tokens in one picture and compares the complete list, so a value that
// lands in the wrong token shows up. Aperture and F number get different values, 4.97 and 5.6, to
// tell the two sources apart.
TEST_F(CaptionCompositionTest, EveryImageTokenOfATaggedPicture)
{
    const QString file = path(QStringLiteral("tagged.jpg"));
    PictureSpec sample;
    // Width, height and dpi are chosen so that the resolution would show if it were applied: at
    // 300 dpi 60 pixels would be 14.4 pt, but the expected text is 60 pt.
    sample.width = 60;
    sample.height = 40;
    sample.dpi = 300;
    ASSERT_TRUE(writePicture(file, sample));
    // Rationals are written as fractions and come out in different forms: 497/100 becomes 4.97 and
    // 50/1 becomes 50.00mm, while the exposure time 1/250 stays a fraction. The two by-lines test
    // that the first one is used, the three keywords that they are joined with a comma and a
    // space.
    ASSERT_TRUE(tagPicture(file, {
                                     {"Exif.Image.Make", {"Nikon"}},
                                     {"Exif.Image.Model", {"Z 8"}},
                                     {"Exif.Image.Software", {"Capture 2.1"}},
                                     {"Exif.Photo.ExposureTime", {"1/250"}},
                                     {"Exif.Photo.FNumber", {"56/10"}},
                                     {"Exif.Photo.ApertureValue", {"497/100"}},
                                     {"Exif.Photo.BrightnessValue", {"61/10"}},
                                     {"Exif.Photo.ISOSpeedRatings", {"400"}},
                                     {"Exif.Photo.FocalLength", {"50/1"}},
                                     {"Exif.Photo.WhiteBalance", {"0"}},
                                     {"Exif.Photo.DateTimeOriginal", {"2022:12:31 23:59:58"}},
                                     {"Exif.GPSInfo.GPSLatitudeRef", {"S"}},
                                     {"Exif.GPSInfo.GPSLatitude", {"33/1 52/1 4/1"}},
                                     {"Exif.GPSInfo.GPSLongitudeRef", {"E"}},
                                     {"Exif.GPSInfo.GPSLongitude", {"151/1 12/1 26/1"}},
                                     {"Iptc.Application2.Keywords", {"harbour", "bridge", "night"}},
                                     {"Iptc.Application2.Caption", {"Fireworks over the harbour"}},
                                     {"Iptc.Application2.Byline", {"Grace Hopper", "Second Author"}},
                                     {"Iptc.Application2.City", {"Sydney"}},
                                     {"Iptc.Application2.ProvinceState", {"NSW"}},
                                     {"Iptc.Application2.CountryName", {"Australia"}},
                                     {"Iptc.Application2.Copyright", {"(c) Grace"}},
                                     {"Iptc.Application2.Headline", {"New Year"}},
                                     {"Iptc.Application2.SpecialInstructions", {"Embargo"}},
                                     {"Iptc.Application2.ObjectName", {"Midnight"}},
                                 }));

    // The order must follow the image token names without the filler, because the comparison goes
    // by index. A token added to that list needs its text inserted here at the same place.
    const QStringList expected{
        QStringLiteral("4.97"),                              // Aperture
        QStringLiteral("Grace Hopper"),                      // Artist: the first by-line
        QStringLiteral("6.1"),                               // Brightness
        QStringLiteral("Nikon"),                             // Camera make
        QStringLiteral("Z 8"),                               // Camera model
        QStringLiteral("Sydney"),                            // City
        QStringLiteral("RGB"),                               // Color model
        QString(),                                           // Color profile: none embedded
        QStringLiteral("(c) Grace"),                         // Copyright
        QStringLiteral("Australia"),                         // Country
        QStringLiteral("Dec 31, 2022, 11:59:58") + narrowPm, // Date time original
        QStringLiteral("Fireworks over the harbour"),        // Description
        QStringLiteral("60 pt × 40 pt"),                     // Dimensions
        QStringLiteral("5.6"),                               // F Number
        QStringLiteral("50.00mm"),                           // Focal length
        QStringLiteral("New Year"),                          // Headline
        QStringLiteral("Embargo"),                           // Instructions
        QStringLiteral("400"),                               // ISO speed
        QStringLiteral("harbour, bridge, night"),            // Keywords
        QStringLiteral("33° 52' 4\" S"),                     // Latitude
        QStringLiteral("151° 12' 26\" E"),                   // Longitude
        QStringLiteral("300 dpi"),                           // Resolution
        QStringLiteral("1/250"),                             // Shutter speed
        QStringLiteral("Capture 2.1"),                       // Software
        QStringLiteral("NSW"),                               // State/Prov.
        QStringLiteral("Midnight"),                          // Title
        QStringLiteral("Auto white balance"),                // White balance
    };
    const QStringList texts = imageTexts(file);
    // The sizes are checked fatally because the loop indexes both lists by the same i; a shorter
    // list of texts would be read past its end.
    ASSERT_EQ(texts.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(texts.at(i), expected.at(i)) << imageNames().at(i).toStdString();
}

// Covers the branches the fully tagged picture does not reach: keywords taken from XMP when there
// are no IPTC ones, north and west, white balance 1 as manual, and the lens make shown as camera
// make when no camera make is tagged.
TEST_F(CaptionCompositionTest, XmpKeywordsAndTheOtherHemispheres)
{
    const QString file = path(QStringLiteral("xmp.jpg"));
    ASSERT_TRUE(writePicture(file));
    ASSERT_TRUE(tagPicture(file, {
                                     {"Xmp.dc.subject", {"alps", "snow"}},
                                     {"Exif.GPSInfo.GPSLatitudeRef", {"N"}},
                                     {"Exif.GPSInfo.GPSLatitude", {"46/1 33/1 29/1"}},
                                     {"Exif.GPSInfo.GPSLongitudeRef", {"W"}},
                                     {"Exif.GPSInfo.GPSLongitude", {"7/1 58/1 59/1"}},
                                     {"Exif.Photo.WhiteBalance", {"1"}},
                                     {"Exif.Photo.LensMake", {"Zeiss"}},
                                 }));
    // The template is a chosen subset, and the whole caption is compared unsplit, so the final
    // separator is part of the expected text.
    CaptionComposer c = composer(separatedTemplate({QStringLiteral("Keywords"), QStringLiteral("Latitude"),
                                                    QStringLiteral("Longitude"), QStringLiteral("White balance"),
                                                    QStringLiteral("Camera make"), QStringLiteral("Resolution")}));
    EXPECT_EQ(c.composeCaption(file, 1, 1),
              QStringLiteral("alps, snow|46° 33' 29\" N|7° 58' 59\" W|Manual white balance|Zeiss|72 dpi|"));
}

// Pictures without tags, a PDF, garbage, a locked file and a missing one must give empty texts for
// metadata tokens and not fail. What can be told from the picture itself, such as its size, is
// still expected.
TEST_F(CaptionCompositionTest, FilesWithoutReadableMetadata)
{
    const QString plain = path(QStringLiteral("plain.jpg"));
    ASSERT_TRUE(writePicture(plain));
    const QString pdf = path(QStringLiteral("page.pdf"));
    ASSERT_TRUE(writePdf(pdf, 200, 100));
    const QString garbage = path(QStringLiteral("garbage.jpg"));
    {
        // The inner block closes the file at its end, so the garbage is flushed to disk before it
        // is read as a picture.
        QFile out(garbage);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("this is not a picture at all");
    }
    const QString unreadable = path(QStringLiteral("locked.jpg"));
    ASSERT_TRUE(QFile::copy(plain, unreadable));
    // The copy is made first and locked afterwards. It holds a valid picture, so its empty texts
    // come from the missing read permission and not from bad content.
    QFile::setPermissions(unreadable, QFileDevice::Permissions());
    const QString missing = path(QStringLiteral("missing.jpg"));

    // Values of the picture itself, not its metadata.
    const QStringList ownValues{QStringLiteral("Color model"), QStringLiteral("Dimensions"),
                                QStringLiteral("Resolution")};
    struct Case
    {
        QString file;
        QStringList own; // the texts of ownValues, in their order
    };
    // The PDF has a size and a resolution but no color model, so its first text is empty. The last
    // three files cannot be read as pictures and lose these values too.
    const Case cases[] = {
        {plain, {QStringLiteral("RGB"), QStringLiteral("64 pt × 48 pt"), QStringLiteral("72 dpi")}},
        {pdf, {QString(), QStringLiteral("200 pt × 100 pt"), QStringLiteral("72 dpi")}},
        {garbage, {QString(), QString(), QString()}},
        {unreadable, {QString(), QString(), QString()}},
        {missing, {QString(), QString(), QString()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Removing the permissions does not stop a privileged user such as root. Opening the file
        // is the real test of whether the case can be run; if it opens, the case is skipped.
        if (c.file == unreadable && QFile(unreadable).open(QIODevice::ReadOnly))
            continue; // running with rights that read anything
        const QStringList texts = imageTexts(c.file);
        ASSERT_EQ(texts.size(), imageNames().size());
        for (qsizetype i = 0; i < texts.size(); ++i) {
            // Gives -1 for a metadata token, whose text must then be empty, and otherwise the
            // position in own. Dimensions, for example, has index 1, which for the plain picture
            // selects 64 pt × 48 pt.
            const qsizetype own = ownValues.indexOf(imageNames().at(i));
            EXPECT_EQ(texts.at(i), own >= 0 ? c.own.at(own) : QString()) << imageNames().at(i).toStdString();
        }
    }
    // Gives the owner access back before the fixture removes its folder.
    QFile::setPermissions(unreadable, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Goes through the file tokens for an existing file and then for a missing one in the same folder.
// The name beach.day.jpg has two dots, to show that the name without extension loses the last part
// alone.
TEST_F(CaptionCompositionTest, EveryFileToken)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Holiday 2024"))));
    const QString file = path(QStringLiteral("Holiday 2024/beach.day.jpg"));
    ASSERT_TRUE(writePicture(file));
    {
        // Setting a file time needs an open file. ReadWrite keeps the content, whereas WriteOnly
        // by itself would cut the picture to zero bytes.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), QFileDevice::FileModificationTime));
    }
    // The kind text comes from the MIME database and may be translated, so it is looked up rather
    // than written out.
    const QString jpegKind = QMimeDatabase().mimeTypeForName(QStringLiteral("image/jpeg")).comment();

    const QStringList names = tokens::captionFileTokenNames().mid(1);
    CaptionComposer c = composer(separatedTemplate(names));
    QStringList texts = c.composeCaption(file, 1, 1).split(separator);
    texts.removeLast();
    // The order is that of the file token names without the filler. The modification time set
    // above, 14:07:09 on 5 March 2024, reads 3/5/24 2:07 PM: the list format drops the seconds.
    const QStringList expected{
        QStringLiteral("Picture Viewer"),
        formattedDateForList(vellora::platform::fileCreationDate(file), us),
        QStringLiteral("3/5/24 2:07 PM"),
        QStringLiteral("Holiday 2024"),
        jpegKind,
        QStringLiteral("beach.day.jpg"),
        QStringLiteral("beach.day"),
        file,
        vellora::platform::stringFromFileSize(QFileInfo(file).size()),
        vellora::platform::volumeNameForPath(file),
    };
    ASSERT_EQ(texts.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(texts.at(i), expected.at(i)) << names.at(i).toStdString();
    // Creation date and size were compared with the output of the same functions, so two empty
    // strings would have matched. These checks make sure there was a text at all.
    EXPECT_FALSE(texts.at(1).isEmpty());
    EXPECT_FALSE(texts.at(8).isEmpty());

    // A missing file still has its names, its type by extension and a creation date
    // of now; no application opens it.
    const QString missing = path(QStringLiteral("Holiday 2024/gone.jpg"));
    // The creation date of a missing file falls back to the current time, which may move on to the
    // next minute while the caption is composed. Taking the text before and after leaves room for
    // that one step.
    const QString before = formattedDateForList(QDateTime::currentDateTime(), us);
    texts = c.composeCaption(missing, 1, 1).split(separator);
    const QString after = formattedDateForList(QDateTime::currentDateTime(), us);
    // The empty piece after the last separator is still in texts here; it does no harm, as the
    // checks use fixed indexes up to 9.
    EXPECT_EQ(texts.at(0), QString());
    EXPECT_TRUE(texts.at(1) == before || texts.at(1) == after) << texts.at(1).toStdString();
    EXPECT_EQ(texts.at(3), QStringLiteral("Holiday 2024"));
    EXPECT_EQ(texts.at(4), jpegKind);
    EXPECT_EQ(texts.at(6), QStringLiteral("gone"));
    EXPECT_EQ(texts.at(8), QStringLiteral("-")); // no size
    // The volume of a missing file is that of the folder it would be in.
    EXPECT_EQ(texts.at(9), vellora::platform::volumeNameForPath(path(QStringLiteral("Holiday 2024"))));
}

// The cut is at the last dot, so a.tar.gz keeps a.tar. A leading dot does not start an extension,
// which leaves .profile whole, and a dot at the end is dropped with its empty extension.
TEST_F(CaptionCompositionTest, FileNamesWithoutExtension)
{
    const std::pair<const char *, const char *> cases[] = {
        {"beach.jpg", "beach"}, {"a.tar.gz", "a.tar"}, {".profile", ".profile"},
        {"README", "README"},   {"photo.", "photo"},   {"", ""},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(fileNameWithoutExtension(QString::fromLatin1(name)), QString::fromLatin1(expected)) << name;
}

// Composes small templates with sequence number 12 and page number 3, two different values so that
// swapped arguments would show in 12/3.
TEST_F(CaptionCompositionTest, PageAndCharacterTokensAndLiterals)
{
    const QString file = path(QStringLiteral("p.jpg"));
    ASSERT_TRUE(writePicture(file));
    const QChar fs = tokens::tokenDelimiter;
    struct Case
    {
        QStringList elements;
        QString expected;
    };
    // Space and double space add up to the three blanks at the start of the second text, and
    // Return yields \r, not \n. The bold and italic tokens become single marker characters around
    // the text, U+2286 and U+2287 for bold, U+228A and U+228B for italic.
    const Case cases[] = {
        {{token(QStringLiteral("Sequence #")), QStringLiteral("/"), token(QStringLiteral("Page #"))},
         QStringLiteral("12/3")},
        {{token(QStringLiteral("Space")), token(QStringLiteral("Double space")), token(QStringLiteral("En space")),
          token(QStringLiteral("Em space")), token(QStringLiteral("En dash")), token(QStringLiteral("Em dash")),
          token(QStringLiteral("Return ¶")), token(QStringLiteral("Right ind tab ➔"))},
         QStringLiteral("   \u2002\u2003\u2013\u2014\r\t")},
        {{token(QStringLiteral("<b>")), QStringLiteral("bold"), token(QStringLiteral("</b>")),
          token(QStringLiteral("<i>")), QStringLiteral("italic"), token(QStringLiteral("</i>"))},
         QStringLiteral("\u2286bold\u2287\u228Aitalic\u228B")},
        // Fillers and unknown names yield nothing; a half-wrapped element is literal text.
        {{QStringLiteral("a"), token(tokens::filler), token(QStringLiteral("No such token")), QString(fs),
          QStringLiteral("b")},
         QStringLiteral("ab")},
        {{fs + QStringLiteral("File name"), QStringLiteral("File name") + fs, QStringLiteral("File name")},
         fs + QStringLiteral("File name") + QStringLiteral("File name") + fs + QStringLiteral("File name")},
        // The default template: name, return, kind.
        {{token(QStringLiteral("File name")), token(QStringLiteral("Return ¶")), token(QStringLiteral("File kind"))},
         QStringLiteral("p.jpg\r") + vellora::platform::fileKind(file)},
    };
    for (const Case &c : cases) {
        // The local variable has the same name as the fixture's method and hides it from its own
        // initializer on, so the call has to go through this->.
        CaptionComposer composer = this->composer(c.elements);
        EXPECT_EQ(composer.composeCaption(file, 12, 3), c.expected) << c.elements.join(QLatin1Char('+')).toStdString();
    }
}

// The loaded properties serve as a witness: they are filled once from a real picture, and they
// must still be readable after captions for an empty path or a missing file, which a read would
// have replaced.
TEST_F(CaptionCompositionTest, EmptyTemplateOrPathReadsNothing)
{
    const QString file = path(QStringLiteral("p.jpg"));
    ASSERT_TRUE(writePicture(file));
    CaptionComposer c = composer({token(QStringLiteral("City"))});
    EXPECT_EQ(c.composeCaption(file, 1, 1), QString());
    // The later checks prove something only if the properties were readable to begin with, so this
    // one is fatal.
    ASSERT_TRUE(c.imageProperties().readable);

    // The properties of the previous picture stay: no file was read.
    const QString empty = c.composeCaption(QString(), 1, 1);
    // A null QString compares equal to an empty one, so EXPECT_EQ could not tell them apart. The
    // two checks together demand an empty string that is not null.
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(c.imageProperties().readable);

    // Default settings hold an empty template. Changing the settings leaves the properties already
    // loaded in place.
    c.setSettings({});
    const QString none = c.composeCaption(path(QStringLiteral("missing.jpg")), 1, 1);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(none.isNull());
    EXPECT_TRUE(c.imageProperties().readable);

    // Nor does a template without image tokens.
    c.setSettings(composer({QStringLiteral("text"), token(QStringLiteral("File name"))}).settings());
    // The file name is taken from the path, so it comes out even though missing.jpg does not
    // exist.
    EXPECT_EQ(c.composeCaption(path(QStringLiteral("missing.jpg")), 1, 1), QStringLiteral("textmissing.jpg"));
    EXPECT_TRUE(c.imageProperties().readable);
}

// Counts how often the picture is really read when two composers share one cache: not at all
// without an image token, and once for both captions with one or more of them.
TEST_F(CaptionCompositionTest, MetadataIsReadOnlyForImageTokensAndOncePerPicture)
{
    const QString file = path(QStringLiteral("p.jpg"));
    ASSERT_TRUE(writePicture(file));
    ASSERT_TRUE(tagPicture(file, {{"Iptc.Application2.City", {"Oslo"}}}));
    const QChar fs = tokens::tokenDelimiter;
    struct Case
    {
        QStringList elements;
        QString expected;
        int reads; // after composing the caption twice
    };
    // In the second case sequence 7 and page 3 follow the hyphen, which gives p-73 and the dash.
    // The filler and the unknown name add nothing, and City with a delimiter on one side stays
    // literal, so it does not count as an image token. In the last case two image tokens still
    // share one read.
    const Case cases[] = {
        // The default template, and every other kind of element but image tokens.
        {{token(QStringLiteral("File name")), token(QStringLiteral("Return ¶")), token(QStringLiteral("File kind"))},
         QStringLiteral("p.jpg\r") + vellora::platform::fileKind(file),
         0},
        {{token(QStringLiteral("File name (no ext)")), QStringLiteral("-"), token(QStringLiteral("Sequence #")),
          token(QStringLiteral("Page #")), token(QStringLiteral("Em dash")), token(tokens::filler),
          token(QStringLiteral("No such token")), fs + QStringLiteral("City")},
         QStringLiteral("p-73") + QChar(0x2014) + fs + QStringLiteral("City"),
         0},
        {{token(QStringLiteral("File size"))}, vellora::platform::stringFromFileSize(QFileInfo(file).size()), 0},
        // One image token among others: read once for both captions.
        {{token(QStringLiteral("File name")), QStringLiteral(" "), token(QStringLiteral("City"))},
         QStringLiteral("p.jpg Oslo"),
         1},
        {{token(QStringLiteral("Dimensions")), QStringLiteral(", "), token(QStringLiteral("City"))},
         QStringLiteral("64 pt × 48 pt, Oslo"),
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.elements.join(QLatin1Char('+')).toStdString());
        // Declared before the cache because the cache's reader holds a reference to it; it is
        // therefore destroyed after the cache.
        int reads = 0;
        // The reader counts a call and then does the real read, so the captions hold true values.
        // A new cache for each case keeps reads of earlier cases from hiding one that is due.
        vellora::platform::ImagePropertiesCache cache(vellora::platform::ImagePropertiesCache::kDefaultByteBudget,
                                                      [&reads](const QString &p) {
                                                          ++reads;
                                                          return vellora::platform::readImageProperties(p);
                                                      });
        // The helper's composer is used just for its settings; the composers under test also need
        // the counting cache.
        CaptionSettings settings = composer(c.elements).settings();
        CaptionComposer first(settings, DefaultApplicationFinder(m_xdg, us), cache);
        EXPECT_EQ(first.composeCaption(file, 7, 3), c.expected);
        // The composer must know from the template alone whether metadata is needed, and its
        // answer has to agree with the reads that took place.
        EXPECT_EQ(first.templateNeedsImageProperties(), c.reads > 0);
        // A second composer has no properties of its own yet, so a count that stays at 1 shows
        // that it got them from the cache.
        CaptionComposer second(settings, DefaultApplicationFinder(m_xdg, us), cache);
        EXPECT_EQ(second.composeCaption(file, 7, 3), c.expected);
        EXPECT_EQ(reads, c.reads);
    }
}

// Token texts that look like tokens must pass through unchanged. If the joined caption were
// searched again, the file name would turn into 9 and the Sequence # in the description into 7.
TEST_F(CaptionCompositionTest, TokenTextIsNeverExpandedAgain)
{
    const QChar fs = tokens::tokenDelimiter;
    // A file whose name without extension reads as a token, and a description that
    // holds token names.
    const QString file = path(fs + QStringLiteral("Page #") + fs + QStringLiteral(".jpg"));
    ASSERT_TRUE(writePicture(file));
    // (Metadata texts come trimmed, figure spaces included: the tokens stand inside.)
    const QString description = QStringLiteral("see ") + fs + QStringLiteral("Sequence #") + fs + QStringLiteral(" ")
                                + fs + QStringLiteral("File path") + fs + QStringLiteral(" here");
    ASSERT_TRUE(tagPicture(file, {{"Iptc.Application2.Caption", {description.toStdString()}}}));

    // One text comes from the path and one from the metadata, so both ways into the caption are
    // covered.
    CaptionComposer c = composer(
        {token(QStringLiteral("File name (no ext)")), QStringLiteral(":"), token(QStringLiteral("Description"))});
    EXPECT_EQ(c.composeCaption(file, 7, 9), fs + QStringLiteral("Page #") + fs + QStringLiteral(":") + description);
}

// Builds settings from the stored maps, including a damaged template, and then composes with them
// to show that unit and resolution have an effect.
TEST_F(CaptionCompositionTest, SettingsFromTheAreas)
{
    const QVariantMap captions{
        {keys::captions::formattedCaption, QVariantList{token(QStringLiteral("Dimensions")), 42, QStringLiteral("!")}}};
    const QVariantMap preferences{{keys::preferences::unitsType, 2},
                                  {keys::preferences::useResolutionForDimensions, true}};
    const CaptionSettings settings = CaptionSettings::fromAreas(captions, preferences, us);
    // The number a damaged document holds is left out.
    EXPECT_EQ(settings.captionTemplate, (QStringList{token(QStringLiteral("Dimensions")), QStringLiteral("!")}));
    // Unit type 2 gives inches. With the resolution in use, 600 pixels at 60 dpi are 10 in and 400
    // are 6.67 in; without it, 72 per inch would give 8.33 in for the width.
    EXPECT_EQ(settings.unitsType, 2);
    EXPECT_TRUE(settings.useResolutionForDimensions);

    const QString file = path(QStringLiteral("big.jpg"));
    PictureSpec sample;
    sample.width = 600;
    sample.height = 400;
    sample.dpi = 60;
    ASSERT_TRUE(writePicture(file, sample));
    CaptionComposer c(settings);
    EXPECT_EQ(c.composeCaption(file, 1, 1), QStringLiteral("10 in × 6.67 in!"));

    // Not a list at all: no template.
    EXPECT_TRUE(CaptionSettings::fromAreas({{keys::captions::formattedCaption, QStringLiteral("x")}}, preferences)
                    .captionTemplate.isEmpty());
}

// Two threads compose captions for the same picture at the same time, each with a composer of its
// own.
TEST_F(CaptionCompositionTest, ComposersOnTwoThreads)
{
    const QString file = path(QStringLiteral("shared.jpg"));
    ASSERT_TRUE(writePicture(file));
    ASSERT_TRUE(tagPicture(file, {{"Iptc.Application2.City", {"Oslo"}}}));
    const QStringList elements{token(QStringLiteral("City")), token(QStringLiteral("Sequence #")),
                               token(QStringLiteral("File name"))};
    // Each thread writes its own slot and the main thread reads them after both joins, so no lock
    // is needed.
    QString results[2];
    // The composer is made inside the thread and not shared. The sequence number runs from 0 to 49
    // and the last caption is kept, hence Oslo49shared.jpg.
    auto work = [&](int slot) {
        CaptionComposer c = composer(elements);
        QString last;
        for (int i = 0; i < 50; ++i)
            last = c.composeCaption(file, i, 1);
        results[slot] = last;
    };
    // Results are compared after the joins, on the main thread; the workers make no assertions.
    std::thread first(work, 0);
    std::thread second(work, 1);
    first.join();
    second.join();
    EXPECT_EQ(results[0], QStringLiteral("Oslo49shared.jpg"));
    EXPECT_EQ(results[1], results[0]);
}

// The controller composes from the live areas.
class CaptionsControllerTest : public vellora::testing::ModelTest
{
protected:
    // The controller is given no locale and follows the default one, so the default is set for the
    // expected texts to hold.
    void SetUp() override
    {
        ModelTest::SetUp();
        QLocale::setDefault(us);
    }
    void TearDown() override
    {
        // Runs after a failed test too, so a locale changed halfway through, like the German one
        // below, does not leak into the next test.
        QLocale::setDefault(m_defaultLocale);
        ModelTest::TearDown();
    }

private:
    // A default-constructed QLocale takes the default in force at that moment. The member is built
    // with the fixture, before SetUp changes the default, and so holds the value to restore.
    QLocale m_defaultLocale;
};

TEST_F(CaptionsControllerTest, ComposesFromTheCurrentSettings)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("beach.jpg"));
    PictureSpec sample;
    sample.width = 600;
    sample.height = 400;
    sample.dpi = 60;
    ASSERT_TRUE(writePicture(file, sample));

    // The default template: name, return, kind.
    EXPECT_EQ(captions().composeCaption(file, 1, 1), QStringLiteral("beach.jpg\r") + vellora::platform::fileKind(file));
    // The default template has no image token, so composing it leaves the properties unloaded.
    EXPECT_FALSE(captions().imageProperties().readable) << "no metadata needed";

    // The numbers 12 and 3 appear as 3-12, because this template puts the page before the sequence
    // number.
    captions().setGlobal(QVariantList{token(QStringLiteral("Page #")), QStringLiteral("-"),
                                      token(QStringLiteral("Sequence #")), QStringLiteral(" "),
                                      token(QStringLiteral("Dimensions"))},
                         keys::captions::formattedCaption);
    preferences().setGlobal(3, keys::preferences::unitsType);
    preferences().setGlobal(false, keys::preferences::useResolutionForDimensions);
    // Unit type 3 gives centimetres. As the resolution is not used, 600 pixels count as 72 per
    // inch: 600 / 72 × 2.54 is 21.17, although the file says 60 dpi.
    EXPECT_EQ(composeCaptionForPicture(file, 12, 3), QStringLiteral("3-12 21.17 cm × 14.11 cm"));
    // The settings are kept between captions: a change of the preferences or of the
    // locale alone is read by the next one.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Neither the template nor the file has changed; the decimal commas show that the new default
    // locale reached the kept settings.
    EXPECT_EQ(composeCaptionForPicture(file, 12, 3), QStringLiteral("3-12 21,17 cm × 14,11 cm"));
    QLocale::setDefault(us);
    preferences().setGlobal(5, keys::preferences::unitsType);
    EXPECT_EQ(composeCaptionForPicture(file, 12, 3), QStringLiteral("3-12 600 px × 400 px"));
    // Goes back to centimetres so that the switch to pixels further down is a real change, seen by
    // a string that formats properties loaded earlier.
    preferences().setGlobal(3, keys::preferences::unitsType);

    // The information report's strings read the properties loaded last.
    captions().loadImageEXIFDictionary(file);
    EXPECT_EQ(captionsResolutionString(), QStringLiteral("60 dpi"));
    EXPECT_EQ(captionsColorSpaceString(), QStringLiteral("RGB"));
    preferences().setGlobal(5, keys::preferences::unitsType);
    EXPECT_EQ(captionsFormattedDimensionsString(), QStringLiteral("600 px × 400 px"));
    // Loading a missing file replaces the properties of the previous one, so the dimensions become
    // empty and do not linger.
    captions().loadImageEXIFDictionary(dir.filePath(QStringLiteral("missing.jpg")));
    EXPECT_EQ(captionsFormattedDimensionsString(), QString());

    // A snapshot keeps the settings it was taken with.
    CaptionComposer snapshot = captions().captionComposerSnapshot();
    captions().setGlobal(QVariantList{QStringLiteral("changed")}, keys::captions::formattedCaption);
    EXPECT_TRUE(snapshot.composeCaption(file, 12, 3).startsWith(QStringLiteral("3-12 ")));

    // The indexes count the filler as 0, so the tenth file token, Volume, is 10 and the last of
    // the 27 image tokens is 27. A token of another group is not found and gives -1.
    EXPECT_EQ(Captions::getFileTokenIndex(token(QStringLiteral("Volume"))), 10);
    EXPECT_EQ(Captions::getImageTokenIndex(token(QStringLiteral("White balance"))), 27);
    EXPECT_EQ(Captions::getPageTokenIndex(token(QStringLiteral("Page #"))), 2);
    EXPECT_EQ(Captions::getCharacterTokenIndex(token(QStringLiteral("</i>"))), 14);
    EXPECT_EQ(Captions::getImageTokenIndex(token(QStringLiteral("Volume"))), -1);
}

// A caption is composed once and kept; whatever changes on disk under it is seen by the
// next one, which then reads as a composition afresh.
TEST_F(CaptionsControllerTest, KeptCaptionsFollowTheirFilesOnDisk)
{
    // File size, file kind and dimensions are used because edits on disk show in them. Unit type 5
    // gives pixels, so the width passed to write can be read straight from the caption.
    captions().setGlobal(QVariantList{token(QStringLiteral("File size")), separator, token(QStringLiteral("File kind")),
                                      separator, token(QStringLiteral("Dimensions"))},
                         keys::captions::formattedCaption);
    preferences().setGlobal(5, keys::preferences::unitsType);
    const auto write = [](const QString &path, int width) {
        PictureSpec sample;
        sample.width = width;
        sample.height = 40;
        return writePicture(path, sample);
    };
    using Edit = std::function<bool(const QString &folder, const QString &picture)>;
    // An edit returns whether it worked, and changes tells whether the caption must differ
    // afterwards. The last case is the counterpart: the folder changes but the picture does not,
    // so the kept caption has to stand.
    const struct
    {
        const char *name;
        Edit edit;
        bool changes;
    } cases[] = {
        {"the picture rewritten", [&](const QString &, const QString &picture) { return write(picture, 300); }, true},
        {"the picture removed", [](const QString &, const QString &picture) { return QFile::remove(picture); }, true},
        {"another picture renamed over it",
         [&](const QString &folder, const QString &picture) {
             // QFile::rename refuses to overwrite an existing file, so the old picture is removed
             // before the other one takes its name.
             const QString other = folder + QStringLiteral("/other.png");
             return write(other, 90) && QFile::remove(picture) && QFile::rename(other, picture);
         },
         true},
        {"its folder renamed",
         [](const QString &folder, const QString &) {
             return QDir().rename(folder, folder + QStringLiteral("-moved"));
         },
         true},
        {"another file of its folder written",
         [&](const QString &folder, const QString &) { return write(folder + QStringLiteral("/else.jpg"), 70); },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps the path unseen by the controller and free of the
        // earlier edits.
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("pictures"));
        const QString picture = folder + QStringLiteral("/beach.jpg");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(write(picture, 120));
        const QString first = captions().composeCaption(picture, 1, 1);
        EXPECT_EQ(first, QStringLiteral("%1|JPEG image|120 px × 40 px")
                             .arg(vellora::platform::stringFromFileSize(QFileInfo(picture).size())));
        // Taken after the first caption, so that a later difference can be put down to the edit
        // alone.
        const quint64 generation = captions().captionGeneration();

        ASSERT_TRUE(c.edit(folder, picture));
        // A snapshot composes from the files as they are now and serves as the reference. It is
        // first compared with the old text, to show that the edit has the effect the case claims,
        // and then with what the controller returns.
        const QString fresh = captions().captionComposerSnapshot().composeCaption(picture, 1, 1);
        EXPECT_EQ(fresh != first, c.changes);
        EXPECT_EQ(captions().composeCaption(picture, 1, 1), fresh);
        // The generation must move when a caption became outdated and stay put otherwise, since a
        // needless step would tell users of the number that captions differ when they do not.
        EXPECT_EQ(captions().captionGeneration() != generation, c.changes);
    }

    // A picture whose folder does not exist yet is seen when it appears.
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("later/beach.jpg"));
    // A missing file has no size, shown as a hyphen, and no dimensions, but its kind is still
    // known from the extension.
    EXPECT_EQ(captions().composeCaption(picture, 1, 1), QStringLiteral("-|JPEG image|"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("later"))));
    ASSERT_TRUE(write(picture, 50));
    EXPECT_EQ(captions().composeCaption(picture, 1, 1),
              captions().captionComposerSnapshot().composeCaption(picture, 1, 1));
    // The comparison above would also pass if both sides were wrong in the same way, so the new
    // width is checked as a literal.
    EXPECT_TRUE(captions().composeCaption(picture, 1, 1).endsWith(QStringLiteral("|50 px × 40 px")));
}

// A flow's run reads what changed on disk once, at its start: its captions take the
// files as they were then, and the change is seen once the run is over.
TEST_F(CaptionsControllerTest, ARunReadsChangesOnDiskAtItsStart)
{
    // Dimensions in pixels make the width of the file visible in the caption: 120, 300 and 80 mark
    // the three states of the picture.
    captions().setGlobal(QVariantList{token(QStringLiteral("Dimensions"))}, keys::captions::formattedCaption);
    preferences().setGlobal(5, keys::preferences::unitsType);
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("beach.jpg"));
    const auto write = [&](int width) {
        PictureSpec sample;
        sample.width = width;
        sample.height = 40;
        return writePicture(picture, sample);
    };
    ASSERT_TRUE(write(120));

    // Begin returns the generation that the run's captions belong to; a caller can compare it with
    // that of an earlier run. Each begin here is matched by an end.
    const quint64 generation = captions().beginCaptionRun();
    EXPECT_EQ(captions().composeCaption(picture, 1, 1), QStringLiteral("120 px × 40 px"));
    // The picture is rewritten in the middle of the run, and the same caption must still show 120
    // px.
    ASSERT_TRUE(write(300));
    EXPECT_EQ(captions().composeCaption(picture, 1, 1), QStringLiteral("120 px × 40 px"));
    captions().endCaptionRun();
    // Outside a run the disk is looked at again, so the width written during the run appears
    // without a further call.
    EXPECT_EQ(captions().composeCaption(picture, 1, 1), QStringLiteral("300 px × 40 px"));

    // The next run knows its captions may differ.
    const quint64 next = captions().beginCaptionRun();
    EXPECT_NE(next, generation);
    captions().endCaptionRun();
    // Written between two runs with no caption composed in between, so begin itself has to notice
    // the change and return a new generation.
    ASSERT_TRUE(write(80));
    EXPECT_NE(captions().beginCaptionRun(), next);
    EXPECT_EQ(captions().composeCaption(picture, 1, 1), QStringLiteral("80 px × 40 px"));
    captions().endCaptionRun();
}
