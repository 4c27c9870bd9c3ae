// The definitions' view of the voice memory and of the event registrations. No module has a voice
// memory yet, so no memory reaches these and no input has an event routine registered.
#include "ModuleDefinition.h"

namespace ModuleDefinitionLinks {

int EventListCount(const TModuleMem&)
{
    return 0;
}

bool HasEventListLengths(const TModuleMem&)
{
    return false;
}

void ClearEventList(TModuleMem&, int)
{
}

void WithdrawEventRoutine(TInPort&)
{
}

} // namespace ModuleDefinitionLinks
