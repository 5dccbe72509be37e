// The executable's entry. With --headless among its arguments the program
// runs in batch mode on the headless platform; otherwise the desktop
// workbench starts: a second launch hands its files to the running one and
// ends, the first one builds its interface, runs the start-up callbacks and
// the program, and opens the files given on the command line.

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/batch.h"
#include "app/rasterbench.h"
#include "shell/shell.h"
#include "tools/resources.h"

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) return RasterbenchBatchMain(argc, argv);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("rasterbench");
    QApplication::setApplicationDisplayName("Rasterbench");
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
    if (Shell::handOff(server, files)) return 0;

    Shell shell;
    std::string error;
    if (!shell.build(resourcefolder() + "/interface.json", error)) {
        std::fprintf(stderr, "rasterbench: %s\n", error.c_str());
        return 1;
    }
    if (!shell.listen(server)) {
        std::fprintf(stderr, "rasterbench: files of later launches cannot be received (%s)\n",
                     server.toLocal8Bit().constData());
    }
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &shell, [&shell] { shell.willTerminate(); });

    shell.willFinishLaunching();
    QTimer::singleShot(0, &shell, [&shell, files] {
        shell.didFinishLaunching(RasterbenchMain);
        for (const std::string& f : files) Shell::openDocument(f);
    });
    app.exec();
    // The program thread and the runtime's background processes run for
    // ever and are not joined; the process ends here without tearing down
    // what they may still be using.
    std::fflush(stdout);
    std::_Exit(0);
}
