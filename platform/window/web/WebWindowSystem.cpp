/*
 * Owns the page's forms and runs the program's handlers for them one at a time. deliver() runs a
 * handler, then the events held back meanwhile, then the paints that are due, and settle() lets
 * each form finish its work. End() and the unloading of the last form only set m_ended; the page
 * hears of the end from finish(), once the outermost delivery is over or has thrown.
 */
#include "platform/window/web/WebWindowSystem.h"

#include <algorithm>
#include <exception>

#include "platform/window/web/Page.h"

namespace platform::web {

namespace {

WebWindowSystem* currentSystem = nullptr;

}  // namespace

WebWindowSystem::WebWindowSystem(std::int32_t viewportWidth, std::int32_t viewportHeight,
                                 std::string folder)
    : m_screen(viewportWidth, viewportHeight), m_app(std::move(folder)) {
    installScreen(&m_screen);
    installApp(&m_app);
    currentSystem = this;
}

WebWindowSystem::~WebWindowSystem() {
    for (const auto& form : m_forms) form->withdraw();
    m_forms.clear();
    m_destroyed.clear();
    // Only what still points at this object is reset, so a system installed later keeps its place.
    if (currentSystem == this) currentSystem = nullptr;
    if (&screen() == &m_screen) installScreen(nullptr);
    if (&app() == &m_app) installApp(nullptr);
}

WebWindowSystem* WebWindowSystem::current() {
    return currentSystem;
}

Form& WebWindowSystem::Load(const FormDefinition& definition, FormEvents& events) {
    m_forms.push_back(std::make_unique<WebForm>(*this, m_nextId++, definition, events));
    // The reference is to the form on the heap, so it stays good when the Load handler loads
    // another form and m_forms grows.
    WebForm& form = *m_forms.back();
    events.Load(form);
    return form;
}

void WebWindowSystem::End() {
    m_ended = true;
}

WebForm* WebWindowSystem::form(int id) const {
    for (const auto& form : m_forms) {
        if (form->id() == id && form->loaded()) return form.get();
    }
    return nullptr;
}

void WebWindowSystem::viewportChanged(std::int32_t width, std::int32_t height) {
    m_screen.resize(width, height);
}

void WebWindowSystem::deliver(const std::function<void()>& handler) {
    if (m_ended) return;
    if (m_depth > 0) {
        m_heldBack.push_back(handler);
        return;
    }
    ++m_depth;
    try {
        handler();
        // Paints that the handler made due, and those that a held-back event makes due, run
        // before the page is told anything.
        for (std::size_t i = 0; i < m_heldBack.size() && !m_ended; ++i) {
            // A nested deliver() may append to m_heldBack and move its elements, so the function
            // is copied before it runs and the loop rereads the size.
            const std::function<void()> next = m_heldBack[i];
            next();
        }
        m_heldBack.clear();
        for (std::size_t i = 0; i < m_forms.size() && !m_ended; ++i) m_forms[i]->paintIfDue();
    } catch (const std::exception& error) {
        --m_depth;
        m_heldBack.clear();
        finish(kErrorStatus, error.what());
        return;
    } catch (...) {
        --m_depth;
        m_heldBack.clear();
        finish(kErrorStatus, "an unknown error");
        return;
    }
    --m_depth;
    settle();
}

void WebWindowSystem::settle() {
    if (m_ended) {
        finish(0, "");
        return;
    }
    for (const auto& form : m_forms) form->settle();
}

void WebWindowSystem::finish(int status, const std::string& message) {
    m_ended = true;
    // The first status and message win; a later call tells the page nothing.
    if (m_finished) return;
    m_finished = true;
    for (const auto& form : m_forms) form->withdraw();
    page::ended(status, message);
}

void WebWindowSystem::unloaded(WebForm& form) {
    auto it = std::find_if(m_forms.begin(), m_forms.end(),
                           [&](const auto& candidate) { return candidate.get() == &form; });
    if (it != m_forms.end()) {
        m_destroyed.push_back(std::move(*it));
        m_forms.erase(it);
    }
    form.releaseSurface();
    if (m_forms.empty()) m_ended = true;
}

}  // namespace platform::web
