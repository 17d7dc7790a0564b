#include "platform/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using vellora::platform::ReplacingFile;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QStringList entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

} // namespace

TEST(ReplacingFile, ALinkAtThePathIsReplacedAndWhatItPointsToIsLeft)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    const QString outside = dir.filePath(QStringLiteral("outside"));
    const QString path = dir.filePath(QStringLiteral("folder/file"));
    writeFile(outside, "outside");
    ASSERT_TRUE(QFile::link(outside, path));

    ReplacingFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("new");
    EXPECT_EQ(contents(path), QByteArray("outside")) << "nothing is in place before the commit";
    ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(contents(path), QByteArray("new"));
    EXPECT_EQ(contents(outside), QByteArray("outside"));
    EXPECT_EQ(entries(dir.filePath(QStringLiteral("folder"))), QStringList{QStringLiteral("file")});
}

// A writer that ended before its commit (the program killed) leaves its temporary file;
// the next start removes it, and only it: a file still being written, a link and a
// person's own files stay.
TEST(ReplacingFile, TheNextStartRemovesOnlyAbandonedTemporaryFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const QString outside = dir.filePath(QStringLiteral("outside"));
    writeFile(outside, "outside");
    QDir(folder).mkdir(QStringLiteral("export"));
    const QString exportFolder = dir.filePath(QStringLiteral("export"));
    // What a killed writer leaves: its temporary file, no longer held.
    writeFile(QDir(exportFolder).filePath(QStringLiteral(".0123456789abcdef.part")), "cut");
    writeFile(QDir(exportFolder).filePath(QStringLiteral("notes.part")), "mine");
    writeFile(QDir(exportFolder).filePath(QStringLiteral(".0123456789abcdef.part.txt")), "mine");
    ASSERT_TRUE(QFile::link(outside, QDir(exportFolder).filePath(QStringLiteral(".fedcba9876543210.part"))));

    ReplacingFile live(QDir(exportFolder).filePath(QStringLiteral("sheet.pdf")));
    ASSERT_TRUE(live.open(QIODevice::WriteOnly));
    live.write("being written");
    live.flush();
    const QString liveTemporary = QFileInfo(live.fileName()).fileName();

    ReplacingFile::removeAbandoned(exportFolder);

    QStringList expected{QStringLiteral(".0123456789abcdef.part.txt"), QStringLiteral(".fedcba9876543210.part"),
                         liveTemporary, QStringLiteral("notes.part")};
    expected.sort();
    EXPECT_EQ(entries(exportFolder), expected);
    EXPECT_EQ(contents(outside), QByteArray("outside"));
    ASSERT_TRUE(live.commit()) << live.errorString().toStdString();
    EXPECT_EQ(contents(QDir(exportFolder).filePath(QStringLiteral("sheet.pdf"))), QByteArray("being written"));
}

// A link taking the place of the folder while a file is written there leaves no temporary
// file behind: the commit fails (the final path leads elsewhere now) or the write is
// dropped, and the temporary file goes from the folder it was made in.
TEST(ReplacingFile, AFolderReplacedByALinkDuringTheWriteKeepsNoTemporaryFile)
{
    for (const bool commit : {true, false}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("folder"));
        const QString moved = dir.filePath(QStringLiteral("moved"));
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
        ASSERT_TRUE(QDir().mkdir(folder) && QDir().mkdir(elsewhere));

        ReplacingFile file(QDir(folder).filePath(QStringLiteral("sheet.pdf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("pages");
        ASSERT_TRUE(QDir().rename(folder, moved));
        ASSERT_TRUE(QFile::link(elsewhere, folder));
        if (commit)
            EXPECT_FALSE(file.commit());
        else
            file.cancelWriting();
        EXPECT_EQ(entries(moved), QStringList()) << "commit: " << commit;
        EXPECT_EQ(entries(elsewhere), QStringList()) << "commit: " << commit;
    }
}
