// The main window's menu bar, made from the menu description.
#pragma once

#include "MenuBar.h"

#include <vector>

namespace QX::UIA {
class HMenu;
}

// Appends the entries to the menu; each submenu is made as a popup that the menu then owns.
void FillMenu(QX::UIA::HMenu& menu, const std::vector<MenuEntry>& entries);

// Fills the empty menu bar with the seven main menus, "&Insert" with the module catalogue; always
// true.
bool BuildMenuBar(QX::UIA::HMenu& menuBar);
