/*
 * Checks modules from construction to deferred release in small trees built by the test helpers:
 * start values, type defaults, lookups, wiring, removal and redraw requests. Most tests make an
 * ensemble and tree of their own, so they do not depend on each other's modules. The class
 * settings are the exception: they are shared by the whole process, and the two tests that change
 * them put the earlier values back at the end. The wiring tests remove a module and then look at
 * the ports that stay behind, because a connection is recorded at both of its ends.
 */
#include "TSModul.h"

#include "CtrlData.h"
#include "EditTestSupport_test.h"
#include "ModTestSupport_test.h"
#include "MessageRecorder.h"
#include "RealtimeScope.h"
#include "Settings.h"
#include "System/Registry_GP.h"
#include "TInOut.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace modtest;

namespace {

TEST(TSModul, NewModuleStartsInactiveWithModeOneAndTheNextNumber) {
    TEnsemble ensemble;
    TSModul first(&ensemble, nullptr);
    TSModul second(&ensemble, &first);
    EXPECT_EQ(first.mType, MT_Macro);
    EXPECT_EQ(first.mFlags0, TSModul::kF0Inactive | TSModul::kF0InactiveCandidate);
    EXPECT_TRUE(first.IsInactive());
    EXPECT_EQ(first.mFlags1 & TSModul::kF1ModeMask, 1);
    EXPECT_NE(first.mFlags1 & TSModul::kF1Variant, 0);
    // With mode and variant masked out, this shows that no other bit of the byte is set at the
    // start.
    EXPECT_EQ(first.mFlags1 & ~(TSModul::kF1ModeMask | TSModul::kF1Variant), 0);
    EXPECT_EQ(first.mFlags2, 0);
    EXPECT_EQ(first.mSnapId, -1);
    // The second module is made directly after the first, so their numbers must be neighbours.
    EXPECT_EQ(second.mModuleNumber, first.mModuleNumber + 1);
    // Counts are not negative, so a sum of 0 means that all three are 0: ports come from the type
    // data, which has not been applied here.
    EXPECT_EQ(first.mNumInPorts + first.mNumOutPorts + first.mNumChildren, 0);
    EXPECT_EQ(first.mpParent, nullptr);
    EXPECT_EQ(second.mpParent, &first);
    EXPECT_NE(first.mFileName.Get(), nullptr);
}

TEST(TSModul, EventLoopProtectionComesFromTheParent) {
    TEnsemble ensemble;
    TSModul top(&ensemble, nullptr);
    EXPECT_EQ(top.mEventLoops, 1);
    // Changed before the child exists, because the value is taken over from the parent at
    // construction. The child's 0 differs from the 1 of a module without a parent, so it can only
    // have been inherited.
    top.mEventLoops = 0;
    TSModul child(&ensemble, &top);
    EXPECT_EQ(child.mEventLoops, 0);
}

TEST(TSModul, ClassSettingsAreReadOnceAndKeptInMemory) {
    TEnsemble ensemble;
    TSModul first(&ensemble, nullptr); // the settings have been read by now
    const int backups = TSModul::GetCreateBackups();
    const int reload = TSModul::GetReloadLastEns();
    TSModul::SetCreateBackups(5);
    TSModul::SetReloadLastEns(0);
    // The store now says 7 and the memory 5. If the module made next read the settings again, the
    // getter would return 7.
    SetSettingInt("CreateBackups", 7);
    TSModul later(&ensemble, nullptr);
    EXPECT_EQ(TSModul::GetCreateBackups(), 5);
    EXPECT_EQ(TSModul::GetReloadLastEns(), 0);
    // Both places are put back: the setters restore the values in memory, and the last call
    // restores the stored one.
    TSModul::SetCreateBackups(backups);
    TSModul::SetReloadLastEns(reload);
    SetSettingInt("CreateBackups", backups);
}

TEST(TSModul, FreedClassSettingsAreReadFromTheStoreAgain) {
    // A settings store of its own, whose two values are removed again at the end.
    using QX::GP::Registry;
    // Another part of the test program may have created the store already; it is created here, and
    // destroyed at the end, only if there was none.
    const bool ownStore = Registry::instance() == nullptr;
    if (ownStore) {
        ASSERT_TRUE(Registry::create("Tessorn 4 Module Test", "Tsn4"));
    }
    Registry* store = Registry::instance();
    ASSERT_NE(store, nullptr);
    TEnsemble ensemble;
    TSModul first(&ensemble, nullptr); // the settings have been read by now
    const int backups = TSModul::GetCreateBackups();
    const int reload = TSModul::GetReloadLastEns();
    // Three distinct values make the origin of a result visible. If ReloadLastEns started at 1,
    // the store holds 3 and the memory 2, so the later check can tell which of them was read.
    SetSettingInt("CreateBackups", backups + 7);
    SetSettingInt("ReloadLastEns", reload + 2);
    TSModul::SetReloadLastEns(reload + 1);
    EXPECT_EQ(TSModul::GetCreateBackups(), backups) << "kept in memory until freed";

    // Once the copies in memory are freed, the getters have to go to the store: CreateBackups goes
    // up by 7, and ReloadLastEns gives the stored +2 instead of the +1 set in memory.
    TSModul::FreeClassSettings();
    EXPECT_EQ(TSModul::GetCreateBackups(), backups + 7);
    EXPECT_EQ(TSModul::GetReloadLastEns(), reload + 2) << "the value held in memory is gone";

    // The values are deleted from the store before it may be destroyed; the setters then restore
    // what is held in memory for the tests that follow.
    store->deleteValue("CreateBackups", false);
    store->deleteValue("ReloadLastEns", false);
    TSModul::SetCreateBackups(backups);
    TSModul::SetReloadLastEns(reload);
    if (ownStore) Registry::destroy();
}

TEST(TSModul, VersionText) {
    // The number is split into hundreds, tens and ones. 308 becomes 3, 0 and 8, and 5 still gets
    // its two leading zeros.
    const std::pair<int, const char*> cases[] = {
        {308, "3.0.8"}, {5, "0.0.5"}, {410, "4.1.0"}, {357, "3.5.7"}};
    for (const auto& [n, text] : cases) {
        EXPECT_STREQ(VersionText(n).GetText(), text) << n;
    }
}

TEST(TSModul, TypePredicates) {
    struct Case {
        int type;
        bool structure, panelControl, panelValue, voiceMemory, typeParameters;
    };
    // The rows keep the predicates apart. Type 57 is a panel control without a panel value and
    // type 21 the reverse; type 110 needs voice memory but has no type parameters, while Send is
    // the opposite. None of these answers can therefore be derived from another.
    const Case cases[] = {
        {MT_Macro, true, false, false, false, false}, {MT_Instrument, true, false, false, false, true},
        {MT_In, false, false, false, false, false},   {MT_Send, false, false, false, false, true},
        {MT_Receive, false, true, true, true, true},  {21, false, false, true, true, false},
        {57, false, true, false, true, true},         {100, false, false, false, true, true},
        {110, false, false, false, true, false},      {523, false, true, true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TSModul::IsStructureType(c.type), c.structure) << c.type;
        EXPECT_EQ(IsPanelControlType(c.type), c.panelControl) << c.type;
        EXPECT_EQ(IsPanelValueType(c.type), c.panelValue) << c.type;
        EXPECT_EQ(TSModul::NeedsVoiceMemory(c.type), c.voiceMemory) << c.type;
        EXPECT_EQ(HasTypeParameters(c.type), c.typeParameters) << c.type;
    }
    Tree tree;
    EXPECT_TRUE(tree.top->IsEnsembleRoot());
    EXPECT_FALSE(tree.Add(MT_Macro)->IsEnsembleRoot());
}

// The tree is top, with a macro that holds a fader and an instrument, and a second fader inside
// that instrument. The nested instrument is there to show which searches stop at its border and
// which go through.
TEST(TSModul, TreeQueries) {
    Tree tree;
    TSModul* macro = tree.Add(MT_Macro);
    TSModul* fader = tree.Add(macro, MT_Fader);
    TSModul* instrument = tree.Add(macro, MT_Instrument);
    TSModul* inner = tree.Add(instrument, MT_Fader);
    macro->mName = "M";
    fader->mName = "F";

    EXPECT_EQ(tree.top->FindById(fader->mModuleNumber), fader);
    EXPECT_EQ(tree.top->FindById(inner->mModuleNumber), inner);
    EXPECT_EQ(tree.top->FindById(-5), nullptr);
    // Both faders match; the outer one is expected because the walk meets it before it enters the
    // instrument.
    EXPECT_EQ(tree.top->FindByType(MT_Fader), fader);
    // The search starts with the module it is called on, and the top is itself an instrument, so
    // it finds itself before the nested one.
    EXPECT_EQ(tree.top->FindByType(MT_Instrument), tree.top.get());
    EXPECT_EQ(macro->FindByType(MT_AudioOut), nullptr);

    // Panel controls draw their snapshot ids from their instrument.
    EXPECT_EQ(fader->mSnapId, 10000);
    EXPECT_EQ(inner->mSnapId, 10000); // the nested instrument counts on its own
    // The number counts from 10000, so the first id of an instrument gives 0.
    EXPECT_EQ(fader->GetSnapIdNumber(), 0);
    EXPECT_EQ(tree.top->FindBySnapId(10000), fader);
    // Both faders had the id 10000, so a search could not tell them apart; 10005 now belongs to
    // the inner one alone.
    inner->mSnapId = 10005;
    EXPECT_EQ(tree.top->FindBySnapId(10005), nullptr); // not inside a nested instrument
    EXPECT_EQ(instrument->FindBySnapId(10005), inner);

    std::vector<TStr> names;
    EXPECT_TRUE(tree.top->BuildNamePath(names, fader));
    // The path runs from the module found up to the start: fader, macro, then the top as the third
    // name.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_STREQ(names[0].GetText(), "F");
    EXPECT_STREQ(names[1].GetText(), "M");
    names.clear();
    // The search goes downwards only. The macro lies above the fader, so nothing is found and no
    // partial path may be left in the list.
    EXPECT_FALSE(fader->BuildNamePath(names, macro));
    EXPECT_TRUE(names.empty());
}

TEST(TSModul, SetUpFromTheTypeData) {
    Tree tree;
    TSModul* out = tree.Add(MT_AudioOut);
    EXPECT_STREQ(out->mName.GetText(), "Audio Out");
    EXPECT_TRUE(out->IsForcedMono());
    ASSERT_EQ(out->mNumInPorts, 16);
    EXPECT_EQ(out->mNumOutPorts, 0);
    for (int i = 0; i < 16; ++i) {
        // Port names count from 1 and slots from 0, so the port in slot 15 is named "16".
        EXPECT_STREQ(In(out, i)->mName.GetText(), std::to_string(i + 1).c_str());
        EXPECT_EQ(In(out, i)->mSlot, i);
        EXPECT_EQ(In(out, i)->mKind, PK_MonoAudio);
    }
    TSModul* merge = tree.Add(MT_Merge);
    EXPECT_FALSE(merge->IsForcedMono());
    EXPECT_EQ(In(merge)->mKind, PK_PolyEvent);
    EXPECT_EQ(merge->mpInstr, tree.top->mpInstr);

    // An instrument module has an instrument of its own.
    TSModul* instrument = tree.Add(MT_Instrument);
    // The null check comes first: a missing instrument would also differ from the top's and would
    // pass the next line unnoticed.
    EXPECT_NE(instrument->mpInstr, nullptr);
    EXPECT_NE(instrument->mpInstr, tree.top->mpInstr);
    EXPECT_EQ(instrument->GetInPortCapacity(), TSModul::kMaxPorts);
    EXPECT_NE(instrument->mppChild, nullptr);
    EXPECT_EQ(merge->mppChild, nullptr);
}

TEST(TSModul, TypeDefaultsOfModuleAndValueSource) {
    Tree tree;
    struct Case {
        int type;
        float min, max;
    };
    // The expected range of each type after its defaults are applied. Type 453 runs from 200 down
    // to 100, so the lower field may hold the larger number and must not be swapped.
    const Case cases[] = {{26, 0.0f, 1000.0f}, {28, -20.0f, 20.0f}, {31, -40.0f, 0.0f},
                          {50, 0.0f, 127.0f},  {51, -2.0f, 2.0f},   {80, 0.0f, 127.0f},
                          {208, -1.0f, 1.0f},  {342, 0.0f, 200.0f}, {453, 200.0f, 100.0f}};
    for (const Case& c : cases) {
        auto module = std::make_unique<TSModul>(&tree.ensemble, tree.top.get());
        module->mType = c.type;
        // The value source and the port arrays have to exist before InitFromTypeData, which fills
        // them in.
        module->mpSrcVar = new TSrcVar(module.get());
        module->AllocatePortArrays();
        module->InitFromTypeData(GetModDat(c.type));
        EXPECT_EQ(module->mpSrcVar->mRangeLow, c.min) << c.type;
        EXPECT_EQ(module->mpSrcVar->mRangeHigh, c.max) << c.type;
    }
    auto ramp = MakeLoose(&tree.ensemble, tree.top.get(), 207);
    EXPECT_EQ(ramp->mFlags1 & 7, 1 | TSModul::kF1Variant);
    auto ladder = MakeLoose(&tree.ensemble, tree.top.get(), 312);
    EXPECT_EQ(ladder->mFlags1 & 7, 4);
    auto clock = MakeLoose(&tree.ensemble, tree.top.get(), 240);
    EXPECT_EQ(clock->mSyncClockParam1, 12);
    EXPECT_EQ(clock->mSyncClockParam2, 6);
}

TEST(TSModul, ConstantIsNamedAfterTheValueItHolds) {
    Tree tree;
    auto constant = std::make_unique<TSModul>(&tree.ensemble, tree.top.get());
    constant->mType = MT_Constant;
    constant->mpSrcVar = new TSrcVar(constant.get());
    // Without this, a name taken from the wrong field could go unnoticed. The defaults set the low
    // end to 1, and "1" rather than "5" shows which field the name follows.
    constant->mpSrcVar->mRangeHigh = 5.0f; // the maximum is not the value
    constant->AllocatePortArrays();
    constant->InitFromTypeData(GetModDat(MT_Constant));
    EXPECT_EQ(constant->mpSrcVar->mRangeLow, 1.0f);
    EXPECT_STREQ(constant->mName.GetText(), "1");
    // Without a value source the type's name stays.
    auto bare = MakeLoose(&tree.ensemble, tree.top.get(), MT_Constant);
    EXPECT_STREQ(bare->mName.GetText(), GetModDat(MT_Constant)->name);
}

TEST(TSModul, ValueSourceAccessorsDoNothingWithoutOne) {
    Tree tree;
    TSModul* merge = tree.Add(MT_Merge);
    // A Merge has no value source, so the number is dropped without an error and the getter
    // answers 0.
    merge->SetNoteNr(60);
    EXPECT_EQ(merge->GetNoteNr(), 0);
    TSModul* xy = tree.Add(MT_XY);
    xy->mpSrcVar = new TSrcVar(xy);
    xy->mpSrcVar2 = new TSrcVar(xy);
    xy->SetNoteNr(60);
    xy->SetNoteNr2(61);
    xy->SetSoftTakeover(true);
    EXPECT_EQ(xy->GetNoteNr(), 60);
    EXPECT_EQ(xy->GetNoteNr2(), 61);
    EXPECT_TRUE(xy->mpSrcVar->mSoftTakeover);
    TSModul* fader = tree.Add(MT_Fader);
    // The second source is attached by hand, so the 0 below comes from the type check and not from
    // a missing source.
    fader->mpSrcVar2 = new TSrcVar(fader);
    fader->SetNoteNr2(5); // the second number belongs to the XY only
    EXPECT_EQ(fader->GetNoteNr2(), 0);
}

// Every type can be made, given its ports from its type, wired both ways and destroyed; the host
// build checks for leaks and stale pointers under AddressSanitizer.
TEST(TSModul, EveryTypeIsMadeWiredAndDestroyed) {
    Tree tree;
    TSModul* macro = tree.Add(MT_Macro);
    TSModul* audioSource = tree.Add(macro, MT_Constant);
    TSModul* eventSource = tree.Add(macro, MT_Merge);
    TSModul* audioSink = tree.Add(macro, MT_Adder);
    TSModul* eventSink = tree.Add(macro, MT_Merge);
    int made = 0;
    // The loop starts four ids below the range and ends four above it, so GetModDat is also asked
    // for ids outside the range.
    for (int type = kMinModuleTypeId - 4; type <= kMaxModuleTypeId + 4; ++type) {
        const TModDat* data = GetModDat(type);
        if (data == nullptr) {
            continue;
        }
        TSModul* module = tree.Add(macro, type);
        ++made;
        // A type may list more ports than the module has room for; the smaller of the two numbers
        // is what it gets.
        ASSERT_EQ(module->mNumInPorts, std::min(data->inPorts->count, module->GetInPortCapacity())) << type;
        ASSERT_EQ(module->mNumOutPorts, std::min(data->outPorts->count, module->GetOutPortCapacity()))
            << type;
        for (int i = 0; i < module->mNumInPorts; ++i) {
            TInPort* input = In(module, i);
            EXPECT_EQ(input->GetIndex(), i);
            EXPECT_EQ(input->GetPortData(), data->inPorts->At(i)) << type;
            // The audio source is used where the input accepts it and the event source otherwise,
            // so inputs of either signal kind get a wire. ConnectFrom returns 0 for success.
            TOutPort* from = input->CanConnectFrom(Out(audioSource)) ? Out(audioSource) : Out(eventSource);
            EXPECT_EQ(input->ConnectFrom(from), 0) << type << " input " << i;
            EXPECT_EQ(input->mSourceChild, macro->IndexOfChild(from->mpMod));
        }
        for (int i = 0; i < module->mNumOutPorts; ++i) {
            TOutPort* output = Out(module, i);
            // The same two sinks serve all outputs. A sink input holds one source, so each new
            // wire takes the place of the one before, and the count is checked right after
            // connecting.
            TInPort* to = In(audioSink)->CanConnectFrom(output) ? In(audioSink) : In(eventSink);
            EXPECT_EQ(to->ConnectFrom(output), 0) << type << " output " << i;
            EXPECT_EQ(output->mNumConnections, 1);
        }
        // The module is removed while still wired on both sides, so its destruction has to clear
        // the ports of the modules that remain.
        tree.Remove(module);
        // Nothing points at the removed module any more.
        EXPECT_EQ(Out(audioSource)->mNumConnections + Out(eventSource)->mNumConnections, 0) << type;
        EXPECT_EQ(In(audioSink)->mpSource, nullptr) << type;
        EXPECT_EQ(In(eventSink)->mpSource, nullptr) << type;
    }
    // Ids without type data are skipped silently above; the total makes sure that a type lost from
    // the table is noticed.
    EXPECT_EQ(made, 256);
    EXPECT_TRUE(tessorn::testing::recordedMessages().empty());
}

TEST(TSModul, DestroyingAStructureLeavesNoWireOutside) {
    Tree tree;
    TSModul* source = tree.Add(MT_Merge);
    TSModul* sink = tree.Add(MT_Merge);
    TSModul* macro = tree.Add(MT_Macro);
    // A structure's port has a terminal inside the structure, which is what the inner module
    // connects to. The signal runs from source through the macro's input to inner, and through the
    // macro's output to sink.
    TInPort* macroIn = tree.AddStructureInput(macro);
    TOutPort* macroOut = tree.AddStructureOutput(macro);
    TSModul* inner = tree.Add(macro, MT_Merge);
    ASSERT_EQ(macroIn->ConnectFrom(Out(source)), 0);
    ASSERT_EQ(In(inner)->ConnectFrom(Out(Tree::InTerminal(macro, 0))), 0);
    ASSERT_EQ(In(Tree::OutTerminal(macro, 0))->ConnectFrom(Out(inner)), 0);
    ASSERT_EQ(In(sink)->ConnectFrom(macroOut), 0);
    // Following the wire from the sink passes the macro's output and its terminal and ends at the
    // module that makes the signal.
    EXPECT_EQ(In(sink)->FindSource(false), Out(inner));
    // Just the macro is removed; inner and the terminals go with it. The two modules outside must
    // then have neither a connection nor a wire left.
    tree.Remove(macro);
    EXPECT_EQ(Out(source)->mNumConnections, 0);
    EXPECT_EQ(In(sink)->mpSource, nullptr);
    EXPECT_EQ(In(sink)->mpWire, nullptr);
}

// A Receive's position counts from the end of the list of Sends its panel shows; position 0, and
// every position of a Receive that lists no Send, is no selection. Positions outside the list are
// brought into it by the position conversion.
TEST(TSModul, ReceiveListPositionCountsFromTheEndOfTheList) {
    edittest::EditStructure s;
    // Sends enter the instrument's send map as the insert path enters them.
    const TSModul* sends[] = {s.Add(MT_Send), s.Add(MT_Send), s.Add(MT_Send)};
    TSModul* receive = s.Create(MT_Receive);
    for (const TSModul* send : sends)
        receive->GetReceiveList()->AppendEntry(1, send->mName);
    ASSERT_EQ(receive->mpSrcVar->GetNumEntries(), 3);
    // With 3 entries, position p selects index 3 - p: 1 gives index 2, the last Send, and 3 gives
    // index 0. Positions 4 and 200 are brought down to 3 and so select the first Send as well; -1
    // is brought up to 0 and selects nothing.
    const struct {
        int position;
        const TSModul* send;
    } cases[] = {{1, sends[2]}, {3, sends[0]},   {2, sends[1]}, {0, nullptr},
                 {4, sends[0]}, {200, sends[0]}, {-1, nullptr}};
    for (const auto& c : cases) {
        receive->SetControlStep(c.position, false, true);
        EXPECT_EQ(receive->mSendName, c.send != nullptr ? c.send->mName : TStr(kNoSendName)) << c.position;
    }

    edittest::EditStructure empty;
    TSModul* alone = empty.Create(MT_Receive);
    ASSERT_EQ(alone->mpSrcVar->GetNumEntries(), 0);
    for (int position : {1, 3, 0}) {
        // A name that matches no Send is set before each step, so the test sees whether the step
        // really writes the no-selection name or leaves the old one.
        alone->mSendName = "Gone";
        alone->SetControlStep(position, false, true);
        EXPECT_EQ(alone->mSendName, TStr(kNoSendName)) << position;
    }
}

// A port kind goes to bit 4 (forced mono: kinds 0 and 2) and bit 5 (events: kinds 2 and 3) of flag
// byte 2; any other value changes neither, and the other bits stay.
TEST(TSModul, SetKindBitsRecordsAPortKind) {
    constexpr uint8_t kMono = TSModul::kF2ForcedMono;
    constexpr uint8_t kEvent = TSModul::kF2TerminalEvent;
    constexpr uint8_t kOthers = TSModul::kF2Incremental | TSModul::kF2ContainsActive;
    // Each row gives the byte before, the kind and the byte after. In the first, a mono byte
    // receives the kind for polyphonic events: the mono bit goes, the event bit comes and the
    // unrelated bits stay. The rows with 4 and -1 are outside the kinds and must return the byte
    // unchanged.
    const struct {
        uint8_t before;
        int32_t kind;
        uint8_t after;
    } cases[] = {
        {kOthers | kMono, PK_PolyEvent, kOthers | kEvent},
        {kOthers | kEvent, PK_MonoAudio, kOthers | kMono},
        {kOthers | kMono | kEvent, 4, kOthers | kMono | kEvent},
        {0, 4, 0},
        {kMono, -1, kMono},
        {kEvent, PK_PolyAudio, 0},
        {0, PK_MonoEvent, kMono | kEvent},
    };
    Tree tree;
    TSModul* module = tree.Add(MT_Merge);
    for (const auto& c : cases) {
        module->mFlags2 = c.before;
        module->SetKindBits(c.kind);
        // The braces turn the byte into an int, as the stream would otherwise print a uint8_t as a
        // character.
        EXPECT_EQ(module->mFlags2, c.after) << "kind " << c.kind << " from " << int{c.before};
    }
}

TEST(TSModul, InstrumentsGoToTheDeferredReleaseList) {
    Tree tree;
    TSModul* instrument = tree.Add(MT_Instrument);
    TSModul* nested = tree.Add(instrument, MT_Instrument);
    TSModul* fader = tree.Add(nested, MT_Fader);
    EXPECT_EQ(fader->mpInstr, nested->mpInstr);
    // The check uses the difference, so instruments already waiting do not matter.
    const std::size_t before = tree.ensemble.CountPendingInstruments();
    tree.Remove(instrument);
    // Two are added: the removed instrument's and that of the one nested in it. The fader shares
    // the nested one's and adds none.
    EXPECT_EQ(tree.ensemble.CountPendingInstruments(), before + 2);
    tree.ensemble.ReleasePendingObjects();
    EXPECT_EQ(tree.ensemble.CountPendingInstruments(), 0u);
}

} // namespace

namespace {

TEST(TSModul, PanelRedrawsOnTheAudioThreadWaitForTheTimer) {
    TEnsemble ensemble;
    TSModul module(&ensemble, nullptr);
    module.UpdatePanelViews(256);
    EXPECT_EQ(module.TakePanelRefresh(), 0); // the UI thread redraws at once
    {
        // The scope object marks the thread as the audio thread until the block ends, which lets
        // one thread play both parts.
        const TRealtimeScope audioThread;
        module.UpdatePanelViews(256);
        module.UpdatePanelViews(1024);
    }
    // The requests are combined bit by bit, 256 | 1024 = 1280, so the second does not replace the
    // first. They are collected after the scope has ended.
    EXPECT_EQ(module.TakePanelRefresh(), 256 | 1024);
    EXPECT_FALSE(TRealtimeScope::Active());
}

} // namespace
