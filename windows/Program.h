#pragma once
// The program as the window system starts it: the main window is created, loaded and shown;
// the About dialog waits to be shown.

#include <functional>

#include "platform/numeric/Random.h"
#include "platform/window/WindowSystem.h"
#include "windows/Dialog.h"
#include "windows/Form1.h"

class Program {
public:
    Program(platform::WindowSystem& system, numeric::Random& random)
        : m_dialog(system), m_form1(system, random, m_dialog), m_system(system) {}

    // Creates the main window (its load event), then shows it; `loaded` runs in between.
    void Start(const std::function<void()>& loaded = {}) {
        platform::Form& window = m_system.Load(Form1::Definition(), m_form1);
        if (loaded) loaded();
        window.Show();
    }

    Form1& MainForm() { return m_form1; }
    Dialog& AboutDialog() { return m_dialog; }

private:
    Dialog m_dialog;
    Form1 m_form1;
    platform::WindowSystem& m_system;
};
