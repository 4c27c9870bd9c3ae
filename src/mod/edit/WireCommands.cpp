#include "WireCommands.h"

#include "TEnsemble.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "UndoManager.h"
#include "Wire.h"

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

TInPort* FirstInput(const TSModul* module) {
    return module != nullptr && module->mNumInPorts > 0 ? module->mppInPort[0] : nullptr;
}

TOutPort* FirstOutput(const TSModul* module) {
    return module != nullptr && module->mNumOutPorts > 0 ? module->mppOutPort[0] : nullptr;
}

// The output a wire from `output` stands for: for a Voice Spreader's output, what feeds the
// spreader (its first input's source, or the output its stored indices name in the spreader's
// structure); otherwise the output itself.
TOutPort* RealSource(TOutPort* output) {
    if (output == nullptr || !output->mpMod->IsVoiceSpreader()) return output;
    const TInPort* input = FirstInput(output->mpMod);
    if (input == nullptr) return nullptr;
    if (input->mpSource != nullptr) return input->mpSource;
    const TSModul* structure = output->mpMod->mpParent;
    if (structure == nullptr || structure->mppChild == nullptr || input->mSourceChild < 0 ||
        input->mSourceChild >= structure->mNumChildren)
        return nullptr;
    const TSModul* source = structure->mppChild[input->mSourceChild];
    if (source == nullptr || input->mSourceOutput < 0 || input->mSourceOutput >= source->mNumOutPorts)
        return nullptr;
    return source->mppOutPort[input->mSourceOutput];
}

// The work of a command without history: record hook, Do, discard hook.
void RunAtOnce(BaseCommand& command) {
    command.OnRecord();
    command.Do();
    command.OnDiscard();
}

// The new wire of the input is drawn in its structure's view when that is shown.
void ShowWire(const TInPort* input) {
    if (input->mpWire == nullptr) return;
    input->mpWire->CreateViewInParent();
    input->mpWire->PlaceView();
}

std::vector<TInPort*> ConnectionsOf(const TOutPort* output) {
    std::vector<TInPort*> inputs;
    for (int c = 0; output != nullptr && c < output->GetNumConnections(); ++c)
        if (TInPort* input = output->GetConnection(c)) inputs.push_back(input);
    return inputs;
}

} // namespace

WireCreateCommand::WireCreateCommand(TInPort* input, TOutPort* output)
    : mpInput(input), mpOutput(RealSource(output)) {
    SetName("New Wire");
    AddUpdateFlags(UpdateFlag::Processing | UpdateFlag::Browser);
    if (input != nullptr) {
        TOutPort* previous = RealSource(input->mpSource);
        if (previous != mpOutput) mpPreviousSource = previous;
    }
}

WireDeleteCommand::WireDeleteCommand(TInPort* input, TOutPort* output) : WireCreateCommand(input, output) {
    SetName("Delete Wire");
    mpPreviousSource = nullptr;
}

void WireCreateCommand::Connect() {
    if (mpInput == nullptr || mpOutput == nullptr) return;
    if (mpInput->mpSource == mpOutput) return;
    if (mpInput->ConnectFrom(mpOutput) != 0) throw std::logic_error("The wire cannot be made.");
    ShowWire(mpInput);
}

void WireCreateCommand::DisconnectAndRestore() {
    if (mpInput == nullptr) return;
    TOutPort* actual = mpInput->mpSource;
    if (actual != nullptr) {
        mpInput->Disconnect(actual);
        if (mpInput->mpSource == actual) mpInput->DetachFrom(actual); // a source whose index is unknown
    }
    // The wire ran through a Voice Spreader: a spreader left without consumers loses its input.
    if (actual != nullptr && actual != mpOutput && actual->GetNumConnections() == 0 &&
        actual->mpMod->IsVoiceSpreader()) {
        TInPort* spreaderInput = FirstInput(actual->mpMod);
        if (spreaderInput != nullptr && spreaderInput->mpSource != nullptr)
            spreaderInput->Disconnect(spreaderInput->mpSource);
    }
    if (mpPreviousSource == nullptr) return;
    if (mpInput->ConnectFrom(mpPreviousSource) != 0)
        throw std::logic_error("The former wire cannot be made again.");
    ShowWire(mpInput);
}

// ---------------------------------------------------------------------------------------------

void DeleteWireCommands(TEnsemble* ensemble, TInPort* input, TOutPort* output, bool undoable) {
    if (input == nullptr) return;
    if (ensemble == nullptr) undoable = false;
    TSModul* module = input->mpMod;
    if (module->IsVoiceSpreader()) {
        // The wires of the spreader's consumers go with it, first to last.
        for (TInPort* target : ConnectionsOf(FirstOutput(module)))
            DeleteWireCommands(ensemble, target, output, undoable);
        if (input->mpSource != nullptr) input->Disconnect(output != nullptr ? output : input->mpSource);
        return;
    }
    if (undoable) {
        ensemble->GetUndoManager().Execute(std::make_unique<WireDeleteCommand>(input, output));
    } else {
        WireDeleteCommand command(input, output);
        RunAtOnce(command);
    }
}

void DeleteWireAndFreePorts(TEnsemble* ensemble, TInPort* input, TOutPort* output, bool undoable) {
    if (input == nullptr) return;
    TSModul* module = input->mpMod;
    if (module->IsVoiceSpreader()) {
        std::vector<TInPort*> targets = ConnectionsOf(FirstOutput(module));
        for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
            DeleteWireCommands(ensemble, *it, output, undoable);
            // A growing input that the wire leaves unused goes with it.
            if (!(*it)->mpMod->IsStructure()) (*it)->mpMod->RemoveUnusedInPort(*it, undoable);
        }
    }
    DeleteWireCommands(ensemble, input, output, undoable);
    if (!module->IsStructure()) module->RemoveUnusedInPort(input, undoable);
    if (output != nullptr && output->mpMod != nullptr && !output->mpMod->IsStructure())
        output->mpMod->RemoveUnusedOutPort(output, undoable);
}
