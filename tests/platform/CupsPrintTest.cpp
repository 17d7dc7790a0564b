// Print jobs in CUPS's terms, and Print to File's copy of the chosen pages.
#include "platform/CupsPrint.h"
#include "platform/PdfPageCopy.h"
#include "support/RenderFixtures.h"
#include "support/TextPdfProbe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vellora;
using platform::CupsJobSettings;
using vellora::testing::writeTestPdf;

namespace {

// Collects the option list into a map so that the cases can compare it whole and without regard to
// order. A name given twice is reported before the insert, because the insert would replace the
// first value and hide the repeat.
QMap<QByteArray, QByteArray> optionMap(const platform::CupsOptions &options)
{
    QMap<QByteArray, QByteArray> map;
    for (const auto &[name, value] : options) {
        EXPECT_FALSE(map.contains(name)) << name.constData() << " given twice";
        map.insert(name, value);
    }
    return map;
}

// Text such as "1-2,4" becomes a set of page ranges. An empty text becomes an empty set, which the
// page copy below takes to mean the whole document.
QPageRanges ranges(const QString &text)
{
    return QPageRanges::fromString(text);
}

// Each case fills the settings by position, so a field added in the middle of CupsJobSettings
// shifts the values after it. Custom paper is named with its short side first: 500 by 300 points
// must come out as Custom.300x500.
TEST(CupsPrint, JobOptionsFromTheDialogsSettings)
{
    const struct
    {
        const char *what;
        CupsJobSettings settings;
        // The whole map must match, so an option that should have been left out fails just as a
        // wrong value does. Collation is named for 3 and for 2 copies, but not for a single one.
        QMap<QByteArray, QByteArray> expected;
    } cases[] = {
        {"defaults", {}, {{"copies", "1"}, {"sides", "one-sided"}}},
        {"copies collated, a page range, US Letter",
         {QString(), QString(), 3, true, ranges(QStringLiteral("1-3,5")), QPageSize(QPageSize::Letter)},
         {{"copies", "3"},
          {"multiple-document-handling", "separate-documents-collated-copies"},
          {"page-ranges", "1-3,5"},
          {"media", "Letter"},
          {"sides", "one-sided"}}},
        {"uncollated, a custom paper named upright, duplex, grey",
         {QString(),
          QString(),
          2,
          false,
          {},
          QPageSize(QSizeF(500, 300), QPageSize::Point),
          CupsJobSettings::Sides::ShortEdge,
          true},
         {{"copies", "2"},
          {"multiple-document-handling", "separate-documents-uncollated-copies"},
          {"media", "Custom.300x500"},
          {"sides", "two-sided-short-edge"},
          {"print-color-mode", "monochrome"}}},
        {"no copies at all still prints one; last page first",
         {QString(),
          QString(),
          0,
          true,
          ranges(QStringLiteral("2")),
          {},
          CupsJobSettings::Sides::LongEdge,
          false,
          true},
         {{"copies", "1"}, {"page-ranges", "2"}, {"sides", "two-sided-long-edge"}, {"outputorder", "reverse"}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(optionMap(platform::cupsOptionsFor(c.settings)), c.expected) << c.what;
}

TEST(CupsPrint, NoSuchPrinterIsAFailureWithItsReason)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("a.pdf"));
    // A real one-page PDF is printed, so the failure comes from the printer's name and not from an
    // unreadable file.
    ASSERT_TRUE(writeTestPdf(pdf, {QSizeF(100, 100)}));
    CupsJobSettings settings;
    settings.printer = QStringLiteral("no-such-printer-here");
    const platform::CupsPrintResult result = platform::cupsPrintFile(pdf, settings);
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.error.isEmpty());
}

// Gives each test its own folder with a four-page source. The folder and what was written in it go
// away with the fixture.
class PdfPageCopy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its source file.
        ASSERT_TRUE(dir.isValid());
        // Pages told apart by their widths: 100, 200, 300, 400 points.
        ASSERT_TRUE(writeTestPdf(source(), {QSizeF(100, 50), QSizeF(200, 50), QSizeF(300, 50), QSizeF(400, 50)}));
    }
    QString source() const { return dir.filePath(QStringLiteral("source.pdf")); }
    QString target() const { return dir.filePath(QStringLiteral("chosen.pdf")); }

    QTemporaryDir dir;
};

TEST_F(PdfPageCopy, WritesTheChosenPagesInOrder)
{
    const struct
    {
        const char *ranges;
        // Reverses the chosen pages, not the document: "1-2,4" chooses widths 100, 200 and 400,
        // which are then written as 400, 200, 100.
        bool lastPageFirst;
        QList<double> widths;
    } cases[] = {
        {"", false, {100, 200, 300, 400}}, {"2-3", false, {200, 300}},
        {"1,4", false, {100, 400}},        {"3-9", false, {300, 400}}, // pages past the end are left out
        {"1-2,4", true, {400, 200, 100}},
    };
    for (const auto &c : cases) {
        QString error;
        // Every case writes to the same target, so each copy must replace the one before. A failed
        // copy ends the test here, since the target would still hold the previous case's pages.
        ASSERT_TRUE(
            platform::writePdfPages(source(), ranges(QString::fromLatin1(c.ranges)), target(), &error, c.lastPageFirst))
            << c.ranges << ": " << error.toStdString();
        QList<double> widths;
        for (const QSizeF &size : vellora::testing::textpdf::pageSizes(target()))
            widths << size.width();
        EXPECT_EQ(widths, c.widths) << c.ranges;
    }
}

TEST_F(PdfPageCopy, FailuresLeaveTheFileAsItWas)
{
    // Puts known bytes at the target beforehand, so that a failed copy which truncates or replaces
    // the file can be noticed.
    QFile earlier(target());
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    const QString damaged = dir.filePath(QStringLiteral("damaged.pdf"));
    QFile bytes(damaged);
    ASSERT_TRUE(bytes.open(QIODevice::WriteOnly));
    // The header is that of a PDF but no objects or pages follow, so the damage lies behind a
    // plausible beginning.
    bytes.write("%PDF-1.4\nnothing else");
    bytes.close();

    const struct
    {
        const char *what;
        QString source;
        QPageRanges pages;
        QString target;
    } cases[] = {
        {"missing source", dir.filePath(QStringLiteral("missing.pdf")), {}, target()},
        {"damaged source", damaged, {}, target()},
        {"no chosen page in the document", source(), ranges(QStringLiteral("7-8")), target()},
        {"folder that does not exist", source(), {}, dir.filePath(QStringLiteral("none/out.pdf"))},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(platform::writePdfPages(c.source, c.pages, c.target, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    // Read only after all the failures, so a change made by any case that writes to this target
    // shows up here.
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
    // The three files are source.pdf, chosen.pdf and damaged.pdf. Hidden files are counted too, as
    // a temporary file may have a name that starts with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no temporary file is left";
}

} // namespace
