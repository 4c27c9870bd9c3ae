// Support of the panel view tests: an ensemble whose controls are made by the model's creation
// commands, and a panel that shows their views on a real form of the form library, as a panel
// window does: every view added to the panel puts its control on the form, moves of the selection
// go through the panel's container, and the menus it is asked to show are kept (with a chosen
// item). Events are delivered to the form as the window delivers them, in form coordinates.
#pragma once

#include "CtrlData.h"
#include "CtrlView.h"
#include "CtrlViewData.h"
#include "EditTestSupport_test.h"
#include "Form_KGL.h"
#include "KglTestControls_test.h"
#include "ModuleTreeStream.h"
#include "PanelViewHooks.h"
#include "Picture_UIA.h"
#include "PopupMenu_KGL.h"
#include "ResourcePictures.h"
#include "ResourceStream_KGL.h"
#include "SharedBmp.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TessornKGLControlContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace paneltest {

// One panel layout on a form.
class FormPanel : public TessornKGLControlContainer {
public:
    static constexpr int32_t kWidth = 400;
    static constexpr int32_t kHeight = 300;

    FormPanel() {
        form.setSize({kWidth, kHeight});
        form.setContainer(&formContainer);
        form.updateAppearance();
    }
    ~FormPanel() override {
        // The views belong to their records, which remove them first; what is left is not deleted.
        for (auto& entry : ids)
            form.removeControlById(entry.second);
    }

    void AddChild(TessornKGLControlBase* view, bool redraw) override {
        TessornKGLControlContainer::AddChild(view, redraw);
        const int32_t id = ++lastId;
        ids[view] = id;
        view->GetControl().setId(id);
        form.addControl(&view->GetControl());
    }
    void RemoveChild(TessornKGLControlBase* view, bool redraw) override {
        auto it = ids.find(view);
        if (it != ids.end()) {
            form.removeControlById(it->second);
            ids.erase(it);
        }
        TessornKGLControlContainer::RemoveChild(view, redraw);
    }
    void MoveSelection(const TPoint& delta, bool snap) override {
        bool changed = false;
        MoveSelectedChildren(delta, snap, true, &changed);
    }
    void EndDrag() override { EndMove(); }
    void GetArea(TArea& out) const override { out = TArea(0, 0, kWidth, kHeight); }
    int32_t ShowFormMenu(QX::KGL::PopupMenu* menu, TessornCmdHandler* handler, int32_t x,
                         int32_t y) override {
        shownMenus.emplace_back();
        MenuShown& shown = shownMenus.back();
        shown.handler = handler;
        shown.x = x;
        shown.y = y;
        for (int32_t i = 0; i < menu->getItemCount(); ++i) {
            const QX::KGL::PopupMenuItem* item = menu->getItem(i);
            shown.texts.push_back(item->separator ? std::string("-") : item->text);
            shown.ids.push_back(item->id);
        }
        return chooseId;
    }

    int32_t ShowMenuTree(const std::vector<ViewMenuLine>& lines, TessornCmdHandler* handler, int32_t x,
                         int32_t y) override {
        const int32_t chosen = TessornKGLControlContainer::ShowMenuTree(lines, handler, x, y);
        if (!shownMenus.empty()) {
            for (const ViewMenuLine& line : lines)
                shownMenus.back().tree.emplace_back(line.text != nullptr ? line.text : "-",
                                                    line.submenu != nullptr ? line.submenu : "");
        }
        return chosen;
    }

    // Mouse and key records delivered by the form, in form coordinates.
    int Press(int32_t x, int32_t y, int32_t modifiers = 0, int32_t button = 1) {
        QX::UIA::MouseButtonEvent e{x, y, modifiers, button, 1};
        return form.handleEvent(QX::UIA::kEventMouseButton, &e);
    }
    int Release(int32_t x, int32_t y, int32_t modifiers = 0, int32_t button = 1) {
        QX::UIA::MouseButtonEvent e{x, y, modifiers, button, 2};
        return form.handleEvent(QX::UIA::kEventMouseButton, &e);
    }
    int Move(int32_t x, int32_t y, int32_t modifiers = 0) {
        QX::UIA::MouseMoveEvent e{x, y, modifiers};
        return form.handleEvent(QX::UIA::kEventMouseMove, &e);
    }
    // Straight to the view's control, as the form's key target gets it.
    static int Key(TessornKGLControlBase& view, int32_t keyValue) {
        QX::UIA::KeyEvent e{keyValue, keyValue & 0xffff, true};
        return view.GetControl().processEvent(QX::UIA::kEventKeyDown, &e);
    }

    // The form painted whole into a fresh picture.
    QX::UIA::Picture Paint() {
        QX::UIA::Picture picture;
        picture.create(kWidth, kHeight);
        picture.fill(0xff123456u);
        form.paint(picture, QX::GP::Region(QX::KGL::Rect{0, 0, kWidth, kHeight}));
        return picture;
    }

    struct MenuShown {
        TessornCmdHandler* handler = nullptr;
        int32_t x = 0;
        int32_t y = 0;
        std::vector<std::string> texts;
        std::vector<int32_t> ids;
        // The lines as asked for (ShowMenuTree): text ("-" for a separator) and sub-menu name.
        std::vector<std::pair<std::string, std::string>> tree;
    };

    QX::KGL::Form form;
    kgltest::RecordingContainer formContainer;
    std::map<TessornKGLControlBase*, int32_t> ids;
    int32_t lastId = 0;
    std::vector<MenuShown> shownMenus;
    int32_t chooseId = -1;
};

// The form library started, the panel hooks and the picture resources installed, an ensemble with its top
// instrument whose value outputs are recorded, and one panel per layout (A and B).
struct PanelFixture : kgltest::KglStarted {
    void SetUp() override {
        KglStarted::SetUp();
        InstallPanelViewHooks();
        // The module tree's reader and writer, which duplicates go through, as at the program's start.
        InstallModuleTreeIO();
        // The knob and fader pictures come from the program's resources (a folder on the host).
        if (const char* folder = std::getenv("TESSORN_KGL_RESOURCES")) QX::KGL::SetResourceFolder(folder);
        InstallResourcePictureReader();
        structure = std::make_unique<edittest::ConsumerStructure>();
        panelA = std::make_unique<FormPanel>();
        panelB = std::make_unique<FormPanel>();
    }
    void TearDown() override {
        // The records remove their views before the panels and the ensemble go.
        for (TSModul* module : shown) {
            for (int32_t panel : {1, 2})
                Record(module, panel)->RemoveViews();
        }
        panelA.reset();
        panelB.reset();
        structure.reset();
        TBmpManager::Clear();
        KglStarted::TearDown();
    }

    // A module of the type made by the creation command, its value output feeding the recorder.
    TSModul* Create(int type) {
        TSModul* module = structure->Create(type);
        structure->Ready(module);
        if (module->mpMem != nullptr)
            module->mpMem->AddTarget(0, &edittest::RecordEvent, structure->consumer->mpMem);
        return module;
    }
    static CtrlViewData* Record(TSModul* module, int32_t panel) { return module->mpCtrlData->GetData(panel); }
    // The module's control shown on the panel (1 A, 2 B) through its record, at the rectangle.
    CtrlView* Show(TSModul* module, int32_t panel, const TArea& rect) {
        CtrlViewData* record = Record(module, panel);
        record->mArea = rect;
        FormPanel& target = panel == 2 ? *panelB : *panelA;
        record->CreateViewIn(target, panel);
        if (std::find(shown.begin(), shown.end(), module) == shown.end()) shown.push_back(module);
        return record->mpViewA;
    }
    void Lock(bool locked) { structure->top->mpInstr->SetPanelLocked(locked); }

    std::unique_ptr<edittest::ConsumerStructure> structure;
    std::unique_ptr<FormPanel> panelA;
    std::unique_ptr<FormPanel> panelB;
    std::vector<TSModul*> shown;
};

} // namespace paneltest
