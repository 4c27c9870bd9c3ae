/*
 * Holds what a panel control remembers about how it is shown: flags, area, control size and up to
 * two attached views. Each change goes into the record first, and the views are then moved, told
 * to lay out or rebuilt through the hooks of GetModuleViewHooks, most of which are tested for
 * null, so that a record also works without a view layer. The kinds of control build on the base
 * record by calling its Init, Read and Write before adding their own defaults and fields. Read
 * must take fields in the order Write puts them, and uses the module version and the stored view
 * version to decide which fields are present.
 */
#include "CtrlViewData.h"

#include "CtrlData.h"
#include "ModuleTypeId.h"
#include "ModuleTypeTable.h"
#include "PanelColours.h"
#include "PortRecord.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TInOut.h"
#include "TSModul.h"
#include "ViewCommands.h"

#include <algorithm>

using portrecord::ReadInt;

namespace {

// The view record versions from which the kinds store their own fields.
constexpr int32_t kSwitchStyledVersion = 3;
constexpr int32_t kLampFlagsVersion = 5;
// The "After" limits are exclusive and the "UpTo" limits inclusive: lamp colours are stored from
// view version 4 on, the meter size from version 3 on.
constexpr int32_t kLampColoursAfter = 3;
constexpr int32_t kMeterSizeAfter = 2;
constexpr int32_t kTextOlderFieldsUpTo = 2;
// Module record versions of the older text and picture layouts.
constexpr int32_t kTextOldPointsExtraFrom = 308;
constexpr int32_t kTextAlignmentFrom = 308;
constexpr int32_t kBitmapShiftUpTo = 330;
constexpr int32_t kInstrPanelWordOffset = 1000;
// Notification code: the view lays itself out anew.
constexpr int32_t kViewLayoutCode = static_cast<int32_t>(0x80000000u);
// The style of a macro drawn without a frame.
constexpr int32_t kInvisibleFrameStyle = 0x10000;

// The records of the module's holder of the panel, or null without a holder.
const CtrlViewData* PanelRecordOf(const TSModul& module, int32_t panel) {
    return module.mpCtrlData != nullptr ? module.mpCtrlData->GetData(panel) : nullptr;
}

// An area without width or height, or with its edges swapped, counts as empty.
bool IsEmptyArea(const TArea& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

// Whether the container point equals the view's top-left corner.
bool SameTopLeft(const TArea& a, const TPoint& p) {
    return a.left == p.x && a.top == p.y;
}

bool SameArea(const TArea& a, const TArea& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The module's record of the slot, or a new one (which enters the slot itself); counted.
template <class P> P* TakeFromSlot(P* slot, TSModul& module) {
    P* params = slot != nullptr ? slot : new P(&module);
    params->AddHolder();
    return params;
}

} // namespace

// Each Take adds one holder to a record that the module's users share, so it needs exactly one
// matching Release. The same holds for the other three kinds below.
TXYViewParams* ViewParamsOf<TXYViewParams>::Take(TSModul& module) {
    return TakeFromSlot(module.mpXYViewParams, module);
}
// The record counts its own holders, so the module is not needed here; params must not be null.
void ViewParamsOf<TXYViewParams>::Release(TSModul&, TXYViewParams* params) {
    params->Release();
}
TBitmapCtrlViewParams* ViewParamsOf<TBitmapCtrlViewParams>::Take(TSModul& module) {
    return TakeFromSlot(module.mpBitmapViewParams, module);
}
void ViewParamsOf<TBitmapCtrlViewParams>::Release(TSModul&, TBitmapCtrlViewParams* params) {
    params->Release();
}
TArrayViewParams* ViewParamsOf<TArrayViewParams>::Take(TSModul& module) {
    return TakeFromSlot(module.mpArrayViewParams, module);
}
void ViewParamsOf<TArrayViewParams>::Release(TSModul&, TArrayViewParams* params) {
    params->Release();
}
TWaveformViewParams* ViewParamsOf<TWaveformViewParams>::Take(TSModul& module) {
    return TakeFromSlot(module.mpWaveformViewParams, module);
}
void ViewParamsOf<TWaveformViewParams>::Release(TSModul&, TWaveformViewParams* params) {
    params->Release();
}

void CtrlViewData::Init(TSModul* module, int32_t panel) {
    mpModule = module;
    mPanel = panel;
    // Panel 1 uses index 0 and any other panel index 1. OtherRecord relies on this pairing.
    mRecordIndex = panel == 1 ? 0 : 1;
}

// Returns the visibility from before the call, as 1 or 0, even when nothing changes. The flag is
// changed before the views are made, because CreateViews gives up on a record that is still
// hidden.
int CtrlViewData::SetVisible(bool show) {
    const bool visible = IsVisible();
    if (show == visible) return visible ? 1 : 0;
    if (show) {
        mFlags &= ~kHidden;
        CreateViews();
    } else {
        mFlags |= kHidden;
        RemoveViews();
    }
    return visible ? 1 : 0;
}

void CtrlViewData::SetFlags(int32_t flags) {
    if (flags == mFlags) return;
    if ((flags & kHidden) != 0) {
        // The views are taken away while the old flags still say visible. Once kHidden was stored,
        // SetVisible(false) would see no change and leave them standing.
        if (IsVisible()) SetVisible(false);
        mFlags = flags;
        return;
    }
    mFlags = flags;
    RefreshViews(0);
}

void CtrlViewData::Refresh(int32_t mask) {
    (void)mask;
    NotifyViews(kViewLayoutCode);
}

// Any nonzero "on" sets the bit. Nothing is refreshed when the bit already has the wanted state.
void CtrlViewData::SetFlagBit(int32_t bit, int32_t on, int32_t refreshMask) {
    const bool set = (mFlags & bit) != 0;
    if (set == (on != 0)) return;
    mFlags = on != 0 ? (mFlags | bit) : (mFlags & ~bit);
    Refresh(refreshMask);
}

// Bits of value outside the mask are ignored, so a caller cannot disturb neighbouring fields in
// mFlags.
void CtrlViewData::SetFlagField(int32_t mask, int32_t value, int32_t refreshMask) {
    if ((mFlags & mask) == (value & mask)) return;
    mFlags = (mFlags & ~mask) | (value & mask);
    Refresh(refreshMask);
}

void CtrlViewData::SetCtrlSize(const TPoint& size) {
    if (size == GetCtrlSize()) return;
    mDefaultWidth = size.x;
    mDefaultHeight = size.y;
    NotifyViews(kViewLayoutCode);
}

// The record takes the area in any case; apply only decides whether the views follow. A view that
// already has this rectangle is not set again.
void CtrlViewData::SetGeometry(const TArea& area, bool apply) {
    mArea = area;
    if (!apply) return;
    const ModuleViewHooks& hooks = GetModuleViewHooks();
    if (hooks.setViewRect == nullptr) return;
    for (CtrlView* view : {mpViewA, mpViewB}) {
        if (view == nullptr) continue;
        if (hooks.viewRect != nullptr && SameArea(hooks.viewRect(*view), area)) continue;
        hooks.setViewRect(*view, area);
    }
}

// Only the top-left corner is stored. Right and bottom stay as they were, so the width and height
// of mArea change unless the caller or the view sets them afterwards.
void CtrlViewData::SetPosition(const TPoint& position, bool apply) {
    mArea.left = position.x;
    mArea.top = position.y;
    if (!apply) return;
    const ModuleViewHooks& hooks = GetModuleViewHooks();
    if (hooks.moveView == nullptr) return;
    for (CtrlView* view : {mpViewA, mpViewB}) {
        if (view == nullptr) continue;
        if (hooks.viewRect != nullptr && SameTopLeft(hooks.viewRect(*view), position)) continue;
        hooks.moveView(*view, position);
    }
}

void CtrlViewData::CreateViews() {
    if (!IsVisible() || mpModule == nullptr) return;
    TSModul* parent = mpModule->mpParent;
    if (parent == nullptr || parent->mpCtrlData == nullptr) return;
    // Outside an instrument the parent has one record per panel, and that record places the child
    // in its own box views.
    if (parent->mType != MT_Instrument) {
        parent->mpCtrlData->GetData(mPanel)->CreateChildView(*this);
        return;
    }
    // An instrument shows its panels in two records: its panel window's (A) and its box's on the
    // ensemble panel (B).
    for (int32_t record : {2, 1}) {
        CtrlViewData* box = parent->mpCtrlData->GetData(record);
        // The whole of mPanel is compared, including the minimised bit, so a minimised record does
        // not match a plain panel number.
        if (box->mPanel == mPanel) box->CreateChildView(*this);
    }
}

void CtrlViewData::RemoveViews() {
    const ModuleViewHooks& hooks = GetModuleViewHooks();
    // Slot A is emptied until nothing moves up into it. With two views and no view layer, the
    // first round moves B into A and the second clears A.
    while (mpViewA != nullptr) {
        CtrlView* view = mpViewA;
        if (hooks.destroyView != nullptr) hooks.destroyView(*view);
        // A view that did not detach itself (no view layer) is let go here, so that this ends.
        if (mpViewA == view) {
            mpViewA = mpViewB;
            mpViewB = nullptr;
        }
    }
    mpViewB = nullptr;
}

void CtrlViewData::CreateChildViews(TessornKGLControlContainer& container, int32_t panel) {
    if (mpModule == nullptr || mpModule->mppChild == nullptr) return;
    for (int32_t i = 0; i < mpModule->mNumChildren; ++i) {
        TSModul* child = mpModule->mppChild[i];
        // Instruments are passed over here. Hidden children need no test, since CreateViewIn turns
        // them down itself.
        if (child == nullptr || child->mType == MT_Instrument || child->mpCtrlData == nullptr) continue;
        child->mpCtrlData->GetData(panel)->CreateViewIn(container, panel);
    }
}

void CtrlViewData::RefreshViews(int32_t code) {
    (void)code;
    NotifyViews(kViewLayoutCode);
}

int32_t CtrlViewData::CreateViewIn(TessornKGLControlContainer& container, int32_t panel) {
    if (!IsVisible()) return 0;
    const ModuleViewHooks& hooks = GetModuleViewHooks();
    if (hooks.createViewIn == nullptr) return 0;
    return hooks.createViewIn(*this, container, panel);
}

// With two views the answer of view B replaces that of view A; without views or a hook the answer
// is 0.
int32_t CtrlViewData::NotifyViews(int32_t code) {
    const ModuleViewHooks& hooks = GetModuleViewHooks();
    if (hooks.notifyView == nullptr) return 0;
    int32_t answer = 0;
    // A view may be taken away while it is told (a relayout that rebuilds a box): view B is
    // read after view A has answered.
    if (mpViewA != nullptr) answer = hooks.notifyView(*mpViewA, code);
    if (mpViewB != nullptr) answer = hooks.notifyView(*mpViewB, code);
    return answer;
}

void CtrlViewData::RelayoutViews() {
    const ModuleViewHooks& hooks = GetModuleViewHooks();
    if (hooks.relayoutView == nullptr) return;
    if (mpViewA != nullptr) hooks.relayoutView(*mpViewA);
    if (mpViewB != nullptr) hooks.relayoutView(*mpViewB);
}

// As in NotifyViews, B is read only after the operation on A has returned, and the last answer
// wins.
int32_t CtrlViewData::ForEachView(CtrlViewOp operation, int32_t argument) {
    if (operation == nullptr) return 0;
    int32_t answer = 0;
    if (mpViewA != nullptr) answer = operation(*mpViewA, argument);
    if (mpViewB != nullptr) answer = operation(*mpViewB, argument);
    return answer;
}

// Unites the areas of the module's shown siblings, leaving out the module itself and instruments,
// and returns the result relative to an origin. For siblings spanning 20,30 to 120,80 and a module
// at 10,40, the origin is 10,30 and the result is 10,0 to 110,50.
TArea CtrlViewData::GetPanelContentBounds(const TSModul& module, int32_t panel, TPoint* origin) {
    if (origin != nullptr) *origin = TPoint();
    TArea bounds;
    const TSModul* parent = module.mpParent;
    if (parent != nullptr && parent->mppChild != nullptr) {
        for (int32_t i = 0; i < parent->mNumChildren; ++i) {
            const TSModul* child = parent->mppChild[i];
            if (child == nullptr || child == &module || child->mType == MT_Instrument) continue;
            if (!child->IsShownOnPanel(panel)) continue;
            const CtrlViewData* record = PanelRecordOf(*child, panel);
            const TArea& r = record->mArea;
            if (!IsEmptyArea(r)) {
                // The first real area replaces the empty start value. Uniting with it instead
                // would pull the start value's corner into the result.
                if (IsEmptyArea(bounds)) {
                    bounds = r;
                } else {
                    bounds.left = std::min(bounds.left, r.left);
                    bounds.top = std::min(bounds.top, r.top);
                    bounds.right = std::max(bounds.right, r.right);
                    bounds.bottom = std::max(bounds.bottom, r.bottom);
                }
            } else if (!(child->mType == MT_Macro && (record->mFlags & kStyleMask) == kInvisibleFrameStyle)) {
                // A sibling without a size still counts with its top-left corner, as a point. Only
                // a frameless macro without a size adds nothing.
                bounds.left = std::min(bounds.left, r.left);
                bounds.top = std::min(bounds.top, r.top);
                bounds.right = std::max(bounds.right, r.left);
                bounds.bottom = std::max(bounds.bottom, r.top);
            }
        }
    }
    // Without content the bounds go back unshifted, and the origin stays at the default point set
    // on entry.
    if (IsEmptyArea(bounds)) return bounds;
    int32_t x = bounds.left;
    int32_t y = bounds.top;
    const CtrlViewData* own = module.mType != MT_Instrument ? PanelRecordOf(module, panel) : nullptr;
    if (own != nullptr) {
        // The module's own corner may push the origin further left or up, but not when it is a
        // frameless macro without a size, the same exception as for the siblings.
        const bool frameless = module.mType == MT_Macro && IsEmptyArea(own->mArea) &&
                               (own->mFlags & kStyleMask) == kInvisibleFrameStyle;
        if (!frameless) {
            x = std::min(x, own->mArea.left);
            y = std::min(y, own->mArea.top);
        }
    }
    if (origin != nullptr) *origin = TPoint(x, y);
    // The difference is taken in 64 bits and clamped, because two far-apart 32-bit coordinates
    // could overflow a 32-bit subtraction.
    const auto shift = [](int32_t v, int32_t by) {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} - by, INT32_MIN, INT32_MAX));
    };
    return TArea(shift(bounds.left, x), shift(bounds.top, y), shift(bounds.right, x),
                 shift(bounds.bottom, y));
}

// GetData counts panels from 1 while mRecordIndex counts from 0, so index 0 asks for panel 2 and
// index 1 for panel 1. Returns null without a holder.
CtrlViewData* CtrlViewData::OtherRecord() const {
    if (mpHolder == nullptr) return nullptr;
    return mpHolder->GetData(mRecordIndex == 0 ? 2 : 1);
}

TInOut& CtrlViewData::Read(TInOut& in, int32_t version) {
    // Module records older than this hold no view record. Nothing is consumed and the fields,
    // mStoredVersion included, keep their values, so derived readers must test version before they
    // trust mStoredVersion.
    if (version < kFirstViewRecordVersion) return in;
    mStoredVersion = ReadInt(in);
    mFlags = ReadInt(in);
    mArea.left = ReadInt(in);
    mArea.top = ReadInt(in);
    mArea.right = ReadInt(in);
    mArea.bottom = ReadInt(in);
    // Each repeated paste into the module's parent lands 4 pixels further right and down.
    if (mpModule != nullptr && mpModule->mpEnsemble != nullptr &&
        mpModule->mpEnsemble->GetPasteTarget() != nullptr &&
        mpModule->mpEnsemble->GetPasteTarget() == mpModule->mpParent) {
        // With a paste count of 3 the whole area moves by 12 pixels and keeps its size.
        const int32_t shift = 4 * mpModule->mpEnsemble->GetPasteCount();
        mArea = TArea(mArea.left + shift, mArea.top + shift, mArea.right + shift, mArea.bottom + shift);
    }
    mDefaultWidth = ReadInt(in);
    mDefaultHeight = ReadInt(in);
    return in;
}

// The order is the stream format: version, flags, area, then control size. Read takes them in the
// same order, and derived kinds append their fields after these.
TInOut& CtrlViewData::Write(TInOut& out) const {
    out << GetVersion() << mFlags << mArea << mDefaultWidth << mDefaultHeight;
    return out;
}

// Copies by writing the source to memory and reading it back, so Read's version rules and its
// paste shift apply here too. The source should be of the same kind, or the fields would not line
// up.
void CtrlViewData::CopyFrom(const CtrlViewData& source, bool takePosition) {
    ++mCopyCounter;
    const TPoint oldTopLeft(mArea.left, mArea.top);
    try {
        MemoryFile memory;
        memory.create(QX::GP::kModeReadWrite, 0, 1024);
        source.Write(memory);
        // Writing leaves the position at the end, so it must go back to the start before reading.
        memory.setPosition(0, QX::GP::kSeekStart);
        Read(memory, kCopyVersion);
    } catch (...) {
        // The counter must come down on the failure path as well, or the record would count as
        // being copied from then on.
        --mCopyCounter;
        throw;
    }
    --mCopyCounter;
    if (!takePosition) {
        // Right and bottom come first because they need the copied left and top. With an old
        // corner at 10,10 and a copied area of 100,50 to 140,70, the result is 10,10 to 50,30: the
        // source's size at the old place.
        mArea.right += oldTopLeft.x - mArea.left;
        mArea.bottom += oldTopLeft.y - mArea.top;
        mArea.left = oldTopLeft.x;
        mArea.top = oldTopLeft.y;
    }
}

FaderViewData::FaderViewData() {
    mDefaultWidth = kDefaultLength;
    mDefaultHeight = 0;
}

void FaderViewData::Init(TSModul* module, int32_t panel) {
    CtrlViewData::Init(module, panel);
    // Only real fader modules are forced to the fader style; other module types using this record
    // keep theirs.
    if (module == nullptr || module->mType != MT_Fader || (mFlags & kStyleMask) == kFaderStyle) return;
    mFlags = (mFlags & ~kStyleMask) | kFaderStyle;
    NotifyViews(kStyleMask);
}

TPoint FaderViewData::FitCtrlSize(const TPoint& size) const {
    // Rounds the length down to a multiple of 6 plus 1, and to at least 1. For example, 100 gives
    // 99 / 6 = 16, then 16 * 6 + 1 = 97.
    const int32_t length = size.x < 1 ? 1 : (size.x - 1) / 6 * 6 + 1;
    return TPoint(length, size.y);
}

void FaderViewData::SetCtrlSize(const TPoint& size) {
    CtrlViewData::SetCtrlSize(FitCtrlSize(size));
}

// The class bits in the flags count only while the size is the untouched default; any other size
// answers 6, meaning none of the presets.
int32_t FaderViewData::GetDefaultSize() const {
    return mDefaultWidth == kDefaultLength && mDefaultHeight == 0 ? (mFlags & kSizeClassMask) : 6;
}

void FaderViewData::SetDefaultSize(int32_t sizeClass) {
    if (sizeClass != 0 && sizeClass != 2 && sizeClass != 4) return;
    SetCtrlSize(TPoint(kDefaultLength, 0));
}

// Each view of the macro's box gets its own view of the child. A view for which the hook gives no
// container is passed over.
void MacroViewData::CreateChildView(CtrlViewData& child) {
    const ModuleViewHooks& hooks = GetModuleViewHooks();
    if (hooks.boxContainer == nullptr) return;
    for (CtrlView* view : {mpViewA, mpViewB}) {
        if (view == nullptr) continue;
        if (TessornKGLControlContainer* container = hooks.boxContainer(*view))
            child.CreateViewIn(*container, mPanel);
    }
}

void InstrViewData::CreateChildView(CtrlViewData& child) {
    const ModuleViewHooks& hooks = GetModuleViewHooks();
    if (hooks.boxContainer == nullptr) return;
    // The minimised bit is masked out because the children are created by plain panel number.
    const auto shown = static_cast<int32_t>(static_cast<uint32_t>(mPanel) & ~kMinimized);
    for (CtrlView* view : {mpViewA, mpViewB}) {
        if (view == nullptr) continue;
        if (TessornKGLControlContainer* container = hooks.boxContainer(*view))
            child.CreateViewIn(*container, shown);
    }
}

ButtonViewData::ButtonViewData() {
    mFlags |= kNoValue;
}

SwitchViewData::SwitchViewData() {
    mDefaultWidth = kDefaultSizes[0].x;
    mDefaultHeight = kDefaultSizes[0].y;
    mFlags |= kNoValue;
}

// Presets 0, 1 and 2 answer the classes 0, 2 and 4; a size that matches none answers 6.
// SetDefaultSize halves the class to get back to the preset.
int32_t SwitchViewData::GetDefaultSize() const {
    for (int32_t i = 0; i < 3; ++i) {
        if (GetCtrlSize() == kDefaultSizes[i]) return 2 * i;
    }
    return 6;
}

void SwitchViewData::SetDefaultSize(int32_t sizeClass) {
    if (sizeClass != 0 && sizeClass != 2 && sizeClass != 4) return;
    SetCtrlSize(kDefaultSizes[sizeClass / 2]);
}

ListViewData::ListViewData() {
    mDefaultWidth = 50;
    mDefaultHeight = 50;
    mFlags = (mFlags & ~kStyleMask) | kStyleList;
}

TInOut& SwitchViewData::Read(TInOut& in, int32_t version) {
    CtrlViewData::Read(in, version);
    // Older records without a style get the default size of their size class; those with a style
    // are laid out anew by the panel views.
    if (version >= kFirstViewRecordVersion && mStoredVersion < kSwitchStyledVersion &&
        (mFlags & kStyleMask) == 0) {
        // With class bits set the size becomes 38 by 12, otherwise 48 by 16.
        const bool sized = (mFlags & kSizeClassMask) != 0;
        mDefaultWidth = sized ? 38 : 48;
        mDefaultHeight = sized ? 12 : 16;
    }
    return in;
}

namespace {

// The lamp and meter size presets by size class (big, medium, small).
constexpr TPoint kMeterPresets[3] = {TPoint(5, 10), TPoint(2, 10), TPoint(2, 6)};
constexpr TPoint kLampPresets[3] = {TPoint(15, 15), TPoint(9, 9), TPoint(5, 5)};

struct SchemeColours {
    int32_t scheme;
    uint32_t on;
    uint32_t off;
};
constexpr SchemeColours kSchemeColours[] = {
    {LampBiViewData::kRed, 0xffff4645u, 0xff451e1du},
    {LampBiViewData::kGreen, 0xff46f032u, 0xff1e441du},
    {LampBiViewData::kBlue, 0xff50aaffu, 0xff1e3144u},
    {LampBiViewData::kYellow, 0xfff5a032u, 0xff453c1cu},
};

bool IsMeterModule(const TSModul* module) {
    return module != nullptr && IsMeterType(module->mType);
}

} // namespace

LampViewBaseData::LampViewBaseData() {
    mFlags |= kNoValue;
}

int32_t LampViewBaseData::GetDefaultSize() const {
    // The module type is asked as well as the record, so a plain lamp record on a meter module
    // still uses the meter sizes.
    const TPoint* presets = IsMeter() || IsMeterModule(mpModule) ? kMeterPresets : kLampPresets;
    for (int32_t i = 0; i < 3; ++i)
        if (GetCtrlSize() == presets[i]) return 2 * i;
    return 6;
}

void LampViewBaseData::SetDefaultSize(int32_t sizeClass) {
    if (sizeClass != 0 && sizeClass != 2 && sizeClass != 4) return;
    const TPoint* presets = IsMeter() || IsMeterModule(mpModule) ? kMeterPresets : kLampPresets;
    // For example, class 4 picks preset 2: 5 by 5 for a lamp, 2 by 6 for a meter.
    SetCtrlSize(presets[sizeClass / 2]);
}

LampBiViewData::LampBiViewData() {
    mDefaultWidth = 9;
    mDefaultHeight = 9;
    mFlags = (mFlags & ~(kStyleMask | kFrameMask)) | kRed | kFramed;
    // kRed is in the fixed table, so the colours can be filled before any module is set.
    UpdateSchemeColours();
}

// On and off are written only when the scheme is found, so a caller may pass its current colours
// and keep them on a miss.
bool DesignColor::FixedColours(int32_t scheme, uint32_t& on, uint32_t& off) {
    for (const SchemeColours& entry : kSchemeColours) {
        if (entry.scheme != scheme) continue;
        on = entry.on;
        off = entry.off;
        return true;
    }
    return false;
}

// Fixed schemes come from the table and kIndicator from the instrument's colours. For any other
// scheme, or without an instrument, the present colours stay.
void LampBiViewData::UpdateSchemeColours() {
    const int32_t scheme = GetScheme();
    if (FixedColours(scheme, mOnColour, mOffColour)) return;
    if (scheme != kIndicator || mpModule == nullptr || mpModule->mpInstr == nullptr) return;
    const uint32_t indicator = mpModule->mpInstr->GetColours().Get(PCC_Indicator);
    uint32_t off = 0xff000000u;
    for (int shift : {0, 8, 16}) {
        const uint32_t channel = (indicator >> shift) & 0xffu;
        // Each colour channel is cut to a fifth and truncated: 255 becomes 51 and 128 becomes 25.
        // The top byte is always set to 0xff.
        off |= static_cast<uint32_t>(static_cast<double>(channel) * 0.2) << shift;
    }
    mOnColour = indicator | 0xff000000u;
    mOffColour = off;
}

void LampBiViewData::Refresh(int32_t mask) {
    // The colours are worked out before the views are told, so that the new layout already finds
    // them.
    if ((mask & kStyleMask) != 0) UpdateSchemeColours();
    NotifyViews(kViewLayoutCode);
}

LampRGBViewData::LampRGBViewData() {
    mDefaultWidth = 9;
    mDefaultHeight = 9;
    mFlags = (mFlags & ~kFrameMask) | kFramed;
}

MeterViewData::MeterViewData() {
    mDefaultWidth = 2;
    mDefaultHeight = 10;
}

void MeterViewData::SetMeterSize(int32_t segments) {
    // Sizes out of range are clamped before the comparison, so asking again for more than the
    // maximum causes no second refresh.
    const int32_t n = std::clamp(segments, kMinMeterSize, kMaxMeterSize);
    if (n == mMeterSize) return;
    mMeterSize = n;
    Refresh(kStyleMask);
}

TextViewData::TextViewData() {
    mDefaultWidth = 128;
    mDefaultHeight = 12;
    mFlags = (mFlags & ~(kFrameMask | kStyleMask)) | kRaisedField | kCentred;
}

TInOut& LampViewBaseData::Read(TInOut& in, int32_t version) {
    CtrlViewData::Read(in, version);
    if (version >= kFirstViewRecordVersion && mStoredVersion < kLampFlagsVersion && !IsMeter())
        mFlags |= kNoValue;
    return in;
}

TInOut& LampBiViewData::Read(TInOut& in, int32_t version) {
    LampViewBaseData::Read(in, version);
    // Records up to view version 3 carry no colours; reading them anyway would swallow the fields
    // that follow.
    if (version >= kFirstViewRecordVersion && mStoredVersion > kLampColoursAfter) {
        mOnColour = static_cast<uint32_t>(ReadInt(in));
        mOffColour = static_cast<uint32_t>(ReadInt(in));
    }
    return in;
}

TInOut& LampBiViewData::Write(TInOut& out) const {
    CtrlViewData::Write(out);
    out << static_cast<int>(mOnColour) << static_cast<int>(mOffColour);
    return out;
}

TInOut& MeterViewData::Read(TInOut& in, int32_t version) {
    LampBiViewData::Read(in, version);
    // The size follows the colours when those are present. A version 3 meter record has the size
    // directly after the base fields. Stored values are clamped like those given to SetMeterSize.
    if (version >= kFirstViewRecordVersion && mStoredVersion > kMeterSizeAfter)
        mMeterSize = std::clamp(ReadInt(in), kMinMeterSize, kMaxMeterSize);
    return in;
}

TInOut& MeterViewData::Write(TInOut& out) const {
    LampBiViewData::Write(out);
    out << mMeterSize;
    return out;
}

void GraphViewData::Init(TSModul* module, int32_t panel) {
    CtrlViewData::Init(module, panel);
    mDefaultWidth = kNewSize.x;
    mDefaultHeight = kNewSize.y;
    // Modules other than a scope start with their graph hidden. A record read later brings its own
    // flags and may show it again.
    if (module != nullptr && module->mType != MT_Scope) SetVisible(false);
}

void DelayGraphViewData::Init(TSModul* module, int32_t panel) {
    CtrlViewData::Init(module, panel);
    mDefaultWidth = GraphViewData::kNewSize.x;
    mDefaultHeight = GraphViewData::kNewSize.y;
}

void BitmapViewData::Init(TSModul* module, int32_t panel) {
    BitmapViewBase::Init(module, panel);
    mDefaultWidth = kNewSize.x;
    mDefaultHeight = kNewSize.y;
}

TInOut& BitmapViewData::Read(TInOut& in, int32_t version) {
    BitmapViewBase::Read(in, version);
    // This test uses the module record's version, not the view's: areas stored up to version 330
    // are moved 4 pixels right and down.
    if (version >= kFirstViewRecordVersion && version <= kBitmapShiftUpTo)
        mArea = TArea(mArea.left + 4, mArea.top + 4, mArea.right + 4, mArea.bottom + 4);
    return in;
}

// Packs the panel and the minimised state into one number for the stream: panel 2 gives 2, or 1002
// when minimised. If both panel bits are set, panel 1 wins.
int32_t InstrViewData::PanelWord() const {
    const auto panel = static_cast<uint32_t>(mPanel);
    int32_t word = (panel & kMinimized) != 0 ? kInstrPanelWordOffset : 0;
    if ((panel & 1u) != 0)
        word += 1;
    else if ((panel & 2u) != 0)
        word += 2;
    return word;
}

void InstrViewData::SetPanelWord(int32_t word) {
    const bool minimized = word >= kInstrPanelWordOffset;
    // The remainder takes the offset off again, so 1001 gives panel 1. Every value other than 1
    // falls back to panel 2, so the record always names a panel.
    const int32_t shown = (minimized ? word % kInstrPanelWordOffset : word) == 1 ? 1 : 2;
    mPanel = static_cast<int32_t>(static_cast<uint32_t>(shown) | (minimized ? kMinimized : 0u));
}

TInOut& InstrViewData::Read(TInOut& in, int32_t version) {
    CtrlViewData::Read(in, version);
    // View version 1 has no panel word; mPanel then keeps the value it had.
    if (version >= kFirstViewRecordVersion && mStoredVersion > 1) SetPanelWord(ReadInt(in));
    return in;
}

TInOut& InstrViewData::Write(TInOut& out) const {
    CtrlViewData::Write(out);
    out << PanelWord();
    return out;
}

TInOut& TextViewData::Read(TInOut& in, int32_t version) {
    CtrlViewData::Read(in, version);
    // Without a view record mStoredVersion says nothing about this stream, so 0 stands in and
    // selects the older layout.
    const int32_t stored = version >= kFirstViewRecordVersion ? mStoredVersion : 0;
    // The older fields are read only through panel A's record, which hands the frame and alignment
    // on to the other one.
    if (IsPanelARecord() && stored <= kTextOlderFieldsUpTo) ReadOlderFields(in, version);
    return in;
}

void TextViewData::ReadOlderFields(TInOut& in, int32_t version) {
    if (version >= kFirstViewRecordVersion) {
        // These four values are not used, but they must be consumed to bring the stream to the
        // frame value.
        for (int i = 0; i < 4; ++i)
            ReadInt(in);
    } else {
        for (TPoint& point : mOldPlacement) {
            point.x = ReadInt(in);
            point.y = ReadInt(in);
        }
        if (version >= kTextOldPointsExtraFrom)
            for (int i = 0; i < 4; ++i)
                ReadInt(in);
    }
    CtrlViewData* other = OtherRecord();
    // Only the masked bits change, so each record keeps its other flags.
    auto applyToBoth = [&](int32_t mask, int32_t bits) {
        mFlags = (mFlags & ~mask) | bits;
        if (other != nullptr) other->mFlags = (other->mFlags & ~mask) | bits;
    };
    const int32_t frame = ReadInt(in);
    // A stored frame of 1 becomes flag value 8, 2 becomes 16, and anything else clears the frame
    // bits.
    applyToBoth(kFrameMask, frame == 1 ? 8 : frame == 2 ? 16 : 0);
    if (version >= kTextAlignmentFrom) {
        const int32_t alignment = ReadInt(in);
        applyToBoth(kStyleMask, alignment == 1 ? 0x10000 : alignment == 2 ? 0x20000 : 0);
        // Two more unused values close this layout and are read so that the next reader starts in
        // the right place.
        ReadInt(in);
        ReadInt(in);
    }
}

ReceiveTerminalViewData::ReceiveTerminalViewData() {
    mDefaultWidth = 50;
    mDefaultHeight = 50;
    // The style bits hold one value, not separate switches, so the old value is cleared before the
    // new one is set.
    mFlags = (mFlags & ~kStyleMask) | kStyleList;
}

SnapViewData::SnapViewData() {
    mDefaultWidth = 50;
    mDefaultHeight = 50;
    mFlags = (mFlags & ~kStyleMask) | kStyleMenu;
}
