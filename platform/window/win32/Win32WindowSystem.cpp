/*
 * Runs the program's forms from one message loop: run() dispatches window messages, fires due form
 * timers, then sleeps until a message arrives or the next timer is due. Handlers given to
 * deliver() run one at a time; one that arrives meanwhile is queued in m_heldBack with a message
 * to the owner window, whose procedure later takes it off the queue. finish() sets m_ended, the
 * flag that stops deliveries, timers and the loop.
 */
#include "platform/window/win32/Win32WindowSystem.h"

#include <algorithm>
#include <string>

#include "platform/window/ExecutableFolder.h"
#include "platform/window/win32/Text.h"

#include <shellscalingapi.h>
#include <timeapi.h>
#include <windows.h>

// Debian's mingw-w64 headers do not have it yet.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace platform::win32 {

namespace {

constexpr wchar_t kFormClass[] = L"MoravelForm";
constexpr wchar_t kOwnerClass[] = L"MoravelOwner";
// Posted to the owner window once for each handler put in m_heldBack.
constexpr UINT kRunHeldBack = WM_APP + 1;
constexpr UINT_PTR kModalTimer = 1;
// A SetTimer in a modal loop wakes on Windows' coarse clock: it may fire this much early.
constexpr std::int64_t kModalEarlyMicros = 2'000;
constexpr int kIconResource = 1;

// Falls back at both steps: to the system metrics when the monitor cannot be queried, and to the
// screen's device context when it reports no DPI. The DPI is at least 1 either way.
Monitor primaryMonitor() {
    Monitor monitor;
    HMONITOR primary = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (primary != nullptr && GetMonitorInfoW(primary, &info)) {
        monitor.originX = info.rcMonitor.left;
        monitor.originY = info.rcMonitor.top;
        monitor.deviceWidth = info.rcMonitor.right - info.rcMonitor.left;
        monitor.deviceHeight = info.rcMonitor.bottom - info.rcMonitor.top;
    } else {
        monitor.deviceWidth = GetSystemMetrics(SM_CXSCREEN);
        monitor.deviceHeight = GetSystemMetrics(SM_CYSCREEN);
    }
    UINT dpiX = 0, dpiY = 0;
    if (primary != nullptr &&
        SUCCEEDED(GetDpiForMonitor(primary, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) && dpiX > 0) {
        monitor.dpi = static_cast<std::int32_t>(dpiX);
    } else {
        HDC screen = GetDC(nullptr);
        monitor.dpi = std::max(1, GetDeviceCaps(screen, LOGPIXELSX));
        ReleaseDC(nullptr, screen);
    }
    return monitor;
}

// Whether standard error leads somewhere: a console, a file or a pipe.
bool hasStandardError() {
    // The handle can be null in a program started without a console, and a handle that leads
    // nowhere reports an unknown file type.
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    return error != nullptr && error != INVALID_HANDLE_VALUE &&
           GetFileType(error) != FILE_TYPE_UNKNOWN;
}

}  // namespace

// --- The screen ------------------------------------------------------------------------------

float Win32WindowSystem::MonitorScreen::Width() const {
    // At 15 twips a pixel, a monitor width() of 1280 gives 19200.
    return float(double(m_system.monitor().width()) * TwipsPerPixelX());
}

float Win32WindowSystem::MonitorScreen::Height() const {
    return float(double(m_system.monitor().height()) * TwipsPerPixelY());
}

Monitor Win32WindowSystem::monitor() const {
    // The first form is the main window.
    for (const auto& form : m_forms) {
        // Unloaded forms stay in m_forms, so the first form still loaded with a window decides. If
        // that one is not visible, the search ends and the load monitor is the answer.
        if (!form->loaded() || form->window() == nullptr) continue;
        if (!IsWindowVisible(form->window())) break;
        HMONITOR holding = MonitorFromPoint(form->centre(), MONITOR_DEFAULTTONEAREST);
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (holding == nullptr || !GetMonitorInfoW(holding, &info)) break;
        // Starting from the load monitor keeps its DPI; only the origin and device size come from
        // the monitor that holds the form now.
        Monitor monitor = m_loadMonitor;
        monitor.originX = info.rcMonitor.left;
        monitor.originY = info.rcMonitor.top;
        monitor.deviceWidth = info.rcMonitor.right - info.rcMonitor.left;
        monitor.deviceHeight = info.rcMonitor.bottom - info.rcMonitor.top;
        return monitor;
    }
    return m_loadMonitor;
}

// --- Construction ----------------------------------------------------------------------------

Win32WindowSystem::Win32WindowSystem()
    : m_instance(GetModuleHandleW(nullptr)),
      m_loadMonitor(primaryMonitor()),
      m_app(executableFolder(),
            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(m_instance))) {
    // The owner window below is created from one of these classes, so they must be registered
    // first.
    registerClasses();
    m_owner = CreateWindowExW(0, kOwnerClass, L"Moravel", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              m_instance, this);
    if (m_owner == nullptr) throw std::runtime_error("cannot create the owner window");
    m_waitable = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS);
    if (m_waitable == nullptr) {
        // Before Windows 10 1803: an ordinary waitable timer on a 1 ms system clock.
        m_waitable = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
        // Remembered because each successful timeBeginPeriod needs a matching timeEndPeriod, which
        // the destructor calls.
        m_coarsePeriod = timeBeginPeriod(1) == TIMERR_NOERROR;
    }
    installScreen(&m_screen);
    installApp(&m_app);
}

Win32WindowSystem::~Win32WindowSystem() {
    // Set first, so that deliver() and post() drop whatever destroying the windows sets off. The
    // forms go before the owner window, since Windows destroys owned windows along with their
    // owner.
    m_ended = true;
    m_forms.clear();
    if (m_owner != nullptr) DestroyWindow(m_owner);
    if (m_waitable != nullptr) CloseHandle(m_waitable);
    if (m_coarsePeriod) timeEndPeriod(1);
    // Uninstalled only if still ours; a screen or application installed since then stays.
    if (&screen() == &m_screen) installScreen(nullptr);
    if (&app() == &m_app) installApp(nullptr);
}

void Win32WindowSystem::registerClasses() {
    const int large = GetSystemMetrics(SM_CXICON);
    const int small = GetSystemMetrics(SM_CXSMICON);
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = Win32Form::procedure;
    form.hInstance = m_instance;
    form.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    form.hIcon = static_cast<HICON>(LoadImageW(m_instance, MAKEINTRESOURCEW(kIconResource),
                                               IMAGE_ICON, large, large, LR_DEFAULTCOLOR));
    form.hIconSm = static_cast<HICON>(LoadImageW(m_instance, MAKEINTRESOURCEW(kIconResource),
                                                 IMAGE_ICON, small, small, LR_DEFAULTCOLOR));
    form.lpszClassName = kFormClass;
    RegisterClassExW(&form);

    WNDCLASSEXW owner{};
    owner.cbSize = sizeof owner;
    owner.lpfnWndProc = ownerProcedure;
    owner.hInstance = m_instance;
    owner.lpszClassName = kOwnerClass;
    RegisterClassExW(&owner);
}

LRESULT CALLBACK Win32WindowSystem::ownerProcedure(HWND window, UINT message, WPARAM wParam,
                                                   LPARAM lParam) {
    // The constructor passes `this` as the creation parameter, and it is stored here. Until then
    // the pointer reads as null and messages get the default handling.
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* system = reinterpret_cast<Win32WindowSystem*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (system != nullptr && message == kRunHeldBack) {
        system->runHeldBack();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The form joins m_forms before its Load event, so code that walks the forms during the event
// finds it. The event is called directly, not through deliver(), so an exception from it reaches
// the caller. The returned reference survives growth of the vector, because the vector holds
// pointers.
Form& Win32WindowSystem::Load(const FormDefinition& definition, FormEvents& events) {
    m_forms.push_back(std::make_unique<Win32Form>(*this, definition, events));
    Win32Form& form = *m_forms.back();
    events.Load(form);
    return form;
}

// --- The boundary ------------------------------------------------------------------------------

void Win32WindowSystem::deliver(std::function<void()> handler) {
    if (m_ended) return;
    if (m_depth > 0) {
        // One event at a time: this one waits until the running handler has returned.
        post(std::move(handler));
        return;
    }
    ++m_depth;
    // Exceptions stop here because deliver() can be running inside a window procedure, and they
    // must not unwind through Windows' own frames. Catching them also ensures that m_depth comes
    // down again.
    try {
        handler();
    } catch (const std::exception& error) {
        fail(error.what());
    } catch (...) {
        fail("unknown exception");
    }
    --m_depth;
    flush();
}

void Win32WindowSystem::post(std::function<void()> handler) {
    if (m_ended) return;
    m_heldBack.push_back(std::move(handler));
    PostMessageW(m_owner, kRunHeldBack, 0, 0);
}

void Win32WindowSystem::runHeldBack() {
    if (m_heldBack.empty()) return;
    // Taken off the queue before it runs, because the handler may itself post others. One message
    // runs one handler, so other window messages get their turn in between.
    std::function<void()> handler = std::move(m_heldBack.front());
    m_heldBack.pop_front();
    deliver(std::move(handler));
}

void Win32WindowSystem::flush() {
    // A flush may not load or unload forms, but walk by position all the same.
    for (std::size_t i = 0; i < m_forms.size(); ++i) m_forms[i]->flush();
}

void Win32WindowSystem::End() {
    finish(0);
}

// The form must already report itself as not loaded when it calls this; otherwise it still counts
// and the program goes on.
void Win32WindowSystem::unloaded(Win32Form& /*form*/) {
    const bool anyLoaded = std::any_of(m_forms.begin(), m_forms.end(),
                                       [](const auto& form) { return form->loaded(); });
    if (!anyLoaded) finish(0);
}

void Win32WindowSystem::fail(const char* what) {
    if (!m_failureReported) {
        // Set before reporting, since a message box runs a message loop in which another handler
        // could fail; that failure then opens no second box.
        m_failureReported = true;
        const std::string line = std::string("moravel: ") + what + "\n";
        if (hasStandardError()) {
            DWORD written = 0;
            WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), DWORD(line.size()), &written,
                      nullptr);
        } else {
            // Started from the desktop: nobody reads standard error.
            MessageBoxW(nullptr, wide(line).c_str(), L"Moravel", MB_OK | MB_ICONERROR);
        }
    }
    finish(kErrorStatus);
}

void Win32WindowSystem::finish(int status) {
    // The first call fixes the exit status; later calls change nothing.
    if (m_ended) return;
    m_ended = true;
    m_status = status;
    for (const auto& form : m_forms) form->stopTimer();
    // The quit message also makes modal loops run by Windows return, which do not look at m_ended.
    PostQuitMessage(status);
}

// --- The message loop -----------------------------------------------------------------------

std::int64_t Win32WindowSystem::now() {
    static const std::int64_t frequency = [] {
        LARGE_INTEGER value{};
        QueryPerformanceFrequency(&value);
        return value.QuadPart;
    }();
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    // Whole seconds and the remainder are converted apart, as multiplying the full counter by
    // 1,000,000 could overflow. At a frequency of 10,000,000, a counter of 25,000,000 gives
    // 2,000,000 + 500,000 = 2,500,000.
    return counter.QuadPart / frequency * 1'000'000 +
           counter.QuadPart % frequency * 1'000'000 / frequency;
}

// Returns true when the message has been used up as a shortcut or dialog key, and run() must then
// not dispatch it. Shortcuts are tried before dialog keys.
bool Win32WindowSystem::translate(MSG& message) {
    HWND target = message.hwnd;
    if (target == nullptr) return false;
    // Keys go to the focused control, so the form is found through the control's top-level window.
    HWND top = GetAncestor(target, GA_ROOT);
    for (const auto& form : m_forms) {
        if (!form->loaded() || form->window() != top) continue;
        // Shortcuts while the form is the active window.
        if (form->accelerators() != nullptr && GetActiveWindow() == top &&
            TranslateAcceleratorW(top, form->accelerators(), &message)) {
            return true;
        }
        if (form->takesDialogKeys() && IsDialogMessageW(top, &message)) return true;
        return false;
    }
    return false;
}

void Win32WindowSystem::fireTimers(std::int64_t early) {
    const std::int64_t time = now();
    // Walked by index, as a timer handler may load a form and so reallocate the vector. The test
    // of m_ended stops the walk when a handler ends the program.
    for (std::size_t i = 0; i < m_forms.size() && !m_ended; ++i) {
        m_forms[i]->fireTimer(time, early);
    }
}

void Win32WindowSystem::modalLoop(HWND window, bool entered) {
    if (entered) {
        // Modal loops can nest, so only the outermost starts the timer and only its end kills it.
        // The window is kept because KillTimer needs the one the timer was set on. An end without
        // a start is ignored.
        if (m_modalDepth++ == 0) {
            m_modalWindow = window;
            SetTimer(window, kModalTimer, USER_TIMER_MINIMUM, nullptr);
        }
    } else if (m_modalDepth > 0 && --m_modalDepth == 0) {
        KillTimer(m_modalWindow, kModalTimer);
        m_modalWindow = nullptr;
    }
}

void Win32WindowSystem::modalTimer() {
    fireTimers(kModalEarlyMicros);
}

int Win32WindowSystem::run(const std::function<void()>& start) {
    deliver(start);
    while (!m_ended) {
        MSG message{};
        while (!m_ended && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) break;
            if (!translate(message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        if (m_ended) break;
        fireTimers(0);
        if (m_ended) break;

        std::optional<std::int64_t> wait;
        // Read afresh, since the timer handlers above may have taken some time.
        const std::int64_t time = now();
        for (const auto& form : m_forms) {
            if (const std::optional<std::int64_t> due = form->timerWait(time)) {
                wait = wait ? std::min(*wait, *due) : *due;
            }
        }
        // A timer is already due, so go round again without sleeping; pending messages still get
        // their turn first.
        if (wait && *wait == 0) continue;
        DWORD handles = 0;
        if (wait && m_waitable != nullptr) {
            LARGE_INTEGER due{};
            // A negative due time is relative to now: a wait of 10,000 microseconds becomes
            // -100,000.
            due.QuadPart = -*wait * 10;  // relative, in 100 ns
            if (SetWaitableTimer(m_waitable, &due, 0, nullptr, nullptr, FALSE)) handles = 1;
        }
        // Used when no waitable timer could be set. Rounding up past the deadline, 1,500
        // microseconds to 2 ms, keeps the loop from waking just short of it. Without any timer
        // due, only a message ends the wait.
        const DWORD timeout = wait && handles == 0 ? DWORD(*wait / 1000 + 1) : INFINITE;
        // MWMO_INPUTAVAILABLE makes the wait return for input that an earlier peek saw but left in
        // the queue; without it, the loop could sleep with messages pending.
        MsgWaitForMultipleObjectsEx(handles, handles ? &m_waitable : nullptr, timeout, QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
    }
    // Windows go now, while their handlers can still see the program has ended.
    for (const auto& form : m_forms) form->stopTimer();
    return m_status;
}

}  // namespace platform::win32
