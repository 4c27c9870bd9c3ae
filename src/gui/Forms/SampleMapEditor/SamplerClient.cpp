/*
 * Hands the window's module, its map and the selected entry to a form, and carries a finished edit
 * to the map, the module and the manager.
 */
#include "SamplerClient.h"

#include "DocumentAccess.h"
#include "MapEditorManager.h"
#include "TAudioFileMap.h"

TAudioFileMapEntry* SamplerClient::SelectedEntryOf(const TAudioFileMap* map) {
    if (map == nullptr || map->GetSelectedIndex() < 0) return nullptr;
    return map->GetEntryAt(map->GetSelectedIndex());
}

void SamplerClient::StoreModule(TSModul* module) {
    // The old entry belongs to the previous module's map, so it must not outlive the change.
    if (module != mModule) mEntry = nullptr;
    mModule = module;
    mMap = module != nullptr ? SampleMapOf(*module) : nullptr;
}

void SamplerClient::SetModule(TSModul* module) {
    StoreModule(module);
    SetEntry(SelectedEntryOf(mMap));
}

void SamplerClient::CommitMapEdit() {
    if (mMap == nullptr) return;
    mMap->SetModified(1);
    mMap->BuildLookupTable();
    mMap->NotifyModule();
    if (mManager != nullptr) mManager->SetModule(mModule);
}
