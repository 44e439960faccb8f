// moravel-counting.exe: the Windows program with the tick counter of TickCounting.h, for the
// real-window tests under Wine.

#include "bench/window/TickCounting.h"
// Last: it brings Windows' headers, whose macros share names with the blit layer's.
#include "platform/window/win32/Win32WindowSystem.h"

int main() {
    platform::win32::Win32WindowSystem system;
    return tick_counting::RunCounted(system);
}
