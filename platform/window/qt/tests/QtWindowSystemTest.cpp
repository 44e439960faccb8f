// The Qt backend on a real X server with a window manager: what the window manager and the
// user see (geometry, frame, states, pixels on the screen) and what the program gets back
// (sizes in twips, events), with key presses and window-manager requests from outside.

#include "platform/window/qt/QtWindowSystem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>

#include "platform/window/qt/tests/XSession.h"

namespace platform::qt {
namespace {

using testing::XSession;

// --- One X display and one QApplication for the whole test process ---------------------------

class XEnvironment : public ::testing::Environment {
public:
    // Starts the display on first use.
    XSession& session() {
        // The session is tried once: when it cannot start, the object stays with its problem and
        // later calls return it again. QApplication is made only on a working display, because its
        // constructor ends the process when the xcb plugin cannot connect. SetUp therefore looks
        // at the session's state before it makes any QtWindowSystem.
        if (!m_session) {
            m_session = std::make_unique<XSession>();
            if (m_session->installed() && m_session->problem().empty()) {
                // The environment has to be ready before QApplication is constructed, since the
                // platform plugin is chosen and connected there. The final 1 overwrites values
                // inherited from the shell, so that the windows open on the session's display and
                // not on the developer's own.
                setenv("DISPLAY", m_session->display().c_str(), 1);
                setenv("QT_QPA_PLATFORM", "xcb", 1);
                unsetenv("WAYLAND_DISPLAY");
                // No session bus: Qt's accessibility would have libdbus try to launch one,
                // which it cannot here, and leak.
                setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
                // QApplication keeps references to the argument count and array, so they are
                // members, declared ahead of the application and therefore destroyed after it.
                m_application = std::make_unique<QApplication>(m_argc, m_argv);
            }
        }
        return *m_session;
    }

    // The application goes before the session because it is a client of that display; Qt's
    // connection must be closed while there is still a server at the other end. Either pointer may
    // be null here, when no test asked for the display or it did not start.
    void TearDown() override {
        m_application.reset();
        m_session.reset();
    }

private:
    int m_argc = 1;
    // The 15 characters and the terminating null fill the array exactly; a longer name needs a
    // larger array. It is writable because QApplication takes a non-const argument array.
    char m_name[16] = "window_qt_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<XSession> m_session;
    std::unique_ptr<QApplication> m_application;
};

// GoogleTest takes ownership and deletes the environment after the run, so this pointer is only
// for access. Registering costs no X server: the display starts when the first fixture calls
// session().
XEnvironment* const environment =
    static_cast<XEnvironment*>(::testing::AddGlobalTestEnvironment(new XEnvironment));

// --- Sample forms ------------------------------------------------------------------------------

FormDefinition mainDefinition() {
    // The measures are twips, 15 to a pixel: the client area of 8250 by 5685 is 550 by 379 pixels,
    // at (100, 100).
    FormDefinition definition;
    definition.name = "Main";
    definition.caption = "Moravel";
    definition.frame = FrameStyle::Sizable;
    definition.showInTaskbar = true;
    definition.clientLeft = 1500;
    definition.clientTop = 1500;
    definition.clientWidth = 8250;
    definition.clientHeight = 5685;
    definition.font = {"宋体", 9, 400, 134};
    definition.timerName = "Timer1";
    definition.timerInterval = 10;
    // The leading number of an entry is its depth, and an entry goes into the nearest shallower
    // one before it: the three "t1" items at depth 3 lie in "mm_t", which lies in "Physics". Items
    // that share a name are told apart by the third value, the index, as in Menu("t1", 3).
    definition.menu = {
        {1, "show", 1, "演示（&S）", ""},
        {2, "m_begin", 2, "开始（&B）", "Ctrl+B"},
        {2, "m_stop", 3, "结束（&S）", "Ctrl+S", false},
        {2, "seperator", 7, "-", ""},
        {2, "exit", 6, "退出（&E ）", "Ctrl+E"},
        {1, "Physics", 8, "物理量（&P）", ""},
        {2, "mm_t", 21, "温度高低", ""},
        {3, "t1", 1, "1", ""},
        {3, "t1", 2, "2", ""},
        {3, "t1", 3, "3", ""},
        {1, "help", 3, "帮助（&H）", ""},
        {2, "about", 5, "关于本课件", "Ctrl+A"},
    };
    return definition;
}

FormDefinition dialogDefinition() {
    // 3855 by 1710 twips is exactly 257 by 114 pixels, so the test of the client size can compare
    // without rounding. The form has controls, which is why showAndWait does not insist on a Paint
    // event for it.
    FormDefinition definition;
    definition.name = "Dialog";
    definition.caption = "关于本课件";
    definition.frame = FrameStyle::FixedDialog;
    definition.showInTaskbar = false;
    definition.clientLeft = 2760;
    definition.clientTop = 3750;
    definition.clientWidth = 3855;
    definition.clientHeight = 1710;
    definition.font = {"宋体", 9, 400, 134};
    definition.controls = {
        {ControlKind::Button, "OKButton", "确定", 2400, 360, 1215, 375},
        {ControlKind::Label, "Label1", "单位：Ostrelin", 360, 360, 1815, 375},
    };
    return definition;
}

// Counts what a form gets; the hooks play the owner's part.
struct Recorder : FormEvents {
    // Set by Load, so a pointer that is still null shows that the form was never announced to its
    // owner.
    Form* form = nullptr;
    int resizes = 0;
    int paints = 0;
    int timers = 0;
    int unloads = 0;
    std::vector<std::string> clicks;  // "name" or "name(index)"
    // Optional: the handlers test each one before the call, since calling an empty std::function
    // throws.
    std::function<void()> onResize, onPaint, onTimer;
    std::function<void(std::string_view)> onClick;

    void Load(Form& loaded) override { form = &loaded; }
    void Resize() override {
        // The count goes up before the hook runs. A hook that writes the form's size can raise
        // Resize again from inside this call, and the nested event is then counted as well.
        ++resizes;
        if (onResize) onResize();
    }
    void Paint() override {
        ++paints;
        if (onPaint) onPaint();
    }
    void Click(std::string_view name, ItemIndex index) override {
        // Builds the form the tests compare with: "m_begin(2)" for an item with an index, plain
        // "OKButton" for a control without one.
        clicks.push_back(std::string(name) + (index ? "(" + std::to_string(*index) + ")" : ""));
        if (onClick) onClick(name);
    }
    void Timer() override {
        ++timers;
        if (onTimer) onTimer();
    }
    void Unload() override { ++unloads; }
};

// Fills a rectangle of a DC with a colour, as the raster kit's blits would.
void fill(gdi::HDC dc, const QRect& area, gdi::COLORREF colour) {
    const gdi::HBRUSH brush = gdi::CreateSolidBrush(colour);
    const gdi::HGDIOBJ previous = gdi::SelectObject(dc, brush);
    gdi::PatBlt(dc, area.x(), area.y(), area.width(), area.height(), gdi::PATCOPY);
    // The previous brush goes back first, so that the DC does not hold the brush that is deleted
    // next. Tests that compare gdi::liveObjectCount() also depend on nothing being left over.
    gdi::SelectObject(dc, previous);
    gdi::DeleteObject(brush);
}

// The screen's 0x00RRGGBB for a COLORREF.
std::uint32_t onScreen(gdi::COLORREF colour) {
    // A COLORREF has red in its lowest byte, the screen's pixel has blue there, so the channels
    // are taken out and put together in the other order: kBall, RGB(250, 20, 40), becomes
    // 0x00FA1428.
    return gdi::GetRValue(colour) << 16 | gdi::GetGValue(colour) << 8 | gdi::GetBValue(colour);
}

// The two colours differ in all three channels, and neither has equal red and blue, so a presenter
// that swapped those two would fail the comparison: kSky is 0x0018BAEF on the screen and would
// read 0x00EFBA18.
constexpr gdi::COLORREF kSky = gdi::RGB(24, 186, 239);
constexpr gdi::COLORREF kBall = gdi::RGB(250, 20, 40);
// An upper limit, not a delay: the waits return as soon as their condition holds, so only a
// failing test takes this long.
constexpr int kWaitMs = 8000;
// How long a busy window manager takes to carry out a request.
constexpr int kSlowWindowManagerMs = 300;

// Each test gets a QtWindowSystem of its own, while the X session and the QApplication are shared
// by the whole process. Whatever a test changes in the session must therefore be put back in
// TearDown.
class QtWindowSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        XSession& session = environment->session();
        // A skip or a fatal failure here keeps the test body from running, but TearDown still
        // runs, with m_session and m_system null.
        if (!session.installed()) GTEST_SKIP() << session.problem() << ": no X server to test on";
        ASSERT_TRUE(session.problem().empty()) << session.problem();
        m_session = &session;
        m_system = std::make_unique<QtWindowSystem>(QIcon(), presentation());
    }

    void TearDown() override {
        // A test that stopped at a failed assertion may have left the window manager paused, and
        // the tests after it share that window manager.
        if (m_session != nullptr) m_session->resumeWindowManager();
        m_system.reset();
        QTest::qWait(1);  // deferred deletions
    }

    // Asked from SetUp rather than from a constructor, so that the override in a derived fixture
    // is the one that answers.
    virtual Presentation presentation() const { return Presentation::Automatic; }

    // The system keeps the form; the caller gets a reference and does not delete it. The cast is
    // unchecked and rests on QtWindowSystem making QtForm objects. Exceptions from Load pass
    // through, which the test of a refused menu relies on.
    QtForm& load(const FormDefinition& definition, Recorder& events) {
        Form& form = m_system->Load(definition, events);
        return static_cast<QtForm&>(form);
    }

    static xcb_window_t windowOf(const QtForm& form) {
        // winId() creates the native window when there is none yet, so this also works on a form
        // that has not been shown.
        return xcb_window_t(form.window()->winId());
    }

    // Whether the window stands where the program has it: the window manager has told the
    // frame and carried out the last geometry request, and Qt has seen the outcome.
    bool settled(const QtForm& form) const {
        // Three views have to agree: the frame the form holds against the window manager's
        // property, and the program's inner rectangle against both the server's and Qt's, since
        // either of those may lag behind. The property lists left, right, top, bottom, while
        // QMargins takes left, top, right, bottom: {1, 2, 20, 3} is QMargins(1, 20, 2, 3). Until
        // the property is set the size is not 4 and the answer is false.
        const xcb_window_t window = windowOf(form);
        const auto extents = m_session->cardinals(window, "_NET_FRAME_EXTENTS");
        const QRect inner = form.geometry().inner();
        return extents.size() == 4 &&
               form.frame() ==
                   QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3])) &&
               m_session->geometry(window) == inner && form.window()->geometry() == inner;
    }

    // Shows the form and waits until it is mapped, painted, active and settled.
    void showAndWait(QtForm& form, Recorder& events) {
        // The order matters: a window can only become active once it is mapped, and its frame is
        // final only after the window manager has taken it over. The helper returns void because
        // the ASSERT macros leave a function with a plain return.
        form.Show();
        const xcb_window_t window = windowOf(form);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return form.window()->windowHandle()->isExposed() &&
                       (events.paints > 0 || !form.definition().controls.empty());
            },
            kWaitMs))
            << "the window did not come up";
        // The window asks to be activated, but the window manager's focus-stealing prevention
        // may hold it back a while or refuse: the user clicks it then.
        if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == form.window(); }, 500)) {
            // Key presses sent by xdotool go to the window that has the focus, so tests that type
            // would send them elsewhere if this wait were left out.
            m_session->userActivate(window);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return QApplication::activeWindow() == form.window(); }, kWaitMs))
                << "the window did not become active";
        }
        // The frame may have been told late, after the window was placed with an estimate;
        // the window then follows once the window manager gets to it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return settled(form); }, kWaitMs))
            << "the window did not settle: "
            << qPrintable(QDebug::toString(m_session->geometry(window))) << " against "
            << qPrintable(QDebug::toString(form.geometry().inner()));
    }

    // Where the client area's pixel (0, 0) is on the screen.
    QPoint clientOrigin(const QtForm& form) const {
        // The server's rectangle starts inside the window manager's frame; the client area's own
        // position then adds what lies above it in the window, such as the menu bar. It is only
        // right once the window has settled.
        return m_session->geometry(windowOf(form)).topLeft() + form.clientArea()->pos();
    }

    std::uint32_t screenPixel(QPoint point) const {
        const auto pixels = m_session->screenPixels(QRect(point, QSize(1, 1)));
        // The value for a failed read has its top byte set, which no 0x00RRGGBB colour has, so it
        // never passes for the colour a test waits for.
        return pixels.empty() ? 0xFFFFFFFF : pixels.front();
    }

    XSession* m_session = nullptr;
    std::unique_ptr<QtWindowSystem> m_system;
};

// --- Geometry -----------------------------------------------------------------------------------

// Rows of a table of cases run as tests of their own, named by their `name`.
template <typename Case>
class Rows : public QtWindowSystemTest, public ::testing::WithParamInterface<Case> {};

template <typename Case>
std::string rowName(const ::testing::TestParamInfo<Case>& info) {
    // GoogleTest wants these names unique within a suite and made of letters, digits and
    // underscores, so a row's name must be too.
    return info.param.name;
}

struct WidthWrite {
    const char* name;
    float earlier;  // written first, when not 0
    float width;
    float readsBack;
    bool resizes;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages
    // in place of the raw bytes of the struct.
    friend void PrintTo(const WidthWrite& row, std::ostream* out) { *out << row.name; }
};

using SizeWrites = Rows<WidthWrite>;

TEST_P(SizeWrites, RoundToPixelsAndRaiseResizeInsideTheWrite) {
    const WidthWrite& write = GetParam();
    Recorder events;
    QtForm& form = load(mainDefinition(), events);
    if (write.earlier != 0) form.Width(write.earlier);
    // Starts at 0, a width the form does not report, so a Resize that never came cannot look like
    // one that saw the right width.
    float widthInsideResize = 0;
    events.onResize = [&] { widthInsideResize = form.Width(); };

    // Taken after loading and after the earlier write, so that only events of the write under test
    // count.
    const int before = events.resizes;
    // No event loop runs between this write and the checks, so a Resize that was merely queued
    // would be missed: it has to come from within the call. In the last row 13723 twips are 914.87
    // pixels, which round to 915 and read back as 13725.
    form.Width(write.width);
    EXPECT_EQ(form.Width(), write.readsBack);
    EXPECT_EQ(events.resizes - before, write.resizes ? 1 : 0);
    if (write.resizes) {
        EXPECT_EQ(widthInsideResize, write.readsBack);
    }
    const QMargins frame = form.frame();
    // The outer width in whole pixels, less the frame at both sides, is the client width. With
    // 13710 twips and a frame of 1 pixel a side, 914 - 2 = 912 pixels, or 13680 twips. Such whole
    // numbers are exact in a float, so plain equality will do.
    const int outerPixels = int(write.readsBack) / 15;
    EXPECT_EQ(form.ScaleWidth(), float((outerPixels - frame.left() - frame.right()) * 15));
}

// 15 twips a pixel: 13714 is 914.27 pixels, 13717.5 an exact half that goes to even 914.
INSTANTIATE_TEST_SUITE_P(QtWindowSystemTest, SizeWrites,
                         ::testing::Values(WidthWrite{"NearestPixel", 0, 13714, 13710, true},
                                           WidthWrite{"SameAgain", 13714, 13714, 13710, false},
                                           WidthWrite{"HalfToEven", 13714, 13717.5f, 13710, false},
                                           WidthWrite{"NextPixel", 13714, 13723, 13725, true}),
                         rowName<WidthWrite>);

// The outer measures after Width(13714), Height(8571) and Move(3000, 1500), whatever frame the
// window manager has told.
void expectOuterMeasures(XSession& session, const QtForm& form) {
    const auto window = xcb_window_t(form.window()->winId());
    const auto extents = session.cardinals(window, "_NET_FRAME_EXTENTS");  // l, r, t, b
    const QRect inner = session.geometry(window);
    ASSERT_EQ(extents.size(), 4u);
    // The expected pixels are the written twips over 15, rounded: 13714 gives 914, 8571 gives
    // 571.4 and so 571, 3000 gives 200 and 1500 gives 100. Sizes add the frame to the inner
    // rectangle, positions subtract its left and top, so the result does not depend on how thick
    // this window manager's frame is.
    EXPECT_EQ(inner.width() + int(extents[0] + extents[1]), 914);
    EXPECT_EQ(inner.height() + int(extents[2] + extents[3]), 571);
    EXPECT_EQ(inner.x() - int(extents[0]), 200);
    EXPECT_EQ(inner.y() - int(extents[2]), 100);
    EXPECT_EQ(form.Left(), 3000);
    EXPECT_EQ(form.Top(), 1500);
    EXPECT_EQ(form.Width(), 13710);
    EXPECT_EQ(form.Height(), 8565);
    EXPECT_EQ(form.ScaleWidth(), float(inner.width() * 15));
    // The client area starts below the menu bar, so its y is taken off the inner height; across,
    // it has the full inner width.
    EXPECT_EQ(form.ScaleHeight(), float((inner.height() - form.clientArea()->y()) * 15));
    EXPECT_EQ(form.clientArea()->height() * 15, int(form.ScaleHeight()));
}

TEST_F(QtWindowSystemTest, OuterMeasuresAreTheWindowWithTheWindowManagersFrame) {
    Recorder events;
    QtForm& form = load(mainDefinition(), events);
    // Written before the form is shown, so the window has to be placed correctly from the start
    // and not moved there afterwards.
    form.Width(13714);
    form.Height(8571);
    form.Move(3000, 1500);
    showAndWait(form, events);
    expectOuterMeasures(*m_session, form);
}

TEST_F(QtWindowSystemTest, OuterMeasuresHoldWhenTheWindowManagerTellsTheFrameLate) {
    // A busy window manager: the frame request waits, so the window is placed and shown with
    // the estimated frame, and the correction that follows the answer is carried out late.
    m_session->pauseWindowManager();
    Recorder events;
    QtForm& form = load(mainDefinition(), events);
    form.Width(13714);
    form.Height(8571);
    form.Move(3000, 1500);
    form.Show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.window()->isVisible(); }, kWaitMs));
    // xcb keeps requests in a buffer until it is flushed. Those that place and map the window must
    // be with the server before the window manager resumes, or it would have nothing to manage.
    xcb_flush(m_system->x11Connection());
    // The window manager answers and maps the window; the program has not yet looked.
    m_session->resumeWindowManager();
    ASSERT_TRUE(m_session->awaitManaged(windowOf(form), kWaitMs)) << "the window was not managed";
    // Paused again before the program handles the answer, so that the correction it then sends
    // stays waiting until the timer fires.
    m_session->pauseWindowManager();
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, [&] { m_session->resumeWindowManager(); });
    // The timer needs a running event loop; it fires during the waits inside showAndWait, which
    // must therefore come after this line.
    later.start(kSlowWindowManagerMs);

    showAndWait(form, events);
    expectOuterMeasures(*m_session, form);
}

using UserAction = std::function<void(const XSession&, xcb_window_t, const QRect& stored)>;

struct UserResize {
    const char* name;
    UserAction act;
    bool afterDrag;  // the drag's case runs first, on the same window
    friend void PrintTo(const UserResize& row, std::ostream* out) { *out << row.name; }
};

using ResizeByTheUserOrTheWindowManager = Rows<UserResize>;

void drag(const XSession& session, xcb_window_t window, const QRect& stored) {
    // Asks for a size 120 pixels narrower and 80 lower than the settled one, so the change cannot
    // be taken for rounding.
    session.userResize(window, stored.width() - 120, stored.height() - 80);
}

TEST_P(ResizeByTheUserOrTheWindowManager, RaisesResizeAndTheOwnerSnapsBack) {
    Recorder events;
    QtForm& form = load(mainDefinition(), events);
    form.Width(9000);
    form.Height(6000);
    // The hook writes the size from inside Resize and so can raise Resize again. That ends by
    // itself, because writing a width the form already has raises nothing. 9000 and 6000 twips are
    // 600 and 400 whole pixels and read back unchanged. A minimised form is left out since it
    // ignores such writes.
    events.onResize = [&] {
        if (form.WindowState() != vbMinimized) {
            form.Width(9000);
            form.Height(6000);
        }
    };
    showAndWait(form, events);
    const xcb_window_t window = windowOf(form);
    const QRect stored = m_session->geometry(window);

    std::vector<UserAction> actions;
    // In the maximise row the drag goes first, so the snap back has to work a second time on a
    // window that has already been through it.
    if (GetParam().afterDrag) actions.emplace_back(drag);
    actions.push_back(GetParam().act);
    for (const UserAction& act : actions) {
        const int before = events.resizes;
        act(*m_session, window, stored);
        // Waiting for the event comes first: the geometry still equals the stored one before the
        // user's change arrives, and the next check alone would pass too early.
        ASSERT_TRUE(QTest::qWaitFor([&] { return events.resizes > before; }, kWaitMs));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return m_session->geometry(window) == stored && form.WindowState() == vbNormal; },
            kWaitMs))
            << "the window kept the new size: "
            << qPrintable(QDebug::toString(m_session->geometry(window))) << " against "
            << qPrintable(QDebug::toString(stored)) << ", state " << form.WindowState();
        EXPECT_EQ(form.Width(), 9000);
        EXPECT_EQ(form.Height(), 6000);
    }
}

INSTANTIATE_TEST_SUITE_P(QtWindowSystemTest, ResizeByTheUserOrTheWindowManager,
                         ::testing::Values(UserResize{"Drag", drag, false},
                                           // The form has no maximise button, but a window manager
                                           // may offer it anyway.
                                           UserResize{
                                               "Maximise",
                                               [](const XSession& session, xcb_window_t window,
                                                  const QRect&) { session.userMaximise(window); },
                                               true}),
                         rowName<UserResize>);

TEST_F(QtWindowSystemTest, MinimisedFormRefusesWritesAndReportsItsNormalRectangle) {
    Recorder events;
    QtForm& form = load(mainDefinition(), events);
    showAndWait(form, events);
    const float width = form.Width(), height = form.Height(), left = form.Left(), top = form.Top();
    const float scaleHeight = form.ScaleHeight();
    const int before = events.resizes;

    m_session->userMinimise(windowOf(form));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.WindowState() == vbMinimized; }, kWaitMs));
    EXPECT_EQ(events.resizes, before + 1) << "minimising raises Resize";
    // 1500 twips are 100 pixels, far more than rounding could hide, so a write that got through
    // would show in the values read below.
    form.Width(width + 1500);
    form.Height(height + 1500);
    form.Move(left + 1500, top + 1500);
    EXPECT_EQ(events.resizes, before + 1);
    EXPECT_EQ(form.Width(), width);
    EXPECT_EQ(form.Height(), height);
    EXPECT_EQ(form.Left(), left);
    EXPECT_EQ(form.Top(), top);
    EXPECT_EQ(form.ScaleHeight(), scaleHeight);

    // Read before the window is activated, so that a repaint that comes together with the change
    // of state is counted.
    const int paints = events.paints;
    m_session->userActivate(windowOf(form));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.WindowState() == vbNormal; }, kWaitMs));
    EXPECT_EQ(events.resizes, before + 2) << "restoring raises Resize";
    EXPECT_TRUE(QTest::qWaitFor([&] { return events.paints > paints; }, kWaitMs))
        << "restoring repaints";
}

// --- Frame styles --------------------------------------------------------------------------------

struct FrameStyleCase {
    const char* name;  // of the form checked, with the main window and the dialog both shown
    bool resizable;
    bool inTaskbar;
    friend void PrintTo(const FrameStyleCase& row, std::ostream* out) { *out << row.name; }
};

using FrameStyles = Rows<FrameStyleCase>;

TEST_P(FrameStyles, ReachTheWindowManager) {
    const FrameStyleCase& expected = GetParam();
    Recorder mainEvents, dialogEvents;
    QtForm& main = load(mainDefinition(), mainEvents);
    QtForm& dialog = load(dialogDefinition(), dialogEvents);
    showAndWait(main, mainEvents);
    showAndWait(dialog, dialogEvents);

    // Made a std::string so that the characters are compared and not two pointers. Both forms are
    // on the screen in either row; the row only picks the one to look at.
    const QtForm& form = expected.name == std::string("Main") ? main : dialog;
    // The allowed actions are written by the window manager, so they show what it made of the
    // form's frame style and not just what Qt asked for.
    const auto actions = m_session->atomNames(windowOf(form), "_NET_WM_ALLOWED_ACTIONS");
    const auto states = m_session->atomNames(windowOf(form), "_NET_WM_STATE");
    const auto has = [](const std::vector<std::string>& names, const char* wanted) {
        return std::find(names.begin(), names.end(), wanted) != names.end();
    };
    EXPECT_EQ(has(actions, "_NET_WM_ACTION_RESIZE"), expected.resizable);
    EXPECT_TRUE(has(actions, "_NET_WM_ACTION_CLOSE"));
    EXPECT_EQ(has(states, "_NET_WM_STATE_SKIP_TASKBAR"), !expected.inTaskbar);
}

INSTANTIATE_TEST_SUITE_P(QtWindowSystemTest, FrameStyles,
                         ::testing::Values(FrameStyleCase{"Main", true, true},
                                           FrameStyleCase{"Dialog", false, false}),
                         rowName<FrameStyleCase>);

TEST_F(QtWindowSystemTest, FixedDialogHasItsClientSizeAndItsButtonTheFocus) {
    Recorder mainEvents, dialogEvents;
    QtForm& main = load(mainDefinition(), mainEvents);
    QtForm& dialog = load(dialogDefinition(), dialogEvents);
    showAndWait(main, mainEvents);
    showAndWait(dialog, dialogEvents);
    // The frame must not be taken out of these: the definition gives the client size, 257 by 114
    // pixels, and it has to come back exactly.
    EXPECT_EQ(dialog.ScaleWidth(), 3855);
    EXPECT_EQ(dialog.ScaleHeight(), 1710);
    EXPECT_NE(qobject_cast<QPushButton*>(QApplication::focusWidget()), nullptr);
}

// --- Menus ---------------------------------------------------------------------------------------

struct ItemState {
    const char* name;
    bool enabled;
    bool visible;
    bool delivers;
    friend void PrintTo(const ItemState& row, std::ostream* out) { *out << row.name; }
};

using ItemShortcut = Rows<ItemState>;

TEST_P(ItemShortcut, DeliversAClickOnlyWhenTheItemIsVisibleAndEnabled) {
    const ItemState& item = GetParam();
    Recorder events;
    QtForm& form = load(mainDefinition(), events);
    showAndWait(form, events);

    // The item is changed after the form is shown, so the shortcut has to follow the item's
    // present state and not the one it was loaded with.
    form.Menu("m_begin", 2).Enabled(item.enabled);
    form.Menu("m_begin", 2).Visible(item.visible);
    events.clicks.clear();
    // Ctrl+E always delivers: once its click is in, Ctrl+B's would be too.
    ASSERT_EQ(m_session->run({"xdotool", "key", "--clearmodifiers", "ctrl+b", "ctrl+e"}), 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !events.clicks.empty() && events.clicks.back() == "exit(6)"; }, kWaitMs));
    const std::vector<std::string> expected =
        item.delivers ? std::vector<std::string>{"m_begin(2)", "exit(6)"}
                      : std::vector<std::string>{"exit(6)"};
    // The whole list is compared, so a click delivered twice or in the wrong order fails as well.
    EXPECT_EQ(events.clicks, expected);
}

INSTANTIATE_TEST_SUITE_P(QtWindowSystemTest, ItemShortcut,
                         ::testing::Values(ItemState{"Usable", true, true, true},
                                           ItemState{"Disabled", false, true, false},
                                           ItemState{"Hidden", true, false, false}),
                         rowName<ItemState>);

TEST_F(QtWindowSystemTest, ChoosingAnItemLeavesItsCheckMarkToTheProgram) {
    Recorder events;
    QtForm& form = load(mainDefinition(), events);
    form.Menu("t1", 3).Checked(true);
    auto& checked = static_cast<QtMenuItem&>(form.Menu("t1", 3));
    auto& unchecked = static_cast<QtMenuItem&>(form.Menu("t1", 2));

    // A checkable QAction flips its own mark when it is triggered, so the form has to undo that.
    // The items start in opposite states to cover both directions, and the mark is checked in the
    // item as well as in its action.
    checked.action()->trigger();
    unchecked.action()->trigger();
    EXPECT_EQ(events.clicks, (std::vector<std::string>{"t1(3)", "t1(2)"}));
    EXPECT_TRUE(checked.Checked());
    EXPECT_TRUE(checked.action()->isChecked());
    EXPECT_FALSE(unchecked.Checked());
    EXPECT_FALSE(unchecked.action()->isChecked());
}

TEST_F(QtWindowSystemTest, MenuItemWithNoMenuToGoInIsRefusedAndLeavesNothingBehind) {
    FormDefinition definition = mainDefinition();
    // The depth goes from 1 straight to 3, so there is no submenu at depth 2 to hold "t1".
    definition.menu = {{1, "show", 1, "演示（&S）", ""}, {3, "t1", 1, "1", ""}};
    // Counted before loading: a form that is refused halfway must give back the GDI objects and
    // the top-level widget it had already made.
    const int objects = gdi::liveObjectCount();
    const auto windows = QApplication::topLevelWidgets().size();
    Recorder events;

    EXPECT_THROW(load(definition, events), std::invalid_argument);
    EXPECT_EQ(events.form, nullptr) << "no Load event";
    EXPECT_EQ(gdi::liveObjectCount(), objects);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
}

// --- Presenting ----------------------------------------------------------------------------------

std::string pathName(const ::testing::TestParamInfo<Presentation>& info) {
    // Indexed by the enumerator's value, so the order must follow Presentation. The automatic
    // choice is named after the path it is expected to take on this display, shared memory.
    const char* names[] = {"SharedMemory", "Requests", "Painted"};
    return names[int(info.param)];
}

class Presenting : public QtWindowSystemTest, public ::testing::WithParamInterface<Presentation> {
protected:
    Presentation presentation() const override { return GetParam(); }
};

TEST_P(Presenting, BlitIntoTheDcShowsOnTheScreen) {
    Recorder events;
    QtForm& form = load(mainDefinition(), events);
    // The owner keeps no image: its paint handler redraws the whole client area, the ball
    // included once the timer has drawn it (a late expose may come after the timer).
    bool ballDrawn = false;
    // Covers x 10 to 49 and y 10 to 39: (20, 20) lies inside it, (60, 60) outside.
    const QRect ball(10, 10, 40, 30);
    events.onPaint = [&] {
        // Larger than the client area of 550 by 379 pixels, so the DC's edges clip it and nothing
        // is left unpainted.
        fill(form.hDC(), QRect(0, 0, 2000, 2000), kSky);
        if (ballDrawn) fill(form.hDC(), ball, kBall);
    };
    events.onTimer = [&] {
        ballDrawn = true;
        // Drawn outside any Paint event, so the blit must reach the screen by itself. Switching
        // the timer off afterwards leaves it at one blit.
        fill(form.hDC(), ball, kBall);
        form.TimerEnabled(false);
    };
    showAndWait(form, events);
    const PresenterPath expected[] = {PresenterPath::X11SharedMemory, PresenterPath::X11Requests,
                                      PresenterPath::Painted};
    EXPECT_EQ(form.presenterPath(), expected[int(GetParam())]);

    const QPoint origin = clientOrigin(form);
    // The sky has to be up before the timer starts, so that the ball seen later can only come from
    // the timer or from a repaint after it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return screenPixel(origin + QPoint(60, 60)) == onScreen(kSky); }, kWaitMs))
        << "the first paint did not reach the screen";
    form.TimerEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return screenPixel(origin + QPoint(20, 20)) == onScreen(kBall); }, kWaitMs))
        << "the blit did not reach the screen";
    // Two pixels across the right edge: x 49 is the ball's last column and x 50 the first of the
    // sky, so a rectangle one pixel too wide or too narrow fails.
    const auto band = m_session->screenPixels(QRect(origin + QPoint(49, 10), QSize(2, 1)));
    EXPECT_EQ(band, (std::vector<std::uint32_t>{onScreen(kBall), onScreen(kSky)}))
        << "the blit's right edge";
}

TEST_P(Presenting, UnpaintedClientAreaShowsTheBackgroundAlsoWhereItGrew) {
    Recorder events;  // paints nothing
    QtForm& form = load(mainDefinition(), events);
    showAndWait(form, events);
    // QColor::rgb() sets the alpha byte to 0xFF, which the mask removes so that the value compares
    // with a screen pixel.
    const std::uint32_t background =
        form.window()->palette().color(QPalette::Window).rgb() & 0xFFFFFF;
    const QSize before = form.clientArea()->size();
    // 300 pixels wider and, below, 150 higher. The checks ask for only 200 and 100 more.
    form.Width(form.Width() + 300 * 15);
    form.Height(form.Height() + 150 * 15);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.clientArea()->width() > before.width() + 200; },
                                kWaitMs));
    const QSize after = form.clientArea()->size();
    ASSERT_GT(after.height(), before.height() + 100);

    const QPoint origin = clientOrigin(form);
    // The first two places lie in the old area, at its near and far corners; the others lie in the
    // strip gained at the right, the strip gained below and the new corner where both meet.
    const QPoint places[] = {{5, 5},
                             {before.width() - 2, before.height() - 2},
                             {after.width() - 2, 5},
                             {5, after.height() - 2},
                             {after.width() - 2, after.height() - 2}};
    for (const QPoint& place : places) {
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return screenPixel(origin + place) == background; }, kWaitMs))
            << "at " << place.x() << ", " << place.y() << ": " << std::hex
            << screenPixel(origin + place);
    }
}

INSTANTIATE_TEST_SUITE_P(QtWindowSystemTest, Presenting,
                         ::testing::Values(Presentation::Automatic, Presentation::X11WithoutShare,
                                           Presentation::Painted),
                         pathName);

// --- Ending --------------------------------------------------------------------------------------

TEST_F(QtWindowSystemTest, ClosingTheLastFormEndsTheEventLoop) {
    Recorder mainEvents, dialogEvents;
    QtForm& main = load(mainDefinition(), mainEvents);
    QtForm& dialog = load(dialogDefinition(), dialogEvents);
    dialogEvents.onClick = [&](std::string_view name) {
        if (name == "OKButton") dialog.Unload();
    };
    showAndWait(main, mainEvents);
    showAndWait(dialog, dialogEvents);
    // Fetched now because the form is closed while the event loop runs, and the script needs only
    // the number.
    const xcb_window_t mainWindow = windowOf(main);

    // The user closes the main window, then presses Space on the dialog's focused button.
    int step = 0;
    QTimer script;
    QObject::connect(&script, &QTimer::timeout, [&] {
        // A small state machine, polled every 50 ms. Space is sent only after the main form's
        // Unload has been counted, and the step is then advanced so that neither action is
        // repeated.
        if (step == 0) {
            m_session->userClose(mainWindow);
            step = 1;
        } else if (step == 1 && mainEvents.unloads == 1) {
            ASSERT_EQ(m_session->run({"xdotool", "key", "space"}), 0);
            step = 2;
        }
    });
    script.start(50);
    // Ends a loop that would otherwise never return; the status 99 then fails the check for 0.
    QTimer::singleShot(kWaitMs, [] { QCoreApplication::exit(99); });

    EXPECT_EQ(m_system->exec(), 0);
    EXPECT_EQ(mainEvents.unloads, 1);
    EXPECT_EQ(dialogEvents.clicks, std::vector<std::string>{"OKButton"});
    EXPECT_EQ(dialogEvents.unloads, 1);
}

struct Ending {
    const char* name;
    std::function<void(QtWindowSystem&)> inTimer;
    int status;
    std::string standardError;
    friend void PrintTo(const Ending& row, std::ostream* out) { *out << row.name; }
};

using EndOrAnEscapedException = Rows<Ending>;

TEST_P(EndOrAnEscapedException, StopsAllDelivery) {
    const Ending& item = GetParam();
    Recorder events;
    QtForm& form = load(mainDefinition(), events);
    // Runs inside the timer event, so both the call to End and the exception start from within a
    // delivery by the event loop.
    events.onTimer = [&] { item.inTimer(*m_system); };
    QTimer::singleShot(kWaitMs, [] { QCoreApplication::exit(99); });

    ::testing::internal::CaptureStderr();
    // The form is shown and its timer started by the function that run() is given, so events begin
    // only under run(), which turns an escaped exception into a status and a message.
    const int status = m_system->run([&] {
        form.Show();
        form.TimerEnabled(true);
    });
    // Ends the capture before any check, so that later output goes to the real standard error
    // again.
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, item.status);
    EXPECT_NE(written.find(item.standardError), std::string::npos) << written;
    if (item.standardError.empty()) {
        EXPECT_EQ(written.find("moravel:"), std::string::npos);
    }

    // Nothing more arrives, though the timer was left enabled.
    QTest::qWait(100);
    // At an interval of 10 ms a timer still running would have fired about ten times in the 100 ms
    // waited, so a count of 1 shows that delivery stopped with the first event.
    EXPECT_EQ(events.timers, 1);
}

INSTANTIATE_TEST_SUITE_P(
    QtWindowSystemTest, EndOrAnEscapedException,
    ::testing::Values(Ending{"End", [](QtWindowSystem& system) { system.End(); }, 0, ""},
                      Ending{"Exception", [](QtWindowSystem&) { throw std::runtime_error("boom"); },
                             QtWindowSystem::kErrorStatus, "moravel: boom\n"}),
    rowName<Ending>);

}  // namespace
}  // namespace platform::qt
