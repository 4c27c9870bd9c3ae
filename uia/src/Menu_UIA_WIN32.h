// Menus as thin wrappers of Win32 menu handles. Items carry a shortcut key code: shown after a tab
// in the caption and kept as the item's data, from which the application builds its accelerators.
#pragma once

#include "Events_UIA.h"

#include <windows.h>

#include <string>

namespace QX::UIA {

class EventTarget;
class WindowBase;

class HMenu : public MenuItems {
public:
    // Item flags of insertItem.
    enum ItemFlags { kDisabled = 1, kChecked = 2, kNewColumn = 4 };
    enum ItemKind { kPlainItem = 0, kSubMenuItem = 1, kSeparatorItem = 2 };

    HMenu() = default;
    explicit HMenu(HMENU handle) : mHandle(handle) {}
    // Leaves the handle alone.
    virtual ~HMenu() = default;
    HMenu(const HMenu& other) : MenuItems(), mHandle(other.mHandle) {}
    HMenu& operator=(const HMenu&) = delete;

    HMENU getHandle() const { return mHandle; }
    // The caption of an item; false for a shortcut key code without a text.
    static bool buildCaption(const char* label, uint32_t keyCode, std::string& caption);
    // Appends a tab and the shortcut text of the key code (nothing for 0); false for a code without one.
    static bool appendShortcutText(std::string& caption, uint32_t keyCode);

    // A negative position means the end. Each answers the position of the new item, or for an append
    // the item count after it; insertItem answers 0 for an invalid shortcut and inserts nothing.
    int insertItem(int position, const char* label, int commandId, int flags, uint32_t keyCode);
    // The parent menu owns the submenu from then on.
    int insertSubMenu(int position, const char* caption, HMenu& subMenu);
    int insertSeparator(int position);

    int getItemCount() const;
    int getItemId(int position) const;
    int itemKind(int position) const;
    void deleteItem(int position);
    void destroyMenu();
    HMenu getSubMenu(int position) const;
    // The first plain item of this menu with the id (submenus not searched), -1 if none.
    int findItem(int commandId) const;
    // Depth-first through the submenus, in item order; the first plain item with the id wins.
    bool findItemDeep(int commandId, HMenu& menu, int& position) const;

    bool setItemTextAt(int position, const char* text);
    bool setItemText(int commandId, const char* text) override;
    bool getItemTextAt(int position, std::string& text) const;
    bool getItemText(int commandId, std::string& text) const override;
    void checkItem(int commandId, bool checked) override;
    void enableItem(int commandId, bool enabled) override;

protected:
    HMENU mHandle = nullptr;

private:
    int insertedAt(int position) const { return position < 0 ? getItemCount() : position; }
};

class HPopupMenu : public HMenu {
public:
    HPopupMenu() = default;
    // Destroys the menu it holds.
    ~HPopupMenu() override;
    HPopupMenu(const HPopupMenu&) = delete;
    void create();
    // After the menu was inserted into another one: the holder no longer destroys it.
    void release() { mHandle = nullptr; }
    void setUseFirstSubmenu(bool value) { mUseFirstSubmenu = value; }
    // Shows the menu (or its first submenu) at the point or the cursor, owned by the owner window,
    // after the menu events; answers the chosen command id, or -1. With sendCommand the command goes
    // to the target, then to the application.
    int track(EventTarget* target, WindowBase* owner, bool sendCommand, const POINT* position);
    // Sends 1202 for the menu and 1201 for each plain item (submenus walked the same way) to the
    // target and then to the application; stops at a handled 1202.
    static void updateItems(HMenu& menu, EventTarget* target);
    // Whether a popup menu is being tracked.
    static bool isTracking();

private:
    bool mUseFirstSubmenu = false;
};

class HMenuBar : public HMenu {
public:
    HMenuBar() = default;
    explicit HMenuBar(HMENU handle) : HMenu(handle) {}
    void create() { mHandle = CreateMenu(); }
};

} // namespace QX::UIA
