// The module catalogue as the system holds it: built into real menus and walked through the
// system's menu calls.
#include "InsertModuleMenu_WIN32.h"

#include "FileTypes.h"
#include "InstrumentLibrary.h"
#include "MenuCommandId.h"
#include "Menu_UIA_WIN32.h"
#include "ModuleTypeTable.h"

#include "Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One position of a menu as the system reports it. Only a submenu has `items`; an entry that could
// not be read keeps its defaults apart from the text.
struct WalkedEntry {
    bool separator = false;
    bool subMenu = false;
    std::string text;
    UINT id = 0;
    std::vector<WalkedEntry> items;
};

// Reads a menu depth first through its handle, so the tests see what the system stores and not
// what the builder meant to insert. Entries keep their menu order, and submenus are walked by
// recursion into `items`.
std::vector<WalkedEntry> WalkMenu(HMENU menu) {
    std::vector<WalkedEntry> entries;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        // Buffer and info are made anew for each entry: the call overwrites `cch` with the length
        // of the text it found, so a reused structure would cut the next, longer text.
        char text[300] = {};
        MENUITEMINFOA info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING | MIIM_STATE;
        info.dwTypeData = text;
        // One less than the buffer, so 299 characters at most and the last byte stays zero.
        info.cch = sizeof(text) - 1;
        WalkedEntry entry;
        // TRUE makes `i` a position and not a command id. A failed read leaves a marker entry, so
        // later positions do not shift and a comparison of texts shows where it happened.
        if (!GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info)) {
            entry.text = "(unreadable)";
            entries.push_back(entry);
            continue;
        }
        entry.separator = (info.fType & MFT_SEPARATOR) != 0;
        entry.subMenu = info.hSubMenu != nullptr;
        entry.text = text;
        entry.id = info.wID;
        if (entry.subMenu) {
            entry.items = WalkMenu(info.hSubMenu);
        } else if (!entry.separator) {
            // Only plain items are checked for state: a freshly built menu must have none ticked
            // or greyed.
            EXPECT_EQ(info.fState & (MFS_CHECKED | MFS_DISABLED), 0u) << entry.text;
        }
        entries.push_back(entry);
    }
    return entries;
}

// The texts of a menu's entries in order, "-" for a separator.
std::vector<std::string> Texts(const std::vector<WalkedEntry>& entries) {
    std::vector<std::string> texts;
    for (const WalkedEntry& e : entries)
        texts.push_back(e.separator ? "-" : e.text);
    return texts;
}

// Every module entry below the menu, as "<group path>/<text>" with its command id.
void CollectModules(const std::vector<WalkedEntry>& entries, const std::string& path,
                    std::multimap<std::string, UINT>& modules) {
    // Submenus extend the path and separators are dropped, so "8-Ramp" in "Multistep" in
    // "Oscillator" becomes "Oscillator/Multistep/8-Ramp". The multimap keeps two entries with the
    // same path, which a map would silently merge and so hide from the counts.
    for (const WalkedEntry& e : entries) {
        if (e.subMenu)
            CollectModules(e.items, path.empty() ? e.text : path + "/" + e.text, modules);
        else if (!e.separator)
            modules.emplace(path + "/" + e.text, e.id);
    }
}

// `popupId` goes in as the first free popup id and comes back advanced by the number of popups
// made. The result holds copies of texts and ids, so it stays usable after the local host menu is
// gone.
std::vector<WalkedEntry> BuildAndWalk(int32_t& popupId) {
    QX::UIA::HPopupMenu host;
    host.create();
    BuildInsertModuleMenu(host, popupId);
    std::vector<WalkedEntry> walked = WalkMenu(host.getHandle());
    return walked;
}

// Both libraries empty, or the macro library from a scanned folder.
class InsertModuleMenus : public ::testing::Test {
protected:
    // The library roots are shared by the whole process, so both are emptied before each test. A
    // failed ASSERT here skips the test body, but `TearDown` still runs.
    void SetUp() override {
        wasStarted = QX::GP::FileTypeManager::isStarted();
        ASSERT_TRUE(QX::GP::FileTypeManager::init());
        ASSERT_TRUE(RegisterFileTypes());
        MacroLibraryRoot().DeleteChildren();
        InstrumentLibraryRoot().DeleteChildren();
    }
    // Undoes `SetUp` in reverse: the file types go before their manager, and the manager is ended
    // only if this fixture started it. An empty `library` means that the test made no folder to
    // remove.
    void TearDown() override {
        MacroLibraryRoot().DeleteChildren();
        if (!library.empty()) fs::remove_all(library);
        UnregisterFileTypes();
        if (!wasStarted) QX::GP::FileTypeManager::exit();
    }
    // Whether the manager already ran before `SetUp`; it is then left running for others.
    bool wasStarted = false;
    // The temporary folder of a test that scans one; once set, `TearDown` deletes it.
    fs::path library;
};

TEST_F(InsertModuleMenus, TheCatalogueHasItsGroupsEntriesAndIds) {
    // A start other than 0 shows that the builder counts on from the given value: 1 + 1 + 14 + 1 +
    // 2 = 19 popups, so 40 becomes 59.
    int32_t popupId = 40;
    const std::vector<WalkedEntry> menus = BuildAndWalk(popupId);
    EXPECT_EQ(popupId, 40 + 19) << "Insert Module, Panel, 14 groups, Multistep, two library menus";
    ASSERT_EQ(Texts(menus), (std::vector<std::string>{"Insert Module", "Insert Macro", "Insert Instrument"}));
    for (const WalkedEntry& menu : menus)
        EXPECT_TRUE(menu.subMenu) << menu.text;
    const std::vector<WalkedEntry>& groups = menus[0].items;
    // Separators count as positions, which gives the indexes used below: "Panel" is 0,
    // "Oscillator" 7 and "Terminal" 17.
    EXPECT_EQ(Texts(groups), (std::vector<std::string>{"Panel", "-", "MIDI In", "MIDI Out", "-", "Math",
                                                       "Signal Path", "Oscillator", "Sampler", "Sequencer",
                                                       "LFO, Envelope", "Filter", "Delay", "Audio Modifier",
                                                       "Event Processing", "-", "Auxiliary", "Terminal"}));

    std::multimap<std::string, UINT> modules;
    CollectModules(groups, "", modules);
    // Counts entries, not module types: "Receive" stands in both "Panel" and "Terminal" with the
    // same id and is counted twice.
    EXPECT_EQ(modules.size(), 247u);
    for (const auto& [path, id] : modules) {
        EXPECT_GE(id, static_cast<UINT>(kCmdInsertModuleBase)) << path;
        EXPECT_LT(id, 7000u) << path;
        // The catalogue names module types: less the menu's base, every id is a type with a row.
        EXPECT_NE(GetModDat(static_cast<int>(id) - kCmdInsertModuleBase), nullptr) << path;
    }
    // Samples from each group. They include one type reached by two paths ("Receive", 5012) and
    // one text that means two types ("Frequency Divider", 5376 and 5404), so ids are looked up by
    // full path. A slash may also belong to the item's own text, as in "Mult/Add, a*b+c".
    struct Case {
        const char* path;
        UINT id;
    } cases[] = {
        {"Panel/Fader", 5020},
        {"Panel/Multi Text", 5036},
        {"Panel/Receive", 5012},
        {"Terminal/Receive", 5012},
        {"Terminal/In Port", 5005},
        {"Audio Modifier/Frequency Divider", 5376},
        {"Event Processing/Frequency Divider", 5404},
        {"Audio Modifier/Audio Table", 5208},
        {"Delay/Unit Delay", 5345},
        {"MIDI In/Sync Clock", 5240},
        {"MIDI Out/Note Pitch/Gate", 5080},
        {"Math/Mult/Add, a*b+c", 5116},
        {"Math/Quantize", 5134},
        {"Signal Path/Relay 1, 2", 5162},
        {"Oscillator/Multistep/8-Ramp", 5203},
        {"Oscillator/Clock Oscillator", 5241},
        {"Sampler/Sample Lookup", 5227},
        {"Sequencer/Multiplex 16", 5246},
        {"LFO, Envelope/ADBDSR", 5274},
        {"Filter/Lyndrel-7", 5311},
        {"Event Processing/Router 1->M", 5161},
        {"Auxiliary/Snap Value", 5464},
    };
    for (const Case& c : cases) {
        // The count has to be asserted first: for a path that is not there `find` returns the end
        // iterator, which must not be dereferenced.
        ASSERT_EQ(modules.count(c.path), 1u) << c.path;
        EXPECT_EQ(modules.find(c.path)->second, c.id) << c.path;
    }

    // The separators inside the groups: the panel controls and where "Multistep" stands.
    EXPECT_EQ(Texts(groups[0].items),
              (std::vector<std::string>{
                  "Fader",    "Knob",       "Button",      "List",   "-",       "Switch",
                  "-",        "XY",         "Scope",       "-",      "Lamp",    "Level Lamp",
                  "RGB Lamp", "Meter",      "Level Meter", "-",      "Picture", "Multi Picture",
                  "Text",     "Multi Text", "-",           "Receive"}));
    const std::vector<std::string> oscillator = Texts(groups[7].items);
    // Guards the `end() - 10` below, which would reach before the start of a shorter list.
    ASSERT_GE(oscillator.size(), 10u);
    // "Multistep" is a submenu but appears here by its text alone, between its two separators.
    EXPECT_EQ(std::vector<std::string>(oscillator.end() - 10, oscillator.end()),
              (std::vector<std::string>{"Impulse Sync", "-", "Multistep", "-", "Ramp", "Clock Oscillator",
                                        "-", "Noise", "Random", "Geiger"}));
    EXPECT_EQ(Texts(groups[17].items), (std::vector<std::string>{"In Port", "Out Port", "-", "Send",
                                                                 "Receive", "-", "OSC Send", "OSC Receive"}));

    // Empty libraries: "Insert Macro" and "Insert Instrument" hold only "Open...".
    ASSERT_EQ(menus[1].items.size(), 1u);
    EXPECT_EQ(menus[1].items[0].text, "Open...");
    // The two "Open..." items share their text, so only the ids 3101 and 3102 tell macro from
    // instrument.
    EXPECT_EQ(menus[1].items[0].id, 3101u);
    ASSERT_EQ(menus[2].items.size(), 1u);
    EXPECT_EQ(menus[2].items[0].text, "Open...");
    EXPECT_EQ(menus[2].items[0].id, 3102u);
}

TEST_F(InsertModuleMenus, TheLibraryEntriesComeBeforeOpen) {
    // Assigned to the fixture's member, not a local, so the folder is removed even when an
    // assertion ends the test early.
    library = fs::temp_directory_path() / "tessorn_insert_module_menu";
    // A run that was broken off may have left the folder with other files, which would show up as
    // extra entries.
    fs::remove_all(library);
    // Creates the parent folder as well; a file stream would not create a missing folder.
    fs::create_directories(library / "Bass");
    for (const char* file : {"arp.mdl", "Bass/sub.mdl"})
        std::ofstream(library / file) << "x";
    RebuildMacroLibrary(library.string());

    int32_t popupId = 0;
    const std::vector<WalkedEntry> menus = BuildAndWalk(popupId);
    // The 19 popups of the empty catalogue plus one for "Bass".
    EXPECT_EQ(popupId, 19 + 1) << "the folder takes a popup id too";
    ASSERT_EQ(menus.size(), 3u);
    // The folder comes first, the file appears without its extension, and "Open..." stays last.
    // "sub" is not listed here because `Texts` does not descend into submenus.
    EXPECT_EQ(Texts(menus[1].items), (std::vector<std::string>{"Bass", "arp", "Open..."}));
    EXPECT_EQ(menus[1].items.back().id, 3101u);
    EXPECT_EQ(Texts(menus[2].items), (std::vector<std::string>{"Open..."}));
}

// Builds the panel group once alone and once inside the whole catalogue and compares the two, so
// the two builders cannot drift apart. It needs no library fixture, since only the first menu is
// looked at.
TEST(PanelControlMenu, ThePopupTakesOnePopupIdAndHoldsThePanelGroup) {
    int32_t popupId = 7;
    QX::UIA::HPopupMenu popup;
    BuildPanelControlMenu(popup, popupId);
    ASSERT_NE(popup.getHandle(), nullptr);
    EXPECT_EQ(popupId, 8);
    const std::vector<WalkedEntry> panel = WalkMenu(popup.getHandle());
    int32_t again = 0;
    const std::vector<WalkedEntry> menus = BuildAndWalk(again);
    ASSERT_FALSE(menus.empty());
    ASSERT_FALSE(menus[0].items.empty());
    const std::vector<WalkedEntry>& inInsertMenu = menus[0].items[0].items;
    // Equal texts also mean equal lengths, so the loop below may index both lists with `i`.
    ASSERT_EQ(Texts(panel), Texts(inInsertMenu));
    for (size_t i = 0; i < panel.size(); ++i)
        EXPECT_EQ(panel[i].id, inInsertMenu[i].id) << panel[i].text;
    EXPECT_EQ(panel.back().id, 5012u);
}

} // namespace
