/*
 * Simulates forms in memory: calls that stand for the user change a form's state and raise its
 * events synchronously, on the caller's stack. A needed repaint only sets a flag, which
 * processPending() later turns into one Paint per form. Unloading moves a form from the loaded
 * list to a retained one and frees its drawing handles; when the loaded list becomes empty, the
 * program counts as ended.
 */
#include "platform/window/headless/HeadlessWindowSystem.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/numeric/Numeric.h"

namespace platform::headless {

namespace {

// The size check comes first because std::equal reads as many characters of b as a has. The casts
// are needed since tolower is undefined for negative char values.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// --- HeadlessForm ----------------------------------------------------------------------------

HeadlessForm::HeadlessForm(HeadlessWindowSystem& system, const FormDefinition& definition,
                           FormEvents& events)
    : m_system(system), m_definition(definition), m_events(events) {
    // Definition order is kept; userKey() depends on it when two items share a shortcut.
    for (const MenuItemDefinition& item : definition.menu) {
        m_items.push_back(std::make_unique<HeadlessMenuItem>(item));
    }
    const Screen& screen = system.ScreenInfo();
    const Decoration& frame = system.decoration();
    const float tppx = screen.TwipsPerPixelX();
    const float tppy = screen.TwipsPerPixelY();
    // The definition places the client area, while the form stores outer measures. With the
    // default decoration at 15 twips a pixel, a client top of 1000 becomes 1000 - 42 * 15 = 370,
    // and a client height of 3000 becomes 3000 + 46 * 15 = 3690.
    m_left = definition.clientLeft - frame.left * tppx;
    m_top = definition.clientTop - frame.top * tppy;
    m_width = definition.clientWidth + (frame.left + frame.right) * tppx;
    m_height = definition.clientHeight + (frame.top + frame.bottom) * tppy;

    // One surface as large as the screen, so that no resize reallocates it.
    const gdi::HDC screenDC = gdi::GetDC(gdi::GetDesktopWindow());
    m_surface = gdi::CreateCompatibleBitmap(screenDC, screenPixelsX(screen), screenPixelsY(screen));
    gdi::ReleaseDC(gdi::GetDesktopWindow(), screenDC);
    // The form passes itself as the draw listener, so drawing is reported to drawn().
    m_dc = gdi::CreateWindowDC(m_surface, this);
    updateClip();
}

// The DC goes before the bitmap it draws into. After an unload both handles are already 0, so the
// freed ones are not used again.
HeadlessForm::~HeadlessForm() {
    gdi::DeleteDC(m_dc);
    gdi::DeleteObject(m_surface);
}

// End() leaves forms loaded, so m_loaded alone does not tell whether events may still be
// delivered.
bool HeadlessForm::live() const {
    return m_loaded && !m_system.ended();
}

float HeadlessForm::ScaleWidth() const {
    const float border = (m_system.decoration().left + m_system.decoration().right) *
                         m_system.ScreenInfo().TwipsPerPixelX();
    // An outer width smaller than the borders gives an empty client area, not a negative one.
    return std::max(0.0f, m_width - border);
}

float HeadlessForm::ScaleHeight() const {
    const float border = (m_system.decoration().top + m_system.decoration().bottom) *
                         m_system.ScreenInfo().TwipsPerPixelY();
    return std::max(0.0f, m_height - border);
}

std::int32_t HeadlessForm::clientPixelsX() const {
    return numeric::divideRounded(ScaleWidth(), m_system.ScreenInfo().TwipsPerPixelX());
}

std::int32_t HeadlessForm::clientPixelsY() const {
    return numeric::divideRounded(ScaleHeight(), m_system.ScreenInfo().TwipsPerPixelY());
}

void HeadlessForm::updateClip() {
    gdi::SetWindowDCClip(m_dc, clientPixelsX(), clientPixelsY());
}

void HeadlessForm::resizeTo(float width, float height) {
    if (m_state == vbMinimized || !live()) return;
    if (width == m_width && height == m_height) return;
    m_width = std::max(0.0f, width);
    m_height = std::max(0.0f, height);
    // Size and clip are both up to date before Resize, because the handler may read the size or
    // draw at once. It may also write the size again, which nests another call here; writing the
    // current size ends that.
    updateClip();
    m_invalid = true;
    m_events.Resize();
}

void HeadlessForm::Width(float width) {
    resizeTo(width, m_height);
}
void HeadlessForm::Height(float height) {
    resizeTo(m_width, height);
}

void HeadlessForm::Move(float left, float top) {
    if (m_state == vbMinimized || !live()) return;
    m_left = left;
    m_top = top;
}

void HeadlessForm::Show() {
    // A repeated Show raises no second Resize.
    if (!live() || m_visible) return;
    m_visible = true;
    m_invalid = true;
    // Showing a window for the first time brings a resize event.
    m_events.Resize();
}

void HeadlessForm::Unload() {
    if (!m_loaded) return;
    // Cleared before the event, so an Unload call from inside the handler returns at once and size
    // writes are refused. The DC still exists during the event; unloaded() frees it afterwards.
    m_loaded = false;
    m_visible = false;
    m_timerEnabled = false;
    m_events.Unload();
    m_system.unloaded(*this);
}

MenuItem& HeadlessForm::Menu(std::string_view name, ItemIndex index) {
    for (const auto& item : m_items) {
        // Both parts must match: a name without an index finds only a plain item, not an element
        // of an item array.
        if (item->definition().name == name && item->definition().index == index) return *item;
    }
    throw std::out_of_range("no menu item " + std::string(name) +
                            (index ? "(" + std::to_string(*index) + ")" : ""));
}

bool HeadlessForm::hasItem(std::string_view name, ItemIndex index) const {
    return std::any_of(m_items.begin(), m_items.end(), [&](const auto& item) {
        return item->definition().name == name && item->definition().index == index;
    });
}

bool HeadlessForm::isItemArray(std::string_view name) const {
    return std::any_of(m_items.begin(), m_items.end(), [&](const auto& item) {
        return item->definition().name == name && item->definition().index.has_value();
    });
}

bool HeadlessForm::userClick(std::string_view name, ItemIndex index) {
    // The cast holds because m_items contains only HeadlessMenuItem objects. The lookup comes
    // before the live() test, so an unknown item throws even after the program has ended.
    HeadlessMenuItem& item = static_cast<HeadlessMenuItem&>(Menu(name, index));
    if (!live() || !item.clickable()) return false;
    m_events.Click(name, index);
    return true;
}

bool HeadlessForm::userKey(std::string_view chord) {
    if (!live()) return false;
    for (const auto& item : m_items) {
        const MenuItemDefinition& definition = item->definition();
        if (definition.shortcut.empty() || !equalIgnoringCase(definition.shortcut, chord)) continue;
        // The first item with this shortcut decides; if it cannot be clicked, later items with the
        // same shortcut are not tried.
        if (!item->clickable()) return false;
        m_events.Click(definition.name, definition.index);
        return true;
    }
    return false;
}

void HeadlessForm::userResize(float width, float height) {
    resizeTo(width, height);
}

void HeadlessForm::userMove(float left, float top) {
    Move(left, top);
}

void HeadlessForm::minimise() {
    if (!live() || m_state == vbMinimized) return;
    m_state = vbMinimized;
    // The stored outer size stays as it was, so a handler can tell this Resize only by
    // WindowState().
    m_events.Resize();
}

void HeadlessForm::restore() {
    if (!live() || m_state != vbMinimized) return;
    // Set before Resize, since size writes from the handler would be refused in the minimised
    // state.
    m_state = vbNormal;
    m_invalid = true;
    m_events.Resize();
}

void HeadlessForm::expose() {
    // Several exposures before the next processPending() merge into one Paint.
    if (live()) m_invalid = true;
}

void HeadlessForm::close() {
    if (live()) Unload();
}

void HeadlessForm::clickControl(std::string_view name) {
    // The name goes to the handler unchecked against the form's controls.
    if (live()) m_events.Click(name, std::nullopt);
}

void HeadlessForm::timer(std::int64_t count) {
    // The conditions are tested again each round because a handler may stop the timer, unload the
    // form or end the program.
    for (std::int64_t i = 0; i < count && live() && m_timerEnabled; ++i) {
        // A message loop paints what is due before it hands out a timer event.
        m_system.processPending();
        // Tested once more, as the painting just done can change the same state.
        if (live() && m_timerEnabled) m_events.Timer();
    }
}

void HeadlessForm::deliverPaint() {
    if (!m_invalid || !visible() || m_state == vbMinimized || m_system.ended()) return;
    // Cleared before Paint, so a resize or exposure during the handler stays marked for a later
    // pass.
    m_invalid = false;
    m_events.Paint();
}

void HeadlessForm::drawn(const geometry::Rect& area) {
    if (m_recording) m_drawn.push_back(area);
}

// --- HeadlessWindowSystem ---------------------------------------------------------------------

HeadlessWindowSystem::HeadlessWindowSystem(FixedScreen screen, Decoration decoration,
                                           std::string folder)
    : m_screen(std::move(screen)), m_app(std::move(folder)), m_decoration(decoration) {
    // The installed pointers refer to this object's own members, so it must stay at one address
    // while it exists.
    installScreen(&m_screen);
    installApp(&m_app);
}

HeadlessWindowSystem::~HeadlessWindowSystem() {
    // Forms are destroyed without an Unload event, while the screen is still installed. Afterwards
    // the fixed defaults return, not whatever was installed before.
    m_forms.clear();
    m_destroyed.clear();
    installScreen(nullptr);
    installApp(nullptr);
}

Form& HeadlessWindowSystem::Load(const FormDefinition& definition, FormEvents& events) {
    m_forms.push_back(std::make_unique<HeadlessForm>(*this, definition, events));
    // Taken before the event, since a handler that loads another form changes what back() means.
    // The form itself is on the heap and does not move when the list grows.
    HeadlessForm& form = *m_forms.back();
    events.Load(form);
    return form;
}

HeadlessForm* HeadlessWindowSystem::form(std::string_view name) const {
    for (const auto& form : m_forms) {
        // Of several loaded forms with the same name, the one loaded first is returned.
        if (form->definition().name == name) return form.get();
    }
    return nullptr;
}

void HeadlessWindowSystem::processPending() {
    // Painting may load or unload forms: walk a copy, kept between calls so that the idle
    // loop does not allocate.
    m_pending.clear();
    for (const auto& form : m_forms) m_pending.push_back(form.get());
    for (HeadlessForm* form : m_pending) {
        // A form unloaded earlier in this walk is skipped; its pointer is still valid because
        // m_destroyed keeps the object. Forms loaded during the walk wait for a later call.
        if (form->loaded()) form->deliverPaint();
    }
}

void HeadlessWindowSystem::unloaded(HeadlessForm& form) {
    auto it = std::find_if(m_forms.begin(), m_forms.end(),
                           [&](const auto& candidate) { return candidate.get() == &form; });
    if (it != m_forms.end()) {
        // Only ownership moves; the object keeps its address, so references held by callers remain
        // valid.
        m_destroyed.push_back(std::move(*it));
        m_forms.erase(it);
    }
    // Its window goes now; the object stays until the system goes, as callers may still be
    // running inside it.
    gdi::DeleteDC(form.m_dc);
    form.m_dc = 0;
    gdi::DeleteObject(form.m_surface);
    form.m_surface = 0;
    // The Unload event has already run, so a form loaded by its handler is in the list and keeps
    // the program going.
    if (m_forms.empty()) m_ended = true;
}

}  // namespace platform::headless
