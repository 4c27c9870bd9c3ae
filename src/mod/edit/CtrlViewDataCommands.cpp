/*
 * Changes properties of a control's two panel records and puts the old values back. Commands walk
 * index 0 (panel A) and 1 (panel B), fetch the record through the module each time, and write only
 * to those the mask selects, so a missing record is passed over. Old values are held per index,
 * but they are taken at different moments: in Do for most commands, in OnRecord for the default
 * size, and in the constructor for visibility and the lamp's scheme. Undo is meaningful only after
 * that moment has passed.
 */
#include "CtrlViewDataCommands.h"

#include "CtrlData.h"
#include "TSModul.h"

#include <utility>

namespace {

// The record of index 0 (panel A) or 1 (panel B), or null without a holder.
CtrlViewData* RecordOfIndex(TSModul* module, int32_t index) {
    if (module == nullptr || module->mpCtrlData == nullptr) return nullptr;
    // GetData counts the panels from 1, while the mask bits and the arrays of old values count
    // from 0.
    return module->mpCtrlData->GetData(index + 1);
}

// Mask 2 selects index 1 (2 & 2) and not index 0 (2 & 1). Bits above the second are not looked at
// by callers, whose index is 0 or 1.
bool InPanelMask(int32_t mask, int32_t index) {
    return (mask & (1 << index)) != 0;
}

TPoint PointPlus(TPoint a, TPoint b) {
    return TPoint(a.x + b.x, a.y + b.y);
}

TPoint PointMinus(TPoint a, TPoint b) {
    return TPoint(a.x - b.x, a.y - b.y);
}

} // namespace

// --- CtrlViewDataCmd, CtrlViewDataBoolCmd -----------------------------------------------------------

template <class T>
CtrlViewDataValueCmd<T>::CtrlViewDataValueCmd(TSModul* module, int32_t panelMask, T value,
                                              const std::string& name, Getter getter, Setter setter)
    : mpModule(module), mPanelMask(panelMask), mNew(value), mGetter(std::move(getter)),
      mSetter(std::move(setter)) {
    SetName(name);
    AddUpdateFlags(UpdateFlag::Properties);
}

// Both old values are read before the first write, and read again on each run, so undo goes back
// to the state just before the latest Do.
template <class T> void CtrlViewDataValueCmd<T>::Do() {
    for (int32_t i = 0; i < 2; ++i)
        if (CtrlViewData* record = RecordOfIndex(mpModule, i)) mOld[i] = mGetter(*record);
    for (int32_t i = 0; i < 2; ++i)
        if (CtrlViewData* record = RecordOfIndex(mpModule, i);
            record != nullptr && InPanelMask(mPanelMask, i))
            mSetter(*record, mNew);
}

// Needs a Do before it: until then mOld holds T{}, and 0 or false would be written to the selected
// records.
template <class T> void CtrlViewDataValueCmd<T>::Undo() {
    for (int32_t i = 0; i < 2; ++i)
        if (CtrlViewData* record = RecordOfIndex(mpModule, i);
            record != nullptr && InPanelMask(mPanelMask, i))
            mSetter(*record, mOld[i]);
}

// The member bodies are in this source file and the header declares these two instantiations
// extern, so a further value type needs a line in both places or it will not link.
template class CtrlViewDataValueCmd<int32_t>;
template class CtrlViewDataValueCmd<bool>;

// --- CtrlViewDataCtrlSizeCmd ----------------------------------------------------------------------

CtrlViewDataCtrlSizeCmd::CtrlViewDataCtrlSizeCmd(TSModul* module, int32_t panelMask, int32_t value,
                                                 int32_t which)
    : mpModule(module), mPanelMask(panelMask), mNew(value), mWhich(which) {
    SetName("Set Size");
    AddUpdateFlags(UpdateFlag::Properties);
}

void CtrlViewDataCtrlSizeCmd::Do() {
    for (int32_t i = 0; i < 2; ++i)
        if (CtrlViewData* record = RecordOfIndex(mpModule, i)) mOld[i] = record->GetCtrlSize();
    for (int32_t i = 0; i < 2; ++i) {
        CtrlViewData* record = RecordOfIndex(mpModule, i);
        if (record == nullptr || !InPanelMask(mPanelMask, i)) continue;
        const TPoint size = record->GetCtrlSize();
        // The other dimension is taken from the record as it is now. With a size of 40 by 20 and a
        // new value of 60, a nonzero mWhich asks for 60 by 20, zero for 40 by 60.
        record->SetCtrlSize(mWhich != 0 ? TPoint(mNew, size.y) : TPoint(size.x, mNew));
    }
}

void CtrlViewDataCtrlSizeCmd::Undo() {
    for (int32_t i = 0; i < 2; ++i)
        if (CtrlViewData* record = RecordOfIndex(mpModule, i);
            record != nullptr && InPanelMask(mPanelMask, i))
            record->SetCtrlSize(mOld[i]);
}

// --- CtrlViewDataDefaultSizeCmd -------------------------------------------------------------------

CtrlViewDataDefaultSizeCmd::CtrlViewDataDefaultSizeCmd(TSModul* module, int32_t panelMask, int32_t sizeClass)
    : mpModule(module), mPanelMask(panelMask), mSizeClass(sizeClass) {
    SetName("Set Default Size");
    AddUpdateFlags(UpdateFlag::Properties);
}

// Keeps the sizes that Undo writes back. It must run before Do, which replaces the sizes without
// saving them; otherwise Undo would write the initial values of mOld.
void CtrlViewDataDefaultSizeCmd::OnRecord() {
    for (int32_t i = 0; i < 2; ++i)
        if (CtrlViewData* record = RecordOfIndex(mpModule, i)) mOld[i] = record->GetCtrlSize();
}

void CtrlViewDataDefaultSizeCmd::Do() {
    for (int32_t i = 0; i < 2; ++i)
        if (CtrlViewData* record = RecordOfIndex(mpModule, i);
            record != nullptr && InPanelMask(mPanelMask, i))
            record->SetDefaultSize(mSizeClass);
}

void CtrlViewDataDefaultSizeCmd::Undo() {
    for (int32_t i = 0; i < 2; ++i)
        if (CtrlViewData* record = RecordOfIndex(mpModule, i);
            record != nullptr && InPanelMask(mPanelMask, i))
            record->SetCtrlSize(mOld[i]);
}

// --- CtrlViewDataVisibleCmd -----------------------------------------------------------------------

CtrlViewDataVisibleCmd::CtrlViewDataVisibleCmd(TSModul* module, int32_t panelMask, bool visible,
                                               const std::string& name)
    : mpModule(module), mPanelMask(panelMask), mNew(visible) {
    SetName(name);
    AddUpdateFlags(UpdateFlag::Properties);
    // The old visibility is fixed here and Do doesn't read it again, because the moves built below
    // fit only this change of state.
    for (int32_t i = 0; i < 2; ++i)
        if (CtrlViewData* record = RecordOfIndex(mpModule, i)) mOld[i] = record->IsVisible();
    const ModuleViewHooks& hooks = GetModuleViewHooks();
    for (int32_t i = 0; i < 2; ++i) {
        CtrlViewData* record = RecordOfIndex(mpModule, i);
        // A panel whose visibility stays the same gets no move entry; Do and Undo skip it by the
        // same test.
        if (record == nullptr || !InPanelMask(mPanelMask, i) || mOld[i] == mNew) continue;
        const int32_t panel = i + 1;
        TPoint position(record->mArea.left, record->mArea.top);
        TPoint origin;
        TArea bounds;
        // Equal states were skipped above, so a true mOld means the control is being hidden, and
        // its live view can tell the place. Without a view, the hooks or the container's bounds,
        // the place stored in the record is used. The hooks are tested before they are called.
        if (record->mpViewA != nullptr && mOld[i] && hooks.viewRect != nullptr &&
            hooks.containerBounds != nullptr && hooks.containerBounds(*record->mpViewA, bounds)) {
            position = hooks.viewRect(*record->mpViewA).TopLeft();
            origin = bounds.TopLeft();
        } else {
            // The absolute corner of the other controls of the panel, so that a control shown
            // again lands where it was hidden from.
            TPoint corner;
            const TArea content = CtrlViewData::GetPanelContentBounds(*mpModule, panel, &corner);
            origin = PointPlus(content.TopLeft(), corner);
        }
        ModulMoveCommand& move = mMoves[i];
        // In both branches the entry starts with the place on the panel and has the place relative
        // to origin as its target. With origin (10, 30), hiding a control at (50, 40) gives the
        // target (40, 10); showing one stored at (40, 10) gives the start (50, 40).
        if (mNew) {
            move.AddEntry(mpModule, ModuleViewHooks::kControlView, panel, PointPlus(position, origin));
            move.SetNewPosition(mpModule, position);
        } else {
            move.AddEntry(mpModule, ModuleViewHooks::kControlView, panel, position);
            move.SetNewPosition(mpModule, PointMinus(position, origin));
        }
        move.AddOffset(origin);
    }
}

// Does nothing when the panel's move has no entry for this module, which is the case where the
// visibility did not change.
void CtrlViewDataVisibleCmd::Place(int32_t index, bool toTarget) {
    CtrlViewData* record = RecordOfIndex(mpModule, index);
    if (record == nullptr) return;
    for (const ModuleMoveEntry& entry : mMoves[index].GetEntries())
        if (entry.module == mpModule) record->SetPosition(toTarget ? entry.target : entry.start, true);
}

void CtrlViewDataVisibleCmd::Do() {
    for (int32_t i = 0; i < 2; ++i) {
        CtrlViewData* record = RecordOfIndex(mpModule, i);
        if (record == nullptr || !InPanelMask(mPanelMask, i) || mOld[i] == mNew) continue;
        // A control being hidden keeps its place relative to the panel's content; one being shown
        // goes back to its place on the panel.
        Place(i, !mNew);
        record->SetVisible(mNew);
    }
}

void CtrlViewDataVisibleCmd::Undo() {
    for (int32_t i = 0; i < 2; ++i) {
        CtrlViewData* record = RecordOfIndex(mpModule, i);
        if (record == nullptr || !InPanelMask(mPanelMask, i) || mOld[i] == mNew) continue;
        // Undoing a show (mOld false) takes the target, the hidden control's relative place;
        // undoing a hide takes the start, its place on the panel.
        Place(i, !mOld[i]);
        record->SetVisible(mOld[i]);
    }
}

// --- MeterViewDataCtrlSizeCmd ---------------------------------------------------------------------

namespace {

// A dynamic_cast of null is null, so a missing record and one of another kind look the same to the
// caller and are skipped.
MeterViewData* MeterOfIndex(TSModul* module, int32_t index) {
    return dynamic_cast<MeterViewData*>(RecordOfIndex(module, index));
}

LampBiViewData* LampOfIndex(TSModul* module, int32_t index) {
    return dynamic_cast<LampBiViewData*>(RecordOfIndex(module, index));
}

} // namespace

MeterViewDataCtrlSizeCmd::MeterViewDataCtrlSizeCmd(TSModul* module, int32_t panelMask, int32_t segments)
    : mpModule(module), mPanelMask(panelMask), mNew(segments) {
    SetName("Set Number of Lamps");
    AddUpdateFlags(UpdateFlag::Properties);
}

void MeterViewDataCtrlSizeCmd::Do() {
    // The old number is read from the record, so undo doesn't depend on what SetMeterSize makes of
    // the new one.
    for (int32_t i = 0; i < 2; ++i)
        if (MeterViewData* record = MeterOfIndex(mpModule, i)) mOld[i] = record->mMeterSize;
    for (int32_t i = 0; i < 2; ++i)
        if (MeterViewData* record = MeterOfIndex(mpModule, i);
            record != nullptr && InPanelMask(mPanelMask, i))
            record->SetMeterSize(mNew);
}

void MeterViewDataCtrlSizeCmd::Undo() {
    for (int32_t i = 0; i < 2; ++i)
        if (MeterViewData* record = MeterOfIndex(mpModule, i);
            record != nullptr && InPanelMask(mPanelMask, i))
            record->SetMeterSize(mOld[i]);
}

// --- LampBiViewDataChooseColorCmd -----------------------------------------------------------------

LampBiViewDataChooseColorCmd::LampBiViewDataChooseColorCmd(TSModul* module, int32_t panelMask,
                                                           uint32_t colour, bool on)
    : mpModule(module), mPanelMask(panelMask), mNew(colour), mOn(on) {
    SetName(on ? "Set On Color" : "Set Off Color");
    AddUpdateFlags(UpdateFlag::Properties);
}

// Shared by Do and Undo: colours holds one value per panel index, and mOn decides which of the two
// lamp colours is written. A record that has the colour already is neither written nor refreshed.
void LampBiViewDataChooseColorCmd::Apply(const uint32_t* colours) {
    for (int32_t i = 0; i < 2; ++i) {
        LampBiViewData* record = LampOfIndex(mpModule, i);
        if (record == nullptr || !InPanelMask(mPanelMask, i)) continue;
        uint32_t& cell = mOn ? record->mOnColour : record->mOffColour;
        if (cell == colours[i]) continue;
        cell = colours[i];
        record->Refresh(CtrlViewData::kStyleMask);
    }
}

void LampBiViewDataChooseColorCmd::Do() {
    for (int32_t i = 0; i < 2; ++i)
        if (LampBiViewData* record = LampOfIndex(mpModule, i))
            mOld[i] = mOn ? record->mOnColour : record->mOffColour;
    // The same colour for both indices; Apply leaves out the panel that is not in the mask.
    const uint32_t chosen[2] = {mNew, mNew};
    Apply(chosen);
}

void LampBiViewDataChooseColorCmd::Undo() {
    Apply(mOld);
}

// --- LampBiViewDataChooseDesignColorCmd -----------------------------------------------------------

LampBiViewDataChooseDesignColorCmd::LampBiViewDataChooseDesignColorCmd(TSModul* module, int32_t panelMask,
                                                                       int32_t scheme)
    : mpModule(module), mPanelMask(panelMask), mScheme(scheme & CtrlViewData::kStyleMask) {
    SetName("Set Color");
    AddUpdateFlags(UpdateFlag::Properties);
    // Scheme and colours are kept together, since a refresh after a change of scheme can replace a
    // custom lamp's colours, and the scheme alone would not bring them back.
    for (int32_t i = 0; i < 2; ++i) {
        if (LampBiViewData* record = LampOfIndex(mpModule, i)) {
            mOldScheme[i] = record->GetScheme();
            mOldOn[i] = record->mOnColour;
            mOldOff[i] = record->mOffColour;
        }
    }
}

void LampBiViewDataChooseDesignColorCmd::Do() {
    for (int32_t i = 0; i < 2; ++i) {
        LampBiViewData* record = LampOfIndex(mpModule, i);
        if (record == nullptr || !InPanelMask(mPanelMask, i) || record->GetScheme() == mScheme) continue;
        // Only the style bits are exchanged and the other flags stay. mScheme was cut down to
        // those bits in the constructor, so it can't set others.
        record->mFlags = (record->mFlags & ~CtrlViewData::kStyleMask) | mScheme;
        record->Refresh(CtrlViewData::kStyleMask);
    }
}

void LampBiViewDataChooseDesignColorCmd::Undo() {
    for (int32_t i = 0; i < 2; ++i) {
        LampBiViewData* record = LampOfIndex(mpModule, i);
        if (record == nullptr || !InPanelMask(mPanelMask, i)) continue;
        // Compared before the flags are written back, since afterwards the record would have the
        // old scheme and the difference would be lost.
        bool changed = record->GetScheme() != mOldScheme[i];
        record->mFlags = (record->mFlags & ~CtrlViewData::kStyleMask) | mOldScheme[i];
        // Only a custom scheme needs its colours written back, and before the refresh, so that it
        // works with the restored ones. The colours count as a change too: a lamp that was custom
        // all along is still refreshed if they differ.
        if (mOldScheme[i] == LampBiViewData::kCustom) {
            changed = changed || record->mOnColour != mOldOn[i] || record->mOffColour != mOldOff[i];
            record->mOnColour = mOldOn[i];
            record->mOffColour = mOldOff[i];
        }
        if (changed) record->Refresh(CtrlViewData::kStyleMask);
    }
}

// --- OneToggleButtonCmd ---------------------------------------------------------------------------

OneToggleButtonCmd::OneToggleButtonCmd(TSModul* module, int32_t panelMask, bool on)
    : mpModule(module), mPanelMask(panelMask), mNew(on) {
    SetName("One Toggle Button");
}

void OneToggleButtonCmd::Apply(int32_t index, bool on) {
    CtrlViewData* record = RecordOfIndex(mpModule, index);
    if (record == nullptr || !InPanelMask(mPanelMask, index)) return;
    const int32_t flags = record->GetFlags();
    // A record already in the wanted state is neither written nor refreshed. Otherwise only the
    // one bit moves: 0x03 turned on becomes 0x13, and 0x13 turned off becomes 0x03.
    if (((flags & kOneToggleBit) != 0) == on) return;
    record->SetFlags(on ? flags | kOneToggleBit : flags & ~kOneToggleBit);
    record->Refresh(kOneToggleBit);
}

void OneToggleButtonCmd::Do() {
    // Keeps just the bit of each panel, not the whole flags, so undo leaves the other flags as
    // they are by then.
    for (int32_t i = 0; i < 2; ++i)
        if (const CtrlViewData* record = RecordOfIndex(mpModule, i))
            mOld[i] = (record->GetFlags() & kOneToggleBit) != 0;
    for (int32_t i = 0; i < 2; ++i)
        Apply(i, mNew);
}

void OneToggleButtonCmd::Undo() {
    // The panels can get different values back, and Apply passes over the one outside the mask.
    for (int32_t i = 0; i < 2; ++i)
        Apply(i, mOld[i]);
}
