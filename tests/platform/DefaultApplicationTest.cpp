/*
 * Looks up the name of the application that opens a type or a file, using desktop entries and
 * association lists that the tests write into a temporary tree. The fixture points all the XDG
 * directories into that tree, so the applications installed on the machine play no part. Tests
 * write entries and lists first, then ask, and often rewrite a list to see the answer change. A
 * separate test at the end compares volume names with what QStorageInfo reports for a temporary
 * folder.
 */
#include "platform/DefaultApplication.h"
#include "platform/VolumeName.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using vellora::platform::DefaultApplicationFinder;
using vellora::platform::XdgDirectories;

namespace {

class DefaultApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_dirs.configHome = path(QStringLiteral("config"));
        m_dirs.configDirs = {path(QStringLiteral("xdg"))};
        m_dirs.dataHome = path(QStringLiteral("local"));
        m_dirs.dataDirs = {path(QStringLiteral("share"))};
        // Naming the desktop is what brings kde-mimeapps.list into the search.
        m_dirs.desktops = {QStringLiteral("kde")};
    }

    QString path(const QString &relative) const { return m_root.filePath(relative); }

    // Creates the folders on the way and replaces a file that is already there; tests rely on this
    // when they write the same list again. A failed assertion here ends only this helper, not the
    // test that called it.
    void write(const QString &relative, const QByteArray &text)
    {
        const QString file = path(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text);
    }

    // Writes a minimal desktop entry into the shared data folder. The extra lines land in the same
    // [Desktop Entry] group, so they can add a translated name or the Hidden key.
    void application(const QString &relative, const QByteArray &name, const QByteArray &extra = {})
    {
        write(QStringLiteral("share/applications/") + relative,
              "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=x %f\n" + extra);
    }

    // Makes a new finder for each question, so a list rewritten between two questions counts even
    // if a finder keeps what it has read.
    QString nameFor(const QString &mimeType, const QLocale &locale = QLocale(QStringLiteral("en_US")))
    {
        DefaultApplicationFinder finder(m_dirs, locale);
        return finder.applicationNameForMimeType(mimeType);
    }

    QTemporaryDir m_root;
    XdgDirectories m_dirs;
};

} // namespace

TEST_F(DefaultApplicationTest, DefaultFromTheAssociationLists)
{
    application(QStringLiteral("viewer.desktop"), "Picture Viewer", "Name[de]=Bildbetrachter\n");
    application(QStringLiteral("editor.desktop"), "Paint Studio");
    write(QStringLiteral("share/applications/mimeapps.list"),
          "[Default Applications]\nimage/jpeg=viewer.desktop;\nimage/png=viewer.desktop\n");
    EXPECT_EQ(nameFor(QStringLiteral("image/jpeg")), QStringLiteral("Picture Viewer"));
    EXPECT_EQ(nameFor(QStringLiteral("image/jpeg"), QLocale(QStringLiteral("de_DE"))),
              QStringLiteral("Bildbetrachter"));

    // The user's own list, and the desktop's list within it, come first.
    write(QStringLiteral("config/mimeapps.list"), "[Default Applications]\nimage/jpeg=editor.desktop;\n");
    EXPECT_EQ(nameFor(QStringLiteral("image/jpeg")), QStringLiteral("Paint Studio"));
    // Both lists lie in the same folder and disagree about image/jpeg; the one with the desktop's
    // prefix wins.
    write(QStringLiteral("config/kde-mimeapps.list"), "[Default Applications]\nimage/jpeg=viewer.desktop;\n");
    EXPECT_EQ(nameFor(QStringLiteral("image/jpeg")), QStringLiteral("Picture Viewer"));
}

TEST_F(DefaultApplicationTest, SkipsApplicationsThatAreNotThere)
{
    application(QStringLiteral("hidden.desktop"), "Hidden Tool", "Hidden=true\n");
    application(QStringLiteral("vendor/viewer.desktop"), "Vendor Viewer");
    // The list is tried from left to right. The first has no entry, the second is marked hidden
    // and the third points out of the applications folder. The id vendor-viewer.desktop stands for
    // vendor/viewer.desktop, as a subfolder's slash becomes a dash.
    write(QStringLiteral("config/mimeapps.list"),
          "[Default Applications]\nimage/tiff=gone.desktop;hidden.desktop;../escape.desktop;vendor-viewer.desktop;\n");
    EXPECT_EQ(nameFor(QStringLiteral("image/tiff")), QStringLiteral("Vendor Viewer"));
}

TEST_F(DefaultApplicationTest, FallsBackToAssociatedApplications)
{
    // The entry itself holds \s, the desktop file escape for a space, so the name must read "First
    // Choice".
    application(QStringLiteral("first.desktop"), "First\\sChoice");
    application(QStringLiteral("second.desktop"), "Second Choice");
    application(QStringLiteral("cached.desktop"), "Cached Choice");
    // With no default set for image/gif, the cache of types that applications declare is the last
    // resort.
    write(QStringLiteral("share/applications/mimeinfo.cache"),
          "[MIME Cache]\nimage/gif=cached.desktop;\nimage/webp=first.desktop;\n");
    EXPECT_EQ(nameFor(QStringLiteral("image/gif")), QStringLiteral("Cached Choice"));

    write(QStringLiteral("config/mimeapps.list"),
          "[Added Associations]\nimage/gif=first.desktop;second.desktop;\n"
          "[Removed Associations]\nimage/gif=first.desktop;\nimage/webp=first.desktop;\n");
    // Of the two added applications the first is also removed, which leaves the second, and that
    // one goes before the cached choice.
    EXPECT_EQ(nameFor(QStringLiteral("image/gif")), QStringLiteral("Second Choice"));
    // The cache still offers first.desktop for this type, but the user's removal covers the cache
    // as well.
    EXPECT_EQ(nameFor(QStringLiteral("image/webp")), QString());
    EXPECT_EQ(nameFor(QStringLiteral("image/bmp")), QString());

    // A type without an application of its own takes its parent type's.
    write(QStringLiteral("config/mimeapps.list"), "[Default Applications]\ntext/plain=first.desktop\n");
    // C source is a kind of text/plain in the shared MIME database, so the parent's default
    // answers.
    EXPECT_EQ(nameFor(QStringLiteral("text/x-csrc")), QStringLiteral("First Choice"));
}

TEST_F(DefaultApplicationTest, FilesAreTypedByTheirContents)
{
    application(QStringLiteral("viewer.desktop"), "Picture Viewer");
    write(QStringLiteral("config/mimeapps.list"), "[Default Applications]\nimage/png=viewer.desktop;\n");
    // PNG bytes behind a name that says nothing.
    write(QStringLiteral("pictures/noext"), QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(32, 0));
    DefaultApplicationFinder finder(m_dirs, QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(finder.applicationNameForFile(path(QStringLiteral("pictures/noext"))), QStringLiteral("Picture Viewer"));
    // The extension alone would lead to the viewer, but a file that is not there gets no name.
    EXPECT_EQ(finder.applicationNameForFile(path(QStringLiteral("pictures/missing.png"))), QString());
    EXPECT_EQ(finder.applicationNameForFile(QString()), QString());
}

TEST(VolumeName, NamesTheVolumeOfTheNearestExistingFolder)
{
    using vellora::platform::volumeNameForFilePath;
    using vellora::platform::volumeNameForPath;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStorageInfo storage(dir.path());
    // A volume without a label goes by the last part of its mount point. For the root "/" that
    // part is empty, which is why the dash is expected below.
    const QString expected = !storage.name().isEmpty() ? storage.name() : QFileInfo(storage.rootPath()).fileName();

    EXPECT_EQ(volumeNameForFilePath(dir.path()), expected);
    EXPECT_EQ(volumeNameForPath(dir.path()), expected.isEmpty() ? QStringLiteral("-") : expected);
    // Neither the folders nor the file exist. The first function then gives nothing, while the
    // second climbs to the temporary folder and names its volume.
    const QString missing = dir.filePath(QStringLiteral("no/such/../folder/picture.jpg"));
    EXPECT_EQ(volumeNameForFilePath(missing), QString());
    EXPECT_EQ(volumeNameForPath(missing), volumeNameForPath(dir.path()));
    EXPECT_EQ(volumeNameForPath(QString()), QStringLiteral("-"));
}
