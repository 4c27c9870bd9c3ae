// Support of the structure wiring tests: a structure window's content without a platform window
// (the window core as a StructureView that notes wires for deletion and deletes them as a
// structure window does after an event), a module box that owns its port boxes through
// ModViewPorts, and the model's view hooks with the wiring members installed for a test's span.
#pragma once

#include "DocumentAccess.h"
#include "EditTestSupport_test.h"
#include "ModViewPorts.h"
#include "PopupMenu_KGL.h"
#include "PortView.h"
#include "StructureView.h"
#include "TEnsemble.h"
#include "TessornKGLControlBase.h"
#include "TessornKGLSubFormControl.h"
#include "UndoManager.h"
#include "ViewCommands.h"
#include "WindowViewCore.h"
#include "WireCommands.h"
#include "WireView.h"
#include "WiringHooks.h"

#include "Common/Region_GP.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace structtest {

// A menu the window was asked to show: its lines ("-" for a separator) and the handler.
struct ShownMenu {
    std::vector<std::string> lines;
    std::vector<int32_t> ids;
    TessornCmdHandler* handler = nullptr;
    TPoint at;
};

class TestStructureWindow : public WindowViewCore, public StructureView {
public:
    explicit TestStructureWindow(TSModul& structure) : WindowViewCore(structure, nullptr) {
        setSize({800, 600});
    }
    void OnRightPress(QX::UIA::MouseButtonEvent& /*event*/) override {}
    TessornKGLControlContainer& GetBoxContainer() override { return *this; }

    void QueueWireDeletion(TInPort* input, TOutPort* output) override { pending.emplace_back(input, output); }
    void SetWireDragEnd(const TPoint& point) override { wireEnds.push_back(point); }
    int32_t GetModifierKeys() const override { return modifiers; }
    int32_t TrackPopupMenu(QX::KGL::PopupMenu* menu, TessornCmdHandler* target, int32_t x,
                           int32_t y) override {
        ShownMenu shown;
        for (int32_t i = 0; i < menu->getItemCount(); ++i) {
            const QX::KGL::PopupMenuItem* item = menu->getItem(i);
            shown.lines.push_back(item->separator ? "-" : item->text);
            shown.ids.push_back(static_cast<int32_t>(item->id));
        }
        shown.handler = target;
        shown.at = TPoint(x, y);
        menus.push_back(shown);
        return choice;
    }

    // What a structure window does after every event: each noted wire goes as one step.
    void FlushPendingWireDeletes() {
        TEnsemble* ensemble = EnsembleOf(GetModule());
        while (!pending.empty()) {
            const auto [input, output] = pending.front();
            pending.erase(pending.begin());
            UndoGroup group(ensemble->GetUndoManager(), "Delete Wire");
            DeleteWireCommands(ensemble, input, output, true);
        }
    }

    std::vector<std::pair<TInPort*, TOutPort*>> pending;
    std::vector<TPoint> wireEnds;
    std::vector<ShownMenu> menus;
    int32_t modifiers = 0;
    int32_t choice = -1;
};

class TestBoxBase : public TessornKGLControlBase {
public:
    using TessornKGLControlBase::TessornKGLControlBase;
    bool HandleCommand(int32_t, int32_t, int32_t*) override { return false; }
    void SetSelected(bool select, bool /*exclusive*/) override {
        if (GetModule() != nullptr) SetModuleSelected(*GetModule(), select);
    }
    bool IsSelected() const override { return GetModule() != nullptr && IsModuleSelected(*GetModule()); }
    bool IsLocked() const override { return false; }
    void Draw(IDrawContext&, const TArea&) override {}
    void SelectObject() override {}
};

// A module box of the given size whose port boxes sit on its hosted form.
class TestModuleBox : public TessornKGLSubFormControl<TestBoxBase>, public ModViewPorts {
public:
    TestModuleBox(TSModul* module, const TArea& rect)
        : TessornKGLSubFormControl<TestBoxBase>(module), ModViewPorts(*this, *this) {
        layout({rect.left, rect.top, rect.right, rect.bottom});
    }
    ~TestModuleBox() override { DeletePortViews(); }
    bool HostsChildControls() const override { return true; }
    int32_t OnDragOver(QX::UIA::DragDropEvent& event) override {
        return HandleWireDragEvent(QX::UIA::kEventDragOver, &event) ? 1 : 0;
    }
    int32_t OnDrop(QX::UIA::DragDropEvent& event) override {
        return HandleWireDragEvent(QX::UIA::kEventDrop, &event) ? 1 : 0;
    }
    int32_t OnDragLeave(QX::UIA::DragDropShortEvent& event) override {
        return HandleWireDragEvent(QX::UIA::kEventDragLeave, &event) ? 1 : 0;
    }
    int32_t OnDragEnd(QX::UIA::DragDropShortEvent& event) override {
        return HandleWireDragEvent(QX::UIA::kEventDragEnd, &event) ? 1 : 0;
    }
};

// The model's view hooks with the wiring members and the one structure window of the test.
class WiringHooksScope {
public:
    explicit WiringHooksScope(TestStructureWindow& window) {
        gWindow = &window;
        ModuleViewHooks hooks;
        InstallWiringHooks(hooks);
        hooks.shownStructureView = [](TSModul&) -> StructureView* { return gWindow; };
        mPrevious = SetModuleViewHooks(hooks);
    }
    ~WiringHooksScope() {
        SetModuleViewHooks(mPrevious);
        gWindow = nullptr;
    }
    WiringHooksScope(const WiringHooksScope&) = delete;
    WiringHooksScope& operator=(const WiringHooksScope&) = delete;

private:
    static inline TestStructureWindow* gWindow = nullptr;
    ModuleViewHooks mPrevious;
};

// A structure with its window, the hooks installed and boxes made for modules as the window would.
class WiringFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(QX::GP::Region::initPool()); }
    void SetUp() override { tessorn::testing::clearRecordedMessages(); }
    void TearDown() override {
        // The boxes go before the modules: their port boxes clear the ports' links.
        for (TestModuleBox* box : boxes)
            window.RemoveChild(box, false);
        boxes.clear();
    }

    TSModul* Create(int type) { return structure.Create(type); }
    // A module of a growing type with at least that many inputs, each block added by a command.
    TSModul* Create(int type, int inputs, TSModul* parent = nullptr) {
        TSModul* module = structure.Create(parent != nullptr ? parent : structure.top.get(), type);
        while (module != nullptr && InputCountOf(*module) < inputs)
            if (module->AddPortBlock(InputCountOf(*module), 1, 0, 0) == 0) break;
        return module;
    }
    // The module's box at the rectangle, with its port boxes and the views of its wires.
    TestModuleBox* Show(TSModul* module, const TArea& rect) {
        auto* box = new TestModuleBox(module, rect);
        window.AddChild(box, true);
        box->layout({rect.left, rect.top, rect.right, rect.bottom});
        boxes.push_back(box);
        box->CreatePortViews();
        box->CreateWireViews();
        box->UpdateWireViews();
        return box;
    }
    static PortView* InBox(TSModul* module, int i) { return InputOf(*module, i)->mpView; }
    static PortView* OutBox(TSModul* module, int i) { return OutputOf(*module, i)->mpView; }
    std::string UndoName() { return structure.undo().GetUndoName(); }

    edittest::EditStructure structure;
    TestStructureWindow window{*structure.top};
    WiringHooksScope hooks{window};
    std::vector<TestModuleBox*> boxes;
};

} // namespace structtest
