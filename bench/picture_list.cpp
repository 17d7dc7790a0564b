// Adds a generated folder of 10,000 small pictures to the picture list, then sorts it
// by every attribute in both orders, and prints the times. The pictures are made once
// in the temporary folder and reused by later runs.
#include "model/Globals.h"
#include "model/Output.h"
#include "model/PictureSort.h"
#include "model/Pictures.h"
#include "model/UndoStack.h"
#include "model/keys/PicturesKeys.h"
#include "platform/LibraryInit.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>

using namespace vellora;

namespace {

// Runs the picture list's operations one after another on a single list, restarting one timer
// before each. The order matters: the import fills the list that the second import and the sorts
// work on, and the removal comes last so that the undo has a full list to bring back. Settings
// live in a temporary folder made for the run, while the pictures stay behind in a fixed folder
// whose marker file tells later runs that it is complete.
constexpr int kFolders = 20;
constexpr int kFilesPerFolder = 500;

// Encodes one square picture in memory. The side also picks the hue, so the sides 1 to 8 used here
// give eight different colours, from 37 to 296 degrees.
QByteArray pngBytes(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((side * 37) % 360, 200, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The corpus folder: kFolders subfolders of kFilesPerFolder PNG files of a few sizes.
QString corpus()
{
    const QString root = QDir(QDir::tempPath()).filePath(QStringLiteral("vellora-bench-picture-list-10000"));
    const QString done = QDir(root).filePath(QStringLiteral(".complete"));
    if (QFile::exists(done))
        return root;
    // No marker means that an earlier run stopped halfway or never began, so whatever is there is
    // cleared and made again from the start.
    QDir(root).removeRecursively();
    QByteArray variants[8];
    for (int i = 0; i < 8; ++i)
        variants[i] = pngBytes(i + 1);
    for (int folder = 0; folder < kFolders; ++folder) {
        const QString dir = QDir(root).filePath(QStringLiteral("Folder %1").arg(folder + 1));
        QDir().mkpath(dir);
        for (int file = 0; file < kFilesPerFolder; ++file) {
            // Numbering runs on across the folders, so no file name occurs twice: the second
            // folder starts at IMG_501.png.
            QFile out(QDir(dir).filePath(QStringLiteral("IMG_%1.png").arg(folder * kFilesPerFolder + file + 1)));
            if (!out.open(QIODevice::WriteOnly))
                return {};
            // As 7 is one less than 8, the variant steps back by one from file to file: 0, 7, 6
            // and so on in the first folder, 1, 0, 7 in the second. Neighbouring files therefore
            // differ in picture size.
            out.write(variants[(file * 7 + folder) % 8]);
        }
    }
    // Written last, after every picture, because its presence alone makes later runs skip the work
    // above.
    QFile mark(done);
    if (!mark.open(QIODevice::WriteOnly))
        return {};
    return root;
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::initLibraries(argv[0]);
    QGuiApplication app(argc, argv);

    QElapsedTimer timer;
    timer.start();
    const QString folder = corpus();
    if (folder.isEmpty()) {
        std::fprintf(stderr, "could not write the pictures\n");
        return 1;
    }
    std::printf("corpus ready (%d pictures): %.1f ms\n", kFolders * kFilesPerFolder, msSince(timer));

    QTemporaryDir settingsDir;
    model::Globals globals(QDir(settingsDir.path()).filePath(QStringLiteral("defaults.ini")));
    globals.loadAllAtStartup();
    model::UndoStack undoStack;
    model::Output output(globals);
    model::Pictures pictures(globals, output);

    timer.restart();
    pictures.importFlowImagesFromFilePaths({folder});
    std::printf("add folder with subfolders: %lld entries in %.1f ms\n",
                static_cast<long long>(globals.getFolderFileListValue().size()), msSince(timer));

    timer.restart();
    pictures.importFlowImagesFromFilePaths({folder});
    std::printf("add the same folder again (all listed): %.1f ms\n", msSince(timer));

    namespace p = model::keys::pictures;
    // Indexed by the sort attribute's value, so the order must follow the model's constants; the
    // empty entry fills index 0, which the loop below doesn't use.
    const char *names[] = {"",
                           "file name",
                           "path",
                           "kind",
                           "size",
                           "modified",
                           "created",
                           "folder path",
                           "folder name",
                           "folder modified",
                           "folder created",
                           "folder level"};
    std::printf("\nsort (files view for 1-6, folders-and-files view for 7-11), ms: ascending / descending\n");
    for (int attribute = model::SortFileName; attribute <= model::SortFolderLevel; ++attribute) {
        const bool folderAttribute = attribute >= model::SortFolderPath;
        // One level is sorted at a time, with the other level's attribute at 0. For "size" (4)
        // this sets list type 0, file attribute 4 and folder attribute 0; for "folder path" (7),
        // list type 1, file attribute 0 and folder attribute 7.
        pictures.setGlobal(folderAttribute ? 1 : 0, p::listType);
        pictures.setGlobal(folderAttribute ? 0 : attribute, p::fileListSortAttribute);
        pictures.setGlobal(folderAttribute ? attribute : 0, p::folderListSortAttribute);
        double times[2];
        // The list isn't put back between the two orders, so the descending sort starts from what
        // the ascending one left.
        for (int order = 0; order < 2; ++order) {
            pictures.setGlobal(order, folderAttribute ? p::folderListSortOrderType : p::fileListSortOrderType);
            timer.restart();
            // 9999 is the last index of a list of 10,000 entries; these numbers go with the folder
            // and file counts at the top.
            pictures.handleSortFileList({{0, 5000, 9999}, {}});
            times[order] = msSince(timer);
        }
        std::printf("  %2d %-16s %8.1f / %8.1f\n", attribute, names[attribute], times[0], times[1]);
    }

    pictures.setGlobal(1, p::listType);
    pictures.setGlobal(int(model::SortFolderPath), p::folderListSortAttribute);
    pictures.setGlobal(int(model::SortFileName), p::fileListSortAttribute);
    // The loop above ends with both orders at 1, so they are set back to 0 for this run.
    pictures.setGlobal(0, p::fileListSortOrderType);
    pictures.setGlobal(0, p::folderListSortOrderType);
    timer.restart();
    pictures.handleSortFileList({});
    std::printf("two levels (folder path, then file name): %.1f ms\n", msSince(timer));

    timer.restart();
    pictures.removeAllFiles();
    std::printf("\nremove all: %.1f ms\n", msSince(timer));
    timer.restart();
    undoStack.stack().undo();
    std::printf("undo remove all: %.1f ms (%lld entries)\n", msSince(timer),
                static_cast<long long>(globals.getFolderFileListValue().size()));
    return 0;
}
