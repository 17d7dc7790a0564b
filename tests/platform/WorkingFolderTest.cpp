/*
 * Checks the life of the working folder: the constructor claims and empties "Working Files" under
 * a base folder, or takes a private temporary folder when that one is held or cannot be made. A
 * lock decides who holds the shared folder and is given up when the object goes, so the scopes and
 * the order of construction in these tests matter. The last test uses child processes, because
 * only a killed process leaves its folder without any cleanup.
 */
#include "platform/WorkingFolder.h"
#include "support/UnfinishedWriterProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using vellora::platform::WorkingFolder;

namespace {

void writeFile(const QString &path)
{
    QFile file(path);
    // A failed ASSERT ends only this helper; the test is marked as failed but carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("left over");
}

QStringList entriesOf(const QString &folder)
{
    // The System filter makes QDir list dangling links too, so one left behind by the emptying
    // would be noticed.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Each test gets a new base, where the working folder is made, and a new outside, which stands for
// files that must survive. folder() spells out the name WorkingFolder is expected to use under the
// base.
class WorkingFolderTest : public ::testing::Test
{
protected:
    QTemporaryDir base;
    QTemporaryDir outside;
    QString folder() const { return base.filePath(QStringLiteral("Working Files")); }
};

TEST_F(WorkingFolderTest, WhatAnEarlierRunLeftIsGoneAndTheFolderIsPrivate)
{
    ASSERT_TRUE(QDir().mkpath(folder() + QStringLiteral("/nested/deeper")));
    writeFile(folder() + QStringLiteral("/page 1.pdf"));
    writeFile(folder() + QStringLiteral("/.hidden"));
    writeFile(folder() + QStringLiteral("/nested/deeper/print.pdf"));

    WorkingFolder working(base.path());
    EXPECT_TRUE(working.isShared());
    EXPECT_EQ(working.path(), folder());
    EXPECT_TRUE(QFileInfo(folder()).isDir());
    EXPECT_TRUE(entriesOf(folder()).isEmpty()) << entriesOf(folder()).join(u',').toStdString();
    // Masking leaves just the read bits of group and others, and both must be clear.
    EXPECT_EQ(QFileInfo(folder()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

TEST_F(WorkingFolderTest, EmptyingNeverFollowsALink)
{
    writeFile(outside.filePath(QStringLiteral("keep.txt")));
    ASSERT_TRUE(QDir().mkpath(outside.filePath(QStringLiteral("sub"))));
    writeFile(outside.filePath(QStringLiteral("sub/keep too.txt")));

    // The folder itself a link, and links to a folder and a file inside a real one.
    struct Case
    {
        const char *what;
        // Run inside the loop rather than up front, because both cases build the same path.
        std::function<void()> arrange;
    } cases[] = {
        {"the folder is a link", [&] { ASSERT_TRUE(QFile::link(outside.path(), folder())); }},
        {"links inside",
         [&] {
             ASSERT_TRUE(QDir().mkpath(folder()));
             ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("sub")), folder() + QStringLiteral("/to folder")));
             ASSERT_TRUE(
                 QFile::link(outside.filePath(QStringLiteral("keep.txt")), folder() + QStringLiteral("/to file")));
             // Its target is never created, so QFile::exists would report this link as absent
             // although its entry is there.
             ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("gone")), folder() + QStringLiteral("/dangling")));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        {
            // The scope ends the instance, and with it its hold on the folder, before the folder
            // is removed below.
            WorkingFolder working(base.path());
            EXPECT_EQ(working.path(), folder());
            // In the first case the link must have given way to a real folder, not been used as
            // one.
            EXPECT_FALSE(QFileInfo(folder()).isSymLink());
            EXPECT_TRUE(QFileInfo(folder()).isDir());
            EXPECT_TRUE(entriesOf(folder()).isEmpty());
        }
        EXPECT_TRUE(QFile::exists(outside.filePath(QStringLiteral("keep.txt"))));
        EXPECT_TRUE(QFile::exists(outside.filePath(QStringLiteral("sub/keep too.txt"))));
        // Clears the path so that the next case can arrange its own folder there.
        ASSERT_TRUE(QDir(folder()).removeRecursively());
    }
}

TEST_F(WorkingFolderTest, AnotherInstanceKeepsItsFilesAndTheLaterOneWorksApart)
{
    WorkingFolder first(base.path());
    ASSERT_TRUE(first.isShared());
    writeFile(first.path() + QStringLiteral("/exporting.pdf"));

    // Made while first is still alive, so the shared folder is taken. Emptying it now would
    // destroy the export in progress, which the last check rules out.
    WorkingFolder second(base.path());
    EXPECT_FALSE(second.isShared());
    EXPECT_FALSE(second.path().isEmpty());
    EXPECT_NE(second.path(), first.path());
    EXPECT_TRUE(QFileInfo(second.path()).isDir());
    EXPECT_TRUE(QFile::exists(first.path() + QStringLiteral("/exporting.pdf")));
}

TEST_F(WorkingFolderTest, AFolderThatCannotBeMadeLeavesATemporaryOne)
{
    // The base is a file, so nothing can be made under it.
    const QString blocked = base.filePath(QStringLiteral("a file"));
    writeFile(blocked);
    WorkingFolder working(blocked);
    EXPECT_FALSE(working.isShared());
    EXPECT_FALSE(working.path().isEmpty());
    EXPECT_TRUE(QFileInfo(working.path()).isDir());

    // A lock released by its holder is taken by the next instance.
    QString shared;
    {
        WorkingFolder first(base.path());
        // Copied out because first ends with this scope, and the next instance must get the same
        // path.
        shared = first.path();
    }
    WorkingFolder next(base.path());
    EXPECT_TRUE(next.isShared());
    EXPECT_EQ(next.path(), shared);
}

} // namespace

// An instance that works in a private folder (another one holds "Working Files") and is
// killed leaves that folder with what it held, an unprotected draft say; the next start
// removes it. A running instance's folder stays, as do folders without their lock and
// links.
TEST_F(WorkingFolderTest, APrivateFolderAKilledInstanceLeftGoesAtTheNextStart)
{
    // Holding the shared folder for the whole test forces both children into private ones.
    WorkingFolder holder(base.path());
    ASSERT_TRUE(holder.isShared());
    QTemporaryDir temporary; // the children's temporary folder
    ASSERT_TRUE(temporary.isValid());
    const QDir system(temporary.path());
    // Both children start with the same arguments and temporary folder; only the kill below sets
    // them apart.
    vellora::testing::UnfinishedWriterProcess killed({QStringLiteral("--working-folder"), base.path()},
                                                     temporary.path());
    vellora::testing::UnfinishedWriterProcess running({QStringLiteral("--working-folder"), base.path()},
                                                      temporary.path());
    // An empty path would mean that the child never wrote its file, and the folder names derived
    // from it would be meaningless.
    ASSERT_FALSE(killed.writtenPath().isEmpty());
    ASSERT_FALSE(running.writtenPath().isEmpty());
    const QString killedFolder = QFileInfo(killed.writtenPath()).path();
    const QString runningFolder = QFileInfo(running.writtenPath()).path();
    // The private folder must lie directly in the folder that is searched later, or its removal
    // could not be tested.
    ASSERT_EQ(QFileInfo(killedFolder).path(), temporary.path());
    // Named as the program names its folders, without a lock: made by someone else.
    ASSERT_TRUE(system.mkdir(QStringLiteral("vellora-working-AbC123")));
    writeFile(system.filePath(QStringLiteral("vellora-working-AbC123/keep.txt")));
    // The name fits the pattern but the entry is a link: it must stay, and so must the file behind
    // it.
    ASSERT_TRUE(QFile::link(outside.path(), system.filePath(QStringLiteral("vellora-working-linked"))));
    writeFile(outside.filePath(QStringLiteral("keep.txt")));
    killed.kill();
    // Shows that the kill itself cleaned nothing up, so the disappearance checked below is the
    // work of the removal.
    ASSERT_TRUE(QFile::exists(killed.writtenPath())) << "what the killed instance left";

    WorkingFolder::removeAbandonedTemporaryFolders(temporary.path());
    EXPECT_FALSE(QFileInfo::exists(killedFolder));
    // The lock lies beside the folder, under the folder's name with .lock added, and has to go
    // along with it.
    EXPECT_FALSE(QFileInfo::exists(killedFolder + QStringLiteral(".lock")));
    // The running child still holds its lock, which is what tells its folder from the abandoned
    // one.
    EXPECT_TRUE(QFile::exists(running.writtenPath()));
    EXPECT_TRUE(QFile::exists(runningFolder + QStringLiteral(".lock")));
    EXPECT_TRUE(QFile::exists(system.filePath(QStringLiteral("vellora-working-AbC123/keep.txt"))));
    EXPECT_TRUE(QFileInfo(system.filePath(QStringLiteral("vellora-working-linked"))).isSymLink());
    EXPECT_TRUE(QFile::exists(outside.filePath(QStringLiteral("keep.txt"))));
}
