/*
 * Keeps the window's forms agreed on one module and one current entry. Show makes the forms and
 * then the window, while Close takes the window down first and the forms after it. SetModule and
 * NotifySampleChanged pass each change to the forms through ForEachClient, which skips forms not
 * yet made. Repeating SetModule with the same module is also how select-by-key notices a newly
 * played entry. The two loading and selection options live in the header, so they last only as
 * long as it does.
 */
#include "MapEditorManager.h"

#include "DocumentAccess.h"
#include "MapEditorHeaderForm.h"
#include "MapEditorPages.h"
#include "MapEditorStackedFormBase.h"
#include "ModuleTypeId.h"
#include "SampleParamsForm.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TSModul.h"
#include "TTessorn.h"

#include "DragDrop_UIA.h"
#include "WindowBase_UIA.h"
#include "Events_UIA.h"

namespace {

// The Lookup plays a map too, but the editor does not show it.
bool EditorShows(const TSModul& module) {
    const int32_t type = ModuleTypeOf(module);
    return IsSamplerType(type) && type != MT_Lookup;
}

} // namespace

MapEditorManager::MapEditorManager(TTessorn* controller) : mController(controller) {
    // Close relies on this: removeAllForms then releases the forms that BuildForms made with new.
    setOwnsForms(true);
    if (controller != nullptr) mPlacement.Load();
}

// Close asks the controller for its ensemble while a window exists, so the controller has to
// outlive the manager.
MapEditorManager::~MapEditorManager() {
    Close();
}

// Hiding a window that was never made creates nothing.
void MapEditorManager::Show(bool show) {
    if (mWindow == nullptr && show) {
        BuildForms();
        mWindow = CreateMapEditorWindow(*this, mPlacement);
        // The ensemble is told which container is the current one.
        if (mWindow != nullptr && mController != nullptr)
            if (TEnsemble* ensemble = mController->GetAttachedEnsemble())
                ensemble->SetManagerContainer(ContainerOfMapEditor(*mWindow));
    }
    if (mWindow != nullptr) ShowMapEditorWindow(*mWindow, show);
}

bool MapEditorManager::IsOpen() const {
    return mWindow != nullptr && IsMapEditorWindowShown(*mWindow);
}

void MapEditorManager::Close() {
    if (mWindow != nullptr) {
        // Read while the window still exists; the next Show and SaveProperty use this stored
        // position.
        mPlacement.SetPosition(MapEditorWindowPosition(*mWindow));
        if (mController != nullptr)
            if (TEnsemble* ensemble = mController->GetAttachedEnsemble();
                ensemble != nullptr && ensemble->GetManagerContainer() == ContainerOfMapEditor(*mWindow))
                ensemble->SetManagerContainer(nullptr);
        DeleteMapEditorWindow(mWindow);
        mWindow = nullptr;
    }
    // Tested apart from the window, as forms can be built without one. mModule is kept, so the
    // next BuildForms shows the same module again.
    if (mBuilt) {
        removeAllForms();
        mHeader = nullptr;
        mPageStack = nullptr;
        mSampleParams = nullptr;
        mWaveLoop = nullptr;
        mBuilt = false;
    }
}

void MapEditorManager::BuildForms() {
    if (mBuilt) return;
    QX::KGL::ResourceManager* resources = mResources;
    if (resources == nullptr && mController != nullptr) resources = mController->GetResourceManager();
    // Has to run before a form loads, and leaves alone a form that already has its resources.
    auto prepare = [resources](QX::KGL::Form* form) {
        if (resources != nullptr && form->getResourceManager() == nullptr)
            form->setResourceManager(resources);
    };
    mHeader = new MapEditorHeaderForm(this);
    prepare(mHeader);
    mHeader->loadFromResource(kHeaderFormId);
    appendForm(mHeader, true);

    mPageStack = new MapEditorStackedFormBase(this);
    prepare(mPageStack);
    mPageStack->OnLoad();
    appendForm(mPageStack, true);

    mSampleParams = new SampleParamsForm(this);
    prepare(mSampleParams);
    mSampleParams->loadFromResource(kSampleParamsFormId);
    appendForm(mSampleParams, true);

    mWaveLoop = NewWaveLoopPage(*this);
    // The page may be absent, and the others work without it. Its visibility comes from the flag,
    // so a ShowWaveLoopPage call made before the forms existed still counts.
    if (mWaveLoop != nullptr) {
        prepare(mWaveLoop);
        appendForm(mWaveLoop, mWaveLoopShown);
    }
    mHeader->SetPageSwitchListener(mPageStack);
    mBuilt = true;
    // A module set before the forms existed reached none of them, so it is handed out again now.
    SetModule(mModule);
}

int MapEditorManager::processWindowEvent(int code, void* record) {
    if (code == QX::UIA::kEventCreated) {
        if (QX::UIA::WindowBase* window = GetWindow()) window->acceptFiles(QX::UIA::kFileNameDragFormat);
    } else if (code == QX::UIA::kEventCloseRequest) {
        if (record != nullptr) *static_cast<int*>(record) = 0;
        if (mController != nullptr)
            mController->ToggleMapEditorWindow();
        else
            Show(false);
        // Returning here keeps the request from the form manager; the 0 written above is the
        // answer to the window.
        return 1;
    }
    return FormManager::processWindowEvent(code, record);
}

QX::UIA::WindowBase* MapEditorManager::GetWindow() const {
    return mWindow != nullptr ? WindowOfMapEditor(*mWindow) : nullptr;
}

void MapEditorManager::SaveProperty(SampleMapManagerProperty* record) const {
    if (record == nullptr) return;
    record->SetPosition(mWindow != nullptr ? MapEditorWindowPosition(*mWindow) : mPlacement.GetPosition());
    record->SetVisible(IsOpen() ? 1 : 0);
    record->SetModuleId(mModuleId);
    record->SetStored(true);
}

// The placement is taken before Show, so a window made there opens at the restored position; one
// that exists is moved instead. Module id -1 leaves the shown module as it is, while an id that is
// not found, or is no sampler, shows none.
void MapEditorManager::RestoreProperty(const SampleMapManagerProperty& record) {
    if (!record.IsStored()) return;
    mPlacement.Assign(record, false);
    if (mWindow != nullptr) MoveMapEditorWindow(*mWindow, record.GetPosition());
    Show(record.GetVisible() != 0);
    if (record.GetModuleId() == -1) return;
    TSModul* found = nullptr;
    if (mController != nullptr)
        if (TEnsemble* ensemble = mController->GetAttachedEnsemble())
            if (TSModul* top = TopStructure(*ensemble)) found = top->FindById(record.GetModuleId());
    if (found != nullptr && !found->IsSampler()) found = nullptr;
    SetModule(found);
}

template <class F> void MapEditorManager::ForEachClient(F f) {
    SamplerClient* clients[] = {mWaveLoop, mHeader, mPageStack, mSampleParams};
    for (SamplerClient* client : clients)
        if (client != nullptr) f(*client);
}

void MapEditorManager::SetModule(TSModul* module) {
    if (module != nullptr && !EditorShows(*module)) return;
    // A newly shown module starts with the entry it is already playing, so that note does not grab
    // the selection. For the same module the old value stays and FollowPlayedEntry can see the
    // difference: last 3, now 5, so 5 gets selected.
    if (module != mModule) mLastPlayed = module != nullptr ? PlayedMapEntry(*module) : nullptr;
    mModule = module;
    mModuleId = module != nullptr ? ModuleIdOf(*module) : -1;
    ForEachClient([module](SamplerClient& client) { client.SetModule(module); });
    if (module != nullptr) FollowPlayedEntry();
}

void MapEditorManager::FollowPlayedEntry() {
    TAudioFileMapEntry* played = PlayedMapEntry(*mModule);
    if (played == mLastPlayed) return;
    // Stored before the option and window are tested, so an entry played while select-by-key was
    // off is not selected later. Silence is stored too: if 5, null and 5 are seen in turn, the
    // second 5 counts as new.
    mLastPlayed = played;
    TAudioFileMap* map = GetMap();
    if (played == nullptr || map == nullptr || !IsOpen() || !IsSelectByKey()) return;
    for (int32_t i = 0; i < map->GetNumEntries(); ++i) {
        // The search supplies the index the map needs; a played entry that is not in the map
        // changes nothing.
        if (map->GetEntryAt(i) != played) continue;
        map->ClearSelection();
        played->SetSelected(1);
        map->SetSelectedIndex(i);
        NotifySampleChanged(played);
        return;
    }
}

void MapEditorManager::NotifySampleChanged(TAudioFileMapEntry* entry) {
    ForEachClient([entry](SamplerClient& client) { client.SetEntry(entry); });
}

int32_t MapEditorManager::DeleteSamples() {
    return mHeader != nullptr ? mHeader->DeleteSamples() : 1;
}

// Without a header the answer is on, and IsSelectByKey says off, the same values a new header
// starts with.
bool MapEditorManager::GetIgnoreRootKeyOnLoad() const {
    return mHeader == nullptr || mHeader->GetIgnoreRootKeyOnLoad();
}

void MapEditorManager::SetIgnoreRootKeyOnLoad(bool ignore) {
    if (mHeader != nullptr) mHeader->SetIgnoreRootKeyOnLoad(ignore);
}

bool MapEditorManager::IsSelectByKey() const {
    return mHeader != nullptr && mHeader->IsSelectByKey();
}

bool MapEditorManager::IsListPageShown() const {
    return mPageStack != nullptr && mPageStack->IsListPageShown();
}

void MapEditorManager::ShowWaveLoopPage(bool show) {
    mWaveLoopShown = show;
    if (mWaveLoop != nullptr) setFormVisible(mWaveLoop, show);
}

void MapEditorManager::SetSelection(int32_t index) {
    // The controller's word for a closed window whose module went: the editor forgets it (the
    // module may be deleted next, so its pointer is not kept either).
    if (index == -1 && !IsOpen()) {
        mModule = nullptr;
        mModuleId = -1;
        mLastPlayed = nullptr;
        ForEachClient([](SamplerClient& client) { client.SetModule(nullptr); });
        return;
    }
    if (TAudioFileMap* map = GetMap()) map->SetSelectedIndex(index);
}

TAudioFileMap* MapEditorManager::GetMap() const {
    return mModule != nullptr ? SampleMapOf(*mModule) : nullptr;
}

void MapEditorManager::MapSelectionChanged() {
    // With the option off the forms keep their current entry until the next SetModule or
    // NotifySampleChanged.
    if (!IsSelectByKey()) return;
    NotifySampleChanged(SamplerClient::SelectedEntryOf(GetMap()));
}
