#include "app/CompositionRoot.h"
#include "app/ExportSheet.h"
#include "app/MainWindow.h"
#include "app/Menu.h"
#include "app/OutputSettingsControls.h"
#include "app/PreferencesSheet.h"
#include "controls/Appearance.h"
#include "controls/HoverButton.h"
#include "controls/Popover.h"
#include "model/AppDocuments.h"
#include "settings/CaptionSettingsPanel.h"
#include "settings/LayoutSettingsPanel.h"
#include "support/ApplicationPalette.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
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

// A change that keeps the appearance (one light or dark scheme for another, or the same
// one given again) leaves the program as one started in the new palette: the
// inspector's tinted labels, the rims of its controls (measured against an active
// window, though a window shows before it is active) and everything else keep the
// colours a start gives.
TEST(AppearanceChange, AChangeThatKeepsTheAppearanceLooksAsAStartInTheNewPalette)
{
    ApplicationPalette appearance;
    const struct
    {
        const char *name;
        QPalette from;
        QPalette to;
    } changes[] = {
        {"another light palette", ApplicationPalette::qt6ctAiry(), ApplicationPalette::gtk3Light()},
        {"another dark palette", ApplicationPalette::qt6ctDark(), ApplicationPalette::gtk3Dark()},
        {"a light palette with other inactive colours", ApplicationPalette::gtk3Light(),
         ApplicationPalette::qt6ctAiry()},
        {"the same palette again", ApplicationPalette::qt6ctAiry(), ApplicationPalette::qt6ctAiry()},
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.name);
        appearance.set(change.to);
        const Looks started = Program().looks();
        for (const bool onEveryWidget : {false, true}) {
            SCOPED_TRACE(onEveryWidget ? "a palette on every widget" : "the application's palette");
            appearance.set(change.from);
            Program program;
            if (onEveryWidget)
                appearance.setOnEveryWidget(change.to);
            else
                appearance.set(change.to);
            const QStringList found = differences(program.looks(), started);
            EXPECT_TRUE(found.isEmpty()) << listed(found);
        }
    }
}

double luminance(QRgb pixel)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(pixel)) + 0.7152 * linear(qGreen(pixel)) + 0.0722 * linear(qBlue(pixel));
}

double contrast(QRgb a, QRgb b)
{
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// Check boxes, radio buttons and framed text fields that take input.
bool isControl(const QWidget *widget)
{
    if (!widget->isVisible() || !widget->isEnabled())
        return false;
    if (qobject_cast<const QCheckBox *>(widget) || qobject_cast<const QRadioButton *>(widget))
        return true;
    if (const auto *spinBox = qobject_cast<const QAbstractSpinBox *>(widget))
        return spinBox->hasFrame();
    const auto *field = qobject_cast<const QLineEdit *>(widget);
    return field && field->hasFrame() && !qobject_cast<const QAbstractSpinBox *>(field->parentWidget())
           && !qobject_cast<const QComboBox *>(field->parentWidget());
}

// How far a control's rim stands out from what it sits on, as drawn: over the rim (the
// edge of a button's indicator or of a field), the highest contrast of a pixel with the
// pixel drawn there while the control is hidden, its room kept.
double rimContrast(QWidget *control)
{
    for (QWidget *at = control->parentWidget(); at; at = at->parentWidget())
        if (auto *scrollArea = qobject_cast<QScrollArea *>(at))
            scrollArea->ensureWidgetVisible(control, 0, 0);
    QRect rim = control->rect();
    int band = 1;
    if (qobject_cast<QAbstractButton *>(control)) {
        QStyleOptionButton option;
        option.initFrom(control);
        const auto element =
            qobject_cast<QRadioButton *>(control) ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator;
        rim = control->style()->subElementRect(element, &option, control);
        band = 2;
    }
    QWidget *window = control->window();
    const QRect inWindow(control->mapTo(window, rim.topLeft()), rim.size());
    Program::settle();
    const QImage drawn = window->grab(inWindow).toImage();
    QSizePolicy policy = control->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    control->setSizePolicy(policy);
    control->hide();
    Program::settle();
    const QImage beneath = window->grab(inWindow).toImage();
    control->show();
    Program::settle();
    double most = 1;
    const QSize size = drawn.size().boundedTo(beneath.size());
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (std::min({x, y, size.width() - 1 - x, size.height() - 1 - y}) < band)
                most = std::max(most, contrast(drawn.pixel(x, y), beneath.pixel(x, y)));
    return most;
}

QString nameOf(const QWidget *control)
{
    QString name = control->objectName();
    if (const auto *button = qobject_cast<const QAbstractButton *>(control); button && !button->text().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(button->text());
    return QStringLiteral("%1 %2").arg(QLatin1String(control->metaObject()->className()), name);
}

// The controls of a window that take input, measured: their names, and those that
// stand out by less than 3:1 with their contrast.
struct Rims
{
    QStringList measured;
    QStringList weak;

    void measure(QWidget *window)
    {
        for (QWidget *control : window->findChildren<QWidget *>()) {
            if (!isControl(control))
                continue;
            measured << nameOf(control);
            if (const double ratio = rimContrast(control); ratio < 3.0)
                weak << QStringLiteral("%1: %2:1").arg(nameOf(control)).arg(ratio, 0, 'f', 2);
        }
    }
};

// Runs `check` on a program in each of the desktop themes' light and dark palettes, once
// started in it and once turned to it while running.
template <typename Check>
void inEveryPaletteStartedAndTurned(Check check)
{
    ApplicationPalette appearance;
    const struct
    {
        const char *name;
        QPalette palette;
    } palettes[] = {
        {"gtk3 dark", ApplicationPalette::gtk3Dark()},
        {"qt6ct dark", ApplicationPalette::qt6ctDark()},
        {"gtk3 light", ApplicationPalette::gtk3Light()},
        {"qt6ct light", ApplicationPalette::qt6ctAiry()},
    };
    for (const auto &entry : palettes) {
        SCOPED_TRACE(entry.name);
        for (const bool turned : {false, true}) {
            SCOPED_TRACE(turned ? "turned while running" : "started so");
            const bool dark = controls::Appearance::isDark(entry.palette);
            appearance.set(turned ? (dark ? ApplicationPalette::gtk3Light() : ApplicationPalette::gtk3Dark())
                                  : entry.palette);
            Program program;
            if (turned)
                appearance.setOnEveryWidget(entry.palette);
            check(program);
        }
    }
}

// Every check box, radio button and text field that takes input stands out from what it
// sits on (a box, a shaded sheet, a pane) by at least 3:1 in the palettes the desktop's
// light and dark themes give: in the settings and caption panes, the picture list,
// a settings popover, the preferences and the export sheet, started so and turned so
// while running.
TEST(AppearanceChange, EveryCheckBoxRadioButtonAndFieldStandsOutFromWhatItSitsOn)
{
    inEveryPaletteStartedAndTurned([](Program &program) {
        app::MainWindow &window = program.root().mainWindow();
        Rims rims;
        for (QToolButton *tab : {window.generalSettingsButton(), window.flowImagesButton()}) {
            QTest::mouseClick(tab, Qt::LeftButton);
            Program::settle();
            rims.measure(&window);
        }
        program.root().model().globals().set(model::schema::document::headersOn, true);
        settings::LayoutSettingsPanel &layout = program.root().layoutSettings();
        QTest::mouseClick(window.generalSettingsButton(), Qt::LeftButton);
        QTest::mouseClick(layout.groupButton(settings::LayoutGroup::Headers), Qt::LeftButton);
        controls::Popover *headers = layout.popover(settings::LayoutGroup::Headers);
        ASSERT_TRUE(headers->isShown());
        rims.measure(headers);
        headers->close();
        ASSERT_TRUE(program.root().menu().run(app::MenuTag::Preferences));
        rims.measure(&program.root().preferencesSheet());
        program.root().preferencesSheet().closeButtonAction();
        program.root().outputSettings().exportButton()->click();
        app::ExportSheet &sheet = program.root().exportSheet();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        rims.measure(&sheet);
        sheet.reject();
        const QString measured = rims.measured.join(QLatin1Char('\n'));
        for (const char *name : {"backgroundCheckButton", "picStrokeButton", "picFrameShadowButton",
                                 "addCaptionsButton", "\"All\"", "\"From:\""})
            EXPECT_TRUE(measured.contains(QLatin1String(name))) << name;
        EXPECT_TRUE(rims.weak.isEmpty()) << listed(rims.weak);
    });
}

// The colour a button is filled with, as drawn: the one most of its inner pixels have.
QRgb fillOf(QAbstractButton *button)
{
    const QImage drawn = button->grab(button->rect().adjusted(3, 3, -3, -3)).toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            ++counts[drawn.pixel(x, y) | 0xff000000u];
    QRgb most = 0;
    int count = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > count) {
            most = it.key();
            count = it.value();
        }
    return most;
}

// The rows of exclusive buttons of a popover, measured: their names, and where a chosen
// segment's fill stands out from another's by less than 3:1, with their contrast. Each
// row is measured as it shows and with its next segment chosen.
struct Segments
{
    QStringList measured;
    QStringList weak;

    void measure(QWidget *popover)
    {
        for (QButtonGroup *row : popover->findChildren<QButtonGroup *>()) {
            const QList<QAbstractButton *> buttons = row->buttons();
            if (!row->exclusive() || buttons.size() < 2 || !buttons.first()->isVisible())
                continue;
            const QString name = buttons.first()->parentWidget()->objectName();
            measured << name;
            QAbstractButton *first = row->checkedButton();
            ASSERT_NE(first, nullptr) << name.toStdString();
            QAbstractButton *next = buttons.at((buttons.indexOf(first) + 1) % buttons.size());
            for (QAbstractButton *chosen : {first, next}) {
                chosen->click();
                Program::settle();
                const QRgb fill = fillOf(chosen);
                for (QAbstractButton *other : buttons)
                    if (other != chosen)
                        if (const double ratio = contrast(fill, fillOf(other)); ratio < 3.0)
                            weak << QStringLiteral("%1 \"%2\" against \"%3\": %4:1 (%5 on %6)")
                                        .arg(name, chosen->text(), other->text())
                                        .arg(ratio, 0, 'f', 2)
                                        .arg(QColor(fill).name(), QColor(fillOf(other)).name());
            }
            first->click();
        }
    }
};

// The chosen segment of every row of exclusive buttons (the alignments of the caption
// text, the headers, footers and watermark; the watermark's style and placement, the
// background's type and the page's kind) stands out from the others by at least 3:1 in
// the palettes of the desktop's light and dark themes, started so and turned so while
// running, and when another segment is chosen.
TEST(AppearanceChange, TheChosenSegmentOfARowStandsOutFromTheOthers)
{
    namespace doc = model::schema::document;
    inEveryPaletteStartedAndTurned([](Program &program) {
        model::Globals &globals = program.root().model().globals();
        globals.set(doc::headersOn, true);
        globals.set(doc::footersOn, true);
        globals.set(doc::watermarkOn, true);
        globals.set(doc::backgroundOn, true);
        app::MainWindow &window = program.root().mainWindow();
        Segments segments;
        settings::LayoutSettingsPanel &layout = program.root().layoutSettings();
        QTest::mouseClick(window.generalSettingsButton(), Qt::LeftButton);
        for (const auto group :
             {settings::LayoutGroup::PageSize, settings::LayoutGroup::Background, settings::LayoutGroup::Headers,
              settings::LayoutGroup::Footers, settings::LayoutGroup::Watermark}) {
            QTest::mouseClick(layout.groupButton(group), Qt::LeftButton);
            controls::Popover *popover = layout.popover(group);
            ASSERT_TRUE(popover->isShown()) << int(group);
            Program::settle();
            segments.measure(popover);
            popover->close();
        }
        settings::CaptionSettingsPanel &captions = program.root().captionSettings();
        QTest::mouseClick(window.flowImagesButton(), Qt::LeftButton);
        QTest::mouseClick(captions.groupButton(settings::CaptionGroup::TextFormats), Qt::LeftButton);
        controls::Popover *textFormats = captions.popover(settings::CaptionGroup::TextFormats);
        ASSERT_TRUE(textFormats->isShown());
        Program::settle();
        segments.measure(textFormats);
        textFormats->close();
        EXPECT_EQ(segments.measured.size(), 12) << listed(segments.measured);
        EXPECT_TRUE(segments.weak.isEmpty()) << listed(segments.weak);
    });
}

// A palette change made while another window is active (a sheet, a dialog) leaves the
// main window, once active again, as a start in the new palette: what is drawn in the
// palette's colours (the picture list's actions icon among them) takes the active
// window's, as a start does, even where a scheme's inactive colours differ.
TEST(AppearanceChange, AChangeWhileAnotherWindowIsActiveLooksAsAStart)
{
    ApplicationPalette appearance;
    const QPalette light = ApplicationPalette::qt6ctAiry();
    ASSERT_NE(light.color(QPalette::Active, QPalette::ButtonText),
              light.color(QPalette::Inactive, QPalette::ButtonText));
    appearance.set(light);
    Looks started;
    {
        Program program;
        started = program.looks();
        // The actions icon of a start is drawn in the active window's text colour.
        const auto *actions = program.root().mainWindow().findChild<QToolButton *>(QStringLiteral("listActionsButton"));
        ASSERT_NE(actions, nullptr);
        const QImage icon = actions->icon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
        QColor opaque;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                if (const QColor pixel = icon.pixelColor(x, y); !opaque.isValid() || pixel.alpha() > opaque.alpha())
                    opaque = pixel;
        opaque.setAlpha(255);
        EXPECT_EQ(opaque, light.color(QPalette::Active, QPalette::ButtonText));
    }
    for (const bool onEveryWidget : {false, true}) {
        SCOPED_TRACE(onEveryWidget ? "a palette on every widget" : "the application's palette");
        appearance.set(ApplicationPalette::qt6ctDark());
        Program program;
        app::MainWindow &window = program.root().mainWindow();
        QDialog dialog; // a window of its own: the main window is inactive, not sharing its activation
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        ASSERT_FALSE(window.isActiveWindow());
        if (onEveryWidget)
            appearance.setOnEveryWidget(light);
        else
            appearance.set(light);
        Program::settle();
        dialog.close();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        const QStringList found = differences(program.looks(), started);
        EXPECT_TRUE(found.isEmpty()) << listed(found);
    }
}

} // namespace
} // namespace vellora::testing
