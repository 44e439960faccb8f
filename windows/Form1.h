#pragma once
// The main window: its client area is the gas container, its menus run the demonstration, its
// timer drives the animation. The demonstration's state and procedures come from the model;
// this class adds the window's fixed properties, the load sequence, the sizing rules, and the
// run, temperature, volume and About commands.

#include <string>

#include "model/Demonstration.h"
#include "platform/window/WindowSystem.h"
#include "windows/Dialog.h"

class Form1 : public model::Demonstration, public platform::FormEvents, private model::Container {
public:
    Form1(platform::WindowSystem& system, numeric::Random& random, Dialog& dialog);
    ~Form1() override;

    static platform::FormDefinition Definition();
    // The ball picture that load reads: ball.bmp in the program's folder.
    static std::string BallFile(const platform::WindowSystem& system);

    // The window, or null before load and after unload.
    platform::Form* Window() const { return m_form; }

    // The window system's events.
    void Load(platform::Form& form) override;
    void Resize() override;
    void Paint() override;
    void Click(std::string_view name, platform::ItemIndex index) override;
    void Timer() override { Tick(); }
    void Unload() override;

private:
    model::FieldSize fieldSize() const override;
    gdi::HDC windowDC() const override { return m_form->hDC(); }

    void ResizeForVolume();
    void CentreOnScreen();
    platform::MenuItem& Item(std::string_view name, platform::ItemIndex index = std::nullopt);

    void m_begin_Click();
    void m_stop_Click();
    void exit_Click();
    void t1_Click(std::int16_t Index);
    void Add_T_Click();
    void fall_T_Click();
    void NewDirectionForAll();
    void v1_Click(std::int16_t Index);
    void add_v_Click();
    void minish_v_Click();
    void yuan_Click();
    void about_Click();

    platform::WindowSystem& m_system;
    Dialog& m_dialog;
    platform::Form* m_form = nullptr;
    // A volume command came while minimised: the new size is applied on restore.
    bool m_resizePending = false;
};
