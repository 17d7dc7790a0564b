// A program that starts a write, as an export does, says so on its output and then waits,
// its write never finished, until it is killed:
//   unfinished_writer <file>                  writes <file> through a replacing file
//   unfinished_writer --working-folder <base> takes a working folder under <base> and
//                                             leaves a whole draft in it
#include "platform/ReplacingFile.h"
#include "platform/WorkingFolder.h"

#include <QDir>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>

using vellora::platform::ReplacingFile;
using vellora::platform::WorkingFolder;

int main(int argc, char **argv)
{
    const bool working = argc == 3 && std::strcmp(argv[1], "--working-folder") == 0;
    if (argc != 2 && !working) {
        std::fprintf(stderr, "usage: %s <file> | --working-folder <base>\n", argv[0]);
        return 2;
    }
    std::optional<WorkingFolder> folder;
    if (working)
        folder.emplace(QString::fromLocal8Bit(argv[2]));
    const QString path = working ? QDir(folder->path()).filePath(QStringLiteral("Unprotected draft.pdf"))
                                 : QString::fromLocal8Bit(argv[1]);
    ReplacingFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("unfinished") < 0 || !file.flush()
        || (working && !file.commit())) {
        std::fprintf(stderr, "cannot write: %s\n", qPrintable(file.errorString()));
        return 1;
    }
    std::printf("writing %s\n", qPrintable(working ? path : file.fileName()));
    std::fflush(stdout);
    for (;;)
        ::pause();
}
