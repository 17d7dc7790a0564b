// Dropped and chosen paths expand into the files they stand for: folders give their
// visible pictures in the order found, links to files give the file, and nothing that
// is hidden, a package, a link to a folder or a broken link comes through.
#include "workspace/DroppedFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vellora::testing {
namespace {

using workspace::expandedFilePathsForDroppedPaths;

class DroppedFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // drop/            a.jpg .b.jpg .DS_Store notes.txt c.jpg(link) hidden.jpg
        //   sub/           d.png
        //   Photos.app/    e.jpg   (a package)
        //   linked/        -> sub  (a link to a folder)
        //   loop/          -> drop (a link back up)
        //   broken.jpg     -> nowhere
        QDir root(path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("sub")));
        ASSERT_TRUE(root.mkpath(QStringLiteral("Photos.app")));
        ASSERT_TRUE(root.mkpath(QStringLiteral("elsewhere")));
        for (const char *name : {"a.jpg", ".b.jpg", "hidden.jpg", "sub/d.png", "Photos.app/e.jpg", "elsewhere/c.jpg"})
            writePicture(name);
        writeText(".DS_Store");
        writeText("notes.txt");
        writeText(".hidden", "hidden.jpg\n");
        ASSERT_TRUE(QFile::link(path("elsewhere/c.jpg"), path("c.jpg")));
        ASSERT_TRUE(QFile::link(path("sub"), path("linked")));
        ASSERT_TRUE(QFile::link(path(), path("loop")));
        ASSERT_TRUE(QFile::link(path("missing.jpg"), path("broken.jpg")));
    }

    QString path(const char *name = nullptr) const
    {
        return name ? m_dir.filePath(QString::fromUtf8(name)) : m_dir.path();
    }
    void writePicture(const char *name)
    {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(path(name), QString::fromUtf8(name).endsWith(QLatin1String(".png")) ? "PNG" : "JPG"));
    }
    void writeText(const char *name, const QByteArray &text = "text")
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir m_dir;
};

TEST_F(DroppedFilesTest, AFolderGivesItsVisibleFilesAndNeverEntersLinksOrPackages)
{
    const QString c = QFileInfo(path("elsewhere/c.jpg")).canonicalFilePath();
    const QString folder = path();
    const struct
    {
        bool onlyImages;
        bool subfolders;
        QStringList expected;
    } cases[] = {
        {true, false, {path("a.jpg"), c}},
        {true, true, {path("a.jpg"), c, path("elsewhere/c.jpg"), path("sub/d.png")}},
        {false, false, {path("a.jpg"), c, path("notes.txt")}},
    };
    for (const auto &k : cases) {
        EXPECT_EQ(expandedFilePathsForDroppedPaths({folder}, k.onlyImages, k.subfolders), k.expected)
            << "only images " << k.onlyImages << ", subfolders " << k.subfolders;
    }
}

TEST_F(DroppedFilesTest, DroppedItemsAreTakenInTheirOrderAndLeftOutByTheSameRules)
{
    const QString c = QFileInfo(path("elsewhere/c.jpg")).canonicalFilePath();
    const QStringList dropped{path("sub/d.png"),   path(".b.jpg"), path(".DS_Store"), path("hidden.jpg"),
                              path("Photos.app"),  path("linked"), path("loop"),      path("broken.jpg"),
                              path("missing.jpg"), QString(),      path("c.jpg"),     path("a.jpg"),
                              path("a.jpg")};
    EXPECT_EQ(expandedFilePathsForDroppedPaths(dropped, true, true),
              (QStringList{path("sub/d.png"), c, path("a.jpg"), path("a.jpg")}));
    // A folder dropped twice gives its files twice.
    EXPECT_EQ(expandedFilePathsForDroppedPaths({path("sub"), path("sub")}, true, true),
              (QStringList{path("sub/d.png"), path("sub/d.png")}));
}

} // namespace
} // namespace vellora::testing
