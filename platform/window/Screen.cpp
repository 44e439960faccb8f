/*
 * Holds the process-wide screen and application as pointers that start at fixed defaults and
 * return to them on null, so the getters dereference without a check.
 */
#include "platform/window/Screen.h"

#include "platform/numeric/Numeric.h"

namespace platform {

namespace {

const FixedScreen kDefaultScreen(19200, 12000, 15, 15);
const FixedApp kDefaultApp(".");
const Screen* installedScreen = &kDefaultScreen;
const App* installedApp = &kDefaultApp;

}  // namespace

const Screen& screen() {
    return *installedScreen;
}
const App& app() {
    return *installedApp;
}
void installScreen(const Screen* screen) {
    installedScreen = screen ? screen : &kDefaultScreen;
}
void installApp(const App* app) {
    installedApp = app ? app : &kDefaultApp;
}

// With the default screen, 19200 twips at 15 a pixel give 1280.
std::int32_t screenPixelsX(const Screen& screen) {
    return numeric::divideRounded(screen.Width(), screen.TwipsPerPixelX());
}

std::int32_t screenPixelsY(const Screen& screen) {
    return numeric::divideRounded(screen.Height(), screen.TwipsPerPixelY());
}

}  // namespace platform
