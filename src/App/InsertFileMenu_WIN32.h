// The insert-from-file menus as Win32 popup menus (InsertFileMenu.h).
#pragma once

#include <cstdint>

class InstrumentMenuNode;
namespace QX::UIA {
class HPopupMenu;
}

// Makes the popup (it takes the next popup id) and fills it from the library tree below the root.
void BuildInsertFileMenu(QX::UIA::HPopupMenu& popup, const InstrumentMenuNode& root, int32_t& popupId);
