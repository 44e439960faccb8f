// moravel: the demonstration in a real window. It takes no command line; --help and --version
// print and exit, anything else is ignored.

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "apps/moravel/BallReport.h"
#include "apps/moravel/DisplayChoice.h"
#include "platform/window/qt/QtWindowSystem.h"
#include "windows/Program.h"

namespace {

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 32, 48}) icon.addFile(QString(":/icons/moravel-%1.png").arg(size));
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::puts(
                "Usage: moravel\n"
                "A classroom demonstration of gas pressure: twelve molecules in a container.\n"
                "The menus start and stop the motion and choose the temperature and the\n"
                "volume. The ball picture is ball.bmp beside the program.\n\n"
                "  --help     print this and exit\n"
                "  --version  print the version and exit");
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("moravel " MORAVEL_VERSION);
            return 0;
        }
    }
    const moravel::DisplayChoice display = moravel::ChooseDisplay(
        moravel::DisplayEnvironment::FromProcess(), moravel::DisplayProbes::Real());
    if (!display.ok()) {
        std::fprintf(stderr, "%s\n", display.problem.c_str());
        return 1;
    }
    if (!display.platform.empty()) setenv("QT_QPA_PLATFORM", display.platform.c_str(), 1);

    QApplication application(argc, argv);
    application.setApplicationName("moravel");
    platform::qt::QtWindowSystem system(programIcon());
    numeric::Random random;
    Program program(system, random);
    // The ball picture is loaded with the main window, and said about before it is shown.
    return system.run([&] { program.Start([&] { reportBallPicture(Form1::BallFile(system)); }); });
}
