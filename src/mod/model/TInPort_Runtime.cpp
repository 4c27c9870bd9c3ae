// The run-time side of an input: its pointer in the voice memory's input table (audio) or its
// entry in the source's connection list (events), renewed by the processing update, and the
// input's part in the activity walks.
#include "TInPort.h"

#include "AudioProcessingLink.h"
#include "EventRoutineChoice.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "DocumentObserver.h"

#include <algorithm>
#include <vector>

namespace {

// Event ids of inputs that keep their last value when they lose their source.
bool KeepsValueWhenUnconnected(int32_t id) {
    switch (id) {
    case 147:
    case 149:
    case 150:
    case 151:
    case 152:
    case 158:
    case 159:
    case 160:
    case 161:
    case 162:
    case 163:
    case 166:
    case 167:
    case 245:
    case 246:
    case 252:
    case 253:
    case 256:
    case 376:
    case 377:
        return true;
    default:
        return false;
    }
}

// Calls the routine once per voice, so a memory with four voices gets zero for voices 0 to 3. A
// missing routine or memory sends nothing, so callers need not check for either.
void SendZeroToAllVoices(EventRoutine routine, TModuleMem* mem) {
    if (routine == nullptr || mem == nullptr) return;
    for (int v = 0; v < mem->mNumVoices; ++v)
        routine(mem, v, 0.0f);
}

} // namespace

// Picks the address this input reads from and stores it in the module's input table. The entry is
// bound by reference below, so each later exit leaves in it the old pointer, the zero buffer or a
// freshly found one.
void TInPort::UpdateAudioConnection() {
    if (!IsAudioKind(mKind)) return;
    TSModul* module = mpMod;
    TModuleMem* mem = module->mpMem;
    if (module->mType == MT_SamplerLoop) {
        if (IAudioProcessing* controller = GetAudioProcessing(module->mpEnsemble))
            controller->UpdateModuleRoutines(*module, true);
    }
    if (mem == nullptr || mem->mppInputs == nullptr || mSlot < 0 || mSlot >= mem->mNumInputs) return;
    const float*& input = mem->mppInputs[mSlot];
    // This exit skips ClearChanged, so the changed mark survives while the input is off. Once the
    // module is active again the entry still equals ZeroBuffer, and the next call goes on to look
    // for the source.
    if ((mFlags & kUnconnectedMask) != 0 || module->IsInactive()) {
        input = ZeroBuffer;
        return;
    }
    if (!IsChanged() && input != ZeroBuffer) return; // connected already
    // Whatever the source cannot give this input, the zero buffer stands for: never a pointer that
    // is left over from an earlier source.
    const float* target = ZeroBuffer;
    TModuleMem* source = mpResolvedMem;
    if (mpResolvedSource != nullptr && source != nullptr) {
        const TSModul* from = mpResolvedSource->mpMod;
        const int s = source->mNumVoices;
        const int t = mem->mNumVoices;
        const int o = mpResolvedSource->mSlot;
        const bool polyKind = IsPolyKind(mpResolvedSource->mKind);
        const bool spreadingReader = module->IsVoiceSpreader() || IsVoiceTransferType(module->mType);
        auto byAddress = [&]() -> const float* {
            return source->mpOut != nullptr ? source->OutputValue(o) : nullptr;
        };
        auto byArray = [&]() -> const float* {
            return source->mppOut != nullptr && o >= 0 && o < source->mNumOut ? source->mppOut[o] : nullptr;
        };
        const float* found = nullptr;
        if (from->mType == MT_SongPosition) {
            // The song-position value belongs to the audio controller; it reaches the module model
            // as the Song Position module's own output.
            if (s == 1 && (t == 1 || spreadingReader)) found = byAddress();
        } else if (s > 1 && polyKind) {
            // A polyphonic source with several voices needs a reader with several voices. With s 4
            // and t 1 nothing is found and the reader hears zero.
            if (t > 1) found = byArray();
        } else if (s == 1 && t == 1) {
            found = byAddress();
        } else if (s == 1) {
            // One voice feeding several: the single address is taken only if the reader spreads
            // voices or the source's type is read by address. Other pairs, such as s 1 and t 4
            // between ordinary modules, end on the zero buffer.
            if (spreadingReader || IsReadByAddress(from->mType)) found = byAddress();
        } else if (HasPerVoiceMonoOutputs(from->mType) && !(t > 1 && from->mType == MT_ToVoice)) {
            found = byArray();
        }
        if (found != nullptr) target = found;
    }
    input = target;
    if (module->mType == MT_AudioOut && module->mpEnsemble != nullptr &&
        module->mpEnsemble->mpObserver != nullptr)
        module->mpEnsemble->mpObserver->CallBridgeDevice(1, mSlot, 0);
    ClearChanged();
}

// Registers the input's routine with its source, or drops the routine when there is none. It only
// adds: an entry in an earlier source's list has to be removed first, as RefreshEventConnection
// does.
void TInPort::UpdateEventConnection() {
    if (!IsEventKind(mKind)) return;
    TModuleMem* mem = mpMod->mpMem;
    const EventRoutine routine = GetEventFkt(*mpMod, mem != nullptr ? mem->mNumVoices : 1, mSlot);
    if ((mFlags & kUnconnectedMask) != 0) {
        // Zero goes out here whatever the event id, even to the inputs that keep their value when
        // merely no source is resolved.
        SendZeroToAllVoices(routine, mem);
        mpEventRoutine = nullptr;
        return;
    }
    if (mpResolvedSource != nullptr) {
        if (routine == nullptr || mem == nullptr) return;
        mpEventRoutine = routine;
        if (mpResolvedSource->AddEventTarget(routine, mem) != 0 || mpRegisteredMem == nullptr)
            mpRegisteredMem = mpResolvedSource->mpMod->mpMem;
        return;
    }
    // The slot number of an event input serves as its event id; slot 147, for one, gets no zero
    // here.
    if (!KeepsValueWhenUnconnected(mSlot)) SendZeroToAllVoices(routine, mem);
    mpEventRoutine = nullptr;
}

void TInPort::RefreshEventConnection() {
    if (!IsEventKind(mKind) || mpMod->IsInactive() || !IsChanged()) return;
    TModuleMem* mem = mpMod->mpMem;
    // The old entry is removed before UpdateEventConnection runs, because that call overwrites
    // mpEventRoutine, which is needed to find the entry. Without a noted memory the search starts
    // at the ensemble's top module.
    if (mpEventRoutine != nullptr && mem != nullptr) {
        if (mpRegisteredMem != nullptr) {
            mpRegisteredMem->RemoveTargetFromAllLists(mem, mpEventRoutine);
        } else if (TSModul* top = mpMod->mpEnsemble != nullptr ? mpMod->mpEnsemble->mpTopModule : nullptr) {
            top->RemoveRoutineTarget(mpEventRoutine, mem);
        }
    }
    mpRegisteredMem = nullptr;
    mFlags &= ~kEventRegistered;
    UpdateEventConnection();
    ClearChanged();
}

// Takes this module's memory out of up to three places: the list of the present source, the memory
// noted at registration, and the tree of the previous source's module. The last two cover a source
// that changed since the entry was made.
void TInPort::RemoveEventConnection() {
    if (!IsEventKind(mKind)) return;
    TModuleMem* mem = mpMod->mpMem;
    if (mem == nullptr) return;
    if (mpResolvedSource != nullptr && mpResolvedMem != nullptr)
        mpResolvedMem->RemoveTarget(mpResolvedSource->EventListIndex(), mem);
    if (mpRegisteredMem != nullptr && mpRegisteredMem != mpResolvedMem)
        mpRegisteredMem->RemoveTargetFromAllLists(mem);
    if (mpPrevResolvedMem != nullptr && mpPrevResolvedMem->mpModule != nullptr)
        mpPrevResolvedMem->mpModule->RemoveTargetFromTree(mem);
    mpRegisteredMem = nullptr;
}

// The entries are removed first, since the source, the routine and the noted memory are needed to
// find them and are all null afterwards. An audio input's entry in the input table is not touched
// here.
void TInPort::ClearResolvedSource() {
    TModuleMem* mem = mpMod->mpMem;
    if (IsEventKind(mKind) && mpResolvedSource != nullptr && mem != nullptr) {
        if (mpEventRoutine != nullptr) mpResolvedSource->mpMod->RemoveRoutineTarget(mpEventRoutine, mem);
        if (mpRegisteredMem != nullptr && mpEventRoutine != nullptr)
            mpRegisteredMem->RemoveTargetFromAllLists(mem, mpEventRoutine);
    }
    mpResolvedSource = nullptr;
    mpResolvedMem = nullptr;
    mpEventRoutine = nullptr;
    mpRegisteredMem = nullptr;
}

// Rewrites the table entry without a look at the changed mark, so a new monitor choice takes
// effect at the next call.
void TInPort::UpdateMonitorConnection() {
    TModuleMem* mem = mpMod->mpMem;
    if (mem == nullptr || mem->mppInputs == nullptr || mSlot < 0 || mSlot >= mem->mNumInputs) return;
    // Slot 0 hears the left monitor source, slot 1 the right one (the left one without a right).
    const TEnsemble* ensemble = mpMod->mpEnsemble;
    const TOutPort* source = nullptr;
    if (ensemble != nullptr && mSlot == 0)
        source = ensemble->mpMonitorLeft;
    else if (ensemble != nullptr && mSlot == 1)
        source = ensemble->mpMonitorRight != nullptr ? ensemble->mpMonitorRight : ensemble->mpMonitorLeft;
    const float* target = ZeroBuffer;
    TModuleMem* from = source != nullptr ? source->mpMod->mpMem : nullptr;
    if (from != nullptr) {
        if (from->mpOut != nullptr) {
            if (const float* value = from->OutputValue(source->mSlot)) target = value;
        } else if (from->mppOut != nullptr && source->mKind == PK_MonoAudio && source->mSlot >= 0 &&
                   source->mSlot < from->mNumOut) {
            target = from->mppOut[source->mSlot];
        }
    }
    mem->mppInputs[mSlot] = target;
}

int TInPort::PropagateActivation(bool probe) {
    if ((mFlags & kUnconnectedMask) != 0) return 0;
    // A deselected input does not pass the walk on to its source unless its module is always
    // active.
    if (!IsSelected() && !mpMod->IsAlwaysActive()) return 0;
    return mpSource != nullptr ? mpSource->PropagateActivation(probe) : 0;
}

// The marks stay set when the walk ends, so they must be clear before a new one: a module still
// marked from before is passed over and its consumers are not seen.
bool TInPort::HasActiveConsumer() const {
    // A walk over the modules that only pass the signal on (structures, Out terminals, Sends),
    // each taken once: their mActivityMarkDown is the visited mark of the walk.
    std::vector<const TInPort*> inputs{this};
    auto pushOutput = [&inputs](const TOutPort* output) {
        for (int i = 0; output != nullptr && i < output->mNumConnections; ++i)
            if (output->mppInPort[i] != nullptr) inputs.push_back(output->mppInPort[i]);
    };
    auto enter = [](TSModul* passOn) {
        if (passOn->mActivityMarkDown != 0) return false;
        passOn->mActivityMarkDown = 1;
        return true;
    };
    while (!inputs.empty()) {
        const TInPort* input = inputs.back();
        inputs.pop_back();
        TSModul* module = input->mpMod;
        if (module->IsStructure()) {
            const int index = input->GetIndex();
            for (int c = 0; index >= 0 && module->mppChild != nullptr && c < module->mNumChildren; ++c) {
                TSModul* child = module->mppChild[c];
                if (child != nullptr && child->mType == MT_In && child->mTerminalIndex == index &&
                    child->mNumOutPorts > 0 && enter(child))
                    pushOutput(child->mppOutPort[0]);
            }
        } else if (module->mType == MT_Out) {
            const TSModul* parent = module->mpParent;
            if (parent != nullptr && module->mTerminalIndex >= 0 &&
                module->mTerminalIndex < parent->mNumOutPorts && enter(module))
                pushOutput(parent->mppOutPort[module->mTerminalIndex]);
        } else if (module->mType == MT_Send) {
            if (module->mpInstr != nullptr && enter(module)) {
                for (int n = 0;; ++n) {
                    const TSModul* receive = module->mpInstr->FindTerminalByLabel(module->mName, n);
                    if (receive == nullptr) break;
                    if (receive->mNumOutPorts > 0) pushOutput(receive->mppOutPort[0]);
                }
            }
        } else if (!module->IsInactivityCandidate()) {
            // Any other module is an end point. One that is no inactivity candidate settles the
            // answer at once; a candidate is dropped and the walk goes on.
            return true;
        }
    }
    return false;
}
