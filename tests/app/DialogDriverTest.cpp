// The dialog driver turns every way a dialog test can go wrong into a failure, never a hang.
#include "support/DialogDriver.h"

#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <functional>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using vellora::testing::driveDialog;

// Each case makes driveDialog fail in one way and catches what it reports. There must be exactly
// one failure, not fatal, holding the expected words; a driver that left a dialog open would block
// the test here.
TEST(DialogDriver, ReportsAndClosesWhatItCannotDrive)
{
    using namespace std::chrono_literals;
    auto alert = [] {
        QMessageBox box;
        box.setText(QStringLiteral("Continue?"));
        box.addButton(QMessageBox::Ok);
        return box.exec();
    };
    struct Case
    {
        const char *name;
        std::function<void()> call;
        const char *failure;
    };
    const Case cases[] = {
        {"the step closes nothing", [&] { alert(); }, "the step left QMessageBox"},
        {"another kind of dialog", [] { QDialog().exec(); }, "expected a QMessageBox, but QDialog"},
        {"no dialog before the time is up",
         [&] {
             // The 300 ms pause outlasts the driver's limit of 100 ms, so the box appears too late
             // and must still be closed for the call to return.
             QTest::qWait(300);
             alert();
         },
         "no QMessageBox showed within 100 ms"},
        {"no dialog at all", [] {}, "the call returned without showing a QMessageBox"},
    };
    for (const Case &c : cases) {
        bool stepRan = false;
        ::testing::TestPartResultArray failures;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            // The reporter catches failures only inside this block; the checks after it report to
            // the test as usual.
            driveDialog<QMessageBox>([&](QMessageBox &) { stepRan = true; }, c.call, 100ms);
        }
        ASSERT_EQ(failures.size(), 1) << c.name;
        EXPECT_TRUE(failures.GetTestPartResult(0).nonfatally_failed()) << c.name;
        EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find(c.failure), std::string::npos)
            << c.name << ": " << failures.GetTestPartResult(0).message();
        // The step may run only when a QMessageBox shows in time, which is the first case alone.
        EXPECT_EQ(stepRan, std::string_view(c.name) == "the step closes nothing") << c.name;
    }
}
