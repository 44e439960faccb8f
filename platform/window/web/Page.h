#pragma once
// The page's side of the web window services: the functions that the page's script
// (page/page.js) provides to draw windows, menus and controls with HTML and to run timers.
// Every length here is in CSS pixels, the logical pixels of the screen.

#include <cstdint>
#include <string>

namespace platform::web::page {

// A window's elements, from its definition as JSON (WebForm::describe), hidden.
void createWindow(int window, const std::string& definition);
void destroyWindow(int window);
// Outer place and size, and the client area's size.
void placeWindow(int window, std::int32_t left, std::int32_t top, std::int32_t width,
                 std::int32_t height, std::int32_t clientWidth, std::int32_t clientHeight);
// Shown or not; a minimised window stands as a bar at the foot of the page.
void showWindow(int window, bool shown, bool minimised);
// Brings the window to the front and gives its first control the focus.
void activateWindow(int window);
void setMenuItem(int window, int item, bool checked, bool enabled, bool visible);
// Copies width x height RGBA pixels, rows packed, into the window's canvas at (x, y).
void putPixels(int window, const std::uint8_t* rgba, std::int32_t x, std::int32_t y,
               std::int32_t width, std::int32_t height);
// Timer events every `interval` milliseconds from now on; 0 stops them.
void setTimer(int window, int interval);
// The program has ended: status 0, or kErrorStatus with what went wrong.
void ended(int status, const std::string& message);

}  // namespace platform::web::page
