#pragma once
// The window services the demonstration's windows are written against: forms with outer sizes
// and positions in twips, a client area with its device context, menus of item arrays, one
// timer per form, and the events load, resize, paint, click, timer and unload. Two backends
// implement it: headless/ (everything in memory, for tests and the probe) and qt/.
//
// Events come on one thread, one at a time, each handler running to its end before the next,
// except Resize, which runs inside every size write that changes the size.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/blit/Gdi.h"
#include "platform/window/Objects.h"
#include "platform/window/Screen.h"

namespace platform {

// An item of a menu item array is told apart by its index; a plain item has none.
using ItemIndex = std::optional<std::int16_t>;

enum class FrameStyle {
    Sizable,      // sizing frame, caption, system menu, minimise button; no maximise button
    FixedDialog,  // caption with a close box only; not resizable
};

enum class ControlKind { Button, Label };

struct MenuItemDefinition {
    int level;  // 1 for the menu bar, 2 for its menus, 3 for submenus
    std::string name;
    ItemIndex index;
    std::string caption;   // "&" marks the access letter; "-" makes a separator
    std::string shortcut;  // "Ctrl+B", or empty
    bool visible = true;   // items start enabled and unchecked
};

struct ControlDefinition {
    ControlKind kind;
    std::string name;
    std::string caption;
    float left, top, width, height;  // twips within the client area
};

struct FontDefinition {
    std::string family;
    float points;
    int weight;
    int charset;
};

struct FormDefinition {
    std::string name;
    std::string caption;
    FrameStyle frame;
    bool showInTaskbar;
    float clientLeft, clientTop, clientWidth, clientHeight;  // where it first stands, twips
    FontDefinition font;
    std::vector<MenuItemDefinition> menu;     // in display order
    std::vector<ControlDefinition> controls;  // in tab order; the first takes the focus
    std::string timerName;                    // empty: the form has no timer
    int timerInterval = 0;                    // milliseconds
};

class Form;

// What a form's owner handles. Load hands over the new form, before it is shown. Unload comes
// when the window is being destroyed, by the owner's own Unload or by the user's close box;
// the form may not be used afterwards.
class FormEvents {
public:
    virtual ~FormEvents() = default;
    virtual void Load(Form& /*form*/) {}
    virtual void Resize() {}
    virtual void Paint() {}
    virtual void Click(std::string_view /*name*/, ItemIndex /*index*/) {}
    virtual void Timer() {}
    virtual void Unload() {}
};

enum WindowState : std::int16_t { vbNormal = 0, vbMinimized = 1, vbMaximized = 2 };

class MenuItem {
public:
    virtual ~MenuItem() = default;
    virtual void Checked(bool checked) = 0;
    virtual void Enabled(bool enabled) = 0;
    virtual void Visible(bool visible) = 0;
    virtual bool Checked() const = 0;
    virtual bool Enabled() const = 0;
    virtual bool Visible() const = 0;
};

class Form : public PropertyObject {
public:
    // Outer measures, frame included, twips. A size write resizes at once and raises Resize
    // inside the write when the size changes; writes and Move are refused while minimised.
    virtual float Width() const = 0;
    virtual void Width(float width) = 0;
    virtual float Height() const = 0;
    virtual void Height(float height) = 0;
    virtual float Left() const = 0;
    virtual float Top() const = 0;
    virtual void Move(float left, float top) = 0;
    // The client area, twips.
    virtual float ScaleWidth() const = 0;
    virtual float ScaleHeight() const = 0;
    // The client area's DC: pixels, origin at its top-left; drawing shows at once.
    virtual gdi::HDC hDC() const = 0;
    virtual std::int16_t WindowState() const = 0;
    // Shows the window modeless with no owner and activates it.
    virtual void Show() = 0;
    // Raises Unload and destroys the window.
    virtual void Unload() = 0;
    // An item of the menu; a name or index the menu does not have raises std::out_of_range.
    virtual MenuItem& Menu(std::string_view name, ItemIndex index = std::nullopt) = 0;
    virtual void TimerEnabled(bool enabled) = 0;
    virtual bool TimerEnabled() const = 0;

    // "ScaleWidth", "ScaleHeight" and "hdc", read by name.
    std::optional<double> Property(std::string_view name) const override;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    virtual const Screen& ScreenInfo() const = 0;
    virtual const App& AppInfo() const = 0;
    // Creates a form's window, not yet shown, and raises its Load event. The backend owns the
    // form; it stays valid until its Unload event has run. The program ends when its last
    // loaded form is unloaded.
    virtual Form& Load(const FormDefinition& definition, FormEvents& events) = 0;
    // Ends the program at once: no further event is delivered.
    virtual void End() = 0;
};

}  // namespace platform
