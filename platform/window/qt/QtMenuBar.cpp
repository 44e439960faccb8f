/*
 * Turns a flat list of definitions, nested only by level numbers, into a tree of Qt menus in one
 * pass. A stack of the open menus gives an entry its parent, and a look at the next entry helps
 * decide whether it becomes a submenu, a separator or an action. The resulting QAction is then
 * wrapped in a QtMenuItem, which the triggered callback receives.
 */
#include "platform/window/qt/QtMenuBar.h"

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <stdexcept>
#include <string>

namespace platform::qt {

QMenuBar* buildMenuBar(QWidget* window, const std::vector<MenuItemDefinition>& menu,
                       const QFont& font, const MenuBarCallbacks& callbacks,
                       std::vector<std::unique_ptr<QtMenuItem>>& items) {
    if (menu.empty()) return nullptr;
    auto* bar = new QMenuBar(window);
    bar->setNativeMenuBar(false);
    bar->setFont(font);

    // open[k] holds the items of level k + 2; the menu bar holds level 1.
    std::vector<QMenu*> open;
    for (std::size_t i = 0; i < menu.size(); ++i) {
        const MenuItemDefinition& item = menu[i];
        // A level may rise by one step at most. Level 1 followed by level 3 throws: the stack then
        // holds one menu, and 3 > 1 + 1.
        if (item.level < 1 || std::size_t(item.level) > open.size() + 1) {
            throw std::invalid_argument("menu item " + item.name + " at level " +
                                        std::to_string(item.level) + " has no menu to go in");
        }
        // Drops the menus this item is no longer inside, so that open.back() is its parent; at
        // level 1 the stack is empty and the bar is the parent.
        open.resize(std::size_t(item.level) - 1);
        const QString caption = QString::fromStdString(item.caption);
        const bool holdsMenu = i + 1 < menu.size() && menu[i + 1].level > item.level;

        QAction* action = nullptr;
        if (holdsMenu) {
            QMenu* submenu = open.empty() ? bar->addMenu(caption) : open.back()->addMenu(caption);
            submenu->setFont(font);
            action = submenu->menuAction();
            open.push_back(submenu);
        } else if (item.caption == "-") {
            action = open.empty() ? bar->addSeparator() : open.back()->addSeparator();
        } else {
            action = open.empty() ? bar->addAction(caption) : open.back()->addAction(caption);
            if (!item.shortcut.empty()) {
                action->setShortcut(QKeySequence(QString::fromStdString(item.shortcut),
                                                 QKeySequence::PortableText));
            }
        }
        std::function<void()> shown;
        if (item.level == 1) shown = callbacks.barChanged;
        items.push_back(std::make_unique<QtMenuItem>(item, action, std::move(shown)));
        // The pointer stays good while `items` grows, because the vector moves its unique_ptrs and
        // not the items. The item must outlive the action's last trigger.
        QtMenuItem* created = items.back().get();
        if (!holdsMenu && item.caption != "-") {
            QObject::connect(action, &QAction::triggered, action,
                             [triggered = callbacks.triggered, created] { triggered(*created); });
        }
    }
    bar->ensurePolished();
    return bar;
}

}  // namespace platform::qt
