/*
 * Runs a form in a native window: the program draws on a surface in memory, drawn() collects the
 * changed rectangles, and flush() copies them to the window at the load monitor's scale. Windows'
 * messages enter at procedure(), are sorted by handle(), and reach the form's events through the
 * system's deliver() or post(). The program measures in twips, Windows in device pixels, and
 * logical pixels lie between the two. create() builds the parts in a fixed order, and
 * destroyWindow() takes down however many of them exist.
 */
#include "platform/window/win32/Win32Form.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/numeric/Numeric.h"
#include "platform/window/win32/Text.h"
#include "platform/window/win32/Win32WindowSystem.h"

#include <windows.h>

namespace platform::win32 {

namespace {

constexpr wchar_t kFormClass[] = L"MoravelForm";
// Menu items are numbered from here in the order of m_items, so command() finds an item by
// subtraction.
constexpr UINT kFirstMenuCommand = 100;
// Windows' dialog keys send IDOK for Enter: the first button takes that identifier, so that
// Enter clicks it as Space does. IDCANCEL (Esc) belongs to no control and does nothing.
constexpr UINT kFirstControl = IDOK;
constexpr UINT_PTR kModalTimer = 1;

// Chinese fonts tried, in order, when the form's own family is not installed.
constexpr const wchar_t* kChineseFallbacks[] = {L"SimSun", L"NSimSun", L"Microsoft YaHei UI",
                                                L"Microsoft YaHei", L"SimHei"};

DWORD styleOf(const FormDefinition& definition) {
    // WS_CLIPCHILDREN keeps the copying of the surface from painting over the child controls. The
    // same style must go to window creation and to the frame calculation in placeFromDefinition(),
    // or the client area gets the wrong size.
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    if (definition.frame == FrameStyle::Sizable) style |= WS_THICKFRAME | WS_MINIMIZEBOX;
    return style;
}

DWORD extendedStyleOf(const FormDefinition& definition) {
    return definition.controls.empty() ? 0 : WS_EX_CONTROLPARENT;
}

int CALLBACK fontFound(const LOGFONTW* /*font*/, const TEXTMETRICW* /*metrics*/, DWORD /*type*/,
                       LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    // Windows calls this only for a font that matches, so the first call settles the question and
    // zero ends the enumeration.
    return 0;
}

bool fontInstalled(const std::wstring& family) {
    // LF_FACESIZE counts the terminating null, so a longer name cannot be an installed face and
    // would be cut short by the copy below.
    if (family.empty() || family.size() >= LF_FACESIZE) return false;
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    family.copy(wanted.lfFaceName, LF_FACESIZE - 1);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, fontFound, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

// "Ctrl+B" as an accelerator; none for a text of another form.
std::optional<ACCEL> acceleratorOf(const std::string& shortcut, UINT command) {
    BYTE flags = FVIRTKEY;
    std::string_view rest = shortcut;
    // The prefixes are taken off in this order only. "Ctrl+Shift+B" leaves "B" with both flags
    // set, while "Shift+Ctrl+B" leaves "Ctrl+B", which is too long for a key and gives no
    // accelerator. "F5" gives none for the same reason.
    for (const auto& [prefix, flag] : {std::pair<std::string_view, BYTE>{"Ctrl+", FCONTROL},
                                       {"Shift+", FSHIFT},
                                       {"Alt+", FALT}}) {
        if (rest.substr(0, prefix.size()) == prefix) {
            flags |= flag;
            rest.remove_prefix(prefix.size());
        }
    }
    if (rest.size() != 1 || std::isalnum(static_cast<unsigned char>(rest[0])) == 0) {
        return std::nullopt;
    }
    // The virtual key codes of letters and digits are their upper-case ASCII codes, so "b" and "B"
    // name the same key.
    const auto key = static_cast<WORD>(std::toupper(static_cast<unsigned char>(rest[0])));
    return ACCEL{flags, key, static_cast<WORD>(command)};
}

}  // namespace

// --- Creation and destruction ----------------------------------------------------------------

Win32Form::Win32Form(Win32WindowSystem& system, const FormDefinition& definition,
                     FormEvents& events)
    : m_system(system), m_definition(definition), m_events(events) {
    // The destructor does not run for an object whose constructor throws, so the parts already
    // built have to be released here.
    try {
        create();
    } catch (...) {
        // A definition that cannot be built leaves no window and no surface behind.
        destroyWindow();
        throw;
    }
}

Win32Form::~Win32Form() {
    destroyWindow();
}

void Win32Form::create() {
    // One surface as large as the load screen, so that no resize reallocates it.
    const Monitor& monitor = m_system.loadMonitor();
    const std::int32_t width = std::max(1, monitor.width());
    const std::int32_t height = std::max(1, monitor.height());
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // A COLORREF holds red in its lowest byte and the surface holds blue there, so the channels
    // are put together anew: 0x00030201 becomes 0x00010203.
    const std::uint32_t background = std::uint32_t{GetRValue(face)} << 16 |
                                     std::uint32_t{GetGValue(face)} << 8 | GetBValue(face);
    m_pixels.assign(std::size_t(width) * std::size_t(height), background);
    m_surface = gdi::CreateBitmapOnMemory(width, height, m_pixels.data(), nullptr);
    if (m_surface == 0) throw std::runtime_error("no surface for the client area");
    m_dc = gdi::CreateWindowDC(m_surface, this);

    // The order matters: controls need the font and the parent window, accelerators need the
    // command numbers of the menu items, and placing the window needs to know whether there is a
    // menu bar. m_created is set last, so that the WM_SIZE messages of creation raise no Resize
    // event.
    createFont();
    createWindow();
    createMenu();
    createAccelerators();
    createControls();
    placeFromDefinition();
    m_created = true;
}

void Win32Form::createFont() {
    const FontDefinition& font = m_definition.font;
    std::wstring family = wide(font.family);
    if (!fontInstalled(family)) {
        family.clear();
        for (const wchar_t* fallback : kChineseFallbacks) {
            if (fontInstalled(fallback)) {
                family = fallback;
                break;
            }
        }
    }
    if (family.empty()) {
        // The system's own message font, with the Chinese character set: Windows' font mapper
        // then picks an installed Chinese font.
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
            family = metrics.lfMessageFont.lfFaceName;
        }
    }
    LOGFONTW wanted{};
    const float points = font.points > 0 ? font.points : 9.0f;
    // A negative height asks for the height of the characters without the internal leading. 9
    // points are 12 device pixels at 96 dpi and 18 at 144 dpi. The font is sized in device pixels
    // because Windows draws the controls itself, outside the enlarged surface.
    wanted.lfHeight = -numeric::roundToInt32(double(points) * m_system.loadMonitor().dpi / 72.0);
    wanted.lfWeight = font.weight > 0 ? font.weight : FW_NORMAL;
    wanted.lfCharSet = font.charset > 0 ? static_cast<BYTE>(font.charset) : DEFAULT_CHARSET;
    wanted.lfQuality = DEFAULT_QUALITY;
    family.copy(wanted.lfFaceName, LF_FACESIZE - 1);
    m_font = CreateFontIndirectW(&wanted);
}

void Win32Form::createWindow() {
    // A window with an owner gets no taskbar button, which is how showInTaskbar is carried out.
    // The form passes itself as the creation parameter, and procedure() picks it up from
    // WM_NCCREATE before CreateWindowExW returns.
    HWND owner = m_definition.showInTaskbar ? nullptr : m_system.hiddenOwner();
    // Placed and sized by placeFromDefinition(), before it is first shown.
    m_window = CreateWindowExW(extendedStyleOf(m_definition), kFormClass,
                               wide(m_definition.caption).c_str(), styleOf(m_definition),
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner,
                               nullptr, m_system.instance(), this);
    if (m_window == nullptr) throw std::runtime_error("cannot create the window");
}

void Win32Form::createMenu() {
    if (m_definition.menu.empty()) return;
    m_bar = CreateMenu();
    m_menus.push_back(m_bar);
    // open[k] is the menu of level k + 1, with the items put in it so far.
    struct OpenMenu {
        HMENU menu;
        std::vector<const Win32MenuItem*> items;
    };
    std::vector<OpenMenu> open{{m_bar, {}}};
    const auto& items = m_definition.menu;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItemDefinition& item = items[i];
        // An item may go one level deeper than the item before it, or back to any level still
        // open. After an item of level 1, level 2 goes into its submenu, but level 3 finds only
        // two menus open and is refused.
        if (item.level < 1 || std::size_t(item.level) > open.size()) {
            throw std::invalid_argument("menu item " + item.name + " at level " +
                                        std::to_string(item.level) + " has no menu to go in");
        }
        // Going back to a lower level closes the deeper menus: with levels 1, 2, 2, 1 the last
        // item leaves only the bar open.
        open.resize(std::size_t(item.level));
        const bool holdsMenu = i + 1 < items.size() && items[i + 1].level > item.level;
        HMENU submenu = nullptr;
        if (holdsMenu) {
            submenu = CreatePopupMenu();
            m_menus.push_back(submenu);
        }
        const auto command = static_cast<UINT>(kFirstMenuCommand + m_items.size());
        // The item is given those that precede it in its own menu, so it joins that list only
        // after it has been made.
        m_items.push_back(std::make_unique<Win32MenuItem>(item, command, open.back().menu,
                                                          open.back().items, submenu, m_window));
        open.back().items.push_back(m_items.back().get());
        if (holdsMenu) open.push_back({submenu, {}});
    }
    SetMenu(m_window, m_bar);
}

void Win32Form::createAccelerators() {
    std::vector<ACCEL> table;
    for (const auto& item : m_items) {
        const MenuItemDefinition& definition = item->definition();
        if (definition.shortcut.empty()) continue;
        if (std::optional<ACCEL> accelerator =
                acceleratorOf(definition.shortcut, item->command())) {
            table.push_back(*accelerator);
        }
    }
    if (!table.empty()) {
        m_accelerators = CreateAcceleratorTableW(table.data(), static_cast<int>(table.size()));
    }
}

void Win32Form::createControls() {
    const Monitor& monitor = m_system.loadMonitor();
    for (std::size_t i = 0; i < m_definition.controls.size(); ++i) {
        const ControlDefinition& control = m_definition.controls[i];
        const bool button = control.kind == ControlKind::Button;
        // Neither default nor cancel button: a plain push button that Space and Enter click
        // while it has the focus.
        const DWORD style =
            WS_CHILD | WS_VISIBLE |
            (button ? DWORD(WS_TABSTOP | BS_PUSHBUTTON) : DWORD(SS_LEFT | SS_NOPREFIX));
        const auto identifier = static_cast<UINT_PTR>(kFirstControl + i);
        HWND child = CreateWindowExW(
            0, button ? L"BUTTON" : L"STATIC", wide(control.caption).c_str(), style,
            monitor.toDevice(pixelsX(control.left)), monitor.toDevice(pixelsY(control.top)),
            monitor.toDevice(pixelsX(control.width)), monitor.toDevice(pixelsY(control.height)),
            m_window, reinterpret_cast<HMENU>(identifier), m_system.instance(), nullptr);
        if (child == nullptr) throw std::runtime_error("cannot create control " + control.name);
        if (m_font != nullptr) SendMessageW(child, WM_SETFONT, WPARAM(m_font), FALSE);
        m_controls.push_back(child);
        // The first button is where Show() puts the focus; afterwards WM_ACTIVATE keeps m_focus up
        // to date.
        if (button && m_focus == nullptr) m_focus = child;
    }
}

void Win32Form::placeFromDefinition() {
    // The definition places the client area; frame, caption and menu bar go around it.
    const Monitor monitor = m_system.monitor();
    const std::int32_t dpi = m_system.loadMonitor().dpi;
    // The rectangle is relative to the monitor at first. The frame calculation moves its left and
    // top edges outwards, and the monitor's origin is added only when the window is placed.
    RECT area{monitor.toDevice(pixelsX(m_definition.clientLeft)),
              monitor.toDevice(pixelsY(m_definition.clientTop)), 0, 0};
    area.right = area.left + monitor.toDevice(std::max(0, pixelsX(m_definition.clientWidth)));
    area.bottom = area.top + monitor.toDevice(std::max(0, pixelsY(m_definition.clientHeight)));
    AdjustWindowRectExForDpi(&area, styleOf(m_definition), m_bar != nullptr,
                             extendedStyleOf(m_definition), UINT(dpi));
    // SetWindowPos sends WM_SIZE before it returns. The raised count tells sized() that the change
    // is the form's own, so no Resize event is posted for it.
    ++m_ownWrites;
    SetWindowPos(m_window, nullptr, monitor.originX + area.left, monitor.originY + area.top,
                 area.right - area.left, area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
    --m_ownWrites;
    clipDrawing();
}

// Called when construction fails, from Unload() and from the destructor, so it may run twice or on
// a form that is half built. Each handle is therefore tested before its release and set to null
// after it.
void Win32Form::destroyWindow() {
    m_schedule.stop();
    for (const auto& item : m_items) item->detach();
    if (m_window != nullptr) {
        // With the pointer gone, procedure() leaves the messages of the destruction to Windows,
        // and none of them reaches a form that is being taken down.
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        // The menu bar and its menus go with the window.
        DestroyWindow(m_window);
        m_menus.clear();
        m_bar = nullptr;
    }
    for (HMENU menu : m_menus) DestroyMenu(menu);
    m_menus.clear();
    m_window = nullptr;
    m_controls.clear();
    if (m_accelerators != nullptr) DestroyAcceleratorTable(m_accelerators);
    m_accelerators = nullptr;
    if (m_font != nullptr) DeleteObject(m_font);
    m_font = nullptr;
    // The drawing context goes before the surface it draws on.
    if (m_dc != 0) gdi::DeleteDC(m_dc);
    m_dc = 0;
    if (m_surface != 0) gdi::DeleteObject(m_surface);
    m_surface = 0;
    m_drawn.clear();
}

// --- Measures ----------------------------------------------------------------------------------

bool Win32Form::live() const {
    // Handlers that run through deliver() or post() test this again when they start, because the
    // form may have been unloaded since the event was raised.
    return m_loaded && !m_system.ended() && m_window != nullptr;
}

bool Win32Form::minimised() const {
    return m_window != nullptr && IsIconic(m_window);
}

std::int32_t Win32Form::pixelsX(float twips) const {
    // Twips become logical pixels here and device pixels only in Monitor: at 15 twips a pixel,
    // 1500 twips are 100 logical pixels, which are 150 device pixels at 144 dpi.
    return numeric::roundToInt32(double(twips) / m_system.ScreenInfo().TwipsPerPixelX());
}

std::int32_t Win32Form::pixelsY(float twips) const {
    return numeric::roundToInt32(double(twips) / m_system.ScreenInfo().TwipsPerPixelY());
}

Win32Form::Outer Win32Form::outer() const {
    if (m_window == nullptr) return {0, 0, 0, 0};
    RECT rect{};
    // Windows parks a minimised window far off the screen, so GetWindowRect would give the program
    // a meaningless place and size.
    if (minimised()) {
        // The normal rectangle, in workspace coordinates: the work area's offset turns them
        // into the screen's.
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        GetWindowPlacement(m_window, &placement);
        rect = placement.rcNormalPosition;
        MONITORINFO info{};
        info.cbSize = sizeof info;
        // The placement of a tool window is already in screen coordinates, so only other windows
        // are moved. With a taskbar 40 pixels high at the top of the monitor, the rectangle moves
        // down by 40.
        if (GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info) &&
            (GetWindowLongPtrW(m_window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) == 0) {
            OffsetRect(&rect, info.rcWork.left - info.rcMonitor.left,
                       info.rcWork.top - info.rcMonitor.top);
        }
    } else {
        GetWindowRect(m_window, &rect);
    }
    const Monitor monitor = m_system.monitor();
    return {monitor.toLogical(rect.left - monitor.originX),
            monitor.toLogical(rect.top - monitor.originY),
            monitor.toLogical(rect.right - rect.left), monitor.toLogical(rect.bottom - rect.top)};
}

SIZE Win32Form::client() const {
    if (m_window == nullptr) return {0, 0};
    const Monitor& monitor = m_system.loadMonitor();
    // A minimised window has no client area of its own, so the size is worked out from the normal
    // rectangle less the frame that clipDrawing() last measured.
    if (minimised()) {
        // What the client area is in the normal rectangle.
        const Outer normal = outer();
        return {std::max(0, normal.width - monitor.toLogical(m_nonClient.cx)),
                std::max(0, normal.height - monitor.toLogical(m_nonClient.cy))};
    }
    RECT rect{};
    GetClientRect(m_window, &rect);
    return {monitor.toLogical(rect.right), monitor.toLogical(rect.bottom)};
}

// The result is in device pixels of the virtual desktop, unlike that of outer(), and is (0, 0)
// without a window.
POINT Win32Form::centre() const {
    RECT rect{};
    if (m_window != nullptr) GetWindowRect(m_window, &rect);
    return {rect.left + (rect.right - rect.left) / 2, rect.top + (rect.bottom - rect.top) / 2};
}

// The measures are read back from the window at each call, so they tell what Windows granted, in
// whole pixels: at 15 twips a pixel, a width set to 1000 twips becomes 67 pixels and reads as
// 1005.
float Win32Form::Width() const {
    return float(double(outer().width) * m_system.ScreenInfo().TwipsPerPixelX());
}
float Win32Form::Height() const {
    return float(double(outer().height) * m_system.ScreenInfo().TwipsPerPixelY());
}
float Win32Form::Left() const {
    return float(double(outer().left) * m_system.ScreenInfo().TwipsPerPixelX());
}
float Win32Form::Top() const {
    return float(double(outer().top) * m_system.ScreenInfo().TwipsPerPixelY());
}
float Win32Form::ScaleWidth() const {
    return float(double(client().cx) * m_system.ScreenInfo().TwipsPerPixelX());
}
float Win32Form::ScaleHeight() const {
    return float(double(client().cy) * m_system.ScreenInfo().TwipsPerPixelY());
}

void Win32Form::Width(float width) {
    resizeOuter(pixelsX(width), outer().height);
}

void Win32Form::Height(float height) {
    resizeOuter(outer().width, pixelsY(height));
}

void Win32Form::resizeOuter(std::int32_t width, std::int32_t height) {
    if (!live() || minimised()) return;
    const Outer before = outer();
    width = std::max(0, width);
    height = std::max(0, height);
    // An unchanged size raises no event. This also ends the recursion when a Resize handler sets
    // the size it wants and is called again for that change.
    if (width == before.width && height == before.height) return;
    const Monitor& monitor = m_system.loadMonitor();
    ++m_ownWrites;
    // A maximised window is put back to normal first: the size is the program's to set.
    if (IsZoomed(m_window)) ShowWindow(m_window, SW_RESTORE);
    SetWindowPos(m_window, nullptr, 0, 0, monitor.toDevice(width), monitor.toDevice(height),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    --m_ownWrites;
    clipDrawing();
    const Outer after = outer();
    // Windows may keep a window above its smallest size: only a change is a resize.
    if (after.width == before.width && after.height == before.height) return;
    // The new size is noted before the handler runs, so that a later WM_SIZE with the same size is
    // not taken for a change by the user.
    m_lastOuter = {after.width, after.height};
    m_events.Resize();
}

void Win32Form::Move(float left, float top) {
    // A move is ignored while the window is minimised, and it raises no event of the form.
    if (!live() || minimised()) return;
    const Monitor monitor = m_system.monitor();
    ++m_ownWrites;
    SetWindowPos(m_window, nullptr, monitor.originX + monitor.toDevice(pixelsX(left)),
                 monitor.originY + monitor.toDevice(pixelsY(top)), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    --m_ownWrites;
}

std::int16_t Win32Form::WindowState() const {
    if (m_window == nullptr) return vbNormal;
    if (IsIconic(m_window)) return vbMinimized;
    if (IsZoomed(m_window)) return vbMaximized;
    return vbNormal;
}

// The surface is as large as the load screen, so the drawing context has to be clipped anew
// whenever the client area changes.
void Win32Form::clipDrawing() {
    if (m_window == nullptr) return;
    if (!minimised()) {
        RECT window{}, inside{};
        GetWindowRect(m_window, &window);
        GetClientRect(m_window, &inside);
        // Kept in device pixels and measured only while the window is not minimised, because
        // client() relies on it when it is. A window 816 by 639 with a client area of 800 by 600
        // gives 16 by 39.
        m_nonClient = {(window.right - window.left) - inside.right,
                       (window.bottom - window.top) - inside.bottom};
    }
    const SIZE size = client();
    if (m_dc != 0) gdi::SetWindowDCClip(m_dc, size.cx, size.cy);
}

// --- Showing, unloading, the timer -----------------------------------------------------------

void Win32Form::Show() {
    if (!live()) return;
    if (m_shown) {
        // Shown before: brought to the front.
        if (minimised()) ShowWindow(m_window, SW_RESTORE);
        SetForegroundWindow(m_window);
        BringWindowToTop(m_window);
        return;
    }
    m_shown = true;
    // The WM_SIZE that the first showing may bring is kept quiet, since Resize is raised once
    // below, after the clip and m_lastOuter are up to date.
    ++m_ownWrites;
    ShowWindow(m_window, SW_SHOW);
    --m_ownWrites;
    SetForegroundWindow(m_window);
    if (m_focus != nullptr) SetFocus(m_focus);
    clipDrawing();
    const Outer now = outer();
    m_lastOuter = {now.width, now.height};
    // Showing a window for the first time brings a resize event.
    m_events.Resize();
}

void Win32Form::Unload() {
    if (!m_loaded) return;
    // Cleared before the handler runs, so that an Unload() from inside it returns at once and the
    // setters do nothing. The window itself still exists then, and its measures can be read.
    m_loaded = false;
    m_timerEnabled = false;
    m_schedule.stop();
    // The window goes even when the owner's handler throws.
    struct Finish {
        Win32Form& form;
        ~Finish() {
            form.destroyWindow();
            form.m_system.unloaded(form);
        }
    } finish{*this};
    m_events.Unload();
}

MenuItem& Win32Form::Menu(std::string_view name, ItemIndex index) {
    for (const auto& item : m_items) {
        // A call without an index finds only an item that has none.
        if (item->definition().name == name && item->definition().index == index) return *item;
    }
    throw std::out_of_range("no menu item " + std::string(name) +
                            (index ? "(" + std::to_string(*index) + ")" : ""));
}

void Win32Form::TimerEnabled(bool enabled) {
    if (enabled && live() && m_definition.timerInterval > 0) {
        // Enabling a running timer keeps its deadline.
        if (!m_schedule.running()) {
            // The interval is multiplied by 1000 to match the units of now(), so 50 becomes a
            // period of 50000. It is widened to 64 bits first, so that a long interval does not
            // overflow.
            m_schedule.start(Win32WindowSystem::now(),
                             std::int64_t{m_definition.timerInterval} * 1000);
        }
    } else {
        m_schedule.stop();
    }
    m_timerEnabled = enabled;
}

void Win32Form::stopTimer() {
    // m_timerEnabled keeps its value, unlike after TimerEnabled(false), and a later
    // TimerEnabled(true) starts a new period.
    m_schedule.stop();
}

void Win32Form::fireTimer(std::int64_t now, std::int64_t early) {
    if (!live() || !m_schedule.due(now, early)) return;
    // The schedule moves on before the handler is called, so a handler that stops or restarts the
    // timer has the last word.
    m_schedule.delivered(now);
    m_system.deliver([this] {
        if (live() && m_timerEnabled) m_events.Timer();
    });
}

std::optional<std::int64_t> Win32Form::timerWait(std::int64_t now) const {
    if (!live()) return std::nullopt;
    return m_schedule.wait(now);
}

// --- Presentation ------------------------------------------------------------------------------

void Win32Form::drawn(const geometry::Rect& area) {
    m_drawn.add(area);
}

void Win32Form::flush() {
    if (m_drawn.empty()) return;
    // Rectangles of a hidden or minimised window are dropped without loss: the surface keeps the
    // pixels, and Windows asks for them with WM_PAINT when the window can be seen again.
    if (live() && !minimised() && IsWindowVisible(m_window)) {
        HDC target = GetDC(m_window);
        for (const geometry::Rect& area : m_drawn.rects()) present(target, area);
        ReleaseDC(m_window, target);
    }
    m_drawn.clear();
}

void Win32Form::present(HDC target, const geometry::Rect& requested) {
    const gdi::PixelView pixels = gdi::colourPixels(m_surface);
    const SIZE size = client();
    // The surface keeps its size while the window can grow beyond it, so the rectangle is cut to
    // both before any pixel is read.
    const geometry::Rect area =
        requested.intersected({0, 0, std::min<std::int32_t>(pixels.width, size.cx),
                               std::min<std::int32_t>(pixels.height, size.cy)});
    if (area.empty() || pixels.pixels == nullptr) return;
    // Our 0x00RRGGBB pixels are a top-down 32-bit DIB's BGRX bytes.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const Monitor& monitor = m_system.loadMonitor();
    if (monitor.dpi == 96) {
        // The DIB starts at the rectangle's first row, so that its rows count the same from
        // the top or from the bottom.
        info.bmiHeader.biWidth = pixels.stride;
        info.bmiHeader.biHeight = -area.height;
        SetDIBitsToDevice(target, area.x, area.y, DWORD(area.width), DWORD(area.height), area.x, 0,
                          0, UINT(area.height),
                          pixels.pixels + std::ptrdiff_t(area.y) * pixels.stride, &info,
                          DIB_RGB_COLORS);
        return;
    }
    // Enlarged by the monitor's scale: device pixel (x, y) shows logical pixel
    // (floor(x / r), floor(y / r)).
    const std::int32_t left = monitor.firstDeviceOf(area.x);
    const std::int32_t top = monitor.firstDeviceOf(area.y);
    const std::int32_t width = monitor.firstDeviceOf(area.x + area.width) - left;
    const std::int32_t height = monitor.firstDeviceOf(area.y + area.height) - top;
    if (width <= 0 || height <= 0) return;
    // The buffer is kept for the next call, and the loops below overwrite each of its pixels.
    m_enlarged.resize(std::size_t(width) * std::size_t(height));
    for (std::int32_t row = 0; row < height; ++row) {
        const std::uint32_t* source =
            pixels.pixels + std::ptrdiff_t(monitor.logicalShownAt(top + row)) * pixels.stride;
        std::uint32_t* target_row = m_enlarged.data() + std::ptrdiff_t(row) * width;
        for (std::int32_t column = 0; column < width; ++column) {
            target_row[column] = source[monitor.logicalShownAt(left + column)];
        }
    }
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    SetDIBitsToDevice(target, left, top, DWORD(width), DWORD(height), 0, 0, 0, UINT(height),
                      m_enlarged.data(), &info, DIB_RGB_COLORS);
}

// --- What Windows reports --------------------------------------------------------------------

LRESULT CALLBACK Win32Form::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* form = static_cast<Win32Form*>(creation->lpCreateParams);
        // Messages arrive while CreateWindowExW is still running, and their handling needs the
        // window's handle before that call has returned it.
        form->m_window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // The pointer is null for the messages that come before WM_NCCREATE and again after
    // destroyWindow() has cleared it.
    if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    // Nothing may unwind through Windows' own frames.
    try {
        return form->handle(message, wParam, lParam);
    } catch (const std::exception& error) {
        form->m_system.fail(error.what());
    } catch (...) {
        form->m_system.fail("unknown exception");
    }
    return 0;
}

LRESULT Win32Form::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            sized(wParam);
            return 0;
        case WM_PAINT:
            painted();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // painting covers the whole client area
        case WM_COMMAND:
            command(wParam, lParam);
            return 0;
        case WM_CLOSE:
            // Windows' own handling would destroy the window at once. Returning 0 prevents that
            // and leaves the destruction to Unload(), after the form's Unload event.
            m_system.deliver([this] {
                if (live()) Unload();
            });
            return 0;
        case WM_ACTIVATE:
            // The focus goes back to the control that had it.
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus != nullptr && IsChild(m_window, focus)) m_focus = focus;
            } else if (m_focus != nullptr) {
                // Windows' default handling would give the focus to the window itself, so it is
                // skipped once the control has it.
                SetFocus(m_focus);
                return 0;
            }
            break;
        case WM_ENTERMENULOOP:
        case WM_ENTERSIZEMOVE:
            // While a menu is open or the window is being dragged, Windows runs a message loop of
            // its own. The system is told when it starts and ends, and messages of kModalTimer go
            // to modalTimer().
            m_system.modalLoop(m_window, true);
            return 0;
        case WM_EXITMENULOOP:
        case WM_EXITSIZEMOVE:
            m_system.modalLoop(m_window, false);
            return 0;
        case WM_TIMER:
            if (wParam == kModalTimer) {
                m_system.modalTimer();
                return 0;
            }
            break;
        case WM_DPICHANGED:
            // The stage keeps the scale it was made at: the window keeps its size.
            return 0;
        default:
            break;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

void Win32Form::sized(WPARAM kind) {
    clipDrawing();
    // The clip above follows each change of size, but creation and the form's own writes stop
    // here: Show() and resizeOuter() raise their Resize events themselves.
    if (!m_created || m_ownWrites > 0 || !m_shown) return;
    const bool minimisedNow = kind == SIZE_MINIMIZED;
    const Outer now = outer();
    const SIZE size{now.width, now.height};
    // outer() gives the normal size even for a minimised window, so minimising shows only in the
    // flag, which has to be compared as well. A maximise passes even when the size is the same.
    if (minimisedNow == m_lastMinimised && size.cx == m_lastOuter.cx && size.cy == m_lastOuter.cy &&
        kind != SIZE_MAXIMIZED) {
        return;
    }
    m_lastMinimised = minimisedNow;
    m_lastOuter = size;
    // The user's drag, a maximise, minimising, restoring: the handler snaps the size back.
    // It runs after this message: a size written while Wine is still applying the window
    // manager's would stay in Windows' books and never reach the X window.
    m_system.post([this] {
        if (live()) m_events.Resize();
    });
}

void Win32Form::painted() {
    PAINTSTRUCT paint{};
    // This pair tells Windows that the area has been dealt with; without it WM_PAINT would keep
    // coming. Nothing is drawn between the calls, and the area asked for stays in the structure.
    BeginPaint(m_window, &paint);
    EndPaint(m_window, &paint);
    // What Windows asks for, in logical pixels: the surface's pixels go there, under whatever
    // the paint handler draws, when the event has been handled.
    const Monitor& monitor = m_system.loadMonitor();
    const RECT& asked = paint.rcPaint;
    if (asked.right > asked.left && asked.bottom > asked.top) {
        const std::int32_t left = monitor.logicalShownAt(asked.left);
        const std::int32_t top = monitor.logicalShownAt(asked.top);
        // The area is widened to whole logical pixels. At 144 dpi, device pixels 2 to 4 give left
        // 1 and, from the last pixel, 2 + 1 - 1 = 2 logical pixels of width.
        m_drawn.add({left, top, monitor.logicalShownAt(asked.right - 1) + 1 - left,
                     monitor.logicalShownAt(asked.bottom - 1) + 1 - top});
    }
    m_system.deliver([this] {
        if (live() && !minimised()) m_events.Paint();
    });
    // Shows the requested area even if the handler drew nothing. If the handler unloaded the form,
    // destroyWindow() has emptied the list and nothing is copied.
    flush();
}

void Win32Form::command(WPARAM wParam, LPARAM lParam) {
    const UINT identifier = LOWORD(wParam);
    // For a control lParam is its window handle; for a menu item or an accelerator it is zero.
    if (lParam != 0) {
        // A control: a button's click.
        if (HIWORD(wParam) != BN_CLICKED || identifier < kFirstControl) return;
        const std::size_t at = identifier - kFirstControl;
        if (at >= m_definition.controls.size() ||
            m_definition.controls[at].kind != ControlKind::Button) {
            return;
        }
        const std::string name = m_definition.controls[at].name;
        m_system.deliver([this, name] {
            if (live()) m_events.Click(name, std::nullopt);
        });
        return;
    }
    // The lower bound is tested first because the subtraction is unsigned and would wrap. Command
    // 102 is m_items[2].
    if (identifier < kFirstMenuCommand || identifier - kFirstMenuCommand >= m_items.size()) return;
    // The reference may be kept for the handler, since m_items does not change after creation and
    // outlives the window.
    Win32MenuItem& item = *m_items[identifier - kFirstMenuCommand];
    // An accelerator fires for an item that is not in the menu: the item's own state decides.
    m_system.deliver([this, &item] {
        if (live() && item.clickable()) {
            m_events.Click(item.definition().name, item.definition().index);
        }
    });
}

}  // namespace platform::win32
