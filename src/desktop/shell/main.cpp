// The executable's entry. --help and --version print and end without a
// display; with --headless among its arguments the program runs in batch
// mode on the headless platform; otherwise the desktop workbench starts: a
// second launch hands its files to the running one (which brings its windows
// back) and ends, the first one builds its interface, runs the start-up
// callbacks and the program, and opens the files given on the command line.

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/inbound.h"
#include "entry/dispatch.h"
#include "desktop/shell/shell.h"
#include "tools/files.h"
#include "tools/resources.h"

namespace {

// Hands a file from the desktop to the program, which reads it by its
// extension or its content; a folder or a missing file gets its line in the
// text window at once.
void openFromDesktop(const std::string& path)
{
    const int64_t kind = fileexists(path);  // 1 a file, 2 a folder, 0 nothing
    if (kind == 1) {
        Shell::openDocument(path);
    } else {
        // The program prints the line on its own thread.
        InboundReportUnopenedFile(path, kind != 0);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> status = RasterbenchRunWithoutDesktop(argc, argv)) return *status;

    QApplication app(argc, argv);
    QApplication::setApplicationName("rasterbench");
    QApplication::setDesktopFileName("rasterbench");
    // Closing or hiding every window never ends the application; Quit does.
    QApplication::setQuitOnLastWindowClosed(false);

    // Files named on the command line, as absolute paths (Qt has taken its
    // own options out of the arguments already).
    std::vector<std::string> files;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i].isEmpty()) continue;
        files.push_back(QFileInfo(arguments[i]).absoluteFilePath().toStdString());
    }

    const QString server = Shell::serverName();
    if (Shell::handOff(server, files)) {
        // The running instance shows a line for every file it cannot open;
        // this launch fails when none of its files exists, so that a script
        // or a file manager sees the failure too.
        size_t missing = 0;
        for (const std::string& f : files) {
            if (fileexists(f) != 1) {
                std::fprintf(stderr, "rasterbench: %s: no such file\n", f.c_str());
                ++missing;
            }
        }
        return !files.empty() && missing == files.size() ? 1 : 0;
    }

    Shell shell;
    std::string error;
    if (!shell.build(resourcefolder() + "/interface.json", error)) {
        std::fprintf(stderr, "rasterbench: %s\n", error.c_str());
        return 1;
    }
    shell.setFileOpener(openFromDesktop);
    if (!shell.listen(server)) {
        std::fprintf(stderr, "rasterbench: files of later launches cannot be received (%s)\n",
                     server.toLocal8Bit().constData());
    }

    shell.willFinishLaunching();
    QTimer::singleShot(0, &shell, [&shell, files] {
        shell.didFinishLaunching(InboundProgramMain);
        for (const std::string& f : files) shell.openFromDesktop(f);
    });
    app.exec();
    // The program thread and the runtime's background processes run for
    // ever and are not joined; the process ends here without tearing down
    // what they may still be using.
    std::fflush(stdout);
    std::_Exit(0);
}
