#pragma once
// A window system that passes every call through to another and counts the main window's timer
// events, writing the count to a file at every event, so that a script can read the achieved
// tick rate from outside. The measuring builds of the real program (moravel-counting) use it;
// the shipped programs have no such hook.

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/numeric/Random.h"
#include "platform/window/WindowSystem.h"
#include "windows/Program.h"

namespace tick_counting {

class CountingEvents : public platform::FormEvents {
public:
    CountingEvents(platform::FormEvents& events, std::FILE* file)
        : m_events(events), m_file(file) {}
    void Load(platform::Form& form) override { m_events.Load(form); }
    void Resize() override { m_events.Resize(); }
    void Paint() override { m_events.Paint(); }
    void Click(std::string_view name, platform::ItemIndex index) override {
        m_events.Click(name, index);
    }
    void Timer() override {
        m_events.Timer();
        ++m_ticks;
        if (m_file != nullptr) {
            std::rewind(m_file);
            std::fprintf(m_file, "%ld\n", m_ticks);
            std::fflush(m_file);
        }
    }
    void Unload() override { m_events.Unload(); }

private:
    platform::FormEvents& m_events;
    std::FILE* m_file;
    long m_ticks = 0;
};

class CountingSystem : public platform::WindowSystem {
public:
    CountingSystem(platform::WindowSystem& system, std::FILE* file)
        : m_system(system), m_file(file) {}
    const platform::Screen& ScreenInfo() const override { return m_system.ScreenInfo(); }
    const platform::App& AppInfo() const override { return m_system.AppInfo(); }
    platform::Form& Load(const platform::FormDefinition& definition,
                         platform::FormEvents& events) override {
        if (definition.name != "Form1") return m_system.Load(definition, events);
        m_counting = std::make_unique<CountingEvents>(events, m_file);
        return m_system.Load(definition, *m_counting);
    }
    void End() override { m_system.End(); }

private:
    platform::WindowSystem& m_system;
    std::FILE* m_file;
    std::unique_ptr<CountingEvents> m_counting;
};

// Runs the program on `system` (any window system with run(start)), its main window's ticks
// counted into the file named by MORAVEL_TICK_FILE; returns the window system's status.
template <class System>
int RunCounted(System& system) {
    const char* path = std::getenv("MORAVEL_TICK_FILE");
    std::FILE* file = path != nullptr ? std::fopen(path, "w") : nullptr;
    CountingSystem counting(system, file);
    numeric::Random random;
    Program program(counting, random);
    const int status = system.run([&] { program.Start(); });
    if (file != nullptr) std::fclose(file);
    return status;
}

}  // namespace tick_counting
