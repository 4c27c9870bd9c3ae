// The header of the sample map editor window (form 16): the map's name (with "*" while it has
// unsaved changes) and the module's name, the "Edit Sample List" and "Functions" menus, the
// "Sel by Key" switch and the switches that flip the page stack and show the wave/loop page. Its
// two options (ignore the root key when loading from a file, select by key) are the window's, read
// by the pages through the manager.
#pragma once

#include "SamplerClient.h"

#include <cstdint>

namespace QX::KGL {
class ButtonMenuControl;
class SwitchControl;
class TextEditControl;
} // namespace QX::KGL

class MapEditorHeaderForm : public MapEditorForm {
public:
    static constexpr int32_t kFormId = 16;
    enum ControlId : int32_t {
        kFunctionsMenu = 1,
        kEditMenu = 2,
        kMapName = 5,
        kOwnerName = 8,
        kSelectByKey = 28,
        kPageSwitch = 30,
        kWaveLoopSwitch = 31,
    };
    // The command numbers of the "Edit Sample List" items.
    enum Command : int32_t {
        kLoadMap = 0,
        kSaveMap = 2,
        kAkaiImport = 3,
        kAdd = 4,
        kReplace = 5,
        kSave = 6,
        kEdit = 7,
        kUpdate = 8,
        kDelete = 9,
    };

    explicit MapEditorHeaderForm(MapEditorManager* manager);

    // The controls are bound and the menus filled the first time they are there.
    void updateAppearance() override;
    void OnLoad();
    void SetModule(TSModul* module) override;
    // Only a changed value (100001) is handled; while no module is shown only the wave/loop switch.
    bool OnControlEvent(int32_t controlId, int32_t code, void* data);
    bool controlChanged(int32_t controlId, int32_t code, void* data) override {
        return OnControlEvent(controlId, code, data);
    }
    // Runs an "Edit Sample List" command by its number; answers 1 (also for unknown numbers).
    int32_t RunCommand(int32_t command);
    // "Functions" item 0 remaps the entries to single keys, item 1 sets every transposition to 0.
    void RunFunction(int32_t item);
    // None selected: asks "Delete all <m> Sample(s)?" and deletes every entry; two or more selected:
    // asks "Delete <n> Sample(s)?"; one selected goes without a question. Nothing while no map is
    // shown. Answers 1.
    int32_t DeleteSamples();

    // The page stack hears the page switch.
    void SetPageSwitchListener(QX::KGL::ControlListener* listener);

    bool GetIgnoreRootKeyOnLoad() const { return mIgnoreRootKeyOnLoad != 0; }
    void SetIgnoreRootKeyOnLoad(bool ignore) { mIgnoreRootKeyOnLoad = ignore ? 1 : 0; }
    bool IsSelectByKey() const { return mSelectByKey != 0; }
    void SetSelectByKey(bool on) { mSelectByKey = on ? 1 : 0; }

    // The texts the two name fields show.
    std::string GetMapNameText() const;
    std::string GetOwnerNameText() const;

private:
    QX::KGL::TextEditControl* mMapName = nullptr;
    QX::KGL::TextEditControl* mOwnerName = nullptr;
    QX::KGL::ButtonMenuControl* mFunctions = nullptr;
    QX::KGL::ButtonMenuControl* mEditMenu = nullptr;
    QX::KGL::SwitchControl* mPageSwitch = nullptr;
    QX::KGL::SwitchControl* mWaveLoopSwitch = nullptr;
    QX::KGL::SwitchControl* mSelectByKeySwitch = nullptr;
    QX::KGL::ControlListener* mPageSwitchListener = nullptr;
    bool mLoaded = false;
    uint8_t mIgnoreRootKeyOnLoad = 1;
    uint8_t mSelectByKey = 0;
};
