// The views of ports and wires: what the module model asks of the structure view layer when wires
// are made, replaced, undone, selected and deleted, and when port views are made.
#include "ViewCommands.h"

#include "EditTestSupport_test.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "Wire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using edittest::EditStructure;
using modtest::In;
using modtest::Out;

namespace {

// The view objects are the view layer's; the test hands out addresses of its own bytes and never
// looks through them.
char gViewObjects[64];
int gNextObject = 0;

template <class T> T* NewObject() {
    return reinterpret_cast<T*>(&gViewObjects[gNextObject++]);
}
template <class T> int Id(const T* object) {
    return static_cast<int>(reinterpret_cast<const char*>(object) - gViewObjects);
}

std::vector<std::string> gCalls;
TSModul* gShownStructure = nullptr; // the one structure a view shows
StructureView* gShownView = nullptr;

std::string Name(const TSModul& module) {
    return module.mName.GetText();
}
std::string WireText(const Wire& wire) {
    return Name(*wire.GetOutput()->mpMod) + "." + std::to_string(wire.GetOutput()->GetIndex()) + "->" +
           Name(*wire.GetInput()->mpMod) + "." + std::to_string(wire.GetInput()->GetIndex());
}

// Records every call as a text; object numbers are the handed-out addresses.
class RecordingViews {
public:
    RecordingViews() {
        gCalls.clear();
        gNextObject = 0;
        gShownView = NewObject<StructureView>();
        ModuleViewHooks hooks;
        hooks.shownStructureView = [](TSModul& structure) {
            return &structure == gShownStructure ? gShownView : nullptr;
        };
        hooks.createPortView = [](StructureView& view, TSModul& m, bool input, int index, int inputs,
                                  int outputs) {
            PortView* port = NewObject<PortView>();
            gCalls.push_back("port " + std::to_string(Id(port)) + " " + Name(m) + (input ? " in " : " out ") +
                             std::to_string(index) + " of " + std::to_string(inputs) + "/" +
                             std::to_string(outputs) + " in view " + std::to_string(Id(&view)));
            return port;
        };
        hooks.createWireView = [](StructureView& view, Wire& wire) {
            WireView* drawn = NewObject<WireView>();
            gCalls.push_back("wire " + std::to_string(Id(drawn)) + " " + WireText(wire) + " in view " +
                             std::to_string(Id(&view)));
            return drawn;
        };
        hooks.placeWireView = [](WireView& view) { gCalls.push_back("place " + std::to_string(Id(&view))); };
        hooks.drawWireSelected = [](WireView& view, bool selected) {
            gCalls.push_back("draw " + std::to_string(Id(&view)) + (selected ? " selected" : " normal"));
        };
        hooks.updateWireView = [](WireView& view, int32_t a, int32_t b) {
            gCalls.push_back("update " + std::to_string(Id(&view)) + " " + std::to_string(a) + " " +
                             std::to_string(b));
            return a + b;
        };
        hooks.removeWireView = [](WireView& view) {
            gCalls.push_back("remove " + std::to_string(Id(&view)));
        };
        mBefore = SetModuleViewHooks(hooks);
    }
    ~RecordingViews() {
        SetModuleViewHooks(mBefore);
        gShownStructure = nullptr;
    }

    // The calls since the last look.
    static std::vector<std::string> Take() {
        std::vector<std::string> calls;
        calls.swap(gCalls);
        return calls;
    }

private:
    ModuleViewHooks mBefore;
};

using Calls = std::vector<std::string>;

TSModul* Named(TSModul* module, const char* name) {
    module->mName = name;
    return module;
}

TEST(PortWireViews, AWireIsDrawnInTheShownStructureFollowsUndoAndRedoAndGoesWithItsWire) {
    EditStructure s;
    RecordingViews views;
    gShownStructure = s.top.get();
    TSModul* first = Named(s.Create(MT_Constant), "first");
    TSModul* second = Named(s.Create(MT_Constant), "second");
    TSModul* noise = Named(s.Create(204), "noise");

    s.Wire(first, 0, noise, 0);
    EXPECT_EQ(RecordingViews::Take(), (Calls{"wire 1 first.0->noise.0 in view 0", "place 1"}));
    EXPECT_EQ(Id(In(noise)->mpWire->GetView()), 1);

    // A wire that replaces another: the old drawn wire goes, the new one comes; undo brings the old
    // wire back with a new drawing.
    s.Wire(second, 0, noise, 0);
    EXPECT_EQ(RecordingViews::Take(), (Calls{"remove 1", "wire 2 second.0->noise.0 in view 0", "place 2"}));
    s.undo().Undo();
    EXPECT_EQ(RecordingViews::Take(), (Calls{"remove 2", "wire 3 first.0->noise.0 in view 0", "place 3"}));
    s.undo().Undo();
    EXPECT_EQ(RecordingViews::Take(), Calls{"remove 3"});
    EXPECT_EQ(In(noise)->mpWire, nullptr);
    s.undo().Redo();
    EXPECT_EQ(RecordingViews::Take(), (Calls{"wire 4 first.0->noise.0 in view 0", "place 4"}));

    // Deleting the wire, then the module at its end, each takes the drawn wire away.
    DeleteWireCommands(&s.ensemble, In(noise), Out(first), true);
    EXPECT_EQ(RecordingViews::Take(), Calls{"remove 4"});
    s.undo().Undo();
    EXPECT_EQ(RecordingViews::Take(), (Calls{"wire 5 first.0->noise.0 in view 0", "place 5"}));
    s.undo().Execute(std::make_unique<ModulDeleteCommand>(noise));
    EXPECT_EQ(Out(first)->GetNumConnections(), 0);
    EXPECT_EQ(RecordingViews::Take(), Calls{"remove 5"});
}

TEST(PortWireViews, AWireInAStructureThatIsNotShownIsNotDrawnAndItsViewIsMadeOnce) {
    EditStructure s;
    RecordingViews views;
    gShownStructure = s.top.get();
    TSModul* macro = s.Create(MT_Macro);
    TSModul* constant = Named(s.Create(macro, MT_Constant), "c");
    TSModul* noise = Named(s.Create(macro, 204), "n");
    s.Wire(constant, 0, noise, 0);
    Wire* wire = In(noise)->mpWire;
    ASSERT_NE(wire, nullptr);
    EXPECT_TRUE(RecordingViews::Take().empty()) << "the macro's structure is not shown";
    EXPECT_EQ(wire->GetView(), nullptr);
    EXPECT_EQ(wire->UpdateView(2, 3), 0) << "no drawn wire answers 0";

    // Once the macro is shown, the structure editor draws the wire: twice asked, once drawn.
    gShownStructure = macro;
    wire->CreateViewInParent();
    wire->CreateViewInParent();
    wire->CreateView(*gShownView);
    EXPECT_EQ(RecordingViews::Take(), Calls{"wire 1 c.0->n.0 in view 0"});
    EXPECT_EQ(wire->UpdateView(2, 3), 5);
    EXPECT_EQ(RecordingViews::Take(), Calls{"update 1 2 3"});

    // Removing the view leaves the wire without one; the wire may be drawn anew.
    wire->RemoveView();
    wire->RemoveView();
    EXPECT_EQ(RecordingViews::Take(), Calls{"remove 1"});
    EXPECT_EQ(wire->GetView(), nullptr);
    wire->CreateViewInParent();
    EXPECT_EQ(RecordingViews::Take(), Calls{"wire 2 c.0->n.0 in view 0"});
}

TEST(PortWireViews, SelectingAWireDrawsOnlyWhatChangesAndASelectedEndModuleKeepsItSelected) {
    EditStructure s;
    RecordingViews views;
    gShownStructure = s.top.get();
    TSModul* constant = Named(s.Create(MT_Constant), "c");
    TSModul* noise = Named(s.Create(204), "n");
    s.Wire(constant, 0, noise, 0);
    Wire* wire = In(noise)->mpWire;
    RecordingViews::Take();

    struct Step {
        const char* what;
        int selectedModule; // 0 none, 1 the source module, 2 the input's module
        bool select;
        bool selectedAfter;
        Calls calls;
    };
    const Step steps[] = {
        {"deselecting an unselected wire", 0, false, false, {}},
        {"selecting", 0, true, true, {"draw 1 selected"}},
        {"selecting again", 0, true, true, {}},
        {"deselecting with the source module selected", 1, false, true, {}},
        {"deselecting with the input's module selected", 2, false, true, {}},
        {"deselecting with neither selected", 0, false, false, {"draw 1 normal"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        constant->mSelected = step.selectedModule == 1;
        noise->mSelected = step.selectedModule == 2;
        wire->SetSelected(step.select);
        EXPECT_EQ(wire->IsSelected(), step.selectedAfter);
        EXPECT_EQ(RecordingViews::Take(), step.calls);
    }
}

TEST(PortWireViews, APortViewIsPlacedByTheModulesPortCountsAndKept) {
    EditStructure s;
    RecordingViews views;
    TSModul* mixer = Named(s.Create(MT_Mixer), "mix"); // two inputs, one output
    In(mixer, 1)->CreateView(*gShownView);
    Out(mixer)->CreateView(*gShownView);
    EXPECT_EQ(RecordingViews::Take(),
              (Calls{"port 1 mix in 1 of 2/1 in view 0", "port 2 mix out 0 of 2/1 in view 0"}));
    EXPECT_EQ(Id(In(mixer, 1)->mpView), 1);
    EXPECT_EQ(Id(Out(mixer)->mpView), 2);
    EXPECT_EQ(In(mixer, 0)->mpView, nullptr);
}

} // namespace
