// The port boxes of a module box during a wire drag with Ctrl held: a full mixer previews a block of
// new ports at the pointer, a drop on it makes the ports and the wire in one step, leaving the box
// takes the provisional boxes away again, a mixer with a free block offers its nearest port, and a
// box of the dragged port's own module takes nothing.
#include "ModViewPorts.h"

#include "StructureTestSupport_test.h"

#include "ModuleTypeId.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "TSModul.h"

#include <gtest/gtest.h>

#include <vector>

using structtest::TestModuleBox;
using structtest::WiringFixture;

namespace {

constexpr int32_t kCtrl = 0x20000000;

class ModViewPortsTest : public WiringFixture {
protected:
    // A mixer whose audio input is fed (its block is in use); a second audio source to drag from.
    void SetUp() override {
        WiringFixture::SetUp();
        audio = Create(MT_Noise);
        dragged = Create(MT_Noise);
        mixer = Create(MT_Mixer);
        ASSERT_EQ(InputCountOf(*mixer), 2);
        structure.Wire(audio, 0, mixer, 1);
        Show(audio, TArea(0, 100, 88, 156));
        Show(dragged, TArea(0, 200, 88, 256));
        box = Show(mixer, TArea(200, 0, 288, 56));
        window.modifiers = kCtrl;
    }
    // A drag over the mixer's box at the height y (box coordinates) from the port box.
    bool Over(PortView& from, int32_t y) {
        payload = std::make_unique<DragDropWireData>(&from);
        QX::UIA::DragDropEvent event;
        event.data = payload.get();
        event.y = y;
        const bool taken = box->HandleWireDragEvent(QX::UIA::kEventDragOver, &event);
        accepted = event.target;
        return taken;
    }
    bool DropOnBox() {
        QX::UIA::DragDropEvent event;
        event.data = payload.get();
        return box->HandleWireDragEvent(QX::UIA::kEventDrop, &event);
    }
    std::vector<int32_t> Indexes() const {
        std::vector<int32_t> out;
        for (const InPortView* view : box->GetInPortViews())
            out.push_back(view->IsPlaceholder() ? -1 - view->GetIndex() : view->GetIndex());
        return out;
    }

    TSModul* audio = nullptr;
    TSModul* dragged = nullptr;
    TSModul* mixer = nullptr;
    TestModuleBox* box = nullptr;
    std::unique_ptr<DragDropWireData> payload;
    QX::UIA::EventTarget* accepted = nullptr;
};

TEST_F(ModViewPortsTest, ACtrlDragOverAFullMixerPreviewsABlockAndTheDropMakesPortsAndWireInOneStep) {
    // Over the audio input (4 + 16 = 20 to 36): the new block goes before the first block.
    ASSERT_TRUE(Over(*OutBox(dragged, 0), 25));
    EXPECT_EQ(accepted, &box->GetControl());
    EXPECT_EQ(box->GetPendingInFirst(), 0);
    EXPECT_EQ(box->GetPendingInSize(), 2);
    // Provisional boxes (negative here) at 0 and 1, the real ones moved to 2 and 3.
    EXPECT_EQ(Indexes(), (std::vector<int32_t>{2, 3, -1, -2}));
    ASSERT_NE(box->GetInDropTarget(), nullptr);
    EXPECT_TRUE(box->GetInDropTarget()->IsPlaceholder());
    EXPECT_EQ(box->GetInDropTarget()->GetIndex(), 1);
    ASSERT_FALSE(window.wireEnds.empty());

    const int steps = structure.undo().GetStepCount();
    EXPECT_TRUE(DropOnBox());
    ASSERT_EQ(InputCountOf(*mixer), 4);
    EXPECT_EQ(InputOf(*mixer, 1)->mpSource, OutputOf(*dragged, 0));
    EXPECT_EQ(InputOf(*mixer, 3)->mpSource, OutputOf(*audio, 0));
    EXPECT_EQ(box->GetPendingInSize(), 0);
    EXPECT_EQ(Indexes(), (std::vector<int32_t>{2, 3, 0, 1}));
    EXPECT_EQ(InBox(mixer, 1), box->FindInPortView(1));
    EXPECT_EQ(structure.undo().GetStepCount(), steps + 1);
    EXPECT_EQ(UndoName(), "Create Wire");

    // One undo takes wire and ports back; the box follows its module's ports.
    structure.undo().Undo();
    EXPECT_EQ(InputCountOf(*mixer), 2);
    EXPECT_EQ(OutputOf(*dragged, 0)->GetNumConnections(), 0);
    box->SyncPortViews();
    EXPECT_EQ(Indexes(), (std::vector<int32_t>{0, 1}));
}

TEST_F(ModViewPortsTest, LeavingTheBoxTakesTheProvisionalBlockAwayAndTheIndexesCloseUp) {
    ASSERT_TRUE(Over(*OutBox(dragged, 0), 25));
    ASSERT_EQ(box->GetInPortViewCount(), 4);
    QX::UIA::DragDropShortEvent leave{0, payload.get(), false};
    EXPECT_TRUE(box->HandleWireDragEvent(QX::UIA::kEventDragLeave, &leave));
    EXPECT_EQ(box->GetPendingInSize(), 0);
    EXPECT_EQ(box->GetInDropTarget(), nullptr);
    EXPECT_EQ(Indexes(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(InputCountOf(*mixer), 2);
}

TEST_F(ModViewPortsTest, MovingThePointerToAnotherBlockMovesTheProvisionalBlock) {
    ASSERT_TRUE(Over(*OutBox(dragged, 0), 25));
    ASSERT_EQ(Indexes(), (std::vector<int32_t>{2, 3, -1, -2}));
    // Below the last box: the block after the first real block.
    const int32_t below = box->FindInPortView(3)->GetRect().bottom + 4;
    ASSERT_TRUE(Over(*OutBox(dragged, 0), below));
    EXPECT_EQ(box->GetPendingInFirst(), 2);
    EXPECT_EQ(Indexes(), (std::vector<int32_t>{0, 1, -3, -4}));
}

TEST_F(ModViewPortsTest, WhatTheBoxTakesWithoutABlockToAdd) {
    // Without Ctrl: nothing.
    window.modifiers = 0;
    EXPECT_FALSE(Over(*OutBox(dragged, 0), 25));
    EXPECT_EQ(box->GetInPortViewCount(), 2);
    // From a port of the mixer itself: nothing.
    window.modifiers = kCtrl;
    EXPECT_FALSE(Over(*OutBox(mixer, 0), 25));
    EXPECT_EQ(box->GetInPortViewCount(), 2);
    // A free block: no provisional block, the nearest port that takes the wire is the target.
    structure.undo().Undo(); // the wire into the audio input
    ASSERT_EQ(InputOf(*mixer, 1)->mpSource, nullptr);
    ASSERT_TRUE(Over(*OutBox(dragged, 0), 0));
    EXPECT_EQ(box->GetPendingInSize(), 0);
    ASSERT_NE(box->GetInDropTarget(), nullptr);
    EXPECT_EQ(box->GetInDropTarget(), InBox(mixer, 1));
    EXPECT_TRUE(DropOnBox());
    EXPECT_EQ(InputOf(*mixer, 1)->mpSource, OutputOf(*dragged, 0));
    EXPECT_EQ(InputCountOf(*mixer), 2);
}

} // namespace
