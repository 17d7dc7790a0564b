// The Image menu's nudges of a picture positioned by hand, in the program as the
// composition root builds it.
#include "app/CompositionRoot.h"
#include "app/MenuTags.h"
#include "controls/NumericField.h"
#include "model/keys/PageKeys.h"
#include "support/FakeDocumentDialogs.h"
#include "support/FakeExistingFileQuestion.h"
#include "support/FakeUserInteraction.h"
#include "support/ModelFixture.h"
#include "support/RecordingFileOpener.h"
#include "workspace/InspectorPanel.h"
#include "workspace/ManualPlacement.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vellora;
using app::MenuTag;

namespace {

namespace item = model::keys::pageItem;

class ManualPlacementMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = std::make_unique<app::CompositionRoot>(
            std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini"))),
            dir.filePath(QStringLiteral("data")), app::PortOverrides{&user, &dialogs, nullptr, &question, &opener});
        ASSERT_TRUE(root->model().appDocuments().createNewAppDocumentSplashScreen({1, 0, true}));
        // An embedded picture positioned by hand in the top-left cell, selected alone.
        vellora::testing::placeSelectedPictureByHand(root->model(), dir.filePath(QStringLiteral("a.jpg")));
        root->model().undoStack().clear();
    }
    QVariant stored(const QString &key) { return root->model().output().getPageItemObject(key, 0, 0, 0); }
    QUndoStack &undo() { return root->model().undoStack().stack(); }

    QTemporaryDir dir;
    vellora::testing::FakeUserInteraction user;
    vellora::testing::FakeDocumentDialogs dialogs;
    vellora::testing::FakeExistingFileQuestion question;
    vellora::testing::RecordingFileOpener opener;
    std::unique_ptr<app::CompositionRoot> root;
};

TEST_F(ManualPlacementMenu, EachNudgeIsOneStepperClickAndOneUndoStep)
{
    app::Menu &menu = root->menu();
    ASSERT_TRUE(menu.run(MenuTag::ScaleUp));
    EXPECT_FLOAT_EQ(stored(item::imageCustomScale).toFloat(), 101.0f);
    EXPECT_EQ(undo().count(), 1);
    undo().undo();
    EXPECT_FLOAT_EQ(stored(item::imageCustomScale).toFloat(), 100.0f);

    ASSERT_TRUE(menu.run(MenuTag::RotateRight));
    EXPECT_EQ(stored(item::imageCustomAngle).toInt(), -1);
    ASSERT_TRUE(menu.run(MenuTag::RotateLeft));
    ASSERT_TRUE(menu.run(MenuTag::RotateLeft));
    EXPECT_EQ(stored(item::imageCustomAngle).toInt(), 1);
    EXPECT_EQ(stored(item::imagePreviousAngle).toInt(), 0);

    // Typing not yet stored in the scale field is stored first; the nudge applies to it.
    auto *inspector = root->mainWindow().findChild<workspace::InspectorPanel *>();
    controls::NumericField *scale = inspector->placementField(workspace::PlacementValue::Scale);
    scale->lineEdit()->selectAll();
    QTest::keyClicks(scale, QStringLiteral("50"));
    ASSERT_TRUE(menu.run(MenuTag::ScaleDown));
    EXPECT_FLOAT_EQ(stored(item::imageCustomScale).toFloat(), 49.0f);
    EXPECT_EQ(undo().count(), 4); // the undone scale step gave way to the angle steps
    undo().undo();
    EXPECT_FLOAT_EQ(stored(item::imageCustomScale).toFloat(), 100.0f);

    // Automatic placement: the nudges are not offered.
    root->model().output().setPageItemObject(model::toInt(model::PlacementType::Automatic), item::placementType, 0, 0,
                                             0);
    root->model().globals().events().announcePages(model::PageChange::Items);
    EXPECT_FALSE(menu.run(MenuTag::ScaleUp));
}

} // namespace
