/*
 * Builds, searches and changes Win32 menus and runs popup menus. The calls that change an item by
 * command id try Windows' own search first and then walk the submenus with findItemDeep, acting by
 * position on the menu it finds. HMenu objects share a handle without owning it, while HPopupMenu
 * destroys the one it holds unless it was released. Tracking sends the update events before the
 * menu appears, so handlers can still change its items, and offers the chosen command afterwards.
 */
#include "Menu_UIA_WIN32.h"

#include "Application_UIA.h"
#include "MenuText_UIA.h"
#include "WindowBase_UIA.h"

#include <vector>

namespace QX::UIA {

namespace {

// A count rather than a flag, so that a track call nested in another one does not end the outer
// tracking state when it returns.
int gPopupTracking = 0;

// The event to the target, then to the application when the target does not handle it.
bool offer(EventTarget* target, int code, void* record) {
    if (target && target->processEvent(code, record)) return true;
    Application* application = GetApplication();
    return application && application->processEvent(code, record) != 0;
}

UINT stateOf(int flags) {
    return ((flags & HMenu::kDisabled) ? MFS_GRAYED : 0u) | ((flags & HMenu::kChecked) ? MFS_CHECKED : 0u);
}

} // namespace

bool HMenu::buildCaption(const char* label, uint32_t keyCode, std::string& caption) {
    return BuildMenuCaption(label, keyCode, caption);
}

bool HMenu::appendShortcutText(std::string& caption, uint32_t keyCode) {
    return AppendShortcutText(caption, keyCode);
}

// The caption is built before Windows is called, so a key code without a text leaves the menu
// unchanged.
int HMenu::insertItem(int position, const char* label, int commandId, int flags, uint32_t keyCode) {
    std::string caption;
    if (!buildCaption(label, keyCode, caption)) return 0;
    MENUITEMINFOA item = {};
    item.cbSize = sizeof(item);
    item.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_DATA;
    item.fType = MFT_STRING | ((flags & kNewColumn) ? MFT_MENUBREAK : 0u);
    item.fState = stateOf(flags);
    item.wID = static_cast<UINT>(commandId);
    item.dwItemData = keyCode;
    // The local string needs to live only until the insert call returns, because Windows keeps its
    // own copy of an item's text.
    item.dwTypeData = caption.data();
    // Inserting by position, Windows takes -1 as "append at the end", so every negative position
    // is mapped to it.
    const UINT at = position < 0 ? static_cast<UINT>(-1) : static_cast<UINT>(position);
    InsertMenuItemA(mHandle, at, TRUE, &item);
    return insertedAt(position);
}

int HMenu::insertSubMenu(int position, const char* caption, HMenu& subMenu) {
    const UINT at = position < 0 ? static_cast<UINT>(-1) : static_cast<UINT>(position);
    // With MF_POPUP the id parameter carries the submenu's handle instead of a command id.
    InsertMenuA(mHandle, at, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(subMenu.getHandle()),
                caption ? caption : "");
    return insertedAt(position);
}

int HMenu::insertSeparator(int position) {
    const UINT at = position < 0 ? static_cast<UINT>(-1) : static_cast<UINT>(position);
    InsertMenuA(mHandle, at, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    return insertedAt(position);
}

int HMenu::getItemCount() const {
    return mHandle ? GetMenuItemCount(mHandle) : 0;
}

int HMenu::getItemId(int position) const {
    return static_cast<int>(GetMenuItemID(mHandle, position));
}

int HMenu::itemKind(int position) const {
    // A missing position gives -1, which has all bits set, so it is ruled out before a flag is
    // tested; such a position counts as a plain item.
    const UINT state = GetMenuState(mHandle, static_cast<UINT>(position), MF_BYPOSITION);
    // The submenu test must come first. For a submenu the state holds its item count in the high
    // byte, so one with 8 items has the bit 0x800, which is also MF_SEPARATOR.
    if (state != static_cast<UINT>(-1) && (state & MF_POPUP)) return kSubMenuItem;
    if (state != static_cast<UINT>(-1) && (state & MF_SEPARATOR)) return kSeparatorItem;
    return kPlainItem;
}

void HMenu::deleteItem(int position) {
    // DeleteMenu also destroys a submenu opened by the item, so HMenu objects that still hold its
    // handle must not be used afterwards.
    DeleteMenu(mHandle, static_cast<UINT>(position), MF_BYPOSITION);
}

void HMenu::destroyMenu() {
    if (mHandle) DestroyMenu(mHandle);
    // Clearing the handle makes a second call, or the destructor of HPopupMenu after this call, do
    // nothing.
    mHandle = nullptr;
}

HMenu HMenu::getSubMenu(int position) const {
    // The result shares the handle without owning it, and holds null where the position has no
    // submenu.
    return HMenu(GetSubMenu(mHandle, position));
}

int HMenu::findItem(int commandId) const {
    const int count = getItemCount();
    for (int position = 0; position < count; ++position)
        if (itemKind(position) == kPlainItem && getItemId(position) == commandId) return position;
    return -1;
}

// Both results are written only on success; a caller's position of -1 stays -1 when the id is not
// found.
bool HMenu::findItemDeep(int commandId, HMenu& menu, int& position) const {
    const int count = getItemCount();
    for (int i = 0; i < count; ++i) {
        const int kind = itemKind(i);
        if (kind == kSubMenuItem) {
            if (getSubMenu(i).findItemDeep(commandId, menu, position)) return true;
        } else if (kind == kPlainItem && getItemId(i) == commandId) {
            // The handle is set directly because assignment between HMenu objects is deleted.
            menu.mHandle = mHandle;
            position = i;
            return true;
        }
    }
    return false;
}

bool HMenu::setItemTextAt(int position, const char* text) {
    // ModifyMenu replaces the id along with the text, so the present id is read first and passed
    // back in.
    const UINT id = GetMenuItemID(mHandle, position);
    return ModifyMenuA(mHandle, static_cast<UINT>(position), MF_BYPOSITION | MF_STRING, id,
                       text ? text : "") != 0;
}

bool HMenu::setItemText(int commandId, const char* text) {
    if (ModifyMenuA(mHandle, static_cast<UINT>(commandId), MF_BYCOMMAND | MF_STRING,
                    static_cast<UINT>(commandId), text ? text : ""))
        return true;
    HMenu menu;
    int position = -1;
    return findItemDeep(commandId, menu, position) && menu.setItemTextAt(position, text);
}

bool HMenu::getItemTextAt(int position, std::string& text) const {
    char buffer[256] = {};
    text.clear();
    // A text length of 0 is no failure in itself, since separators and empty captions give it too.
    // The call fails only when the item's state shows that the position does not exist.
    if (GetMenuStringA(mHandle, static_cast<UINT>(position), buffer, sizeof(buffer), MF_BYPOSITION) <= 0 &&
        GetMenuState(mHandle, static_cast<UINT>(position), MF_BYPOSITION) == static_cast<UINT>(-1))
        return false;
    text = buffer;
    return true;
}

bool HMenu::getItemText(int commandId, std::string& text) const {
    HMenu menu;
    int position = -1;
    if (!findItemDeep(commandId, menu, position)) {
        text.clear();
        return false;
    }
    return menu.getItemTextAt(position, text);
}

void HMenu::checkItem(int commandId, bool checked) {
    const UINT flag = checked ? MF_CHECKED : MF_UNCHECKED;
    // The answer is the item's former state, or -1 when the id was not found; only then is the
    // walk needed.
    if (CheckMenuItem(mHandle, static_cast<UINT>(commandId), MF_BYCOMMAND | flag) != static_cast<DWORD>(-1))
        return;
    HMenu menu;
    int position = -1;
    if (findItemDeep(commandId, menu, position))
        CheckMenuItem(menu.mHandle, static_cast<UINT>(position), MF_BYPOSITION | flag);
}

void HMenu::enableItem(int commandId, bool enabled) {
    const UINT flag = enabled ? MF_ENABLED : MF_GRAYED;
    if (EnableMenuItem(mHandle, static_cast<UINT>(commandId), MF_BYCOMMAND | flag) != -1) return;
    HMenu menu;
    int position = -1;
    if (findItemDeep(commandId, menu, position))
        EnableMenuItem(menu.mHandle, static_cast<UINT>(position), MF_BYPOSITION | flag);
}

// ---- HPopupMenu ----

HPopupMenu::~HPopupMenu() {
    destroyMenu();
}

void HPopupMenu::create() {
    // Frees the menu held so far, whose handle would otherwise be lost when the new one is stored.
    destroyMenu();
    mHandle = CreatePopupMenu();
    // The choice of the first submenu is reset here, so setUseFirstSubmenu has to be called after
    // create.
    mUseFirstSubmenu = false;
}

bool HPopupMenu::isTracking() {
    return gPopupTracking > 0;
}

void HPopupMenu::updateItems(HMenu& menu, EventTarget* target) {
    // The id -1 marks an event for the menu as a whole. A handler that accepts it has dealt with
    // the menu, so neither its items nor its submenus get events.
    MenuEvent whole{-1, &menu};
    if (offer(target, kEventMenuUpdate, &whole)) return;
    // Counted after the menu's own event, so items added by its handler are included in the walk.
    const int count = menu.getItemCount();
    for (int position = 0; position < count; ++position) {
        const int kind = menu.itemKind(position);
        if (kind == kSubMenuItem) {
            HMenu sub = menu.getSubMenu(position);
            updateItems(sub, target);
        } else if (kind == kPlainItem) {
            MenuEvent item{menu.getItemId(position), &menu};
            offer(target, kEventMenuItemUpdate, &item);
        }
    }
}

int HPopupMenu::track(EventTarget* target, WindowBase* owner, bool sendCommand, const POINT* position) {
    // The destructor lowers the count on every way out, including the early return when the cursor
    // position cannot be read.
    struct Tracking {
        Tracking() { ++gPopupTracking; }
        ~Tracking() { --gPopupTracking; }
    } tracking;
    POINT at = {};
    if (position)
        at = *position;
    else if (!GetCursorPos(&at))
        return -1;
    // Both forms are handles without ownership, so the end of this local object leaves the menu
    // intact.
    HMenu shown = mUseFirstSubmenu ? getSubMenu(0) : HMenu(mHandle);
    updateItems(shown, target);
    HWND ownerHandle = owner ? static_cast<HWND>(owner->getHandle()) : nullptr;
    // TPM_RETURNCMD makes the call return the chosen id instead of posting a command message. It
    // returns 0 when the menu is dismissed, so an item with id 0 could not be told from no choice.
    const int chosen = static_cast<int>(TrackPopupMenu(shown.getHandle(), TPM_RETURNCMD | TPM_RIGHTBUTTON,
                                                       at.x, at.y, 0, ownerHandle, nullptr));
    if (chosen == 0) return -1;
    if (sendCommand) {
        CommandEvent command{chosen};
        offer(target, kEventCommand, &command);
    }
    return chosen;
}

} // namespace QX::UIA
