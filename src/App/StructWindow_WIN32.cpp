/*
 * Turns menu descriptions into Win32 popup menus for the structure windows. Insert entries pass
 * through LinesOf into the views' own line type whenever a view calls the installed Catalogue;
 * FillMenu later turns such lines into a menu that lives only for one TrackStructureMenu call.
 * Both conversions recurse, so submenus may nest to whatever depth the entries have.
 */
#include "StructWindow_WIN32.h"

#include "Application_UIA.h"
#include "DirectorySettings.h"
#include "InsertFileMenu.h"
#include "InsertModuleMenu.h"
#include "Menu_UIA_WIN32.h"
#include "TessornWindow_WIN32.h"

namespace {

using MenuLine = StructViewBase::MenuLine;

void FillMenu(QX::UIA::HMenu& menu, const std::vector<MenuLine>& lines) {
    for (const MenuLine& line : lines) {
        // Tested first, so the id of a line that has a submenu plays no part; LinesOf sets it to
        // 0.
        if (!line.submenu.empty()) {
            QX::UIA::HPopupMenu sub;
            sub.create();
            FillMenu(sub, line.submenu);
            menu.insertSubMenu(-1, line.text.c_str(), sub);
            // Win32 destroys a submenu together with the menu that holds it, so the local object
            // lets go of its handle here.
            sub.release();
        } else if (line.id == MenuLine::kSeparator) {
            menu.insertSeparator(-1);
        } else {
            menu.insertItem(-1, line.text.c_str(), line.id, 0, 0);
        }
    }
}

std::vector<MenuLine> LinesOf(const std::vector<MenuEntry>& entries) {
    std::vector<MenuLine> lines;
    for (const MenuEntry& entry : entries) {
        MenuLine line;
        line.text = entry.text;
        switch (entry.kind) {
        case MenuEntry::kSeparator:
            line.id = MenuLine::kSeparator;
            break;
        case MenuEntry::kSubMenu:
            line.id = 0;
            // FillMenu knows a submenu only by its non-empty lines, hence the filler below.
            line.submenu = LinesOf(entry.items);
            // An empty submenu still shows as one.
            if (line.submenu.empty()) line.submenu.push_back(MenuLine{});
            break;
        case MenuEntry::kItem:
            line.id = entry.id;
            break;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<MenuLine> Catalogue(bool instrumentsOnly) {
    int32_t popupId = StructViewBase::kFirstSubmenuId;
    if (instrumentsOnly) return LinesOf(InsertFileSubMenu(true, popupId).items);
    return LinesOf(InsertModuleMenuEntries(popupId));
}

QX::GP::FileName* Folder(bool macros) {
    return Directory(macros ? kMacroWorkDir : kInstrWorkDir);
}

} // namespace

int32_t TrackStructureMenu(StructViewBase& view, const std::vector<MenuLine>& lines, const TPoint& point) {
    QX::UIA::HPopupMenu menu;
    menu.create();
    FillMenu(menu, lines);
    const int32_t chosen = view.TrackPopupMenu(&menu, &view, point.x, point.y);
    // Zero and negative results both become -1: 0 gives -1, 57 stays 57.
    return chosen > 0 ? chosen : -1;
}

QX::UIA::EventTarget* HostingWindowOf(WindowViewHost& host) {
    return host.GetWindow();
}

int32_t KeyboardModifiers() {
    return QX::UIA::GetModifierKeys();
}

void InstallStructureWindows() {
    StructViewBase::SetInsertCatalogue(Catalogue);
    StructViewBase::SetFileFolders(Folder);
}
