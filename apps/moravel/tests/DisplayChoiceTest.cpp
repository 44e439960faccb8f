/*
 * Tests the choice of display first in an invented world, then against real sockets. World holds
 * the displays that answer and hands ChooseDisplay probes that look them up and log each attempt,
 * so the tests can check the result and also what was tried. Two tables pair an environment with
 * the platform or the message it must lead to. The last tests use the real probes on a
 * ListeningSocket in a temporary folder.
 */
#include "apps/moravel/DisplayChoice.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace moravel {
namespace {

// Displays that answer in a made-up world, and what was tried.
struct World {
    explicit World(std::set<std::string> x11 = {}, std::set<std::string> sockets = {},
                   bool withPlugin = true)
        : liveX11(std::move(x11)), liveSockets(std::move(sockets)), plugin(withPlugin) {}

    // Display names exactly as they stand in DISPLAY, such as ":1".
    std::set<std::string> liveX11;
    // Full socket paths, as ChooseDisplay builds them, not bare names.
    std::set<std::string> liveSockets;
    bool plugin;
    // Attempts in order, such as "x11 :1" or "wayland /run/user/5/wayland-0". The question about
    // the plugin is not logged.
    std::vector<std::string> tried;

    // The probes hold a pointer to this World, so it must outlive them and stay where it is.
    DisplayProbes probes() {
        return {[this](const std::string& display) {
                    tried.push_back("x11 " + display);
                    return liveX11.count(display) != 0;
                },
                [this](const std::string& path) {
                    tried.push_back("wayland " + path);
                    return liveSockets.count(path) != 0;
                },
                [this] { return plugin; }};
    }
};

// An environment in which the program can start. Its four strings are, in order, the chosen
// platform, DISPLAY, WAYLAND_DISPLAY and XDG_RUNTIME_DIR.
struct StartCase {
    const char* name;
    DisplayEnvironment environment;
    std::set<std::string> liveX11;
    std::set<std::string> liveSockets;
    const char* platform;
};

class StartsOn : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartsOn, ThePlatformWhoseDisplayAnswers) {
    World world(GetParam().liveX11, GetParam().liveSockets);
    const DisplayChoice choice = ChooseDisplay(GetParam().environment, world.probes());
    EXPECT_TRUE(choice.ok()) << choice.problem;
    EXPECT_EQ(choice.platform, GetParam().platform);
}

// clang-format off
const StartCase kStartCases[] = {
    {"XWithWaylandBeside", {"", ":1", "wayland-0", "/run/user/5"}, {":1"}, {"/run/user/5/wayland-0"}, "xcb"},
    {"XAlone", {"", ":1", "", ""}, {":1"}, {}, "xcb"},
    {"WaylandBesideDeadX", {"", ":1", "wayland-0", "/run/user/5"}, {}, {"/run/user/5/wayland-0"}, "wayland"},
    {"WaylandAlone", {"", "", "wayland-0", "/run/user/5"}, {}, {"/run/user/5/wayland-0"}, "wayland"},
    {"WaylandByAbsolutePath", {"", "", "/tmp/w/socket", ""}, {}, {"/tmp/w/socket"}, "wayland"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(DisplayChoice, StartsOn, ::testing::ValuesIn(kStartCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DisplayChoice, APlatformTheUserChoseIsLeftToQtUntried) {
    // Nothing answers in this world, so a choice that did try the displays would end in a problem.
    World world;
    const DisplayChoice choice =
        ChooseDisplay({"offscreen", ":1", "wayland-0", "/run/user/5"}, world.probes());
    EXPECT_TRUE(choice.ok());
    EXPECT_EQ(choice.platform, "");
    EXPECT_TRUE(world.tried.empty());
}

TEST(DisplayChoice, AnAnsweringXDisplayIsTheOnlyOneTried) {
    World world({":1"}, {"/run/user/5/wayland-0"});
    (void)ChooseDisplay({"", ":1", "wayland-0", "/run/user/5"}, world.probes());
    // The Wayland socket is live too, but must not be asked once X has answered.
    EXPECT_EQ(world.tried, std::vector<std::string>{"x11 :1"});
}

struct ProblemCase {
    const char* name;
    DisplayEnvironment environment;
    std::set<std::string> liveSockets;
    bool plugin;
    // Pieces that must each appear somewhere in the message.
    std::vector<std::string> says;
};

class CannotStart : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(CannotStart, SaysInOneLineWhatAndHow) {
    // No X display answers in these cases; only the sockets and the plugin vary.
    World world({}, GetParam().liveSockets, GetParam().plugin);
    const DisplayChoice choice = ChooseDisplay(GetParam().environment, world.probes());
    ASSERT_FALSE(choice.ok());
    EXPECT_EQ(choice.platform, "");
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix.
    EXPECT_EQ(choice.problem.rfind("moravel: ", 0), 0u) << choice.problem;
    EXPECT_EQ(choice.problem.find('\n'), std::string::npos) << choice.problem;
    EXPECT_NE(choice.problem.find("xvfb-run -a moravel"), std::string::npos) << choice.problem;
    for (const std::string& text : GetParam().says)
        EXPECT_NE(choice.problem.find(text), std::string::npos) << choice.problem;
}

// clang-format off
const ProblemCase kProblemCases[] = {
    {"NoDisplayNamed", {"", "", "", "/run/user/5"}, {}, true,
     {"neither DISPLAY nor WAYLAND_DISPLAY is set"}},
    {"DeadX", {"", ":7", "", ""}, {}, true,
     {"cannot open the X display \":7\" (DISPLAY);"}},
    {"DeadWayland", {"", "", "wayland-9", "/run/user/5"}, {}, true,
     {"cannot open the Wayland display \"wayland-9\" (no server at \"/run/user/5/wayland-9\");"}},
    {"BothDead", {"", ":7", "wayland-9", "/run/user/5"}, {}, true,
     {"the X display \":7\" (DISPLAY) nor the Wayland display \"wayland-9\""}},
    {"WaylandNameWithoutRuntimeFolder", {"", "", "wayland-0", ""}, {}, true,
     {"\"wayland-0\" (XDG_RUNTIME_DIR is not set)"}},
    {"LiveWaylandWithoutQtPlugin", {"", ":7", "wayland-0", "/run/user/5"}, {"/run/user/5/wayland-0"}, false,
     {"the X display \":7\"", "install qt6-wayland"}},
    {"ControlCharactersInTheName", {"", ":7\n\x1b[2J", "", ""}, {}, true,
     {"\":7??[2J\""}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(DisplayChoice, CannotStart, ::testing::ValuesIn(kProblemCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A listening socket in a fresh folder, as a compositor makes it.
class ListeningSocket {
public:
    ListeningSocket() {
        // mkdtemp writes the folder's real name over the X's, so this must be a writable array and
        // not a pointer to a literal. The short path also fits into sun_path.
        char folder[] = "/tmp/moravel-display-XXXXXX";
        m_folder = mkdtemp(folder);
        m_path = m_folder + "/wayland-test";
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies at most one byte less than the array holds; the address was zeroed, so the string
        // stays terminated.
        std::strncpy(address.sun_path, m_path.c_str(), sizeof(address.sun_path) - 1);
        m_socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // bind creates the socket file and listen lets clients connect. No accept is needed: the
        // system completes a connection while it waits in the queue, which is all the probe looks
        // for.
        if (bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(m_socket, 4) != 0)
            ADD_FAILURE() << "cannot listen at " << m_path;
    }
    // Closes the socket if the test has not done so, then removes the folder with the socket file
    // in it.
    ~ListeningSocket() {
        close();
        std::filesystem::remove_all(m_folder);
    }
    // A copy would close the same descriptor and remove the same folder a second time.
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

    const std::string& path() const { return m_path; }
    const std::string& folder() const { return m_folder; }
    // The socket file stays, as after a compositor that crashed.
    void close() {
        // -1 marks the socket as closed, so a test may call this before the destructor does. The
        // :: is needed because the member function hides the system call.
        if (m_socket >= 0) ::close(m_socket);
        m_socket = -1;
    }

private:
    std::string m_folder;
    std::string m_path;
    int m_socket{-1};
};

TEST(DisplayChoice, RealProbesConnectToWhatIsThere) {
    ListeningSocket compositor;
    EXPECT_TRUE(WaylandSocketAnswers(compositor.path()));
    EXPECT_FALSE(WaylandSocketAnswers(compositor.folder() + "/missing"));
    // 201 characters do not fit into a socket address, so the probe refuses before it connects.
    EXPECT_FALSE(WaylandSocketAnswers("/" + std::string(200, 'w')));
    compositor.close();
    // The file still exists but nobody listens, so the connection is refused: a file alone does
    // not count as a display.
    EXPECT_FALSE(WaylandSocketAnswers(compositor.path()));

    EXPECT_FALSE(X11DisplayAnswers(":65533"));
    // Without a colon this is not a display name at all, and the probe must still return false.
    EXPECT_FALSE(X11DisplayAnswers("no display at all"));
}

TEST(DisplayChoice, DeadXBesideALiveWaylandSocketStartsOnWayland) {
    ListeningSocket compositor;
    DisplayProbes probes = DisplayProbes::Real();
    // Only the plugin question is replaced, so the result does not depend on what is installed
    // where the test runs.
    probes.qtHasWayland = [] { return true; };
    const DisplayChoice choice =
        ChooseDisplay({"", ":65533", "wayland-test", compositor.folder()}, probes);
    // The name and the folder join to the compositor's own path, so the real probe finds it after
    // X has failed.
    EXPECT_TRUE(choice.ok()) << choice.problem;
    EXPECT_EQ(choice.platform, "wayland");
}

}  // namespace
}  // namespace moravel
