#include "ModuleCommands.h"

#include "AudioProcessingLink.h"
#include "CtrlData.h"
#include "TreeWalk.h"
#include "OscCommands.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TInPort.h"
#include "TMessageText.h"
#include "TOutPort.h"
#include "TConnect.h"
#include "TEnsCom.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "DocumentObserver.h"
#include "SendTerminalCommands.h"
#include "SnapshotCommands.h"
#include "UndoManager.h"
#include "ViewCommands.h"
#include "WireCommands.h"

#include "Common/Message_GP.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// Message shown when a structure holds its 128 children.
constexpr unsigned kMsgTooManyModules = 20040;

std::string FullStructureText() {
    TMessageText message(kMsgTooManyModules);
    message.SetArg(1, TStr("%d", TSModul::kMaxChildren));
    const TStr text = message.Compose();
    return std::string(text.GetText(), static_cast<std::size_t>(text.GetLength()));
}

// The modules of the tree, children before their parents.
std::vector<TSModul*> BottomUp(TSModul* root) {
    std::vector<TSModul*> order;
    treewalk::Walk(root, [&order](TSModul& module) { order.push_back(&module); });
    std::reverse(order.begin(), order.end());
    return order;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Module creation and deletion

ModulCreateCommand::ModulCreateCommand(TSModul* module) : mpModule(module) {
    SetName("New Modul");
    AddUpdateFlags(UpdateFlag::Browser);
    if (module != nullptr && module->mType == MT_Instrument) AddUpdateFlags(UpdateFlag::Snapshots);
}

ModulCreateCommand::~ModulCreateCommand() {
    ReleaseModule();
}

void ModulCreateCommand::Insert() {
    TSModul* module = mpModule;
    if (module == nullptr) return;
    TSModul* parent = module->mpParent;
    if (parent == nullptr) throw std::logic_error("The module has no structure to go into.");
    if (parent->IndexOfChild(module) < 0 && parent->InsertIntoParent(module) == nullptr)
        throw std::logic_error(FullStructureText());
    mOwnsModule = false;
}

void ModulCreateCommand::TakeOut() {
    TSModul* module = mpModule;
    if (module == nullptr) return;
    mOwnsModule = true;
    if (module->mpParent != nullptr && module->mpParent->IndexOfChild(module) >= 0)
        module->mpParent->DetachChild(module);
    module->mFlags0 |= TSModul::kF0Inactive;
}

void ModulCreateCommand::ReleaseModule() {
    if (mpModule == nullptr || !mOwnsModule) return;
    TSModul* module = mpModule;
    mpModule = nullptr;
    mOwnsModule = false;
    ReleaseDetachedModule(module);
}

void ReleaseDetachedModule(TSModul* module) {
    if (module == nullptr) return;
    TEnsemble* ensemble = module->mpEnsemble;
    if (ensemble != nullptr) {
        ensemble->ForgetModuleTree(module);
        const std::vector<TSModul*> order = BottomUp(module);
        // Each module leaves its instrument's lists while every instrument still exists (a module
        // detached from its structure has left them already; doing it again changes nothing).
        for (TSModul* m : order)
            m->UnregisterFromInstrument();
        module->QueueVoiceMemoryRelease();
        // Instrument data objects outlive their modules until the ensemble releases them.
        for (TSModul* m : order) {
            if (m->mType == MT_Instrument && m->mpInstr != nullptr) {
                ensemble->AddPendingInstrument(m->mpInstr);
                m->mpInstr = nullptr;
            }
        }
    }
    delete module;
}

ModulDeleteCommand::ModulDeleteCommand(TSModul* module) : ModulCreateCommand(module) {
    SetName("Delete Modul");
}

int ModulDeleteCommand::doDelete(TEnsemble* ensemble, TSModul* module, bool undoable) {
    // A module that its parent does not hold is not deleted, nor anything below it.
    const auto held = [](const TSModul& m) {
        return m.mpParent != nullptr && m.mpParent->IndexOfChild(&m) >= 0;
    };
    if (module == nullptr || !held(*module)) return 0;
    if (ensemble == nullptr) undoable = false;
    // One step of the history for the whole deletion (an inner group when the caller opened one).
    std::optional<UndoGroup> group;
    if (undoable) group.emplace(ensemble->GetUndoManager(), "Delete Modul");

    // 1. The children, last first, each with everything below it: every module goes after its
    // children.
    const auto enter = [&held](TSModul& m) {
        if (!held(m)) return treewalk::Step::Skip;
        if (m.mNumChildren > 0 && m.mppChild == nullptr) {
            QX::GP::debugPrintf(
                "ModulDeleteCommand::doDelete: try to delete incomplete Module - pMod->mNumChildren > 0 "
                "but pMod->mppChild == NULL !!!\n");
            m.mNumChildren = 0;
        }
        for (int i = m.mNumChildren - 1; i >= 0; --i)
            if (m.mppChild[i] == nullptr)
                QX::GP::debugPrintf("ModulDeleteCommand::doDelete: try to delete incomplete Module - "
                                    "pMod->mppChild[iChild] == NULL !!!\n");
        return treewalk::Step::Enter;
    };
    const auto deleteOne = [&](TSModul* module) {
        // 2. The wires of the inputs, last first; a deletion may remove growing inputs.
        if (module->mNumInPorts > 0 && module->mppInPort == nullptr) {
            QX::GP::debugPrintf(
                "ModulDeleteCommand::doDelete: try to delete incomplete Module - pMod->mNumInPorts > 0 "
                "but pMod->mppInPort == NULL !!!\n");
            module->mNumInPorts = 0;
        }
        for (int i = module->mNumInPorts - 1; i >= 0; --i) {
            i = std::min(i, module->mNumInPorts - 1);
            if (i < 0) break;
            TInPort* input = module->mppInPort[i];
            if (input == nullptr) {
                QX::GP::debugPrintf("ModulDeleteCommand::doDelete: try to delete incomplete Module - "
                                    "pMod->mppInPort[iInPorts] == NULL !!!\n");
                continue;
            }
            if (input->mpSource != nullptr)
                DeleteWireAndFreePorts(ensemble, input, input->mpSource, undoable);
        }

        // 3. The wires of the outputs, last output and last connection first.
        if (module->mNumOutPorts > 0 && module->mppOutPort == nullptr) {
            QX::GP::debugPrintf(
                "ModulDeleteCommand::doDelete: try to delete incomplete Module - pMod->mNumOutPorts > 0 "
                "but pMod->mppOutPort == NULL !!!\n");
            module->mNumOutPorts = 0;
        }
        for (int i = module->mNumOutPorts - 1; i >= 0; --i) {
            i = std::min(i, module->mNumOutPorts - 1);
            if (i < 0) break;
            TOutPort* output = module->mppOutPort[i];
            if (output == nullptr) {
                QX::GP::debugPrintf("ModulDeleteCommand::doDelete: try to delete incomplete Module - "
                                    "pMod->mppOutPort[iOutPorts] == NULL !!!\n");
                continue;
            }
            for (int c = output->GetNumConnections() - 1; c >= 0; --c) {
                c = std::min(c, output->GetNumConnections() - 1);
                if (c < 0) break;
                if (TInPort* input = output->GetConnection(c))
                    DeleteWireAndFreePorts(ensemble, input, output, undoable);
            }
        }

        // 4. A terminal stands for a port of its parent.
        TSModul* parent = module->mpParent;
        TInPort* parentInput = nullptr;
        TOutPort* parentOutput = nullptr;
        const int t = module->mTerminalIndex;
        if (module->mType == MT_In && t >= 0 && t < parent->mNumInPorts)
            parentInput = parent->mppInPort[t];
        else if (module->mType == MT_Out && t >= 0 && t < parent->mNumOutPorts)
            parentOutput = parent->mppOutPort[t];

        // 5. The links of the value sources and the OSC connections of the module.
        DisconnectModuleFromOsc(module, undoable);

        // 6. A Send leaves the list of every Receive terminal of its instrument that names it; the Send
        // and Receive lists of the instrument are left when the module is detached.
        if (module->mType == MT_Send && module->mpInstr != nullptr) {
            TInstr* instrument = module->mpInstr;
            for (int n = 0; TSModul* receive = instrument->GetSend(n); ++n) {
                const ReceiveTerminalCtrlData* list = receive->GetReceiveList();
                if (list == nullptr || !list->Contains(module->mName)) continue;
                if (undoable) {
                    ensemble->GetUndoManager().Execute(
                        std::make_unique<DeQueueSendTerminalCommand>(receive, module));
                } else {
                    DeQueueSendTerminalCommand command(receive, module);
                    RunAtOnce(command);
                }
            }
        }

        // 7. An instrument that is the snapshot master hands that role to the top structure's
        // instrument.
        DocumentObserver* controller = ensemble != nullptr ? ensemble->mpObserver : nullptr;
        if (module->mType == MT_Instrument && controller != nullptr && module->mpInstr != nullptr &&
            controller->GetTargetInstrument() == module->mpInstr) {
            TInstr* top = ensemble->mpTopModule != nullptr ? ensemble->mpTopModule->mpInstr : nullptr;
            if (undoable) {
                ensemble->GetUndoManager().Execute(std::make_unique<SnapMasterCommand>(top));
            } else {
                SnapMasterCommand command(top);
                RunAtOnce(command);
            }
        }

        // 8. The module itself. A Voice Spreader never enters the history: the processing update
        // inserts and dissolves spreaders as it needs them.
        if (undoable && !module->IsVoiceSpreader()) {
            ensemble->GetUndoManager().Execute(std::make_unique<ModulDeleteCommand>(module));
        } else {
            ModulDeleteCommand command(module);
            RunAtOnce(command);
        }

        // 9. The parent's port of a terminal loses its wires and, when it is a growing port that is no
        // longer used, leaves the parent.
        if (parentInput != nullptr) {
            if (parentInput->mpSource != nullptr)
                DeleteWireAndFreePorts(ensemble, parentInput, parentInput->mpSource, undoable);
            parent->RemoveUnusedInPort(parentInput, undoable);
        }
        if (parentOutput != nullptr) {
            for (int c = parentOutput->GetNumConnections() - 1; c >= 0; --c) {
                c = std::min(c, parentOutput->GetNumConnections() - 1);
                if (c < 0) break;
                if (TInPort* input = parentOutput->GetConnection(c))
                    DeleteWireAndFreePorts(ensemble, input, parentOutput, undoable);
            }
            parent->RemoveUnusedOutPort(parentOutput, undoable);
        }
    };
    treewalk::Walk(
        module, enter,
        [&](TSModul& m) {
            if (held(m)) deleteOne(&m);
        },
        treewalk::Order::ReverseSlots);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Processing

ModulAudioEnQueueCommand::ModulAudioEnQueueCommand(TSModul* module, bool requestRebuild)
    : mpModule(module), mRequestRebuild(requestRebuild) {
    SetName("Audio Function EnQueue");
    AddUpdateFlags(UpdateFlag::Processing | UpdateFlag::Browser);
}

void ModulAudioEnQueueCommand::Dequeue() {
    if (mpModule == nullptr) return;
    IAudioProcessing* controller = GetAudioProcessing(mpModule->mpEnsemble);
    if (controller == nullptr) return;
    TModuleMem* last = nullptr;
    treewalk::Walk(mpModule, [&](TSModul& module) {
        if (module.mpMem == nullptr) return;
        controller->RemoveModule(module.mpMem, false);
        last = module.mpMem;
    });
    // The controller takes a rebuild request with a removal; the last one carries it.
    if (mRequestRebuild && last != nullptr) controller->RemoveModule(last, true);
}

ModulAudioDeQueueCommand::ModulAudioDeQueueCommand(TSModul* module, bool requestRebuild)
    : ModulAudioEnQueueCommand(module, requestRebuild) {
    SetName("Audio Function DeQueue");
}
