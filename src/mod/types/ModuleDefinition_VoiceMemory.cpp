// The definitions' view of the voice memory and of the event registrations.
#include "ModuleDefinition.h"

#include "TInPort.h"
#include "TModuleMem.h"
#include "TOutPort.h"
#include "TSModul.h"

// An audio module reports one output however many its fixed list holds; memory without a module
// falls back to the fixed count.
int ModuleDefinition::QueryOutputs(const TModuleMem& mem) const {
    if (mem.mpModule != nullptr && mem.mpModule->IsAudio()) return 1;
    return mFixedOut.Count();
}

namespace ModuleDefinitionLinks {

int EventListCount(const TModuleMem& mem) {
    return mem.mNumLists;
}

bool HasEventListLengths(const TModuleMem& mem) {
    return mem.mpListLengths != nullptr;
}

void ClearEventList(TModuleMem& mem, int list) {
    mem.ClearList(list);
}

// The input must belong to a module, since mpMod is followed unchecked.
void WithdrawEventRoutine(TInPort& input) {
    TModuleMem* mem = input.mpMod->mpMem;
    if (input.mpEventRoutine != nullptr && mem != nullptr) {
        // The memory noted at registration takes precedence; the resolved source's module is asked
        // only when none was noted.
        if (input.mpRegisteredMem != nullptr)
            input.mpRegisteredMem->RemoveTargetFromAllLists(mem, input.mpEventRoutine);
        else if (input.mpResolvedSource != nullptr)
            input.mpResolvedSource->mpMod->RemoveRoutineTarget(input.mpEventRoutine, mem);
    }
    // Cleared even if nothing was removed, so a repeated call withdraws nothing.
    input.mpEventRoutine = nullptr;
    input.mpRegisteredMem = nullptr;
}

} // namespace ModuleDefinitionLinks
