// The real program with one addition for measuring: it counts the main window's timer events
// and writes the count to the file named by MORAVEL_TICK_FILE at every event, so a script can
// read the achieved tick rate from outside (TickCounting.h).

#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "bench/window/TickCounting.h"
#include "platform/window/qt/QtWindowSystem.h"
#include "windows/Program.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const char* path = std::getenv("MORAVEL_TICK_FILE");
    std::FILE* file = path != nullptr ? std::fopen(path, "w") : nullptr;
    platform::qt::QtWindowSystem system;
    tick_counting::CountingSystem counting(system, file);
    numeric::Random random;
    Program program(counting, random);
    const int status = system.run([&] { program.Start(); });
    if (file != nullptr) std::fclose(file);
    return status;
}
