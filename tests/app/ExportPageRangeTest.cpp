/*
 * Checks that the page range of an export stays valid while its ends are chosen, the document
 * changes or the range is reset. The fixture puts pages and range straight into the shared output
 * objects; an ExportPageRange built on the same objects then acts, and the tests read the ends
 * back. Ends are indexes from 0, while pop-up items count from 1.
 */
#include "app/ExportPageRange.h"

#include "support/ExportFixture.h"

#include "export/OutputExport.h"
#include "model/Output.h"

#include <gtest/gtest.h>

using namespace vellora;

namespace {

class ExportPageRangeTest : public vellora::testing::ExportTest
{
protected:
    void setPages(int count)
    {
        QVariantList pages;
        for (int i = 0; i < count; ++i)
            pages.append(model::makeRegularPageInfo());
        output().setInMemoryPageArray(pages);
    }
    void setRange(int type, qint64 from, qint64 to)
    {
        outputExport().setExportPagesType(type);
        outputExport().setExportFromPageIndex(from);
        outputExport().setExportToPageIndex(to);
    }
    std::pair<qint64, qint64> range()
    {
        return {outputExport().exportFromPageIndex(), outputExport().exportToPageIndex()};
    }
};

} // namespace

TEST_F(ExportPageRangeTest, ThePopUpsKeepFromBeforeTo)
{
    setPages(6);
    app::ExportPageRange pages(outputExport(), output());
    struct Case
    {
        const char *what;
        qint64 from, to;
        bool choosesFrom;
        int chosen;
        qint64 wantFrom, wantTo;
    };
    const Case cases[] = {
        {"From 4 while To is 2", 0, 1, true, 3, 3, 3},
        {"From before To", 0, 4, true, 2, 2, 4},
        {"To 1 while From is 3", 2, 4, false, 0, 0, 0},
        {"To after From", 1, 2, false, 5, 1, 5},
    };
    for (const Case &c : cases) {
        // Both ends are set anew for each case, so the cases do not depend on their order.
        setRange(1, c.from, c.to);
        if (c.choosesFrom)
            pages.fromPagePopUpAction(c.chosen);
        else
            pages.toPageAction(c.chosen);
        // The end just chosen wins and the other gives way: choosing index 3 as From while To is 1
        // yields 3 and 3.
        EXPECT_EQ(range(), std::make_pair(c.wantFrom, c.wantTo)) << c.what;
    }
}

TEST_F(ExportPageRangeTest, ARangeBeyondTheDocumentBecomesTheFirstPage)
{
    setPages(3);
    app::ExportPageRange pages(outputExport(), output());
    // With three pages the last index is 2, so 4 and 5 both lie outside. They go to 0 and are not
    // cut to 2.
    setRange(0, 4, 5);
    pages.exportRadioButtonAction(1);
    EXPECT_EQ(pages.pagesType(), 1);
    EXPECT_EQ(range(), std::make_pair(qint64(0), qint64(0)));
    const app::PagePopUps popUps = pages.loadExportPagePopUps();
    EXPECT_EQ(popUps.items, QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(popUps.fromIndex, 0);
    EXPECT_EQ(popUps.toIndex, 0);
    EXPECT_TRUE(popUps.enabled);

    pages.exportRadioButtonAction(0);
    EXPECT_FALSE(pages.loadExportPagePopUps().enabled);
}

TEST_F(ExportPageRangeTest, ResettingForADocumentForgetsTheRange)
{
    setPages(6);
    app::ExportPageRange pages(outputExport(), output());
    setRange(1, 2, 4);
    pages.resetExportPagesType();
    EXPECT_EQ(pages.pagesType(), 0);
    EXPECT_EQ(range(), std::make_pair(qint64(0), qint64(0)));
    EXPECT_FALSE(pages.loadExportPagePopUps().enabled);

    // Without pages the pop-ups stay empty and select nothing.
    setPages(0);
    // An index of -1 is Qt's value for no selection; 0 would name a page that does not exist.
    const app::PagePopUps popUps = pages.loadExportPagePopUps();
    EXPECT_TRUE(popUps.items.isEmpty());
    EXPECT_EQ(popUps.fromIndex, -1);
    EXPECT_EQ(popUps.toIndex, -1);
}
