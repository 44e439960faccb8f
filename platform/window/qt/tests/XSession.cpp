/*
 * Runs a private X display for tests: it starts Xvfb, connects to it, starts openbox on it and
 * waits until openbox answers requests. Construction does all this or leaves a reason in m_problem
 * and takes down what had begun; destruction takes the rest down. In between, one xcb connection
 * serves both to read window state by blocking round trips and to send the window manager the
 * messages a user's actions would cause. Pausing stops the openbox process with a signal, and a
 * lease thread shares m_managerPaused with the pausing caller under m_pauseMutex.
 */
#include "platform/window/qt/tests/XSession.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include <xcb/xcbext.h>

namespace platform::qt::testing {

namespace {

// One budget for the whole start: if Xvfb takes 3 seconds to give its display number, openbox has
// 12 left to answer.
constexpr auto kStartTimeout = std::chrono::seconds(15);
constexpr auto kAskAgainAfter = std::chrono::milliseconds(50);
// A server that does not answer a stopped window manager's peers this long is grabbed by it.
constexpr auto kGrabbedAfter = std::chrono::milliseconds(200);

// xcb hands out replies allocated with malloc, which the caller must free. A failed request gives
// null, which becomes an empty pointer, so callers test the result before reading it.
template <typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> owned(Reply* reply) {
    return {reply, &std::free};
}

std::optional<std::string> findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        // Without a further colon find() gives npos, which min() turns into the end of the string.
        // For "/usr/bin:/bin" the folders are 0 to 8 and 9 to 13; start then becomes 14, past the
        // size of 13, and the loop ends.
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

// Starts a program that dies with this process; `keepOpen` is a descriptor it inherits. Only
// async-signal-safe calls run between fork and exec: the test process has threads.
pid_t spawn(const std::vector<std::string>& arguments, const std::string& display,
            int keepOpen = -1) {
    // Everything that allocates is built here, before the fork. An inherited DISPLAY is dropped so
    // that the child cannot reach the developer's own screen; with an empty `display` it gets none
    // at all.
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (std::strncmp(*variable, "DISPLAY=", 8) != 0) environment.emplace_back(*variable);
    }
    if (!display.empty()) environment.push_back("DISPLAY=" + display);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The pointers are taken only after `environment` is complete, because a later push_back could
    // move the strings and leave them dangling.
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);

    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child != 0) return child;
    // Linux sends this signal when the thread that forked ends, not only when the whole process
    // does, so a session must be created on a thread that outlives it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no signal will ever come; a changed parent id
    // reveals this and the child leaves at once.
    if (getppid() != parent) _exit(127);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    // Closes what the child inherited from the test process, such as the observer's X connection,
    // and also `quiet`, whose copies on stdout and stderr remain. The default keepOpen of -1
    // matches no descriptor.
    for (int descriptor = 3; descriptor < 1024; ++descriptor) {
        if (descriptor != keepOpen) close(descriptor);
    }
    execvpe(argv[0], argv.data(), envp.data());
    // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process, which must not run or be flushed twice.
    _exit(127);
}

// Ends and reaps a child, then sets its id to -1 so that a second call does nothing. The guard
// matters because kill() takes 0 and -1 as whole groups of processes. SIGTERM gets 200 tries of 10
// ms, about 2 seconds, before SIGKILL.
void terminate(pid_t& process) {
    if (process <= 0) return;
    kill(process, SIGTERM);
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (waitpid(process, nullptr, WNOHANG) == process) {
            process = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(process, SIGKILL);
    waitpid(process, nullptr, 0);
    process = -1;
}

}  // namespace

XSession::XSession() {
    // Only a missing Xvfb counts as not installed; a missing openbox is reported through problem()
    // while installed() stays true.
    m_installed = findProgram("Xvfb").has_value();
    if (!m_installed) {
        m_problem = "Xvfb is not installed";
        return;
    }
    // stop() copes with a start that broke off at any step, and the destructor may call it again,
    // since it resets the connection and the process ids.
    if (!start()) stop();
}

XSession::~XSession() {
    stop();
}

bool XSession::start() {
    // Xvfb picks a free display and writes its number to the pipe.
    int numberPipe[2];
    if (pipe(numberPipe) != 0) {
        m_problem = "no pipe for Xvfb's display number";
        return false;
    }
    m_server = spawn({"Xvfb", "-displayfd", std::to_string(numberPipe[1]), "-screen", "0",
                      "1280x800x24", "-dpi", "96", "-nolisten", "tcp"},
                     "", numberPipe[1]);
    // The parent must give up its copy of the write end; otherwise read() would never see the end
    // of the pipe if Xvfb exits early, and the loop would run to the deadline.
    close(numberPipe[1]);
    std::string number;
    pollfd readable{numberPipe[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    // The number may arrive in pieces, so only the newline shows that it is complete. Polling in
    // slices of 100 ms lets the deadline be checked even when nothing arrives.
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        if (poll(&readable, 1, 100) <= 0) continue;
        char buffer[16];
        const ssize_t count = read(numberPipe[0], buffer, sizeof buffer);
        if (count <= 0) break;
        number.append(buffer, std::size_t(count));
    }
    close(numberPipe[0]);
    if (number.find('\n') == std::string::npos) {
        m_problem = "Xvfb did not start";
        return false;
    }
    // The text before the newline becomes the display name: "7\n" gives ":7".
    m_display = ':';
    m_display.append(number, 0, number.find('\n'));

    // xcb_connect returns a connection object even on failure, so the error has to be asked for,
    // and stop() still has to release the object.
    m_connection = xcb_connect(m_display.c_str(), nullptr);
    if (xcb_connection_has_error(m_connection) != 0) {
        m_problem = "cannot connect to Xvfb on " + m_display;
        return false;
    }
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;

    if (!findProgram("openbox")) {
        m_problem = "openbox is not installed";
        return false;
    }
    m_manager = spawn({"openbox", "--sm-disable"}, m_display);
    if (windowManagerServes(deadline)) return true;
    m_problem = "openbox did not start on " + m_display;
    return false;
}

bool XSession::windowManagerServes(std::chrono::steady_clock::time_point deadline) {
    // openbox announces itself before it has read its theme and entered its event loop, and
    // drops what is sent to it in between: a frame request of a window made then is never
    // answered. The session is ready once a request of its own has been answered.
    while (cardinals(m_root, "_NET_SUPPORTING_WM_CHECK").empty()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The probe is a 1x1 window that is never mapped, so it does not show on the screen; it exists
    // only to have a property written on it.
    const xcb_window_t probe = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, probe, m_root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < deadline) {
        askWindowManager(probe, "_NET_REQUEST_FRAME_EXTENTS", {});
        // A request that reached the event loop is answered within milliseconds; one that was
        // dropped is asked again.
        const auto asked = std::chrono::steady_clock::now();
        // Looks for the four frame widths every 2 ms for up to 50 ms, then falls back to the outer
        // loop, which sends the request again.
        while (!answered && std::chrono::steady_clock::now() - asked < kAskAgainAfter) {
            answered = cardinals(probe, "_NET_FRAME_EXTENTS").size() == 4;
            if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    xcb_destroy_window(m_connection, probe);
    xcb_flush(m_connection);
    return answered;
}

// The order matters: a stopped openbox would not act on SIGTERM until continued, and the lease
// thread uses m_manager, so it must be joined before terminate() changes that id. The connection
// is closed while its server still runs.
void XSession::stop() {
    resumeWindowManager();
    if (m_connection != nullptr) xcb_disconnect(m_connection);
    m_connection = nullptr;
    terminate(m_manager);
    terminate(m_server);
}

// Blocks without a time limit. A program ended by a signal gives -1, and one that could not be
// executed gives 127 from spawn().
int XSession::run(const std::vector<std::string>& arguments) const {
    const pid_t child = spawn(arguments, m_display);
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The 0 asks the server to create the atom if it does not exist yet, so a name no client has used
// still gets a value. Each call is a round trip.
xcb_atom_t XSession::atom(const char* name) const {
    const auto reply = owned(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The place in a geometry reply is relative to the parent, which is the frame once openbox has
// wrapped the window. The window's own origin is therefore translated to root coordinates. If
// either reply fails, as for a destroyed window, the result is an empty rectangle.
QRect XSession::geometry(xcb_window_t window) const {
    const auto size = owned(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    const auto place = owned(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr));
    if (!size || !place) return {};
    return {place->dst_x, place->dst_y, size->width, size->height};
}

// Accepts any property type, which lets it also read window ids and atom lists. A missing property
// has format 0 and gives an empty list, just as a failed request does. The length comes in bytes,
// so 16 bytes make 4 values; at most 1024 values are read.
std::vector<std::uint32_t> XSession::cardinals(xcb_window_t window, const char* property) const {
    const auto reply =
        owned(xcb_get_property_reply(m_connection,
                                     xcb_get_property(m_connection, 0, window, atom(property),
                                                      XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                     nullptr));
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

std::vector<std::string> XSession::atomNames(xcb_window_t window, const char* property) const {
    std::vector<std::string> names;
    for (const std::uint32_t value : cardinals(window, property)) {
        const auto reply = owned(
            xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, value), nullptr));
        if (reply) {
            // The name in the reply has no terminating null, so its length must be passed along.
            names.emplace_back(xcb_get_atom_name_name(reply.get()),
                               std::size_t(xcb_get_atom_name_name_length(reply.get())));
        }
    }
    return names;
}

std::vector<std::uint32_t> XSession::screenPixels(const QRect& area) const {
    const auto reply = owned(xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, std::int16_t(area.x()),
                      std::int16_t(area.y()), std::uint16_t(area.width()),
                      std::uint16_t(area.height()), ~0u),
        nullptr));
    if (!reply) return {};
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply.get()));
    std::vector<std::uint32_t> result(pixels, pixels + std::size_t(area.width()) * area.height());
    // At depth 24 the top byte of each 32-bit pixel carries no colour; clearing it lets pixels be
    // compared directly.
    for (std::uint32_t& pixel : result) pixel &= 0xFFFFFF;
    return result;
}

void XSession::askWindowManager(xcb_window_t window, const char* message,
                                std::vector<std::uint32_t> data) const {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(message);
    // The message holds exactly five values: a shorter list is filled up with zeros, a longer one
    // is cut.
    data.resize(5);
    std::copy(data.begin(), data.end(), event.data.data32);
    // The event goes to the root window, where the window manager listens through these two masks;
    // event.window names the window meant. The call returns once the message is sent, not once it
    // has been acted on.
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(m_connection);
}

void XSession::userResize(xcb_window_t window, int width, int height) const {
    // Gravity from the window, width and height given, from the user.
    const std::uint32_t flags = (1u << 10) | (1u << 11) | (2u << 12);
    askWindowManager(window, "_NET_MOVERESIZE_WINDOW",
                     {flags, 0, 0, std::uint32_t(width), std::uint32_t(height)});
}

void XSession::userMinimise(xcb_window_t window) const {
    askWindowManager(window, "WM_CHANGE_STATE", {3});  // IconicState
}

void XSession::userMaximise(xcb_window_t window) const {
    askWindowManager(
        window, "_NET_WM_STATE",
        {1, atom("_NET_WM_STATE_MAXIMIZED_HORZ"), atom("_NET_WM_STATE_MAXIMIZED_VERT"), 2});
}

void XSession::userActivate(xcb_window_t window) const {
    askWindowManager(window, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0});
}

void XSession::userClose(xcb_window_t window) const {
    // Here the time comes first and the source second, the reverse of _NET_ACTIVE_WINDOW.
    askWindowManager(window, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 2});
}

// Does nothing while m_managerPaused is set, even if the lease has already let openbox go on;
// resumeWindowManager() must come first. This also keeps m_lease from being overwritten while its
// thread is still joinable, which would end the program.
void XSession::pauseWindowManager() {
    if (m_manager <= 0 || m_managerPaused) return;
    // openbox grabs the server for a moment now and then; stopped inside such a grab it would
    // stop every other client too. The pause holds once the server answers while it is stopped.
    for (;;) {
        kill(m_manager, SIGSTOP);
        int status = 0;
        // kill() returns before the process has stopped; WUNTRACED makes waitpid report the stop
        // itself.
        while (waitpid(m_manager, &status, WUNTRACED) == m_manager && !WIFSTOPPED(status)) {
        }
        // Any request with a reply would do as a test: a server grabbed by openbox leaves it
        // unprocessed until the grab ends.
        const auto cookie = xcb_get_input_focus(m_connection);
        xcb_flush(m_connection);
        if (answers(cookie.sequence, kGrabbedAfter)) break;
        kill(m_manager, SIGCONT);
        // Waits without limit for the same reply, now that openbox can release its grab, so that
        // the next attempt starts with nothing outstanding.
        answers(cookie.sequence, std::chrono::milliseconds(-1));
    }
    // The check above cannot see a grab request that openbox sent just before it stopped and
    // the server has not read yet; the lease ends such a pause.
    {
        const std::lock_guard lock(m_pauseMutex);
        m_managerPaused = true;
    }
    // The flag is set before this thread starts, or its wait would end at once. The predicate
    // covers both spurious wakeups and a resume that comes before the wait begins. When the lease
    // runs out the flag stays set, and the later resume still joins the thread.
    m_lease = std::thread([this] {
        std::unique_lock lock(m_pauseMutex);
        if (!m_pauseEnded.wait_for(lock, kPauseLease, [this] { return !m_managerPaused; })) {
            kill(m_manager, SIGCONT);
            std::fputs("XSession: the paused window manager went on after its lease\n", stderr);
        }
    });
}

// Polls instead of using a blocking reply call, which could not time out. After a false result the
// reply is still pending, and the same sequence number can be asked about again.
bool XSession::answers(unsigned int sequence, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    pollfd readable{xcb_get_file_descriptor(m_connection), POLLIN, 0};
    for (;;) {
        // Reading events brings the replies in as well; the observer wants no events.
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) std::free(event);
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        // Nonzero means the wait is over, whether by a reply, an error or a broken connection, so
        // an unlimited wait does not hang on a dead server.
        if (xcb_poll_for_reply(m_connection, sequence, &reply, &error) != 0) {
            std::free(reply);
            std::free(error);
            return true;
        }
        int wait = -1;
        if (timeout.count() >= 0) {
            // The cast drops fractions: with 0.9 ms left it gives 0, which counts as timed out.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            wait = int(left.count());
        }
        poll(&readable, 1, wait);
    }
}

void XSession::resumeWindowManager() {
    {
        const std::lock_guard lock(m_pauseMutex);
        if (m_manager <= 0 || !m_managerPaused) return;
        kill(m_manager, SIGCONT);
        m_managerPaused = false;
    }
    // The lock is released by now because the lease thread needs the mutex to wake and finish;
    // joining while holding it would deadlock.
    m_pauseEnded.notify_all();
    if (m_lease.joinable()) m_lease.join();
}

// Tests all conditions afresh in each pass, since they come true at different moments: focus may
// arrive before or after the frame widths. A timeout of 0 returns false without looking.
bool XSession::awaitManaged(xcb_window_t window, int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        const auto attributes = owned(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
        const auto focus = owned(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && focus &&
            focus->focus == window && cardinals(window, "_NET_FRAME_EXTENTS").size() == 4) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

}  // namespace platform::qt::testing
