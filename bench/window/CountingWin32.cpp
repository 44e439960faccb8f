// moravel-counting.exe: the Windows program with the tick counter of TickCounting.h, for the
// real-window tests under Wine.

#include <cstdio>
#include <cstdlib>

#include "bench/window/TickCounting.h"
#include "platform/numeric/Random.h"
#include "windows/Program.h"
// Last: it brings Windows' headers, whose macros share names with the blit layer's.
#include "platform/window/win32/Win32WindowSystem.h"

int main() {
    const char* path = std::getenv("MORAVEL_TICK_FILE");
    std::FILE* file = path != nullptr ? std::fopen(path, "w") : nullptr;
    platform::win32::Win32WindowSystem system;
    tick_counting::CountingSystem counting(system, file);
    numeric::Random random;
    Program program(counting, random);
    const int status = system.run([&] { program.Start(); });
    if (file != nullptr) std::fclose(file);
    return status;
}
