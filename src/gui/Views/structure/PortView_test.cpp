// The port boxes of a structure window: where they sit on their module box and where a wire
// touches them, which drags they accept, the drop that makes a wire as one step "Create Wire" or
// deletes the wire that joins the pair already, the 41st wire of an output, the port menu and the
// position that Create Control gives the control made for a port.
#include "PortView.h"

#include "StructureTestSupport_test.h"

#include "MessageRecorder.h"
#include "ModuleTypeId.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "Wire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using structtest::WiringFixture;

namespace {

// Drives the drag events by calling HandleDragEvent on a box directly, so a test picks the two
// boxes and no mouse or drag loop is involved. The target argument is the box that gets the event,
// the source the box the wire was pulled from.
class PortViewTest : public WiringFixture {
protected:
    // The drag-over event of a wire dragged from the source box, answered by the target box.
    static bool Offer(PortView& target, PortView& source, QX::UIA::DragDropEvent& event) {
        // The payload lives on this stack frame while the event belongs to the caller, so the data
        // pointer is cleared again before the return; otherwise the caller would hold a dangling
        // pointer.
        DragDropWireData data(&source);
        event.data = &data;
        // Starts from null so that a target found afterwards can only have been set by the box
        // that took the drag.
        event.target = nullptr;
        const bool taken = target.HandleDragEvent(QX::UIA::kEventDragOver, event);
        event.data = nullptr;
        return taken;
    }
    static bool Drop(PortView& target, PortView& source) {
        // Declared before the event that points to it, so it is destroyed after the event and no
        // clearing is needed here.
        DragDropWireData data(&source);
        QX::UIA::DragDropEvent event;
        event.data = &data;
        return target.HandleDragEvent(QX::UIA::kEventDrop, event);
    }
    static std::vector<std::string> Lines(const structtest::ShownMenu& menu) { return menu.lines; }
};

// Expected tops are in module box coordinates and in port order.
struct PlacementCase {
    int type;
    int inputs; // growing modules get this many inputs
    std::vector<int> inputTops;
    std::vector<int> outputTops;
};

TEST_F(PortViewTest, PortBoxesSitByTheirModuleTypeAndIndex) {
    // The Mixer row shows the centring: its inputs cover 4 to 36, middle 20, and the 16 high
    // output at 12 covers 12 to 28, middle 20 as well. The Adder with three inputs follows its
    // formula to the same effect: 8 * 3 - 8 = 16 against a column from 0 to 48.
    const PlacementCase cases[] = {
        {MT_Adder, 2, {0, 16}, {8}},      // inputs 16 i, output 8 * inputs - 8
        {MT_Adder, 3, {0, 16, 32}, {16}}, //
        {MT_Invert, 0, {4}, {4}},         // both sides at 4
        {MT_Lamp, 0, {0}, {}},            // inputs at 0
        {MT_Constant, 0, {}, {0}},        // outputs at 0
        {MT_Mixer, 0, {4, 20}, {12}},     // the shorter column centred on the longer
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.type);
        TSModul* module = Create(c.type, c.inputs);
        ASSERT_NE(module, nullptr);
        Show(module, TArea(100, 100, 188, 156));
        std::vector<int> in;
        std::vector<int> out;
        for (int i = 0; i < InputCountOf(*module); ++i)
            in.push_back(InBox(module, i)->GetRect().top);
        for (int i = 0; i < OutputCountOf(*module); ++i)
            out.push_back(OutBox(module, i)->GetRect().top);
        // Comparing whole vectors also checks the number of ports: a Lamp that had an output, or a
        // Constant that had an input, would fail here.
        EXPECT_EQ(in, c.inputTops);
        EXPECT_EQ(out, c.outputTops);
        // Every box is 16 high; outputs end at the box's right edge.
        for (int i = 0; i < OutputCountOf(*module); ++i) {
            // Port rectangles are relative to the module box, so its right edge is its width, 188
            // - 100 = 88, and not 188.
            EXPECT_EQ(OutBox(module, i)->GetRect().right, 88);
            EXPECT_EQ(OutBox(module, i)->GetRect().bottom - OutBox(module, i)->GetRect().top, 16);
        }
    }
}

TEST_F(PortViewTest, ANamedPortIsWideAndTheWireTouchesTheBoxOutsideItsEdge) {
    TSModul* mixer = Create(MT_Mixer); // inputs "Lvl" and "In", output "Out"
    TSModul* invert = Create(MT_Invert);
    Show(mixer, TArea(100, 40, 188, 96));
    Show(invert, TArea(200, 40, 232, 56));
    PortView* named = InBox(mixer, 0);
    ASSERT_FALSE(named->GetLabel().GetLength() == 0);
    // The name makes the box 26 wide from the left edge; the top 4 is the Mixer's first input
    // position.
    EXPECT_EQ(named->GetRect(), TArea(0, 4, 26, 20));
    // An output grows leftwards from the right edge: 88 - 26 = 62.
    EXPECT_EQ(OutBox(mixer, 0)->GetRect(), TArea(62, 12, 88, 28));
    // Whether the Invert's input has a name is read from the port and not assumed; the width has
    // to follow from it, 26 with a name and 10 without.
    const bool invertNamed = PortNameOf(*InputOf(*invert, 0)).GetLength() > 0;
    EXPECT_EQ(InBox(invert, 0)->GetRect().right, invertNamed ? 26 : 10);
    TPoint point;
    named->GetWirePoint(point);
    // Window content coordinates: module box origin plus box position, at half the box height.
    // That gives (99, 52), with x one left of the module box's edge.
    EXPECT_EQ(point, TPoint(100 - 1, 40 + 4 + 8));
    OutBox(mixer, 0)->GetWirePoint(point);
    // An output's x is its right side less one, 187, and y is 40 + 12 + 8 = 60.
    EXPECT_EQ(point, TPoint(100 + 88 - 1, 40 + 12 + 8));
}

TEST_F(PortViewTest, ADragIsAcceptedOnlyFromAnOutputToAnInputThatTakesIt) {
    TSModul* constant = Create(MT_Constant);
    TSModul* adder = Create(MT_Adder, 2);
    TSModul* other = Create(MT_Adder, 2);
    Show(constant, TArea(0, 0, 88, 56));
    Show(adder, TArea(200, 0, 288, 56));
    Show(other, TArea(400, 0, 488, 56));
    struct Case {
        const char* name;
        PortView* target;
        PortView* source;
        bool accepted;
    };
    // The first two rows join the same kind of pair from either end, so acceptance must not depend
    // on which end the drag began at. The last row pairs an output with an input, yet is refused
    // because both belong to one module.
    const Case cases[] = {
        {"output onto input", InBox(adder, 0), OutBox(constant, 0), true},
        {"input onto output", OutBox(constant, 0), InBox(adder, 1), true},
        {"two inputs", InBox(adder, 0), InBox(other, 0), false},
        {"two outputs", OutBox(adder, 0), OutBox(other, 0), false},
        {"own module", InBox(adder, 0), OutBox(adder, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the count below covers this one drag-over event alone.
        window.wireEnds.clear();
        QX::UIA::DragDropEvent event;
        EXPECT_EQ(Offer(*c.target, *c.source, event), c.accepted);
        // A box that takes the drag enters itself as the event's target; a refusal has to leave
        // the null that Offer put there.
        EXPECT_EQ(event.target, c.accepted ? static_cast<QX::UIA::EventTarget*>(c.target) : nullptr);
        if (c.accepted) {
            TPoint point;
            c.target->GetWirePoint(point);
            // One accepted event reports one wire end, and it is the target's exact wire point,
            // whatever place in the box the event came from.
            ASSERT_EQ(window.wireEnds.size(), 1u);
            EXPECT_EQ(window.wireEnds[0], point);
        } else {
            EXPECT_TRUE(window.wireEnds.empty());
        }
    }
}

TEST_F(PortViewTest, ADropJoinsAsOneStepAndASecondDropDeletesTheWire) {
    TSModul* constant = Create(MT_Constant);
    TSModul* adder = Create(MT_Adder, 2);
    Show(constant, TArea(0, 0, 88, 56));
    Show(adder, TArea(200, 0, 288, 56));
    const int steps = structure.undo().GetStepCount();

    EXPECT_TRUE(Drop(*InBox(adder, 0), *OutBox(constant, 0)));
    TInPort* input = InputOf(*adder, 0);
    // The input's mpSource is the connection itself: it names the feeding output and is null when
    // no wire arrives.
    ASSERT_EQ(input->mpSource, OutputOf(*constant, 0));
    EXPECT_EQ(UndoName(), "Create Wire");
    EXPECT_EQ(structure.undo().GetStepCount(), steps + 1);
    // The wire is drawn in the window from the output's wire point (87, 8) to the input's (199, 8).
    ASSERT_NE(input->mpWire->GetView(), nullptr);
    // The wire's area reaches 6 above and below the line, and one further at the right and bottom
    // because those sides are exclusive: (87, 2, 200, 15).
    EXPECT_EQ(input->mpWire->GetView()->GetRect(), TArea(87, 8 - 6, 199 + 1, 8 + 6 + 1));

    // The same pair again: the wire is noted, and deleted after the event as its own step.
    EXPECT_TRUE(Drop(*OutBox(constant, 0), *InBox(adder, 0)));
    // The drop is taken with the two ends swapped, so the pair is recognised from either
    // direction. The connection must still stand at this point, since the drop has only noted the
    // wire.
    EXPECT_EQ(input->mpSource, OutputOf(*constant, 0));
    // Stands in for the moment after the drop event at which the window carries out the noted
    // deletions.
    window.FlushPendingWireDeletes();
    EXPECT_EQ(input->mpSource, nullptr);
    EXPECT_EQ(UndoName(), "Delete Wire");

    // From the input onto the output joins them again.
    EXPECT_TRUE(Drop(*OutBox(constant, 0), *InBox(adder, 0)));
    EXPECT_EQ(input->mpSource, OutputOf(*constant, 0));
    // One undo takes back only the latest join, so the input returns to the state that the
    // deletion left, without a source.
    structure.undo().Undo();
    EXPECT_EQ(input->mpSource, nullptr);
}

// An input holds a single source, so a second wire has to displace the first, and both changes
// must share one undo step.
TEST_F(PortViewTest, ADropOnAFedInputReplacesItsWireAndUndoBringsTheOldOneBack) {
    TSModul* first = Create(MT_Constant);
    TSModul* second = Create(MT_Constant);
    TSModul* adder = Create(MT_Adder, 2);
    Show(first, TArea(0, 0, 88, 56));
    Show(second, TArea(0, 100, 88, 156));
    Show(adder, TArea(200, 0, 288, 56));
    ASSERT_TRUE(Drop(*InBox(adder, 0), *OutBox(first, 0)));
    ASSERT_TRUE(Drop(*InBox(adder, 0), *OutBox(second, 0)));
    EXPECT_EQ(InputOf(*adder, 0)->mpSource, OutputOf(*second, 0));
    // Checks the other end too: the displaced wire must be gone from its output's count, not just
    // from the input.
    EXPECT_EQ(OutputOf(*first, 0)->GetNumConnections(), 0);
    // A single undo has to remove the new wire and restore the old one; if they were separate
    // steps, the input would be left without a source here.
    structure.undo().Undo();
    EXPECT_EQ(InputOf(*adder, 0)->mpSource, OutputOf(*first, 0));
}

TEST_F(PortViewTest, TheFortyFirstWireOfAnOutputIsRefusedWithAMessageAndLeavesNoStep) {
    TSModul* constant = Create(MT_Constant);
    std::vector<TSModul*> targets;
    // Targets 0 to 39 take the 40 permitted wires; target 40 stays free for the refused one.
    for (int i = 0; i < 41; ++i)
        targets.push_back(Create(MT_Invert));
    // These wires are made through the structure helper and not by drops, so only the two modules
    // of the final drop need boxes in the window.
    for (int i = 0; i < 40; ++i)
        structure.Wire(constant, 0, targets[static_cast<size_t>(i)], 0);
    Show(constant, TArea(0, 0, 88, 56));
    Show(targets[40], TArea(200, 0, 232, 24));
    ASSERT_EQ(OutputOf(*constant, 0)->GetNumConnections(), 40);
    // Name and count are both kept, so that neither a new step nor a changed last step can go
    // unnoticed.
    const std::string before = UndoName();
    const int steps = structure.undo().GetStepCount();

    // True means the event was taken, not that a wire was made; the untouched source below shows
    // the refusal.
    EXPECT_TRUE(Drop(*InBox(targets[40], 0), *OutBox(constant, 0)));
    EXPECT_EQ(InputOf(*targets[40], 0)->mpSource, nullptr);
    ASSERT_EQ(tessorn::testing::recordedMessages().size(), 1u);
    EXPECT_NE(tessorn::testing::recordedMessages()[0].text.find("Too many wires"), std::string::npos);
    EXPECT_EQ(UndoName(), before);
    EXPECT_EQ(structure.undo().GetStepCount(), steps);
    // The refused drop must also close any undo group it opened, or later edits would be gathered
    // into that group.
    EXPECT_EQ(structure.undo().GetGroupDepth(), 0);
}

// An output whose 40 wires made it an audio output, dragged over an event input that its kind
// could not feed: the drag is taken there, and the drop says why no wire comes.
TEST_F(PortViewTest, ADragFromAFullOutputIsTakenOverAnyInputAndItsDropSaysTheOutputIsFull) {
    TSModul* constant = Create(MT_Constant);
    TSModul* mixer = Create(MT_Mixer, 2);
    for (int i = 0; i < 40; ++i)
        structure.Wire(constant, 0, Create(MT_Invert), 0);
    Show(constant, TArea(0, 0, 88, 56));
    Show(mixer, TArea(200, 0, 288, 56));
    PortView& level = *InBox(mixer, 0);
    PortView& output = *OutBox(constant, 0);
    // These two checks establish the special case: the output is full and the ordinary join rule
    // says no. The acceptance below therefore cannot come from CanJoin.
    ASSERT_TRUE(OutputOf(*constant, 0)->IsFull());
    ASSERT_FALSE(PortView::CanJoin(level, output)) << "the output's kind still feeds the event input";
    const int steps = structure.undo().GetStepCount();

    // One payload serves both drag-over events of this test, so it has to stay alive until the
    // last of them.
    DragDropWireData data(&output);
    QX::UIA::DragDropEvent over;
    over.data = &data;
    EXPECT_TRUE(level.HandleDragEvent(QX::UIA::kEventDragOver, over));
    EXPECT_EQ(over.target, static_cast<QX::UIA::EventTarget*>(&level));
    EXPECT_TRUE(Drop(level, output));
    EXPECT_EQ(InputOf(*mixer, 0)->mpSource, nullptr);
    ASSERT_EQ(tessorn::testing::recordedMessages().size(), 1u);
    EXPECT_NE(tessorn::testing::recordedMessages()[0].text.find("Too many wires"), std::string::npos);
    EXPECT_EQ(structure.undo().GetStepCount(), steps);

    // Over another output the drag is still refused.
    QX::UIA::DragDropEvent back;
    back.data = &data;
    // The exception for a full output needs an input at the other end, and this box holds an
    // output.
    EXPECT_FALSE(OutBox(mixer, 0)->HandleDragEvent(QX::UIA::kEventDragOver, back));
}

TEST_F(PortViewTest, TwoBoxesOfOneSideNeverJoin) {
    TSModul* first = Create(MT_Adder, 2);
    TSModul* second = Create(MT_Adder, 2);
    Show(first, TArea(0, 0, 88, 56));
    Show(second, TArea(200, 0, 288, 56));
    const int steps = structure.undo().GetStepCount();
    // DragWire is called without a drag-over first, so it has to refuse by itself. The boxes
    // belong to different modules, which leaves their common side as the reason.
    EXPECT_FALSE(PortView::DragWire(*InBox(first, 0), *InBox(second, 1)));
    EXPECT_FALSE(PortView::DragWire(*OutBox(first, 0), *OutBox(second, 0)));
    EXPECT_EQ(structure.undo().GetStepCount(), steps);
}

TEST_F(PortViewTest, ThePortMenuOffersWhatThePortAndTheEnsembleAllow) {
    TSModul* macro = Create(MT_Macro);
    // Placed inside the macro, because the two Create entries are offered there and not directly
    // in the top structure.
    TSModul* inner = Create(MT_Adder, 2, macro);
    TSModul* top = Create(MT_Adder, 2);
    ASSERT_NE(inner, nullptr);
    Show(top, TArea(0, 0, 88, 56));
    // A box of the inner module, shown in this window for the test.
    Show(inner, TArea(200, 0, 288, 56));

    // The first input of an Adder sits at (0, 0) in its module box, so only the module's origin
    // (200, 0) is added to the point.
    InBox(inner, 0)->ShowContextMenu(TPoint(2, 3));
    ASSERT_EQ(window.menus.size(), 1u);
    std::vector<std::string> lines = window.menus[0].lines;
    // Guards the indexing below; further entries may follow these four.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Create Control");
    EXPECT_EQ(lines[1], "Create Constant");
    EXPECT_EQ(lines[2], "-");
    EXPECT_EQ(lines[3], "Mute Port");
    // The point is the box's own, moved into the window's content.
    EXPECT_EQ(window.menus[0].at, TPoint(200 + 2, 0 + 3));

    // Directly in the ensemble's top structure: no control or constant to make.
    InBox(top, 0)->ShowContextMenu(TPoint(0, 0));
    ASSERT_EQ(window.menus.size(), 2u);
    // With the Create entries gone their separator has to go too, so Mute Port comes first.
    EXPECT_EQ(window.menus[1].lines.front(), "Mute Port");
    OutBox(top, 0)->ShowContextMenu(TPoint(0, 0));
    EXPECT_EQ(window.menus[2].lines.front(), "Mute Port");

    // Protected: the menu is shown empty.
    structure.ensemble.SetPanelLocked(true);
    InBox(inner, 0)->ShowContextMenu(TPoint(0, 0));
    EXPECT_TRUE(window.menus[3].lines.empty());
    structure.ensemble.SetPanelLocked(false);
}

TEST_F(PortViewTest, CreateControlInAFullStructureSaysSoAndMakesNothing) {
    TSModul* macro = Create(MT_Macro);
    TSModul* adder = Create(MT_Adder, 2, macro);
    // The adder already counts as a child, so constants are added only until the macro reaches its
    // limit.
    while (ChildCountOf(*macro) < TSModul::kMaxChildren)
        ASSERT_NE(structure.Create(macro, MT_Constant), nullptr);
    Show(adder, TArea(200, 0, 288, 56));
    const int steps = structure.undo().GetStepCount();
    for (int32_t command : {PortView::kCreateControlCommand, PortView::kCreateConstantCommand}) {
        SCOPED_TRACE(command);
        tessorn::testing::clearRecordedMessages();
        int32_t value = 0;
        // The command counts as handled even though nothing is made; the message is its whole
        // effect.
        EXPECT_TRUE(InBox(adder, 0)->HandleCommand(command, TessornCmdHandler::kPhaseExecute, &value));
        ASSERT_EQ(tessorn::testing::recordedMessages().size(), 1u);
        // The text has to tell the user the limit, which is the number 128.
        EXPECT_NE(tessorn::testing::recordedMessages()[0].text.find("128"), std::string::npos);
        EXPECT_EQ(ChildCountOf(*macro), TSModul::kMaxChildren);
        EXPECT_EQ(structure.undo().GetStepCount(), steps);
    }
}

TEST_F(PortViewTest, CreateConstantMakesAWiredConstantAtThePortsDefaultAsOneStep) {
    TSModul* macro = Create(MT_Macro);
    TSModul* adder = Create(MT_Adder, 2, macro);
    Show(adder, TArea(200, 0, 288, 56));
    // A new module is appended, so the count taken beforehand is also the index at which the
    // constant is found later.
    const int children = ChildCountOf(*macro);
    int32_t value = 0;
    InBox(adder, 1)->HandleCommand(PortView::kCreateConstantCommand, TessornCmdHandler::kPhaseExecute,
                                   &value);
    ASSERT_EQ(ChildCountOf(*macro), children + 1);
    TSModul* constant = ChildOf(*macro, children);
    EXPECT_EQ(ModuleTypeOf(*constant), MT_Constant);
    EXPECT_EQ(InputOf(*adder, 1)->mpSource, OutputOf(*constant, 0));
    // A Constant's value is read back through GetRangeMin, so this compares it with the default of
    // the input it was made for.
    EXPECT_EQ(constant->GetRangeMin(), InputOf(*adder, 1)->GetPortData()->defaultValue);
    EXPECT_TRUE(IsModuleSelected(*constant));
    EXPECT_EQ(UndoName(), "Create Constant");
    // A single undo must remove both the module and its wire, which shows they were made within
    // one step.
    structure.undo().Undo();
    EXPECT_EQ(ChildCountOf(*macro), children);
    EXPECT_EQ(InputOf(*adder, 1)->mpSource, nullptr);
}

TEST(ControlPositionForDefault, StepsAcrossTheRangeAndZeroForABadRange) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float steps, minimum, maximum, value;
        int32_t position;
    };
    // First row: 127 * 0.5 / 1 = 63.5 gives 63. Third row: 100 * -0.255 = -25.5 gives -25, where
    // rounding down would give -26. In the last row 3e38 + 3e38 exceeds the largest float and
    // becomes infinite, so the range counts as non-finite although both its ends are finite. A
    // result of 3e9 does not fit in int32_t, and converting it would be undefined, hence 0.
    const Case cases[] = {
        {127.0f, 0.0f, 1.0f, 0.5f, 63},     // truncated toward zero
        {100.0f, -1.0f, 1.0f, 0.0f, 50},    //
        {100.0f, 0.0f, 1.0f, -0.255f, -25}, // below the range: toward zero too
        {127.0f, 1.0f, 1.0f, 1.0f, 0},      // empty range
        {127.0f, 0.0f, inf, 1.0f, 0},       // infinite range
        {127.0f, nan, 1.0f, 0.5f, 0},       // no range
        {127.0f, 0.0f, 1.0f, nan, 0},       // no default
        {3e9f, 0.0f, 1.0f, 1.0f, 0},        // past the integer range
        {127.0f, -3e38f, 3e38f, 0.0f, 0},   // the range's width overflows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.steps << " " << c.minimum << " " << c.maximum << " " << c.value);
        EXPECT_EQ(ControlPositionForDefault(c.steps, c.minimum, c.maximum, c.value), c.position);
    }
}

} // namespace

namespace {

TEST_F(PortViewTest, MutePortTogglesThePortAsOneStepAndShowsItsState) {
    TSModul* adder = Create(MT_Adder, 2);
    Show(adder, TArea(0, 0, 88, 56));
    struct Case {
        PortView* box;
        const char* step;
    };
    // The step name carries the new state after the side, here "on". The box pointers are taken
    // once and used across mute and undo, so neither may rebuild the boxes.
    const Case cases[] = {{InBox(adder, 1), "Mute Inport on"}, {OutBox(adder, 0), "Mute Outport on"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // Neither valid answer, so the 0 expected below has to be written by the handler.
        int32_t checked = -1;
        ASSERT_TRUE(
            c.box->HandleCommand(PortView::kMutePortCommand, TessornCmdHandler::kPhaseChecked, &checked));
        EXPECT_EQ(checked, 0);
        int32_t value = 0;
        // The same command id serves both purposes: the execute phase changes the port, while the
        // checked phase only reports its state.
        c.box->HandleCommand(PortView::kMutePortCommand, TessornCmdHandler::kPhaseExecute, &value);
        EXPECT_TRUE(c.box->IsPortMuted());
        EXPECT_EQ(UndoName(), c.step);
        c.box->HandleCommand(PortView::kMutePortCommand, TessornCmdHandler::kPhaseChecked, &checked);
        EXPECT_EQ(checked, 1);
        // Undo must clear the mute on the port itself, since IsPortMuted is asked again on the
        // same box.
        structure.undo().Undo();
        EXPECT_FALSE(c.box->IsPortMuted());
    }
}

} // namespace
