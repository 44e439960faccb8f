// first-pixel X Y RRGGBB COMMAND [ARGUMENT...]
// Starts COMMAND and prints the milliseconds from its start until the screen pixel (X, Y) of
// the X display in $DISPLAY shows the colour RRGGBB (hexadecimal), then ends the command. The
// pixel is read every millisecond, a one-pixel GetImage of the root window. Exits 1 when the
// colour has not shown within 20 seconds or the command ended first, 2 on bad arguments.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// The pixel as 0xRRGGBB, or -1 when it cannot be read.
long pixelAt(xcb_connection_t* connection, xcb_window_t root, int x, int y) {
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root,
                                          std::int16_t(x), std::int16_t(y), 1, 1, ~0u),
                            nullptr);
    if (reply == nullptr) return -1;
    long value = -1;
    if (xcb_get_image_data_length(reply) >= 4) {
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, xcb_get_image_data(reply), 4);
        value = long(pixel & 0xFFFFFF);
    }
    std::free(reply);
    return value;
}

void finish(pid_t child) {
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fputs("usage: first-pixel X Y RRGGBB COMMAND [ARGUMENT...]\n", stderr);
        return 2;
    }
    const int x = std::atoi(argv[1]);
    const int y = std::atoi(argv[2]);
    const long colour = std::strtol(argv[3], nullptr, 16);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        std::fputs("first-pixel: cannot open the display\n", stderr);
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;

    const auto began = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        execvp(argv[4], argv + 4);
        _exit(127);
    }
    for (;;) {
        if (pixelAt(connection, root, x, y) == colour) break;
        if (waitpid(child, nullptr, WNOHANG) == child) return 1;
        if (std::chrono::steady_clock::now() - began > std::chrono::seconds(20)) {
            finish(child);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - began;
    std::printf("%.1f\n", elapsed.count());
    finish(child);
    xcb_disconnect(connection);
    return 0;
}
