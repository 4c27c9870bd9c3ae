// The run-time side of an output: its event connection list in the module's voice memory and its
// part in the activity walks.
#include "TOutPort.h"

#include "ModuleDefinition.h"
#include "TInPort.h"
#include "TModuleMem.h"
#include "TSModul.h"

// The definition's own event list is used when it declares an output at this index. With no
// definition, a negative index or an undeclared output, the slot number serves as the list index.
int TOutPort::EventListIndex() const {
    if (const ModuleDefinition* definition = mpMod->GetDefinition()) {
        const int index = GetIndex();
        if (index >= 0 && definition->HasOutPortDefinition(index))
            return definition->EventListOf(*mpMod, index);
    }
    return mSlot;
}

int TOutPort::AddEventTarget(EventRoutine routine, TModuleMem* target) {
    TModuleMem* mem = mpMod->mpMem;
    if (routine == nullptr || target == nullptr || mem == nullptr) return 0;
    return mem->AddTarget(EventListIndex(), routine, target) ? 1 : 0;
}

int TOutPort::PropagateActivation(bool probe) {
    if (IsMuted() || IsDisabled()) return 0;
    int result = mpMod->Activate(probe);
    // Both activations run even if the first already returned nonzero, since the results are
    // joined bit by bit. A negative index means there is no terminal to activate.
    if (const int t = GetTerminalChildIndex(); t >= 0) result |= mpMod->mppChild[t]->Activate(probe);
    return result;
}

bool TOutPort::HasActiveConsumer() const {
    for (int i = 0; i < mNumConnections; ++i)
        if (mppInPort[i] != nullptr && mppInPort[i]->HasActiveConsumer()) return true;
    return false;
}
