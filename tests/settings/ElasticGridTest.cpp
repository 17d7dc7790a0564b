// Grid counts typed into the layout popover, and the Captions check box clicked, in the
// program as the composition root builds it, with saves, reopenings, document switches and
// the modified mark between them: the Elastic frames never overlap nor leave the printable
// area, a count typed back gives the frames of that count back (one row or column fills
// the page, and the counts after it share its room), and captions turned off and on again
// leave the frames as they were.
#include "app/CompositionRoot.h"
#include "model/LayoutGeometry.h"
#include "model/NewDocument.h"
#include "settings/CaptionSettingsPanel.h"
#include "settings/ElasticRefit.h"
#include "settings/GridGroup.h"
#include "settings/LayoutFieldBox.h"
#include "settings/LayoutSettingsPanel.h"
#include "support/FakeDocumentDialogs.h"
#include "support/FakeUserInteraction.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace vellora::settings {
namespace {

namespace doc = model::schema::document;
namespace cap = model::schema::captions;

enum class Captions { Below, Above, Over, Off };

struct GridSequence
{
    const char *name;
    Captions captions;
    float offset;      // caption offset from the picture
    const char *steps; // comma-separated; the sizes after the steps before "|" come back at the end
};

void PrintTo(const GridSequence &sequence, std::ostream *os)
{
    *os << sequence.name;
}

FrameSizes storedFrames(const model::Globals &globals)
{
    return {globals.get(doc::pictureFrameWidth), globals.get(doc::pictureFrameHeight), globals.get(cap::textFrameWidth),
            globals.get(cap::textFrameHeight), globals.get(cap::textFrameOffset)};
}

void expectSameFrames(const FrameSizes &got, const FrameSizes &want)
{
    EXPECT_EQ(got.pictureWidth, want.pictureWidth);
    EXPECT_EQ(got.pictureHeight, want.pictureHeight);
    EXPECT_EQ(got.textWidth, want.textWidth);
    EXPECT_EQ(got.textHeight, want.textHeight);
    EXPECT_EQ(got.textOffset, want.textOffset);
}

class ElasticFrames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = std::make_unique<app::CompositionRoot>(
            std::make_unique<platform::UserDefaults>(m_dir.filePath(QStringLiteral("defaults.ini"))),
            m_dir.filePath(QStringLiteral("data")), app::PortOverrides{&m_user, &m_dialogs});
        // A US Letter page with half-inch margins, 4 × 3 frames with captions below.
        ASSERT_TRUE(documents().createNewAppDocumentSplashScreen({1, model::ClassicPortrait, true}));
        m_root->mainWindow().show();
        m_root->finishStartup();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_root->mainWindow()));
    }
    void TearDown() override { m_root.reset(); }

    model::Globals &globals() { return m_root->model().globals(); }
    model::AppDocuments &documents() { return m_root->model().appDocuments(); }

    void setCaptions(Captions captions, float offset)
    {
        QVariantMap &area = globals().getCaptionsValue();
        area.insert(cap::addCaptions.name(), captions != Captions::Off);
        area.insert(cap::positioning.name(), int(captions == Captions::Above  ? model::CaptionPositioning::Above
                                                 : captions == Captions::Over ? model::CaptionPositioning::Over
                                                                              : model::CaptionPositioning::Below));
        area.insert(cap::textFrameOffset.name(), offset);
        // Frames that fit the page with 10 points between the rows, laid out once.
        const model::LayoutGeometry geometry(globals().getDocumentValue(), area);
        globals().set(doc::pictureFrameHeight,
                      720.0f / float(globals().get(doc::rowCount)) - geometry.captionRoom() - 10);
        globals().pageModelFlags().fileListChanged = true;
        ASSERT_TRUE(m_root->model().output().updatePreviewNow());
    }

    // Types the count into its field of the layout popover and presses Return.
    void type(const QString &what, const QString &count)
    {
        LayoutSettingsPanel &panel = m_root->layoutSettings();
        if (!panel.isPopoverOpen(LayoutGroup::Layout))
            panel.togglePopover(LayoutGroup::Layout);
        auto &grid = *static_cast<GridGroup *>(panel.groupContent(LayoutGroup::Layout));
        LayoutFieldBox *box = what == QLatin1String("rows") ? grid.rowsField() : grid.columnsField();
        QApplication::setActiveWindow(box->window());
        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), count);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }

    void save()
    {
        if (m_path.isEmpty()) {
            m_path = m_dir.filePath(QStringLiteral("grid.vldoc"));
            m_dialogs.willSaveAs(m_path);
            ASSERT_TRUE(documents().saveAppDocumentAs());
        } else {
            documents().saveCurrentAppDocumentAction();
        }
    }

    void reopen()
    {
        save();
        const int open = documents().openDocumentCount();
        documents().closeDocumentMenuAction();
        ASSERT_EQ(documents().openDocumentCount(), open - 1);
        ASSERT_TRUE(documents().openAppDocument(m_path));
    }

    // To another document, of another page and grid, and back.
    void switchDocuments()
    {
        const int current = documents().currentDocumentIndex();
        if (documents().openDocumentCount() == 1)
            ASSERT_TRUE(documents().createNewAppDocumentSplashScreen({1, model::ClassicLandscape, true}));
        else
            documents().appDocumentSelectionAction(current == 0 ? 1 : 0);
        ASSERT_NE(documents().currentDocumentIndex(), current);
        documents().appDocumentSelectionAction(current);
        ASSERT_EQ(documents().currentDocumentIndex(), current);
    }

    void run(const QString &step)
    {
        const QStringList words = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() == 2) {
            const FrameSizes before = storedFrames(globals());
            const float room = model::captionRoom(globals().getCaptionsValue());
            type(words[0], words[1]);
            if (words[1] == QLatin1String("1"))
                expectOneRowOrColumn(words[0] == QLatin1String("rows"), before, room);
        } else if (step == QLatin1String("save")) {
            save();
        } else if (step == QLatin1String("reopen")) {
            reopen();
        } else if (step == QLatin1String("switch")) {
            switchDocuments();
        } else if (step == QLatin1String("mark")) {
            // The tick of the modified check after the edits.
            documents().checkForModifiedDocument();
            ASSERT_TRUE(documents().documentEdited());
        } else {
            FAIL() << "no such step: " << step.toStdString();
        }
    }

    // One row takes the printable height less the caption's room, the caption as it was;
    // one column the printable width. The counts after it share that room in proportion.
    void expectOneRowOrColumn(bool rows, const FrameSizes &before, float room)
    {
        const FrameSizes after = storedFrames(globals());
        constexpr float rounding = 0.001f;
        const QVariantMap &document = globals().getDocumentValue();
        if (rows) {
            EXPECT_NEAR(after.pictureHeight, availableHeight(document) - room, rounding);
            EXPECT_EQ(after.textHeight, before.textHeight);
            EXPECT_EQ(after.textOffset, before.textOffset);
            m_reference.frames.pictureHeight = after.pictureHeight;
            m_reference.frames.textHeight = after.textHeight;
            m_reference.frames.textOffset = after.textOffset;
            m_reference.rows = 1;
        } else {
            EXPECT_NEAR(after.pictureWidth, availableWidth(document), rounding);
            EXPECT_EQ(after.textWidth, after.pictureWidth);
            m_reference.frames.pictureWidth = after.pictureWidth;
            m_reference.frames.textWidth = after.textWidth;
            m_reference.columns = 1;
        }
    }

    // No frame overlaps another or leaves the printable area, across or down.
    void expectFramesFit(const QString &after)
    {
        SCOPED_TRACE("after " + after.toStdString());
        const FrameSizes frames = storedFrames(globals());
        EXPECT_GT(frames.pictureWidth, 0);
        EXPECT_GT(frames.pictureHeight, 0);
        const model::LayoutGeometry geometry(globals().getDocumentValue(), globals().getCaptionsValue());
        const model::Gutters gutters = geometry.gutters();
        const float block = geometry.captionRoom();
        constexpr float rounding = 0.001f;
        EXPECT_GE(gutters.horizontal, -rounding) << frames.pictureWidth << " pt wide";
        EXPECT_GE(gutters.vertical - block, -rounding) << frames.pictureHeight << " pt high";
    }

    // The frames a later grid's frames are a proportion of, and the grid they were fitted to.
    struct Reference
    {
        FrameSizes frames;
        float rows = 0;
        float columns = 0;
    };
    Reference m_reference;
    QTemporaryDir m_dir;
    testing::FakeUserInteraction m_user;
    testing::FakeDocumentDialogs m_dialogs;
    std::unique_ptr<app::CompositionRoot> m_root;
    QString m_path;
};

class ElasticGrid : public ElasticFrames, public ::testing::WithParamInterface<GridSequence>
{};

TEST_P(ElasticGrid, FramesFitAndComeBackWithTheirCount)
{
    const GridSequence &sequence = GetParam();
    setCaptions(sequence.captions, sequence.offset);
    const QStringList parts = QString::fromUtf8(sequence.steps).split(QLatin1Char('|'));
    ASSERT_EQ(parts.size(), 2);
    for (const QString &step : parts[0].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        ASSERT_NO_FATAL_FAILURE(run(step.trimmed()));
        expectFramesFit(step);
    }
    m_reference = {storedFrames(globals()), float(globals().get(doc::rowCount)),
                   float(globals().get(doc::columnCount))};
    for (const QString &step : parts[1].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        ASSERT_NO_FATAL_FAILURE(run(step.trimmed()));
        expectFramesFit(step);
    }
    // The frames of the count typed back, or the share of the last one row's (column's) room.
    const FrameSizes last = storedFrames(globals());
    const float down = m_reference.rows / float(globals().get(doc::rowCount));
    const float across = m_reference.columns / float(globals().get(doc::columnCount));
    const FrameSizes &first = m_reference.frames;
    constexpr float rounding = 0.01f;
    EXPECT_NEAR(last.pictureWidth, first.pictureWidth * across, rounding);
    EXPECT_NEAR(last.pictureHeight, first.pictureHeight * down, rounding);
    EXPECT_NEAR(last.textWidth, first.textWidth * across, rounding);
    EXPECT_NEAR(last.textHeight, first.textHeight * down, rounding);
    EXPECT_NEAR(last.textOffset, first.textOffset * down, rounding);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, ElasticGrid,
    ::testing::Values(
        GridSequence{"TwoByTwoRowsCappedThenSavedAndReopened", Captions::Below, 3,
                     "columns 2, rows 2 | rows 100000, save, reopen, rows 2"},
        GridSequence{"CappedRowsWhenTheFirstEditMarksTheDocument", Captions::Below, 3,
                     "rows 4 | rows 100000, mark, rows 4"},
        GridSequence{"FortyCappedFortyAcrossSaves", Captions::Below, 3,
                     "rows 4 | rows 40, mark, rows 100000, save, rows 40, reopen, rows 4"},
        GridSequence{"ColumnsCappedAcrossASwitch", Captions::Below, 3, "columns 3 | columns 100000, switch, columns 3"},
        GridSequence{"BothWaysReopened", Captions::Below, 3,
                     "rows 4 | columns 100000, rows 100000, reopen, columns 3, save, switch, rows 4"},
        GridSequence{"OneRowCaptionsAbove", Captions::Above, 3, "rows 4 | rows 1, save, reopen, rows 4"},
        GridSequence{"OneColumnWithoutCaptions", Captions::Off, 3, "columns 3 | columns 1, mark, switch, columns 3"},
        GridSequence{"CappedRowsCaptionsOverThePicture", Captions::Over, 3, "rows 4 | rows 100000, reopen, rows 4"},
        GridSequence{"WideCaptionOffset", Captions::Below, 20, "rows 3 | rows 50, save, reopen, rows 3"},
        GridSequence{"CaptionOverlappingThePicture", Captions::Above, -20,
                     "rows 4 | rows 100000, switch, rows 1, mark, rows 4"},
        GridSequence{"CaptionInsideThePicture", Captions::Below, -50,
                     "rows 4 | rows 100000, save, reopen, rows 1, columns 1, mark, rows 4, columns 3"}),
    [](const ::testing::TestParamInfo<GridSequence> &info) { return std::string(info.param.name); });

struct CaptionPlacement
{
    const char *name;
    Captions captions;
    float offset;
};

void PrintTo(const CaptionPlacement &placement, std::ostream *os)
{
    *os << placement.name;
}

class CaptionsOffAndOn : public ElasticFrames, public ::testing::WithParamInterface<CaptionPlacement>
{
protected:
    void clickCaptions()
    {
        QCheckBox *box = m_root->captionSettings().addCaptionsButton();
        ASSERT_TRUE(box->isVisible());
        // On the box itself: the check box may be wider than its box and label.
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
    }
};

// Off gives the picture the room the caption had beside it, on takes it back: a caption
// inside the picture has none, one partly out of it the part outside.
TEST_P(CaptionsOffAndOn, TwentyClicksLeaveTheFramesWhereTheyWere)
{
    const CaptionPlacement &placement = GetParam();
    setCaptions(placement.captions, placement.offset);
    const FrameSizes start = storedFrames(globals());
    const float room = model::captionRoom(globals().getCaptionsValue());
    for (int click = 0; click < 20; ++click) {
        SCOPED_TRACE(::testing::Message() << "click " << click);
        ASSERT_NO_FATAL_FAILURE(clickCaptions());
        ASSERT_FALSE(globals().get(cap::addCaptions));
        expectFramesFit(QStringLiteral("captions off"));
        FrameSizes off = start;
        off.pictureHeight += room;
        expectSameFrames(storedFrames(globals()), off);
        // Saved and reopened with captions off, or with them on again.
        if (click == 7) {
            ASSERT_NO_FATAL_FAILURE(reopen());
        }
        ASSERT_NO_FATAL_FAILURE(clickCaptions());
        ASSERT_TRUE(globals().get(cap::addCaptions));
        expectFramesFit(QStringLiteral("captions on"));
        expectSameFrames(storedFrames(globals()), start);
        if (click == 13) {
            ASSERT_NO_FATAL_FAILURE(reopen());
        }
    }
    ASSERT_NO_FATAL_FAILURE(reopen());
    expectSameFrames(storedFrames(globals()), start);
    expectFramesFit(QStringLiteral("the last reopening"));
}

INSTANTIATE_TEST_SUITE_P(Placements, CaptionsOffAndOn,
                         ::testing::Values(CaptionPlacement{"InsideBelow", Captions::Below, -50},
                                           CaptionPlacement{"InsideAbove", Captions::Above, -50},
                                           CaptionPlacement{"OverThePicture", Captions::Over, -50},
                                           CaptionPlacement{"JustInsideBelow", Captions::Below, -45},
                                           CaptionPlacement{"PartlyOutBelow", Captions::Below, -20},
                                           CaptionPlacement{"PartlyOutAbove", Captions::Above, -20},
                                           CaptionPlacement{"BesideBelow", Captions::Below, 3},
                                           CaptionPlacement{"BesideAbove", Captions::Above, 12}),
                         [](const ::testing::TestParamInfo<CaptionPlacement> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace vellora::settings
