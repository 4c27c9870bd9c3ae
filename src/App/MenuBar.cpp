/*
 * Describes the main menu bar as a tree of plain entries and prints such trees as text. Small
 * helpers make the three kinds of entry, `MakeMenuBar` assembles them, and `MainMenuBar` keeps the
 * one finished tree for the life of the program. The listing functions walk a tree of the same
 * shape; the line format is a function of its own, so that a menu read back from the system can be
 * printed identically and compared.
 */
#include "MenuBar.h"

#include "MenuCommandId.h"
#include "MenuText_UIA.h"

namespace {

// A shortcut of 0 means that the item has none.
MenuEntry Item(const char* text, int32_t id, uint32_t shortcut = 0) {
    return MenuEntry{MenuEntry::kItem, text, id, shortcut, {}};
}
MenuEntry Separator() {
    return MenuEntry{MenuEntry::kSeparator, "", 0, 0, {}};
}
// Submenus have neither command id nor shortcut, so both are 0. The entries are taken by value and
// moved in, which spares a second copy of the nested tree.
MenuEntry SubMenu(const char* text, std::vector<MenuEntry> items) {
    return MenuEntry{MenuEntry::kSubMenu, text, 0, 0, std::move(items)};
}

// Items "1" to "8" from the first id, each with the shortcut modifiers and the digit (none: 0).
std::vector<MenuEntry> ScreenSetItems(int32_t firstId, uint32_t modifiers) {
    std::vector<MenuEntry> items;
    // Stops at 8, and `'0' + n` is a valid digit key only up to 9. For n = 3 the item is "3" with
    // id `firstId + 2` and, given Ctrl, the shortcut Ctrl+3.
    for (int n = 1; n <= 8; ++n) {
        const std::string digit = std::to_string(n);
        // Without modifiers the shortcut has to be 0 as a whole: with the digit alone, a bare "3"
        // would become a menu command.
        items.push_back(
            Item(digit.c_str(), firstId + n - 1, modifiers ? modifiers | static_cast<uint32_t>('0' + n) : 0));
    }
    return items;
}

// Items with the given texts from the first id on.
std::vector<MenuEntry> NumberedItems(int32_t firstId, const std::vector<const char*>& texts) {
    // The id follows from the position: `items.size()` is read before the new item is added, so
    // the first text gets `firstId` and the sixth `firstId + 5`. Inserting or moving a text
    // therefore changes the ids of those after it.
    std::vector<MenuEntry> items;
    for (const char* text : texts)
        items.push_back(Item(text, firstId + static_cast<int32_t>(items.size())));
    return items;
}

// Builds the whole bar; the order of the calls is the order on screen. A shortcut word is the
// modifier bits combined with one key code. Tests hold this data to two others: every item's id
// needs exactly one row in the main controller's command table, and texts, ids and shortcuts must
// match the committed listing, so a change here needs the same change there.
std::vector<MenuEntry> MakeMenuBar() {
    constexpr uint32_t kCtrl = kShortcutCtrl;
    constexpr uint32_t kShift = kShortcutShift;
    constexpr uint32_t kAlt = kShortcutAlt;
    std::vector<MenuEntry> bar;
    // "Recent Ensembles" starts with one placeholder item that carries the first id of the recent
    // files. Save and Save As share the letter S and differ only in the Shift bit.
    bar.push_back(SubMenu("&File", {
                                       Item("&New Ensemble", kCmdNewEnsemble, kCtrl | 'N'),
                                       Item("&Open...", kCmdOpenEnsemble, kCtrl | 'O'),
                                       Item("&Save Ensemble", kCmdSaveEnsemble, kCtrl | 'S'),
                                       Item("Sav&e Ensemble As...", kCmdSaveEnsembleAs, kCtrl | kShift | 'S'),
                                       Separator(),
                                       Item("Save &Window As...", kCmdSaveWindowAs, kCtrl | 'E'),
                                       Separator(),
                                       Item("&Import MIDI File...", kCmdImportMidiFile),
                                       Item("&Batch Processing...", kCmdBatchProcessing),
                                       Separator(),
                                       SubMenu("Recent Ensembles", {Item("<none>", kCmdRecentFirst)}),
                                       Separator(),
                                       Item("E&xit", kCmdExit),
                                   }));
    // Items without a third argument, such as "&Delete", get no shortcut from the menu.
    bar.push_back(SubMenu("&Edit", {
                                       Item("&Undo", kCmdUndo, kCtrl | 'Z'),
                                       Item("&Redo", kCmdRedo, kCtrl | 'Y'),
                                       Separator(),
                                       Item("Cu&t", kCmdCut, kCtrl | 'X'),
                                       Item("&Copy", kCmdCopy, kCtrl | 'C'),
                                       Item("&Paste", kCmdPaste, kCtrl | 'V'),
                                       Item("&Duplicate", kCmdDuplicate, kCtrl | 'D'),
                                       Item("&Delete", kCmdDelete),
                                       Separator(),
                                       Item("Select &All", kCmdSelectAll, kCtrl | 'A'),
                                       Separator(),
                                       Item("&Mute/Un-Mute", kCmdMuteUnmute),
                                       Item("Mo&no/Poly", kCmdMonoPoly),
                                   }));
    // Pushed although empty, so that the menu has its place between "&Edit" and "Se&ttings".
    bar.push_back(SubMenu("&Insert", {}));
    // Both rate lists get their ids by position: of the eleven sample rates "Factor 1/1" is the
    // sixth, so its id is `kCmdSampleRateFirst + 5`. The nine control rates run from
    // `kCmdControlRateFirst` to that id plus 8.
    bar.push_back(SubMenu(
        "Se&ttings",
        {
            SubMenu("&Sample Rate", NumberedItems(kCmdSampleRateFirst,
                                                  {"Factor 1/4", "Factor 1/3", "Factor 1/2", "Factor 2/3",
                                                   "Factor 3/4", "Factor 1/1", "Factor 4/3", "Factor 3/2",
                                                   "Factor 2/1", "Factor 3/1", "Factor 4/1"})),
            SubMenu("&Control Rate",
                    NumberedItems(kCmdControlRateFirst, {"25 Hz", "50 Hz", "100 Hz", "200 Hz", "400 Hz",
                                                         "800 Hz", "1600 Hz", "2400 Hz", "3200 Hz"})),
            Separator(),
            Item("MIDI Learn", kCmdMidiLearn, kCtrl | 'T'),
            Item("Set Protected", kCmdProtected),
            Item("Automatic Layout", kCmdAutomaticLayout),
            Separator(),
            Item("&External Sync", kCmdExternalSync),
            Item("&Midi Clock Out", kCmdMidiClockOut),
            Separator(),
            Item("Clock &Start", kCmdClockStart),
            Item("Clock St&op", kCmdClockStop),
            Separator(),
            Item("&Play MIDI File", kCmdPlayMidiFile),
            Separator(),
            Item("&Loop MIDI File", kCmdLoopMidiFile),
            Item("&Ignore Tempo Change", kCmdIgnoreTempoChange),
        }));
    bar.push_back(SubMenu("&System", {
                                         Item("Stop &Audio", kCmdStopAudio),
                                         Item("Measure CPU &Usage", kCmdMeasureCpu, kCtrl | 'U'),
                                         Item("Show Sorting", kCmdShowSorting),
                                         Separator(),
                                         Item("Audio + MIDI &Settings...", kCmdAudioMidiSettings),
                                         Item("&OSC Settings...", kCmdOscSettings),
                                         Separator(),
                                         Item("Pre&ferences...", kCmdPreferences),
                                     }));
    // The three screen set menus show the same digits and differ in ids and modifiers: Ctrl+Alt+3
    // stores set 3, Ctrl+3 recalls it, and deleting has no shortcut. "Hide" and "Show" in the
    // window items are fixed texts here and say nothing of a window's present state.
    bar.push_back(SubMenu(
        "&View", {
                     SubMenu("&Store Screenset", ScreenSetItems(kCmdStoreScreenSetFirst, kCtrl | kAlt)),
                     SubMenu("&Recall Screenset", ScreenSetItems(kCmdRecallScreenSetFirst, kCtrl)),
                     SubMenu("&Delete Screenset", ScreenSetItems(kCmdDeleteScreenSetFirst, 0)),
                     Item("&Delete All Screensets", kCmdDeleteAllScreenSets),
                     Separator(),
                     Item("&Optimize Window Size", kCmdOptimizeWindowSize, kCtrl | kKeyEnter),
                     Separator(),
                     Item("Hide &Toolbox", kCmdToolbox, kCtrl | FunctionKey(1)),
                     Item("Hide Player", kCmdPlayerWindow, kCtrl | FunctionKey(2)),
                     Item("Hide Recorder", kCmdRecorderWindow, kCtrl | FunctionKey(3)),
                     Separator(),
                     Item("Show &Hints", kCmdHints, kCtrl | 'I'),
                     Separator(),
                     Item("Hide Pr&operties", kCmdPropertiesWindow, FunctionKey(4)),
                     Item("Show Map Editor", kCmdMapEditor, FunctionKey(7)),
                     Item("&Browser", kCmdBrowser, FunctionKey(5)),
                     Item("S&napshots", kCmdSnapshots, FunctionKey(6)),
                     Separator(),
                     Item("Reset All Tool-Window-Postitions", kCmdResetToolWindowPositions),
                     Separator(),
                     Item("Close All &Panels", kCmdCloseAllPanels),
                     Item("Close All &Structures", kCmdCloseAllStructures),
                     Separator(),
                     Item("All Panels to &Front", kCmdAllPanelsToFront),
                     Separator(),
                     Item("&Cascade", kCmdCascade),
                     Item("Tile Hori&zontally", kCmdTileHorizontally),
                     Item("Tile &Vertically", kCmdTileVertically),
                     Item("Arrange &Icons", kCmdArrangeIcons),
                 }));
    bar.push_back(SubMenu("&?", {Item("&About", kCmdAbout)}));
    return bar;
}

} // namespace

// Built on the first call and shared from then on, so the reference stays valid and every caller
// sees the same constant tree. A caller that wants other contents has to work on a copy.
const std::vector<MenuEntry>& MainMenuBar() {
    static const std::vector<MenuEntry> bar = MakeMenuBar();
    return bar;
}

// Formats one entry without its children; the caller supplies the depth and walks the submenus.
std::string MenuListingLine(int depth, MenuEntry::Kind kind, const std::string& text, int32_t id,
                            const std::string& shortcutText) {
    // Four blanks per level. The depth must not be negative, as the cast would turn it into a huge
    // length.
    std::string line(static_cast<size_t>(depth) * 4, ' ');
    // Only items print id and shortcut; for the other kinds these arguments are ignored. The
    // placeholder in "Recent Ensembles", at depth 2, gets eight blanks and then `item 1021` with
    // its quoted text.
    switch (kind) {
    case MenuEntry::kSeparator:
        line += "separator";
        break;
    case MenuEntry::kSubMenu:
        line += "menu \"" + text + "\"";
        break;
    case MenuEntry::kItem:
        line += "item " + std::to_string(id) + " \"" + text + "\"";
        if (!shortcutText.empty()) line += " " + shortcutText;
        break;
    }
    return line + "\n";
}

// Prints each entry before its contents, with one level more for a submenu, so the lines run from
// top to bottom as the menus read.
std::string MenuListing(const std::vector<MenuEntry>& menus, int depth) {
    std::string listing;
    for (const MenuEntry& entry : menus) {
        // Fresh for each entry, since the shortcut text is appended to what the string already
        // holds.
        std::string shortcut;
        if (entry.kind == MenuEntry::kItem && entry.shortcut) {
            QX::UIA::AppendShortcutText(shortcut, entry.shortcut);
            // The appended text can begin with the tab that parts caption and shortcut in a menu;
            // the listing puts a blank there instead.
            if (!shortcut.empty() && shortcut[0] == '\t') shortcut.erase(0, 1);
        }
        listing += MenuListingLine(depth, entry.kind, entry.text, entry.id, shortcut);
        if (entry.kind == MenuEntry::kSubMenu) listing += MenuListing(entry.items, depth + 1);
    }
    return listing;
}
