// Test programs run side by side: each must keep its settings, data and cache
// files apart from the user's and from every other test process.
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

TEST(PrivateFolders, SettingsDataAndCacheLieInAFolderOfThisProcessOnly)
{
    const QString privateRoot = QFileInfo(qEnvironmentVariable("XDG_CONFIG_HOME")).absolutePath();
    ASSERT_TRUE(privateRoot.startsWith(QDir::tempPath() + QLatin1Char('/'))) << privateRoot.toStdString();
    EXPECT_EQ(QFileInfo(qEnvironmentVariable("XDG_RUNTIME_DIR")).absolutePath(), privateRoot);

    const struct
    {
        const char *what;
        QString path;
    } cases[] = {
        {"settings file", QSettings().fileName()},
        {"generic settings", QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)},
        {"application data", QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)},
        {"generic data", QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)},
        {"cache", QStandardPaths::writableLocation(QStandardPaths::CacheLocation)},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(c.path.startsWith(privateRoot + QLatin1Char('/'))) << c.what << ": " << c.path.toStdString();
        EXPECT_FALSE(c.path.startsWith(QDir::homePath() + QLatin1Char('/'))) << c.what;
    }
    // Only this user may enter the folders.
    const QFileInfo config(qEnvironmentVariable("XDG_CONFIG_HOME"));
    EXPECT_EQ(config.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions());
}

} // namespace
