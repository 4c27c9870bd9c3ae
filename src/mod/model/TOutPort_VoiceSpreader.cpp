// Voice Spreaders: a mono signal reaches the polyphonic inputs of a polyphonic instrument through a
// Voice Spreader (520), which takes one value and offers it to every voice. The processing update
// keeps them: each output inserts the spreaders its signal needs, reuses one that sits where a new
// one would go, and dissolves those that are no longer needed.
#include "TOutPort.h"

#include "ModuleCommands.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TMessageText.h"
#include "TSModul.h"
#include "ViewCommands.h"

#include <algorithm>
#include <vector>

namespace {

// Message shown when a path to a consumer passes too many ports.
constexpr unsigned kMsgTooManyPorts = 20038;

int VoicesOf(const TSModul* module) {
    const TInstr* instrument = module != nullptr ? module->mpInstr : nullptr;
    return instrument != nullptr ? instrument->mVoices : 1;
}

// The voice count of the instrument of the structure that holds the output's module.
int StructureVoices(const TOutPort* output) {
    const TSModul* module = output->mpMod;
    const TSModul* structure = module->mpParent != nullptr ? module->mpParent : module;
    return VoicesOf(structure);
}

TInPort* FirstInput(const TSModul* module) {
    return module->mNumInPorts > 0 ? module->mppInPort[0] : nullptr;
}

TOutPort* FirstOutput(const TSModul* module) {
    return module->mNumOutPorts > 0 ? module->mppOutPort[0] : nullptr;
}

// The consumer takes one value per voice.
bool NeedsSpreader(const TInPort* input) {
    const TSModul* module = input->mpMod;
    return !module->IsVoiceSpreader() && !module->IsForcedMono() && IsPolyKind(input->mKind) &&
           VoicesOf(module) > 1;
}

// The consumer takes one value for all voices.
bool IsMonoConsumer(const TInPort* input) {
    return input->mpMod->IsForcedMono() || VoicesOf(input->mpMod) <= 1;
}

void MarkCandidate(TSModul* module) {
    module->mFlags0 |= TSModul::kF0InactiveCandidate;
}

// Moves every connection of the output, last first, to another output.
void MoveConnections(TOutPort* from, TOutPort* to) {
    for (int c = from->GetNumConnections() - 1; c >= 0; --c) {
        c = std::min(c, from->GetNumConnections() - 1);
        if (c < 0) break;
        TInPort* input = from->GetConnection(c);
        if (input == nullptr) continue;
        if (to != nullptr)
            input->Reconnect(from, to);
        else
            input->Disconnect(from);
        if (input->mpSource == from) input->DetachFrom(from); // a source whose stored index is unknown
    }
}

// A spreader fed from `source` gives its consumers back to it and leaves the signal path.
void Dissolve(TSModul* spreader, TOutPort* source) {
    TInPort* input = FirstInput(spreader);
    TOutPort* output = FirstOutput(spreader);
    if (input != nullptr && input->mpSource != nullptr) input->Disconnect(input->mpSource);
    if (output != nullptr) MoveConnections(output, source);
    // The structure view redraws the wires with the structure editor.
    MarkCandidate(spreader);
}

struct NotedSpreader {
    TSModul* spreader;
    TOutPort* insertOutput;
};

} // namespace

int TOutPort::FindPath(const TInPort* target, std::vector<TInPort*>& inputs, std::vector<TOutPort*>& outputs,
                       int limit) const {
    for (int c = 0; c < mNumConnections; ++c) {
        TInPort* input = mppInPort[c];
        if (input == nullptr) continue;
        const TSModul* module = input->mpMod;
        // Records the input and the output behind it and searches on from there.
        auto searchOn = [&](TOutPort* next) -> int {
            if (next == nullptr) return 0;
            if (static_cast<int>(inputs.size()) >= limit) return -1;
            inputs.push_back(input);
            outputs.push_back(next);
            const int found = next->FindPath(target, inputs, outputs, limit);
            if (found != 1) {
                inputs.pop_back();
                outputs.pop_back();
            }
            return found;
        };
        int found = 0;
        if (module->IsStructure()) {
            const int index = input->GetIndex();
            for (int i = 0;
                 found == 0 && index >= 0 && module->mppChild != nullptr && i < module->mNumChildren; ++i) {
                const TSModul* child = module->mppChild[i];
                if (child != nullptr && child->mType == MT_In && child->mTerminalIndex == index)
                    found = searchOn(FirstOutput(child));
            }
        } else if (module->mType == MT_Switch) {
            if ((input->mFlags & (TInPort::kUnconnectedMask | TInPort::kNotSelected)) == 0)
                found = searchOn(FirstOutput(module));
        } else if (module->mType == MT_Out) {
            const TSModul* parent = module->mpParent;
            const int index = module->mTerminalIndex;
            if (parent != nullptr && index >= 0 && index < parent->mNumOutPorts)
                found = searchOn(parent->mppOutPort[index]);
        } else if (module->mType == MT_Send) {
            for (int n = 0; found == 0 && module->mpInstr != nullptr; ++n) {
                const TSModul* receive = module->mpInstr->FindTerminalByLabel(module->mName, n);
                if (receive == nullptr) break;
                found = searchOn(FirstOutput(receive));
            }
        } else if (input == target) {
            if (static_cast<int>(inputs.size()) >= limit) return -1;
            inputs.push_back(input);
            return 1;
        }
        if (found != 0) return found;
    }
    return 0;
}

TOutPort::InsertPoint TOutPort::FindInsertPoint(TInPort* target) {
    std::vector<TInPort*> inputs;
    std::vector<TOutPort*> outputs;
    const int found = FindPath(target, inputs, outputs, kMaxPathLength);
    if (found < 0) {
        MessageOkId(kMsgTooManyPorts);
        return {};
    }
    if (found == 0 || inputs.empty()) return {};
    if (inputs.size() == 1) return {this, inputs[0]};
    // The first input on the path that takes one value per voice.
    std::size_t point = inputs.size();
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        const TSModul* module = inputs[k]->mpMod;
        if (!IsPassThroughType(module->mType) && module->mpMem != nullptr && !module->IsForcedMono() &&
            VoicesOf(module) > 1 && !module->IsStructure()) {
            point = k;
            break;
        }
    }
    if (point == inputs.size()) return {};
    // Upstream as far as the signal stays in structures of one voice.
    while (point > 0 && StructureVoices(outputs[point - 1]) == 1)
        --point;
    return {point > 0 ? outputs[point - 1] : this, inputs[point]};
}

TSModul* TOutPort::InsertVoiceSpreader(TInPort* input) {
    if (input == nullptr || input->mpMod->IsInactivityCandidate()) return nullptr;
    TSModul* structure = mpMod->mpParent;
    if (structure == nullptr) return nullptr;
    // The structure editor places the new box beside this output's port view.
    TSModul* spreader = structure->CreateChildDirectly(MT_VoiceSpreader);
    if (spreader == nullptr) return nullptr;
    TInPort* spreaderInput = FirstInput(spreader);
    TOutPort* spreaderOutput = FirstOutput(spreader);
    if (spreaderInput == nullptr || spreaderOutput == nullptr) return spreader;
    input->InsertBetween(this, spreaderOutput, spreaderInput);
    // The spreader carries what its source carries from the start: an audio spreader reads the
    // source through input entry 0 once its memory is laid out, without waiting for the next
    // resolution of the signal kinds.
    spreader->mSignalKind = IsAudioKind(mKind) ? TSModul::kSignalAudio : TSModul::kSignalEvent;
    spreader->UpdatePortStates();
    spreader->Activate(false);
    return spreader;
}

void TOutPort::UpdateConnections() {
    if (IsMuted() || IsDisabled()) return;
    TSModul* module = mpMod;
    if (module->IsVoiceSpreader()) {
        if (FirstOutput(module) == this) CheckVoiceSpreader();
        return;
    }
    std::vector<TInPort*> targets;
    CollectTargets(targets, TInPort::kMaxTargets);

    const bool mono = module->IsForcedMono() || VoicesOf(module) <= 1 || !IsPolyKind(mKind);
    if (!mono) {
        // A polyphonic source needs no spreader: every spreader it feeds is dissolved.
        for (TInPort* target : targets)
            if (target->mpMod->IsVoiceSpreader()) Dissolve(target->mpMod, this);
        return;
    }

    std::vector<NotedSpreader> noted;
    bool anyNeeds = false;
    for (TInPort* target : targets) {
        if (target->mpMod->IsVoiceSpreader())
            noted.push_back({target->mpMod, FindInsertPoint(target).output});
        else if (NeedsSpreader(target))
            anyNeeds = true;
    }
    if (!anyNeeds) {
        for (const NotedSpreader& entry : noted)
            if (TOutPort* output = FirstOutput(entry.spreader)) output->CheckVoiceSpreader();
        return;
    }
    for (TInPort* target : targets) {
        if (!NeedsSpreader(target)) continue;
        const InsertPoint point = FindInsertPoint(target);
        if (point.output == nullptr || point.input == nullptr) continue;
        const auto reuse = std::find_if(noted.begin(), noted.end(), [&](const NotedSpreader& entry) {
            return entry.insertOutput == point.output;
        });
        if (reuse != noted.end()) {
            TOutPort* spreaderOutput = FirstOutput(reuse->spreader);
            if (spreaderOutput == nullptr || point.input->mpSource == spreaderOutput) continue;
            point.input->Reconnect(point.output, spreaderOutput);
            const TSModul* consumer = point.input->mpMod;
            if ((point.input->mFlags & TInPort::kUnconnectedMask) == 0 &&
                !consumer->IsInactivityCandidate() &&
                (consumer->IsAlwaysActive() || point.input->IsSelected()))
                point.input->PropagateActivation(false);
        } else if (TSModul* spreader = point.output->InsertVoiceSpreader(point.input)) {
            noted.push_back({spreader, point.output});
        }
    }
}

void TOutPort::CheckVoiceSpreader() {
    if (IsMuted() || IsDisabled()) return;
    TSModul* spreader = mpMod;
    TInPort* input = FirstInput(spreader);
    if (input == nullptr) return;
    TOutPort* source = input->mpSource;

    if (source == nullptr) {
        // Nothing feeds the spreader: its consumers are left unconnected. (An unused growing input
        // of a consumer goes with the port-block commands.)
        MoveConnections(this, nullptr);
        MarkCandidate(spreader);
        return;
    }
    if (input->FindSource(true) == nullptr) {
        // The source cannot be resolved: the consumers take it directly.
        MoveConnections(this, source);
        input->Disconnect(source);
        MarkCandidate(spreader);
        return;
    }

    std::vector<TInPort*> targets;
    CollectTargets(targets, TInPort::kMaxTargets);
    bool consumed = false;
    for (TInPort* target : targets) {
        if (!IsMonoConsumer(target)) {
            consumed = true;
            continue;
        }
        // A mono consumer takes the source again on its path.
        std::vector<TInPort*> inputs;
        std::vector<TOutPort*> outputs;
        if (FindPath(target, inputs, outputs, kMaxPathLength) == 1 && !inputs.empty() &&
            inputs[0]->mpSource == this)
            inputs[0]->Reconnect(this, source);
    }
    if (!consumed) {
        MoveConnections(this, source);
        input->Disconnect(source);
        MarkCandidate(spreader);
        return;
    }
    if (mNumConnections == 0) MarkCandidate(spreader);
}
