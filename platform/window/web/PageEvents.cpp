// What the page's script calls: the user's actions and the timers, each delivered to the form
// that the page names, through the window system's boundary.

#include <emscripten.h>

#include <string>

#include "platform/window/web/WebWindowSystem.h"

namespace {

using platform::web::WebForm;
using platform::web::WebWindowSystem;

// Without a current window system the event is dropped. The form is looked up inside the delivery,
// and an id that no longer names a form does nothing. The action is captured by reference, so it
// has to run before this function returns.
template <typename Action>
void toForm(int window, Action action) {
    WebWindowSystem* system = WebWindowSystem::current();
    if (system == nullptr) return;
    system->deliver([system, window, &action] {
        if (WebForm* form = system->form(window)) action(*form);
    });
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void moravel_menu(int window, int item) {
    toForm(window, [item](WebForm& form) { form.userMenu(item); });
}

// Returns 1 when the window has an item with the shortcut.
EMSCRIPTEN_KEEPALIVE int moravel_shortcut(int window, const char* chord) {
    // Stays false when there is no system or no such form, so the shortcut then counts as not
    // taken.
    bool taken = false;
    const std::string text(chord);
    toForm(window, [&](WebForm& form) { taken = form.userKey(text); });
    return taken ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void moravel_control(int window, int control) {
    toForm(window, [control](WebForm& form) { form.userControl(control); });
}

// A timer event that arrives after the form stopped its timer is discarded by WebForm::timerEvent.
EMSCRIPTEN_KEEPALIVE void moravel_timer(int window) {
    toForm(window, [](WebForm& form) { form.timerEvent(); });
}

EMSCRIPTEN_KEEPALIVE void moravel_move(int window, int left, int top) {
    toForm(window, [left, top](WebForm& form) { form.userMove(left, top); });
}

// The size is the outer one in pixels, frame included; the form converts it to twips.
EMSCRIPTEN_KEEPALIVE void moravel_resize(int window, int width, int height) {
    toForm(window, [width, height](WebForm& form) { form.userResize(width, height); });
}

EMSCRIPTEN_KEEPALIVE void moravel_minimise(int window) {
    toForm(window, [](WebForm& form) { form.userMinimise(); });
}

EMSCRIPTEN_KEEPALIVE void moravel_restore(int window) {
    toForm(window, [](WebForm& form) { form.userRestore(); });
}

EMSCRIPTEN_KEEPALIVE void moravel_close(int window) {
    toForm(window, [](WebForm& form) { form.userClose(); });
}

// The viewport belongs to no single window, so this goes to the system directly instead of through
// toForm.
EMSCRIPTEN_KEEPALIVE void moravel_viewport(int width, int height) {
    if (WebWindowSystem* system = WebWindowSystem::current())
        system->viewportChanged(width, height);
}

}  // extern "C"
