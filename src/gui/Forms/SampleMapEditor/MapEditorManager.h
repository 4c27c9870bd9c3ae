// The sample map editor window: the form manager of the window, the one hub through which its forms
// learn which sampler module the window shows and which entry of its map is the current one. Its
// forms, top to bottom: the header (MapEditorHeaderForm, form 16), the page stack
// (MapEditorStackedFormBase: the list page, form 100, or the matrix page, form 8), the sample
// parameter strip (SampleParamsForm, form 101) and the wave/loop page (form 30).
//
// The main controller makes the manager as its map editor tool window (IMapEditorWindow) and keeps
// it until quit; the window itself and the forms are made at the first Show and stay until Close.
// A close request of the window only hides it. Its placement is the controller's
// SampleMapManagerProperty record ("SampleMap  WndProp "). UI thread only.
#pragma once

#include "ControllerWindows.h"
#include "FormManager_KGL.h"
#include "ToolWindowProperties.h"

#include <cstdint>

class MapEditorForm;
class MapEditorHeaderForm;
class MapEditorStackedFormBase;
class MapEditorWindow;
class SamplerClient;
class TAudioFileMap;
class TAudioFileMapEntry;
class TSModul;
class TTessorn;

class MapEditorManager : public QX::KGL::FormManager, public IMapEditorWindow {
public:
    static constexpr const char* kTitle = "Sample Map Editor";
    // The form ids of the window's forms.
    static constexpr int32_t kHeaderFormId = 16;
    static constexpr int32_t kMatrixFormId = 8;
    static constexpr int32_t kListFormId = 100;
    static constexpr int32_t kSampleParamsFormId = 101;
    static constexpr int32_t kWaveLoopFormId = 30;

    // controller: the main controller (null in tests that need none: no placement is loaded then).
    explicit MapEditorManager(TTessorn* controller);
    ~MapEditorManager() override;

    // --- The window ---
    // The first call makes the window ("Sample Map Editor" at the stored position, files dropped on
    // it accepted) and the forms; every call shows or hides it.
    void Show(bool show) override;
    bool IsShown() const override { return IsOpen(); }
    // The window exists and is visible.
    bool IsOpen() const;
    // Destroys the window and releases the forms (the next Show makes both anew).
    void Close() override;
    // Makes the four forms once (BuildForms is also what tests call to work without a window).
    void BuildForms();
    bool AreFormsBuilt() const { return mBuilt; }
    // The resources the forms load from (the controller's unless set).
    void SetResourceManager(QX::KGL::ResourceManager* resources) { mResources = resources; }
    // Window event 1000000 switches file drops on; 1000009 (close request) hides the window
    // through the controller and is answered with 0; the rest goes to the form manager.
    int processWindowEvent(int code, void* record) override;
    QX::UIA::WindowBase* GetWindow() const override;

    // --- Placement ---
    // The window's current position (else the stored one), its visibility, the module id; the
    // record is marked stored.
    void SaveProperty(SampleMapManagerProperty* record) const;
    // Only a record marked stored: it becomes the stored placement, the window moves there and is
    // shown or hidden by its visibility, and its module id (a sampler of the top structure) is
    // shown.
    void RestoreProperty(const SampleMapManagerProperty& record);
    void StorePlacement(ScreenSetPlacements::ToolSet& set) override { SaveProperty(&set.sampleMap); }
    void TakePlacement(const ScreenSetPlacements::ToolSet& set) override { RestoreProperty(set.sampleMap); }
    const SampleMapManagerProperty& GetPlacement() const { return mPlacement; }

    // --- What the forms ask of the manager ---
    // Shows the module in every form (wave/loop page, header, page stack, sample parameters, in
    // this order). A module that is not a sampler, and the Lookup (type 227), are refused
    // without change; null shows none.
    void SetModule(TSModul* module) override;
    // The entry is now the current one in every form (same order).
    void NotifySampleChanged(TAudioFileMapEntry* entry);
    // The header's delete command (the Delete key of the pages).
    int32_t DeleteSamples();
    bool GetIgnoreRootKeyOnLoad() const;
    void SetIgnoreRootKeyOnLoad(bool ignore);
    bool IsSelectByKey() const;
    bool IsListPageShown() const;
    bool IsWaveLoopPageShown() const { return mWaveLoopShown; }
    void ShowWaveLoopPage(bool show);

    // --- The controller's side (IMapEditorWindow) ---
    void SetSelection(int32_t index) override;
    TAudioFileMap* GetMap() const override;
    void MapSelectionChanged() override;

    TSModul* GetModule() const { return mModule; }
    int32_t GetModuleId() const { return mModuleId; }
    TTessorn* GetController() const { return mController; }
    MapEditorHeaderForm* GetHeader() const { return mHeader; }
    MapEditorStackedFormBase* GetPageStack() const { return mPageStack; }
    MapEditorForm* GetSampleParamsForm() const { return mSampleParams; }
    MapEditorForm* GetWaveLoopForm() const { return mWaveLoop; }

private:
    // The forms' SamplerClient sides in the order of SetModule and NotifySampleChanged.
    template <class F> void ForEachClient(F f);
    // Select-by-key: an entry the module started since the last look becomes the selected and
    // current one.
    void FollowPlayedEntry();

    bool mBuilt = false;
    bool mWaveLoopShown = true;
    TSModul* mModule = nullptr;
    int32_t mModuleId = -1;
    TAudioFileMapEntry* mLastPlayed = nullptr;
    TTessorn* mController;
    QX::KGL::ResourceManager* mResources = nullptr;
    MapEditorWindow* mWindow = nullptr;
    MapEditorHeaderForm* mHeader = nullptr;
    MapEditorStackedFormBase* mPageStack = nullptr;
    MapEditorForm* mSampleParams = nullptr;
    MapEditorForm* mWaveLoop = nullptr;
    SampleMapManagerProperty mPlacement;
};

// The window of the manager: on Windows a pop-up window over the manager (MapEditorWindow_WIN32);
// on the host a stand-in that keeps its shown state and position.
MapEditorWindow* CreateMapEditorWindow(MapEditorManager& manager, const SampleMapManagerProperty& placement);
void ShowMapEditorWindow(MapEditorWindow& window, bool show);
bool IsMapEditorWindowShown(const MapEditorWindow& window);
TPoint MapEditorWindowPosition(const MapEditorWindow& window);
void MoveMapEditorWindow(MapEditorWindow& window, const TPoint& position);
QX::UIA::WindowBase* WindowOfMapEditor(MapEditorWindow& window);
QX::KGL::ManagerContainer* ContainerOfMapEditor(MapEditorWindow& window);
void DeleteMapEditorWindow(MapEditorWindow* window);
