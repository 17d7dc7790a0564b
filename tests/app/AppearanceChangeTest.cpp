#include "app/CompositionRoot.h"
#include "app/ExportSheet.h"
#include "app/MainWindow.h"
#include "app/OutputSettingsControls.h"
#include "controls/Appearance.h"
#include "model/AppDocuments.h"
#include "settings/CaptionSettingsPanel.h"
#include "support/ApplicationPalette.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vellora::testing {
namespace {

// The colours a widget is drawn with: its palette's main roles while active.
using Look = QList<QColor>;
const QPalette::ColorRole kRoles[] = {QPalette::Window,    QPalette::WindowText,     QPalette::Base,
                                      QPalette::Text,      QPalette::Button,         QPalette::ButtonText,
                                      QPalette::Highlight, QPalette::PlaceholderText};
const char *const kRoleNames[] = {"Window", "WindowText", "Base",      "Text",
                                  "Button", "ButtonText", "Highlight", "PlaceholderText"};

// A widget's place in the program, the same in every program built alike: each step up
// to the main window is the class, the name and the rank among siblings of that class.
QString placeOf(const QWidget *widget, const QWidget *top)
{
    QStringList steps;
    for (const QObject *at = widget; at && at != top; at = at->parent()) {
        int rank = 0;
        if (const QObject *parent = at->parent()) {
            for (const QObject *sibling : parent->children()) {
                if (sibling == at)
                    break;
                if (qstrcmp(sibling->metaObject()->className(), at->metaObject()->className()) == 0)
                    ++rank;
            }
        }
        steps.prepend(
            QStringLiteral("%1(%2)#%3").arg(QLatin1String(at->metaObject()->className()), at->objectName()).arg(rank));
    }
    return steps.join(QLatin1Char('/'));
}

bool within(const QWidget *widget, const QWidget *top)
{
    for (const QObject *at = widget; at; at = at->parent())
        if (at == top)
            return true;
    return false;
}

// What the appearance shows of a whole program: every widget's colours (its sheets and
// popovers included), and the window's pixels.
struct Looks
{
    QMap<QString, Look> widgets;
    QImage window;
};

// The program as it runs: the whole window with a document, shown.
class Program
{
public:
    Program()
    {
        m_root = std::make_unique<app::CompositionRoot>(
            std::make_unique<platform::UserDefaults>(m_dir.filePath(QStringLiteral("defaults.ini"))),
            m_dir.filePath(QStringLiteral("work")));
        m_root->mainWindow().resize(1300, 760);
        m_root->mainWindow().show();
        m_root->finishStartup();
        EXPECT_TRUE(m_root->model().appDocuments().createNewAppDocumentSplashScreen({1, 0, true}));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_root->mainWindow()));
        settle();
    }
    app::CompositionRoot &root() { return *m_root; }

    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    Looks looks()
    {
        settle();
        Looks looks;
        QWidget *top = &m_root->mainWindow();
        for (const QWidget *widget : QApplication::allWidgets()) {
            if (!within(widget, top))
                continue;
            Look look;
            for (const QPalette::ColorRole role : kRoles)
                look.append(widget->palette().color(QPalette::Active, role));
            looks.widgets.insert(placeOf(widget, top), look);
        }
        looks.window = top->grab().toImage();
        return looks;
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<app::CompositionRoot> m_root;
};

// Where two looks of the program differ: the widgets whose colours differ, role by role,
// and the pixels of the window.
QStringList differences(const Looks &switched, const Looks &started)
{
    QStringList found;
    for (auto it = started.widgets.cbegin(); it != started.widgets.cend(); ++it) {
        const auto other = switched.widgets.constFind(it.key());
        if (other == switched.widgets.cend())
            continue; // made on demand in one program only (a pop-up's list)
        for (int role = 0; role < int(std::size(kRoles)); ++role)
            if (other->at(role) != it->at(role))
                found << QStringLiteral("%1 %2: %3 after the change, %4 when started so")
                             .arg(it.key(), QLatin1String(kRoleNames[role]), other->at(role).name(QColor::HexArgb),
                                  it->at(role).name(QColor::HexArgb));
    }
    if (switched.window.size() != started.window.size()) {
        found << QStringLiteral("the window's size differs");
        return found;
    }
    int pixels = 0;
    QPoint first;
    for (int y = 0; y < started.window.height(); ++y)
        for (int x = 0; x < started.window.width(); ++x)
            if (switched.window.pixel(x, y) != started.window.pixel(x, y) && pixels++ == 0)
                first = QPoint(x, y);
    if (pixels > 0)
        found << QStringLiteral("%1 pixels of the window differ, the first at %2, %3: %4 after the change, %5 "
                                "when started so")
                     .arg(pixels)
                     .arg(first.x())
                     .arg(first.y())
                     .arg(QColor(switched.window.pixel(first)).name(), QColor(started.window.pixel(first)).name());
    return found;
}

std::string listed(const QStringList &lines)
{
    return lines.mid(0, 25).join(QLatin1Char('\n')).toStdString();
}

// The appearance turns while the program runs, through the application's palette alone
// or (as some platform themes do) through a palette given to every widget as well: the
// whole program then looks as one started in that appearance, in every colour of every
// widget and every pixel of its window, and so again when it turns back.
TEST(AppearanceChange, TheProgramLooksAsOneStartedInTheAppearanceItTurnedTo)
{
    ApplicationPalette appearance;
    const QPalette light = appearance.original();
    const QPalette dark = ApplicationPalette::dark();
    ASSERT_FALSE(controls::Appearance::isDark(light));
    ASSERT_TRUE(controls::Appearance::isDark(dark));

    const auto startedIn = [&appearance](const QPalette &palette) {
        appearance.set(palette);
        Program program;
        return program.looks();
    };
    const Looks startedLight = startedIn(light);
    const Looks startedDark = startedIn(dark);

    const struct
    {
        const char *name;
        std::function<void(const QPalette &)> turn;
    } changes[] = {
        {"the application's palette", [&appearance](const QPalette &p) { appearance.set(p); }},
        {"a palette on every widget", [&appearance](const QPalette &p) { appearance.setOnEveryWidget(p); }},
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.name);
        appearance.set(light);
        Program program;
        change.turn(dark);
        const QStringList toDark = differences(program.looks(), startedDark);
        EXPECT_TRUE(toDark.isEmpty()) << "turned dark:\n" << listed(toDark);
        change.turn(light);
        const QStringList toLight = differences(program.looks(), startedLight);
        EXPECT_TRUE(toLight.isEmpty()) << "turned light:\n" << listed(toLight);
    }
}

// Started in either appearance, the summaries are blue in the light one only: the dark
// one draws them in the palette's text colour.
TEST(AppearanceChange, SummariesAreBlueInTheLightAppearanceOnly)
{
    ApplicationPalette appearance;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QPalette palette = dark ? ApplicationPalette::dark() : appearance.original();
        appearance.set(palette);
        Program program;
        const QColor expected =
            dark ? palette.color(QPalette::WindowText) : controls::Appearance::colorForButton(false);
        const QWidget *summaries[] = {
            program.root().outputSettings().summaryField(),
            program.root().captionSettings().summaryLabel(settings::CaptionGroup::Type),
            program.root().captionSettings().summaryLabel(settings::CaptionGroup::TextFormats),
        };
        for (const QWidget *summary : summaries)
            EXPECT_EQ(summary->palette().color(QPalette::Active, summary->foregroundRole()), expected)
                << summary->objectName().toStdString();
    }
}

} // namespace
} // namespace vellora::testing
