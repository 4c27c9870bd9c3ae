// The module catalogue as Win32 menus (InsertModuleMenu.h).
#pragma once

#include <cstdint>

namespace QX::UIA {
class HMenu;
class HPopupMenu;
} // namespace QX::UIA

// Appends "Insert Module", "Insert Macro" and "Insert Instrument" to the menu; every submenu made
// takes the next popup id.
void BuildInsertModuleMenu(QX::UIA::HMenu& menu, int32_t& popupId);
// Makes the popup (it takes the next popup id) and fills it with the panel controls.
void BuildPanelControlMenu(QX::UIA::HPopupMenu& popup, int32_t& popupId);
