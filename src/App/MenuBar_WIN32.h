// The main window's menu bar, made from the menu description.
#pragma once

namespace QX::UIA {
class HMenu;
}

// Fills the empty menu bar with the seven main menus; always true.
bool BuildMenuBar(QX::UIA::HMenu& menuBar);
