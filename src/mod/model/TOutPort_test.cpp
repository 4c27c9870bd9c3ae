/*
 * Exercises outputs in small module trees: how connections are added, removed and torn down with
 * the port, and how mute, name, info and kind travel between a structure's output and the terminal
 * inside it. The tests wire real inputs with ConnectFrom and then read both ends, because the
 * output's connection list and the input's source pointer must agree after a change. Calls to the
 * outside, such as audio channel use and renames, are counted through the tree's recording
 * controller.
 */
#include "TOutPort.h"

#include "ModTestSupport_test.h"
#include "MessageRecorder.h"
#include "Wire.h"

#include <gtest/gtest.h>

using namespace modtest;

namespace {

// Connections and wires are parallel lists. Taking out entry 1 of 3 must move c and its wire
// together from index 2 to index 1, and index 2 then reads as null.
TEST(TOutPort, RemovingTheMiddleConnectionKeepsTheOrder) {
    Tree tree;
    TSModul* source = tree.Add(MT_Merge);
    TSModul* a = tree.Add(MT_Merge);
    TSModul* b = tree.Add(MT_Merge);
    TSModul* c = tree.Add(MT_Merge);
    for (TSModul* m : {a, b, c}) {
        ASSERT_EQ(In(m)->ConnectFrom(Out(source)), 0);
    }
    Wire* wireA = In(a)->mpWire;
    Wire* wireC = In(c)->mpWire;
    In(b)->Disconnect(Out(source));
    ASSERT_EQ(Out(source)->mNumConnections, 2);
    EXPECT_EQ(Out(source)->GetConnection(0), In(a));
    EXPECT_EQ(Out(source)->GetConnection(1), In(c));
    EXPECT_EQ(Out(source)->GetWire(0), wireA);
    EXPECT_EQ(Out(source)->GetWire(1), wireC);
    EXPECT_EQ(Out(source)->GetConnection(2), nullptr);
}

// Both connects are reported, but a disconnect is reported only when the output's count falls to
// zero. That gives 2 calls after wiring, still 2 after the first disconnect and 3 after the
// second.
TEST(TOutPort, AudioInChannelsAreFreedWithTheLastConnection) {
    Tree tree;
    TSModul* in = tree.Add(MT_AudioIn);
    TSModul* a = tree.Add(MT_Adder);
    TSModul* b = tree.Add(MT_Adder);
    auto& calls = tree.controller.bridgeCalls;
    ASSERT_EQ(In(a)->ConnectFrom(Out(in, 5)), 0);
    ASSERT_EQ(In(b)->ConnectFrom(Out(in, 5)), 0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_tuple(0, 5, 0)); // in use
    In(a)->Disconnect(Out(in, 5));
    EXPECT_EQ(calls.size(), 2u); // one connection left: still in use
    In(b)->Disconnect(Out(in, 5));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2], std::make_tuple(0, 5, 1));
}

// A destructor that relied on Disconnect to shrink the connection list would loop forever here, so
// the port needs another way to detach inputs whose source index is -1.
TEST(TOutPort, DestructionEndsWhenAnInputDoesNotKnowItsSourceIndex) {
    TEnsemble ensemble;
    auto source = MakeLoose(&ensemble, nullptr, MT_Merge);
    auto a = MakeLoose(&ensemble, nullptr, MT_Merge);
    auto b = MakeLoose(&ensemble, nullptr, MT_Merge);
    auto* output = new TOutPort(source.get());
    output->mKind = PK_PolyEvent;
    ASSERT_EQ(In(a.get())->ConnectFrom(output), 0);
    ASSERT_EQ(In(b.get())->ConnectFrom(output), 0);
    ASSERT_EQ(In(a.get())->mSourceChild, -1); // Disconnect does nothing for these inputs
    delete output;                            // must end, and leave no input pointing at it
    EXPECT_EQ(In(a.get())->mpSource, nullptr);
    EXPECT_EQ(In(a.get())->mpWire, nullptr);
    EXPECT_EQ(In(b.get())->mpSource, nullptr);
}

// Here the source sits in the tree and the inputs know its child index, 0, so the ordinary
// disconnect applies. The input must also be left marked as changed.
TEST(TOutPort, DestructionDisconnectsEveryInput) {
    Tree tree;
    TSModul* source = tree.Add(MT_Merge);
    TSModul* a = tree.Add(MT_Merge);
    TSModul* b = tree.Add(MT_Merge);
    auto* output = new TOutPort(source);
    output->mKind = PK_PolyEvent;
    ASSERT_EQ(In(a)->ConnectFrom(output), 0);
    ASSERT_EQ(In(b)->ConnectFrom(output), 0);
    EXPECT_EQ(In(a)->mSourceChild, 0);
    delete output;
    EXPECT_EQ(In(a)->mpSource, nullptr);
    EXPECT_EQ(In(b)->mpSource, nullptr);
    EXPECT_TRUE(In(a)->IsChanged());
}

TEST(TOutPort, MuteReachesTheTerminalsAndMarksTheConsumers) {
    Tree tree;
    TSModul* macro = tree.Add(MT_Macro);
    TOutPort* macroOut = tree.AddStructureOutput(macro);
    TSModul* outTerminal = Tree::OutTerminal(macro, 0);
    TSModul* sink = tree.Add(MT_Merge);
    ASSERT_EQ(In(sink)->ConnectFrom(macroOut), 0);
    // Cleared after wiring, so that the changed mark checked below can only come from the mute.
    In(sink)->ClearChanged();
    macroOut->Mute();
    EXPECT_TRUE(macroOut->IsMuted());
    EXPECT_TRUE(outTerminal->IsMuted());
    EXPECT_TRUE(In(sink)->IsChanged());
    macroOut->Unmute();
    EXPECT_FALSE(outTerminal->IsMuted());
    // On the inner side the direction is reversed: muting the output port of an In terminal mutes
    // the terminal module itself.
    TSModul* inTerminal = tree.Add(macro, MT_In, 3);
    Out(inTerminal)->Mute();
    EXPECT_TRUE(inTerminal->IsMuted());
}

TEST(TOutPort, RenamingAMacroOutputRenamesItsOutTerminal) {
    Tree tree;
    TSModul* macro = tree.Add(MT_Macro);
    TOutPort* macroOut = tree.AddStructureOutput(macro);
    macroOut->SetName("Left");
    EXPECT_STREQ(Tree::OutTerminal(macro, 0)->mName.GetText(), "Left");
    EXPECT_EQ(tree.controller.outRenames.size(), 1u);
    // Setting the same name again must not notify the controller, so the count stays at 1.
    macroOut->SetName("Left");
    EXPECT_EQ(tree.controller.outRenames.size(), 1u);
    macroOut->SetInfo("Channel");
    EXPECT_STREQ(Tree::OutTerminal(macro, 0)->mInfo.GetText(), "Channel");
}

TEST(TOutPort, KindsOfStructureOutputsFollowTheirTerminals) {
    Tree tree;
    TSModul* macro = tree.Add(MT_Macro);
    TOutPort* macroOut = tree.AddStructureOutput(macro);
    TSModul* outTerminal = Tree::OutTerminal(macro, 0);
    // A fresh structure output is neither event nor audio. It has no signal kind of its own here
    // and reports whatever its Out terminal carries.
    EXPECT_FALSE(macroOut->IsEvent());
    EXPECT_FALSE(macroOut->IsAudio());
    outTerminal->mSignalKind = TSModul::kSignalAudio;
    EXPECT_TRUE(macroOut->IsAudio());
    outTerminal->mSignalKind = TSModul::kSignalEvent;
    EXPECT_TRUE(macroOut->IsEvent());
    TSModul* merge = tree.Add(MT_Merge);
    EXPECT_TRUE(Out(merge)->IsEvent());
    // Being an event output is not enough for FeedsEvents: without a consumer it is false, and it
    // turns true once the sink below is connected.
    EXPECT_FALSE(Out(merge)->FeedsEvents());
    TSModul* sink = tree.Add(MT_Merge);
    ASSERT_EQ(In(sink)->ConnectFrom(Out(merge)), 0);
    EXPECT_TRUE(Out(merge)->FeedsEvents());
    TSModul* constant = tree.Add(MT_Constant);
    TSModul* adder = tree.Add(MT_Adder);
    ASSERT_EQ(In(adder)->ConnectFrom(Out(constant)), 0);
    EXPECT_FALSE(Out(constant)->FeedsEvents());
    EXPECT_TRUE(Out(constant)->IsAudio());

    TOutPort* terminalOut = Out(tree.Add(macro, MT_In, 0));
    terminalOut->mKind = PK_PolyAudio;
    macroOut->mKind = PK_PolyAudio;
    In(outTerminal)->mKind = PK_PolyAudio;
    // The change of kind must reach the input of the matching Out terminal, so that both sides of
    // the structure's border agree. An In terminal's output changes by itself.
    macroOut->SetMonoKind();
    EXPECT_EQ(macroOut->mKind, PK_MonoAudio);
    EXPECT_EQ(In(outTerminal)->mKind, PK_MonoAudio);
    terminalOut->SetMonoKind();
    EXPECT_EQ(terminalOut->mKind, PK_MonoAudio);
    macroOut->SetPolyKind();
    EXPECT_EQ(macroOut->mKind, PK_PolyAudio);
    EXPECT_EQ(In(outTerminal)->mKind, PK_PolyAudio);
}

TEST(TOutPort, DefaultLabels) {
    Tree tree;
    TSModul* distributor = tree.Add(155);
    // The return value tells whether a label was made: 1 with the name "0" for this type, and 0
    // for a Merge.
    EXPECT_EQ(Out(distributor)->MakeDefaultLabel(), 1);
    EXPECT_STREQ(Out(distributor)->mName.GetText(), "0");
    TSModul* merge = tree.Add(MT_Merge);
    EXPECT_EQ(Out(merge)->MakeDefaultLabel(), 0);
}

} // namespace
