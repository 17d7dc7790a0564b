// The side panels at the desktop's usual font sizes, in the window as the program builds
// it on a 1366×768 screen: no two controls of a row overlap and every text shows whole.
#include "app/CompositionRoot.h"
#include "app/MainWindow.h"
#include "app/WindowGeometry.h"
#include "controls/SummaryLabel.h"
#include "support/FakeDocumentDialogs.h"
#include "support/FakeExistingFileQuestion.h"
#include "support/FakeUserInteraction.h"
#include "support/ModelFixture.h"
#include "support/RecordingFileOpener.h"
#include "support/ScopedFontSize.h"
#include "workspace/InspectorPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vellora;
using vellora::testing::ScopedFontSize;

namespace {

std::string nameOf(const QWidget *widget)
{
    QString name = widget->objectName();
    if (const auto *label = qobject_cast<const QLabel *>(widget); label && !label->text().isEmpty())
        name += QLatin1Char('"') + label->text() + QLatin1Char('"');
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget); button && !button->text().isEmpty())
        name += QLatin1Char('"') + button->text() + QLatin1Char('"');
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(widget->metaObject()->className()), name).toStdString();
}

// What the layouts under `panel` show: no two controls of one layout overlap (a box drawn
// under a grid's rows aside), and every label and button has room for its text, across
// and down (a text cut short on purpose aside).
void expectLaidOutWhole(QWidget *panel, const std::string &where)
{
    QList<QLayout *> layouts = panel->findChildren<QLayout *>();
    for (QLayout *layout : layouts) {
        QWidget *owner = layout->parentWidget();
        if (!owner || !owner->isVisible() || (!panel->isAncestorOf(owner) && owner != panel))
            continue;
        const auto *grid = qobject_cast<QGridLayout *>(layout);
        QList<QWidget *> shown;
        for (int i = 0; i < layout->count(); ++i) {
            QWidget *widget = layout->itemAt(i)->widget();
            if (!widget || !widget->isVisible())
                continue;
            if (grid) {
                int row, column, rows, columns;
                grid->getItemPosition(i, &row, &column, &rows, &columns);
                if (rows > 1)
                    continue; // a box under the rows it groups
            }
            shown.append(widget);
        }
        for (int i = 0; i < shown.size(); ++i)
            for (int j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                    << where << ": " << nameOf(shown[i]) << " overlaps " << nameOf(shown[j]);
    }
    for (QWidget *widget : panel->findChildren<QWidget *>()) {
        if (!widget->isVisible() || qobject_cast<controls::SummaryLabel *>(widget))
            continue;
        const auto *label = qobject_cast<QLabel *>(widget);
        const auto *button = qobject_cast<QAbstractButton *>(widget);
        if ((label && !label->text().isEmpty() && !label->wordWrap()) || (button && !button->text().isEmpty())) {
            EXPECT_LE(widget->sizeHint().width(), widget->width())
                << where << ": " << nameOf(widget) << " is cut short";
            EXPECT_LE(widget->minimumSizeHint().height(), widget->height())
                << where << ": " << nameOf(widget) << " is squeezed";
        }
    }
}

class SidePanelFonts : public ::testing::Test
{
protected:
    std::unique_ptr<app::CompositionRoot> makeRoot(const QTemporaryDir &dir)
    {
        auto root = std::make_unique<app::CompositionRoot>(
            std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini"))),
            dir.filePath(QStringLiteral("data")), app::PortOverrides{&user, &dialogs, nullptr, &question, &opener});
        if (!root->model().appDocuments().createNewAppDocumentSplashScreen({1, 0, true}))
            return {};
        // A picture positioned by hand, selected, so that the inspector shows all it has.
        vellora::testing::placeSelectedPictureByHand(root->model(), dir.filePath(QStringLiteral("a.jpg")));
        return root;
    }

    vellora::testing::FakeUserInteraction user;
    vellora::testing::FakeDocumentDialogs dialogs;
    vellora::testing::FakeExistingFileQuestion question;
    vellora::testing::RecordingFileOpener opener;
};

TEST_F(SidePanelFonts, EveryPanelLaysOutWholeAtTheDesktopsUsualSizes)
{
    // A 1366×768 screen, less the window manager's title bar: the window opens at the size
    // the program picks there, and can be made as small as it allows.
    const QRect available(0, 0, 1366, 768 - 30);
    for (const int points : {9, 10, 11, 12}) {
        const ScopedFontSize size(points);
        QTemporaryDir dir;
        const auto root = makeRoot(dir);
        ASSERT_TRUE(root);
        app::MainWindow &window = root->mainWindow();
        window.resize(app::initialWindowSize({}, true, available));
        window.show();
        window.setMinimumSize(app::minimumWindowSize(available));
        // No panel asks for more than the screen has.
        EXPECT_LE(window.minimumSizeHint().width(), available.width()) << points << " pt";
        EXPECT_LE(window.minimumSizeHint().height(), available.height()) << points << " pt";
        for (const QSize windowSize :
             {app::initialWindowSize({}, true, available), app::minimumWindowSize(available)}) {
            window.resize(windowSize);
            for (const char *tab : {"generalSettingsButton", "flowImagesButton"}) {
                window.findChild<QAbstractButton *>(QLatin1String(tab))->click();
                QCoreApplication::processEvents();
                const std::string where = std::to_string(points) + " pt, " + std::to_string(windowSize.width()) + "×"
                                          + std::to_string(windowSize.height()) + ", " + tab;
                for (const char *pane : {"pictureListPane", "rightPane"})
                    expectLaidOutWhole(window.findChild<QWidget *>(QLatin1String(pane)), where + ", " + pane);
            }
        }
    }
}

} // namespace
