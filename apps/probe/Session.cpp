/*
 * Owns the window system and the program that runs on it, and guards each access so that a script
 * line used too early ends in a ScriptError, not a null pointer.
 */
#include "apps/probe/Session.h"

#include "apps/probe/ScriptLine.h"

using platform::headless::HeadlessForm;

Session::~Session() {
    // The program was built on a reference to the window system, so it has to go first.
    m_program.reset();
    m_system.reset();
}

void Session::load() {
    m_system = std::make_unique<platform::headless::HeadlessWindowSystem>(screen, frame, folder);
    m_program = std::make_unique<Program>(*m_system, random);
    m_program->Start();
    // Looked up after Start(), and not owned here: the window system is asked for the form by
    // name.
    m_window = m_system->form("Form1");
}

void Session::requireLoaded() const {
    if (!m_system) throw ScriptError{"the main window is not loaded yet (use 'load' first)"};
}

platform::headless::HeadlessWindowSystem& Session::system() {
    requireLoaded();
    return *m_system;
}

Program& Session::program() {
    requireLoaded();
    return *m_program;
}

HeadlessForm& Session::window() {
    requireLoaded();
    return *m_window;
}

HeadlessForm& Session::mainWindow() {
    requireLoaded();
    if (!m_window->loaded()) throw ScriptError{"the main window has been closed"};
    return *m_window;
}
