/*
 * Drives the background settings group inside a real, shown layout panel, using mouse clicks and a
 * live file dialog, and checks three outcomes: the stored document settings, what the widgets
 * show, and the page change events recorded for the preview. Most cases take the same path: switch
 * the background on with the picture type, choose a file, then read the settings back. Pictures
 * are written to a temporary folder. A second temporary folder stands in for the user's data home,
 * so a file placed in its trash counts as trashed without touching the real one.
 */
#include "settings/BackgroundGroup.h"

#include "settings/ColorPopUp.h"
#include "settings/LayoutSettingsPanel.h"
#include "support/ModelFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <functional>
#include <memory>

namespace vellora::settings {
namespace {

namespace doc = model::schema::document;

class BackgroundGroupTest : public testing::ModelTest
{
protected:
    // The order matters: the base fixture supplies the model the panel is built on, the
    // environment is redirected before any group exists, and the document is created last, with
    // the panel already listening.
    void SetUp() override
    {
        ModelTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_dataHome.isValid());
        // A trash of the test's own.
        m_savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
        // QFile::rename creates no folders, so the trash has to exist before a test moves a
        // picture into it.
        ASSERT_TRUE(QDir().mkpath(trashFiles()));

        m_panel = std::make_unique<LayoutSettingsPanel>(model());
        m_group = BackgroundGroup::install(*m_panel, model());
        m_panel->resize(360, 700);
        m_panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
        newDocument();
    }
    void TearDown() override
    {
        // The panel goes first because it was built on the model that the base fixture is about to
        // tear down.
        m_panel.reset();
        qputenv("XDG_DATA_HOME", m_savedDataHome);
        ModelTest::TearDown();
    }

    // A failed ASSERT returns from this helper only; the calling test records the failure and runs
    // on.
    void newDocument() { ASSERT_TRUE(appDocuments().createNewAppDocumentSplashScreen({1, 0, true})); }
    QString trashFiles() const { return m_dataHome.filePath(QStringLiteral("Trash/files")); }
    // Writes a small PNG and returns its full path. An empty folder means the test's own picture
    // folder, and the format is PNG whatever the name's suffix.
    QString picture(const QString &name, const QString &folder = QString()) const
    {
        QImage image(6, 4, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = (folder.isEmpty() ? m_dir.path() : folder) + QLatin1Char('/') + name;
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // Asked relative to the panel, so a badge inside a hidden container also counts as not shown.
    bool badgeShown() const { return m_panel->backgroundBadge()->isVisibleTo(m_panel.get()); }
    // The first click toggles the background, so this expects a document in which it is still off.
    // Call it once per document.
    void turnOnWithPictureType()
    {
        QTest::mouseClick(m_panel->backgroundCheckButton(), Qt::LeftButton);
        QTest::mouseClick(m_group->segment(1), Qt::LeftButton);
    }
    // Chooses the file in the picture chooser, as the user would.
    void choose(const QString &path)
    {
        // The call returns while the dialog is still open, which lets the test fill it in from the
        // same thread.
        QFileDialog *dialog = m_group->chooseImage();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // The path typed into the name field, then Open.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // The name is the one Qt gives the field in its own dialog. A native platform dialog has
        // no such child, and the test would stop here.
        ASSERT_NE(name, nullptr);
        name->setText(path);
        // QFileDialog declares accept() protected, while QDialog has it public. The cast makes the
        // call possible, and virtual dispatch still runs the file dialog's checks, which leave the
        // dialog open when they refuse a name.
        static_cast<QDialog *>(dialog)->accept();
        EXPECT_FALSE(dialog->isVisible());
    }
    // Counts since the last events.clear(), so a test clears right before the step it measures.
    int previewRefreshes() const { return events.count(model::PageChange::Contents); }

    QTemporaryDir m_dir;
    QTemporaryDir m_dataHome;
    QByteArray m_savedDataHome;
    std::unique_ptr<LayoutSettingsPanel> m_panel;
    // Usable only while m_panel lives; the group goes with the panel.
    BackgroundGroup *m_group = nullptr;
};

TEST_F(BackgroundGroupTest, ThePictureTypeWithoutAPictureShowsTheBadgeUntilOneIsChosen)
{
    EXPECT_FALSE(badgeShown());
    turnOnWithPictureType();
    EXPECT_EQ(globals().get(doc::backgroundType), model::BackgroundType::Picture);
    EXPECT_TRUE(badgeShown());
    EXPECT_TRUE(m_group->chooseButton()->isVisibleTo(m_group));
    EXPECT_FALSE(m_group->colorPopUp()->isVisibleTo(m_group));
    EXPECT_EQ(m_group->imageNameField()->text(), QStringLiteral("[Not specified]"));

    // Cancelling the chooser changes nothing.
    m_group->chooseImage()->reject();
    EXPECT_FALSE(globals().get(doc::backgroundImageSpecified));

    const QString png = picture(QStringLiteral("paper.png"));
    events.clear();
    choose(png);
    EXPECT_TRUE(globals().get(doc::backgroundImageSpecified));
    EXPECT_EQ(globals().get(doc::backgroundImagePath), png);
    EXPECT_FALSE(globals().get(doc::backgroundImageBookmark).isEmpty());
    EXPECT_EQ(m_group->imageNameField()->text(), png);
    EXPECT_EQ(m_group->imageIcon()->toolTip(), png);
    EXPECT_FALSE(badgeShown());
    // A lower bound only: choosing a picture stores a flag, a path and a bookmark.
    EXPECT_GE(previewRefreshes(), 1);

    // A file that is no picture is dropped without a word.
    QFile text(m_dir.filePath(QStringLiteral("notes.png")));
    // The suffix says PNG but the content is plain text, so the refusal has to come from reading
    // the file and not from its name.
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    choose(text.fileName());
    EXPECT_FALSE(globals().get(doc::backgroundImageSpecified));
    // The refused file also clears the earlier choice: the path becomes empty and does not fall
    // back to paper.png.
    EXPECT_EQ(globals().get(doc::backgroundImagePath), QString());
    EXPECT_TRUE(badgeShown());
    EXPECT_TRUE(user().calls.isEmpty());
}

TEST_F(BackgroundGroupTest, APictureTrashedOrDeletedIsDroppedAtTheNextDocumentSwitch)
{
    struct Case
    {
        const char *name;
        std::function<void(const QString &)> takeAway;
    };
    const Case cases[] = {
        {"moved to the trash",
         [this](const QString &path) {
             ASSERT_TRUE(QFile::rename(path, trashFiles() + QStringLiteral("/") + QFileInfo(path).fileName()));
         }},
        {"deleted", [](const QString &path) { ASSERT_TRUE(QFile::remove(path)); }},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString png = picture(QStringLiteral("page-%1.png").arg(index++));
        // Remembered so that the test can return to this document after another one has become
        // current.
        const int withPicture = appDocuments().currentDocumentIndex();
        turnOnWithPictureType();
        choose(png);
        ASSERT_FALSE(badgeShown());
        // Makes another document current, so that going back below is a real switch, the moment at
        // which the picture is looked for again.
        newDocument();
        c.takeAway(png);
        appDocuments().appDocumentSelectionAction(withPicture);
        EXPECT_FALSE(globals().get(doc::backgroundImageSpecified));
        EXPECT_EQ(globals().get(doc::backgroundImagePath), QString());
        EXPECT_EQ(m_group->imageNameField()->text(), QStringLiteral("[Not specified]"));
        EXPECT_TRUE(badgeShown());
        // The next round starts from a fresh document, where the background is off again as
        // turnOnWithPictureType() needs.
        newDocument();
    }

    // A picture that lies in the trash is refused, though its file is there.
    turnOnWithPictureType();
    choose(picture(QStringLiteral("trashed.png"), trashFiles()));
    EXPECT_FALSE(globals().get(doc::backgroundImageSpecified));
    EXPECT_TRUE(badgeShown());
}

TEST_F(BackgroundGroupTest, ThePictureIconArrivesAndADecodeUnderWayGoesWithTheGroup)
{
    turnOnWithPictureType();
    choose(picture(QStringLiteral("icon.png")));
    // The icon is decoded in the background, so the test runs the event loop for up to ten seconds
    // until the picture's own colour appears in the label.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return m_group->imageIcon()->pixmap().toImage().pixelColor(1, 1) == QColor(Qt::darkCyan); }, 10000));

    // A picture large enough that its decode is still running when the panel goes: the
    // decode ends with the group, and no answer is left to reach it (or an application
    // object that may be gone by then).
    QImage large(4000, 4000, QImage::Format_RGB32);
    large.fill(Qt::darkRed);
    const QString path = m_dir.filePath(QStringLiteral("large.png"));
    ASSERT_TRUE(large.save(path, "PNG"));
    // Empties the pool of earlier work, so that the count taken at the end speaks for the large
    // picture's decode alone.
    QThreadPool::globalInstance()->waitForDone();
    choose(path);
    m_panel.reset();
    // Checked straight after the panel is destroyed, with no waiting in between: destruction
    // itself has to see the decode finished.
    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
}

TEST_F(BackgroundGroupTest, TypeFittingAndBleedStoreTheirValues)
{
    turnOnWithPictureType();
    const QString png = picture(QStringLiteral("type.png"));
    choose(png);

    // The colour type hides the picture's controls but keeps the picture.
    QTest::mouseClick(m_group->segment(0), Qt::LeftButton);
    EXPECT_EQ(globals().get(doc::backgroundType), model::BackgroundType::Colour);
    EXPECT_FALSE(m_group->chooseButton()->isVisibleTo(m_group));
    EXPECT_FALSE(m_group->fittingPopUp()->isVisibleTo(m_group));
    EXPECT_TRUE(m_group->colorPopUp()->isVisibleTo(m_group));
    EXPECT_EQ(globals().get(doc::backgroundImagePath), png);
    EXPECT_EQ(m_panel->summaryText(LayoutGroup::Background), QStringLiteral("Color fill"));
    QTest::mouseClick(m_group->segment(1), Qt::LeftButton);
    EXPECT_EQ(m_group->imageNameField()->text(), png);

    events.clear();
    m_group->fittingPopUp()->setCurrentIndex(3);
    // QComboBox emits activated() for a user's choice but not for setCurrentIndex(), so the test
    // emits it by hand. The two steps together must refresh the preview exactly once.
    Q_EMIT m_group->fittingPopUp()->activated(3);
    EXPECT_EQ(globals().get(doc::backgroundFittingType), model::BackgroundFittingType::StretchToFill);
    EXPECT_EQ(previewRefreshes(), 1);

    // Bleed shows in the summary and leaves the preview alone.
    events.clear();
    m_group->bleedButton()->click();
    EXPECT_TRUE(globals().get(doc::bleed));
    EXPECT_EQ(m_panel->summaryText(LayoutGroup::Background), QStringLiteral("Image; bleed"));
    EXPECT_EQ(previewRefreshes(), 0);

    // A new document shows its own settings.
    newDocument();
    // The previous document had bleed on, the picture type and fitting index 3. All three controls
    // must now show the new document's values.
    EXPECT_FALSE(m_group->bleedButton()->isChecked());
    EXPECT_TRUE(m_group->segment(0)->isChecked());
    EXPECT_EQ(m_group->fittingPopUp()->currentIndex(), 2);
}

} // namespace
} // namespace vellora::settings
