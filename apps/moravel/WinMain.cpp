// moravel.exe: the demonstration as a Windows program. It takes no command line.

#include <cstdio>
#include <exception>

#include "apps/moravel/BallReport.h"
#include "platform/numeric/Random.h"
#include "windows/Program.h"
// Last: it brings Windows' headers, whose macros share names with the blit layer's.
#include "platform/window/win32/Win32WindowSystem.h"

int main() {
    try {
        platform::win32::Win32WindowSystem system;
        numeric::Random random;
        Program program(system, random);
        // The ball picture is loaded with the main window, and said about before it is shown
        // (when the program has a standard error: started from a console or a script).
        return system.run(
            [&] { program.Start([&] { reportBallPicture(Form1::BallFile(system)); }); });
    } catch (const std::exception& error) {
        // No window system: nothing on the screen to report to but standard error.
        std::fprintf(stderr, "moravel: %s\n", error.what());
        return platform::win32::Win32WindowSystem::kErrorStatus;
    }
}
