// moravel-probe [SCRIPT]: the demonstration on the headless window system, driven by a script
// read from SCRIPT or standard input; state as JSON on standard output.

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

#include <fstream>
#include <iostream>

#include "apps/probe/Probe.h"
#include "platform/window/ExecutableFolder.h"

int main(int argc, char** argv) {
#ifdef _WIN32
    // The same bytes as on every platform: no "\r" before each "\n".
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    if (argc > 2) {
        std::cerr << "usage: moravel-probe [SCRIPT]\n";
        return Probe::kScriptError;
    }
    const std::string folder = platform::executableFolder();

    if (argc == 2) {
        std::ifstream script(argv[1]);
        if (!script) {
            std::cerr << "moravel-probe: cannot read " << argv[1] << "\n";
            return Probe::kScriptError;
        }
        Probe probe(argv[1], folder, std::cout, std::cerr);
        return probe.run(script);
    }
    Probe probe("<stdin>", folder, std::cout, std::cerr);
    return probe.run(std::cin);
}
