// moravel-probe [SCRIPT]: the demonstration on the headless window system, driven by a script
// read from SCRIPT or standard input; state as JSON on standard output.

#include <filesystem>
#include <fstream>
#include <iostream>

#include "apps/probe/Probe.h"

int main(int argc, char** argv) {
    if (argc > 2) {
        std::cerr << "usage: moravel-probe [SCRIPT]\n";
        return Probe::kScriptError;
    }
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::canonical("/proc/self/exe", error);
    const std::string folder = error ? "." : executable.parent_path().string();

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
