/*
 * Gives a module's control on the panel its layout, drawing helpers, context menu, key handling
 * and commands. Changes arrive in Notify, which runs a full relayout or only a state refresh and
 * then asks for a repaint. The relayout places graphic, value box and label in that order, because
 * each step reads or shifts the areas set before it, and then fits the view's size around them.
 * Menu choices end in HandleCommand, which also answers whether a command is enabled or checked.
 * The areas are relative to the view's own corner.
 */
#include "CtrlView.h"

#include "AudioProcessingLink.h"
#include "ColourCells.h"
#include "Common/Region_GP.h"
#include "Control_KGL.h"
#include "CtrlData.h"
#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "DocumentObserver.h"
#include "FloatToInt.h"
#include "IDrawContext.h"
#include "ModuleTypeId.h"
#include "PanelColours.h"
#include "PanelFonts.h"
#include "PopupMenu_KGL.h"
#include "SampleFileCommands.h"
#include "ModuleTreeStream.h"
#include "TEnsemble.h"
#include "TInOut.h"
#include "TMessageText.h"
#include "TInstr.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "TessornKGLControlContainer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Key codes of the form library.
constexpr int32_t kKeyUp = 0x81;
constexpr int32_t kKeyDown = 0x82;
constexpr int32_t kKeyLeft = 0x83;
constexpr int32_t kKeyRight = 0x84;
constexpr int32_t kKeyHome = 0x16;
constexpr int32_t kKeyEnd = 0x17;
constexpr int32_t kKeyPageUp = 0x18;
constexpr int32_t kKeyPageDown = 0x19;

// Command ids of the panel controls.
constexpr int32_t kCmdCut = 1550;
constexpr int32_t kCmdCopy = 1551;
constexpr int32_t kCmdDelete = 1553;
constexpr int32_t kCmdDuplicate = 1561;
constexpr int32_t kCmdProperties = 4000;
constexpr int32_t kCmdLoadMap = 4001;
constexpr int32_t kCmdReloadTape = 4002;
constexpr int32_t kCmdExportTape = 4003;
constexpr int32_t kCmdOverwriteTape = 4004;
constexpr int32_t kCmdPasteStructure = 4005;
constexpr int32_t kCmdSaveStructure = 4006;
constexpr int32_t kCmdOpenStructure = 4007;
constexpr int32_t kCmdOpenPanel = 4008;
constexpr int32_t kCmdMidiLearn = 4011;
constexpr int32_t kCmdMapEditor = 4012;
constexpr int32_t kCmdSnapshots = 4013;
constexpr int32_t kCmdLockPanel = 4014;
constexpr int32_t kCmdUnlockPanel = 4015;
constexpr int32_t kCmdAddSample = 4016;
constexpr int32_t kCmdLoadSample = 4017;
constexpr int32_t kCmdShowInStructure = 4018;
constexpr int32_t kCmdSetToDefault = 4019;
constexpr int32_t kCmdSaveDelay = 4080;
constexpr int32_t kCmdImportSamples = 4200;
// Ids in this range carry a module number: HandleCommand passes on id - 5000, so 5003 stands for
// number 3.
constexpr int32_t kFirstInsertModule = 5000;
constexpr int32_t kLastInsertModule = 6999;
constexpr int32_t kFirstFileMenu = 8000;
constexpr int32_t kLastFileMenu = 11999;

// The widths of a value box's text: 4 characters in the small size class, 5 otherwise.
constexpr int32_t kValueWidthSmall = 4;
constexpr int32_t kValueWidth = 5;
// Range ends beyond this are held to it before they are cut to integers, so that huge ranges keep
// an integer width of their sign and size.
constexpr float kRangeLimit = 2.0e9f;

// A range end cut to an integer towards zero; infinities and values beyond the int32 range are held
// to the limit, NaN counts as 0.
int32_t RangeEnd(float value) {
    // NaN must be caught first: fmin and fmax pass over a NaN operand, so it would come out as the
    // upper limit instead of 0.
    if (std::isnan(value)) return 0;
    return TruncToInt(std::fmax(-kRangeLimit, std::fmin(kRangeLimit, value)));
}

// The text before the error's of a failed structure paste.
constexpr const char* kPasteFailedText = "Pasting structure failed!\n";

// Whether the structure view data of an instrument or macro has its structure lock set.
bool IsStructureLocked(const TSModul& module) {
    // The cast gives null both for missing view data and for data of a kind without a structure
    // lock; either counts as not locked.
    const auto* data = dynamic_cast<const ModViewWithStructureData*>(module.GetModViewData());
    return data != nullptr && data->IsStructureLocked();
}

// The ensemble's structure clipboard holds a copy (a destroyed clipboard holds none).
bool ClipboardHoldsData(TEnsemble& ensemble) {
    return ensemble.IsClipboardFilled() && ensemble.GetClipboard().getBlock() != nullptr;
}

// Null when the module belongs to no ensemble or when the ensemble's observer is of another type.
TTessorn* ControllerOf(const TSModul& module) {
    TEnsemble* ensemble = EnsembleOf(module);
    return ensemble != nullptr ? dynamic_cast<TTessorn*>(ObserverOf(*ensemble)) : nullptr;
}

// The black cell until the palette is taken from an instrument.
const uint32_t* FallbackCell() {
    return &SharedColourCell(kColourBlack);
}

// The scheme cell of each palette entry.
constexpr std::array<int, CtrlView::kPaletteSize> kPaletteCells = {
    PCC_Back,
    PCC_BackLight,
    PCC_Back83,
    PCC_Back50,
    PCC_BackMiddle,
    PCC_BackMiddle70,
    PCC_BackMiddle40,
    PCC_Indicator,
    PCC_Indicator70,
    PCC_Indicator40,
    PCC_Back30,
    PCC_Red,
    PCC_Rose,
    PCC_RoseLight,
    PCC_Rose62,
    PCC_Slate,
    PCC_SlateLight,
    PCC_Slate62,
    PCC_IndicatorSoft,
    PCC_IndicatorSoftLight,
    PCC_IndicatorSoft62,
    PCC_Back48,
    PCC_Grey50,
    PCC_Grey28,
    PCC_GraphLine,
    PCC_GraphFill,
    PCC_GraphBack,
    PCC_Grid,
};
// RefreshPalette fills the palette by index from this table, so the table must follow the order of
// the palette's enumeration. The check pins two positions; an entry inserted or removed before
// them stops the build, but two entries swapped would pass.
static_assert(CtrlView::SchemeExtra10 == 21 && CtrlView::GraphGrid == 27, "the palette's order");

using MenuLine = CtrlView::MenuLine;
// The id is negative so that it can never pass for a command: ContextMenu acts on ids from 0 up.
constexpr MenuLine kSeparator = {nullptr, -1};

void AddEditLines(std::vector<MenuLine>& lines, bool editable) {
    // On a locked panel the closing separator is left out too, so the menu does not begin with
    // one.
    if (!editable) return;
    lines.push_back({"Duplicate", kCmdDuplicate});
    lines.push_back({"Delete", kCmdDelete});
    lines.push_back(kSeparator);
}

} // namespace

CtrlView::CtrlView(TSModul* module) : TessornKGLControlBase(module) {
    // Every entry points to a real cell from the start, so a colour read before the first
    // RefreshPalette does not go through a null pointer.
    mPalette.fill(FallbackCell());
    SetSelectable(true);
}

CtrlView::~CtrlView() = default;

// --- Operations of the view base ---

int32_t CtrlView::GetAutomationIndex(bool forHost) const {
    const TSModul* module = GetModule();
    // -1 means no automation. It is the answer for a host's query, for a module that is not a
    // panel value and for one with its automation switched off.
    if (module == nullptr || forHost || !module->IsPanelValueType() || module->GetAutomationDisabled())
        return -1;
    const TInstr* instrument = OwningInstrument(*module);
    const int32_t base = instrument != nullptr ? instrument->GetBaseAutomationId() : 0;
    // The module's id counts within its instrument and is moved by the instrument's base: id 3
    // with base 100 gives 102. Without an instrument the base is 0, so id 1 gives 0.
    return module->GetAutomationId() + base - 1;
}

int32_t CtrlView::Notify(int32_t code) {
    // OnValueChanged raises the depth while it runs. Notifications caused by the relayout itself
    // are dropped here, as they would start it again from within.
    if (mUpdateDepth > 0) return 0;
    // The two are alternatives because OnValueChanged refreshes the state itself.
    if ((code & kNotifyRelayoutBits) != 0)
        OnValueChanged();
    else if ((code & kNotifyState) != 0)
        RefreshState();
    // Whatever changed, a graph of the module computes its curve again when it is drawn next.
    if (TSModul* module = GetModule()) module->SetGraphStale();
    InvalidateCode(code);
    return 0;
}

void CtrlView::OnGeometryChanged(bool now) {
    if (CtrlViewData* data = GetCtrlViewData()) data->SetGeometry(GetRect(), now);
}

void CtrlView::SetSelected(bool select, bool exclusive) {
    TSModul* module = GetModule();
    if (module == nullptr) return;
    // Clearing comes before the module's own state is set; the other way round it would undo the
    // selection just made. Exclusive with select false leaves nothing selected.
    if (exclusive) {
        if (TEnsemble* ensemble = EnsembleOf(*module)) DeselectAllModules(*ensemble);
    }
    SetModuleSelected(*module, select);
}

bool CtrlView::IsSelected() const {
    return GetModule() != nullptr && IsModuleSelected(*GetModule());
}

bool CtrlView::IsLocked() const {
    return GetModule() != nullptr && IsPanelLockedFor(*GetModule());
}

void CtrlView::SelectObject() {
    // ShowProperties makes the same call with true.
    if (TSModul* module = GetModule()) module->SelectAsObject(false);
}

bool CtrlView::GetInfoText(TStr& text, int32_t kind) {
    // For kind 0, or without a module, the caller's text stays as it was.
    if (kind == 0 || GetModule() == nullptr) return false;
    text = ModuleInfo(*GetModule()).c_str();
    return true;
}

bool CtrlView::HitTest(int32_t code, const TPoint& point, bool relative) const {
    // All of the low 31 bits set, as in -1, asks about the view as a whole. That question goes to
    // the base class and not to the three areas.
    if ((code & 0x7fffffff) == 0x7fffffff) return TessornKGLControlBase::HitTest(code, point, relative);
    TPoint p = point;
    // The areas count from the view's corner, so a point in the container's coordinates is moved
    // there first.
    if (!relative) {
        const TPoint position = GetPosition();
        p = TPoint(p.x - position.x, p.y - position.y);
    }
    // The low byte picks the parts that may be hit: 0x01 the label, 0x02 the value, 0x04 the
    // graphic and 0x10 both value and graphic. Selecting, right presses and dragging add 0x77, so
    // they work on any part.
    int32_t d = code & 0xff;
    if ((code & (kHitSelect | kHitRightPress | kHitDrag)) != 0) d |= 0x77;
    return ((d & 0x01) != 0 && mLabelArea.Contains(p)) || ((d & 0x14) != 0 && mGraphicArea.Contains(p)) ||
           ((d & 0x12) != 0 && mValueArea.Contains(p));
}

// The view must lie wholly within the area; touching edges count as inside.
bool CtrlView::IsInArea(const TArea& area) const {
    if (area.IsEmpty()) return false;
    const TArea r = GetRect();
    return area.left <= r.left && area.right >= r.right && area.top <= r.top && area.bottom >= r.bottom;
}

// Returns 0 if there is no menu for the module and 1 once a menu was offered, even if nothing was
// chosen.
int32_t CtrlView::ContextMenu(const TPoint& point) {
    TSModul* module = GetModule();
    if (module == nullptr) return 0;
    const int32_t type = ModuleTypeOf(*module);
    if (type == MT_Instrument) return 0;
    const bool editable = !IsLocked();
    std::vector<MenuLine> lines;
    // The menu lines keep only the pointer to this text, so the string must live until
    // ShowMenuLines has returned.
    const std::string properties = "\"" + ModuleName(*module) + "\" Properties";
    const MenuLine propertiesLine = {properties.c_str(), kCmdProperties};
    const MenuLine structureLine = {"Show in Structure", kCmdShowInStructure};
    switch (type) {
    case MT_Macro:
        // Saving is offered on a locked panel too; only duplicating and deleting depend on the
        // lock.
        lines = {{"Save Macro As...", kCmdSaveStructure}};
        if (editable) {
            lines.push_back({"Duplicate Macro", kCmdDuplicate});
            lines.push_back({"Delete Macro", kCmdDelete});
        }
        lines.insert(lines.end(), {kSeparator,
                                   {"Macro Structure", kCmdOpenStructure},
                                   structureLine,
                                   kSeparator,
                                   {"Macro Properties", kCmdProperties}});
        break;
    case MT_Fader:
    case MT_Button:
    case MT_List:
    case MT_Switch:
    case MT_XY:
        AddEditLines(lines, editable);
        lines.insert(lines.end(), {{"MIDI Learn", kCmdMidiLearn},
                                   {"Set to Default", kCmdSetToDefault},
                                   kSeparator,
                                   structureLine,
                                   kSeparator,
                                   propertiesLine});
        break;
    case MT_Sampler:
    case MT_SamplerFM:
    case MT_SamplerLoop:
    case MT_Resynth:
    case MT_PitchFormer:
    case MT_GrainCloud:
    case MT_BeatLoop:
        AddEditLines(lines, editable);
        lines.insert(lines.end(), {{"Open Map Editor", kCmdMapEditor},
                                   {"Load Map...", kCmdLoadMap},
                                   {"Add Sample...", kCmdAddSample},
                                   {"Replace Sample...", kCmdLoadSample},
                                   {"AKAI Import", kCmdImportSamples},
                                   kSeparator,
                                   structureLine,
                                   kSeparator,
                                   propertiesLine});
        break;
    case MT_Lookup:
        AddEditLines(lines, editable);
        lines.insert(
            lines.end(),
            {{"Load Sample...", kCmdLoadSample}, kSeparator, structureLine, kSeparator, propertiesLine});
        break;
    case MT_CloudDelay:
        AddEditLines(lines, editable);
        lines.insert(
            lines.end(),
            {{"Save Delay Buffer...", kCmdSaveDelay}, kSeparator, structureLine, kSeparator, propertiesLine});
        break;
    case MT_Tapedeck1Ch:
    case MT_Tapedeck2Ch:
        AddEditLines(lines, editable);
        lines.insert(lines.end(), {{"Load Audio in Tapedeck...", kCmdLoadSample},
                                   {"Reload Tapedeck Audio", kCmdReloadTape},
                                   {"Export Tapedeck Audio...", kCmdExportTape},
                                   {"Overwrite Tapedeck Audio File", kCmdOverwriteTape},
                                   kSeparator,
                                   {"Copy Data", 4025},
                                   {"Cut Data", 4026},
                                   {"Paste Data", 4027},
                                   kSeparator,
                                   structureLine,
                                   kSeparator,
                                   propertiesLine});
        break;
    default:
        AddEditLines(lines, editable);
        lines.insert(lines.end(), {structureLine, kSeparator, propertiesLine});
        break;
    }
    // Added after the common lines, so a view's own entries stand at the end of the menu, below
    // the properties.
    AddOwnMenuLines(lines);
    const int32_t chosen = ShowMenuLines(lines, point);
    // A negative result means that nothing was chosen or that there was no container to show the
    // menu.
    if (chosen >= 0) {
        int32_t value = 0;
        HandleCommand(chosen, kPhaseExecute, &value);
    }
    return 1;
}

// The point is relative to the view, while the container wants its own coordinates, hence the
// view's position is added.
int32_t CtrlView::ShowMenuLines(const std::vector<MenuLine>& lines, const TPoint& point) {
    TessornKGLControlContainer* container = GetContainer();
    if (container == nullptr) return -1;
    const TPoint position = GetPosition();
    return container->ShowMenuTree(lines, this, position.x + point.x, position.y + point.y);
}

// Adds to the caller's counters and does not clear them, so one array can gather several controls.
// It needs at least three entries: the first two count controls on an unlocked panel, the third
// the types that ContextMenu offers MIDI Learn.
void CtrlView::CountForMenu(int32_t* counts) {
    if (GetModule() == nullptr) return;
    if (!IsLocked()) {
        ++counts[0];
        ++counts[1];
    }
    switch (ModuleTypeOf(*GetModule())) {
    case MT_Fader:
    case MT_Button:
    case MT_List:
    case MT_Switch:
    case MT_XY:
        ++counts[2];
        break;
    default:
        break;
    }
}

int32_t CtrlView::OnLeftDoubleClick(QX::UIA::MouseButtonEvent& event) {
    TSModul* module = GetModule();
    const TPoint p(event.x, event.y);
    // The order of the tests decides: a view that takes double clicks as clicks gets first say for
    // its graphic, then come samplers, then macros. The click is replayed as a press and a
    // release, so the second of two quick clicks is not lost.
    if (mDoubleClickAsClick != 0 && mGraphicArea.Contains(p)) {
        OnLeftDown(event);
        OnLeftUp(event);
    } else if (module != nullptr && module->IsSampler()) {
        // Without a controller a sampler's double click does nothing; it does not fall back to the
        // properties.
        if (TTessorn* controller = ControllerOf(*module)) controller->ShowMapEditorFor(module);
    } else if (module != nullptr && ModuleTypeOf(*module) == MT_Macro && !mLabelArea.Contains(p)) {
        // A double click on the macro's label does not come here but shows the properties.
        TSModul::OpenStructure(*module, 0);
        module->SelectAsObject(false);
    } else {
        ShowProperties();
    }
    return 1;
}

int32_t CtrlView::OnKeyDown(QX::UIA::KeyEvent& event) {
    TSModul* module = GetModule();
    if (module == nullptr || !IsModuleSelected(*module)) return 0;
    // The cases below compare only the low 16 bits; MoveSelectionByArrowKey receives the whole key
    // value.
    const int32_t key = event.keyValue & 0xffff;
    // The lock decides what keys do: on an unlocked panel they move the selected controls, on a
    // locked one they change the value.
    if (!IsLocked()) {
        return MoveSelectionByArrowKey(event.keyValue);
    }
    if (!HasValueSource(*module)) return 0;
    int32_t position = 0;
    switch (key) {
    case kKeyUp:
    case kKeyRight:
        position = SteppedControlPosition(*module, 1);
        break;
    case kKeyDown:
    case kKeyLeft:
        position = SteppedControlPosition(*module, -1);
        break;
    case kKeyPageUp:
        position = SteppedControlPosition(*module, 10);
        break;
    case kKeyPageDown:
        position = SteppedControlPosition(*module, -10);
        break;
    // Home goes to the position count and End to the other side, position 0 for most types.
    case kKeyHome:
        position = ControlPositionCount(*module);
        break;
    case kKeyEnd:
        switch (ModuleTypeOf(*module)) {
        case MT_Receive:
        case MT_List:
        case MT_Switch:
            // These types go back by as many steps as the displayed value, so a display of 5 steps
            // by -5. A negative display value is held to 0 and steps nowhere.
            position = SteppedControlPosition(*module, -std::max(module->GetDisplayValue(), 0));
            break;
        default:
            position = 0;
            break;
        }
        break;
    // Other keys must leave here, or the call after the switch would set the control to position
    // 0.
    default:
        return 0;
    }
    module->SetControlStep(position, true, false);
    // The key still reaches the panel.
    return 0;
}

void CtrlView::Detach() {
    CtrlViewData* data = GetCtrlViewData();
    if (data == nullptr) return;
    // The remaining view moves up into the first slot, so the first slot is empty only when no
    // view is left. If this view is in neither slot, nothing changes.
    if (data->mpViewA == this) {
        data->mpViewA = data->mpViewB;
        data->mpViewB = nullptr;
    } else if (data->mpViewB == this) {
        data->mpViewB = nullptr;
    }
}

// --- Relayout ---

void CtrlView::OnValueChanged() {
    // Lowers the count again however the function is left, also by an exception. Otherwise Notify
    // would ignore all later changes.
    struct Depth {
        explicit Depth(int32_t& depth) : mDepth(depth) { ++mDepth; }
        ~Depth() { --mDepth; }
        int32_t& mDepth;
    } depth(mUpdateDepth);
    const int32_t flags = GetDataFlags();
    const int32_t size = GetSizeClass();
    RefreshPalette();
    // A part switched off gets an empty area, which the later steps take to mean that the part is
    // absent.
    if ((flags & CtrlViewData::kNoGraphic) != 0) {
        mGraphicArea = TArea();
    } else {
        LayoutGraphic();
        // Must come before LayoutValue, which puts the value box below the graphic's bottom edge.
        if (size == kSizeSmall && !mSideLabel) mGraphicArea.OffsetY(mSmallGraphicDrop);
    }
    if ((flags & CtrlViewData::kNoValue) != 0)
        mValueArea = TArea();
    else
        LayoutValue();
    // Comes between value and label: LayoutLabel takes the label's width from the bounds and then
    // shifts them together with the parts.
    ComputeBounds();
    if ((flags & CtrlViewData::kNoLabel) != 0)
        mLabelArea = TArea();
    else
        LayoutLabel();
    // LayoutLabel may still shift graphic and value, so the children are updated only once the
    // areas are final.
    UpdateChildren();
    RefreshState();
    FitSize();
}

// Plain case: a graphic of the default size from the view data, at the corner. Without view data
// there is no graphic.
void CtrlView::LayoutGraphic() {
    const CtrlViewData* data = GetCtrlViewData();
    mGraphicArea = data != nullptr ? TArea(0, 0, data->mDefaultWidth, data->mDefaultHeight) : TArea();
}

void CtrlView::LayoutValue() {
    if ((mStyle & kStyleNoValue) != 0) {
        mValueArea = TArea();
        return;
    }
    const int32_t size = GetSizeClass();
    const bool small = size == kSizeSmall;
    // Starting boxes by size class. The medium one begins at x = 2, which the side-label gap
    // further down allows for.
    mValueArea = small                 ? TArea(0, 0, 25, 10)
                 : size == kSizeMedium ? TArea(2, 0, 39, 13)
                                       : TArea(0, 0, 41, 13);
    const bool noCentre = (mStyle & kStyleNoCentre) != 0;
    const bool graphic = !mGraphicArea.IsEmpty();
    // Vertical alignment beside the graphic (side label): on the centre line or half the graphic.
    auto alignVertically = [&]() {
        // An explicit centre line wins. Without one, half the graphic is used, unless the style
        // forbids centring; a reference of 0 means no alignment.
        const int32_t reference = mCentreLine != 0 ? mCentreLine : noCentre ? 0 : mGraphicArea.bottom / 2;
        if (reference == 0) return;
        // Whichever part has the higher middle moves down, so no coordinate turns negative. A box
        // 13 high has its middle at 6; beside a graphic 40 high, d is 6 - 20 = -14 and the box
        // moves down by 16. Beside a graphic 8 high, d is 2 and the graphic moves down by 2.
        const int32_t d = mValueArea.bottom / 2 - reference;
        if (d > 0)
            mGraphicArea.OffsetY(d);
        else if (d < 0)
            mValueArea.OffsetY(RoundUp4(-d));
    };
    // Without a graphic the box needs only a small gap to the label, and none in the small class
    // if the label is switched off.
    if (!graphic) {
        if (mSideLabel) {
            mValueArea.OffsetX(4);
            if (small) mValueArea.OffsetY(1);
            alignVertically();
        } else if (small && (GetDataFlags() & CtrlViewData::kNoLabel) == 0) {
            mValueArea.OffsetY(RoundUp4(mSmallValueGap));
        }
        return;
    }
    if (!mSideLabel) {
        // Outside the small class the box starts at the next multiple of 4 beyond the graphic:
        // bottoms of 20 and 21 both give 24, so there is a gap of 1 to 4 pixels.
        if (small)
            mValueArea.OffsetY(RoundUp4(mGraphicArea.bottom + mSmallValueGap));
        else
            mValueArea.OffsetY((mGraphicArea.bottom + 4) & ~3);
        const int32_t reference = mCentreLine != 0 ? mCentreLine : noCentre ? 0 : mGraphicArea.right / 2;
        if (reference == 0) return;
        // Sideways the same principle holds: the narrower part moves right. A box ending at 41 has
        // its middle at 20; over it, a graphic 20 wide has its middle at 10 and moves right by 12.
        const int32_t k = mValueArea.right / 2 - reference;
        if (k > 0)
            mGraphicArea.OffsetX(RoundUp4(k));
        else if (k < 0)
            mValueArea.OffsetX(RoundUp4(-k));
        return;
    }
    // The medium box already starts at 2, so it adds only 2. For a graphic ending at 30 it begins
    // at 34, the other classes at 36.
    mValueArea.OffsetX(RoundUp4(mGraphicArea.right + (size == kSizeMedium ? 2 : 4)));
    if (small) mValueArea.OffsetY(1);
    alignVertically();
}

void CtrlView::ComputeBounds() {
    // The left margin is repeated on the right so that a label as wide as the bounds is centred
    // over the parts. A medium value box alone spans 2 to 39, and the right edge becomes 41.
    mBounds = mGraphicArea | mValueArea;
    if ((mStyle & kStyleNoCentre) == 0 && !mBounds.IsEmpty() && mBounds.left != 0)
        mBounds.right += mBounds.left;
}

void CtrlView::LayoutLabel() {
    const bool small = GetSizeClass() == kSizeSmall;
    const int32_t font = small ? kFontLabelSmall : kFontLabel;
    const int32_t w = TextWidth(font, ModuleNameText());
    const int32_t fontHeight = FontHeight(font);
    // A box emptied by its style counts as absent too, not only one switched off by the flags.
    const bool noValue = (GetDataFlags() & CtrlViewData::kNoValue) != 0 || mValueArea.IsEmpty();
    if (mSideLabel) {
        mLabelArea = TArea(0, 0, RoundUp4(w), fontHeight);
        // With neither graphic nor value there is nothing to align with or to shift; the label
        // stays at the corner.
        if (mBounds.IsEmpty()) return;
        if (noValue) {
            mLabelArea.OffsetY(2);
            const bool noCentre = (mStyle & kStyleNoCentre) != 0;
            const int32_t reference = mCentreLine != 0 ? mCentreLine
                                      : noCentre       ? 0
                                                       : mGraphicArea.Height() / 2;
            // Aligns the middles of label and graphic as LayoutValue does with the value box: the
            // one whose middle is higher moves down.
            const int32_t c = mLabelArea.Height() / 2 - reference;
            if (c > 0)
                mGraphicArea.OffsetY(c);
            else if (c < 0)
                mLabelArea.OffsetY(RoundUp4(-c));
        } else {
            // The offset of 1 or 2 equals the inset of the text in DrawValueBox, so name and value
            // start at the same height.
            mLabelArea.OffsetY(mValueArea.top + (small ? 1 : 2) - mLabelArea.top);
        }
        // Label first, then a gap of 4 pixels. The bounds move along with the parts, since FitSize
        // reads them later.
        const int32_t shift = mLabelArea.right + 4;
        mGraphicArea.OffsetX(shift);
        mValueArea.OffsetX(shift);
        mBounds.OffsetX(shift);
        return;
    }
    // Makes the centre line the label's middle column: a line at 10 gives a width of 21, columns 0
    // to 20.
    if (noValue && mCentreLine != 0)
        mLabelArea = TArea(0, 0, 2 * mCentreLine + 1, RoundUp4(fontHeight));
    else
        mLabelArea = TArea(0, 0, mBounds.right, RoundUp4(fontHeight));
    // The small class takes 4 pixels off the rounded height: a font 9 high gives 12 and then 8.
    if (small) mLabelArea.bottom -= 4;
    const int32_t down = mLabelArea.Height();
    mGraphicArea.OffsetY(down);
    mValueArea.OffsetY(down);
    mBounds.OffsetY(down);
    const int32_t labelWidth = mLabelArea.Width();
    // A name wider than the parts widens the label equally on both sides and moves the parts by
    // half of that, so they stay centred. A name of 60 over a label of 41 gives (60 - 41 + 1) / 2
    // = 10, rounded to 12: the label grows to 65 and the parts move right by 12.
    if (w > labelWidth) {
        const int32_t a = RoundUp4((w - labelWidth + 1) / 2);
        mGraphicArea.OffsetX(a);
        mValueArea.OffsetX(a);
        mBounds.OffsetX(a);
        mLabelArea.right += 2 * a;
    }
}

void CtrlView::FitSize() {
    // The right and bottom edges are taken, not width and height, so an empty margin at the left
    // or top stays part of the view.
    const TArea all = mBounds | mLabelArea;
    SetSize(TPoint(std::max(all.right, 0), std::max(all.bottom, 0)));
}

void CtrlView::ShowProperties() {
    if (TSModul* module = GetModule()) module->SelectAsObject(true);
}

// --- Commands ---

bool CtrlView::HandleCommand(int32_t id, int32_t phase, int32_t* value) {
    int32_t scratch = 0;
    if (value == nullptr) value = &scratch;
    *value = 0;
    TSModul* module = GetModule();
    if (module == nullptr) return false;
    TTessorn* controller = ControllerOf(*module);
    if (id >= kFirstFileMenu && id <= kLastFileMenu && phase == kPhaseExecute) {
        // If the controller does not take the id, the code goes on and the switch ends in its
        // default, so the answer is false.
        if (controller != nullptr && controller->InsertFromFileMenu(id, module)) return true;
    }
    if (id > kLastFileMenu) return false;
    if (id >= kFirstInsertModule && id <= kLastInsertModule && phase == kPhaseExecute)
        return controller != nullptr && controller->InsertModule(id - kFirstInsertModule, module, 2);
    const bool execute = phase == kPhaseExecute;
    TEnsemble* ensemble = EnsembleOf(*module);
    TSModul* parent = ParentOf(*module);
    switch (id) {
    // Known and reported as enabled, but without any action at this level.
    case kCmdCut:
    case kCmdCopy:
        break;
    case kCmdDelete:
        // Sets a mark on the container instead of deleting the module here, since the call may
        // come from ContextMenu, which is still running on this view.
        if (execute && !IsLocked() && GetContainer() != nullptr) GetContainer()->SetPendingDelete(true);
        break;
    case kCmdDuplicate:
        if (execute && parent != nullptr) {
            // The top structure is never duplicated. A locked panel forbids duplicating too,
            // except for an instrument.
            const bool top = ensemble != nullptr && TopStructure(*ensemble) == module;
            const bool ownModule = ModuleTypeOf(*module) == MT_Instrument;
            if (!top && (!IsLocked() || ownModule)) {
                const std::vector<TSModul*> list = {module};
                parent->Duplicate(&list);
            }
        }
        break;
    case kCmdProperties:
        if (execute) ShowProperties();
        break;
    case kCmdLoadMap:
        if (execute) samplefiles::OpenSampleMapFile(*module);
        break;
    case kCmdReloadTape:
        if (execute) samplefiles::ReloadAudioData(*module);
        break;
    case kCmdExportTape:
        if (execute) samplefiles::SaveModuleAudioFile(*module);
        break;
    case kCmdOverwriteTape:
        if (execute) module->CallDeckSlot5();
        break;
    case kCmdPasteStructure:
        // The lock is tested again on execution, because nothing here ensures that the caller
        // asked for the enabled state first.
        if (execute && !IsLocked()) PasteStructureClipboard(*module);
        break;
    case kCmdSaveStructure:
        if (execute) SaveStructureAs(controller, module);
        break;
    case kCmdOpenStructure:
        if (execute) TSModul::OpenStructure(*module, 0);
        break;
    case kCmdOpenPanel:
        if (execute) TSModul::OpenPanel(*module, 0);
        break;
    case kCmdMidiLearn:
        // The only command here that answers the checked phase; for the others the value stays 0.
        if (phase == kPhaseChecked) *value = controller != nullptr && controller->IsMidiLearnOn();
        if (execute && controller != nullptr) controller->ToggleMidiLearn();
        break;
    case kCmdMapEditor:
        if (execute && controller != nullptr) controller->ShowMapEditorFor(module);
        break;
    case kCmdSnapshots:
        if (execute && controller != nullptr) controller->ShowSnapshotsOf(0, OwningInstrument(*module), true);
        break;
    case kCmdLockPanel:
    case kCmdUnlockPanel:
        if (execute && ensemble != nullptr) ensemble->SetPanelLocked(id == kCmdLockPanel);
        break;
    case kCmdAddSample:
    case kCmdLoadSample:
        // Both commands open the same dialogue; the flag is true for the one the menu calls
        // Replace Sample.
        if (execute) samplefiles::OpenAudioFile(*module, id == kCmdLoadSample);
        break;
    case kCmdShowInStructure:
        // The structure opened is the parent's, the one that contains this module.
        if (execute && parent != nullptr) TSModul::OpenStructure(*parent, 0);
        break;
    case kCmdSetToDefault:
        if (execute) module->ResendSourceValues();
        break;
    case kCmdSaveDelay:
        if (execute) SaveAudioFileAs(*module);
        break;
    case kCmdImportSamples:
        if (execute) samplefiles::ImportSamples(*module);
        break;
    default:
        return false;
    }
    // Unknown ids have already left through the default case, so only known commands are reported
    // as enabled.
    if (phase == kPhaseEnabled) *value = IsCommandEnabled(*module, id) ? 1 : 0;
    return true;
}

bool CtrlView::IsCommandEnabled(const TSModul& module, int32_t id) {
    switch (id) {
    case kCmdReloadTape:
        return module.CanEditTapeB();
    case kCmdExportTape:
        return module.CanEditTapeA();
    case kCmdOverwriteTape:
        return module.CanEditTapeC();
    case kCmdPasteStructure: {
        TEnsemble* ensemble = EnsembleOf(module);
        // The same conditions as on execution: an unlocked panel and a filled clipboard.
        return !IsPanelLockedFor(module) && ensemble != nullptr && ClipboardHoldsData(*ensemble);
    }
    case kCmdOpenStructure:
        return !IsStructureLocked(module);
    case kCmdShowInStructure: {
        const TSModul* parent = ParentOf(module);
        // The parent's lock counts here, not the module's, because it is the parent's structure
        // that would open.
        return parent != nullptr && !IsStructureLocked(*parent);
    }
    case kCmdSaveDelay:
        return HoldsAudioBuffer(module);
    default:
        return true;
    }
}

void CtrlView::PasteStructureClipboard(TSModul& module) {
    TEnsemble* ensemble = EnsembleOf(module);
    if (ensemble == nullptr || !ClipboardHoldsData(*ensemble)) return;
    MemoryFile& clipboard = ensemble->GetClipboardStream();
    // Reading starts at the stream's current position, so without going back to the start a second
    // paste would begin where the first one stopped.
    clipboard.setPosition(0, QX::GP::kSeekStart);
    // The handlers only note the failure. Clearing the clipboard, the message and the engine's
    // update follow after the try block, so the engine is updated after a failed paste as well.
    std::string failure;
    bool failed = false;
    try {
        module.Paste(clipboard, 1);
    } catch (const std::exception& error) {
        failed = true;
        failure = error.what();
    } catch (...) {
        failed = true;
    }
    if (failed) {
        // A copy that cannot be pasted is not offered again.
        ensemble->DestroyClipboard();
        MessageOk(std::string(kPasteFailedText) + failure);
    }
    // The audio engine takes the changed structure.
    if (IAudioProcessing* engine = GetAudioProcessing(ensemble))
        engine->UpdateProcessing(TopStructure(*ensemble));
}

// --- Palette, notifications ---

void CtrlView::RefreshPalette() {
    // The entries are pointers to the instrument's cells and not copies of the colours. They are
    // taken anew at each relayout and fall back to black without an instrument.
    TInstr* instrument = GetModule() != nullptr ? OwningInstrument(*GetModule()) : nullptr;
    for (size_t i = 0; i < mPalette.size(); ++i)
        mPalette[i] =
            instrument != nullptr ? instrument->GetColours().Cell(kPaletteCells[i]) : FallbackCell();
}

bool CtrlView::GetRedrawRegion(int32_t code, QX::GP::Region& region) const {
    region.clear();
    const TArea rect = GetRect();
    const TPoint origin = rect.TopLeft();
    // Moves an area from the view's coordinates to the container's and joins it to the result. The
    // union is built in a separate region, so the result is not overwritten while it is still
    // being read.
    auto add = [&](const TArea& area) {
        if (area.IsEmpty()) return;
        TArea moved = area;
        moved.Offset(origin);
        const QX::GP::Region part(QX::GP::Region::Rect{moved.left, moved.top, moved.right, moved.bottom});
        QX::GP::Region united;
        QX::GP::Region::unite(united, region, part);
        region.assign(united);
    };
    // Negative codes mean the whole view, as the code for it does. They must be caught first,
    // since the bit tests below would find bits set in them too.
    if (code < 0 || code == kNotifyWhole) {
        add(TArea(0, 0, rect.Width(), rect.Height()));
    } else {
        if ((code & 0x101) != 0) add(mLabelArea);
        // Value and graphic are repainted together, whichever of their bits is set.
        if ((code & 0x16) != 0) {
            add(mValueArea);
            add(mGraphicArea);
        }
    }
    return !region.isEmpty();
}

void CtrlView::InvalidateCode(int32_t code) {
    (void)code;
    // The whole control is repainted, whichever part the code names.
    GetControl().invalidate(0);
}

// --- Drawing helpers ---

void CtrlView::DrawLabel(IDrawContext& context, const TArea& update) {
    if (mLabelArea.IsEmpty() || !mLabelArea.Intersects(update)) return;
    const bool small = GetSizeClass() == kSizeSmall;
    const int32_t font = IsSelected() ? (small ? kFontLabelSelectedSmall : kFontLabelSelected)
                                      : (small ? kFontLabelSmall : kFontLabel);
    // Passed by address, since the cell and not its black value means no fill. The panel behind
    // the label stays visible.
    const uint32_t* noFill = &SharedColourCell(kColourNoFill);
    // A side label ends at its right edge, next to the graphic; a label on top is centred over the
    // parts.
    if (mSideLabel)
        context.DrawTextRight(mLabelArea.TopLeft(), mLabelArea, PanelFont(font), noFill, ModuleNameText());
    else
        context.DrawTextCentered(mLabelArea.top, mLabelArea, PanelFont(font), noFill, ModuleNameText());
}

TStr CtrlView::FormatValue(float value, float rangeMin, float rangeMax, int32_t sizeClass) {
    const int32_t m = RangeEnd(rangeMin);
    const int32_t big = RangeEnd(rangeMax);
    // n is the number of places before the point; what is left of the total width goes to
    // decimals. Ranges reaching below zero start with one more place for the sign.
    int32_t n = (m < 0 || big < 0) ? 6 : 5;
    if (m > -10000) {
        int32_t x0 = 10000;
        // Drops a place for each power of ten the range does not need. From 0 to 127, n goes 5, 4,
        // 3 and leaves 2 decimals of 5. From -60 to 0 it starts at 6 and stops at 3, as -60 needs
        // two digits and the sign.
        while (big < x0 && n > 1) {
            --n;
            x0 /= 10;
            if (m <= -x0) break;
        }
    }
    const int32_t total = sizeClass == kSizeSmall ? kValueWidthSmall : kValueWidth;
    // The range needs more places than the box has, such as 0 to 20000 in the small class with 4 -
    // 5 = -1, so the placeholder text is shown. It also stands for infinite and NaN values.
    if (total - n < 0 || !std::isfinite(value)) return TStr(kNoValueText);
    // Large enough for any finite float: 39 digits before the point, a sign, the point and at most
    // 4 decimals.
    char text[64];
    std::snprintf(text, sizeof(text), "%*.*f", static_cast<int>(n), static_cast<int>(total - n),
                  static_cast<double>(value));
    std::string s(text);
    s.erase(0, s.find_first_not_of(' '));
    // Zeros are cut only behind a decimal point, as 100 would otherwise become 1. 12.50 becomes
    // 12.5, and 3.0000 first becomes "3." and then 3.
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return TStr(s.c_str());
}

void CtrlView::DrawValueBox(IDrawContext& context, const TArea& update, float value) {
    if (mValueArea.IsEmpty() || !mValueArea.Intersects(update) || GetModule() == nullptr) return;
    const int32_t size = GetSizeClass();
    const bool small = size == kSizeSmall;
    const TStr text = FormatValue(value, GetModule()->GetRangeMin(), GetModule()->GetRangeMax(), size);
    const int32_t x0 = mValueArea.left;
    const int32_t y0 = mValueArea.top;
    const int32_t x1 = mValueArea.right;
    const int32_t y1 = mValueArea.bottom;
    const int32_t inset = small ? 1 : 2;
    // The frame takes two pixels on each side. In the small class the inset at top and bottom is
    // 1, so the text's background reaches under the inner frame, which is drawn later and covers
    // it.
    const TArea box(x0 + 2, y0 + inset, x1 - 2, y1 - inset);
    context.DrawTextCentered(y0 + inset, box, PanelFont(small ? kFontValueSmall : kFontValue),
                             &Colour(FieldShade), text);
    // Runs stop short of their end, so the top right and bottom left corners, where shadow meets
    // light, are left out.
    context.MoveTo(x1 - 2, y0);
    context.LineTo(x0, y0, Colour(PanelShadow));
    context.LineTo(x0, y1 - 1, Colour(PanelShadow));
    context.MoveTo(x0 + 1, y1 - 1);
    context.LineTo(x1 - 1, y1 - 1, Colour(PanelLight));
    context.LineTo(x1 - 1, y0, Colour(PanelLight));
    // The inner frame is a closed loop: each run begins on the corner that the run before it left
    // out.
    const uint32_t& grey = Colour(DeepGrey);
    context.MoveTo(x1 - 2, y0 + 1);
    context.LineTo(x0 + 1, y0 + 1, grey);
    context.LineTo(x0 + 1, y1 - 2, grey);
    context.LineTo(x1 - 2, y1 - 2, grey);
    context.LineTo(x1 - 2, y0 + 1, grey);
}

void CtrlView::DrawSelectionFrame(IDrawContext& context, const TArea& rect) {
    const uint32_t& black = SharedColourCell(kColourBlack);
    // The rectangle's right and bottom edges lie just outside it, so the frame runs one pixel
    // around it on all sides and covers none of its pixels.
    context.MoveTo(rect.left - 1, rect.top - 1);
    context.LineTo(rect.right, rect.top - 1, black);
    context.LineTo(rect.right, rect.bottom, black);
    context.LineTo(rect.left - 1, rect.bottom, black);
    context.LineTo(rect.left - 1, rect.top - 1, black);
}

void CtrlView::DrawSunkenFrame(IDrawContext& context, const TArea& rect, int32_t d) {
    // d is the number of free pixels between rectangle and frame; at 0 they touch. The corners at
    // top right and bottom left stay undrawn, as in the value box.
    context.MoveTo(rect.right + d - 1, rect.top - d - 1);
    context.LineTo(rect.left - d - 1, rect.top - d - 1, Colour(PanelShadow));
    context.LineTo(rect.left - d - 1, rect.bottom + d, Colour(PanelShadow));
    context.MoveTo(rect.left - d, rect.bottom + d);
    context.LineTo(rect.right + d, rect.bottom + d, Colour(PanelLight));
    context.LineTo(rect.right + d, rect.top - d - 1, Colour(PanelLight));
}

void CtrlView::DrawEdgeFrame(IDrawContext& context, const TArea& rect, const uint32_t& top,
                             const uint32_t& right, const uint32_t& bottom, const uint32_t& left, int32_t d) {
    // Goes round clockwise from the top left. Each corner takes the colour of the edge that starts
    // there, so the top right corner has the colour of the right edge.
    context.MoveTo(rect.left - d - 1, rect.top - d - 1);
    context.LineTo(rect.right + d, rect.top - d - 1, top);
    context.LineTo(rect.right + d, rect.bottom + d, right);
    context.LineTo(rect.left - d - 1, rect.bottom + d, bottom);
    context.LineTo(rect.left - d - 1, rect.top - d - 1, left);
}

// --- Small helpers ---

IFnt& CtrlView::PanelFont(int32_t id) {
    for (int n = 0; n < IFnt::kCount; ++n) {
        if (IFnt::kIds[static_cast<size_t>(n)] == id) return IFnt::At(n);
    }
    // An unknown id gets the first font, so callers always have a font object to refer to.
    return IFnt::At(0);
}

int32_t CtrlView::GetSizeClass() const {
    return GetDataFlags() & CtrlViewData::kSizeClassMask;
}

int32_t CtrlView::GetDataFlags() const {
    const CtrlViewData* data = GetCtrlViewData();
    // Without view data no flag is set: no part is switched off, and the size class is the one
    // numbered 0.
    return data != nullptr ? data->mFlags : 0;
}

// Rounds up to a multiple of 4: 41 gives 44, 44 stays 44 and -5 gives -4.
int32_t CtrlView::RoundUp4(int32_t v) {
    // In 64 bits, held to the largest multiple of 4, so that no size overflows.
    const int64_t rounded = (static_cast<int64_t>(v) + 3) & ~int64_t{3};
    return static_cast<int32_t>(std::min<int64_t>(rounded, INT32_MAX & ~3));
}

int32_t CtrlView::TextWidth(int32_t fontId, const TStr& text) {
    const auto* font = PanelFont(fontId).get();
    // A font that is not loaded measures 0, so the layout goes on without it. FontHeight does the
    // same.
    return font != nullptr
               ? font->getTextWidth(std::string_view(text.GetText(), text.GetLength()), UINT32_MAX)
               : 0;
}

int32_t CtrlView::FontHeight(int32_t fontId) {
    const auto* font = PanelFont(fontId).get();
    return font != nullptr ? font->getHeight() : 0;
}

TStr CtrlView::ModuleNameText() const {
    return GetModule() != nullptr ? TStr(ModuleName(*GetModule()).c_str()) : TStr();
}
