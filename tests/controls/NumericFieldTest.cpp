/*
 * Drives a numeric field with real key presses and focus changes, and checks what reaches the
 * settings behind it. Typing changes only the text. Return, loss of focus or a step reads the
 * text, brings it into range and stores it through the setting store, and the field then shows the
 * stored value. The settings are a plain map, so a test can read the result or change a value
 * behind the field's back. Keyboard focus needs an active window, which the helper window waits
 * for.
 */
#include "controls/NumericField.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantMap>
#include <gtest/gtest.h>

using namespace vellora;
using model::NumericEntry;
using model::NumericFormat;
using model::NumericKind;

namespace {

// Stands in for the settings with the two calls the setting store uses. A key that was never set
// gives an invalid QVariant.
struct FakeSettings
{
    QVariantMap values;
    QVariant getGlobal(const QString &key) const { return values.value(key); }
    void setGlobal(const QVariant &value, const QString &key) { values.insert(key, value); }
};

const QString kKey = QStringLiteral("rowCount");

// A window with the field and a second widget to move the focus to.
struct FieldWindow
{
    explicit FieldWindow(FakeSettings &settings, NumericFormat format = {NumericKind::Integer, 1, 99999, {}, 1},
                         int units = 0)
    {
        const NumericKind kind = format.kind;
        // Commits write through to the settings passed in, so tests declare those before the
        // window and they are destroyed after it. The fixed US locale keeps the decimal point the
        // same on each machine.
        field =
            new controls::NumericField(NumericEntry(
                                           format, model::settingStore(settings, kKey, kind), [units] { return units; },
                                           QLocale(QLocale::English, QLocale::UnitedStates)),
                                       true, &window);
        other = new QLineEdit(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        field->setFocus();
    }

    void type(const QString &text)
    {
        // With the old text selected, the first key replaces it, so "12" typed over "4" does not
        // become "412" or "124".
        field->lineEdit()->selectAll();
        QTest::keyClicks(field, text);
    }

    QWidget window;
    controls::NumericField *field = nullptr;
    QLineEdit *other = nullptr;
};

} // namespace

TEST(NumericField, ReturnAndLeavingTheFieldCommitWhatWasTyped)
{
    FakeSettings settings;
    settings.values.insert(kKey, 4);
    FieldWindow w(settings);
    EXPECT_EQ(w.field->lineEdit()->text(), QStringLiteral("4"));
    QSignalSpy committed(w.field, &controls::NumericField::committed);

    w.type(QStringLiteral("12"));
    EXPECT_EQ(settings.values.value(kKey).toInt(), 4); // typing alone stores nothing
    QTest::keyClick(w.field, Qt::Key_Return);
    EXPECT_EQ(settings.values.value(kKey).toInt(), 12);
    ASSERT_EQ(committed.size(), 1);
    EXPECT_EQ(committed.at(0).at(0).toDouble(), 12.0);

    // 250000 is above the maximum of 99999, so losing the focus stores 99999 and rewrites the text
    // to match.
    w.type(QStringLiteral("250000"));
    w.other->setFocus();
    EXPECT_EQ(settings.values.value(kKey).toInt(), 99999);
    EXPECT_EQ(w.field->lineEdit()->text(), QStringLiteral("99999"));

    // Passing through without typing stores nothing.
    w.field->setFocus();
    w.other->setFocus();
    // The two are the Return and the first loss of focus.
    EXPECT_EQ(committed.size(), 2);
}

TEST(NumericField, UnreadableTextBeepsAndShowsTheStoredValue)
{
    FakeSettings settings;
    settings.values.insert(kKey, 36.0f);
    // With units 2 the stored 36 shows as 0.5, so one shown unit is 72 stored ones.
    FieldWindow w(settings, {NumericKind::Length, 0, 999999, {}, 1}, 2);
    EXPECT_EQ(w.field->lineEdit()->text(), QStringLiteral("0.5"));
    QSignalSpy refused(w.field, &controls::NumericField::refused);
    // A lone minus sign is no number, so there is nothing to bring into range and the stored 36
    // must survive.
    w.type(QStringLiteral("-"));
    QTest::keyClick(w.field, Qt::Key_Return);
    EXPECT_EQ(refused.size(), 1);
    EXPECT_EQ(w.field->lineEdit()->text(), QStringLiteral("0.5"));
    EXPECT_EQ(settings.values.value(kKey).toFloat(), 36.0f);
}

TEST(NumericField, SteppingCommitsTypingFirstAndStopsAtTheRange)
{
    FakeSettings settings;
    settings.values.insert(kKey, 500);
    FieldWindow w(settings);
    w.type(QStringLiteral("12"));
    // The step starts from the typed 12 and gives 13. Had it started from the stored 500, the
    // result would be 501.
    QTest::keyClick(w.field, Qt::Key_Up);
    EXPECT_EQ(settings.values.value(kKey).toInt(), 13);
    EXPECT_EQ(w.field->lineEdit()->text(), QStringLiteral("13"));

    settings.values.insert(kKey, 99999);
    // The map was changed directly, which the field cannot notice by itself.
    w.field->refresh();
    w.field->stepBy(1);
    EXPECT_EQ(settings.values.value(kKey).toInt(), 99999);
}

TEST(NumericField, IsWideEnoughToShowALongValueWhole)
{
    FakeSettings settings;
    settings.values.insert(kKey, 612.5);
    for (bool stepper : {false, true}) {
        QWidget window;
        auto *field = new controls::NumericField(
            NumericEntry(
                {NumericKind::Float, 0, 999999, {}, 2}, model::settingStore(settings, kKey, NumericKind::Float),
                [] { return 0; }, QLocale(QLocale::English, QLocale::UnitedStates)),
            stepper, &window);
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(field);
        layout->addStretch(1); // a layout that gives the field only what it asks for
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QLineEdit *edit = field->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        // The reference text is longer than the stored 612.5, so the width has to leave room for
        // more than the value shown now.
        EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(QStringLiteral("99999.99"))) << stepper;
    }
}
