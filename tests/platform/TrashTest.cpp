/*
 * Checks which paths count as trashed and which trash folders belong to a file. The fixture builds
 * a small tree in a temporary folder and makes it the XDG data folder, so the home trash is the
 * Trash folder inside it and the user's real trash is not touched. The environment belongs to the
 * whole process, so it is put back after each test.
 */
#include "platform/Trash.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace vellora::platform;

namespace {

// Points the XDG data folder at a temporary one for the test's duration.
class Trash : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // qgetenv gives an empty array both for an unset and for an empty variable; the flag lets
        // TearDown tell them apart.
        m_hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        m_savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_dir.path().toLocal8Bit());
        QDir(m_dir.path()).mkpath(QStringLiteral("Trash/files/album"));
        QDir(m_dir.path()).mkpath(QStringLiteral("Trashcan"));
        QDir(m_dir.path()).mkpath(QStringLiteral("pictures"));
        for (const char *name : {"Trash/files/album/a.jpg", "Trashcan/b.jpg", "pictures/c.jpg"}) {
            QFile file(m_dir.filePath(QString::fromUtf8(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    void TearDown() override
    {
        if (m_hadDataHome)
            qputenv("XDG_DATA_HOME", m_savedDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
    }

    QTemporaryDir m_dir;
    bool m_hadDataHome = false;
    QByteArray m_savedDataHome;
};

} // namespace

TEST_F(Trash, OnlyPathsInsideTheTrashAreTrashed)
{
    const QString root = m_dir.path();
    // A second way into the trash whose path does not contain the word Trash, so comparing the
    // text alone would miss it.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/Trash/files"), root + QStringLiteral("/shortcut")));

    struct Case
    {
        QString path;
        bool trashed;
    };
    const Case cases[] = {
        {root + QStringLiteral("/Trash/files/album/a.jpg"), true},
        {root + QStringLiteral("/Trash/files/album/../album/a.jpg"), true},
        {root + QStringLiteral("/Trash/files/gone.jpg"), true}, // already removed from the trash
        {root + QStringLiteral("/shortcut/album/a.jpg"), true}, // through a link
        {root + QStringLiteral("/Trash"), false},               // the trash itself is not in it
        {root + QStringLiteral("/Trashcan/b.jpg"), false},      // a name that only starts alike
        {root + QStringLiteral("/pictures/c.jpg"), false},
        {root + QStringLiteral("/pictures/../Trash/files/album/a.jpg"), true},
        {QString(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isTrashedFileAtPath(c.path), c.trashed) << c.path.toStdString();
}

TEST_F(Trash, VolumeTrashFoldersAreAtTheTopOfTheVolume)
{
    const QString file = m_dir.filePath(QStringLiteral("pictures/c.jpg"));
    QString top = QStorageInfo(file).rootPath();
    // A root of / already ends in a slash, while a mount point such as /home does not. For user
    // 1000 on /home the folders are /home/.Trash-1000 and /home/.Trash/1000.
    if (!top.endsWith(QLatin1Char('/')))
        top += QLatin1Char('/');
    const QString uid = QString::number(::getuid());
    const QStringList folders = trashFoldersForPath(file);
    // The home trash is expected with links resolved, as the temporary folder may itself be
    // reached through one.
    EXPECT_TRUE(folders.contains(QDir(m_dir.path()).canonicalPath() + QStringLiteral("/Trash")));
    EXPECT_TRUE(folders.contains(top + QStringLiteral(".Trash-") + uid));
    EXPECT_TRUE(folders.contains(top + QStringLiteral(".Trash/") + uid));
}
