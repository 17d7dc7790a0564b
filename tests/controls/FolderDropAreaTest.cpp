/*
 * Checks which drags a drop area takes and when it shows its outline. The fixture builds real
 * folders and a file in a temporary directory, then sends drag events straight to the area with no
 * window or mouse involved. One test runs a table of URL lists through an enter and a drop, and
 * compares the answer, the outline and the signal. The other sends a drag that carries only text.
 */
#include "controls/FolderDropArea.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using vellora::controls::FolderDropArea;

namespace {

std::unique_ptr<QMimeData> urlData(const QList<QUrl> &urls)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}

class FolderDropAreaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("a"));
        QDir(m_dir.path()).mkpath(QStringLiteral("b"));
        QFile file(path(QStringLiteral("picture.jpg")));
        // Opening for writing creates the empty file, and the local QFile closes it when it leaves
        // scope.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QUrl local(const QString &name) const { return QUrl::fromLocalFile(path(name)); }

    // Sends a drag over the area and a drop; answers whether the drop was taken.
    bool dropOn(FolderDropArea &area, const QMimeData &data)
    {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&area, &enter);
        // Read between the two events, because the outline is gone once the drop has been handled.
        m_highlightedWhileOver = area.highlighted();
        // Sent even if the enter was refused, so the answer shows what the drop itself decides.
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&area, &drop);
        return drop.isAccepted();
    }

    QTemporaryDir m_dir;
    bool m_highlightedWhileOver = false;
};

TEST_F(FolderDropAreaTest, TakesExactlyOneExistingLocalFolder)
{
    // Made and then removed, so the URL has the form of a real folder's but leads nowhere by the
    // time of the drop.
    QDir(m_dir.path()).mkpath(QStringLiteral("gone"));
    const QUrl gone = local(QStringLiteral("gone"));
    ASSERT_TRUE(QDir(path(QStringLiteral("gone"))).removeRecursively());

    const struct
    {
        const char *what;
        QList<QUrl> urls;
        bool taken;
    } cases[] = {
        {"one folder", {local(QStringLiteral("a"))}, true},
        {"two folders", {local(QStringLiteral("a")), local(QStringLiteral("b"))}, false},
        {"a file", {local(QStringLiteral("picture.jpg"))}, false},
        {"a remote address", {QUrl(QStringLiteral("https://example.com/folder/"))}, false},
        {"a folder deleted before the drop", {gone}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FolderDropArea area;
        QSignalSpy dropped(&area, &FolderDropArea::folderDropped);
        // The events hold only a pointer to this data, so it has to live until dropOn returns.
        const auto data = urlData(c.urls);
        EXPECT_EQ(dropOn(area, *data), c.taken);
        // Any drag of files outlines the area; the outline goes with the drop.
        EXPECT_TRUE(m_highlightedWhileOver);
        EXPECT_FALSE(area.highlighted());
        ASSERT_EQ(dropped.size(), c.taken ? 1 : 0);
        if (c.taken) {
            EXPECT_EQ(dropped.first().first().toString(), path(QStringLiteral("a")));
        }
    }
}

TEST_F(FolderDropAreaTest, ADragOfNoFilesIsNotTaken)
{
    FolderDropArea area;
    QMimeData text;
    // The text is the path of a folder that exists, so a refusal can only come from the missing
    // URLs.
    text.setText(path(QStringLiteral("a")));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&area, &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(area.highlighted());
}

} // namespace
