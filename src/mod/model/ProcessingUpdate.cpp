#include "ProcessingUpdate.h"

#include "TProcessList.h"
#include "TSModul.h"

int RunProcessingUpdate(TSModul& top, TProcessList* list) {
    top.ResolveSignalKinds();
    top.UpdateActivity();
    // Voice Spreaders where mono signals reach polyphonic consumers (the activity just computed
    // tells which consumers count); dissolved ones become candidates and go inactive below.
    top.CheckVoiceSpreaders();
    top.UpdateOutputConnections();
    top.RebuildVoiceData();
    top.ResolveInputs();
    if (top.ApplyStructureChanges() == 0) return 0;
    top.RemoveUnusedVoiceSpreaders();
    if (list != nullptr) list->BuildProcessingOrder(&top);
    return 1;
}
