// The catalogue of module types: the "Insert Module" menu's groups and entries, the panel-control
// menu, the library menus after them, and the display names of module types.
#include "ModuleCatalogue.h"

#include "InstrumentLibrary.h"
#include "ModTestSupport_test.h"
#include "TSModul.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace cataloguetest {

std::string Text(const TStr& s) {
    // Passing the length makes the comparison cover exactly GetLength() characters, without
    // relying on a terminator.
    return std::string(s.GetText(), static_cast<std::size_t>(s.GetLength()));
}

// Every item of the tree with its path of submenu titles: "Insert Module/Delay/Unit Delay" -> id.
void Collect(const std::vector<MenuEntry>& menu, const std::string& path,
             std::multimap<std::string, int32_t>& out) {
    // Separators match neither branch and are left out, so the size of the result is the number of
    // items. The multimap keeps two items with the same path apart, where a map would lose one
    // from that count.
    for (const MenuEntry& entry : menu) {
        if (entry.kind == MenuEntry::kSubMenu)
            Collect(entry.items, path + entry.text + "/", out);
        else if (entry.kind == MenuEntry::kItem)
            out.emplace(path + entry.text, entry.id);
    }
}

std::vector<std::string> Titles(const std::vector<MenuEntry>& menu) {
    std::vector<std::string> titles;
    // Separators become "-" so that their positions are compared along with the titles.
    for (const MenuEntry& entry : menu)
        titles.push_back(entry.kind == MenuEntry::kSeparator ? "-" : entry.text);
    return titles;
}

TEST(ModuleCatalogue, InsertMenusHoldTheGroupsInOrderWithOnePopupIdEach) {
    // Both libraries are emptied first, because the checks at the end expect a single entry in
    // each library submenu.
    MacroLibraryRoot().DeleteChildren();
    InstrumentLibraryRoot().DeleteChildren();
    std::vector<MenuEntry> menu;
    // A start other than 0 shows that the builder advances the caller's counter and does not reset
    // it.
    int32_t popupId = 100;
    BuildInsertModuleMenu(menu, popupId);
    EXPECT_EQ(Titles(menu), (std::vector<std::string>{"Insert Module", "Insert Macro", "Insert Instrument"}));
    EXPECT_EQ(
        Titles(menu[0].items),
        (std::vector<std::string>{"Panel", "-", "MIDI In", "MIDI Out", "-", "Math", "Signal Path",
                                  "Oscillator", "Sampler", "Sequencer", "LFO, Envelope", "Filter", "Delay",
                                  "Audio Modifier", "Event Processing", "-", "Auxiliary", "Terminal"}));
    // Insert Module, its 15 groups, Multistep inside Oscillator, Insert Macro, Insert Instrument.
    EXPECT_EQ(popupId, 100 + 1 + 15 + 1 + 2);
    // Empty libraries give "Open..." alone.
    for (int i : {1, 2}) {
        ASSERT_EQ(menu[i].items.size(), 1u);
        EXPECT_EQ(menu[i].items[0].text, "Open...");
        EXPECT_EQ(menu[i].items[0].id, i == 1 ? 3101 : 3102);
    }
}

TEST(ModuleCatalogue, EntriesCarryFiveThousandPlusTheirType) {
    std::vector<MenuEntry> menu;
    int32_t popupId = 0;
    BuildInsertModuleMenu(menu, popupId);
    std::multimap<std::string, int32_t> items;
    // Only the first submenu is collected: the library submenus hold items that are not module
    // types and would upset the count.
    Collect({menu[0]}, "", items);
    // The built tree and the walk over the tables must agree on 247, so adding or removing a
    // module row means changing both numbers.
    EXPECT_EQ(items.size(), 247u);
    EXPECT_EQ(CatalogueModuleEntryCount(), 247);
    struct Case {
        const char* path;
        int32_t id;
    };
    // "Receive" is reached by two paths with one id, while "Frequency Divider" is one text with
    // two ids, 5376 and 5404. That is why the lookup goes by full path.
    const Case cases[] = {
        {"Insert Module/Delay/Unit Delay", 5345},
        {"Insert Module/Panel/Receive", 5012},
        {"Insert Module/Terminal/Receive", 5012},
        {"Insert Module/Panel/Fader", 5020},
        {"Insert Module/Oscillator/Multistep/8-Ramp", 5203},
        {"Insert Module/Audio Modifier/Frequency Divider", 5376},
        {"Insert Module/Event Processing/Frequency Divider", 5404},
        {"Insert Module/Terminal/OSC Receive", 5014},
        {"Insert Module/Math/Add", 5110},
    };
    for (const Case& c : cases) {
        auto found = items.find(c.path);
        // Stops the test on a missing path, since the next line dereferences the iterator.
        ASSERT_NE(found, items.end()) << c.path;
        EXPECT_EQ(found->second, c.id) << c.path;
    }
    const MenuEntry panel = BuildPanelControlMenu(popupId);
    EXPECT_EQ(panel.text, "Panel");
    EXPECT_EQ(Titles(panel.items),
              (std::vector<std::string>{
                  "Fader",    "Knob",       "Button",      "List",   "-",       "Switch",
                  "-",        "XY",         "Scope",       "-",      "Lamp",    "Level Lamp",
                  "RGB Lamp", "Meter",      "Level Meter", "-",      "Picture", "Multi Picture",
                  "Text",     "Multi Text", "-",           "Receive"}));
}

// Dropped module ids are inserted only when the catalogue holds them.
TEST(ModuleCatalogue, HoldsExactlyTheOfferedTypes) {
    // Covers both tables: 20 is a panel control, 12 is in both tables, and the others come from
    // several groups, such as 345 in "Delay" and 240 in "MIDI In".
    for (int32_t type : {20, 12, 345, 464, 5, 14, 208, 240})
        EXPECT_TRUE(IsCatalogueModuleType(type)) << type;
    // 0 and -1 are marker values in the rows, 34 is a gap between the panel controls 33 and 35,
    // and 5012 is a command id where a type id is wanted.
    for (int32_t type : {0, 4, 9, 34, 500, 501, 520, -1, 5012, 100000})
        EXPECT_FALSE(IsCatalogueModuleType(type)) << type;
}

TEST(ModuleCatalogue, TypeNamesOfModules) {
    modtest::Tree tree;
    struct Case {
        int type;
        const char* name;
    };
    const Case cases[] = {
        {MT_Instrument, "Instrument"},
        {MT_Constant, "Constant"},
        {MT_Adder, "Add"},
        {MT_Multiply, "Multiply"},
        {MT_Invert, "Invert"},
        {MT_Reciprocal, "Reciprocal, 1/x"},
        {MT_Divide, "Divide x/y"},
        {MT_Subtract, "Subtract"},
        {MT_MultAdd, "Multiply-Add"},
        {MT_AudioVoiceCombiner, "Audio Voice Combiner"},
        {MT_EventVoiceCombiner, "Event Voice Combiner"},
        {MT_VoiceSpreader, "Voice Spreader"},
    };
    for (const Case& c : cases) {
        // An instrument added below the top module is not the ensemble's root, so it must read
        // "Instrument"; the top module itself is checked after the loop.
        TSModul* module = tree.Add(tree.top.get(), c.type);
        EXPECT_EQ(Text(ModuleTypeName(*module)), c.name) << c.type;
    }
    EXPECT_EQ(Text(ModuleTypeName(*tree.top)), "Ensemble");
    TSModul* macro = tree.Add(tree.top.get(), MT_Macro);
    // Macro and noise have no row of their own in the name table, so the expected text is read
    // from the static data they fall back to.
    EXPECT_EQ(Text(ModuleTypeName(*macro)), GetModDat(MT_Macro)->name);
    TSModul* noise = tree.Add(tree.top.get(), MT_Noise);
    EXPECT_EQ(Text(ModuleTypeName(*noise)), GetModDat(MT_Noise)->name);
}

} // namespace cataloguetest
