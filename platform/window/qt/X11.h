#pragma once
// What the Qt backend asks the X server and the window manager itself, through Qt's own
// connection: the frame that the window manager draws, the skip-taskbar state, and whether a
// window takes the surface's pixel rows as they are.

#include <xcb/xcb.h>

#include <QMargins>
#include <cstddef>
#include <optional>
#include <string_view>

namespace platform::qt::x11 {

// Qt's X connection, or null when Qt does not run on xcb.
xcb_connection_t* connection();

// Interned once per name.
xcb_atom_t atom(xcb_connection_t* connection, std::string_view name);

// The frame that the window manager has put, or would put, around a top-level window
// (_NET_FRAME_EXTENTS), in pixels; none while it has not said.
std::optional<QMargins> frameExtents(xcb_connection_t* connection, xcb_window_t window);

// Asks the window manager what frame it would give the window, which need not be mapped.
// False when the window manager does not offer this.
bool askFrameExtents(xcb_connection_t* connection, xcb_window_t window);

// Waits up to `timeoutMs` milliseconds for the answer to askFrameExtents. None when it does
// not come in time.
std::optional<QMargins> awaitFrameExtents(xcb_connection_t* connection, xcb_window_t window,
                                          int timeoutMs);

// Adds _NET_WM_STATE_SKIP_TASKBAR to the state that a window not yet mapped starts in.
void skipTaskbar(xcb_connection_t* connection, xcb_window_t window);

// Whether pixel rows of 0x00RRGGBB can be put into the window as they are: depth 24, stored
// 32 bits a pixel, least significant byte first.
bool takesRgb32(xcb_connection_t* connection, xcb_window_t window);

// The largest PutImage request, in bytes, that the server takes.
std::size_t maximumRequestBytes(xcb_connection_t* connection);

}  // namespace platform::qt::x11
