// What every form of the sample map editor window is: a SamplerClient, told by the editor's manager
// (MapEditorManager) which sampler module the window shows and which entry of its map is the
// current one. The selection itself lives in the map (each entry's selected flag and the map's
// selected index); the forms keep no selection of their own.
//
// A page edits the map's entries directly (map edits have no undo; the map's modified flag marks
// them) and then calls CommitMapEdit, which rebuilds the map's lookup table, tells the owning
// module and refreshes every form of the window through the manager.
#pragma once

#include "Control_KGL.h"
#include "Form_KGL.h"

#include <cstdint>

class MapEditorManager;
class TAudioFileMap;
class TAudioFileMapEntry;
class TSModul;

class SamplerClient {
public:
    SamplerClient(const SamplerClient&) = delete;
    SamplerClient& operator=(const SamplerClient&) = delete;
    virtual ~SamplerClient() = default;

    // The window now shows this module (null: none). The default stores the module and its map and
    // calls SetEntry with the map's selected entry (null without a map or selection).
    virtual void SetModule(TSModul* module);
    // This entry of the map is now the current one (null: none). The default stores it.
    virtual void SetEntry(TAudioFileMapEntry* entry) { mEntry = entry; }

    TSModul* GetModule() const { return mModule; }
    TAudioFileMap* GetMap() const { return mMap; }
    TAudioFileMapEntry* GetEntry() const { return mEntry; }
    MapEditorManager* GetManager() const { return mManager; }

    // The map's selected entry: the entry at the map's selected index, or null (no map, index -1
    // or out of range).
    static TAudioFileMapEntry* SelectedEntryOf(const TAudioFileMap* map);

protected:
    explicit SamplerClient(MapEditorManager* manager) : mManager(manager) {}

    // Stores the module and takes its map (null without a module or for a module without a map);
    // a changed module forgets the current entry.
    void StoreModule(TSModul* module);
    // After an edit of the map's entries: the map is marked modified, its lookup table rebuilt, its
    // module told, and every form of the window refreshed (MapEditorManager::SetModule). Nothing
    // without a map.
    void CommitMapEdit();

    TSModul* mModule = nullptr;
    TAudioFileMap* mMap = nullptr;
    TAudioFileMapEntry* mEntry = nullptr;
    MapEditorManager* mManager;
};

// The usual shape of an editor page: a form of the form library that listens to its own controls
// and is a SamplerClient. Pages override controlChanged (their OnControlEvent).
class MapEditorForm : public QX::KGL::Form, public QX::KGL::ControlListener, public SamplerClient {
public:
    explicit MapEditorForm(MapEditorManager* manager) : SamplerClient(manager) {}
    bool controlChanged(int32_t /*controlId*/, int32_t /*code*/, void* /*data*/) override { return false; }
};
