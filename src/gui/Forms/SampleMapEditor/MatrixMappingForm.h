// MatrixMappingForm: the matrix page of the sample map editor (form 8), which the page stack shows
// instead of the list page. It hosts the key-by-velocity matrix (MatrixMappingControl), a label with
// the current entry's file and the "Options" menu ("auto-move RootKey", "Show Sample Names",
// "ignore RootKey when Loading from File"). Told by the editor's manager which sampler is shown and
// which entry is current, it turns the matrix's events into updates of the map and of the other
// pages. UI thread only.
#pragma once

#include "SamplerClient.h"

#include <cstdint>

class MatrixMappingControl;

namespace QX::KGL {
class ButtonMenuControl;
class LabelControl;
} // namespace QX::KGL

class MatrixMappingForm : public MapEditorForm {
public:
    static constexpr int32_t kFormId = 8;
    enum ControlId : int32_t { kMatrix = 1, kOptions = 2, kInfo = 3, kSwitch = 30 };
    enum OptionItem : int32_t { kAutoMoveRootKey = 0, kShowSampleNames = 1, kIgnoreRootKey = 2 };

    explicit MatrixMappingForm(MapEditorManager* manager);

    // Reads form 8 with the first resources given.
    void setResourceManager(QX::KGL::ResourceManager* resources) override;
    // The form library's step, then OnLoad the first time the controls are there.
    void updateAppearance() override;
    // The controls of form 8 looked up and set up: the switch disabled, the menu's items, the
    // matrix's colours, the keyboard centred, sample names shown.
    void OnLoad();

    void SetModule(TSModul* module) override;
    void SetEntry(TAudioFileMapEntry* entry) override;

    // The options menu's choices and the matrix's events; true when handled.
    bool OnControlEvent(int32_t controlId, int32_t event, void* record);
    bool controlChanged(int32_t controlId, int32_t code, void* data) override {
        return OnControlEvent(controlId, code, data);
    }

    void SetOptionChecks();
    void SetOptionCheck(int32_t item, bool on);

    MatrixMappingControl* GetMatrix() const { return mMatrix; }
    QX::KGL::LabelControl* GetInfoLabel() const { return mInfo; }
    QX::KGL::ButtonMenuControl* GetOptionsMenu() const { return mOptions; }

private:
    // Whether the manager's header ignores the root keys of loaded files.
    bool IgnoresRootKey() const;

    MatrixMappingControl* mMatrix = nullptr;
    QX::KGL::LabelControl* mInfo = nullptr;
    QX::KGL::Control* mSwitch = nullptr;
    QX::KGL::ButtonMenuControl* mOptions = nullptr;
    bool mLoaded = false;
};
