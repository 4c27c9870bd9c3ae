/*
 * Wires up small module trees in memory and checks how inputs connect, find their real source or
 * targets through terminals, switches and Send/Receive pairs, and pass mutes, names and kinds on
 * to structure terminals. Apart from the two tests of loose ports and modules, each test builds
 * its own Tree, connects modules through the In and Out helpers and reads the ports' public
 * fields. ConnectFrom returns 0 for success and 1 for a refusal. A new module starts as an
 * inactivity candidate, so tests that ask for an active source clear mFlags0 first. Tests that
 * count messages need the recorder to start empty.
 */
#include "TInPort.h"

#include "ModTestSupport_test.h"
#include "MessageRecorder.h"
#include "TMessageText.h"
#include "Wire.h"

#include <gtest/gtest.h>

#include <string>

using namespace modtest;

namespace {

const std::string& TooManyWiresText() {
    static const std::string text = TMessageText(20015).Compose().GetText();
    return text;
}

int CountMessages(const std::string& text) {
    int n = 0;
    for (const auto& m : tessorn::testing::recordedMessages()) {
        n += m.text == text ? 1 : 0;
    }
    return n;
}

TEST(TInPort, NewInputIsUnconnected) {
    TEnsemble ensemble;
    // The module has no parent and the port is not entered in its input table, so slot and index
    // stay at -1, the value for none.
    TSModul module(&ensemble, nullptr);
    TInPort input(&module);
    EXPECT_EQ(input.mpSource, nullptr);
    EXPECT_EQ(input.mpWire, nullptr);
    EXPECT_EQ(input.mSourceChild, -1);
    EXPECT_EQ(input.mSourceOutput, -1);
    EXPECT_EQ(input.mSlot, -1);
    EXPECT_EQ(input.mKind, PK_MonoAudio);
    EXPECT_EQ(input.mFlags, 0u);
    EXPECT_EQ(input.GetIndex(), -1);
}

// An input holds one source at a time, so the second ConnectFrom has to take the first wire off
// a's list as well as put one on b's.
TEST(TInPort, ConnectingAgainRemovesTheOldWire) {
    Tree tree;
    TSModul* a = tree.Add(MT_Constant);
    TSModul* b = tree.Add(MT_Constant);
    TSModul* sink = tree.Add(MT_Adder);
    TInPort* input = In(sink);
    ASSERT_EQ(input->ConnectFrom(Out(a)), 0);
    EXPECT_EQ(Out(a)->mNumConnections, 1);
    EXPECT_EQ(Out(a)->GetWire(0), input->mpWire);
    EXPECT_EQ(input->mpWire->GetInput(), input);
    EXPECT_EQ(input->mpWire->GetOutput(), Out(a));
    ASSERT_EQ(input->ConnectFrom(Out(b)), 0);
    EXPECT_EQ(Out(a)->mNumConnections, 0);
    EXPECT_EQ(Out(b)->mNumConnections, 1);
    EXPECT_EQ(input->mpSource, Out(b));
    // b was the second module added, so its child number is 1; the output used is its number 0.
    EXPECT_EQ(input->mSourceChild, 1);
    EXPECT_EQ(input->mSourceOutput, 0);
    EXPECT_TRUE(input->IsChanged());

    input->Disconnect(Out(a)); // any non-null output disconnects the current source
    EXPECT_EQ(input->mpSource, nullptr);
    EXPECT_EQ(input->mpWire, nullptr);
    EXPECT_EQ(input->mSourceChild, -1);
    EXPECT_EQ(Out(b)->mNumConnections, 0);
    input->Disconnect(nullptr);
}

TEST(TInPort, WhatMayFeedWhat) {
    Tree tree;
    TSModul* audio = tree.Add(MT_Constant);
    TSModul* events = tree.Add(MT_Merge);
    TSModul* adder = tree.Add(MT_Adder);
    TSModul* macro = tree.Add(MT_Macro);
    TInPort* macroIn = tree.AddStructureInput(macro);
    // The port's own kind says events, yet audio is accepted below: for a structure input the In
    // terminal's signal kind decides.
    macroIn->mKind = PK_PolyEvent;
    EXPECT_TRUE(In(adder)->CanConnectFrom(Out(audio)));
    EXPECT_TRUE(In(adder)->CanConnectFrom(Out(events)));
    EXPECT_TRUE(In(events)->CanConnectFrom(Out(events)) == false); // never from its own module
    EXPECT_FALSE(In(events)->CanConnectFrom(Out(audio)));          // audio into a fixed event input
    EXPECT_FALSE(In(adder)->CanConnectFrom(nullptr));
    // A structure's input follows its connection, unless it carries events now.
    EXPECT_TRUE(macroIn->CanConnectFrom(Out(audio)));
    Tree::InTerminal(macro, 0)->mSignalKind = TSModul::kSignalEvent;
    EXPECT_TRUE(macroIn->IsEvent());
    EXPECT_FALSE(macroIn->CanConnectFrom(Out(audio)));
    EXPECT_EQ(In(events)->ConnectFrom(Out(audio)), 1);
    EXPECT_EQ(Out(audio)->mNumConnections, 0);
}

// An output takes 40 connections. Sinks 0 to 39 fill it, and sink 40 is the one turned away.
TEST(TInPort, TheFortyFirstConnectionIsRefused) {
    Tree tree;
    TSModul* source = tree.Add(MT_Constant);
    std::vector<TSModul*> sinks;
    for (int i = 0; i < 41; ++i) {
        sinks.push_back(tree.Add(MT_Adder));
    }
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(In(sinks[i])->ConnectFrom(Out(source)), 0) << i;
    }
    EXPECT_TRUE(tessorn::testing::recordedMessages().empty());
    EXPECT_EQ(In(sinks[40])->ConnectFrom(Out(source)), 1);
    ASSERT_EQ(tessorn::testing::recordedMessages().size(), 1u);
    EXPECT_EQ(tessorn::testing::recordedMessages()[0].text,
              "Too many wires connnected to one output!\nYou can create new branches by inserting neutral "
              "modules like Merge (for event wires) or Add with 0 (for audio wires).");
    EXPECT_EQ(Out(source)->mNumConnections, 40);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(Out(source)->GetConnection(i), In(sinks[i]));
    }
    // The refused input is left as it was: unconnected, no wire.
    EXPECT_EQ(In(sinks[40])->mpSource, nullptr);
    EXPECT_EQ(In(sinks[40])->mpWire, nullptr);
    // Output-side connect and direct AddConnection refuse the same way.
    EXPECT_EQ(Out(source)->ConnectTo(In(sinks[40])), 1);
    EXPECT_FALSE(Out(source)->AddConnection(In(sinks[40]), nullptr));
    // One message for each refusal so far: ConnectFrom, ConnectTo and AddConnection.
    EXPECT_EQ(CountMessages(TooManyWiresText()), 3);
    EXPECT_EQ(Out(source)->mNumConnections, 40);
    // An input already on the full output may be connected to it again.
    EXPECT_EQ(In(sinks[0])->ConnectFrom(Out(source)), 0);
    EXPECT_EQ(Out(source)->mNumConnections, 40);
}

// Two paths cross the macro: source to macroIn to the In terminal to innerSink, and inner to the
// Out terminal to macroOut to sink. Searches for a source go against this direction and searches
// for targets go along it.
TEST(TInPort, SourcesResolveThroughMacroTerminals) {
    Tree tree;
    TSModul* source = tree.Add(MT_Merge);
    TSModul* sink = tree.Add(MT_Merge);
    TSModul* macro = tree.Add(MT_Macro);
    TInPort* macroIn = tree.AddStructureInput(macro);
    TOutPort* macroOut = tree.AddStructureOutput(macro);
    TSModul* inner = tree.Add(macro, MT_Merge);
    TSModul* innerSink = tree.Add(macro, MT_Merge);
    ASSERT_EQ(macroIn->ConnectFrom(Out(source)), 0);
    ASSERT_EQ(In(innerSink)->ConnectFrom(Out(Tree::InTerminal(macro, 0))), 0);
    ASSERT_EQ(In(Tree::OutTerminal(macro, 0))->ConnectFrom(Out(inner)), 0);
    ASSERT_EQ(In(sink)->ConnectFrom(macroOut), 0);
    source->mFlags0 = inner->mFlags0 = 0; // active, as the activity pass leaves them

    // Into the macro through its In terminal, out of it through its Out terminal.
    EXPECT_EQ(In(innerSink)->FindSource(true), Out(source));
    EXPECT_EQ(In(sink)->FindSource(true), Out(inner));
    // The targets of the macro's input are the inputs inside that consume it.
    std::vector<TInPort*> targets;
    macroIn->CollectTargets(targets, TInPort::kMaxTargets);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], In(innerSink));
    targets.clear();
    // The Out terminal's input hands on to whatever is wired to the macro's output, so the target
    // found lies outside the macro.
    In(Tree::OutTerminal(macro, 0))->CollectTargets(targets, TInPort::kMaxTargets);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], In(sink));

    // A muted output or input on the way counts as no source when muted ones are skipped.
    Out(source)->Mute();
    EXPECT_EQ(In(innerSink)->FindSource(true), nullptr);
    EXPECT_EQ(In(innerSink)->FindSource(false), Out(source));
    Out(source)->Unmute();
    macroIn->Mute();
    EXPECT_EQ(In(innerSink)->FindSource(true), nullptr);
    macroIn->Unmute();
    // An inactivity candidate is no source when muted ones are skipped.
    source->mFlags0 |= TSModul::kF0InactiveCandidate;
    EXPECT_EQ(In(innerSink)->FindSource(true), nullptr);
    source->mFlags0 = 0;
    // ResolveSource stores what the search finds in mpResolvedSource, the field that the run-time
    // update reads.
    In(innerSink)->ResolveSource();
    EXPECT_EQ(In(innerSink)->mpResolvedSource, Out(source));
    // The wires are unchanged; the flag alone has to clear the stored source at the next
    // ResolveSource.
    In(innerSink)->mFlags |= TInPort::kDisabled;
    In(innerSink)->ResolveSource();
    EXPECT_EQ(In(innerSink)->mpResolvedSource, nullptr);
}

// The chain is source, Switch, Send, Receive, sink. No wire joins Send and Receive; only the
// matching name set below does.
TEST(TInPort, SourcesResolveThroughSwitchesAndSendReceivePairs) {
    Tree tree;
    TSModul* source = tree.Add(MT_Merge);
    TSModul* sw = tree.Add(MT_Switch);
    TSModul* send = tree.Add(MT_Send);
    TSModul* receive = tree.Add(MT_Receive);
    TSModul* sink = tree.Add(MT_Merge);
    ASSERT_EQ(In(sw)->ConnectFrom(Out(source)), 0);
    ASSERT_EQ(In(send)->ConnectFrom(Out(sw)), 0);
    receive->mSendName = send->mName;
    ASSERT_EQ(In(sink)->ConnectFrom(Out(receive)), 0);
    EXPECT_EQ(In(sink)->FindSource(true), nullptr); // a new module is an inactivity candidate
    source->mFlags0 = 0;
    EXPECT_EQ(In(sink)->FindSource(true), Out(source));

    std::vector<TInPort*> targets;
    In(sw)->CollectTargets(targets, TInPort::kMaxTargets);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], In(sink));

    // A deselected Switch input passes nothing.
    In(sw)->Deselect();
    EXPECT_EQ(In(sink)->FindSource(false), nullptr);
    targets.clear();
    In(sw)->CollectTargets(targets, TInPort::kMaxTargets);
    EXPECT_TRUE(targets.empty());
    In(sw)->Select();

    // A Receive listening to another name hears nothing.
    receive->mSendName = "Elsewhere";
    EXPECT_EQ(In(sink)->FindSource(false), nullptr);
}

// A Receive that has chosen nothing carries kNoSendName in mSendName. A plain name match would
// link it to a Send of that name, so the lookup has to rule the sentinel out.
TEST(TInPort, AnUnselectedReceiveHearsNoSendEvenOneNamedOff) {
    Tree tree;
    TSModul* source = tree.Add(MT_Merge);
    TSModul* send = tree.Add(MT_Send);
    TSModul* receive = tree.Add(MT_Receive); // no send chosen
    TSModul* sink = tree.Add(MT_Merge);
    EXPECT_STREQ(receive->mSendName.GetText(), kNoSendName);
    ASSERT_EQ(In(send)->ConnectFrom(Out(source)), 0);
    ASSERT_EQ(In(sink)->ConnectFrom(Out(receive)), 0);
    // Even a Send that ends up named like the sentinel (a rename after registration) is not found.
    for (const char* name : {"Off", "None", ""}) {
        // Writing the field directly goes round RegisterSend, which would not let the sentinel's
        // name stand.
        send->mName = name;
        EXPECT_EQ(In(sink)->FindSource(false), nullptr) << name;
        std::vector<TInPort*> targets;
        In(send)->CollectTargets(targets, TInPort::kMaxTargets);
        EXPECT_TRUE(targets.empty()) << name;
    }
    // Registration never gives a Send the sentinel's name.
    TSModul* second = tree.Add(MT_Send);
    EXPECT_STRNE(second->mName.GetText(), kNoSendName);
    // This Send is built outside the tree, so it can be given the sentinel's name before it is
    // registered.
    auto third = MakeLoose(&tree.ensemble, tree.top.get(), MT_Send);
    third->mName = kNoSendName;
    tree.top->mpInstr->RegisterSend(third.get());
    EXPECT_STRNE(third->mName.GetText(), kNoSendName);
    // The test owns this module, so the instrument has to drop it before it is destroyed at the
    // end of the scope.
    tree.top->mpInstr->UnregisterSend(third.get());
}

// Closed loops must not keep the searches running. The two switches feed each other, so there is
// neither a source nor a consumer to find.
TEST(TInPort, LoopsOfSwitchesAndSendsEnd) {
    Tree tree;
    TSModul* a = tree.Add(MT_Switch);
    TSModul* b = tree.Add(MT_Switch);
    ASSERT_EQ(In(a)->ConnectFrom(Out(b)), 0);
    ASSERT_EQ(In(b)->ConnectFrom(Out(a)), 0);
    EXPECT_EQ(In(a)->FindSource(false), nullptr);
    std::vector<TInPort*> targets;
    In(a)->CollectTargets(targets, TInPort::kMaxTargets);
    EXPECT_TRUE(targets.empty());

    // A Receive that feeds the Send it listens to, with one real consumer on the way.
    TSModul* send = tree.Add(MT_Send);
    TSModul* receive = tree.Add(MT_Receive);
    TSModul* merge = tree.Add(MT_Merge);
    TSModul* sink = tree.Add(MT_Merge);
    receive->mSendName = send->mName;
    ASSERT_EQ(In(merge)->ConnectFrom(Out(receive)), 0);
    ASSERT_EQ(In(sink)->ConnectFrom(Out(receive)), 0);
    TSModul* sw = tree.Add(MT_Switch);
    ASSERT_EQ(In(sw)->ConnectFrom(Out(receive)), 0);
    ASSERT_EQ(In(send)->ConnectFrom(Out(sw)), 0);
    targets.clear();
    In(send)->CollectTargets(targets, TInPort::kMaxTargets);
    // merge and sink each appear once. The Switch leads back into the Send where the collection
    // started, and must add nothing.
    EXPECT_EQ(targets.size(), 2u);
    // Going back from the sink leads from Receive to Send to Switch and to the Receive again, with
    // no source on the way.
    EXPECT_EQ(In(sink)->FindSource(false), nullptr);
}

// Four sinks meet a capacity of 2: the first two are kept in wiring order, and the other two cause
// one message each, hence the count of 2.
TEST(TInPort, CollectedTargetsBeyondTheCapacityAreLeftOutWithAMessage) {
    Tree tree;
    TSModul* source = tree.Add(MT_Merge);
    std::vector<TSModul*> sinks;
    for (int i = 0; i < 4; ++i) {
        sinks.push_back(tree.Add(MT_Merge));
        ASSERT_EQ(In(sinks.back())->ConnectFrom(Out(source)), 0);
    }
    std::vector<TInPort*> targets;
    Out(source)->CollectTargets(targets, 2);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0], In(sinks[0]));
    EXPECT_EQ(targets[1], In(sinks[1]));
    EXPECT_EQ(CountMessages(TooManyWiresText()), 2); // each left-out input shows it
}

// The Send's input only hands on, so the changed mark belongs to the inputs that end up hearing
// the signal, here the sink beyond the Receive.
TEST(TInPort, ConnectingIntoASendMarksTheReceiversConsumers) {
    Tree tree;
    TSModul* source = tree.Add(MT_Merge);
    TSModul* send = tree.Add(MT_Send);
    TSModul* receive = tree.Add(MT_Receive);
    TSModul* sink = tree.Add(MT_Merge);
    receive->mSendName = send->mName;
    ASSERT_EQ(In(sink)->ConnectFrom(Out(receive)), 0);
    In(sink)->ClearChanged();
    ASSERT_EQ(In(send)->ConnectFrom(Out(source)), 0);
    EXPECT_TRUE(In(sink)->IsChanged());
    EXPECT_FALSE(In(send)->IsChanged());
    In(sink)->ClearChanged();
    In(send)->Disconnect(Out(source));
    EXPECT_TRUE(In(sink)->IsChanged());
}

// A macro input and its In terminal are muted together. For an Out terminal it is the terminal's
// own input that carries the mute to the module.
TEST(TInPort, MuteReachesTheTerminals) {
    Tree tree;
    TSModul* macro = tree.Add(MT_Macro);
    TInPort* macroIn = tree.AddStructureInput(macro);
    TSModul* inTerminal = Tree::InTerminal(macro, 0);
    TSModul* outTerminal = tree.Add(macro, MT_Out, 0);
    inTerminal->mFlags0 = 0;
    macroIn->Mute();
    EXPECT_TRUE(macroIn->IsMuted());
    EXPECT_TRUE(macroIn->IsChanged());
    EXPECT_TRUE(inTerminal->IsMuted());
    // Cleared so that a second Mute that did any work would show up as a new mark.
    macroIn->ClearChanged();
    macroIn->Mute(); // already muted: nothing
    EXPECT_FALSE(macroIn->IsChanged());
    macroIn->Unmute();
    EXPECT_FALSE(macroIn->IsMuted());
    EXPECT_TRUE(macroIn->IsChanged());
    EXPECT_FALSE(inTerminal->IsMuted());
    In(outTerminal)->Mute();
    EXPECT_TRUE(outTerminal->IsMuted());
}

// SetName on the port writes the In terminal as well, and the observer is told once per real
// change.
TEST(TInPort, RenamingAMacroInputRenamesItsInTerminal) {
    Tree tree;
    TSModul* macro = tree.Add(MT_Macro);
    TInPort* macroIn = tree.AddStructureInput(macro);
    macroIn->SetName("Cutoff");
    EXPECT_STREQ(macroIn->mName.GetText(), "Cutoff");
    EXPECT_STREQ(Tree::InTerminal(macro, 0)->mName.GetText(), "Cutoff");
    ASSERT_EQ(tree.controller.inRenames.size(), 1u);
    macroIn->SetName("Cutoff"); // the same text: nothing
    EXPECT_EQ(tree.controller.inRenames.size(), 1u);
    macroIn->SetInfo("Hint");
    EXPECT_STREQ(Tree::InTerminal(macro, 0)->mInfo.GetText(), "Hint");
    // An input without a terminal behind it changes alone.
    TSModul* merge = tree.Add(MT_Merge);
    In(merge)->SetName("X");
    EXPECT_STREQ(In(merge)->mName.GetText(), "X");
}

// A document that nobody observes (no controller) renames and mutes its structure ports and
// terminals as one that is observed does.
TEST(TInPort, WithoutAnObserverRenamesAndMutesTheSameWay) {
    Tree tree;
    // Taken away before the macro exists, so that nothing built below can rely on it.
    // tree.controller itself lives on, and its empty lists at the end show that it was told of no
    // rename.
    tree.ensemble.mpObserver = nullptr;
    TSModul* macro = tree.Add(MT_Macro);
    TInPort* macroIn = tree.AddStructureInput(macro);
    TOutPort* macroOut = tree.AddStructureOutput(macro);
    macroIn->SetName("Cutoff");
    macroOut->SetName("Level");
    macro->Rename(TStr("Filter"));
    EXPECT_STREQ(Tree::InTerminal(macro, 0)->mName.GetText(), "Cutoff");
    EXPECT_STREQ(macroOut->mName.GetText(), "Level");
    EXPECT_STREQ(macro->mName.GetText(), "Filter");
    macroIn->Mute();
    EXPECT_TRUE(macroIn->IsMuted());
    macroIn->Unmute();
    EXPECT_FALSE(macroIn->IsMuted());
    EXPECT_TRUE(tree.controller.inRenames.empty());
    EXPECT_TRUE(tree.controller.outRenames.empty());
    EXPECT_TRUE(tree.controller.moduleRenames.empty());
}

// Changing the kind of a structure input has to reach the output of its In terminal too, because
// the modules inside are wired to that output.
TEST(TInPort, MonoAndPolyKinds) {
    Tree tree;
    TSModul* macro = tree.Add(MT_Macro);
    TInPort* macroIn = tree.AddStructureInput(macro);
    TOutPort* terminalOut = Out(Tree::InTerminal(macro, 0));
    macroIn->mKind = PK_PolyEvent;
    terminalOut->mKind = PK_PolyEvent;
    macroIn->SetMonoKind();
    EXPECT_EQ(macroIn->mKind, PK_MonoEvent);
    EXPECT_EQ(terminalOut->mKind, PK_MonoEvent);
    macroIn->SetPolyKind();
    EXPECT_EQ(macroIn->mKind, PK_PolyEvent);
    EXPECT_EQ(terminalOut->mKind, PK_PolyEvent);
    TSModul* merge = tree.Add(MT_Merge); // inputs of processing modules keep their kinds
    In(merge)->SetMonoKind();
    EXPECT_EQ(In(merge)->mKind, PK_PolyEvent);
}

// A source counts as polyphonic with more than one voice and no forced mono. Such a signal needs a
// polyphonic input in the same instrument, on a module that is not forced to mono; each invalid
// case breaks exactly one of these conditions.
TEST(TInPort, PolyphonyCheck) {
    struct Case {
        int sourceVoices;
        bool sameInstrument, inputPoly, sourceForcedMono, sinkForcedMono, invalid;
    };
    const Case cases[] = {
        {4, true, true, false, false, false},  // a polyphonic input of the same instrument takes it
        {4, true, false, false, false, true},  // a mono input cannot
        {4, true, true, false, true, true},    // nor a forced-mono module
        {4, false, true, false, false, true},  // nor another instrument
        {4, false, true, true, false, false},  // a forced-mono source is no polyphonic signal
        {1, false, true, false, false, false}, // one voice is no polyphonic signal
    };
    for (const Case& c : cases) {
        Tree tree;
        TSModul* instrument = tree.Add(MT_Instrument);
        instrument->mpInstr->mVoices = c.sourceVoices;
        TSModul* source = tree.Add(instrument, MT_Merge);
        source->SetForcedMonoFlag(c.sourceForcedMono);
        TSModul* sink = tree.Add(c.sameInstrument ? instrument : tree.top.get(), MT_Merge);
        sink->SetForcedMonoFlag(c.sinkForcedMono);
        In(sink)->mKind = c.inputPoly ? PK_PolyEvent : PK_MonoEvent;
        // Only the structure wiring matters here; the source may sit in another structure.
        In(sink)->mpSource = Out(source);
        In(sink)->CheckPolyphony();
        EXPECT_EQ((In(sink)->mFlags & TInPort::kInvalidPoly) != 0, c.invalid)
            << c.sourceVoices << c.sameInstrument << c.inputPoly << c.sourceForcedMono << c.sinkForcedMono;
        // Cleared again: the run-time connection is to be rebuilt.
        In(sink)->ClearChanged();
        // Reset by hand, as the source was set without a wire.
        In(sink)->mpSource = nullptr;
        In(sink)->CheckPolyphony();
        EXPECT_EQ(In(sink)->mFlags & TInPort::kInvalidPoly, 0u);
        // Only an input that loses the flag is marked. In the first case nothing was set, so it
        // stays unmarked; in the second the flag goes and the mark appears.
        EXPECT_EQ(In(sink)->IsChanged(), c.invalid);
    }
}

// The return value is 1 for the inputs that get a numbered label here and 0 for the others, even
// where a name such as Pos is set.
TEST(TInPort, DefaultLabels) {
    Tree tree;
    TSModul* selector = tree.Add(154);
    EXPECT_EQ(In(selector, 0)->SetDefaultLabel(), 0);
    EXPECT_STREQ(In(selector, 0)->mName.GetText(), "Pos");
    // Input 0 carries Pos, so the numbering starts with 0 at input 1.
    EXPECT_EQ(In(selector, 1)->SetDefaultLabel(), 1);
    EXPECT_STREQ(In(selector, 1)->mName.GetText(), "0");
    TSModul* crossfade = tree.Add(158);
    EXPECT_EQ(In(crossfade, 1)->SetDefaultLabel(), 1);
    EXPECT_STREQ(In(crossfade, 1)->mName.GetText(), "0 0");
    EXPECT_EQ(In(crossfade, 2)->SetDefaultLabel(), 1);
    EXPECT_STREQ(In(crossfade, 2)->mName.GetText(), "0 1");
    TSModul* relay = tree.Add(162);
    EXPECT_EQ(In(relay, 1)->SetDefaultLabel(), 1);
    EXPECT_STREQ(In(relay, 1)->mName.GetText(), "1");
    TSModul* merge = tree.Add(MT_Merge);
    EXPECT_EQ(In(merge)->SetDefaultLabel(), 0);
}

TEST(TInPort, DisconnectingAnAudioOutInputFreesItsChannel) {
    Tree tree;
    TSModul* source = tree.Add(MT_Constant);
    TSModul* out = tree.Add(MT_AudioOut);
    ASSERT_EQ(In(out, 3)->ConnectFrom(Out(source)), 0);
    EXPECT_TRUE(tree.controller.bridgeCalls.empty());
    In(out, 3)->Disconnect(Out(source));
    ASSERT_EQ(tree.controller.bridgeCalls.size(), 1u);
    // The middle value is the slot, 3. The last one is 1 here, where the audio update passes 0.
    EXPECT_EQ(tree.controller.bridgeCalls[0], std::make_tuple(1, 3, 1));
}

TEST(TInPort, InsertBetween) {
    Tree tree;
    TSModul* source = tree.Add(MT_Merge);
    TSModul* middle = tree.Add(MT_Merge);
    TSModul* sink = tree.Add(MT_Merge);
    ASSERT_EQ(In(sink)->ConnectFrom(Out(source)), 0);
    // The direct wire gives way to two: source to middle and middle to sink. The source still has
    // one connection afterwards, now to the middle module.
    ASSERT_EQ(In(sink)->InsertBetween(Out(source), Out(middle), In(middle)), 0);
    EXPECT_EQ(In(middle)->mpSource, Out(source));
    EXPECT_EQ(In(sink)->mpSource, Out(middle));
    EXPECT_EQ(Out(source)->mNumConnections, 1);
}

// Without a parent structure there is no child number for the source, so Disconnect leaves the
// wire alone. The wire still goes when the input is connected again or the port is deleted.
TEST(TInPort, AnInputWithoutKnownSourceIndexLeavesNoStalePointerBehind) {
    // Modules that are in no structure: their wires keep the source index -1.
    TEnsemble ensemble;
    auto source = MakeLoose(&ensemble, nullptr, MT_Merge);
    auto sink = MakeLoose(&ensemble, nullptr, MT_Merge);
    ASSERT_EQ(In(sink.get())->ConnectFrom(Out(source.get())), 0);
    EXPECT_EQ(In(sink.get())->mSourceChild, -1);
    In(sink.get())->Disconnect(Out(source.get())); // does nothing at index -1
    EXPECT_EQ(Out(source.get())->mNumConnections, 1);
    auto other = MakeLoose(&ensemble, nullptr, MT_Merge);
    ASSERT_EQ(In(sink.get())->ConnectFrom(Out(other.get())), 0); // the old wire still goes
    EXPECT_EQ(Out(source.get())->mNumConnections, 0);
    // The port is deleted by hand while its source lives on. The table entry and the count are
    // reset at once, so that the module does not delete the same port again.
    delete sink->mppInPort[0];
    sink->mppInPort[0] = nullptr;
    sink->mNumInPorts = 0;
    EXPECT_EQ(Out(other.get())->mNumConnections, 0);
}

} // namespace
