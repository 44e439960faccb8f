// moravel.html's program: the demonstration on the web window system. The page's script
// (app.js) puts the ball picture into the program's folder in the page's memory and has the
// browser decode it, then starts the demonstration; a dropped or chosen picture, or the page's
// start-again button, starts it afresh.

#include <emscripten.h>

#include <cstdint>
#include <memory>

#include "platform/numeric/Random.h"
#include "platform/window/web/WebWindowSystem.h"
#include "windows/Program.h"

namespace {

// Where the program finds its ball.bmp: a folder in the page's memory, which app.js fills.
constexpr const char* kFolder = "/moravel";

struct Run {
    Run(std::int32_t width, std::int32_t height) : system(width, height, kFolder) {}
    platform::web::WebWindowSystem system;
    numeric::Random random;
    Program program{system, random};
};

std::unique_ptr<Run> run;

}  // namespace

extern "C" {

// Starts the demonstration afresh on a viewport of width x height CSS pixels: the previous
// run's windows leave the page first.
EMSCRIPTEN_KEEPALIVE void moravel_start(int width, int height) {
    run.reset();
    run = std::make_unique<Run>(width, height);
    Program& program = run->program;
    run->system.deliver([&program] { program.Start(); });
}

}  // extern "C"

int main() {
    return 0;
}
