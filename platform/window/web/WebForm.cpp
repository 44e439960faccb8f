/*
 * Keeps a form's state and turns program calls and user actions into form events. Handlers change
 * the geometry and flags here, mostly without telling the page; settle() later compares the result
 * with what the page last heard and sends the difference along with the drawn pixels. Painting is
 * deferred in the same way: changes mark the form invalid and paintIfDue() raises one Paint event,
 * which has to run before settle() for its drawing to appear in that round. The live() check keeps
 * most actions from a form that is unloading or whose program has ended.
 */
#include "platform/window/web/WebForm.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/numeric/Numeric.h"
#include "platform/window/web/Page.h"
#include "platform/window/web/WebWindowSystem.h"

namespace platform::web {

namespace {

constexpr std::int32_t kBorder = 4;
constexpr std::int32_t kCaption = 22;
constexpr std::int32_t kMenuBar = 20;

// The size check comes first because std::equal reads as many characters from b as a has. The
// casts are needed because tolower is undefined for negative char values.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

void appendString(std::string& json, std::string_view text) {
    json += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20) {
            constexpr char kHex[] = "0123456789abcdef";
            json += "\\u00";
            json += kHex[byte >> 4];
            json += kHex[byte & 0xF];
        } else {
            json += c;
        }
    }
    json += '"';
}

void appendNumber(std::string& json, std::int32_t value) {
    json += std::to_string(value);
}

}  // namespace

// The top side is 4 + 22 = 26 pixels without a menu and 46 with one.
Decoration WebForm::decorationOf(const FormDefinition& definition) {
    const std::int32_t menu = definition.menu.empty() ? 0 : kMenuBar;
    return {kBorder, kBorder + kCaption + menu, kBorder, kBorder};
}

// The definition is copied, but the system and the event receiver are held by reference and must
// outlive the form.
WebForm::WebForm(WebWindowSystem& system, int id, const FormDefinition& definition,
                 FormEvents& events)
    : m_system(system),
      m_id(id),
      m_definition(definition),
      m_events(events),
      m_decoration(decorationOf(definition)) {
    // The number is the item's position in the definition, which userMenu() uses as an index when
    // the page reports a click.
    int number = 0;
    for (const MenuItemDefinition& item : definition.menu) {
        m_items.push_back(std::make_unique<WebMenuItem>(item, id, number++));
    }
    const Screen& screen = system.ScreenInfo();
    const float tppx = screen.TwipsPerPixelX();
    const float tppy = screen.TwipsPerPixelY();
    // The definition places the client area, while the form stores outer measures. At 15 twips a
    // pixel, a form with a menu starts 60 twips further left and 690 further up, and is 120 wider
    // and 750 higher.
    m_left = definition.clientLeft - static_cast<float>(m_decoration.left) * tppx;
    m_top = definition.clientTop - static_cast<float>(m_decoration.top) * tppy;
    m_width =
        definition.clientWidth + static_cast<float>(m_decoration.left + m_decoration.right) * tppx;
    m_height =
        definition.clientHeight + static_cast<float>(m_decoration.top + m_decoration.bottom) * tppy;

    // One surface as large as the screen, so that no resize reallocates it; the page's
    // canvas has the same size.
    const gdi::HDC screenDC = gdi::GetDC(gdi::GetDesktopWindow());
    m_surface = gdi::CreateCompatibleBitmap(screenDC, screenPixelsX(screen), screenPixelsY(screen));
    gdi::ReleaseDC(gdi::GetDesktopWindow(), screenDC);
    // The client area needs the bitmap's pixels and the window DC needs the client area as its
    // listener, hence this order.
    m_client = std::make_unique<WebClientArea>(id, gdi::colourPixels(m_surface));
    m_dc = gdi::CreateWindowDC(m_surface, m_client.get());
    // The surface is larger than the client area, so the clip has to follow the client size here
    // and in resizeTo().
    gdi::SetWindowDCClip(m_dc, clientPixelsX(), clientPixelsY());
    page::createWindow(id, describe());
}

WebForm::~WebForm() {
    releaseSurface();
}

// The client area lets go of the pixels first, so a later flush cannot read a deleted bitmap. The
// DC goes before the bitmap it draws into.
void WebForm::releaseSurface() {
    if (m_client) m_client->detach();
    gdi::DeleteDC(m_dc);
    m_dc = 0;
    gdi::DeleteObject(m_surface);
    m_surface = 0;
}

// Menu items and controls are listed in definition order, and their positions are the numbers that
// userMenu() and userControl() expect back. Control measures are converted from twips to pixels;
// the window's own place is left to settle().
std::string WebForm::describe() const {
    const Screen& screen = m_system.ScreenInfo();
    const auto pixelsX = [&](float twips) {
        return numeric::divideRounded(twips, screen.TwipsPerPixelX());
    };
    const auto pixelsY = [&](float twips) {
        return numeric::divideRounded(twips, screen.TwipsPerPixelY());
    };
    std::string json = "{\"caption\":";
    appendString(json, m_definition.caption);
    json += ",\"sizable\":";
    json += m_definition.frame == FrameStyle::Sizable ? "true" : "false";
    json += ",\"frame\":[";
    for (const std::int32_t side :
         {m_decoration.left, m_decoration.top, m_decoration.right, m_decoration.bottom}) {
        appendNumber(json, side);
        json += side == m_decoration.bottom ? "" : ",";
    }
    json += "],\"canvas\":[";
    appendNumber(json, screenPixelsX(screen));
    json += ',';
    appendNumber(json, screenPixelsY(screen));
    json += "],\"font\":";
    appendString(json, m_definition.font.family);
    json += ",\"points\":";
    appendNumber(json, numeric::roundToInt32(m_definition.font.points));
    json += ",\"menu\":[";
    for (std::size_t i = 0; i < m_definition.menu.size(); ++i) {
        const MenuItemDefinition& item = m_definition.menu[i];
        json += i == 0 ? "{" : ",{";
        json += "\"level\":";
        appendNumber(json, item.level);
        json += ",\"caption\":";
        appendString(json, item.caption);
        json += ",\"shortcut\":";
        appendString(json, item.shortcut);
        json += ",\"visible\":";
        json += item.visible ? "true" : "false";
        json += '}';
    }
    json += "],\"controls\":[";
    for (std::size_t i = 0; i < m_definition.controls.size(); ++i) {
        const ControlDefinition& control = m_definition.controls[i];
        json += i == 0 ? "{" : ",{";
        json += "\"button\":";
        json += control.kind == ControlKind::Button ? "true" : "false";
        json += ",\"caption\":";
        appendString(json, control.caption);
        json += ",\"left\":";
        appendNumber(json, pixelsX(control.left));
        json += ",\"top\":";
        appendNumber(json, pixelsY(control.top));
        json += ",\"width\":";
        appendNumber(json, pixelsX(control.width));
        json += ",\"height\":";
        appendNumber(json, pixelsY(control.height));
        json += '}';
    }
    json += "]}";
    return json;
}

// Unload() clears m_loaded before it raises its event, so a form counts as not live while its
// Unload handler runs.
bool WebForm::live() const {
    return m_loaded && !m_system.ended();
}

float WebForm::ScaleWidth() const {
    const float border = static_cast<float>(m_decoration.left + m_decoration.right) *
                         m_system.ScreenInfo().TwipsPerPixelX();
    // An outer width smaller than the borders gives 0, not a negative client width.
    return std::max(0.0f, m_width - border);
}

float WebForm::ScaleHeight() const {
    const float border = static_cast<float>(m_decoration.top + m_decoration.bottom) *
                         m_system.ScreenInfo().TwipsPerPixelY();
    return std::max(0.0f, m_height - border);
}

// Both the drawing clip and the size told to the page come from here, so they agree. At 15 twips a
// pixel, an outer width of 1000 leaves 880 after the borders, which rounds to 59 pixels.
std::int32_t WebForm::clientPixelsX() const {
    return numeric::divideRounded(ScaleWidth(), m_system.ScreenInfo().TwipsPerPixelX());
}

std::int32_t WebForm::clientPixelsY() const {
    return numeric::divideRounded(ScaleHeight(), m_system.ScreenInfo().TwipsPerPixelY());
}

// Size and clip are updated before the event, so the Resize handler sees and draws with the new
// ones. A handler that sets the same size again stops at the equality check instead of recursing.
void WebForm::resizeTo(float width, float height) {
    if (m_state == vbMinimized || !live()) return;
    if (width == m_width && height == m_height) return;
    m_width = std::max(0.0f, width);
    m_height = std::max(0.0f, height);
    gdi::SetWindowDCClip(m_dc, clientPixelsX(), clientPixelsY());
    m_invalid = true;
    m_events.Resize();
}

void WebForm::Width(float width) {
    resizeTo(width, m_height);
}

void WebForm::Height(float height) {
    resizeTo(m_width, height);
}

// Moving raises no event and needs no repaint; the page learns the new place in settle().
void WebForm::Move(float left, float top) {
    if (m_state == vbMinimized || !live()) return;
    m_left = left;
    m_top = top;
}

// On a form already visible this just asks for activation. The flag is set before the event, so a
// Show() from the Resize handler does not raise it again.
void WebForm::Show() {
    if (!live()) return;
    m_activate = true;
    if (m_visible) return;
    m_visible = true;
    m_invalid = true;
    // Showing a window for the first time brings a resize event.
    m_events.Resize();
}

// Clearing m_loaded first makes a nested Unload() return at once. The timer is stopped and the
// window removed before the handler runs, and the system is told last, after which the form
// touches nothing of its own.
void WebForm::Unload() {
    if (!m_loaded) return;
    m_loaded = false;
    m_visible = false;
    TimerEnabled(false);
    withdraw();
    m_events.Unload();
    m_system.unloaded(*this);
}

// The flags are cleared as the page is told, so a second call sends no further timer or destroy
// request.
void WebForm::withdraw() {
    if (m_timerEnabled) page::setTimer(m_id, 0);
    m_timerEnabled = false;
    for (const auto& item : m_items) item->detach();
    if (m_onPage) page::destroyWindow(m_id);
    m_onPage = false;
}

// The index must match too: a lookup without one finds just an item that has none, not the first
// element of an array.
MenuItem& WebForm::Menu(std::string_view name, ItemIndex index) {
    for (const auto& item : m_items) {
        if (item->definition().name == name && item->definition().index == index) return *item;
    }
    throw std::out_of_range("no menu item " + std::string(name) +
                            (index ? "(" + std::to_string(*index) + ")" : ""));
}

// Disabling is allowed on a form that is not live, because Unload() relies on it. Enabling a
// running timer again sends nothing, so its interval is not restarted.
void WebForm::TimerEnabled(bool enabled) {
    if (enabled && !live()) return;
    if (enabled != m_timerEnabled && m_onPage) {
        page::setTimer(m_id, enabled ? m_definition.timerInterval : 0);
    }
    m_timerEnabled = enabled;
}

// A number out of range is ignored, as is an item that is not clickable at the moment the event
// arrives.
void WebForm::userMenu(int number) {
    if (!live() || number < 0 || number >= static_cast<int>(m_items.size())) return;
    const WebMenuItem& item = *m_items[static_cast<std::size_t>(number)];
    if (!item.clickable()) return;
    m_events.Click(item.definition().name, item.definition().index);
}

// The first item with the shortcut decides. If it is not clickable the key still counts as taken,
// without a click, and later items are not tried. Items without a shortcut are skipped, so an
// empty chord matches none.
bool WebForm::userKey(std::string_view chord) {
    if (!live()) return false;
    for (const auto& item : m_items) {
        const MenuItemDefinition& definition = item->definition();
        if (definition.shortcut.empty() || !equalIgnoringCase(definition.shortcut, chord)) continue;
        if (item->clickable()) m_events.Click(definition.name, definition.index);
        return true;
    }
    return false;
}

void WebForm::userControl(int number) {
    if (!live() || number < 0 || number >= static_cast<int>(m_definition.controls.size())) return;
    m_events.Click(m_definition.controls[static_cast<std::size_t>(number)].name, std::nullopt);
}

void WebForm::userMove(std::int32_t left, std::int32_t top) {
    const Screen& screen = m_system.ScreenInfo();
    Move(static_cast<float>(left) * screen.TwipsPerPixelX(),
         static_cast<float>(top) * screen.TwipsPerPixelY());
}

// A fixed frame blocks resizing by the user, not by the program through Width() and Height().
void WebForm::userResize(std::int32_t width, std::int32_t height) {
    if (m_definition.frame != FrameStyle::Sizable) return;
    const Screen& screen = m_system.ScreenInfo();
    resizeTo(static_cast<float>(width) * screen.TwipsPerPixelX(),
             static_cast<float>(height) * screen.TwipsPerPixelY());
}

// The outer size is kept, so restoring needs no saved copy. The state changes before the event so
// that the handler can tell minimising from resizing.
void WebForm::userMinimise() {
    if (!live() || m_state == vbMinimized || m_definition.frame != FrameStyle::Sizable) return;
    m_state = vbMinimized;
    m_events.Resize();
}

void WebForm::userRestore() {
    if (!live() || m_state != vbMinimized) return;
    m_state = vbNormal;
    // A repaint that fell due while minimised was held back by paintIfDue(), and restoring
    // requests one in any case.
    m_invalid = true;
    m_activate = true;
    m_events.Resize();
}

void WebForm::userClose() {
    if (live()) Unload();
}

void WebForm::timerEvent() {
    if (live() && m_timerEnabled) m_events.Timer();
}

// The flag is cleared before the handler runs, so a resize made while painting can request another
// repaint.
void WebForm::paintIfDue() {
    if (!m_invalid || !live() || !m_visible || m_state == vbMinimized) return;
    m_invalid = false;
    m_events.Paint();
}

void WebForm::settle() {
    if (!m_onPage) return;
    const Screen& screen = m_system.ScreenInfo();
    const auto pixelsX = [&](float twips) {
        return numeric::roundToInt32(static_cast<double>(twips) / screen.TwipsPerPixelX());
    };
    const auto pixelsY = [&](float twips) {
        return numeric::roundToInt32(static_cast<double>(twips) / screen.TwipsPerPixelY());
    };
    // The page hears only of changes: a tick moves no window.
    const Placement placement{pixelsX(m_left),   pixelsY(m_top),        pixelsX(m_width),
                              pixelsY(m_height), clientPixelsX(),       clientPixelsY(),
                              m_visible,         m_state == vbMinimized};
    // Nothing has been told at first, so the first settle() sends the placement even if it is all
    // zeros and hidden.
    if (placement != m_told) {
        page::placeWindow(m_id, placement.left, placement.top, placement.width, placement.height,
                          placement.clientWidth, placement.clientHeight);
        page::showWindow(m_id, placement.shown, placement.minimised);
        m_told = placement;
    }
    m_client->flush();
    // A request made while the form is hidden is dropped, not kept; Show() makes a new one.
    if (m_activate && m_visible) page::activateWindow(m_id);
    m_activate = false;
}

}  // namespace platform::web
