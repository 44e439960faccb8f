/*
 * Talks to the X server over Qt's own xcb connection for what the window code needs beyond Qt:
 * frame sizes, a taskbar hint and the pixel layout of a window. Most queries wait for a server
 * reply, and a failed one becomes a null, empty or false result rather than an exception. For a
 * frame size, askFrameExtents() sends the window manager a request and awaitFrameExtents() then
 * polls the property in which the answer appears. Atoms come from a cache shared by all these
 * functions.
 */
#include "platform/window/qt/X11.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <bit>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace platform::qt::x11 {

namespace {

// xcb replies are malloc'ed and freed by the caller.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPointer<Reply> owned(Reply* reply) {
    // A failed request gives a null reply, which becomes an empty pointer; callers test for that
    // before they read it.
    return ReplyPointer<Reply>(reply, &std::free);
}

// The root window of the screen that the window is on.
xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window) {
    const auto geometry =
        owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    return geometry ? geometry->root : xcb_window_t(XCB_WINDOW_NONE);
}

bool windowManagerSupports(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t feature) {
    const auto reply = owned(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, root, atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0,
                         4096),
        nullptr));
    // A property that does not exist comes back with format 0, so this also covers a root window
    // without the list.
    if (!reply || reply->format != 32) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and an atom takes four: 240 bytes hold 60 atoms.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == feature) return true;
    }
    return false;
}

}  // namespace

xcb_connection_t* connection() {
    const auto* application = qGuiApp;
    // The platform is checked first because Qt may run on something other than X, where there is
    // no connection to hand out.
    if (application == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    const auto* native = application->nativeInterface<QNativeInterface::QX11Application>();
    return native != nullptr ? native->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, std::string_view name) {
    static std::map<std::pair<xcb_connection_t*, std::string>, xcb_atom_t> interned;
    std::pair<xcb_connection_t*, std::string> key(connection, name);
    const auto found = interned.find(key);
    if (found != interned.end()) return found->second;
    const auto reply = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(name.size()), name.data()),
        nullptr));
    // The 0 passed above makes the server create a name it does not know, so XCB_ATOM_NONE means
    // that the request failed. It is not cached, and the next call asks again.
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    if (value != XCB_ATOM_NONE) interned.emplace(std::move(key), value);
    return value;
}

std::optional<QMargins> frameExtents(xcb_connection_t* connection, xcb_window_t window) {
    const auto reply = owned(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, atom(connection, "_NET_FRAME_EXTENTS"),
                         XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    // Four 32-bit values make 16 bytes. A window that has no extents yet gives format 0 and ends
    // here too.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) {
        return std::nullopt;
    }
    // Left, right, top, bottom.
    const auto* sides = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // QMargins takes left, top, right, bottom, so the middle two change places: a property of 2,
    // 3, 30, 4 becomes QMargins(2, 30, 3, 4).
    return QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
}

bool askFrameExtents(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_window_t root = rootOf(connection, window);
    const xcb_atom_t request = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    // A window manager that does not list the request would not answer it; false spares the caller
    // a wait for nothing.
    if (root == XCB_WINDOW_NONE || !windowManagerSupports(connection, root, request)) {
        return false;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    // The message goes to the root window with the substructure masks because that is where a
    // window manager listens for such requests; the window itself is named inside the message.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    // xcb buffers requests, so without the flush the message could stay here. True means that the
    // request was sent, not that it was answered.
    xcb_flush(connection);
    return true;
}

std::optional<QMargins> awaitFrameExtents(xcb_connection_t* connection, xcb_window_t window,
                                          int timeoutMs) {
    // The answer is a property on the window; asking for it needs no event handling. A window
    // manager answers within a few milliseconds, and the window waits for it to be shown.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Read before the clock is checked, so even a timeout of 0 gets one attempt. The calling
        // thread is blocked between attempts, 250 microseconds at a time.
        if (std::optional<QMargins> extents = frameExtents(connection, window)) return extents;
        if (clock.elapsed() >= timeoutMs) return std::nullopt;
        QThread::usleep(250);
    }
}

void skipTaskbar(xcb_connection_t* connection, xcb_window_t window) {
    // Appended rather than replaced, so states already on the window survive. This belongs before
    // the window is mapped; afterwards, state changes are asked of the window manager by message.
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    // Qt merges its own states into what it finds here when it maps the window.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, atom(connection, "_NET_WM_STATE"),
                        XCB_ATOM_ATOM, 32, 1, &state);
}

bool takesRgb32(xcb_connection_t* connection, xcb_window_t window) {
    // The byte order is checked on both sides, here and in the server's setup below, because
    // pixels are compared as whole 32-bit values.
    if constexpr (std::endian::native != std::endian::little) return false;
    const auto geometry =
        owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    const auto attributes = owned(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    if (!geometry || !attributes || geometry->depth != 24) return false;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;

    bool packed = false;
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem != 0;
         xcb_format_next(&format)) {
        if (format.data->depth == 24) {
            // Depth 24 says nothing of how pixels are stored. With 32 bits for each and rows
            // padded to 32, a row has no gaps: 100 pixels take exactly 400 bytes.
            packed = format.data->bits_per_pixel == 32 && format.data->scanline_pad == 32;
        }
    }
    if (!packed) return false;

    // The window's visual must put red, green and blue where the surface has them.
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem != 0; xcb_screen_next(&screen)) {
        for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem != 0;
             xcb_depth_next(&depth)) {
            for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem != 0;
                 xcb_visualtype_next(&visual)) {
                // Visual ids are unique on a server, so the first match settles the answer.
                if (visual.data->visual_id != attributes->visual) continue;
                // These masks describe a pixel 0xRRGGBB, which lies in little-endian memory as
                // blue, green, red and one unused byte.
                return visual.data->red_mask == 0xFF0000 && visual.data->green_mask == 0xFF00 &&
                       visual.data->blue_mask == 0xFF;
            }
        }
    }
    return false;
}

std::size_t maximumRequestBytes(xcb_connection_t* connection) {
    // In units of four bytes; with BIG-REQUESTS far above the 256 KiB of the core protocol.
    return std::size_t(xcb_get_maximum_request_length(connection)) * 4;
}

}  // namespace platform::qt::x11
