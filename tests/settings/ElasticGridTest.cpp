// Grid counts typed into the layout popover of the program as the composition root builds
// it, with saves, reopenings, document switches and the modified mark between them: the
// Elastic frames never overlap nor leave the printable area, and a count typed back gives
// the frames of that count back.
#include "app/CompositionRoot.h"
#include "model/LayoutGeometry.h"
#include "model/NewDocument.h"
#include "settings/ElasticRefit.h"
#include "settings/GridGroup.h"
#include "settings/LayoutFieldBox.h"
#include "settings/LayoutSettingsPanel.h"
#include "support/FakeDocumentDialogs.h"
#include "support/FakeUserInteraction.h"

#include <QApplication>
#include <QLineEdit>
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

class ElasticGrid : public ::testing::TestWithParam<GridSequence>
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
        const float block = geometry.captionsTakeRoomBetweenRows() ? geometry.captionBlock() : 0;
        globals().set(doc::pictureFrameHeight, 720.0f / float(globals().get(doc::rowCount)) - block - 10);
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
            type(words[0], words[1]);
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

    // No frame overlaps another or leaves the printable area, across or down.
    void expectFramesFit(const QString &after)
    {
        SCOPED_TRACE("after " + after.toStdString());
        const FrameSizes frames = storedFrames(globals());
        EXPECT_GT(frames.pictureWidth, 0);
        EXPECT_GT(frames.pictureHeight, 0);
        const model::LayoutGeometry geometry(globals().getDocumentValue(), globals().getCaptionsValue());
        const model::Gutters gutters = geometry.gutters();
        const float block = geometry.captionsTakeRoomBetweenRows() ? geometry.captionBlock() : 0;
        constexpr float rounding = 0.001f;
        EXPECT_GE(gutters.horizontal, -rounding) << frames.pictureWidth << " pt wide";
        EXPECT_GE(gutters.vertical - block, -rounding) << frames.pictureHeight << " pt high";
    }

    QTemporaryDir m_dir;
    testing::FakeUserInteraction m_user;
    testing::FakeDocumentDialogs m_dialogs;
    std::unique_ptr<app::CompositionRoot> m_root;
    QString m_path;
};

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
    const FrameSizes first = storedFrames(globals());
    for (const QString &step : parts[1].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        ASSERT_NO_FATAL_FAILURE(run(step.trimmed()));
        expectFramesFit(step);
    }
    const FrameSizes last = storedFrames(globals());
    constexpr float rounding = 0.01f;
    EXPECT_NEAR(last.pictureWidth, first.pictureWidth, rounding);
    EXPECT_NEAR(last.pictureHeight, first.pictureHeight, rounding);
    EXPECT_NEAR(last.textWidth, first.textWidth, rounding);
    EXPECT_NEAR(last.textHeight, first.textHeight, rounding);
    EXPECT_NEAR(last.textOffset, first.textOffset, rounding);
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

} // namespace
} // namespace vellora::settings
