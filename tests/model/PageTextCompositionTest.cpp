/*
 * Checks how header, footer and watermark templates become text. A template is a list of literal
 * strings and delimited tokens; the composer joins them for one page number, taking dates from a
 * given locale and clock and folder or volume names from the first picture that counts on that
 * page. The first fixture builds a document map and page list by hand and passes both to a
 * composer, while the second goes through the live controllers. Both also check that a composer
 * keeps the values it was built with when its sources change later.
 */
#include "model/PageModel.h"
#include "model/PageTextComposer.h"
#include "model/TokenNames.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/PageKeys.h"
#include "platform/VolumeName.h"
#include "support/ModelFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <thread>

using namespace vellora::model;
namespace d = vellora::model::keys::document;
namespace item = vellora::model::keys::pageItem;

namespace {

const QLocale us(QStringLiteral("en_US"));
// The expected times have a narrow no-break space (U+202F) before PM, as the locale data formats
// it; a plain space would not compare equal.
const QString narrowPm = QString(QChar(0x202F)) + QStringLiteral("PM");
// An afternoon time and a one-digit day and month make the formats tell apart: 14:07 must read
// 2:07 PM, and the short date 3/5/24.
const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone::utc());

QString token(const QString &name)
{
    return tokens::tokenElement(name);
}

// Fixes the locale and replaces the clock with a function that returns the same moment on each
// call, so the expected strings depend neither on the machine's settings nor on the day of the
// run.
PageTextEnvironment pinned()
{
    return {us, [] { return moment; }};
}

struct Cell
{
    int row, column;
    ItemType type;
    QString path;
};

// Starts from a regular page and puts one entry per listed cell under its row and column key. The
// item type is stored as a plain int. Rows and columns are not checked against a grid, which lets
// a test place a picture outside it.
QVariantMap pageWith(const QList<Cell> &cells)
{
    QVariantMap page = makeRegularPageInfo();
    for (const Cell &cell : cells) {
        QVariantMap entry = newPageItem();
        entry.insert(item::itemType, int(cell.type));
        entry.insert(item::pictureFilePath, cell.path);
        page.insert(pageItemKey(cell.row, cell.column), entry);
    }
    return page;
}

class PageTextCompositionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Alpine"))));
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Beach"))));
        m_alpine = path(QStringLiteral("Alpine/a.jpg"));
        m_beach = path(QStringLiteral("Beach/b.jpg"));
        // The files are empty but have to exist, since the volume lookup fails for a picture that
        // is gone.
        for (const QString &file : {m_alpine, m_beach}) {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        }
        // Page 1: a skipped cell first (its path does not count), then a picture.
        // Page 2: an embedded picture in the second row. Page 3: no picture at all.
        // Page 4: a picture only outside the 2 × 2 grid.
        m_pages = {
            pageWith({{0, 0, ItemType::Skipped, m_beach},
                      {0, 1, ItemType::AutoFlowPicture, m_alpine},
                      {1, 0, ItemType::AutoFlowPicture, m_beach}}),
            pageWith({{0, 0, ItemType::EmptyAutoFlow, QString()}, {1, 1, ItemType::Embedded, m_beach}}),
            pageWith({{0, 0, ItemType::EmptyAutoFlow, QString()}, {0, 1, ItemType::CoveredBySpan, m_alpine}}),
            pageWith({{0, 2, ItemType::AutoFlowPicture, m_alpine}}),
        };
        m_document = {{d::rowCount, 2}, {d::columnCount, 2}};
    }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // Works on a copy of the document, so that no template or format leaks from one case into the
    // next. The page is counted from 1: page 1 is the first entry of m_pages. Both formats default
    // to 0.
    QString compose(PageTextKind kind, const QStringList &elements, qint64 page, int dateFormat = 0, int pageFormat = 0)
    {
        QVariantMap document = m_document;
        // The three lookups pick the template, date and page format keys of the same kind; any
        // kind other than header or footer falls to the watermark keys.
        const QString templateKey = kind == PageTextKind::Header   ? d::headersCaption
                                    : kind == PageTextKind::Footer ? d::footersCaption
                                                                   : d::watermarkCaption;
        const QString dateKey = kind == PageTextKind::Header   ? d::headersDateFormat
                                : kind == PageTextKind::Footer ? d::footersDateFormat
                                                               : d::watermarkDateFormat;
        const QString pageKey = kind == PageTextKind::Header   ? d::headersPageFormat
                                : kind == PageTextKind::Footer ? d::footersPageFormat
                                                               : d::watermarkPageFormat;
        // The elements are stored as a list of variants, the same shape the other tests put into
        // the document.
        QVariantList stored;
        for (const QString &element : elements)
            stored.append(element);
        document.insert(templateKey, stored);
        document.insert(dateKey, dateFormat);
        document.insert(pageKey, pageFormat);
        return PageTextComposer(document, m_pages, pinned()).compose(kind, page);
    }

    QTemporaryDir m_dir;
    QString m_alpine;
    QString m_beach;
    QVariantList m_pages;
    QVariantMap m_document;
};

} // namespace

TEST_F(PageTextCompositionTest, TokensFormatsAndPlaceholders)
{
    const QString date = token(QStringLiteral("Date & Time"));
    const QString number = token(QStringLiteral("Page Number"));
    const QString folder = token(QStringLiteral("Folder Name"));
    const QString folderPath = token(QStringLiteral("Folder Path"));
    const QString volume = token(QStringLiteral("Volume"));
    struct Case
    {
        QStringList elements;
        qint64 page;
        // Page formats: 0 is decimal, 1 and 2 are lower and upper case letters, 3 and 4 lower and
        // upper case Roman. Of the date formats used here, 0 is the long date, 2 the medium, 3 the
        // short, 6 the medium date with time and 7 the year. A number outside the known formats,
        // such as page format 9 or date format 8, gives empty text.
        int dateFormat, pageFormat;
        QString expected;
    };
    // Letters count without a zero: 28 = 26 + 2 gives "ab", and since one and two letters cover 26
    // + 676 = 702 pages, 703 is "AAA". Page 0 has no letter or Roman form and gives empty text,
    // but decimal prints "0". Style tokens become single marker characters, and the return and tab
    // tokens become \r and \t. Folder and volume tokens fall back to a bracketed placeholder when
    // the page has no picture that counts.
    const Case cases[] = {
        {{}, 1, 0, 0, QString()},
        {{QStringLiteral("Page "), number}, 0, 0, 0, QStringLiteral("Page 0")},
        {{number}, 28, 0, 1, QStringLiteral("ab")},
        {{number}, 0, 0, 1, QString()},
        {{number}, 0, 0, 3, QString()},
        {{number}, 1994, 0, 4, QStringLiteral("MCMXCIV")},
        {{number}, 703, 0, 2, QStringLiteral("AAA")},
        {{number}, 5, 0, 9, QString()},
        {{number, QStringLiteral(" of "), folder}, 2, 0, 1, QStringLiteral("b of Beach")},
        {{number, QStringLiteral("–"), number}, 4, 0, 3, QStringLiteral("iv–iv")},
        {{date}, 1, 0, 0, QStringLiteral("Tuesday, March 5, 2024")},
        {{date}, 1, 3, 0, QStringLiteral("3/5/24")},
        {{date}, 1, 6, 0, QStringLiteral("Mar 5, 2024, 2:07") + narrowPm},
        {{date}, 1, 7, 0, QStringLiteral("2024")},
        {{date}, 1, 8, 0, QString()},
        {{token(QStringLiteral("<b>")), date, token(QStringLiteral("</b>"))},
         1,
         2,
         0,
         QStringLiteral("\u2286Mar 5, 2024\u2287")},
        {{token(QStringLiteral("<i>")), QStringLiteral("x"), token(QStringLiteral("</i>")),
          token(QStringLiteral("Return ¶")), token(QStringLiteral("Right ind tab ➔"))},
         1,
         0,
         0,
         QStringLiteral("\u228Ax\u228B\r\t")},
        {{folder, QStringLiteral("|"), folderPath},
         1,
         0,
         0,
         QStringLiteral("Alpine|") + path(QStringLiteral("Alpine"))},
        {{folder, QStringLiteral("|"), folderPath}, 2, 0, 0, QStringLiteral("Beach|") + path(QStringLiteral("Beach"))},
        {{folder, folderPath, volume}, 3, 0, 0, QStringLiteral("[Folder][Folder Path][Volume]")},
        {{folder, folderPath, volume}, 4, 0, 0, QStringLiteral("[Folder][Folder Path][Volume]")},
        {{folder}, 5, 0, 0, QStringLiteral("[Folder]")}, // no such page
        {{folder}, 0, 0, 0, QStringLiteral("[Folder]")},
        // Fillers and unknown names add nothing; a half-wrapped element is literal.
        {{QStringLiteral("a"), token(tokens::filler), token(QStringLiteral("Sequence #")), QStringLiteral("b"),
          tokens::tokenDelimiter + QStringLiteral("Page Number")},
         1,
         0,
         0,
         QStringLiteral("ab") + tokens::tokenDelimiter + QStringLiteral("Page Number")},
    };
    // Each kind has its own three keys, so the whole table runs once per kind.
    for (const PageTextKind kind : {PageTextKind::Header, PageTextKind::Footer, PageTextKind::Watermark}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "kind " << int(kind) << " page " << c.page << " date " << c.dateFormat << " page format "
                         << c.pageFormat << ": " << c.elements.join(QLatin1Char('+')).toStdString());
            const QString text = compose(kind, c.elements, c.page, c.dateFormat, c.pageFormat);
            EXPECT_EQ(text, c.expected);
            // A null QString compares equal to an empty one, so the check above cannot tell them
            // apart; the composer must return empty text that is not null.
            EXPECT_FALSE(text.isNull());
        }
    }
}

TEST_F(PageTextCompositionTest, EachTextReadsItsOwnTemplateAndFormats)
{
    QVariantMap document = m_document;
    const QString number = token(QStringLiteral("Page Number"));
    const QString date = token(QStringLiteral("Date & Time"));
    document.insert(d::headersCaption, QVariantList{QStringLiteral("H"), number, date});
    document.insert(d::headersPageFormat, 1);
    document.insert(d::headersDateFormat, 7);
    document.insert(d::footersCaption, QVariantList{QStringLiteral("F"), number, date});
    document.insert(d::footersPageFormat, 3);
    document.insert(d::footersDateFormat, 4);
    document.insert(d::watermarkCaption, QVariantList{QStringLiteral("W"), number, date});
    document.insert(d::watermarkPageFormat, 0);
    document.insert(d::watermarkDateFormat, 2);
    const PageTextComposer composer(document, m_pages, pinned());
    // The formats differ between the three texts, so a mixed-up key would show: page 3 is "c" as a
    // letter, "iii" in Roman and "3" in decimal. The flag picks the header when true and the
    // footer when false.
    EXPECT_EQ(composer.composeHAndFCaption(3, true), QStringLiteral("Hc2024"));
    EXPECT_EQ(composer.composeHAndFCaption(3, false), QStringLiteral("Fiii2:07") + narrowPm);
    EXPECT_EQ(composer.composeWatermarkCaption(3), QStringLiteral("W3Mar 5, 2024"));

    // A template of the wrong kind, or elements that are not text, add nothing.
    document.insert(d::headersCaption, QStringLiteral("Page"));
    // The number 7 is skipped, although a QVariant could convert it to text; only the string
    // element is used.
    document.insert(d::footersCaption, QVariantList{7, QVariantMap(), QStringLiteral("ok")});
    const PageTextComposer damaged(document, m_pages, pinned());
    EXPECT_EQ(damaged.composeHAndFCaption(1, true), QString());
    EXPECT_EQ(damaged.composeHAndFCaption(1, false), QStringLiteral("ok"));
}

TEST_F(PageTextCompositionTest, VolumeOfTheFirstPicture)
{
    const QString volume = token(QStringLiteral("Volume"));
    // The volume name depends on the machine, so the expected value comes from the same platform
    // call, with the placeholder if that is empty.
    const QString name = vellora::platform::volumeNameForFilePath(m_alpine);
    EXPECT_EQ(compose(PageTextKind::Header, {volume}, 1), name.isEmpty() ? QStringLiteral("[Volume]") : name);

    // A picture that is gone has no volume name.
    ASSERT_TRUE(QFile::remove(m_beach));
    // The page still lists the path of the removed file, so the placeholder comes from the failed
    // lookup and not from a missing picture.
    EXPECT_EQ(compose(PageTextKind::Footer, {volume}, 2), QStringLiteral("[Volume]"));
}

TEST_F(PageTextCompositionTest, TokenTextIsNeverExpandedAgain)
{
    // A folder whose name reads as a token.
    const QString tricky = tokens::tokenDelimiter + QStringLiteral("Page Number") + tokens::tokenDelimiter;
    ASSERT_TRUE(QDir().mkpath(path(tricky)));
    m_pages = {pageWith({{0, 0, ItemType::AutoFlowPicture, path(tricky + QStringLiteral("/x.jpg"))}})};
    // Page format 2 makes a second expansion visible: the folder name would turn into "A" for page
    // 1.
    EXPECT_EQ(compose(PageTextKind::Header, {token(QStringLiteral("Folder Name"))}, 1, 0, 2), tricky);
}

TEST_F(PageTextCompositionTest, SnapshotComposesOnAnotherThread)
{
    QVariantMap document = m_document;
    document.insert(d::footersCaption, QVariantList{token(QStringLiteral("Folder Name")), QStringLiteral(" "),
                                                    token(QStringLiteral("Page Number")), QStringLiteral(" "),
                                                    token(QStringLiteral("Date & Time"))});
    document.insert(d::footersDateFormat, 7);
    const PageTextComposer composer(document, m_pages, pinned());
    // The caller's containers change while the snapshot is in use.
    QString results[2];
    // The main thread changes its containers while this may be running. Each thread writes its own
    // slot of the results, and the first slot is read only after the join.
    std::thread worker([&] { results[0] = composer.composeHAndFCaption(2, false); });
    document.insert(d::footersCaption, QVariantList{QStringLiteral("changed")});
    m_pages.clear();
    worker.join();
    results[1] = composer.composeHAndFCaption(2, false);
    // No footer page format was set, so the number comes out in decimal.
    EXPECT_EQ(results[0], QStringLiteral("Beach 2 2024"));
    EXPECT_EQ(results[1], results[0]);
}

// The layout controller composes over the live area and page array.
class PageTextControllerTest : public vellora::testing::ModelTest
{};

TEST_F(PageTextControllerTest, ComposesFromTheLiveDocument)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Trip"))));
    const QString picture = dir.filePath(QStringLiteral("Trip/p.jpg"));

    // The defaults have empty templates.
    EXPECT_EQ(document().composeHAndFCaption(1, true), QString());
    EXPECT_EQ(document().composeWatermarkCaption(1), QString());

    document().setGlobal(
        QVariantList{token(QStringLiteral("Folder Name")), QStringLiteral(" "), token(QStringLiteral("Page Number"))},
        d::headersCaption);
    document().setGlobal(3, d::headersPageFormat);
    document().setGlobal(QVariantList{token(QStringLiteral("Folder Path"))}, d::watermarkCaption);
    // No picture is found for page 4, so the folder falls back to its placeholder while the number
    // is still formatted.
    EXPECT_EQ(document().composeHAndFCaption(4, true), QStringLiteral("[Folder] iv"));

    // Only the page array is replaced; the next call sees the new picture without any refresh of
    // the document.
    output().setInMemoryPageArray({pageWith({{0, 0, ItemType::AutoFlowPicture, picture}})});
    EXPECT_EQ(document().composeHAndFCaption(1, true), QStringLiteral("Trip i"));
    EXPECT_EQ(document().composeWatermarkCaption(1), dir.filePath(QStringLiteral("Trip")));

    // A snapshot keeps what it was taken with.
    const PageTextComposer snapshot = document().pageTextSnapshot();
    document().setGlobal(QVariantList{QStringLiteral("changed")}, d::headersCaption);
    output().setInMemoryPageArray({});
    // Both the template and the pages have been replaced by now, so this text can come only from
    // the snapshot's own values.
    EXPECT_EQ(snapshot.composeHAndFCaption(1, true), QStringLiteral("Trip i"));
    EXPECT_EQ(document().composeHAndFCaption(1, true), QStringLiteral("changed"));

    // These lookups take the whole delimited token, not the bare name, and give -1 for one that is
    // not in the list.
    EXPECT_EQ(Document::getHeadersTokenIndex(token(QStringLiteral("Volume"))), 6);
    EXPECT_EQ(Document::getFootersTokenIndex(token(QStringLiteral("</i>"))), 13);
    EXPECT_EQ(Document::getWatermarkTokenIndex(token(QStringLiteral("File name"))), -1);
    EXPECT_EQ(Document::romanNumeralsFromInt(14), QStringLiteral("xiv"));
}
