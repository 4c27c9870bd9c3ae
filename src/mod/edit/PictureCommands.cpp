/*
 * Swaps a module's picture or frame index and puts the old one back on undo. The base command
 * holds the sequence and the saved values and reaches the picture and index only through four
 * virtual accessors, which the subclasses map to the structure icon, the bitmap view parameters,
 * the instrument panel or the macro's holder. OnRecord has to run before the first Do, because it
 * takes the picture still in place as the one to restore, whereas the old index is read by Do
 * itself.
 */
#include "PictureCommands.h"

#include "CtrlData.h"
#include "ModuleTreeStream.h"
#include "SharedBmp.h"
#include "TInstr.h"
#include "TSModul.h"
#include "ViewParams.h"

namespace {
// The structure view redraws the module's icon.
constexpr int32_t kStructureIconChanged = 4;
} // namespace

SetPictureCmd::SetPictureCmd(TSModul* owner, IBmp* picture, const std::string& name)
    : mpOwner(owner), mIsPicture(true), mpNewPicture(picture), mNewIndex(-1) {
    SetName(name);
}

// The new picture stays null here, so OnRecord registers only the picture in place, and Do and
// Undo touch nothing but the index.
SetPictureCmd::SetPictureCmd(TSModul* owner, int32_t index, const std::string& name)
    : mpOwner(owner), mIsPicture(false), mNewIndex(index) {
    SetName(name);
}

void SetPictureCmd::OnRecord() {
    if (mpNewPicture != nullptr) TBmpManager::RegisterClient(mpNewPicture, mpOwner);
    mpOldPicture = GetPicture();
    if (mpOldPicture != nullptr) TBmpManager::RegisterClient(mpOldPicture, mpOwner);
}

// Gives back the registrations made by OnRecord. Clearing the pointers makes a second call do
// nothing, but it also means Undo must not run afterwards, as it would set a null picture.
void SetPictureCmd::OnDiscard() {
    if (mpNewPicture != nullptr) TBmpManager::UnregisterClient(mpNewPicture, mpOwner);
    if (mpOldPicture != nullptr) TBmpManager::UnregisterClient(mpOldPicture, mpOwner);
    mpNewPicture = nullptr;
    mpOldPicture = nullptr;
}

void SetPictureCmd::Do() {
    // Read before the picture changes, and read again on a redo, so Undo returns to the index that
    // was current just before the latest Do.
    mOldIndex = GetIndex();
    if (mIsPicture) {
        SetPicture(mpNewPicture);
        // With 4 frames an old index of 3 is kept (4 <= 3 is false) and 5 becomes 0. An old index
        // of -1 turns into 4294967295 in the unsigned comparison and so becomes 0 as well. When
        // the picture is removed, the index is left alone.
        if (mpNewPicture != nullptr &&
            static_cast<uint32_t>(mpNewPicture->getFrameCount()) <= static_cast<uint32_t>(mOldIndex))
            SetIndex(0);
    } else {
        SetIndex(mNewIndex);
    }
}

void SetPictureCmd::Undo() {
    // The picture goes back first, so that the old index is applied to the picture it belonged to.
    if (mIsPicture) SetPicture(mpOldPicture);
    SetIndex(mOldIndex);
}

void SetStructBmpCmd::Do() {
    SetPictureCmd::Do();
    // SetPicture sends no notice of its own and SetIndex sends one only when the index changes, so
    // a swap that keeps the index depends on this call for its redraw.
    mpOwner->UpdateStructureView(kStructureIconChanged);
}

void SetStructBmpCmd::Undo() {
    SetPictureCmd::Undo();
    mpOwner->UpdateStructureView(kStructureIconChanged);
}

IBmp* SetStructBmpCmd::GetPicture() const {
    const SharedBmp* icon = mpOwner->mpPicture;
    return icon != nullptr ? icon->mpPicture.get() : nullptr;
}

void SetStructBmpCmd::SetPicture(IBmp* picture) {
    IBmp* current = GetPicture();
    if (current == picture) return;
    // The module joins the new picture before the pointer moves and leaves the old one afterwards,
    // so it never shows an icon it is not a client of. The early return above spares an unchanged
    // picture this exchange.
    if (picture != nullptr) TBmpManager::RegisterClient(picture, mpOwner);
    mpOwner->mpPicture = picture != nullptr ? TBmpManager::FindByPicture(picture) : nullptr;
    if (current != nullptr) TBmpManager::UnregisterClient(current, mpOwner);
}

int32_t SetStructBmpCmd::GetIndex() const {
    // A structure whose view data is not made yet has the index that new view data start with.
    if (mpOwner->mpModViewData == nullptr) return ModViewWithStructureData(nullptr).mPictureOption;
    const auto* data = dynamic_cast<const ModViewWithStructureData*>(mpOwner->mpModViewData);
    return data != nullptr ? data->mPictureOption : -1;
}

void SetStructBmpCmd::SetIndex(int32_t index) {
    // View data made here stay after an undo. That is consistent with GetIndex, which already
    // answered with the starting index while there were none, so Undo writes that same value back.
    if (mpOwner->mpModViewData == nullptr) mpOwner->mpModViewData = CreateModViewData(*mpOwner);
    auto* data = dynamic_cast<ModViewWithStructureData*>(mpOwner->mpModViewData);
    // View data of another type fail the cast and the index is dropped, which also covers the -1
    // that GetIndex reports for them.
    if (data != nullptr && data->SetIconIndex(index)) mpOwner->UpdateStructureView(kStructureIconChanged);
}

SetBitmapBmpCmd::SetBitmapBmpCmd(TSModul* module, IBmp* picture)
    : SetPictureCmd(module, picture, "Set Picture") {}

SetBitmapBmpCmd::SetBitmapBmpCmd(TSModul* module, int32_t index)
    : SetPictureCmd(module, index, "Set Picture Index") {}

void SetBitmapBmpCmd::Do() {
    // Panels count from 1 and the array from 0, so panel 2 is kept in mOldSizes[1]. The sizes must
    // be read before the base Do, since setting the picture can resize the records.
    for (int32_t panel = 1; panel <= 2; ++panel) {
        const CtrlViewData* record =
            mpOwner->mpCtrlData != nullptr ? mpOwner->mpCtrlData->GetData(panel) : nullptr;
        mOldSizes[panel - 1] = record != nullptr ? record->GetCtrlSize() : TPoint();
    }
    mpOwner->UpdateDerivedValues();
    SetPictureCmd::Do();
}

void SetBitmapBmpCmd::Undo() {
    // Putting the old picture back can resize the records again, so the saved sizes are written
    // after it to have the last word.
    SetPictureCmd::Undo();
    for (int32_t panel = 1; panel <= 2; ++panel) {
        CtrlViewData* record = mpOwner->mpCtrlData != nullptr ? mpOwner->mpCtrlData->GetData(panel) : nullptr;
        if (record != nullptr) record->SetCtrlSize(mOldSizes[panel - 1]);
    }
    mpOwner->UpdateDerivedValues();
}

IBmp* SetBitmapBmpCmd::GetPicture() const {
    const TBitmapCtrlViewParams* params = mpOwner->mpBitmapViewParams;
    return params != nullptr ? params->GetPicture() : nullptr;
}

void SetBitmapBmpCmd::SetPicture(IBmp* picture) {
    if (TBitmapCtrlViewParams* params = mpOwner->mpBitmapViewParams) params->SetPicture(picture);
}

int32_t SetBitmapBmpCmd::GetIndex() const {
    const TBitmapCtrlViewParams* params = mpOwner->mpBitmapViewParams;
    return params != nullptr ? params->GetPictureIndex() : -1;
}

void SetBitmapBmpCmd::SetIndex(int32_t index) {
    if (TBitmapCtrlViewParams* params = mpOwner->mpBitmapViewParams) params->SetPictureIndex(index);
}

namespace {
// The instrument whose panel the module is: an instrument module's own.
TInstr* PanelInstrument(const TSModul* module) {
    // The type of the control data decides, not mpInstr: a module of another kind yields null even
    // when its mpInstr is set. Null control data fail the cast in the same way.
    return module != nullptr && dynamic_cast<const InstrData*>(module->mpCtrlData) != nullptr
               ? module->mpInstr
               : nullptr;
}
} // namespace

SetInstrPanelBmpCmd::SetInstrPanelBmpCmd(TSModul* instrument, IBmp* picture)
    : SetPictureCmd(instrument, picture, "Set Instrument Panel Picture") {}

SetInstrPanelBmpCmd::SetInstrPanelBmpCmd(TSModul* instrument, int32_t index)
    : SetPictureCmd(instrument, index, "Set Instrument Panel Picture Index") {}

IBmp* SetInstrPanelBmpCmd::GetPicture() const {
    const TInstr* instrument = PanelInstrument(mpOwner);
    return instrument != nullptr ? instrument->GetBackgroundPicture() : nullptr;
}

void SetInstrPanelBmpCmd::SetPicture(IBmp* picture) {
    if (TInstr* instrument = PanelInstrument(mpOwner)) instrument->SetBackgroundPicture(picture);
}

int32_t SetInstrPanelBmpCmd::GetIndex() const {
    // The index is kept in the holder while the picture belongs to the instrument, so this needs
    // only the control data and not PanelInstrument.
    const auto* holder = dynamic_cast<const InstrData*>(mpOwner->mpCtrlData);
    return holder != nullptr ? holder->mPictureOption : -1;
}

void SetInstrPanelBmpCmd::SetIndex(int32_t index) {
    auto* holder = dynamic_cast<InstrData*>(mpOwner->mpCtrlData);
    // An equal index returns before the redraw, so a picture command that keeps its index causes
    // no view update from here.
    if (holder == nullptr || holder->mPictureOption == index) return;
    holder->mPictureOption = index;
    mpOwner->UpdatePanelViewsInInstrument();
}

SetMacroPanelBmpCmd::SetMacroPanelBmpCmd(TSModul* macro, IBmp* picture)
    : SetPictureCmd(macro, picture, "Set Macro Panel Picture") {}

SetMacroPanelBmpCmd::SetMacroPanelBmpCmd(TSModul* macro, int32_t index)
    : SetPictureCmd(macro, index, "Set Macro Panel Picture Index") {}

IBmp* SetMacroPanelBmpCmd::GetPicture() const {
    const auto* holder = dynamic_cast<const MacroData*>(mpOwner->mpCtrlData);
    return holder != nullptr ? holder->GetPicture() : nullptr;
}

void SetMacroPanelBmpCmd::SetPicture(IBmp* picture) {
    if (auto* holder = dynamic_cast<MacroData*>(mpOwner->mpCtrlData)) holder->SetPicture(picture);
}

int32_t SetMacroPanelBmpCmd::GetIndex() const {
    const auto* holder = dynamic_cast<const MacroData*>(mpOwner->mpCtrlData);
    return holder != nullptr ? holder->mPictureOption : -1;
}

void SetMacroPanelBmpCmd::SetIndex(int32_t index) {
    auto* holder = dynamic_cast<MacroData*>(mpOwner->mpCtrlData);
    if (holder == nullptr || holder->mPictureOption == index) return;
    // Stored before the views are notified, so a view that reads the option in response finds the
    // new value.
    holder->mPictureOption = index;
    for (int32_t panel = 1; panel <= MacroData::kNumViews; ++panel)
        holder->GetData(panel)->NotifyViews(-1);
}

// The icon commands of instruments and macros differ only in their undo names. Passing nullptr
// selects the picture constructor and removes the icon, while a literal 0 selects the index
// constructor.
SetInstrStructBmpCmd::SetInstrStructBmpCmd(TSModul* instrument, IBmp* picture)
    : SetStructBmpCmd(instrument, picture, "Set Instrument Structure Icon") {}

SetInstrStructBmpCmd::SetInstrStructBmpCmd(TSModul* instrument, int32_t index)
    : SetStructBmpCmd(instrument, index, "Set Instrument Structure Icon Index") {}

SetMacroStructBmpCmd::SetMacroStructBmpCmd(TSModul* macro, IBmp* picture)
    : SetStructBmpCmd(macro, picture, "Set Macro Structure Icon") {}

SetMacroStructBmpCmd::SetMacroStructBmpCmd(TSModul* macro, int32_t index)
    : SetStructBmpCmd(macro, index, "Set Macro Structure Icon Index") {}
