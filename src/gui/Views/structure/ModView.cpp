/*
 * Shows one module as a box in a structure window and runs that box's menu and commands. Constant
 * tables searched by module type give its size, label strip, lamp, icon and menu flags. Layout
 * combines a table row with the number of port rows and stores the result in members that Draw and
 * HitTest read later, so it has to run again when the port boxes change. OnMoved passes the box's
 * rectangle to the wires and to the module's view data. A timer refresh stores the module's place
 * in the engine's process list, and ComputeLabel chooses from it, the load or the name. The lamp
 * pictures are shared between boxes and stay absent until CreateSharedResources has loaded them.
 */
#include "ModView.h"

#include "AudioProcessingLink.h"
#include "CtrlData.h"
#include "ColourCells.h"
#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "GIOPModuleDefinition.h"
#include "IDrawContext.h"
#include "ModuleTreeStream.h"
#include "ModuleTypeTable.h"
#include "PanelFonts.h"
#include "PanelPicture.h"
#include "PopupMenu_KGL.h"
#include "SampleFileCommands.h"
#include "StructViewBase.h"
#include "SwitchCommands.h"
#include "TEnsemble.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "TessornKGLControlContainer.h"
#include "UndoManager.h"
#include "ViewGeometry.h"
#include "Wire.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>

namespace {

using Height = ModView::Height;
using Lamp = ModView::Lamp;

// The application palette's colours of the order and load labels.
constexpr uint32_t kPaletteBlue = 0xFF0000FF;
// Fill of the order label while the module is not selected; kPaletteBlue replaces it when it is.
constexpr uint32_t kPaletteNavy = 0xFF000080;
// Line of the load label, and also its fill while the module is selected.
constexpr uint32_t kPaletteGrey = 0xFF808080;
constexpr uint32_t kPaletteBlack = 0xFF000000;
// The order label's line.
constexpr uint32_t kOrderLine = 0xFFC17878;
// The smallest load a label shows.
constexpr float kLeastShownLoad = 0.05f;
// A structure picture is drawn into a cell of this side.
constexpr int32_t kPictureCell = 32;
// The Audio In's lamp asks this many input channels.
constexpr int32_t kAudioInChannels = 16;

// Ties a group of types to one layout. An initializer_list does not own its elements; they stay
// valid here because the rows are aggregates at namespace scope, so the backing arrays live as
// long as the table. An entry built inside a function and returned from it would dangle.
struct LayoutEntry {
    std::initializer_list<int32_t> types;
    ModView::LayoutRow row;
};

// Stands in the rows whose strip is derived from the box height. GeometryOf does not read the
// row's strip when bottomStrip is set.
constexpr TArea kNoStrip;

// One row per group of types; the last row serves every other type.
const LayoutEntry kLayoutRows[] = {
    {{MT_AudioIn, MT_AudioOut}, {72, Height::Ports, 0, true, kNoStrip, Lamp::BottomRight, {}}},
    {{MT_Spread}, {88, Height::Fixed, 16, false, TArea(28, 1, 78, 15), Lamp::AtRowPoint, TPoint(12, 3)}},
    {{MT_SetRandom}, {88, Height::Fixed, 16, false, TArea(9, 1, 69, 15), Lamp::TopRight, {}}},
    {{MT_StpFlt}, {48, Height::Fixed, 56, true, kNoStrip, Lamp::BottomRight, {}}},
    {{MT_ExpF, MT_ExpA, MT_LogA, MT_LogF}, {48, Height::Fixed, 40, true, kNoStrip, Lamp::BottomRight, {}}},
    {{MT_MultAdd}, {32, Height::Fixed, 64, true, kNoStrip, Lamp::BottomRight, {}}},
    {{MT_Divide, MT_Subtract}, {32, Height::Fixed, 48, true, kNoStrip, Lamp::BottomRight, {}}},
    {{MT_Invert, MT_Reciprocal, MT_UnitDelay, MT_AudioVoiceCombiner, MT_EventVoiceCombiner, MT_AToE,
      MT_AudioSmoother, MT_EventSmoother, MT_VoiceSpreader},
     {32, Height::Fixed, 40, true, kNoStrip, Lamp::BottomRight, {}}},
    {{MT_Adder, MT_Multiply, MT_Merge}, {32, Height::PortsSmall, 0, true, kNoStrip, Lamp::BottomRight, {}}},
    {{MT_Constant}, {60, Height::Fixed, 16, false, TArea(1, 1, 50, 15), Lamp::None, {}}},
    {{MT_NotePitch, MT_PitchBend, MT_Gate, MT_STGate, MT_SelGate, MT_OnVel, MT_OffVel, MT_Controller,
      MT_ChanAT, MT_PolyAT, MT_SelPolyAT, MT_ProgCh, MT_Clock96, MT_SyncClock, MT_TempoInfo},
     {88, Height::Fixed, 16, false, TArea(28, 1, 78, 15), Lamp::TopLeft, {}}},
    {{MT_Picture, MT_Text}, {64, Height::Fixed, 16, false, TArea(6, 1, 56, 15), Lamp::None, {}}},
    {{MT_Lamp, MT_LampLevel, MT_Meter, MT_MeterLevel, MT_MultiText, MT_PitchbendOut, MT_ControllerOut,
      MT_ChanATOut, MT_SelPolyATOut, MT_ProgChOut, MT_ClockOut},
     {88, Height::Fixed, 16, false, TArea(9, 1, 59, 15), Lamp::TopRight, {}}},
    {{MT_Switch}, {72, Height::Ports, 0, true, kNoStrip, Lamp::None, {}}},
    {{MT_Fader, MT_Button, MT_List}, {72, Height::Fixed, 16, false, TArea(12, 1, 62, 15), Lamp::None, {}}},
    {{MT_Receive}, {48, Height::Fixed, 16, false, TArea(1, 1, 38, 15), Lamp::None, {}}},
    {{MT_Send}, {48, Height::Fixed, 16, false, TArea(9, 1, 47, 15), Lamp::None, {}}},
    {{MT_Out}, {32, Height::Fixed, 16, false, TArea(9, 1, 31, 15), Lamp::None, {}}},
    {{MT_In}, {32, Height::Fixed, 16, false, TArea(1, 1, 22, 15), Lamp::None, {}}},
    {{}, {88, Height::Ports, 0, true, kNoStrip, Lamp::BottomRight, {}}},
};

// Where the icon goes: at a fixed point, or at x and h/2 + dy for a box h high.
struct IconEntry {
    std::initializer_list<int32_t> types;
    int32_t resource; // 0: the type's own picture
    // With followsHeight set, y is an offset from half the box height: MT_Switch has -15, so a box
    // 56 high puts its icon at y = 28 - 15 = 13.
    TPoint position;
    bool followsHeight;
};

// The position counts even for a row whose resource is 0, because Draw centres a module's
// structure picture in the cell that starts there. The row with the empty list must stay last, as
// RowOf uses it for the types not listed.
const IconEntry kIconRows[] = {
    {{MT_PitchbendOut, MT_ControllerOut, MT_ChanATOut, MT_SelPolyATOut, MT_ProgChOut, MT_ClockOut},
     ModView::kIconMidi,
     TPoint(62, 1),
     false},
    {{MT_NotePitch, MT_PitchBend, MT_Gate, MT_STGate, MT_SelGate, MT_OnVel, MT_OffVel, MT_Controller,
      MT_ChanAT, MT_PolyAT, MT_SelPolyAT, MT_ProgCh, MT_Clock96, MT_SyncClock},
     ModView::kIconMidi,
     TPoint(15, 1),
     false},
    {{MT_MultiText}, ModView::kIconText, TPoint(63, 1), false},
    {{MT_Meter, MT_MeterLevel}, ModView::kIconMeter, TPoint(63, 1), false},
    {{MT_Lamp, MT_LampLevel}, ModView::kIconLamp, TPoint(63, 1), false},
    {{MT_Switch}, 0, TPoint(44, -15), true},
    {{MT_List}, ModView::kIconList, TPoint(1, 1), false},
    {{MT_Button}, ModView::kIconButton, TPoint(1, 1), false},
    {{MT_Fader}, ModView::kIconFader, TPoint(1, 1), false},
    {{MT_AudioIn}, 0, TPoint(12, -23), true},
    {{}, 0, TPoint(28, -23), true},
};

// The menu-flag words of groups of types, unprotected and protected.
struct MenuEntry {
    // A type belongs in one row; if it were listed twice, the earlier row would win.
    std::initializer_list<int32_t> types;
    int32_t open;
    // In this table the locked word is a subset of the open one, and no locked word contains
    // kEdit.
    int32_t locked;
};

constexpr int32_t kMono = ModView::kMenuMono;
constexpr int32_t kMute = ModView::kMenuMute;
constexpr int32_t kSolo = ModView::kMenuSolo;
constexpr int32_t kSave = ModView::kMenuSaveAs;
constexpr int32_t kStructure = ModView::kMenuStructure;
constexpr int32_t kPanel = ModView::kMenuPanel;
constexpr int32_t kProps = ModView::kMenuProperties;
constexpr int32_t kRenumber = ModView::kMenuRenumber;
constexpr int32_t kLearn = ModView::kMenuMidiLearn;
constexpr int32_t kEdit = ModView::kMenuEditSet;

// MT_AudioIn and MT_AudioOut lack kEdit even in an unprotected ensemble, which sets them apart
// from the default row at the end.
const MenuEntry kMenuRows[] = {
    {{MT_Macro},
     kMono | kMute | kSave | kStructure | kPanel | kProps | kEdit,
     kSave | kStructure | kPanel | kProps},
    {{MT_Instrument},
     kMute | kSolo | kSave | kStructure | kPanel | kProps | kEdit,
     kMute | kSolo | kSave | kStructure | kPanel | kProps},
    {{MT_In,
      MT_Out,
      MT_Send,
      MT_PitchBend,
      MT_STGate,
      MT_SelGate,
      MT_Controller,
      MT_ChanAT,
      MT_SelPolyAT,
      MT_StartStop,
      MT_Clock96,
      MT_SongPosition,
      MT_PitchbendOut,
      MT_ControllerOut,
      MT_ChanATOut,
      MT_SelPolyATOut,
      MT_ProgChOut,
      MT_ClockOut,
      MT_SyncClock,
      MT_AudioVoiceCombiner,
      MT_EventVoiceCombiner,
      MT_SelectMax,
      MT_SelectMin,
      MT_ToVoice,
      MT_FromVoice,
      MT_Master,
      MT_TempoInfo,
      MT_Tuning,
      MT_SystemInfo,
      MT_NoteRange,
      MT_MidiChannel},
     kMute | kProps | kEdit,
     kProps},
    {{MT_Receive, MT_Scope, MT_Lamp, MT_LampLevel, MT_RGBLamp, MT_Meter, MT_MeterLevel, MT_MultiPicture,
      MT_MultiText, MT_Tapedeck1Ch, MT_Tapedeck2Ch, MT_Snapshot},
     kMute | kPanel | kProps | kEdit,
     kPanel | kProps},
    {{MT_Fader, MT_Button, MT_List, MT_Switch}, kLearn | kPanel | kProps | kEdit, kLearn | kPanel | kProps},
    {{MT_XY}, kMono | kMute | kLearn | kPanel | kProps | kEdit, kLearn | kPanel | kProps},
    {{MT_Picture, MT_Text}, kPanel | kProps | kEdit, kPanel | kProps},
    {{MT_Constant}, kProps | kEdit, kProps},
    {{MT_Selector, MT_Distributor, MT_Crossfade, MT_RouterMTo1, MT_Router1ToM},
     kMono | kMute | kRenumber | kProps | kEdit,
     kProps},
    {{MT_Sampler, MT_SamplerFM, MT_SamplerLoop, MT_Resynth, MT_PitchFormer, MT_GrainCloud, MT_BeatLoop,
      MT_Lookup},
     kMono | kMute | kPanel | kProps | kEdit,
     kPanel | kProps},
    {{MT_AudioIn, MT_AudioOut}, kMute | kProps, kProps},
    {{}, kMono | kMute | kProps | kEdit, kProps},
};

// Scans the rows in order and returns the first that lists the type. N comes from the array
// itself, so the fallback index is valid for a table of any length. The reference points into a
// static table and may be kept.
template <class Entry, size_t N> const Entry& RowOf(const Entry (&rows)[N], int32_t type) {
    for (const Entry& entry : rows) {
        for (const int32_t listed : entry.types)
            if (listed == type) return entry;
    }
    // The fallback is chosen by its position, not by its empty list: a row appended after it would
    // become the new default and the old one could no longer be reached.
    return rows[N - 1];
}

bool IsOneOf(int32_t type, std::initializer_list<int32_t> types) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// The type's own picture in the type rows; the rows carry none, so such types draw no icon.
int32_t TypePictureOf(int32_t /*type*/) {
    return 0;
}

// An unknown id yields the first font, so callers get a usable reference without a check.
IFnt& FontOf(int32_t id) {
    for (int n = 0; n < IFnt::kCount; ++n) {
        if (IFnt::kIds[static_cast<size_t>(n)] == id) return IFnt::At(n);
    }
    return IFnt::At(0);
}

// Passes the text with its explicit length. The width is 0 when the font has no loaded object, and
// Draw then starts the second label's area at the first label's own x.
int32_t TextWidthOf(int32_t fontId, const TStr& text) {
    const auto* font = FontOf(fontId).get();
    return font != nullptr
               ? font->getTextWidth(std::string_view(text.GetText(), text.GetLength()), UINT32_MAX)
               : 0;
}

// Null when the module has no ensemble or when the ensemble's observer is of another class, so
// callers test the result before they use it.
TTessorn* ControllerOfModule(const TSModul& module) {
    TEnsemble* ensemble = EnsembleOf(module);
    return ensemble != nullptr ? dynamic_cast<TTessorn*>(ObserverOf(*ensemble)) : nullptr;
}

IAudioProcessing* EngineOf(const TSModul& module) {
    return GetAudioProcessing(EnsembleOf(module));
}

// snprintf cuts what does not fit. The longest text made here, "Cnt: " with an eleven-character
// number, needs 17 of the 32 bytes including the terminator.
TStr Format(const char* format, int32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return TStr(text);
}

// The largest finite float has 39 digits before the point; with ".0", " (abs)" and the terminator
// it fills exactly 48 bytes. A longer relative value is cut instead of running over.
TStr FormatLoad(const char* format, double value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return TStr(text);
}

// Whether one more block fits a side: the block plus the present ports within 40, and fewer
// blocks than the side's maximum.
bool SideHasRoom(int32_t ports, int32_t first, int32_t size, int32_t maxBlocks) {
    // A side with block size 0 has nothing to grow by. Leaving here also keeps a zero size out of
    // BlockCount.
    if (size <= 0) return false;
    // The sum is made in 64 bits so that it cannot overflow. With 38 ports and blocks of 4 the
    // result is 42, over the limit of 40, and the side counts as full even if its block maximum is
    // not reached.
    if (int64_t{size} + ports > GIOPModuleDefinition::kMaxGrowingPorts) return false;
    return GIOPModuleDefinition::BlockCount(ports, first, size) < maxBlocks;
}

// Slot i holds the picture for kLampIds[i], so the two arrays must keep the same length and order.
// A slot is null before loading, after release or when its resource could not be loaded.
std::array<std::unique_ptr<IBmp>, 4> gLamps;

} // namespace

// --- Tables ---

const ModView::LayoutRow& ModView::LayoutOf(int32_t type) {
    return RowOf(kLayoutRows, type).row;
}

// Depends on its arguments and the table alone, so it can be asked without a box. For a type of
// the default row with 3 port rows it gives a box of 88 by 72, the strip (1, 59, 87, 71) and the
// lamp at (76, 60).
ModView::Geometry ModView::GeometryOf(int32_t type, int32_t portRows) {
    const LayoutRow& row = LayoutOf(type);
    // Negative counts become 0 and large ones stop at kMaxPorts, which bounds the height before it
    // is narrowed back to 32 bits.
    const int64_t n = std::clamp(portRows, 0, TSModul::kMaxPorts);
    Geometry g;
    int64_t h = row.fixedHeight;
    // The minimum of 56 is what two rows need (16 * 2 + 24), so boxes with none, one or two rows
    // are equally high; a third row makes it 72.
    if (row.height == Height::Ports) h = std::max<int64_t>(56, 16 * n + 24);
    // There is no minimum here: two rows give 48, and no rows give 16.
    if (row.height == Height::PortsSmall) h = 16 * n + 16;
    g.size = TPoint(row.width, static_cast<int32_t>(h));
    const int32_t w = g.size.x;
    const int32_t height = g.size.y;
    // A bottom strip is 12 high and stays one pixel inside the box edges. Draw relies on its top
    // being h - 13: the label line then falls at h - 14 and the dark line at h - 15.
    g.strip = row.bottomStrip ? TArea(1, height - 13, w - 1, height - 1) : row.strip;
    // For Lamp::None the switch leaves g.lamp as it was initialised, so the position has a meaning
    // only when this flag is true. LampResource checks the flag before it names a lamp.
    g.hasLamp = row.lamp != Lamp::None;
    switch (row.lamp) {
    case Lamp::BottomRight:
        g.lamp = TPoint(w - 12, height - 12);
        break;
    case Lamp::TopRight:
        g.lamp = TPoint(w - 12, 3);
        break;
    case Lamp::TopLeft:
        g.lamp = TPoint(3, 3);
        break;
    case Lamp::AtRowPoint:
        g.lamp = row.lampPoint;
        break;
    case Lamp::None:
        break;
    }
    return g;
}

ModView::Icon ModView::IconOf(int32_t type, int32_t boxHeight, int32_t faderStyle) {
    const IconEntry& row = RowOf(kIconRows, type);
    Icon icon;
    icon.resource = row.resource != 0 ? row.resource : TypePictureOf(type);
    // Style 1 turns the fader picture into a knob; the position stays that of the fader row.
    if (type == MT_Fader && faderStyle == 1) icon.resource = kIconKnob;
    // Half the height is an integer division. In the default row, a box 56 high puts the icon at y
    // = 28 - 23 = 5.
    icon.position = row.followsHeight ? TPoint(row.position.x, boxHeight / 2 + row.position.y) : row.position;
    return icon;
}

// Both the box's own menu and the query installed in StructViewBase come through here, so the two
// agree for the same type and protection state.
int32_t ModView::MenuFlagsOf(int32_t type, bool isProtected) {
    const MenuEntry& row = RowOf(kMenuRows, type);
    return isProtected ? row.locked : row.open;
}

// Turns a flag word into menu lines in the fixed order of the groups, with a separator line
// between groups that have something to show. Flags of kMenuMute and kMenuProperties give "Mute",
// "-", "Properties".
std::vector<ModView::MenuLine> ModView::MenuLinesOf(int32_t type, int32_t flags) {
    // Types other than Instrument and Macro get no text here, which drops the save line below even
    // if its flag is set.
    const char* saveText = type == MT_Instrument ? "Save Instrument As..."
                           : type == MT_Macro    ? "Save Macro As..."
                                                 : nullptr;
    const char* panelText = type == MT_Instrument ? "Panel" : "Show in Panel";
    struct Entry {
        int32_t bit;
        const char* text;
        int32_t id;
    };
    // Built anew on each call because two of the texts depend on the type. The order of the groups
    // and of their entries is the order shown in the menu.
    const std::vector<std::vector<Entry>> groups = {
        {{kMenuMono, "Mono", kCmdMono}, {kMenuMute, "Mute", kCmdMute}, {kMenuSolo, "Solo", kCmdSolo}},
        {{kMenuMidiLearn, "MIDI Learn", kCmdMidiLearn}},
        {{kMenuCut, "Cut", kCmdCut},
         {kMenuCopy, "Copy", kCmdCopy},
         {kMenuDuplicate, "Duplicate", kCmdDuplicate},
         {kMenuDelete, "Delete", kCmdDelete}},
        {{kMenuRenumber, "Renumber Port-Labels", kCmdRenumber}},
        {{kMenuSaveAs, saveText, kCmdSaveStructure}},
        {{kMenuPanel, panelText, kCmdPanel}, {kMenuStructure, "Structure", kCmdStructure}},
        {{kMenuProperties, "Properties", kCmdProperties}},
    };
    std::vector<MenuLine> lines;
    for (const std::vector<Entry>& group : groups) {
        bool added = false;
        for (const Entry& entry : group) {
            if ((flags & entry.bit) == 0 || entry.text == nullptr) continue;
            lines.push_back({entry.text, entry.id});
            added = true;
        }
        // The id -1 marks a separator; ShowContextMenu recognises it by its negative value. A
        // group that added nothing gets none, so two separators cannot follow each other.
        if (added) lines.push_back({"-", -1});
    }
    // Each group that added lines ended with a separator, so the last line is one and is dropped.
    // The test is needed because pop_back on an empty vector is undefined.
    if (!lines.empty()) lines.pop_back();
    return lines;
}

namespace {

// Modules whose two sides grow together: the next block must fit both sides and the block count.
bool SharedBlocksHaveRoom(const TSModul& module, const GIOPModuleDefinition& definition) {
    // A side whose block size is 0 does not grow and sets no port limit; the other side then
    // decides alone. The sums are widened to 64 bits for the same reason as in SideHasRoom.
    const IPBlockDefinition& in = definition.GetInBlock();
    const OPBlockDefinition& out = definition.GetOutBlock();
    const int32_t inputs = InputCountOf(module);
    const int32_t outputs = OutputCountOf(module);
    if (in.Count() > 0 && int64_t{in.Count()} + inputs > GIOPModuleDefinition::kMaxGrowingPorts) return false;
    if (out.Count() > 0 && int64_t{out.Count()} + outputs > GIOPModuleDefinition::kMaxGrowingPorts)
        return false;
    // Both sides hold the same number of blocks, so one side is enough to count them. The inputs
    // serve when they have a block size, otherwise the outputs.
    const int32_t blocks = in.Count() > 0
                               ? GIOPModuleDefinition::BlockCount(inputs, in.GetFirstIndex(), in.Count())
                               : GIOPModuleDefinition::BlockCount(outputs, out.GetFirstIndex(), out.Count());
    return blocks < definition.MaxBlockCount(module);
}

} // namespace

bool ModView::CanGrowInputs(const TSModul& module) {
    const auto* definition = dynamic_cast<const GIOPModuleDefinition*>(module.GetDefinition());
    // The cast also gives null for a missing definition, so a module without growing blocks of
    // this kind answers false here.
    if (definition == nullptr || !module.HasGrowingInputs()) return false;
    const IPBlockDefinition& in = definition->GetInBlock();
    if (definition->HasIndependentBlocks(module))
        return SideHasRoom(InputCountOf(module), in.GetFirstIndex(), in.Count(),
                           definition->MaxInBlocks(module));
    // With shared blocks a full output side stops the inputs too: 10 inputs growing by 1 would
    // fit, but 39 outputs growing by 2 would make 41 and the answer is false.
    return SharedBlocksHaveRoom(module, *definition);
}

// Mirrors CanGrowInputs. When blocks are shared and both sides grow, the two methods give the same
// answer, so the marks at the left and right of the box match.
bool ModView::CanGrowOutputs(const TSModul& module) {
    const auto* definition = dynamic_cast<const GIOPModuleDefinition*>(module.GetDefinition());
    if (definition == nullptr || !module.HasGrowingOutputs()) return false;
    const OPBlockDefinition& out = definition->GetOutBlock();
    if (definition->HasIndependentBlocks(module))
        return SideHasRoom(OutputCountOf(module), out.GetFirstIndex(), out.Count(),
                           definition->MaxOutBlocks(module));
    return SharedBlocksHaveRoom(module, *definition);
}

// --- Life ---

ModView::ModView(TSModul* module)
    : TessornKGLSubFormControl<TessornKGLControlBase>(module), ModViewPorts(*this, *this) {
    setAnchor(kAnchorNormal);
    SetSelectable(true);
    SetNoSnap(true);
    // While there are no port boxes, PortRows counts the module's own ports, so the box has its
    // proper height before CreatePortViews has run.
    Layout();
    if (module != nullptr && module->IsVoiceSpreader()) setEnabled(false);
}

// The box comes from a plain new, so the caller has to hand it on; MakeInWindow gives it to the
// window's box container.
ModView* ModView::Create(TSModul& module) {
    return new ModView(&module);
}

// Builds a complete box in a fixed order: place and layer first, then the container, then port
// boxes and wires, and last the write-back of the rectangle.
ModView* ModView::MakeInWindow(StructureView& window, TSModul& child) {
    // A voice spreader is not shown, so callers must expect null.
    if (child.IsVoiceSpreader()) return nullptr;
    ModView* box = Create(child);
    // The stored corner is taken over before OnMoved runs below, since that call writes the box's
    // current rectangle into the same view data and would otherwise replace the stored place. The
    // stored size is not used; Layout has already set it.
    if (const ModViewData* data = child.GetModViewData()) box->MoveTo(data->mArea.TopLeft());
    // A module can be selected before it has a box, so the raised layer is set here directly,
    // ahead of AddChild.
    if (box->IsSelected()) box->setAnchor(kAnchorRaised);
    window.GetBoxContainer().AddChild(box, true);
    box->CreatePortViews();
    box->CreateWireViews();
    // The view data takes the box's place and size.
    box->OnMoved();
    box->Notify(kRedrawAll);
    return box;
}

// Lets StructViewBase ask for a module's menu flags without needing its box. A module outside an
// ensemble counts as unprotected, as it does in IsEnsembleProtected.
void ModView::InstallMenuFlagsQuery() {
    StructViewBase::SetMenuFlagsQuery([](TSModul& child) {
        const TEnsemble* ensemble = EnsembleOf(child);
        return MenuFlagsOf(ModuleTypeOf(child), ensemble != nullptr && ensemble->IsPanelLocked());
    });
}

// The port boxes go while the box is whole; a box deleted with its window's form leaves no link
// behind in its module's view data.
ModView::~ModView() {
    DeletePortViews();
    if (TSModul* module = GetModule()) {
        ModViewData* data = module->GetModViewData();
        // The link is cleared when it still points to this box. Another box may have registered
        // itself in the meantime, and clearing without the test would cut that one off.
        if (data != nullptr && data->GetView() == this) data->SetView(nullptr);
    }
}

// --- Selection and the properties object ---

void ModView::SetSelected(bool select, bool exclusive) {
    TSModul* module = GetModule();
    if (module == nullptr) return;
    // Deselecting comes before selecting because it covers the whole ensemble, this module
    // included; in the reverse order it would undo the new selection. With select false and
    // exclusive true, nothing stays selected.
    if (exclusive) {
        if (TEnsemble* ensemble = EnsembleOf(*module)) DeselectAllModules(*ensemble);
    }
    // The module's own selection: its box is raised or lowered and its wires follow it.
    if (select)
        module->Select();
    else
        module->Deselect();
}

// The selection is kept by the module and not by the box, so it outlives the box and is already
// right when a new one is made.
bool ModView::IsSelected() const {
    return GetModule() != nullptr && IsModuleSelected(*GetModule());
}

void ModView::SelectForProperties() {
    if (GetModule() == nullptr) return;
    if (TTessorn* controller = ControllerOfModule(*GetModule())) controller->SelectObject(GetModule(), false);
}

bool ModView::GetInfoText(TStr& text, int32_t kind) {
    // The window asks with 1 when the hint starts and with 0 for its refreshes.
    if (kind == 0 || GetModule() == nullptr) return false;
    text = TStr(ModuleInfo(*GetModule()).c_str());
    return true;
}

// Adds to the counter without resetting it, so one counter can be passed from box to box.
// MT_AudioIn and MT_AudioOut are left out.
void ModView::AddToSelectionCount(int32_t& counter) const {
    if (GetModule() == nullptr) return;
    if (!IsOneOf(ModuleTypeOf(*GetModule()), {MT_AudioIn, MT_AudioOut})) ++counter;
}

// Touches the first element alone; a null array is ignored.
void ModView::CountForMenu(int32_t* counts) {
    if (counts != nullptr) AddToSelectionCount(counts[0]);
}

// --- Geometry ---

int32_t ModView::PortRows() const {
    const TSModul* module = GetModule();
    if (module == nullptr) return 0;
    // As soon as one side has a port box, the boxes decide instead of the module's counts, so the
    // height follows what is on screen. The fuller side sets it: 3 input boxes and 1 output box
    // make 3 rows.
    if (GetInPortViewCount() > 0 || GetOutPortViewCount() > 0)
        return std::clamp(std::max(GetInPortViewCount(), GetOutPortViewCount()), 0, TSModul::kMaxPorts);
    return std::clamp(std::max(InputCountOf(*module), OutputCountOf(*module)), 0, TSModul::kMaxPorts);
}

// The box takes its new size first, so the ports' own handling that follows works with the final
// height.
void ModView::PortViewsChanged() {
    Layout();
    ModViewPorts::PortViewsChanged();
}

// Brings the box in line with its type and port rows. The icon is chosen after the resize because
// its position can depend on the height, and the wires follow last because the ports may have
// moved.
void ModView::Layout() {
    // Without a module the type is MT_None, which no row lists, so the default row applies.
    const int32_t type = GetModule() != nullptr ? ModuleTypeOf(*GetModule()) : MT_None;
    const Geometry g = GeometryOf(type, PortRows());
    mStrip = g.strip;
    mHasLamp = g.hasLamp;
    mLampPosition = g.lamp;
    const TPoint size = GetSize();
    // Width and height are set separately and just when they differ, so a layout that changes
    // nothing makes no SetSize call. The size is read again for the second test because the first
    // call may have changed it.
    if (size.x != g.size.x) SetSize(TPoint(g.size.x, size.y));
    if (GetSize().y != g.size.y) SetSize(TPoint(g.size.x, g.size.y));
    ChooseIcon();
    UpdateWireViews();
}

void ModView::ChooseIcon() {
    // Clearing first means that each early return below leaves the box without an icon, with no
    // picture kept from an earlier type or style.
    mpIcon.reset();
    mIconResource = 0;
    const TSModul* module = GetModule();
    if (module == nullptr) return;
    int32_t style = 0;
    // Modules without control data keep style 0. Otherwise the style is the masked part of the
    // flags moved down by 16 bits, and IconOf looks at it for faders.
    if (const ICtrlData* control = ControlDataOf(*module)) {
        if (const CtrlViewData* data = control->GetData(1))
            style = (data->mFlags & CtrlViewData::kStyleMask) >> 16;
    }
    const Icon icon = IconOf(ModuleTypeOf(*module), GetSize().y, style);
    // Set before the test for a resource, because Draw needs the position for a structure picture
    // even when the type has no icon.
    mIconPosition = icon.position;
    if (icon.resource == 0) return;
    auto picture = std::make_unique<IBmp>();
    // A failed load leaves the picture null and mIconResource at 0, so the two stay in step.
    if (!picture->LoadResource(icon.resource)) return;
    mpIcon = std::move(picture);
    mIconResource = icon.resource;
}

// Wires are updated even when the box has no module; the view data needs one. The rectangle stored
// here supplies the corner that MakeInWindow restores later.
void ModView::OnMoved() {
    UpdateWireViews();
    if (GetModule() == nullptr) return;
    if (ModViewData* data = GetModule()->GetModViewData()) data->SetArea(GetRect(), false);
}

void ModView::OnGeometryChanged(bool /*now*/) {
    OnMoved();
}

void ModView::RaiseBox() {
    // The form puts the control among those of its new layer and redraws it there.
    setAnchor(kAnchorRaised);
    invalidate(0);
}

void ModView::LowerBox() {
    setAnchor(kAnchorNormal);
    invalidate(0);
}

// The whole rectangle counts as opaque because Draw fills the body across the updated part before
// it draws anything else.
TArea ModView::GetOpaqueRegion() const {
    return GetRect();
}

bool ModView::HitTest(int32_t code, const TPoint& point, bool relative) const {
    // The whole-control test is left to the base class with the point as given; the tests below
    // work in box coordinates.
    if (code == kHitWhole) return TessornKGLControlBase::HitTest(code, point, relative);
    const TPoint p = relative ? point : ViewGeometry::Difference(point, GetPosition());
    // In this method 0x1 asks for the label strip and 0x10 for the body. Selecting, right press
    // and dragging accept both, so they work anywhere on the box.
    if ((code & (kHitSelect | kHitRightPress | kHitDrag)) != 0) code |= 0x1 | 0x10;
    const TPoint size = GetSize();
    // Left and top belong to the box, right and bottom do not: a box 88 wide takes x from 0 to 87.
    const bool inBox = p.x >= 0 && p.x < size.x && p.y >= 0 && p.y < size.y;
    if ((code & 0x1) != 0 && mStrip.Contains(p)) return true;
    return (code & 0x10) != 0 && inBox;
}

// --- Drawing ---

ModView::Label ModView::ComputeLabel() const {
    // Chooses one of three labels: the processing order while sorting is shown, else the load if
    // it reaches kLeastShownLoad, else the module's name. Draw takes the text, colours, font and
    // offset from the result.
    Label label;
    const TSModul* module = GetModule();
    if (module == nullptr) return label;
    const int32_t type = ModuleTypeOf(*module);
    const bool selected = IsModuleSelected(*module);
    label.offset = TPoint(5, 3);
    // These narrower offsets serve the load and name labels; the order label replaces the offset
    // further down.
    if (type == MT_Reciprocal) label.offset.x = 1;
    if (type == MT_AToE) label.offset.x = 2;
    if (type == MT_StpFlt) label.offset.x = 4;
    const TTessorn* controller = ControllerOfModule(*module);
    const bool sorting = controller != nullptr && controller->IsShowSortingOn();
    const float load = ProcessingLoadOf(*module);
    // MT_AudioOut passes without a position of its own because it shows the length of the list
    // instead.
    if (sorting && (mOrderFirst >= 0 || type == MT_AudioOut)) {
        // A unit delay is found twice in the process list. The result of the second search goes on
        // the left and that of the first on the right, both counted from 1: positions 11 and 3
        // show as "4" and "12".
        if (type == MT_UnitDelay) {
            label.text = Format("%d", mOrderSecond + 1);
            label.second = Format("%d", mOrderFirst + 1);
            label.font = kOrderFont;
        } else if (type == MT_AudioOut) {
            label.text = Format("Cnt: %d", mOrderLength);
        } else {
            label.text = Format("%d", mOrderFirst + 1);
        }
        label.offset = TPoint(2, 4);
        label.fill = selected ? kPaletteBlue : kPaletteNavy;
        label.line = kOrderLine;
        // Tells Draw to leave out the lamp.
        label.order = true;
    } else if (load >= kLeastShownLoad) {
        const TSModul* parent = ParentOf(*module);
        // A module without a parent counts as having a parent load of 0, which selects the
        // absolute form below and avoids dividing by zero. A load of 0.5 in a parent with 2.0
        // shows as "25.0 (rel)".
        const float parentLoad = parent != nullptr ? ProcessingLoadOf(*parent) : 0.0f;
        if (controller == nullptr || !controller->IsCpuDisplayRelative())
            label.text = FormatLoad("%.1f", load);
        else if (parentLoad > 0.0f)
            label.text = FormatLoad("%.1f (rel)", load * 100.0 / parentLoad);
        else
            label.text = FormatLoad("%.1f (abs)", load);
        label.line = kPaletteGrey;
        label.fill = selected ? kPaletteGrey : kPaletteBlack;
    } else {
        label.text = TStr(ModuleName(*module).c_str());
        LabelColours colours = kDefaultLabel;
        // Selection comes first, so a selected Macro or Instrument loses its own colour while it
        // is selected.
        if (selected) {
            colours = kSelectedLabel;
        } else if (type == MT_Macro) {
            colours = kGreyLabel;
        } else if (type == MT_Instrument) {
            colours = kBlueLabel;
        } else if (IsOneOf(type, {MT_In, MT_Out})) {
            const TSModul* parent = ParentOf(*module);
            // An In or Out takes the colours of the container it belongs to: blue inside an
            // Instrument, grey inside anything else or without a parent.
            colours = parent != nullptr && ModuleTypeOf(*parent) == MT_Instrument ? kBlueLabel : kGreyLabel;
        }
        label.fill = colours.fill;
        label.line = colours.line;
    }
    return label;
}

// Returns the id of the lamp to show, or 0 for a box without a lamp. Mute is tested first and
// hides the other states, for the Audio In as well.
int32_t ModView::LampResource() const {
    const TSModul* module = GetModule();
    if (module == nullptr || !mHasLamp) return 0;
    if (module->IsMuted()) return kLampMuted;
    const int32_t type = ModuleTypeOf(*module);
    // The Audio In's lamp does not follow the module's own activity: it lights when the play deck
    // has a file name or when one of the asked channels is enabled. The channel loop ends at the
    // first hit and is skipped if the deck has already answered.
    if (type == MT_AudioIn) {
        bool playing = false;
        if (TEnsemble* ensemble = EnsembleOf(*module)) {
            if (IDeckStatus* deck = ensemble->GetPlayDeck()) playing = deck->GetFileName().GetLength() > 0;
        }
        if (const TTessorn* controller = ControllerOfModule(*module)) {
            for (int32_t channel = 0; channel < kAudioInChannels && !playing; ++channel)
                playing = controller->IsAudioChannelEnabled(channel);
        }
        return playing ? kLampMono : kLampOff;
    }
    // A container that is itself inactive still counts as active if a module inside it is.
    const bool active =
        !module->IsInactive() || (IsOneOf(type, {MT_Instrument, MT_Macro}) && ContainsActiveModule(*module));
    if (!active) return kLampOff;
    return module->IsForcedMono() ? kLampMono : kLampPoly;
}

// Works from the back to the front: body and edges, growth marks, label strip, lamp, then picture.
// It uses the members stored by Layout and recomputes the label on each call.
void ModView::Draw(IDrawContext& context, const TArea& update) {
    const TSModul* module = GetModule();
    const TPoint size = GetSize();
    const int32_t w = size.x;
    const int32_t h = size.y;
    Label label = ComputeLabel();

    // Filling just the part of the update area that lies inside the box keeps the body colour from
    // spilling over its surroundings.
    context.FillRect(
        ViewGeometry::ToArea(ViewGeometry::Intersect(ViewGeometry::ToRect(update), {0, 0, w, h})),
        kBodyColour);
    context.MoveTo(0, h - 1);
    context.LineTo(w, h - 1, kDarkEdge);
    context.MoveTo(w - 1, 0);
    context.LineTo(w - 1, h - 1, kDarkEdge);
    context.MoveTo(w - 2, 0);
    context.LineTo(0, 0, kLightEdge);
    context.LineTo(0, h - 1, kLightEdge);

    const uint32_t* noFill = &SharedColourCell(kColourNoFill);
    // The mark at a growing side is "..." while another block fits and "_" once the side is full.
    if (module != nullptr && (module->HasGrowingInputs() || module->HasGrowingOutputs())) {
        IFnt& font = FontOf(kMarkFont);
        if (module->HasGrowingInputs())
            context.DrawText(TPoint(2, h - 24), TArea(), font, noFill,
                             TStr(CanGrowInputs(*module) ? "..." : "_"));
        if (module->HasGrowingOutputs())
            context.DrawTextRight(TPoint(w - 2, h - 24), TArea(), font, noFill,
                                  TStr(CanGrowOutputs(*module) ? "..." : "_"));
    }

    context.MoveTo(mStrip.left, mStrip.top - 1);
    context.LineTo(mStrip.right, mStrip.top - 1, label.line);
    // The fixed strips in the table begin at y = 1, so another value means a strip at the bottom.
    // It gets a dark line above the label line, and its text moves up to offset 1 because the
    // strip is 12 high instead of 14. This also replaces the order label's y of 4.
    if (mStrip.top != 1) {
        context.MoveTo(0, h - 15);
        context.LineTo(w - 1, h - 15, kDarkEdge);
        label.offset.y = 1;
    }
    // Strips that begin at the left edge continue the label line down that side; strips further
    // right leave room there for a lamp, icon or port.
    if (mStrip.left == 1) {
        context.MoveTo(0, mStrip.top - 1);
        context.LineTo(0, mStrip.bottom, label.line);
    }
    const TPoint textAt(mStrip.left + label.offset.x, mStrip.top + label.offset.y);
    context.DrawText(textAt, mStrip, FontOf(label.font), &label.fill, label.text);
    if (label.second.GetLength() > 0) {
        const int32_t first = TextWidthOf(label.font, label.text);
        // The second number is right-aligned in what the first leaves free and sits 4 pixels
        // lower. In a unit delay box of 32 by 40 the strip is (1, 27, 31, 39); a first number 8
        // wide starts at x = 3, so the rest runs from x = 11 and y = 32. The min and max keep this
        // area from turning negative when the first number is too wide.
        const TArea rest(std::min(textAt.x + first, mStrip.right), mStrip.top + label.offset.y + 4,
                         mStrip.right, std::max(mStrip.bottom, mStrip.top + label.offset.y + 4));
        context.DrawTextRight(TPoint(rest.right, rest.top), rest, FontOf(label.font), noFill, label.second);
    }

    // In boxes with a bottom strip the lamp sits inside the strip, where it could cover the order
    // numbers.
    if (!label.order) {
        if (IBmp* lamp = SharedLamp(LampResource())) context.DrawBitmap(lamp, mLampPosition, 0, nullptr);
    }

    // A module's own structure picture takes precedence over the type icon, provided that it has a
    // frame of non-zero size.
    IBmp* picture = module != nullptr ? StructurePictureOf(*module) : nullptr;
    if (picture != nullptr && picture->getFrameWidth() > 0 && picture->getFrameHeight() > 0) {
        const int32_t fw = picture->getFrameWidth();
        const int32_t fh = picture->getFrameHeight();
        // The upper bound is raised to 0 for a picture without frames, because clamp requires that
        // its bounds are in order.
        const int32_t frame =
            std::clamp(StructurePictureFrameOf(*module), 0, std::max(picture->getFrameCount() - 1, 0));
        // A larger frame is cut to its top left 32 by 32 pixels, and a smaller one is centred in
        // the cell: a frame 20 wide starts 6 pixels in.
        const int32_t sw = std::min(fw, kPictureCell);
        const int32_t sh = std::min(fh, kPictureCell);
        const TArea source(0, 0, sw, sh);
        const TPoint at(mIconPosition.x + (kPictureCell - sw) / 2, mIconPosition.y + (kPictureCell - sh) / 2);
        context.DrawBitmap(picture, at, frame, &source);
    } else if (mpIcon != nullptr) {
        context.DrawBitmap(mpIcon.get(), mIconPosition, 0, nullptr);
    }
}

// --- Mouse, keys, timer ---

int32_t ModView::OnLeftDoubleClick(QX::UIA::MouseButtonEvent& event) {
    TSModul* module = GetModule();
    if (module == nullptr) return 0;
    // The event's coordinates are compared with the strip as they are, so they count from the
    // box's corner. The strip leads to the properties, and the rest of the box opens a container
    // or selects another module as the object.
    if (mStrip.Contains(TPoint(event.x, event.y))) {
        ShowProperties();
        return 1;
    }
    if (IsOneOf(ModuleTypeOf(*module), {MT_Instrument, MT_Macro}))
        TSModul::OpenStructure(*module, 0);
    else
        module->SelectAsObject(true);
    return 1;
}

int32_t ModView::OnKeyDown(QX::UIA::KeyEvent& event) {
    // The keys move the whole selection, so a box that is not part of it answers 0 and does
    // nothing.
    if (!IsSelected()) return 0;
    return MoveSelectionByArrowKey(event.keyValue);
}

// Runs on each timer event. While sorting is shown it asks for the module's place in the process
// list; otherwise it drops the stored place and, if the engine is measuring, sums up the load that
// the label shows.
void ModView::OnTimerRefresh() {
    TSModul* module = GetModule();
    if (module != nullptr) {
        const TTessorn* controller = ControllerOfModule(*module);
        IAudioProcessing* engine = EngineOf(*module);
        if (controller != nullptr && controller->IsShowSortingOn()) {
            int32_t length = 0;
            int32_t first = -1;
            int32_t second = -1;
            if (engine != nullptr) {
                // The search also fills in the length that MT_AudioOut displays. Without an engine
                // the values stay at -1, -1 and 0, and a normal box falls back to its load or
                // name.
                first = engine->FindInProcessList(*module, false, length);
                if (ModuleTypeOf(*module) == MT_UnitDelay)
                    second = engine->FindInProcessList(*module, true, length);
            }
            // Notifying on a change alone keeps a steady order from causing work at each timer
            // tick.
            if (first != mOrderFirst || second != mOrderSecond || length != mOrderLength) {
                mOrderFirst = first;
                mOrderSecond = second;
                mOrderLength = length;
                Notify(0);
            }
        } else {
            // Once both places are back at -1 this branch is passed over, so turning sorting off
            // causes one notification and not one per tick.
            if (mOrderFirst != -1 || mOrderSecond != -1) {
                mOrderFirst = -1;
                mOrderSecond = -1;
                Notify(0);
            }
            if (engine != nullptr && engine->IsMeasuringCpu()) module->SumCpuLoad(true);
        }
    }
}

int ModView::handleEvent(int code, void* record) {
    if (code == QX::UIA::kEventTimer) OnTimerRefresh();
    const int answer = TessornKGLSubFormControl<TessornKGLControlBase>::handleEvent(code, record);
    // Comes after the base class has dispatched the event, so port boxes removed during handling
    // stay in place until that has ended. The answer is saved first and is not affected.
    PurgeRemovedPortViews();
    return answer;
}

// The four drag handlers pass the event to the ports' wire dragging under its own event code and
// turn the result into 1 for handled or 0.
int32_t ModView::OnDragOver(QX::UIA::DragDropEvent& event) {
    return HandleWireDragEvent(QX::UIA::kEventDragOver, &event) ? 1 : 0;
}

int32_t ModView::OnDrop(QX::UIA::DragDropEvent& event) {
    return HandleWireDragEvent(QX::UIA::kEventDrop, &event) ? 1 : 0;
}

int32_t ModView::OnDragLeave(QX::UIA::DragDropShortEvent& event) {
    return HandleWireDragEvent(QX::UIA::kEventDragLeave, &event) ? 1 : 0;
}

int32_t ModView::OnDragEnd(QX::UIA::DragDropShortEvent& event) {
    return HandleWireDragEvent(QX::UIA::kEventDragEnd, &event) ? 1 : 0;
}

int32_t ModView::Notify(int32_t code) {
    // The port boxes are brought in line with the module before the base class reacts to this
    // code, so it finds the current ones.
    if (code == -1) SyncPortViews();
    return TessornKGLSubFormControl<TessornKGLControlBase>::Notify(code);
}

void ModView::Detach() {
    if (TSModul* module = GetModule()) {
        ModViewData* data = module->GetModViewData();
        // If this box is the one registered in the view data, the view data detaches the views.
        // Otherwise the registration is absent or belongs to another box and stays as it is, and
        // just the views of the module's wires are removed.
        if (data != nullptr && data->GetView() == this) {
            data->DetachViews();
        } else {
            for (Wire* wire : WiresAt(*module))
                wire->RemoveView();
        }
    }
    TessornKGLSubFormControl<TessornKGLControlBase>::Detach();
}

// --- Shared resources ---

namespace {
// Must keep the order and length of gLamps, since both are read with the same index.
constexpr int32_t kLampIds[4] = {ModView::kLampMuted, ModView::kLampPoly, ModView::kLampMono,
                                 ModView::kLampOff};
}

// Can be called repeatedly: loaded slots are skipped, and a slot whose resource failed is tried
// again.
void ModView::CreateSharedResources() {
    for (size_t i = 0; i < gLamps.size(); ++i) {
        if (gLamps[i] != nullptr) continue;
        auto picture = std::make_unique<IBmp>();
        if (picture->LoadResource(kLampIds[i])) gLamps[i] = std::move(picture);
    }
}

// Pointers obtained from SharedLamp are invalid after this. The slots become null, so
// CreateSharedResources can fill them again.
void ModView::ReleaseSharedResources() {
    for (std::unique_ptr<IBmp>& lamp : gLamps)
        lamp.reset();
}

// Null for an id that is not in the list and for a lamp that is not loaded; Draw then leaves the
// lamp out. The picture stays owned by gLamps.
IBmp* ModView::SharedLamp(int32_t resource) {
    for (size_t i = 0; i < gLamps.size(); ++i) {
        if (kLampIds[i] == resource) return gLamps[i].get();
    }
    return nullptr;
}

// --- Menu and commands ---

bool ModView::IsEnsembleProtected() const {
    const TSModul* module = GetModule();
    const TEnsemble* ensemble = module != nullptr ? EnsembleOf(*module) : nullptr;
    return ensemble != nullptr && ensemble->IsPanelLocked();
}

// No flags without a module, which makes an empty menu.
int32_t ModView::GetMenuFlags() const {
    if (GetModule() == nullptr) return 0;
    return MenuFlagsOf(ModuleTypeOf(*GetModule()), IsEnsembleProtected());
}

// Takes a point relative to the box and answers true even when no menu could be shown or nothing
// was chosen.
bool ModView::ShowContextMenu(const TPoint& point) {
    if (GetModule() == nullptr) return true;
    QX::KGL::PopupMenu menu;
    for (const MenuLine& line : MenuLinesOf(ModuleTypeOf(*GetModule()), GetMenuFlags())) {
        if (line.id < 0)
            menu.addSeparator();
        else
            menu.addItem(line.text, nullptr, line.id);
    }
    TessornKGLControlContainer* container = GetContainer();
    if (container == nullptr) return true;
    // The container wants its own coordinates, so the box's position is added back: a click at
    // (10, 5) in a box at (100, 40) opens the menu at (110, 45).
    const TPoint at = GetPosition();
    const int32_t chosen = container->ShowFormMenu(&menu, this, at.x + point.x, at.y + point.y);
    // Separators have the id -1, so just a positive result names a command. Nothing after the call
    // uses the box, since a command such as Delete may take it away.
    if (chosen > 0) {
        int32_t value = 0;
        HandleCommand(chosen, kPhaseExecute, &value);
    }
    return true;
}

// The point arrives in the container's coordinates and is made relative, as ShowContextMenu
// expects.
int32_t ModView::ContextMenu(const TPoint& point) {
    ShowContextMenu(ViewGeometry::Difference(point, GetPosition()));
    return 1;
}

// Hands a command to the window if the container can handle commands, and otherwise answers false.
// The value written by the window is dropped, so this suits execution and not queries.
bool ModView::ForwardToWindow(int32_t id) {
    auto* window = dynamic_cast<TessornCmdHandler*>(GetContainer());
    if (window == nullptr) return false;
    int32_t value = 0;
    return window->HandleCommand(id, kPhaseExecute, &value);
}

void ModView::ShowProperties() {
    TSModul* module = GetModule();
    if (module == nullptr) return;
    TTessorn* controller = ControllerOfModule(*module);
    // These two lead to the audio and MIDI settings in place of the properties, and they return
    // here even when there is no controller to open them.
    if (IsOneOf(ModuleTypeOf(*module), {MT_AudioIn, MT_AudioOut})) {
        if (controller != nullptr) controller->OnAudioMidiSettings();
        return;
    }
    if (controller != nullptr) controller->SelectObject(module, true);
}

void ModView::ShowPanel() {
    TSModul* module = GetModule();
    if (module == nullptr) return;
    // Modules other than Instruments are selected before the panel opens; an Instrument leaves the
    // selection as it is.
    if (ModuleTypeOf(*module) != MT_Instrument) SetModuleSelected(*module, true);
    TSModul::OpenPanel(*module, 0);
}

void ModView::ToggleSolo() {
    TSModul* module = GetModule();
    TEnsemble* ensemble = module != nullptr ? EnsembleOf(*module) : nullptr;
    if (ensemble == nullptr) return;
    // Goes through the undo manager so that the change can be taken back. The command carries the
    // new state, the opposite of the current one, and not a mere request to toggle.
    ensemble->GetUndoManager().Execute(std::make_unique<SetSoloCmd>(module, !module->IsMonitored()));
}

void ModView::ToggleMidiLearn() {
    if (GetModule() == nullptr || IsEnsembleProtected()) return;
    if (TTessorn* controller = ControllerOfModule(*GetModule())) controller->ToggleMidiLearn();
}

// Serves three phases with one switch: executing, asking whether a command is enabled and asking
// whether it is checked. An unknown id or a missing module gives false with the value set to 0, so
// a caller can tell it apart from a handled command that is merely disabled.
bool ModView::HandleCommand(int32_t id, int32_t phase, int32_t* value) {
    int32_t scratch = 0;
    // Callers may pass null; the local variable then takes the writes, and the code below needs no
    // further checks.
    if (value == nullptr) value = &scratch;
    *value = 0;
    TSModul* module = GetModule();
    if (module == nullptr) return false;
    const bool execute = phase == kPhaseExecute;
    const bool enabledQuery = phase == kPhaseEnabled;
    const bool checkedQuery = phase == kPhaseChecked;
    TTessorn* controller = ControllerOfModule(*module);
    // A command is enabled and unchecked unless its case says otherwise, so a case sets just what
    // differs.
    int32_t enabled = 1;
    int32_t checked = 0;
    switch (id) {
    case kCmdCut:
    case kCmdCopy:
    case kCmdDelete:
    case kCmdDuplicate:
        // Editing goes to the window under the same id, and protection is tested here again
        // because a command need not come from the menu that hides these lines.
        if (execute && !IsEnsembleProtected()) ForwardToWindow(id);
        break;
    case kCmdNothing:
        break;
    case kCmdProperties:
        if (execute) ShowProperties();
        break;
    case kCmdOpenSampleMap:
        if (execute) samplefiles::OpenSampleMapFile(*module);
        break;
    case kCmdReloadAudio:
        if (execute) samplefiles::ReloadAudioData(*module);
        // Worked out in each phase, but written to the value just for the enabled query at the
        // end.
        enabled = module->CanEditTapeB();
        break;
    case kCmdSaveAudio:
        if (execute) samplefiles::SaveModuleAudioFile(*module);
        enabled = module->CanEditTapeA();
        break;
    case kCmdDeckOperation:
        if (execute) module->CallDeckSlot5();
        enabled = module->CanEditTapeC();
        break;
    case kCmdSaveStructure:
        if (execute) SaveStructureAs(controller, module);
        break;
    case kCmdStructure:
        if (execute) TSModul::OpenStructure(*module, 0);
        enabled = CanOpenStructure();
        break;
    case kCmdPanel:
        if (execute) ShowPanel();
        break;
    case kCmdMute:
        // The window receives a different id from the one in the menu, here and for mono. The
        // check mark is read from the module afterwards.
        if (execute && !IsEnsembleProtected()) ForwardToWindow(kCmdToggleMute);
        checked = module->IsMuted();
        break;
    case kCmdMono: {
        if (execute && !IsEnsembleProtected()) ForwardToWindow(kCmdToggleMono);
        const TModDat* data = module->GetModDat();
        // A module without this data, or whose data does not allow switching, shows the command as
        // disabled.
        enabled = data != nullptr && data->voiceModeSwitchable != 0;
        checked = module->IsForcedMono();
        break;
    }
    case kCmdSolo:
        if (execute) ToggleSolo();
        checked = module->IsMonitored();
        break;
    case kCmdMidiLearn:
        if (execute) ToggleMidiLearn();
        checked = controller != nullptr && controller->IsMidiLearnOn();
        break;
    default:
        return false;
    }
    // When executing, neither line applies and the value stays 0.
    if (enabledQuery) *value = enabled;
    if (checkedQuery) *value = checked;
    return true;
}
