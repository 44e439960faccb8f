/*
 * Carries calls from the C++ window code into the page's JavaScript. The public functions reduce
 * their arguments to integers and raw pointers, and the EM_JS bodies turn these back into strings,
 * booleans or a byte view for the script. The calls are synchronous, so a pointer has to stay
 * valid just until its call returns. The script must have registered itself before the first call.
 */
#include "platform/window/web/Page.h"

#include <emscripten.h>

// Each function hands over to the page's script, which registers itself as Module.page.
// clang-format off
EM_JS(void, moravel_page_create, (int window, const char* definition), {
    Module.page.createWindow(window, JSON.parse(UTF8ToString(definition)));
});
EM_JS(void, moravel_page_destroy, (int window), { Module.page.destroyWindow(window); });
EM_JS(void, moravel_page_place, (int window, int left, int top, int width, int height,
                                 int clientWidth, int clientHeight), {
    Module.page.placeWindow(window, left, top, width, height, clientWidth, clientHeight);
});
// The comparisons with 0 give the script real booleans instead of the numbers that cross the
// boundary.
EM_JS(void, moravel_page_show, (int window, int shown, int minimised), {
    Module.page.showWindow(window, shown !== 0, minimised !== 0);
});
EM_JS(void, moravel_page_activate, (int window), { Module.page.activateWindow(window); });
EM_JS(void, moravel_page_menu, (int window, int item, int checked, int enabled, int visible), {
    Module.page.setMenuItem(window, item, checked !== 0, enabled !== 0, visible !== 0);
});
// The pointer serves as an index into HEAPU8, and subarray makes a view without copying: 3 x 2
// pixels span 24 bytes. The caller reuses its buffer for the next rectangle, so the script must
// consume or copy the bytes before it returns.
EM_JS(void, moravel_page_pixels, (int window, const void* rgba, int x, int y, int width,
                                  int height), {
    Module.page.putPixels(window, HEAPU8.subarray(rgba, rgba + width * height * 4), x, y,
                          width, height);
});
EM_JS(void, moravel_page_timer, (int window, int interval), {
    Module.page.setTimer(window, interval);
});
EM_JS(void, moravel_page_ended, (int status, const char* message), {
    Module.page.ended(status, UTF8ToString(message));
});
// clang-format on

namespace platform::web::page {

// UTF8ToString reads up to the first zero byte. The JSON from WebForm::describe has none inside
// its strings, because control characters are escaped there.
void createWindow(int window, const std::string& definition) {
    moravel_page_create(window, definition.c_str());
}
void destroyWindow(int window) {
    moravel_page_destroy(window);
}
void placeWindow(int window, std::int32_t left, std::int32_t top, std::int32_t width,
                 std::int32_t height, std::int32_t clientWidth, std::int32_t clientHeight) {
    moravel_page_place(window, left, top, width, height, clientWidth, clientHeight);
}
void showWindow(int window, bool shown, bool minimised) {
    moravel_page_show(window, shown ? 1 : 0, minimised ? 1 : 0);
}
void activateWindow(int window) {
    moravel_page_activate(window);
}
void setMenuItem(int window, int item, bool checked, bool enabled, bool visible) {
    moravel_page_menu(window, item, checked ? 1 : 0, enabled ? 1 : 0, visible ? 1 : 0);
}
void putPixels(int window, const std::uint8_t* rgba, std::int32_t x, std::int32_t y,
               std::int32_t width, std::int32_t height) {
    moravel_page_pixels(window, rgba, x, y, width, height);
}
void setTimer(int window, int interval) {
    moravel_page_timer(window, interval);
}
void ended(int status, const std::string& message) {
    moravel_page_ended(status, message.c_str());
}

}  // namespace platform::web::page
