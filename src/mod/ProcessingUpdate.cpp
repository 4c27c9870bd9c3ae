/*
 * Runs the update stages in a fixed order; the processing order is rebuilt only after structure
 * changes, given a list.
 */
#include "ProcessingUpdate.h"

#include "TProcessList.h"
#include "TSModul.h"

int RunProcessingUpdate(TSModul& top, TProcessList* list)
{
    top.ResolveSignalKinds();
    top.UpdateActivity();
    top.RebuildVoiceData();
    top.ResolveInputs();
    if (top.ApplyStructureChanges() == 0)
        return 0;
    if (list != nullptr)
        list->BuildProcessingOrder(&top);
    return 1;
}
