/*
 * Checks that the free functions in model reach an installed UserInteraction port, and what they
 * answer without one. Constructing FakeUserInteraction is enough to install it; it hands out
 * queued answers, falls back to defaults once they run out, and records the calls in order.
 */
#include "support/FakeUserInteraction.h"
#include "model/UserInteraction.h"

#include <gtest/gtest.h>

using namespace vellora;
using Kind = vellora::testing::FakeUserInteraction::Kind;

TEST(UserInteraction, FreeFunctionsReachTheInstalledPort)
{
    vellora::testing::FakeUserInteraction fake;
    fake.alertResponses.enqueue(model::AlertSecondButtonReturn);
    fake.chosenFolders.enqueue(QStringLiteral("/tmp/out"));

    EXPECT_EQ(model::showModalAlert("Cannot open", "Damaged file.", "OK", "Cancel"),
              model::AlertSecondButtonReturn);
    EXPECT_EQ(model::showModalAlert("Done", "", "OK"), model::AlertFirstButtonReturn);
    EXPECT_EQ(model::chooseFolder(QStringLiteral("Pick")), QStringLiteral("/tmp/out"));
    EXPECT_EQ(model::chooseFolder(), QString());
    model::beep();

    ASSERT_EQ(fake.count(Kind::ModalAlert), 2);
    EXPECT_EQ(fake.calls.at(0).secondButton, QStringLiteral("Cancel"));
    EXPECT_TRUE(fake.last(Kind::ModalAlert)->secondButton.isEmpty());
    const auto *plain = fake.last(Kind::ChooseFolder);
    EXPECT_EQ(plain->message, QStringLiteral("Choose a folder:"));
    EXPECT_FALSE(plain->allowCreate);
    // Calls 0 and 1 are the alerts, so index 2 is chooseFolder("Pick"); folder creation is allowed
    // there but not in the call without arguments.
    EXPECT_TRUE(fake.calls.at(2).allowCreate);
    EXPECT_EQ(fake.count(Kind::Beep), 1);
}

TEST(UserInteraction, WithoutAPortAnswersByDefault)
{
    // A fake still alive from another test would answer here instead of the defaults.
    ASSERT_EQ(model::UserInteraction::instancePointer(), nullptr);
    EXPECT_EQ(model::showModalAlert("m", "i", "OK"), model::AlertFirstButtonReturn);
    EXPECT_EQ(model::chooseFolder(), QString());
    EXPECT_TRUE(model::chooseFilesAndFolders("m").isEmpty());
    model::presentSingleAlertSheet("m");
    model::beep();
}
