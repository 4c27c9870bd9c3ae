// Activity, voice-data and refresh walks over module trees, and the application of the queued
// structure changes that a processing update starts with.
//
// A module is active when something that is processed consumes it: the always-active modules
// (Audio Out, monitored modules, modules with the always-active word) and the sinks that an
// active module feeds are the starting points; everything upstream of an active module becomes
// active too. The walks follow wires upstream without recursion.
#include "TSModul.h"

#include "AudioProcessingLink.h"
#include "ModuleDefinition.h"
#include "TreeWalk.h"
#include "PendingMemoryRelease.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TOutPort.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kViewActivity = 1;
constexpr int32_t kViewSignalKind = 0x7FFFFFFF;

// Passes the sources of one input on to the walk: nothing when the input is muted, invalid or
// disabled, when it is not selected in a module that is not always active, or when the source
// output is muted or disabled; else the output's module and, for a structure, the Out terminal
// inside that stands for the output.
void PushSourceOf(const TInPort* input, std::vector<TSModul*>& work) {
    if (input == nullptr || (input->mFlags & TInPort::kUnconnectedMask) != 0) return;
    if (!input->IsSelected() && !input->mpMod->IsAlwaysActive()) return;
    const TOutPort* output = input->mpSource;
    if (output == nullptr || output->IsMuted() || output->IsDisabled()) return;
    work.push_back(output->mpMod);
    if (const int t = output->GetTerminalChildIndex(); t >= 0) work.push_back(output->mpMod->mppChild[t]);
}

int InstrumentVoices(const TSModul& module) {
    const TInstr* instrument = module.mpParent != nullptr ? module.mpParent->mpInstr : module.mpInstr;
    return instrument != nullptr ? std::max(instrument->mVoices, 1) : 1;
}

void MarkInputsChanged(TSModul& module) {
    for (int i = 0; i < module.mNumInPorts; ++i)
        if (module.mppInPort[i] != nullptr) module.mppInPort[i]->MarkChanged();
}

bool IsActiveNow(const TSModul& module) {
    return !module.IsInactive() && !module.IsInactivityCandidate();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Activity computation

void TSModul::MarkActivityCandidates() {
    treewalk::Walk(this, [](TSModul& module) {
        module.mFlags0 |= kF0InactiveCandidate;
        module.mFlags2 &= static_cast<uint8_t>(~kF2ContainsActive);
        for (int i = 0; i < module.mNumInPorts; ++i)
            if (module.mppInPort[i] != nullptr) module.mppInPort[i]->mFlags &= ~TInPort::kVisited;
    });
}

void TSModul::CountTree(int& count) const {
    treewalk::Walk(const_cast<TSModul*>(this), [&count](TSModul&) { ++count; });
}

void TSModul::CollectActivityMarks(int32_t** up, int32_t** down, int& count) {
    treewalk::Walk(this, [&](TSModul& module) {
        up[count] = &module.mActivityMarkUp;
        down[count] = &module.mActivityMarkDown;
        ++count;
    });
}

bool TSModul::ActivityPass(bool first, int32_t** up, int32_t** down, int count) {
    bool changed = false;
    treewalk::Walk(this, [&](TSModul& module) {
        if (first) {
            if (module.IsAlwaysActive()) module.Activate(false);
            return;
        }
        if (!module.IsInactivityCandidate() || !module.IsSink()) return;
        for (int i = 0; i < count; ++i) {
            *up[i] = 0;
            *down[i] = 0;
        }
        if (module.Activate(true) != 0) {
            module.Activate(false);
            changed = true;
        }
    });
    return changed;
}

int TSModul::Activate(bool probe) {
    std::vector<TSModul*> work{this};
    while (!work.empty()) {
        TSModul* module = work.back();
        work.pop_back();
        if (probe) {
            if (module->mActivityMarkUp != 0) continue;
            if (!module->IsInactivityCandidate())
                return 1; // an active module is reachable: activation is possible
            if (module->FeedsActiveConsumer() || module->IsMuted()) continue;
            module->mActivityMarkUp = 1;
        }
        if (module->IsMuted() || !module->IsInactivityCandidate()) continue;
        if (!probe) {
            module->mFlags0 &= static_cast<uint8_t>(~kF0InactiveCandidate);
            for (TSModul* p = module->mpParent; p != nullptr && (p->mFlags2 & kF2ContainsActive) == 0;
                 p = p->mpParent)
                p->mFlags2 |= kF2ContainsActive;
        }
        // The sources, by type.
        if (module->mType == MT_In) {
            const TSModul* parent = module->mpParent;
            if (parent != nullptr && module->mTerminalIndex >= 0 &&
                module->mTerminalIndex < parent->mNumInPorts)
                PushSourceOf(parent->mppInPort[module->mTerminalIndex], work);
        } else if (module->mType == MT_Receive) {
            const TSModul* send =
                module->mpInstr != nullptr ? module->mpInstr->FindSendByName(module->mSendName) : nullptr;
            if (send != nullptr && send->mNumInPorts > 0) PushSourceOf(send->mppInPort[0], work);
        } else if (!module->IsStructure()) {
            for (int i = 0; i < module->mNumInPorts; ++i)
                PushSourceOf(module->mppInPort[i], work);
        }
    }
    return 0;
}

bool TSModul::FeedsActiveConsumer() {
    if (mActivityMarkDown != 0) return false;
    mActivityMarkDown = 1;
    if (IsAlwaysActive()) return true;
    for (int i = 0; i < mNumOutPorts; ++i)
        if (mppOutPort[i] != nullptr && mppOutPort[i]->HasActiveConsumer()) return true;
    return false;
}

void TSModul::ActivateSources() {
    treewalk::Walk(this, [](TSModul& module) {
        if (module.IsMuted() || !IsActivitySourceType(module.mType)) return;
        module.mFlags0 &= static_cast<uint8_t>(~kF0InactiveCandidate);
        for (int i = 0; i < module.mNumInPorts; ++i) {
            if (TInPort* input = module.mppInPort[i]) {
                input->ClearResolvedSource();
                input->MarkChanged();
            }
        }
    });
}

void TSModul::UpdateActivity() {
    MarkActivityCandidates();
    int count = 0;
    CountTree(count);
    std::vector<int32_t*> up(static_cast<std::size_t>(count));
    std::vector<int32_t*> down(static_cast<std::size_t>(count));
    int collected = 0;
    CollectActivityMarks(up.data(), down.data(), collected);
    for (int i = 0; i < collected; ++i) {
        *up[static_cast<std::size_t>(i)] = 0;
        *down[static_cast<std::size_t>(i)] = 0;
    }
    ActivityPass(true, up.data(), down.data(), collected);
    while (ActivityPass(false, up.data(), down.data(), collected)) {
    }
    ActivateSources();
}

// ---------------------------------------------------------------------------------------------
// Carrying the result into the processing

void TSModul::ApplyActivity() {
    IAudioProcessing* controller = GetAudioProcessing(mpEnsemble);
    treewalk::Walk(this, [controller](TSModul& module) {
        module.mEventLoopHit = 0;
        module.mInEventDispatch = 0;
        if (!module.IsInactive() && module.IsInactivityCandidate()) {
            if (module.mpMem != nullptr && controller != nullptr)
                controller->RemoveModule(module.mpMem, true);
        } else if (module.IsInactive() && !module.IsInactivityCandidate()) {
            if (module.mpMem != nullptr && controller != nullptr) controller->AddModule(module);
            // Going inactive took the memory out of the instrument's MIDI input tables (a new
            // module was entered when it was inserted): it is listed once again.
            module.RenewMidiTableEntries();
            module.mFlags0 &= static_cast<uint8_t>(~kF0Inactive);
            module.UpdateStructureView(kViewActivity);
        }
        if (module.mType == MT_Instrument) module.UpdatePanelViews(kViewActivity);
    });
}

void TSModul::DropInactiveTargets() {
    treewalk::Walk(this, [](TSModul& module) {
        TModuleMem* mem = module.mpMem;
        if (mem == nullptr || mem->mpListLengths == nullptr) return;
        for (int list = 0; list < mem->mNumLists; ++list) {
            if (module.IsInactivityCandidate()) {
                mem->ClearList(list);
                continue;
            }
            mem->RemoveTargetsIf(list, [](const TModuleMem* target, EventRoutine) {
                const TSModul* owner = target != nullptr ? target->mpModule : nullptr;
                return owner == nullptr || (!owner->IsInactive() && owner->IsInactivityCandidate());
            });
        }
    });
}

void TSModul::DeactivateCandidates() {
    treewalk::Walk(this, [](TSModul& module) {
        if (module.IsInactive() || !module.IsInactivityCandidate()) return;
        module.FreeVoiceMemoryArrays();
        module.mFlags0 |= kF0Inactive;
        if (!module.IsVoiceSpreader()) module.UpdateStructureView(kViewActivity);
        if (module.mType == MT_Instrument) module.UpdatePanelViews(kViewActivity);
    });
}

void TSModul::RefreshInactiveMemory() {
    treewalk::Walk(this, [](TSModul& module) {
        if (module.IsInactive() && !module.IsInactivityCandidate()) module.RefreshVoiceMemory();
    });
}

// ---------------------------------------------------------------------------------------------
// Voice data

void TSModul::RebuildVoiceData() {
    treewalk::Walk(this, [](TSModul& module) {
        TModuleMem* mem = module.mpMem;
        if (mem == nullptr || module.mpEnsemble == nullptr) return;
        THeap& heap = module.mpEnsemble->GetModuleHeap();
        const bool changed =
            module.EventOutputsChanged() || module.InputCountChanged() || module.OutputCountChanged();
        if (changed && IsActiveNow(module)) {
            TModuleMem* next = module.CreateVoiceMemory();
            next->mNumVoices = module.IsForcedMono() ? 1 : mem->mNumVoices;
            next->AdjustCounts();
            // The list count is compared too: a memory whose event outputs changed needs new lists
            // even when its value counts stay.
            if (next->mNumInputs == mem->mNumInputs && next->mNumOut == mem->mNumOut &&
                next->mNumLists == mem->mNumLists) {
                TModuleMem::Destroy(next, heap);
                return;
            }
            try {
                next->SetVoiceLayout(heap);
            } catch (...) {
                TModuleMem::Destroy(next, heap);
                throw;
            }
            module.QueueMemoryReplacement(next, nullptr);
            MarkInputsChanged(module);
            module.MarkOutputTargetsChanged();
            return;
        }
        if (!module.IsInactive() || module.IsInactivityCandidate()) return;
        // The module comes back: its memory is laid out again for the current state.
        try {
            mem->FreeArrays(heap);
            mem->mNumVoices = module.IsForcedMono() ? 1 : InstrumentVoices(module);
            const TModDat* data = module.GetModDat();
            if (data != nullptr && data->monoType != 0) mem->mNumVoices = 1;
            if (module.EventOutputsChanged()) {
                mem->FreeLists();
                mem->mNumLists = TModuleMem::CountLists(module);
                mem->BuildLists();
            }
            mem->AdjustCounts();
            mem->SetVoiceLayout(heap);
            module.ResetRuntimeState();
        } catch (...) {
            module.Mute();
            module.mFlags0 |= kF0InactiveCandidate;
            if (IAudioProcessing* controller = GetAudioProcessing(module.mpEnsemble))
                controller->RemoveModule(mem, false);
            mem->FreeArrays(heap);
            throw;
        }
        MarkInputsChanged(module);
        module.MarkOutputTargetsChanged();
    });
}

void TSModul::CheckPolyphonyInTree() {
    treewalk::Walk(this, [](TSModul& module) {
        if (module.IsVoiceSpreader() || (module.mpMem == nullptr && module.mType != MT_Instrument)) return;
        for (int i = 0; i < module.mNumInPorts; ++i)
            if (module.mppInPort[i] != nullptr) module.mppInPort[i]->CheckPolyphony();
    });
}

void TSModul::SetEnableEventLoops(uint8_t value) {
    treewalk::Walk(this, [value](TSModul& module) { module.mEventLoops = value; });
}

float TSModul::SumCpuLoad(bool measure) {
    // Each structure's load is the sum of its children's, summed in slot order once they are
    // summed themselves.
    treewalk::WalkChildrenFirst(this, [measure](TSModul& module) {
        const float before = module.mCpuLoad;
        float load = 0.0f;
        if (module.mppChild != nullptr && module.mNumChildren > 0) {
            for (int i = 0; i < module.mNumChildren; ++i)
                if (module.mppChild[i] != nullptr) load += module.mppChild[i]->mCpuLoad;
        }
        // A leaf's share of the processing load is the controller's to measure; until it reports
        // one, every leaf counts 0.
        module.mCpuLoad = load;
        if (!measure || std::trunc(before * 10.0f) != std::trunc(load * 10.0f))
            module.UpdateStructureView(kViewSignalKind);
    });
    return mCpuLoad;
}

TSModul* TSModul::FindVoiceReductionInstrument(const TSModul* after) {
    TSModul* found = nullptr;
    bool passed = after == nullptr;
    treewalk::Walk(this, [&](TSModul& module) {
        if (found != nullptr) return;
        if (!passed) {
            passed = &module == after;
            return;
        }
        if (module.mType == MT_Instrument && (module.mFlags2 & kF2AutoVoiceReduction) != 0 &&
            module.mpInstr != nullptr && module.mpInstr->mVoices > 1)
            found = &module;
    });
    return found;
}

bool TSModul::AdaptPortsToMode(int which) {
    const ModuleDefinition* definition = GetDefinition();
    if (definition == nullptr || !definition->AcceptsMode(*this, which)) return false;
    for (int i = 0; i < mNumInPorts; ++i)
        if (mppInPort[i] != nullptr && mppInPort[i]->mKind == PK_PolyEvent) mppInPort[i]->MarkChanged();
    MarkOutputTargetsChanged();
    UpdateInPortDefinitions();
    UpdateOutPortDefinitions();
    if (IAudioProcessing* controller = GetAudioProcessing(mpEnsemble)) controller->UpdateProcessing(this);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Stored flag word

uint32_t TSModul::ResetStoredFlagWord(uint32_t word, bool inTopStructure) {
    const uint32_t b0 = (word & 0x20u) | 0x18u;
    const uint32_t b1 = ((word >> 8) & 0x01u) | 0xA0u;
    const uint32_t b2 = (word >> 16) & 0x10u;
    const uint32_t b3 = ((word >> 24) & 0x98u) | (inTopStructure ? 0x02u : 0x01u);
    return b0 | (b1 << 8) | (b2 << 16) | (b3 << 24);
}

void TSModul::SetFlagsFromStoredWord(uint32_t word) {
    const uint32_t b0 = word & 0xFFu;
    const uint32_t b1 = (word >> 8) & 0xFFu;
    const uint32_t b2 = (word >> 16) & 0xFFu;
    const uint32_t b3 = (word >> 24) & 0xFFu;
    auto bit = [](uint32_t byte, int n) { return (byte >> n) & 1u; };

    uint32_t f0 = b0 & 0x1Fu;
    f0 |= bit(b1, 2) << 5;
    f0 |= ((b1 >> 3) & 3u) << 6;

    uint32_t mode = (b1 >> 5) & 3u;
    if (mode == 3) mode = 1;
    uint32_t f1 = mode;
    f1 |= bit(b1, 7) << 2;
    f1 |= (b2 & 3u) << 3;
    f1 |= bit(b2, 2) << 5;
    f1 |= bit(b2, 3) << 6;
    f1 |= bit(b2, 5) << 7;

    uint32_t f2 = mFlags2 & 0xE0u;
    f2 |= bit(b2, 6);
    f2 |= bit(b3, 2) << 1;
    f2 |= bit(b3, 4) << 2;
    f2 |= bit(b3, 5) << 3;
    f2 |= bit(b3, 6) << 4;

    mFlags0 = static_cast<uint8_t>(f0);
    mFlags1 = static_cast<uint8_t>(f1);
    mFlags2 = static_cast<uint8_t>(f2);
}

bool TSModul::IsInTopStructure() const {
    const TSModul* p = mpParent;
    while (p != nullptr && p->mType == MT_Macro)
        p = p->mpParent;
    return p != nullptr && p->mpParent == nullptr;
}

// ---------------------------------------------------------------------------------------------
// Applying queued structure changes

int TSModul::ApplyStructureChanges(TProgressWorker* progress) {
    (void)progress;
    if (ReleaseUpdateOwner() == 0) return 0;
    IAudioProcessing* controller = GetAudioProcessing(mpEnsemble);
    TSModul* top =
        mpEnsemble != nullptr && mpEnsemble->mpTopModule != nullptr ? mpEnsemble->mpTopModule : this;

    // The rebuilt voice memories: handed over to the live records, the modules entered anew.
    std::vector<TSModul*> replaced;
    treewalk::Walk(top, [&replaced](TSModul& module) {
        if (module.mpPendingMemory != nullptr) replaced.push_back(&module);
    });
    for (TSModul* module : replaced) {
        PendingMemoryRelease* record = module->mpPendingMemory;
        module->mpPendingMemory = nullptr;
        if (record->IsApplied() || module->mpMem == nullptr) continue;
        for (int i = 0; i < module->mNumInPorts; ++i)
            if (module->mppInPort[i] != nullptr) module->mppInPort[i]->RemoveEventConnection();
        if (IsActiveNow(*module)) {
            // The live record keeps its address, so the module's entry stays where it is; only its
            // routine is chosen anew for the new layout (in place of leaving the lists and entering
            // them again, which would cost a walk of the whole list per module).
            record->ApplyOnce();
            if (controller != nullptr) controller->UpdateModuleRoutines(*module, true);
        } else if (!module->IsInactivityCandidate()) {
            record->ApplyOnce();
        } else {
            record->Detach(); // a module that goes inactive takes nothing; the memory is dropped
        }
        MarkInputsChanged(*module);
        module->MarkOutputTargetsChanged();
        if (record->IsDone() && IsActiveNow(*module)) module->RebuildBuffers(1);
        // The ensemble releases the record after the rebuild, when the audio thread no longer
        // reads the old arrays.
    }

    top->ApplyActivity();
    top->DropInactiveTargets();
    top->DeactivateCandidates();
    top->UpdateInputConnections();
    top->ResendInitialValues();

    if (controller != nullptr) {
        TSModul* player = top->FindByType(MT_AudioIn);
        controller->SetPlayerModule(player != nullptr && !player->IsInactive() ? player : nullptr);
        TSModul* output = top->FindByType(MT_AudioOut);
        controller->SetOutputModule(output != nullptr && !output->IsInactive() ? output : nullptr);
    }
    return 1;
}
