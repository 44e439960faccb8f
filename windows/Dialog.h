#pragma once
// The About dialog: names the organisation and the author. Modeless, one instance at a time,
// created when shown and destroyed when unloaded.

#include "platform/window/WindowSystem.h"

class Dialog : public platform::FormEvents {
public:
    explicit Dialog(platform::WindowSystem& system) : m_system(system) {}

    static platform::FormDefinition Definition();

    // Loads the dialog if needed, shows it and brings it to the front; returns at once.
    void Show();
    // The open dialog's window, or null while it is not loaded.
    platform::Form* Window() const { return m_form; }

private:
    void Load(platform::Form& form) override { m_form = &form; }
    void Click(std::string_view name, platform::ItemIndex index) override;
    void Unload() override { m_form = nullptr; }

    platform::WindowSystem& m_system;
    platform::Form* m_form = nullptr;
};
