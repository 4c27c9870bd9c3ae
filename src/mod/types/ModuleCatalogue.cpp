/*
 * Two constant row tables describe the insert menu as a flat list, and CatalogueEntries turns such
 * a list into nested MenuEntry values with command ids. The builders put the panel controls and
 * the module groups under one submenu and append the two library submenus after it. The same
 * tables answer, through ForEachModuleEntry, how many modules are offered and whether a type is
 * among them, so menu and lookup cannot drift apart. A popup counter passed by reference runs
 * through the builders, which makes the order of their calls part of the result. ModuleTypeName
 * stands apart: it names a module from its type and does not read the menu rows.
 */
#include "ModuleCatalogue.h"

#include "LibraryMenus.h"
#include "ModuleTypeTable.h"
#include "TSModul.h"

#include <algorithm>
#include <string>

namespace {

// One row of the catalogue: a module type with its text, a separator, or the start or the end of
// a submenu (titled with the text).
struct CatalogueRow {
    int16_t type;
    // Read for modules and submenu starts only; CatalogueEntries does not look at it on separator
    // and end rows.
    const char* text;
};
// The markers share the field with the type ids, so a module's type must be above zero:
// ForEachModuleEntry skips every row that is not.
constexpr int16_t kSep = 0;
constexpr int16_t kOpen = -1;
// Each kOpen row needs its own kClose further down. A missing one would nest the following groups
// inside the unfinished submenu; an extra one would pop the top level, and the next row would call
// back() on an empty vector.
constexpr int16_t kClose = -2;

// clang-format off
constexpr CatalogueRow kPanelControls[] = {
    {20, "Fader"}, {21, "Knob"}, {22, "Button"}, {23, "List"}, {kSep, ""},
    {24, "Switch"}, {kSep, ""},
    {25, "XY"}, {26, "Scope"}, {kSep, ""},
    {27, "Lamp"}, {28, "Level Lamp"}, {29, "RGB Lamp"}, {30, "Meter"}, {31, "Level Meter"}, {kSep, ""},
    {32, "Picture"}, {33, "Multi Picture"}, {35, "Text"}, {36, "Multi Text"}, {kSep, ""},
    {12, "Receive"},
};
// clang-format on

// The "Insert Module" menu after "Panel" and its separator.
// clang-format off
constexpr CatalogueRow kModuleGroups[] = {
    {kOpen, "MIDI In"},
    {50, "Note Pitch"}, {51, "Pitchbend"}, {kSep, ""},
    {52, "Gate"}, {53, "Single Trig. Gate"}, {54, "Sel. Note Gate"}, {kSep, ""},
    {55, "On Velocity"}, {56, "Off Velocity"}, {kSep, ""},
    {57, "Controller"}, {kSep, ""},
    {58, "Ch. Aftertouch"}, {59, "Poly Aftertouch"}, {60, "Sel. Poly AT"}, {kSep, ""},
    {61, "Program Change"}, {kSep, ""},
    {62, "Start/Stop"}, {63, "1/96 Clock"}, {240, "Sync Clock"}, {64, "Song Position"},
    {kClose, ""},
    {kOpen, "MIDI Out"},
    {80, "Note Pitch/Gate"}, {81, "Pitchbend"}, {kSep, ""},
    {82, "Controller"}, {kSep, ""},
    {83, "Ch. Aftertouch"}, {84, "Poly Aftertouch"}, {85, "Sel. Poly AT"}, {kSep, ""},
    {86, "Program Change"}, {kSep, ""},
    {87, "Start/Stop"}, {88, "1/96 Clock"}, {89, "Song Position"},
    {kClose, ""},
    {kSep, ""},
    {kOpen, "Math"},
    {100, "Constant"}, {kSep, ""},
    {110, "Add"}, {115, "Subtract"}, {112, "Invert, -x"}, {111, "Multiply"}, {116, "Mult/Add, a*b+c"},
    {kSep, ""},
    {113, "Reciprocal, 1/x"}, {114, "Divide, x/y"}, {121, "Modulo, x%y"}, {kSep, ""},
    {122, "Rectify, |x|"}, {123, "Rectify/Sign"}, {124, "Compare"}, {125, "Compare/Equal"}, {134, "Quantize"},
    {kSep, ""},
    {118, "Expon. (A)"}, {117, "Expon. (F)"}, {119, "Log. (A)"}, {120, "Log. (F)"}, {126, "Power, x^y"},
    {kSep, ""},
    {127, "Square Root"}, {128, "1 / Square Root"}, {kSep, ""},
    {129, "Sine"}, {130, "Sine/Cosine"}, {131, "ArcSin"}, {132, "ArcCos"}, {133, "ArcTan"},
    {kClose, ""},
    {kOpen, "Signal Path"},
    {154, "Selector/Scanner"}, {162, "Relay 1, 2"}, {158, "Crossfade"}, {kSep, ""},
    {155, "Distributor/Panner"}, {159, "Stereo Pan"}, {kSep, ""},
    {156, "Amp/Mixer"}, {157, "Stereo Amp/Mixer"},
    {kClose, ""},
    {kOpen, "Oscillator"},
    {170, "Sawtooth"}, {171, "Saw FM"}, {172, "Saw Sync"}, {173, "Saw Pulse"}, {174, "Bi-Saw"}, {kSep, ""},
    {175, "Triangle"}, {176, "Tri FM"}, {177, "Tri Sync"}, {kSep, ""},
    {178, "Tri/Par Symm"}, {kSep, ""},
    {179, "Parabol"}, {180, "Par FM"}, {181, "Par Sync"}, {182, "Par PWM"}, {kSep, ""},
    {183, "Sine"}, {184, "Sine FM"}, {185, "Sine Sync"}, {186, "Multi-Sine"}, {kSep, ""},
    {187, "Pulse"}, {188, "Pulse FM"}, {189, "Pulse Sync"}, {190, "Pulse 1-ramp"}, {191, "Pulse 2-ramp"},
    {192, "Bi-Pulse"}, {kSep, ""},
    {193, "Impulse"}, {194, "Impulse FM"}, {195, "Impulse Sync"}, {kSep, ""},
    {kOpen, "Multistep"},
    {196, "4-Step"}, {197, "4-Ramp"}, {198, "5-Step"}, {199, "5-Ramp"}, {200, "6-Step"}, {201, "6-Ramp"},
    {202, "8-Step"}, {203, "8-Ramp"},
    {kClose, ""},
    {kSep, ""},
    {207, "Ramp"}, {241, "Clock Oscillator"}, {kSep, ""},
    {204, "Noise"}, {205, "Random"}, {206, "Geiger"},
    {kClose, ""},
    {kOpen, "Sampler"},
    {220, "Sampler"}, {221, "Sampler FM"}, {222, "Sampler Loop"}, {kSep, ""},
    {223, "Grain Resynth"}, {224, "Grain Pitchformer"}, {225, "Grain Cloud"}, {kSep, ""},
    {226, "Beat Loop"}, {kSep, ""},
    {227, "Sample Lookup"},
    {kClose, ""},
    {kOpen, "Sequencer"},
    {242, "6-Step"}, {243, "8-Step"}, {244, "12-Step"}, {245, "16-Step"}, {kSep, ""},
    {246, "Multiplex 16"},
    {kClose, ""},
    {kOpen, "LFO, Envelope"},
    {260, "LFO"}, {261, "Slow Random"}, {kSep, ""},
    {262, "H"}, {263, "HR"}, {kSep, ""},
    {264, "D"}, {265, "DR"}, {266, "DSR"}, {267, "DBDR"}, {268, "DBDSR"}, {kSep, ""},
    {269, "AD"}, {270, "AR"}, {271, "ADR"}, {272, "ADSR"}, {273, "ADBDR"}, {274, "ADBDSR"}, {kSep, ""},
    {275, "AHDSR"}, {276, "AHDBDR"}, {kSep, ""},
    {277, "4-Ramp"}, {278, "5-Ramp"}, {279, "6-Ramp"},
    {kClose, ""},
    {kOpen, "Filter"},
    {300, "HP/LP 1-Pole"}, {301, "HP/LP 1-Pole FM"}, {302, "Allpass 1-Pole"}, {kSep, ""},
    {303, "Multi 2-Pole"}, {304, "Multi 2-Pole FM"}, {305, "Multi/Notch 2-Pole"},
    {306, "Multi/Notch 2-Pole FM"}, {kSep, ""},
    {307, "Multi/LP 4-Pole"}, {308, "Multi/LP 4-Pole FM"}, {309, "Multi/HP 4-Pole"},
    {310, "Multi/HP 4-Pole FM"}, {kSep, ""},
    {311, "Lyndrel-7"}, {312, "Ladder"}, {313, "Ladder FM"}, {kSep, ""},
    {314, "Peak EQ"}, {315, "Peak EQ FM"}, {kSep, ""},
    {316, "High Shelf EQ"}, {317, "High Shelf EQ FM"}, {318, "Low Shelf EQ"}, {319, "Low Shelf EQ FM"},
    {kSep, ""},
    {320, "Differentiator"}, {321, "Integrator"},
    {kClose, ""},
    {kOpen, "Delay"},
    {340, "Single Delay"}, {341, "Multi-Tap Delay"}, {kSep, ""},
    {342, "Diffuser Delay"}, {kSep, ""},
    {343, "Grain Delay"}, {344, "Grain Cloud Delay"}, {kSep, ""},
    {345, "Unit Delay"},
    {kClose, ""},
    {kOpen, "Audio Modifier"},
    {360, "Saturator"}, {361, "Saturator 2"}, {362, "Clipper"}, {363, "Mod. Clipper"},
    {364, "Mirror 1 Level"}, {365, "Mirror 2 Levels"}, {366, "Chopper"}, {kSep, ""},
    {367, "Shaper 1 BP"}, {368, "Shaper 2 BP"}, {369, "Shaper 3 BP"}, {370, "Shaper Parabolic"},
    {371, "Shaper Cubic"}, {kSep, ""},
    {372, "Slew Limiter"}, {373, "Peak Detector"}, {374, "Sample + Hold"}, {376, "Frequency Divider"},
    {kSep, ""},
    {208, "Audio Table"},
    {kClose, ""},
    {kOpen, "Event Processing"},
    {400, "Accumulator"}, {401, "Counter"}, {402, "Randomizer"}, {404, "Frequency Divider"}, {kSep, ""},
    {405, "Ctrl. Shaper 1 BP"}, {406, "Ctrl. Shaper 2 BP"}, {407, "Ctrl. Shaper 3 BP"}, {kSep, ""},
    {408, "Logic AND"}, {409, "Logic OR"}, {410, "Logic EXOR"}, {411, "Logic NOT"}, {kSep, ""},
    {412, "Order"}, {413, "Iteration"}, {414, "Separator"}, {415, "Value"}, {417, "Merge"},
    {418, "Step Filter"}, {kSep, ""},
    {160, "Router M->1"}, {163, "Router 1, 2"}, {161, "Router 1->M"}, {kSep, ""},
    {419, "Timer"}, {420, "Hold"}, {kSep, ""},
    {421, "Event Table"},
    {kClose, ""},
    {kSep, ""},
    {kOpen, "Auxiliary"},
    {440, "Tapedeck 1-Ch"}, {441, "Tapedeck 2-Ch"}, {kSep, ""},
    {442, "Audio Voice Combiner"}, {443, "Event V.C. All"}, {444, "Event V.C. Max"}, {445, "Event V.C. Min"},
    {kSep, ""},
    {446, "A to E"}, {447, "A to E (Trig)"}, {448, "A to E (Perm)"}, {449, "A to Gate"}, {kSep, ""},
    {450, "To Voice"}, {451, "From Voice"}, {kSep, ""},
    {452, "Audio Smoother"}, {453, "Event Smoother"}, {kSep, ""},
    {454, "Master Tune/Level"}, {455, "Tempo Info"}, {456, "Voice Info"}, {457, "Tuning"},
    {458, "System Info"}, {459, "Note Range"}, {460, "Midi Channel"}, {461, "Snapshot"}, {kSep, ""},
    {462, "Set Random"}, {463, "Unison Spread"}, {464, "Snap Value"},
    {kClose, ""},
    {kOpen, "Terminal"},
    {5, "In Port"}, {6, "Out Port"}, {kSep, ""},
    {11, "Send"}, {12, "Receive"}, {kSep, ""},
    {13, "OSC Send"}, {14, "OSC Receive"},
    {kClose, ""},
};
// clang-format on

// The rows as menu entries: a submenu opened by a row takes the next popup id and holds the rows
// up to its end.
template <std::size_t N>
std::vector<MenuEntry> CatalogueEntries(const CatalogueRow (&rows)[N], int32_t& popupId) {
    std::vector<MenuEntry> top;
    // A stack of the lists being filled, innermost last. The pointers stay valid because a list
    // grows only while it is the innermost one: its parent gets no further push_back, and so no
    // reallocation, until the child has been popped.
    std::vector<std::vector<MenuEntry>*> open{&top};
    for (const CatalogueRow& row : rows) {
        MenuEntry entry;
        // An end row adds nothing to the menu; it only makes the enclosing list the target again.
        if (row.type == kClose) {
            open.pop_back();
            continue;
        }
        if (row.type == kSep) {
            entry.kind = MenuEntry::kSeparator;
        } else if (row.type == kOpen) {
            entry.kind = MenuEntry::kSubMenu;
            entry.text = row.text;
            // The number is not written into the entry, only the counter moves. Ids therefore
            // follow the order of the kOpen rows, a nested submenu coming before the next sibling:
            // Oscillator, Multistep, Sampler.
            ++popupId;
        } else {
            entry.text = row.text;
            // For example, the row {345, "Unit Delay"} gives 5000 + 345 = 5345.
            entry.id = kInsertModuleCommandBase + row.type;
        }
        open.back()->push_back(std::move(entry));
        // Must follow the push_back, since it needs the address of the entry's list inside its
        // parent and not that of the local entry, which has been moved from.
        if (row.type == kOpen) open.push_back(&open.back()->back().items);
    }
    return top;
}

// Calls visit(type) for every module entry of the "Insert Module" menu.
template <class Visit> void ForEachModuleEntry(Visit visit) {
    // The test on zero drops separators and submenu markers. A type listed in both tables is
    // visited twice: 12 stands among the panel controls and again under "Terminal".
    for (const CatalogueRow& row : kPanelControls)
        if (row.type > 0) visit(row.type);
    for (const CatalogueRow& row : kModuleGroups)
        if (row.type > 0) visit(row.type);
}

// The display names that differ from the type's default module name.
struct TypeNameRow {
    int32_t type;
    const char* name;
};
// These names are independent of the menu texts: the menu row for a type may read "Mult/Add,
// a*b+c" while its module is shown as "Multiply-Add". A change in one table does not reach the
// other.
constexpr TypeNameRow kTypeNames[] = {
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

} // namespace

std::vector<MenuEntry> PanelControlEntries() {
    // The panel table has no kOpen row, so this counter stays at 0 and can be thrown away. A
    // submenu added to that table would need the caller's counter instead.
    int32_t noPopups = 0;
    return CatalogueEntries(kPanelControls, noPopups);
}

MenuEntry BuildPanelControlMenu(int32_t& popupId) {
    MenuEntry panel;
    panel.kind = MenuEntry::kSubMenu;
    panel.text = "Panel";
    // Counted here because "Panel" is built by hand and has no kOpen row for CatalogueEntries to
    // count.
    ++popupId;
    panel.items = PanelControlEntries();
    return panel;
}

// Starting from popupId 100, "Insert Module" takes 101, "Panel" 102, "MIDI In" 103 and so on to
// "Terminal" at 117, before the library submenus. Reordering the calls below would shift these
// numbers.
void BuildInsertModuleMenu(std::vector<MenuEntry>& menu, int32_t& popupId) {
    MenuEntry modules;
    modules.kind = MenuEntry::kSubMenu;
    modules.text = "Insert Module";
    ++popupId;
    modules.items.push_back(BuildPanelControlMenu(popupId));
    // The separator between "Panel" and the groups is in neither table, so it is added by hand.
    modules.items.push_back(MenuEntry{MenuEntry::kSeparator, "", 0, 0, {}});
    // The returned vector is a temporary that lives until the loop ends, so its entries can be
    // moved out instead of copying whole submenus.
    for (MenuEntry& group : CatalogueEntries(kModuleGroups, popupId))
        modules.items.push_back(std::move(group));
    menu.push_back(std::move(modules));
    // The first call yields "Insert Macro", the second "Insert Instrument"; the flag tells them
    // apart, and both take the counter on from where the groups left it.
    menu.push_back(InsertFileSubMenu(false, popupId));
    menu.push_back(InsertFileSubMenu(true, popupId));
}

std::vector<MenuEntry> InsertModuleMenuEntries(int32_t& popupId) {
    std::vector<MenuEntry> menus;
    BuildInsertModuleMenu(menus, popupId);
    return menus;
}

// Walks the tables and not a built menu, so no popup counter is needed and the library submenus do
// not count.
int CatalogueModuleEntryCount() {
    int count = 0;
    ForEachModuleEntry([&](int32_t) { ++count; });
    return count;
}

// Takes a bare type id, not a command id: 12 is found, 5012 is not. The marker values 0, -1 and -2
// are not found either, because the walk passes over them. The walk has no early exit, so a hit is
// kept by or-ing it with the later comparisons.
bool IsCatalogueModuleType(int32_t typeId) {
    bool found = false;
    ForEachModuleEntry([&](int32_t type) { found = found || type == typeId; });
    return found;
}

// Three sources are tried in turn: the instrument case, the table of own names, then the type's
// static data.
TStr ModuleTypeName(const TSModul& module) {
    // Comes first because one type has two names here, and only the module itself can tell which
    // applies.
    if (module.mType == MT_Instrument) return TStr(module.IsEnsembleRoot() ? "Ensemble" : "Instrument");
    for (const TypeNameRow& row : kTypeNames)
        if (row.type == module.mType) return TStr(row.name);
    // Without static data, or with data that has no name, the result is an empty text and not an
    // error.
    const TModDat* data = module.GetModDat();
    return TStr(data != nullptr && data->name != nullptr ? data->name : "");
}
