// Snapshot recall, morph and randomize of an instrument: which panel controls take part and in
// which order, what else each operation sets, and the glide of the morph position.
//
// These run on the UI thread and, through MIDI, the glide routine and the Snapshot module, on the
// audio thread. Nothing here allocates, locks or touches a window: window refreshes become marks
// (MarkSnapshotWindow, TSModul::RequestPanelRefresh) that the ensemble's timer passes on, and under
// a realtime scope names and route-selecting values are left to the timer as well.
#include "TInstr.h"

#include "AudioProcessingLink.h"
#include "ModuleTypeId.h"
#include "PanelValues.h"
#include "RealtimeScope.h"
#include "TEnsCom.h"
#include "TEnsemble.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "DocumentObserver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Panel update code of a Snapshot module that shows a new snapshot.
constexpr int32_t kSnapshotModuleRedraw = 1024;
// The control rate when no audio controller is attached.
constexpr int32_t kDefaultControlRate = 400;
// Bank row x 256 + slot: the form of morph ends and pending names.
constexpr int32_t kRowShift = 8;
constexpr int32_t kSlotMask = 0xFF;

// A stored value that counts as set: not +infinity for a Snap Value, 0 or more for the others.
bool IsSet(const TSrcVar& source, float value) {
    return source.mpModule->mType == MT_SnapValue ? value != std::numeric_limits<float>::infinity()
                                                  : value >= 0.0f;
}

// Calls visit(module) for every panel control of the instrument (the instrument's panel element
// list, which the audio thread may read) that has a value source and voice memory.
template <class Visit> void ForEachPanelControl(TInstr& instr, Visit visit) {
    const TMidiTable& table = instr.GetMidiTables().Get(TMidiInTables::PanelElements);
    for (const TMidiTableEntry& entry : table.entries) {
        TModuleMem* mem = entry.record;
        TSModul* module = mem != nullptr ? mem->mpModule : nullptr;
        if (module != nullptr && module->mpSrcVar != nullptr && module->mpMem != nullptr) {
            visit(*module);
        }
    }
}

// A Snap Value takes v as its value and sends it on output 0.
void SetSnapValue(TSModul& module, float value) {
    module.mpSrcVar->mValue = value;
    module.CopyMidiValuesToRecord();
    module.mpMem->SetOutput(0, value);
    module.mpMem->SendToAllVoices(0, value);
}

// Sets a value of a control (the second source of an XY when second). Under a realtime scope a
// Receive or Switch keeps it as its deferred value, which the ensemble's timer sets: selecting a
// route is work for the UI thread.
void SetControlValue(TSModul& module, float value, bool second, bool force) {
    if (second) {
        SetModuleSourceValue2(module.mpMem, value, kSourceUpdateAll);
    } else if (module.mType == MT_SnapValue) {
        SetSnapValue(module, value);
    } else if (IsRouteSelectorType(module.mType) && TRealtimeScope::Active()) {
        module.mpSrcVar->mDeferredValue.store(value, std::memory_order_release);
        if (module.mpEnsemble != nullptr) module.mpEnsemble->NoteDeferredValues();
    } else {
        SetModuleSourceValue(module.mpMem, value, kSourceUpdateAll, force);
    }
}

// A stepped control (Receive, List, Switch, Button) takes a set value that lies on another
// position; true when it did.
bool SetSteppedValue(TSModul& module, float value) {
    const TSrcVar& source = *module.mpSrcVar;
    if (value < 0.0f || source.IsSamePosition(value)) return false;
    SetControlValue(module, value, false, false);
    return true;
}

// A continuous control takes the stored value of (row, slot) of each of its sources that is set.
void SetStoredValues(TSModul& module, int32_t row, int32_t slot) {
    const float value = module.mpSrcVar->GetStoredValue(row, slot);
    if (IsSet(*module.mpSrcVar, value)) SetControlValue(module, value, false, false);
    if (module.mType == MT_XY && module.mpSrcVar2 != nullptr) {
        const float y = module.mpSrcVar2->GetStoredValue(row, slot);
        if (IsSet(*module.mpSrcVar2, y)) SetControlValue(module, y, true, false);
    }
}

// The (row, slot) a morph end reads: (-1 unset, or a row that holds no bank) gives the slot -1,
// for which the value sources answer their default.
void MorphEndSource(const TInstr& instr, int32_t end, int32_t& row, int32_t& slot) {
    if (end < 0) {
        row = instr.GetCurrentBankRow();
        slot = -1;
        return;
    }
    row = end >> kRowShift;
    slot = instr.GetBank(row) != nullptr ? end & kSlotMask : -1;
}

// Whether a value would change a source: any other value for a Snap Value, another position for
// the others.
bool ChangesSource(const TSrcVar& source, float value) {
    return source.mpModule->mType == MT_SnapValue ? value != source.mValue : !source.IsSamePosition(value);
}

// A source takes value (the second source of an XY when second) when the value is set and changes
// it; true when it took it.
bool TakeValue(TSModul& module, const TSrcVar& source, float value, bool second) {
    if (!IsSet(source, value) || !ChangesSource(source, value)) return false;
    SetControlValue(module, value, second, false);
    return true;
}

// The value of any of a row's slots, the spare slot too; unset when the row has no array.
float SlotValue(const TSrcVar& source, int32_t row, int32_t slot) {
    const float* values = source.GetSnapshotArray(row);
    return values != nullptr ? values[slot] : source.UnsetMarker();
}

// Every snapshot candidate but the Snapshot modules takes its stored values of (row, slot); true
// when a value changed.
bool LoadStoredValues(TInstr& instr, int32_t row, int32_t slot) {
    bool changed = false;
    ForEachPanelControl(instr, [&](TSModul& module) {
        if (!module.IsSnapshotCandidate() || module.mType == MT_Snapshot) return;
        changed =
            TakeValue(module, *module.mpSrcVar, SlotValue(*module.mpSrcVar, row, slot), false) || changed;
        if (module.mType == MT_XY && module.mpSrcVar2 != nullptr)
            changed = TakeValue(module, *module.mpSrcVar2, SlotValue(*module.mpSrcVar2, row, slot), true) ||
                      changed;
    });
    return changed;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Recall

void TInstr::RecallSnapshot(int32_t slot) {
    const TSnapBank* bank = GetCurrentBank();
    if (slot < 0 || slot >= kSnapshotSlots || bank == nullptr) return;
    if (bank->mUsed[static_cast<size_t>(slot)] == 0) {
        MarkSnapshotWindow(kMarkCurrentSnapshot);
        if (mpModule != nullptr) mpModule->RequestPanelRefresh(kPanelUpdateSettings);
    } else if (mGlideNextRecall != 0) {
        RecallSnapshotGliding(slot, false);
        mGlideNextRecall = 0;
    } else {
        if (RecallSnapshotValues(slot, false) && mpEnsemble != nullptr) mpEnsemble->SetModified(1);
        const bool toB = mMorphTarget > 0.5f;
        mMorphSide = toB ? kMorphSideB : kMorphSideA;
        if (toB)
            SetMorphSourceB(mCurrentBankRow, slot, false);
        else
            SetMorphSourceA(mCurrentBankRow, slot, false);
        SetMorphPosition(toB ? 1.0f : 0.0f, true);
        MarkSnapshotWindow(kMarkMorphSide);
    }
    MarkSnapshotWindow(kNotifyBrowserMark);
}

float TInstr::SnapshotModuleValue(int32_t row, int32_t slot) const {
    const int32_t used = CountUsedSnapshots(row);
    const int32_t index = GetUsedIndexInRow(row, slot);
    if (used <= 0 || index < 0) return 0.0f;
    return 1.0f - static_cast<float>(index) / static_cast<float>(used);
}

void TInstr::SetSnapshotModuleValues(float value) {
    const int32_t changed = mChanged;
    ForEachPanelControl(*this, [value](TSModul& module) {
        if (module.mType != MT_Snapshot) return;
        // Forced when the value differs: an empty bank has no position to tell it from another.
        SetModuleSourceValue(module.mpMem, value, kSourceUpdateAll, module.mpSrcVar->mValue != value);
        module.RequestPanelRefresh(kSnapshotModuleRedraw);
    });
    mChanged = changed;
}

void TInstr::SendRecallToSnapshotModules(int32_t row, int32_t slot) {
    const float value = SnapshotModuleValue(row, slot);
    const float number = static_cast<float>(slot + 1);
    const bool toB = mMorphTarget >= 0.5f;
    ForEachPanelControl(*this, [&](TSModul& module) {
        if (module.mType != MT_Snapshot || !module.IsSnapshotCandidate()) return;
        module.SetOutputAndSend(0, 0, number);
        module.SetOutputAndSend(1, 1, static_cast<float>(row + 1));
        module.SetOutputAndSend(2, 2, 1.0f);
        if (toB)
            module.SetOutputAndSend(5, 5, number);
        else
            module.SetOutputAndSend(4, 4, number);
        SetModuleSourceValue(module.mpMem, value, kSourceUpdateAll, false);
        module.RequestPanelRefresh(kSnapshotModuleRedraw);
    });
}

void TInstr::ApplyRecalledSettings(int32_t slot) {
    const TSnapBank* bank = GetCurrentBank();
    if (bank == nullptr) return;
    const auto i = static_cast<size_t>(slot);
    SetVoiceNumbers(-1, bank->mUnisonVoices[i], bank->mThirdVoiceCount[i]);
    SetUnisonSpread(bank->mUnisonSpread[i]);
    SetNoteShift(bank->mInstrWord[i]);
    // The tune walk over the instruments inside allocates: only for a tune that changes.
    if (bank->mTune[i] != mTune) SetTune(bank->mTune[i], false);
    // The root instrument's snapshots carry the tempo, taken when the ensemble says so.
    if (IAudioProcessing* controller = GetAudioProcessing(mpEnsemble);
        controller != nullptr && bank->HasTempo() && (*bank->mpTempo)[i] > 0.0f &&
        mpEnsemble->GetBpmBySnapshot() != 0) {
        controller->SetTempo((*bank->mpTempo)[i]);
        MarkSnapshotWindow(kUpdateToolboxMark);
    }
    // A recalled program goes out as a program change when the panel sends MIDI.
    if (mMidiOutActive != 0 && mPanelToMidi != 0 && mpEnsemble != nullptr) {
        mpEnsemble->SendProgramChange(GetMidiOutPort(), mSendChannel, slot);
        if (mSendChannel >= 0) MarkSnapshotWindow(kNotifyHostProgramMark);
    }
}

bool TInstr::RecallSnapshotValues(int32_t slot, bool fromParent) {
    if (mStoreAndRecall > 0 || slot < 0 || slot >= kSnapshotSlots || (fromParent && !FollowsParent()))
        return false;
    struct Counter {
        int32_t& count;
        explicit Counter(int32_t& c) : count(c) { ++count; }
        ~Counter() { --count; }
    } counter(mStoreAndRecall);

    const int32_t row = mCurrentBankRow;
    mCurrentSnapshotBankRow = row;
    mCurrentSnapshotSlot = slot;
    const TSnapBank* bank = GetCurrentBank();
    if (bank == nullptr || bank->mUsed[static_cast<size_t>(slot)] == 0) return false;

    SetCurrentSnapshot(row, slot);
    StoreSnapshotDirect(kCaptureSlot);
    SetShowingRecall(true);
    mCaptured = 0;
    bool changed = false;
    {
        TMorphSuspension suspension(mpEnsemble);
        ForEachPanelControl(*this, [&](TSModul& module) {
            if (!module.IsSnapshotCandidate()) return;
            const float value = module.mpSrcVar->GetStoredValue(row, slot);
            switch (module.mType) {
            case MT_Receive:
            case MT_Switch:
                changed = SetSteppedValue(module, value) || changed;
                break;
            case MT_List:
                SetSteppedValue(module, value);
                break;
            case MT_Snapshot:
                break; // below, with the gliding recall's form
            default:
                SetStoredValues(module, row, slot);
                break;
            }
        });
        SendRecallToSnapshotModules(row, slot);
        mChanged = 0;
        MarkSnapshotWindow(kMarkCurrentSnapshot);
        if (mpModule != nullptr) mpModule->RequestPanelRefresh(kPanelUpdateSettings);
        ApplyRecalledSettings(slot);
    }
    if (mpModule != nullptr) mpModule->RecallChildSnapshots(row, slot);
    return changed;
}

void TInstr::RecallSnapshotGliding(int32_t slot, bool fromParent) {
    if (mStoreAndRecall > 0 || slot < 0 || slot >= kSnapshotSlots || (fromParent && !FollowsParent())) return;
    const int32_t row = mCurrentBankRow;
    const TSnapBank* bank = GetCurrentBank();
    if (bank == nullptr || bank->mUsed[static_cast<size_t>(slot)] == 0) return;

    SetCurrentSnapshot(row, slot);
    StoreSnapshotDirect(kCaptureSlot);
    SetShowingRecall(true);
    mCaptured = 0;
    // The morph glides from the end it was at to the recalled snapshot, which becomes the other end.
    const bool toA = mMorphTarget > 0.5f;
    (toA ? mMorphEndA : mMorphEndB) = (row << kRowShift) + slot;
    mMorphSide = toA ? kMorphSideA : kMorphSideB;
    JumpToMorphEnd(false, toA);
    SetMorphPosition(toA ? 0.0f : 1.0f, false);
    {
        TMorphSuspension suspension(mpEnsemble);
        SendRecallToSnapshotModules(row, slot);
    }
    MarkSnapshotWindow(kMarkMorphEnds | kMarkMorphSide | kMarkCurrentSnapshot);
    if (mpModule != nullptr) mpModule->RequestPanelRefresh(kPanelUpdateSettings);
    ApplyRecalledSettings(slot);
    if (mpModule != nullptr) mpModule->RecallChildSnapshots(row, slot);
}

// ---------------------------------------------------------------------------------------------
// Morph

void TInstr::SetMorphSource(bool endA, int32_t row, int32_t slot, bool apply) {
    const TSnapBank* bank = GetBank(row);
    if (bank == nullptr) return;
    int32_t& end = endA ? mMorphEndA : mMorphEndB;
    if (slot >= 0 && slot < kSnapshotSlots && bank->mUsed[static_cast<size_t>(slot)] != 0) {
        end = (row << kRowShift) + slot;
    } else {
        end = -1;
        slot = -1;
    }
    MarkSnapshotWindow(kMarkMorphEnds);
    if (apply) {
        ApplyMorph(false);
        if (mMorphSide == (endA ? kMorphSideA : kMorphSideB) && JumpToMorphEnd(false, endA) &&
            mpEnsemble != nullptr)
            mpEnsemble->SetModified(1);
    }
    if (mpModule == nullptr) return;
    if (endA)
        mpModule->ParentSetMorphSourceA(row, slot, apply);
    else
        mpModule->ParentSetMorphSourceB(row, slot, apply);
}

void TInstr::SetMorphSourceA(int32_t row, int32_t slot, bool apply) {
    SetMorphSource(true, row, slot, apply);
}

void TInstr::SetMorphSourceB(int32_t row, int32_t slot, bool apply) {
    SetMorphSource(false, row, slot, apply);
}

void TInstr::SetMorphPosition(float x, bool noGlide) {
    if (!(x >= 0.0f && x <= 1.0f)) return;
    const IAudioProcessing* engine = mpEnsemble != nullptr ? mpEnsemble->GetEngine() : nullptr;
    const int32_t rate = engine != nullptr ? engine->GetControlRate() : kDefaultControlRate;
    const float ticks = static_cast<float>(rate) * mMorphTime;
    const bool running = mpEnsemble != nullptr && mpEnsemble->mpObserver != nullptr &&
                         mpEnsemble->mpObserver->IsAudioRunning();
    TEnsCom* gliding = mpEnsemble != nullptr ? mpEnsemble->GetEnsCom() : nullptr;
    bool glides = false;
    if (!noGlide && ticks >= 1.0f && running && gliding != nullptr) {
        // Step and target first: the glide routine may take its first step at once.
        mGlideStep = (x - mMorphPosition) / ticks;
        mMorphTarget = x;
        glides = gliding->AddGlidingInstrument(mpModule);
    }
    if (!glides) {
        if (gliding != nullptr) gliding->RemoveGlidingInstrument(mpModule);
        mMorphPosition = x;
        mMorphTarget = x;
        if (!noGlide) ApplyMorph(false);
    }

    // The end on the side of the target becomes the current snapshot.
    const int32_t end = mMorphTarget > 0.5f ? mMorphEndB : mMorphEndA;
    const int32_t row = end >> kRowShift;
    const int32_t slot = end & kSlotMask;
    if (end >= 0 && GetBank(row) != nullptr &&
        (row != mCurrentSnapshotBankRow || slot != mCurrentSnapshotSlot)) {
        SetCurrentSnapshot(row, slot);
        MarkSnapshotWindow(kMarkCurrentSnapshot);
        if (mpModule != nullptr) mpModule->RequestPanelRefresh(kPanelUpdateSettings);
        SetSnapshotModuleValues(row == mCurrentBankRow ? SnapshotModuleValue(row, slot) : 0.0f);
    }
    MarkSnapshotWindow(kMarkMorphPosition);
    if (mpModule != nullptr) mpModule->ParentSetMorphPosition(x, noGlide);
}

void TInstr::SetMorphTime(float seconds) {
    if (seconds == mMorphTime) return;
    mMorphTime = seconds;
    MarkSnapshotWindow(kMarkMorphTime);
}

void TInstr::ApplyMorph(bool advance) {
    if (advance) {
        const float step = mGlideStep;
        if (step == 0.0f) return;
        const float next = mMorphPosition + step;
        if ((step > 0.0f && next >= mMorphTarget) || (step < 0.0f && next <= mMorphTarget)) {
            mMorphPosition = mMorphTarget;
            if (mpEnsemble != nullptr && mpEnsemble->GetEnsCom() != nullptr)
                mpEnsemble->GetEnsCom()->RemoveGlidingInstrument(mpModule);
        } else {
            mMorphPosition = next;
        }
    }
    if ((mpEnsemble != nullptr && mpEnsemble->GetMorphSuspend() != 0) || mStoreAndRecall > 0) return;
    ++mStoreAndRecall;
    CaptureCurrentValues();
    int32_t rowA = 0;
    int32_t slotA = -1;
    int32_t rowB = 0;
    int32_t slotB = -1;
    MorphEndSource(*this, mMorphEndA, rowA, slotA);
    MorphEndSource(*this, mMorphEndB, rowB, slotB);
    const float x = mMorphPosition;
    const auto morph = [&](TSModul& module, TSrcVar& source, bool second) {
        const float a = source.GetStoredValue(rowA, slotA);
        const float b = source.GetStoredValue(rowB, slotB);
        if (IsSet(source, a) && IsSet(source, b))
            SetControlValue(module, source.MorphValue(a, b, x), second, false);
    };
    ForEachPanelControl(*this, [&](TSModul& module) {
        if (!module.IsSnapshotCandidate()) return;
        if (module.mType == MT_Snapshot) {
            module.SetOutputAndSend(6, 6, x);
        } else if (IsContinuousType(module.mType) && !module.mpSrcVar->mRandIsolate) {
            morph(module, *module.mpSrcVar, false);
            if (module.mType == MT_XY && module.mpSrcVar2 != nullptr) morph(module, *module.mpSrcVar2, true);
        }
    });
    --mStoreAndRecall;
}

bool TInstr::JumpToMorphEnd(bool fromParent, bool endA) {
    if ((mpEnsemble != nullptr && mpEnsemble->GetMorphSuspend() != 0) || mStoreAndRecall > 0 ||
        (fromParent && !FollowsParent()))
        return false;
    bool changed = false;
    {
        TMorphSuspension suspension(mpEnsemble);
        ++mStoreAndRecall;
        int32_t row = 0;
        int32_t slot = -1;
        MorphEndSource(*this, endA ? mMorphEndA : mMorphEndB, row, slot);
        const int32_t side = endA ? kMorphSideA : kMorphSideB;
        if (side != mMorphSide) {
            mMorphSide = side;
            MarkSnapshotWindow(kMarkMorphSide);
        }
        CaptureCurrentValues();
        ForEachPanelControl(*this, [&](TSModul& module) {
            if (!module.IsSnapshotCandidate()) return;
            const float value = module.mpSrcVar->GetStoredValue(row, slot);
            switch (module.mType) {
            case MT_Receive:
            case MT_Switch:
                changed = SetSteppedValue(module, value) || changed;
                break;
            case MT_Button:
            case MT_List:
                SetSteppedValue(module, value);
                break;
            case MT_Snapshot:
                module.SetOutputAndSend(7, 7, endA ? 0.0f : 1.0f);
                break;
            default:
                // Random-isolated controls do not morph continuously: they jump.
                if (IsContinuousType(module.mType) && module.mpSrcVar->mRandIsolate)
                    SetStoredValues(module, row, slot);
                break;
            }
        });
        --mStoreAndRecall;
    }
    if (mpModule != nullptr) mpModule->ParentJumpToMorphEnd(endA);
    return changed;
}

// ---------------------------------------------------------------------------------------------
// Randomize

bool TInstr::RandomizeControls(bool inMorphRange) {
    bool changed = false;
    bool captured = false;
    const auto capture = [&] {
        if (!captured) CaptureCurrentValues();
        captured = true;
    };
    // Randomize captures at once; the morph-range form just before it sets the first value.
    if (!inMorphRange) capture();
    const auto draw = [inMorphRange](const TSrcVar& source) {
        return inMorphRange ? source.RandomValueInMorphRange() : source.RandomValue();
    };
    ForEachPanelControl(*this, [&](TSModul& module) {
        TSrcVar& source = *module.mpSrcVar;
        if (!module.IsPanelControlType() || source.mRandIsolate ||
            (inMorphRange && !module.IsSnapshotCandidate()))
            return;
        switch (module.mType) {
        case MT_Receive:
        case MT_Switch:
        case MT_List: {
            const float value = draw(source);
            if (value < 0.0f || source.IsSamePosition(value)) break;
            capture();
            SetControlValue(module, value, false, false);
            changed = changed || IsRouteSelectorType(module.mType);
            break;
        }
        case MT_XY: {
            const float x = draw(source);
            const float y = module.mpSrcVar2 != nullptr ? draw(*module.mpSrcVar2) : -1.0f;
            if (x >= 0.0f) {
                capture();
                SetControlValue(module, x, false, false);
            }
            if (y >= 0.0f) {
                capture();
                SetControlValue(module, y, true, false);
            }
            break;
        }
        case MT_Snapshot:
            module.SetOutputAndSend(0, 0, static_cast<float>(mCurrentSnapshotSlot + 1));
            module.SetOutputAndSend(1, 1, static_cast<float>(mCurrentSnapshotBankRow + 1));
            if (inMorphRange)
                module.SetOutputAndSend(11, 11, 1.0f);
            else
                module.SetOutputAndSend(9, 9, 1.0f);
            break;
        case MT_SnapValue:
            if (inMorphRange) {
                const float value = draw(source);
                if (IsSet(source, value)) {
                    capture();
                    SetSnapValue(module, value);
                }
            }
            break;
        default: {
            const float value = draw(source);
            if (inMorphRange && value < 0.0f) break;
            capture();
            // Randomize sets every other kind, also when the value stays.
            SetControlValue(module, value, false, !inMorphRange);
            break;
        }
        }
    });
    return changed;
}

bool TInstr::Randomize(bool fromParent) {
    if (fromParent && !FollowsParent()) return false;
    const bool changed = RandomizeControls(false);
    if (mpModule != nullptr) mpModule->ParentRandomize();
    return changed;
}

bool TInstr::RandomizeInMorphRange(bool fromParent) {
    if (fromParent && !FollowsParent()) return false;
    const bool changed = RandomizeControls(true);
    if (mpModule != nullptr) mpModule->ParentRandomizeInMorphRange();
    return changed;
}

// ---------------------------------------------------------------------------------------------
// Defaults and compare

bool TInstr::ResetToDefaults(bool fromParent) {
    if (fromParent && !FollowsParent()) return false;
    bool changed = false;
    bool captured = false;
    const auto take = [&](TSModul& module, const TSrcVar& source, bool second) {
        if (!ChangesSource(source, source.mDefault)) return;
        if (!captured) CaptureCurrentValues();
        captured = true;
        SetControlValue(module, source.mDefault, second, false);
        changed = true;
    };
    ForEachPanelControl(*this, [&](TSModul& module) {
        if (!module.IsPanelControlType() || module.mType == MT_Snapshot) return;
        take(module, *module.mpSrcVar, false);
        if (module.mType == MT_XY && module.mpSrcVar2 != nullptr) take(module, *module.mpSrcVar2, true);
    });
    if (changed) MarkSnapshotWindow(kMarkCurrentSnapshot);
    return changed;
}

void TInstr::SetCompare(bool on) {
    if (on == mCompareOn) return;
    bool changed = false;
    if (on) {
        // The edited values go into the spare slot, which the store marks used without making it
        // the current snapshot.
        const int32_t row = mCurrentSnapshotBankRow;
        const int32_t slot = mCurrentSnapshotSlot;
        mCompareRow = mCurrentBankRow;
        StoreSnapshotDirect(kSpareSlot);
        const TSnapBank* bank = GetBank(row);
        if (bank != nullptr && slot >= 0 && slot < kSnapshotSlots &&
            bank->mUsed[static_cast<size_t>(slot)] != 0) {
            TMorphSuspension suspension(mpEnsemble);
            changed = LoadStoredValues(*this, row, slot);
        }
    } else if (GetBank(mCompareRow) != nullptr) {
        TMorphSuspension suspension(mpEnsemble);
        changed = LoadStoredValues(*this, mCompareRow, kSpareSlot);
    }
    mCompareOn = on;
    MarkSnapshotWindow(kMarkCurrentSnapshot);
    if (mpModule != nullptr) mpModule->RequestPanelRefresh(kPanelUpdateSettings);
    if (changed && mpEnsemble != nullptr) mpEnsemble->SetModified(1);
}

void TInstr::SetRandomAmount(int32_t percent, bool fromParent) {
    if (fromParent && !FollowsParent()) return;
    percent = std::clamp(percent, 0, 100);
    const float amount = static_cast<float>(percent) * 0.01f;
    if (amount != mRandomAmount) {
        mRandomAmount = amount;
        MarkSnapshotWindow(kMarkRandomAmount);
    }
    if (mpModule != nullptr) mpModule->ParentSetRandomAmount(percent);
}

// ---------------------------------------------------------------------------------------------
// MIDI bank select

void TInstr::SelectBankByMidi(int32_t bank) {
    if (bank < 0 || bank >= kMaxBanks || bank == mCurrentBankRow) return;
    if (TSnapBank* target = GetBank(bank)) SelectSnapBank(target, false);
}

// ---------------------------------------------------------------------------------------------
// Work for the ensemble's timer

void TInstr::MarkSnapshotWindow(int32_t bits) {
    if (bits == 0) return;
    mSnapshotWindowMarks.fetch_or(bits, std::memory_order_acq_rel);
    if (mpEnsemble != nullptr) mpEnsemble->NoteSnapshotWork();
}

void TInstr::SetCurrentSnapshot(int32_t row, int32_t slot) {
    mCurrentSnapshotBankRow = row;
    mCurrentSnapshotSlot = slot;
    if (TRealtimeScope::Active()) {
        // A text always allocates: the name follows at the next timer tick.
        mPendingCurrentName.store((row << kRowShift) + slot, std::memory_order_release);
        if (mpEnsemble != nullptr) mpEnsemble->NoteSnapshotWork();
        return;
    }
    mPendingCurrentName.store(-1, std::memory_order_release);
    const TSnapBank* bank = GetBank(row);
    if (bank != nullptr && slot >= 0 && slot < TSnapBank::kSlots)
        mCurrentSnapshotName = bank->mSnapName[static_cast<size_t>(slot)];
}

void TInstr::NameSlotDefault(int32_t row, int32_t slot) {
    TSnapBank* bank = GetBank(row);
    if (bank == nullptr || slot < 0 || slot >= TSnapBank::kSlots) return;
    char text[16];
    std::snprintf(text, sizeof(text), "Snap %d", slot + 1);
    TStr& name = bank->mSnapName[static_cast<size_t>(slot)];
    if (std::strcmp(name.GetText(), text) == 0) return;
    if (TRealtimeScope::Active()) {
        const int32_t bit = row * TSnapBank::kSlots + slot;
        mPendingSlotNames[static_cast<size_t>(bit / 32)].fetch_or(1u << (bit % 32),
                                                                  std::memory_order_acq_rel);
        if (mpEnsemble != nullptr) mpEnsemble->NoteSnapshotWork();
        return;
    }
    name = text;
}

void TInstr::ApplyPendingSnapshotWork() {
    for (size_t word = 0; word < mPendingSlotNames.size(); ++word) {
        uint32_t bits = mPendingSlotNames[word].exchange(0, std::memory_order_acq_rel);
        for (int32_t bit = 0; bits != 0; ++bit, bits >>= 1) {
            if ((bits & 1u) == 0) continue;
            const int32_t index = static_cast<int32_t>(word) * 32 + bit;
            NameSlotDefault(index / TSnapBank::kSlots, index % TSnapBank::kSlots);
        }
    }
    const int32_t current = mPendingCurrentName.exchange(-1, std::memory_order_acq_rel);
    // Only a name that still belongs to the current snapshot is taken.
    if (current >= 0 && current == (mCurrentSnapshotBankRow << kRowShift) + mCurrentSnapshotSlot)
        SetCurrentSnapshot(mCurrentSnapshotBankRow, mCurrentSnapshotSlot);
    RunRequestedSnapshotStore();

    const int32_t marks = mSnapshotWindowMarks.exchange(0, std::memory_order_acq_rel);
    DocumentObserver* controller = mpEnsemble != nullptr ? mpEnsemble->mpObserver : nullptr;
    if (controller == nullptr) return;
    const int32_t windowBits = marks & ~(kNotifyBrowserMark | kUpdateToolboxMark | kNotifyHostProgramMark);
    if (windowBits != 0) controller->MarkSnapshotWindowDirty(this, windowBits);
    if ((marks & kNotifyBrowserMark) != 0) controller->NotifyBrowserStructureChanged(mpModule);
    if ((marks & kUpdateToolboxMark) != 0) controller->UpdateToolbox();
    if ((marks & kNotifyHostProgramMark) != 0) controller->NotifyHostProgramChange();
}
