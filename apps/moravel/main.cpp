// moravel: the demonstration in a real window. It takes no command line; --help and --version
// print and exit, anything else is ignored.

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/window/qt/QtWindowSystem.h"
#include "windows/Program.h"

namespace {

bool hasDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && *platform != '\0') return true;  // the user chose one
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

// Where Xwayland is there, the window runs on X11: the window services need a window that
// places and sizes itself, which Wayland does not offer. A platform the user chose stays.
void choosePlatform() {
    const auto set = [](const char* variable) {
        const char* value = std::getenv(variable);
        return value != nullptr && *value != '\0';
    };
    if (!set("QT_QPA_PLATFORM") && set("DISPLAY") && set("WAYLAND_DISPLAY")) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
}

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
    if (!hasDisplay()) {
        std::fputs(
            "moravel: no display to open the window on (DISPLAY is not set).\n"
            "Run it in a desktop session, or under a virtual X server:\n"
            "  xvfb-run -a moravel\n",
            stderr);
        return 1;
    }

    choosePlatform();
    QApplication application(argc, argv);
    application.setApplicationName("moravel");
    platform::qt::QtWindowSystem system(programIcon());
    numeric::Random random;
    Program program(system, random);
    return system.run([&] { program.Start(); });
}
