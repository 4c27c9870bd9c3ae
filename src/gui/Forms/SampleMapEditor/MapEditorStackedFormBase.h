// The page stack of the sample map editor window: shows either the list page (form 100, shown
// first) or the matrix page (form 8). The header's page switch (control 30) is heard here: it flips
// between the two pages; switching to the list page refreshes it from the module the matrix page
// shows.
#pragma once

#include "Control_KGL.h"
#include "SamplerClient.h"
#include "StackedForm_KGL.h"

#include <cstdint>

class MapEditorForm;
class MapEditorManager;

class MapEditorStackedFormBase : public QX::KGL::StackedForm,
                                 public QX::KGL::ControlListener,
                                 public SamplerClient {
public:
    // The header's control that switches the pages.
    static constexpr int32_t kPageSwitch = 30;

    explicit MapEditorStackedFormBase(MapEditorManager* manager);

    // Once: makes the matrix page (page 8, hidden) and the list page (page 100, shown and current).
    void OnLoad();
    // Passes the module on to the matrix page, then to the list page.
    void SetModule(TSModul* module) override;
    void SetEntry(TAudioFileMapEntry* entry) override;
    // Notification 100001 of control 30 flips the pages (answers true); anything else false.
    bool OnControlEvent(int32_t controlId, int32_t code, void* data);
    bool controlChanged(int32_t controlId, int32_t code, void* data) override {
        return OnControlEvent(controlId, code, data);
    }
    bool IsListPageShown() const;

    MapEditorForm* GetMatrixPage() const { return mMatrixPage; }
    MapEditorForm* GetListPage() const { return mListPage; }
    MapEditorForm* GetShownPage() const { return mShownPage; }

private:
    MapEditorForm* mMatrixPage = nullptr;
    MapEditorForm* mListPage = nullptr;
    MapEditorForm* mShownPage = nullptr;
};
