/*
 * Drives port blocks in and out of modules through the undo history and compares ports, wires and
 * control values before and after. Port lists are copied as pointers, so equal lists mean the same
 * objects in the same order, not just ports that look alike. Some tests go through the module's
 * own calls, which answer 0 when they refuse; others execute the command directly to reach its own
 * checks or a position in mid list. The expected Switch numbers rest on a position that counts
 * from the end of the input list, with 0 for no input.
 */
#include "PortBlockCommands.h"

#include "EditTestSupport_test.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "WireCommands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using edittest::EditStructure;

namespace portblocktest {

// The braces pick the vector's iterator-range constructor, because a TInPort** is no TInPort*
// element. The copy stays valid for comparison after the module's list has changed.
std::vector<TInPort*> Inputs(const TSModul* module) {
    return {module->mppInPort, module->mppInPort + module->mNumInPorts};
}

std::vector<TOutPort*> Outputs(const TSModul* module) {
    return {module->mppOutPort, module->mppOutPort + module->mNumOutPorts};
}

// A growing module brought to `groups` port groups by adding blocks of `inputs` inputs and
// `outputs` outputs at the ends of its lists, each a step of the history.
TSModul* Grown(EditStructure& s, int type, int groups, int inputs, int outputs = 0) {
    TSModul* module = s.Create(type);
    // A refused block ends the loop as well, so a module that cannot grow that far comes back
    // short instead of looping forever. Callers that depend on the size assert it.
    while (module->mNumInPorts < groups * inputs &&
           module->AddPortBlock(module->mNumInPorts, inputs, module->mNumOutPorts, outputs) == 1) {
    }
    return module;
}

// Position p selects input n - p of n inputs: with four inputs, 1 is input 3 and 2 is input 2.
int Position(const TSModul* control) {
    return control->mpSrcVar->ValueToMidi(control->mpSrcVar->mValue);
}

// Compares floats by bit pattern, which is stricter than ==: 0.0 and -0.0 differ here. The memcpy
// reads the bits without breaking the aliasing rules.
uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A Switch of four inputs at position p, with a stored snapshot of that position in slot 5 and an
// unused slot 6 (-1.0) in bank 0.
TSModul* SwitchAt(EditStructure& s, int position) {
    TSModul* control = Grown(s, MT_Switch, 4, 1);
    control->SetControlStep(position, false, true);
    TSrcVar* source = control->mpSrcVar;
    // The bank is selected before the next line writes through its array pointer; GetSnapshotArray
    // can give null for a bank without an array.
    source->SelectSnapshotArray(0);
    source->GetSnapshotArray(0)[5] = source->MidiToValue(position);
    return control;
}

} // namespace portblocktest

using namespace portblocktest;

// 19 groups of 2 make 38 inputs, so one more block fills the side to exactly 40 and the next would
// need 42.
TEST(PortBlockCommands, BlockFitsOnlyWithinFortyPortsAndRedoesWithTheSamePorts) {
    EditStructure s;
    TSModul* mixer = Grown(s, MT_Mixer, 19, 2);
    ASSERT_EQ(mixer->mNumInPorts, 38);
    // Counted after Grown, whose blocks are steps of their own.
    const int steps = s.undo().GetStepCount();
    ASSERT_EQ(mixer->AddPortBlock(38, 2, 0, 0), 1);
    const std::vector<TInPort*> grown = Inputs(mixer);
    ASSERT_EQ(grown.size(), 40u);
    EXPECT_EQ(s.undo().GetStepCount(), steps + 1);
    EXPECT_EQ(mixer->AddPortBlock(40, 2, 0, 0), 0) << "a full side";

    s.undo().Undo();
    EXPECT_EQ(mixer->mNumInPorts, 38);
    s.undo().Redo();
    EXPECT_EQ(Inputs(mixer), grown) << "redo puts the same port objects back";

    // A side of 39 ports takes no block of 2: no command, no step.
    TSModul* control = Grown(s, MT_Switch, 39, 1);
    ASSERT_EQ(control->mNumInPorts, 39);
    const std::vector<TInPort*> before = Inputs(control);
    // Counted again, since growing the Switch added steps too.
    const int stepsBefore = s.undo().GetStepCount();
    EXPECT_EQ(control->AddPortBlock(0, 2, 0, 0), 0);
    EXPECT_EQ(Inputs(control), before);
    EXPECT_EQ(s.undo().GetStepCount(), stepsBefore);
}

// AddPortBlock would answer 0 here, so the command is executed directly and the test in
// InsertBlock has to refuse it: 40 + 1 is over 40. The output position of -1 does no harm, because
// a side with a count of 0 is not checked.
TEST(PortBlockCommands, RefusedInsertFailsTheCommandAndKeepsEverything) {
    EditStructure s;
    TSModul* control = Grown(s, MT_Switch, 40, 1);
    ASSERT_EQ(control->mNumInPorts, 40);
    const std::vector<TInPort*> before = Inputs(control);
    {
        UndoGroup group(s.undo(), "Grow");
        EXPECT_THROW(s.undo().Execute(std::make_unique<PortBlockCreateCommand>(control, 0, 1, -1, 0)),
                     BadDoCmdException);
    }
    EXPECT_EQ(Inputs(control), before) << "no port marked the module's, no index shifted";
    // The pointers alone would not show a port that kept its place but had its stored index moved.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(control->mppInPort[i]->GetIndex(), i);
    // The message carries the name of the command, not that of the group around it.
    EXPECT_EQ(edittest::Messages().back(), "Could not do : Create PortBlock");
}

// Three blocks of two hold inputs 0-1, 2-3 and 4-5. Input 2 has no wire itself but shares block 1
// with the wired input 3, so asking for either one removes nothing.
TEST(PortBlockCommands, BlockWithAConnectedPortStays) {
    struct Case {
        int input;
        int result;
        int inputsAfter;
    } cases[] = {
        {3, 0, 6}, // block 1 holds the wired input 3
        {2, 0, 6},
        {5, 1, 4}, // block 2 is free
    };
    for (const Case& c : cases) {
        EditStructure s;
        TSModul* mixer = Grown(s, MT_Mixer, 3, 2);
        TSModul* fader = s.Create(MT_Fader);
        s.Wire(fader, 0, mixer, 3);
        const std::vector<TInPort*> before = Inputs(mixer);
        const int steps = s.undo().GetStepCount();
        EXPECT_EQ(mixer->RemoveInBlock(c.input, true), c.result) << c.input;
        EXPECT_EQ(mixer->mNumInPorts, c.inputsAfter) << c.input;
        EXPECT_EQ(mixer->mppInPort[3], before[3]) << c.input;
        EXPECT_EQ(mixer->mppInPort[3]->mpSource, fader->mppOutPort[0]) << c.input;
        // The result doubles as the number of new steps: 0 for a refusal, 1 for a removal.
        EXPECT_EQ(s.undo().GetStepCount(), steps + c.result) << c.input;
        if (c.result == 1) {
            s.undo().Undo();
            EXPECT_EQ(Inputs(mixer), before);
        }
    }
    // A module at its minimum keeps its last unused block.
    EditStructure s;
    TSModul* mixer = Grown(s, MT_Mixer, 1, 2);
    EXPECT_EQ(mixer->RemoveInBlock(0, true), 0);
    EXPECT_EQ(mixer->mNumInPorts, 2);
}

// The same input should stay selected, so its position changes only when the number of inputs from
// it to the end does. Position 2 of four is input 2. An insertion at 1 moves it to input 3 of
// five, still position 2; an insertion at 3 leaves it input 2 of five, now position 3.
TEST(PortBlockCommands, SwitchKeepsItsInputWhenTheListChanges) {
    struct Case {
        bool insert;
        int index;
        int position;
        int after;
    } cases[] = {
        {true, 1, 2, 2},  // below the selected input 2
        {true, 3, 2, 3},  // above it
        {false, 3, 2, 1}, // an input above it goes
        {false, 0, 2, 2}, // an input below it goes
        {false, 2, 2, 0}, // the selected input goes
    };
    for (const Case& c : cases) {
        EditStructure s;
        TSModul* control = SwitchAt(s, c.position);
        // Taken before the change, while the list still has four inputs.
        TInPort* selected = control->mppInPort[4 - c.position];
        if (c.insert)
            ASSERT_EQ(control->AddPortBlock(c.index, 1, 0, 0), 1);
        else
            ASSERT_EQ(control->RemoveInBlock(c.index, true), 1);
        const int n = control->mNumInPorts;
        EXPECT_EQ(Position(control), c.after) << c.insert << " at " << c.index;
        // Position 0 would give index n, one past the last input, so there is no port to compare.
        if (c.after > 0) {
            EXPECT_EQ(control->mppInPort[n - c.after], selected) << c.index;
        }
        const TSrcVar* source = control->mpSrcVar;
        // Stored positions have to follow the list just as the live one does.
        EXPECT_EQ(source->ValueToMidi(source->GetSnapshotArray(0)[5]), c.after) << "stored " << c.index;
        EXPECT_EQ(source->GetSnapshotArray(0)[6], -1.0f) << "an unused slot stays";
    }
}

TEST(PortBlockCommands, UndoOfADeletionRestoresTheSwitchValues) {
    EditStructure s;
    TSModul* control = SwitchAt(s, 1);
    TSrcVar* source = control->mpSrcVar;
    // Position 3 of four is input 1, which survives the deletion, so the undo is tested with one
    // stored position whose input goes and one whose input stays.
    source->GetSnapshotArray(0)[7] = source->MidiToValue(3);
    const float value = source->mValue;
    // A copy, because the deletion changes the live array in place.
    const std::vector<float> stored(source->GetSnapshotArray(0),
                                    source->GetSnapshotArray(0) + TSrcVar::kSlots);
    const std::vector<TInPort*> before = Inputs(control);

    ASSERT_EQ(control->RemoveInBlock(3, true), 1); // the selected last input
    EXPECT_EQ(Position(control), 0);
    EXPECT_EQ(source->ValueToMidi(source->GetSnapshotArray(0)[5]), 0);

    s.undo().Undo();
    EXPECT_EQ(Inputs(control), before);
    // The undo must give back the exact value, not merely one that maps to the same position.
    EXPECT_EQ(Bits(source->mValue), Bits(value));
    for (int slot = 0; slot < TSrcVar::kSlots; ++slot)
        EXPECT_EQ(Bits(source->GetSnapshotArray(0)[slot]), Bits(stored[static_cast<size_t>(slot)])) << slot;
    // Removes the block again after the values were restored, so the selection must be dropped a
    // second time.
    s.undo().Redo();
    EXPECT_EQ(control->mNumInPorts, 3);
    EXPECT_EQ(Position(control), 0);
}

// Three outputs go in at 2, in front of both blocks. Output 1 is fixed and stays, while 3, 5 and 7
// become 6, 8 and 10. Each wired input must keep its source object and store the new index.
TEST(PortBlockCommands, BlockInsertedMidListKeepsEveryWireOnItsOutput) {
    EditStructure s;
    TSModul* giop = Grown(s, MT_GIOPTest, 2, 4, 3);
    ASSERT_EQ(giop->mNumOutPorts, 8); // 2 fixed, blocks at 2 and 5
    std::vector<TSModul*> consumers;
    const int wired[] = {1, 3, 5, 7};
    for (int output : wired) {
        consumers.push_back(s.Create(MT_Mixer));
        s.Wire(giop, output, consumers.back(), 1); // the audio input of the first group
        // On failure the last message of the editor is printed, as it may tell why the wire was
        // refused.
        ASSERT_EQ(consumers.back()->mppInPort[1]->mpSource, giop->mppOutPort[output])
            << output << ": " << (edittest::Messages().empty() ? "" : edittest::Messages().back());
    }
    const std::vector<TOutPort*> before = Outputs(giop);
    s.undo().Execute(std::make_unique<PortBlockCreateCommand>(giop, 3, 4, 2, 3));
    ASSERT_EQ(giop->mNumOutPorts, 11);
    for (size_t w = 0; w < consumers.size(); ++w) {
        const TInPort* input = consumers[w]->mppInPort[1];
        const int old = wired[w];
        const int now = old >= 2 ? old + 3 : old;
        EXPECT_EQ(input->mpSource, before[static_cast<size_t>(old)]) << old;
        EXPECT_EQ(giop->mppOutPort[now], before[static_cast<size_t>(old)]) << old;
        EXPECT_EQ(input->mSourceOutput, now) << old;
    }
    // The inserted outputs 2 to 4 have no wires, so the block may leave, and the stored indexes go
    // back down by 3.
    s.undo().Undo();
    EXPECT_EQ(Outputs(giop), before);
    for (size_t w = 0; w < consumers.size(); ++w)
        EXPECT_EQ(consumers[w]->mppInPort[1]->mSourceOutput, wired[w]);
}

// Four groups of two make 8 inputs. Input 5 lies in block 2, which holds inputs 4 and 5; once the
// free blocks are gone these two are inputs 0 and 1.
TEST(PortBlockCommands, GrowMinimumAddsAndRemovesFreeBlocksInOneStep) {
    EditStructure s;
    TSModul* mixer = s.Create(MT_Mixer);
    {
        UndoGroup group(s.undo(), "Growing Block Minimum");
        mixer->SetGrowMin(4);
        mixer->ApplyGrowMin();
    }
    ASSERT_EQ(mixer->mNumInPorts, 8);
    TSModul* fader = s.Create(MT_Fader);
    s.Wire(fader, 0, mixer, 5); // block 2
    ASSERT_EQ(mixer->mppInPort[5]->mpSource, fader->mppOutPort[0]);
    const std::vector<TInPort*> wired = Inputs(mixer);
    {
        UndoGroup group(s.undo(), "Growing Block Minimum");
        mixer->SetGrowMin(1);
        mixer->ApplyGrowMin();
    }
    // The free blocks 3, 1 and 0 go, from the last input down; the wired block 2 stays.
    EXPECT_EQ(mixer->mNumInPorts, 2);
    EXPECT_EQ(mixer->mppInPort[0], wired[4]);
    EXPECT_EQ(mixer->mppInPort[1], wired[5]);
    EXPECT_EQ(mixer->mppInPort[1]->mpSource, fader->mppOutPort[0]);
    // One undo must bring back all three removed blocks, since they went within a single group.
    s.undo().Undo();
    EXPECT_EQ(Inputs(mixer), wired);
}

// Deleting the last wire of a block gives the block up with the wire, in one step.
TEST(PortBlockCommands, AWireDeletedFromAGrowingModuleTakesItsFreedBlockAlong) {
    EditStructure s;
    TSModul* mixer = Grown(s, MT_Mixer, 3, 2);
    TSModul* fader = s.Create(MT_Fader);
    s.Wire(fader, 0, mixer, 5); // block 2
    s.Wire(fader, 0, mixer, 0); // block 0, the minimum
    // Taken with both wires in place; the two undos at the end must lead back to this list.
    const std::vector<TInPort*> before = Inputs(mixer);
    s.undo().BeginGroup("Delete Wire");
    DeleteWireAndFreePorts(&s.ensemble, mixer->mppInPort[5], fader->mppOutPort[0], true);
    s.undo().EndGroup();
    EXPECT_EQ(mixer->mNumInPorts, 4) << "block 2 went with its wire";
    // Blocks 0 and 1 are both free once this wire goes, but the minimum of one block lets only one
    // of them leave.
    s.undo().BeginGroup("Delete Wire");
    DeleteWireAndFreePorts(&s.ensemble, mixer->mppInPort[0], fader->mppOutPort[0], true);
    s.undo().EndGroup();
    EXPECT_EQ(mixer->mppInPort[0]->mpSource, nullptr);
    EXPECT_EQ(mixer->mNumInPorts, 2) << "the freed block goes, the other stays at the minimum";
    // Two undos for two groups; each brings back a wire together with the block that went with it.
    s.undo().Undo();
    s.undo().Undo();
    EXPECT_EQ(Inputs(mixer), before);
    EXPECT_EQ(mixer->mppInPort[5]->mpSource, fader->mppOutPort[0]);
    // Redoes the first group alone, so only block 2 goes: 6 - 2 leaves 4 inputs.
    s.undo().Redo();
    EXPECT_EQ(mixer->mNumInPorts, 4);
}
