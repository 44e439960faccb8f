#pragma once
// A form's menu bar, built from its menu definition: a QMenu for every item that holds others,
// separators for "-" captions, actions with their shortcuts for the rest, and one QtMenuItem
// for each definition, in definition order.

#include <QFont>
#include <functional>
#include <memory>
#include <vector>

#include "platform/window/WindowSystem.h"
#include "platform/window/qt/QtMenuItem.h"

class QMenuBar;
class QWidget;

namespace platform::qt {

struct MenuBarCallbacks {
    std::function<void(QtMenuItem&)> triggered;  // an item that holds no menu was chosen
    std::function<void()> barChanged;            // a level-1 item was shown or hidden
};

// Builds the bar into `window` and the items into `items`. Returns null for an empty menu.
// Throws std::invalid_argument for an item with no menu to go in.
QMenuBar* buildMenuBar(QWidget* window, const std::vector<MenuItemDefinition>& menu,
                       const QFont& font, const MenuBarCallbacks& callbacks,
                       std::vector<std::unique_ptr<QtMenuItem>>& items);

}  // namespace platform::qt
