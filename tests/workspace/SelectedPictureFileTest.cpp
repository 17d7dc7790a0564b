/*
 * Checks which file or folder is handed to the system when a selected frame's picture is shown or
 * opened, or when part of a path is clicked. Real files in a temporary folder decide what exists,
 * and a recording opener takes the requests, so nothing is launched. The selection goes through
 * the frame selection object, which the code under test reads on each call. Every row compares the
 * returned bool with the recorded requests: true goes with a request made, false with none.
 */
#include "model/FlowFixture.h"
#include "support/RecordingFileOpener.h"

#include "workspace/FrameSelection.h"
#include "workspace/SelectedPictureFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace vellora::testing {
namespace {

using workspace::GridCell;

// Two pages of a 1 × 3 grid: a picture that exists, one whose folder is gone, and an
// skipped cell on page 1; the existing picture again on page 2.
class SelectedPictureFileTest : public FlowTest
{
protected:
    // The base fixture must be set up first, since the grid, the pictures and the selection all
    // work on its model.
    void SetUp() override
    {
        FlowTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("pictures")));
        // Opening for writing creates an empty file, which is enough: these tests depend on the
        // file existing, not on its contents.
        QFile picture(existing());
        ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
        setGrid(1, 3);
        setPages(2);
        setPictures({existing(), missing(), existing()});
        flow(false);
        setCellValue(int(model::ItemType::Skipped), model::keys::pageItem::itemType, 0, 0, 2);
        // The first flow puts all three pictures on page 1. Once its third cell is marked as
        // skipped, the second flow moves the third picture on to page 2.
        flow(false);
        selection = std::make_unique<workspace::FrameSelection>(model());
        file = std::make_unique<workspace::SelectedPictureFile>(output(), *selection, opener);
    }
    void TearDown() override
    {
        // Released in the reverse order of creation: file was built on the selection, and the
        // selection on the model that the base fixture tears down last.
        file.reset();
        selection.reset();
        FlowTest::TearDown();
    }

    QString folder() const { return m_dir.filePath(QStringLiteral("pictures")); }
    QString existing() const { return m_dir.filePath(QStringLiteral("pictures/here.jpg")); }
    // The folder "moved away" is never created, so the nearest existing folder above this file is
    // folder().
    QString missing() const { return m_dir.filePath(QStringLiteral("pictures/moved away/gone.jpg")); }

    QTemporaryDir m_dir;
    RecordingFileOpener opener;
    std::unique_ptr<workspace::FrameSelection> selection;
    std::unique_ptr<workspace::SelectedPictureFile> file;
};

TEST_F(SelectedPictureFileTest, ShowAndOpenActOnTheOnePictureSelectedOnTheShownPage)
{
    const struct
    {
        const char *name;
        // Cells are given as page, row and column, counted from 0: {0, 0, 2} is the skipped cell
        // and {1, 0, 0} lies on page 2.
        QList<GridCell> cells;
        QString revealed; // shown in the file manager
        QString opened;   // opened by Show in File Manager
        // Opening does not check for the file. A picture that is gone is still passed on by its
        // own path, while showing it falls back to the folder.
        QString openedByOpen;
    } cases[] = {
        {"existing picture", {{0, 0, 0}}, existing(), {}, existing()},
        {"with a frame of another page", {{1, 0, 0}, {0, 0, 0}}, existing(), {}, existing()},
        {"picture that is gone", {{0, 0, 1}}, {}, folder(), missing()},
        {"skipped cell", {{0, 0, 2}}, {}, {}, {}},
        {"two frames", {{0, 0, 0}, {0, 0, 1}}, {}, {}, {}},
        {"nothing", {}, {}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        selection->removeAllItemSelectionEntries();
        for (const GridCell &cell : c.cells)
            selection->addEntry(cell);
        // The opener keeps adding to its lists, so each row starts them empty.
        opener.openedFiles.clear();
        opener.revealedFiles.clear();

        EXPECT_EQ(file->showInFileManager(), !c.revealed.isEmpty() || !c.opened.isEmpty());
        EXPECT_EQ(opener.revealedFiles,
                  c.revealed.isEmpty() ? QList<QStringList>() : QList<QStringList>{QStringList{c.revealed}});
        EXPECT_EQ(opener.openedFiles, c.opened.isEmpty() ? QStringList() : QStringList{c.opened});

        // Showing a missing picture has already recorded its folder here, which must not be
        // counted with the open request.
        opener.openedFiles.clear();
        EXPECT_EQ(file->openWithDefaultApplication(), !c.openedByOpen.isEmpty());
        EXPECT_EQ(opener.openedFiles, c.openedByOpen.isEmpty() ? QStringList() : QStringList{c.openedByOpen});
    }
}

TEST_F(SelectedPictureFileTest, PathClickOpensFoldersShowsFilesAndFallsBackToTheNearestFolder)
{
    // A path followed by the missing-image text names no file either and leads to the same folder.
    // When only the root directory is left above a path, nothing is opened, and an empty path does
    // nothing.
    const struct
    {
        QString component;
        QString revealed;
        QString opened;
    } cases[] = {
        {folder(), {}, folder()},
        {existing(), existing(), {}},
        {missing(), {}, folder()},
        {missing() + QStringLiteral(" ⚠️ Missing Image"), {}, folder()},
        {QStringLiteral("/no such root folder/picture.jpg"), {}, {}},
        {QString(), {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.component.toStdString());
        opener.openedFiles.clear();
        opener.revealedFiles.clear();
        EXPECT_EQ(file->openPathComponent(c.component), !c.revealed.isEmpty() || !c.opened.isEmpty());
        EXPECT_EQ(opener.revealedFiles,
                  c.revealed.isEmpty() ? QList<QStringList>() : QList<QStringList>{QStringList{c.revealed}});
        EXPECT_EQ(opener.openedFiles, c.opened.isEmpty() ? QStringList() : QStringList{c.opened});
    }
}

} // namespace
} // namespace vellora::testing
