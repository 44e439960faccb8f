// The real program with one addition for measuring: it counts the main window's timer events
// and writes the count to the file named by MORAVEL_TICK_FILE at every event, so a script can
// read the achieved tick rate from outside (TickCounting.h).

#include <QApplication>

#include "bench/window/TickCounting.h"
#include "platform/window/qt/QtWindowSystem.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    platform::qt::QtWindowSystem system;
    return tick_counting::RunCounted(system);
}
