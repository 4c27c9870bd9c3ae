// The module's voice memory: creation, rebuild on a voice-count change, release, the connection
// entries that target it, and the processing-update walks over the tree.
#include "TSModul.h"

#include "AudioProcessingLink.h"
#include "IDelayBuffer.h"
#include "TreeWalk.h"
#include "PendingMemoryRelease.h"
#include "RateCoefficient.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TOutPort.h"

#include <memory>
#include <vector>

namespace {

// Receive and Switch modules pass signals on without processing them: the walks over ports
// leave them out.
bool SkipsPortWork(const TSModul& module) {
    return IsRouteSelectorType(module.mType);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Memory

void TSModul::AllocVoiceMemory() {
    // Nothing happens while a memory is attached, so a second call neither leaks nor resets the
    // first one. The new memory is attached before ApplySampleRateChange, which receives just the
    // module and not the memory.
    if (mpEnsemble == nullptr || mpMem != nullptr) return;
    mpMem = TModuleMem::Alloc(mpEnsemble->GetModuleHeap());
    mpMem->Init(*this);
    ApplySampleRateChange(*this);
}

// Builds a second memory beside the live one and leaves mpMem as it is. The caller owns the result
// and must queue it or destroy it; without an ensemble there is no heap to take it from and null
// comes back.
TModuleMem* TSModul::CreateVoiceMemory() {
    if (mpEnsemble == nullptr) return nullptr;
    TModuleMem* mem = TModuleMem::Alloc(mpEnsemble->GetModuleHeap());
    mem->Init(*this); // counts the connection lists for the current signal kind
    if (mpMem != nullptr) {
        // Instrument and rate factor are copied from the live memory because the replacement path
        // in RecreateVoiceMemory makes no later call that would set them on the new one.
        mem->SetInstrument(mpMem->mpInstr);
        mem->mRateFactor = mpMem->mRateFactor;
    }
    return mem;
}

// Changes the voice count in one of two ways. While audio runs, a complete second memory is built
// and queued; otherwise the existing object is emptied in place and given the new count. An
// unchanged count returns early, so connections are not marked without need.
void TSModul::RecreateVoiceMemory(int32_t voices) {
    if (mpMem == nullptr || mpEnsemble == nullptr || mpMem->mNumVoices == voices) return;
    // A forced-mono module turns any request into one voice. Asked for 6 while it has 1, it stops
    // here; asked for 6 while it still has 4, it goes on and is rebuilt with 1.
    if (IsForcedMono()) {
        voices = 1;
        if (mpMem->mNumVoices == 1) return;
    }
    // A spreader is never reduced to one voice here; it keeps the count it has.
    if (IsVoiceSpreader() && voices == 1) return;
    THeap& heap = mpEnsemble->GetModuleHeap();
    if (IsAudioRunning(mpEnsemble)) {
        // The live memory keeps its address: the new one waits for the hand-over between blocks.
        TModuleMem* next = CreateVoiceMemory();
        // The count has to be in place before AdjustCounts and SetVoiceLayout, since those two
        // calls finish the new memory for it. Init ran earlier, inside CreateVoiceMemory.
        next->mNumVoices = voices;
        next->AdjustCounts();
        try {
            next->SetVoiceLayout(heap);
        } catch (...) {
            // The new memory has not been queued yet, so nothing else would free it. The live
            // memory is untouched at this point and the module keeps its old voice count when the
            // exception leaves.
            TModuleMem::Destroy(next, heap);
            throw;
        }
        // The queued record takes over the new memory. Passing null for the buffer leaves it to
        // QueueMemoryReplacement to make rings for a delay module.
        QueueMemoryReplacement(next, nullptr);
    } else {
        // The arrays are freed while mNumVoices still holds the count they were laid out for; the
        // new count is written at the end of this branch.
        FreeVoiceMemoryArrays();
        if (!IsAudioDeviceType(mType)) {
            if (IAudioProcessing* controller = GetAudioProcessing(mpEnsemble))
                controller->RemoveModule(mpMem, true);
        }
        // Inactive until the next processing update lays the memory out again.
        mFlags0 |= kF0Inactive;
        mpMem->mNumVoices = voices;
    }
    // Both branches move or drop the arrays that connections point into, so the module's own
    // inputs and the inputs fed by its outputs are marked for reconnection.
    for (int i = 0; i < mNumInPorts; ++i)
        if (mppInPort[i] != nullptr) mppInPort[i]->MarkChanged();
    MarkOutputTargetsChanged();
}

// The instrument is compared for each module, so a nested instrument, whose modules carry another
// TInstr, keeps its voice count although the walk passes through it.
void TSModul::RecreateVoiceMemoryInTree(int32_t voices, const TInstr* instrument) {
    treewalk::Walk(this, [&](TSModul& module) {
        if (module.mpInstr == instrument) module.RecreateVoiceMemory(voices);
    });
}

// Takes the module out of the event lists and the MIDI tables first and frees the arrays last, so
// neither still leads to a memory without arrays. The TModuleMem object itself stays attached.
void TSModul::FreeVoiceMemoryArrays() {
    if (mpMem == nullptr || mpEnsemble == nullptr) return;
    if (!SkipsPortWork(*this)) {
        for (int i = 0; i < mNumInPorts; ++i)
            if (mppInPort[i] != nullptr) mppInPort[i]->RemoveEventConnection();
    }
    LeaveMidiTables();
    mpMem->FreeArrays(mpEnsemble->GetModuleHeap());
}

// Puts back what FreeVoiceMemoryArrays took away, the table entries and the event connections, and
// then applies the sample rate again.
void TSModul::RefreshVoiceMemory() {
    if (mpMem == nullptr) return;
    RenewMidiTableEntries();
    if (!SkipsPortWork(*this)) {
        for (int i = 0; i < mNumInPorts; ++i)
            if (mppInPort[i] != nullptr) mppInPort[i]->UpdateEventConnection();
    }
    ApplySampleRateChange(*this);
}

void TSModul::EnterMidiTables() {
    if (mpMem != nullptr && mpInstr != nullptr && IsPanelElementType(mType))
        mpInstr->AddMidiInAssignment(this);
}

// The entry is removed by memory pointer although it was added by module, so this must run while
// mpMem still points at the memory that was entered.
void TSModul::LeaveMidiTables() {
    if (mpMem != nullptr && mpInstr != nullptr && IsPanelElementType(mType))
        mpInstr->RemovePanelElement(mpMem);
}

void TSModul::RenewMidiTableEntries() {
    // Leaving first keeps a module that is already in the tables from being entered twice.
    LeaveMidiTables();
    EnterMidiTables();
}

void TSModul::MarkOutputTargetsChanged() {
    for (int i = 0; i < mNumOutPorts; ++i)
        if (mppOutPort[i] != nullptr) mppOutPort[i]->MarkTargetsChanged();
}

void TSModul::RemoveTargetFromTree(TModuleMem* target) {
    treewalk::Walk(this, [target](TSModul& module) {
        if (module.mpMem != nullptr) module.mpMem->RemoveTargetFromAllLists(target);
    });
}

// Like RemoveTargetFromTree, but limited to the entries for one event routine, so other
// connections to the same memory stay.
void TSModul::RemoveRoutineTarget(EventRoutine routine, TModuleMem* target) {
    treewalk::Walk(this, [routine, target](TSModul& module) {
        if (module.mpMem != nullptr) module.mpMem->RemoveTargetFromAllLists(target, routine);
    });
}

// Clears what the tree's modules hold on to from a memory: run-time input pointers into its output
// values, and the resolved, previous and registered memory of each input port.
void TSModul::ForgetMemoryInTree(const TModuleMem* mem) {
    if (mem == nullptr) return;
    TBlockHold hold(mpEnsemble);
    const float* first = nullptr;
    const float* end = nullptr;
    // Finds the half-open address range of the output values. A memory with mpOut has one value
    // per output; one with mppOut has a full voice stride per output, starting at mppOut[0]. With
    // 3 outputs and a stride of 4 the range holds 12 floats, so first + 11 matches and first + 12
    // does not. With neither array the range stays null and just the port records are cleared.
    if (mem->mpOut != nullptr) {
        first = mem->mpOut;
        end = first + mem->mNumOut;
    } else if (mem->mppOut != nullptr) {
        first = mem->mppOut[0];
        end = first + static_cast<std::ptrdiff_t>(mem->VoiceStride()) * mem->mNumOut;
    }
    treewalk::Walk(this, [&](TSModul& module) {
        TModuleMem* own = module.mpMem;
        // Matching inputs are pointed at ZeroBuffer instead of null, so there is still something
        // to read through them.
        if (own != nullptr && own->mppInputs != nullptr && first != nullptr) {
            for (int k = 0; k < own->mNumInputs; ++k)
                if (own->mppInputs[k] >= first && own->mppInputs[k] < end) own->mppInputs[k] = ZeroBuffer;
        }
        for (int i = 0; i < module.mNumInPorts; ++i) {
            TInPort* input = module.mppInPort[i];
            if (input == nullptr) continue;
            // Source, memory and routine were resolved together and are cleared together; the mark
            // makes the next update connect the input anew.
            if (input->mpResolvedMem == mem) {
                input->mpResolvedMem = nullptr;
                input->mpResolvedSource = nullptr;
                input->mpEventRoutine = nullptr;
                input->MarkChanged();
            }
            if (input->mpPrevResolvedMem == mem) input->mpPrevResolvedMem = nullptr;
            if (input->mpRegisteredMem == mem) input->mpRegisteredMem = nullptr;
        }
    });
}

void TSModul::QueueMemoryReplacement(TModuleMem* next, IDelayBuffer* buffer) {
    // An earlier rebuild not yet handed over is dropped unused.
    if (mpPendingMemory != nullptr) mpPendingMemory->Detach();
    // A delay module gets new rings for the new voice count; they take the old ones' place at the
    // hand-over and the old ones are released with the record. A module out of processing without
    // rings gets them when it comes back.
    if (buffer == nullptr && next != nullptr && HasDelayMemory() && (mpBuffer != nullptr || !IsInactive()))
        buffer = MakeDelayBufferOrMute(next->mNumVoices);
    auto record = std::make_unique<PendingMemoryRelease>(mpEnsemble->GetModuleHeap(), next, buffer, this);
    // The raw pointer is taken before the move empties the unique_ptr. The ensemble owns the
    // record from then on; the module merely remembers it, so that a later rebuild can detach it.
    mpPendingMemory = record.get();
    mpEnsemble->DeferRelease(std::move(record));
}

// Strips each module of buffer, memory and auxiliary voice data and hands them to the ensemble for
// later release. A module without an ensemble keeps its pointers.
void TSModul::QueueVoiceMemoryRelease() {
    treewalk::Walk(this, [](TSModul& module) {
        // A replacement still waiting must not be handed over to a module that is giving up its
        // memory.
        if (module.mpPendingMemory != nullptr) module.mpPendingMemory->Detach();
        // No MIDI message reaches the memory once the tables published here are current.
        module.LeaveMidiTables();
        if (module.mpBuffer != nullptr && module.mpEnsemble != nullptr) {
            module.mpEnsemble->DeferRelease(std::make_unique<PendingMemoryRelease>(
                module.mpEnsemble->GetModuleHeap(), nullptr, module.mpBuffer, nullptr));
            // The record owns the buffer now; the cleared pointer keeps the module from using or
            // freeing it too.
            module.mpBuffer = nullptr;
        }
        // Auxiliary data can exist without a voice memory, so either one is enough to queue a
        // record, and a single record carries both.
        if ((module.mpMem != nullptr || module.mpVoiceAux != nullptr) && module.mpEnsemble != nullptr) {
            module.mpEnsemble->DeferRelease(std::make_unique<PendingHeapRelease>(
                module.mpEnsemble->GetModuleHeap(), module.mpMem, module.mpVoiceAux));
            module.mpMem = nullptr;
            module.mpVoiceAux = nullptr;
        }
    });
}

void TSModul::ApplyMemoryReplacements() {
    treewalk::Walk(this, [](TSModul& module) {
        if (PendingMemoryRelease* record = module.mpPendingMemory) {
            // The module forgets the record before it is applied, so a later rebuild does not
            // detach one that has already been used.
            module.mpPendingMemory = nullptr;
            record->ApplyOnce();
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Update owner

int TSModul::ReleaseUpdateOwner() {
    // Returns 1 when no module owns the update afterwards, which includes having no ensemble, and
    // 0 when another module owns it, whose claim is left alone.
    if (mpEnsemble == nullptr) return 1;
    if (mpEnsemble->mpUpdateOwner != nullptr && mpEnsemble->mpUpdateOwner != this) return 0;
    mpEnsemble->mpUpdateOwner = nullptr;
    return 1;
}

TSModul* TSModul::SetEnsemblePending() {
    if (mpEnsemble == nullptr) return nullptr;
    // The first claim wins. The result is the owner found: null when this module has just become
    // the owner, the module itself on a repeated call, otherwise the module that holds the claim.
    // Null also comes back without an ensemble.
    TSModul* previous = mpEnsemble->mpUpdateOwner;
    if (previous == nullptr) mpEnsemble->mpUpdateOwner = this;
    return previous;
}

// ---------------------------------------------------------------------------------------------
// Processing-update walks

void TSModul::ResolveInputs() {
    treewalk::Walk(this, [](TSModul& module) {
        if (module.mpMem == nullptr || SkipsPortWork(module)) return;
        // An inactivity candidate gets no sources at all, so its inputs are cleared below instead
        // of being resolved.
        const bool candidate = module.IsInactivityCandidate();
        for (int i = 0; i < module.mNumInPorts; ++i) {
            TInPort* input = module.mppInPort[i];
            if (input == nullptr) continue;
            TOutPort* before = input->mpResolvedSource;
            // Recorded only while a source existed. If an input resolved to a memory loses its
            // source in one update and is still without one in the next, the second pass does not
            // overwrite the remembered memory with null.
            if (before != nullptr) input->mpPrevResolvedMem = input->mpResolvedMem;
            TModuleMem* beforeMem = input->mpResolvedMem;
            if (candidate) {
                input->mpResolvedSource = nullptr;
                input->mpResolvedMem = nullptr;
            } else {
                input->ResolveSource();
            }
            // A new source means a new run-time connection.
            if (input->mpResolvedSource != before || input->mpResolvedMem != beforeMem) input->MarkChanged();
        }
    });
}

void TSModul::UpdateInputConnections() {
    treewalk::Walk(this, [](TSModul& module) {
        if (module.mpMem == nullptr || SkipsPortWork(module)) return;
        // A monitored Audio Out is handled even when it is inactive, and through its monitor
        // connection only; other inactive modules are skipped.
        const bool monitoredOutput = module.mType == MT_AudioOut && (module.mFlags2 & kF2Monitored) != 0;
        if (!monitoredOutput && module.IsInactive()) return;
        for (int i = 0; i < module.mNumInPorts; ++i) {
            TInPort* input = module.mppInPort[i];
            if (input == nullptr) continue;
            if (monitoredOutput) {
                input->UpdateMonitorConnection();
            } else {
                input->UpdateAudioConnection();
                input->RefreshEventConnection();
            }
        }
    });
}

// Takes the tree's memories out of the controller's processing without freeing or detaching them,
// so the modules still have them afterwards.
void TSModul::RemoveFromProcessing() {
    IAudioProcessing* controller = GetAudioProcessing(mpEnsemble);
    if (controller == nullptr) return;
    treewalk::Walk(this, [controller](TSModul& module) {
        if (module.mpMem != nullptr) controller->RemoveModule(module.mpMem, false);
    });
}
