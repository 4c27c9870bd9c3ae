#include "EventForwarding.h"

#include "EditTestSupport_test.h"
#include "GrowingInputEvents.h"
#include "ModTestSupport_test.h"
#include "ProcessingTestSupport_test.h"
#include "RoutineTestSupport_test.h"
#include "MessageRecorder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using routinetest::Call;
using routinetest::Calls;
using routinetest::FakeMem;
using routinetest::MakeModule;
using routinetest::RecordCall;
using tessorn::testing::recordedMessages;

class EventForwarding : public ::testing::Test {
protected:
    void SetUp() override {
        Calls().clear();
        SetGlobalEventLoopDisabled(false);
    }
    void TearDown() override { SetGlobalEventLoopDisabled(false); }
};

TEST_F(EventForwarding, MonophonicSourceReachesEveryVoiceInOrder) {
    auto source = FakeMem::Mono(0, 1, 1);
    auto wide = FakeMem::Poly(8, 0, 1);
    auto narrow = FakeMem::Poly(2, 0, 1);
    auto sourceModule = MakeModule(source.mem);
    auto wideModule = MakeModule(wide.mem);
    auto narrowModule = MakeModule(narrow.mem);
    source.mem.AddTarget(0, &RecordCall, &wide.mem);
    source.mem.AddTarget(0, &RecordCall, &narrow.mem);

    source.Out(0) = 60.0f;
    ForwardEventAllVoices(&source.mem, 0, &source.Out(0));
    std::vector<Call> expected;
    for (int v = 0; v < 8; ++v)
        expected.push_back({&wide.mem, v, 60.0f});
    expected.push_back({&narrow.mem, 0, 60.0f});
    expected.push_back({&narrow.mem, 1, 60.0f});
    EXPECT_EQ(Calls(), expected);
    EXPECT_EQ(wideModule->mInEventDispatch, 0);
    EXPECT_EQ(CurrentEventDepth(), 0);
}

TEST_F(EventForwarding, PolyphonicSourcePassesItsVoiceOnly) {
    auto source = FakeMem::Poly(8, 0, 1, 1);
    auto first = FakeMem::Poly(8, 0, 1);
    auto fewer = FakeMem::Poly(4, 0, 1);
    auto sourceModule = MakeModule(source.mem);
    auto firstModule = MakeModule(first.mem);
    auto fewerModule = MakeModule(fewer.mem);
    source.mem.AddTarget(0, &RecordCall, &first.mem);
    source.mem.AddTarget(0, &RecordCall, &fewer.mem);

    ForwardEventValue(&source.mem, 0, 5, 1.5f);
    // The target with four voices has no voice 5: it is not called with an index past its arrays.
    EXPECT_EQ(Calls(), (std::vector<Call>{{&first.mem, 5, 1.5f}}));
    Calls().clear();
    ForwardEventValue(&source.mem, 0, 2, 2.5f);
    EXPECT_EQ(Calls(), (std::vector<Call>{{&first.mem, 2, 2.5f}, {&fewer.mem, 2, 2.5f}}));
}

TEST_F(EventForwarding, GuardsSkipWhatTakesNoEvents) {
    auto source = FakeMem::Mono(0, 1, 1);
    auto orphan = FakeMem::Mono(0, 1);
    auto muted = FakeMem::Mono(0, 1);
    auto inactive = FakeMem::Mono(0, 1);
    auto plain = FakeMem::Mono(0, 1);
    auto sourceModule = MakeModule(source.mem);
    auto mutedModule = MakeModule(muted.mem);
    auto inactiveModule = MakeModule(inactive.mem);
    auto plainModule = MakeModule(plain.mem);
    mutedModule->mFlags0 = TSModul::kF0Muted;
    inactiveModule->mFlags0 = TSModul::kF0Inactive;
    for (FakeMem* target : {&orphan, &muted, &inactive, &plain})
        source.mem.AddTarget(0, &RecordCall, &target->mem);

    ForwardEventAllVoicesValue(&source.mem, 0, 3.0f);
    EXPECT_EQ(Calls(), (std::vector<Call>{{&plain.mem, 0, 3.0f}}));
    EXPECT_EQ(mutedModule->mInEventDispatch, 0);

    // A memory without module passes nothing on, and no module's flags change.
    Calls().clear();
    source.mem.mpModule = nullptr;
    ForwardEventAllVoicesValue(&source.mem, 0, 3.0f);
    ForwardEventValue(&source.mem, 0, 0, 3.0f);
    EXPECT_TRUE(Calls().empty());
    source.mem.mpModule = sourceModule.get();

    // A list out of range, or an output without connections, passes nothing on.
    ForwardEventAllVoicesValue(&source.mem, 1, 3.0f);
    ForwardEventAllVoicesValue(&source.mem, -1, 3.0f);
    auto lonely = FakeMem::Mono(0, 1, 1);
    auto lonelyModule = MakeModule(lonely.mem);
    ForwardEventAllVoicesValue(&lonely.mem, 0, 3.0f);
    EXPECT_TRUE(Calls().empty());
}

// A routine of the tests that stores the value and passes it on along its event output 0, counting
// its calls per memory.
std::vector<const TModuleMem*>& PassOnCalls() {
    static std::vector<const TModuleMem*> calls;
    return calls;
}
void PassOn(TModuleMem* mem, std::int32_t, float value) {
    PassOnCalls().push_back(mem);
    mem->mpOut[0] = value + 1.0f;
    ForwardEventAllVoices(mem, 0, &mem->mpOut[0]);
}

// Two modules of an ensemble wired in a ring A -> B -> A, each input served by PassOn.
class Ring : public EventForwarding {
protected:
    void SetUp() override {
        EventForwarding::SetUp();
        PassOnCalls().clear();
        tree.top->mName = "Ensemble";
        a = tree.Add(MT_Adder);
        b = tree.Add(MT_Adder);
        a->mName = "A";
        b->mName = "B";
        for (auto [module, mem] : {std::pair{a, &memA.mem}, std::pair{b, &memB.mem}}) {
            module->mFlags0 = 0;
            module->mpMem = mem;
            mem->mpModule = module;
        }
        memA.mem.AddTarget(0, &PassOn, &memB.mem);
        memB.mem.AddTarget(0, &PassOn, &memA.mem);
    }
    void TearDown() override {
        a->mpMem = nullptr;
        b->mpMem = nullptr;
        EventForwarding::TearDown();
    }
    std::string Warning(const TSModul* module) const {
        return std::string("Warning:\nEvent-Loop occured in Module:\n    Ensemble\n    ") +
               module->mName.GetText() + "\nType of Module: " + GetModDat(module->mType)->name +
               "\n\nShow this Module in Structure?";
    }

    modtest::Tree tree;
    FakeMem memA = FakeMem::Mono(0, 1, 1);
    FakeMem memB = FakeMem::Mono(0, 1, 1);
    TSModul* a = nullptr;
    TSModul* b = nullptr;
};

TEST_F(Ring, DisabledLoopIsCutAndReportedOnce) {
    a->mEventLoops = 1;
    b->mEventLoops = 1;
    // An event from outside into A: A passes it to B, B back to A, where it is dropped.
    a->mInEventDispatch = 1;
    PassOn(&memA.mem, 0, 1.0f);
    a->mInEventDispatch = 0;
    EXPECT_EQ(PassOnCalls(), (std::vector<const TModuleMem*>{&memA.mem, &memB.mem}));
    EXPECT_EQ(a->mEventLoopHit, 1);
    EXPECT_EQ(tree.ensemble.GetEventLoopModule(), a);

    tree.ensemble.OnTimer();
    ASSERT_EQ(recordedMessages().size(), 1u);
    EXPECT_EQ(recordedMessages()[0].text, Warning(a));

    // The same path again: dropped again, not reported again until the flags are reset.
    PassOnCalls().clear();
    a->mInEventDispatch = 1;
    PassOn(&memA.mem, 0, 1.0f);
    a->mInEventDispatch = 0;
    EXPECT_EQ(PassOnCalls().size(), 2u);
    tree.ensemble.OnTimer();
    EXPECT_EQ(recordedMessages().size(), 1u);
}

TEST_F(Ring, GlobalSettingCutsLoopsThatTheStructureAllows) {
    a->mEventLoops = 0;
    b->mEventLoops = 0;
    SetGlobalEventLoopDisabled(true);
    a->mInEventDispatch = 1;
    PassOn(&memA.mem, 0, 1.0f);
    a->mInEventDispatch = 0;
    EXPECT_EQ(PassOnCalls().size(), 2u);
    EXPECT_EQ(tree.ensemble.GetEventLoopModule(), a);
}

// Where loops are allowed (files older than version 349 load that way) a ring that always passes
// its value on would nest without end; the chain is cut at the depth limit and reported like a
// disabled loop.
TEST_F(Ring, AllowedEndlessLoopStopsAtTheDepthLimit) {
    a->mEventLoops = 0;
    b->mEventLoops = 0;
    a->mInEventDispatch = 1;
    PassOn(&memA.mem, 0, 1.0f);
    a->mInEventDispatch = 0;
    EXPECT_EQ(PassOnCalls().size(), static_cast<std::size_t>(kMaxEventDepth) + 1);
    EXPECT_EQ(CurrentEventDepth(), 0);
    EXPECT_EQ(a->mInEventDispatch + b->mInEventDispatch, 0);
    tree.ensemble.OnTimer();
    ASSERT_EQ(recordedMessages().size(), 1u);
    const std::string text = recordedMessages()[0].text;
    EXPECT_TRUE(text == Warning(a) || text == Warning(b)) << text;

    // Each of a module's two connections leading back into the ring: without the cut of the whole
    // chain the event would branch at every level. It ends after a bounded number of calls, and a
    // new event afterwards runs normally.
    memA.mem.AddTarget(0, &RecordCall, &memB.mem);
    memB.mem.AddTarget(0, &RecordCall, &memA.mem);
    PassOnCalls().clear();
    PassOn(&memA.mem, 0, 1.0f);
    EXPECT_LE(PassOnCalls().size(), static_cast<std::size_t>(kMaxEventDepth) + 1);
    EXPECT_EQ(CurrentEventDepth(), 0);
    memA.mem.ClearList(0);
    PassOnCalls().clear();
    Calls().clear();
    PassOn(&memB.mem, 0, 1.0f);
    EXPECT_EQ(PassOnCalls().size(), 2u); // B, then A, whose list is empty now
}

// A wide fan-out on two levels of forwarding, built and wired as the program does: a MIDI
// Controller feeds an Invert R, which forwards to an Invert R2 and then to an Invert V; R2 forwards
// to four Inverts and, between them, to the entry of an endless cycle: a Divide D whose result an
// Invert N passes back to D's second input, with loops allowed. The cycle runs to the depth limit
// and is cut there; every connection beside it, on either level, is still served.
TEST(EventForwardingDepth, OnlyTheBranchThatLoopsIsCut) {
    constexpr int kController = 57;
    constexpr int kInvert = 112;
    constexpr int kDivide = 114;
    edittest::EditStructure s;
    s.top->SetEnableEventLoops(0);
    auto consumer = [&s](int type) {
        TSModul* module = s.Create(type);
        module->SetAlwaysActive(1);
        return module;
    };
    TSModul* controller = s.Create(kController);
    TSModul* r = s.Create(kInvert);
    TSModul* r2 = s.Create(kInvert);
    TSModul* v = consumer(kInvert);
    TSModul* before[] = {consumer(kInvert), consumer(kInvert)};
    TSModul* d = consumer(kDivide);
    TSModul* n = s.Create(kInvert);
    TSModul* after[] = {consumer(kInvert), consumer(kInvert)};
    s.Wire(controller, 0, r, 0);
    s.Wire(r, 0, r2, 0);
    s.Wire(r2, 0, before[0], 0);
    s.Wire(r2, 0, before[1], 0);
    s.Wire(r2, 0, d, 0);
    s.Wire(d, 0, n, 0);
    s.Wire(n, 0, d, 1);
    s.Wire(r2, 0, after[0], 0);
    s.Wire(r2, 0, after[1], 0);
    s.Wire(r, 0, v, 0);
    ASSERT_EQ(r->mpMem->mpListLengths[0], 2);
    ASSERT_EQ(r->mpMem->mpppTargets[0][1], v->mpMem);
    ASSERT_EQ(r2->mpMem->mpListLengths[0], 5);
    ASSERT_EQ(r2->mpMem->mpppTargets[0][2], d->mpMem);

    // The controller sends its value, at the bottom of its range, when the range changes.
    controller->SetRangeMax(4.0f);
    controller->SetRangeMin(2.0f);
    EXPECT_EQ(CurrentEventDepth(), 0);
    EXPECT_EQ(r2->mpMem->mpOut[0], 2.0f);
    for (TSModul* sibling : {before[0], before[1], after[0], after[1]})
        EXPECT_EQ(sibling->mpMem->mpOut[0], -2.0f) << "Invert " << sibling->mModuleNumber;
    EXPECT_EQ(v->mpMem->mpOut[0], 2.0f);
    // The cycle is reported at one of its modules.
    const TSModul* reported = s.ensemble.GetEventLoopModule();
    EXPECT_TRUE(reported == d || reported == n);
}

// A connection added behind the current one while the event is passed on is served in the same
// pass; one removed shortens it.
void AddsAConnection(TModuleMem* mem, std::int32_t voice, float value);
FakeMem* gSource = nullptr;
FakeMem* gLate = nullptr;
void AddsAConnection(TModuleMem* mem, std::int32_t voice, float value) {
    RecordCall(mem, voice, value);
    gSource->mem.AddTarget(0, &RecordCall, &gLate->mem);
}

TEST_F(EventForwarding, ConnectionsChangedDuringThePassAreFollowed) {
    auto source = FakeMem::Mono(0, 1, 1);
    auto first = FakeMem::Mono(0, 1);
    auto late = FakeMem::Mono(0, 1);
    auto sourceModule = MakeModule(source.mem);
    auto firstModule = MakeModule(first.mem);
    auto lateModule = MakeModule(late.mem);
    gSource = &source;
    gLate = &late;
    source.mem.AddTarget(0, &AddsAConnection, &first.mem);
    ForwardEventAllVoicesValue(&source.mem, 0, 4.0f);
    EXPECT_EQ(Calls(), (std::vector<Call>{{&first.mem, 0, 4.0f}, {&late.mem, 0, 4.0f}}));
    gSource = gLate = nullptr;
}

} // namespace

namespace {

// Unbinding one input removes only its own (routine, memory) pair: another input of the same
// module fed by the same output keeps its connection.
TEST(EventBinding, UnbindingOneInputKeepsTheOtherInputOfTheSameSource) {
    proctest::Structure s;
    TSModul* out = s.Add(MT_AudioOut);
    TSModul* adder = s.AddGrowing(MT_Adder, 2);
    TSModul* osc = s.Add(170);
    proctest::Structure::Connect(osc, 0, out, 0);
    s.top->ResolveSignalKinds();
    proctest::Structure::Connect(adder, 0, osc, 0);
    TSModul* constant = s.Add(MT_Constant);
    proctest::Structure::Connect(constant, 0, adder, 0);
    proctest::Structure::Connect(constant, 0, adder, 1);
    s.Update();
    TModuleMem* source = constant->mpMem;
    ASSERT_NE(source, nullptr);
    ASSERT_GE(source->mNumLists, 1);
    ASSERT_EQ(source->mpListLengths[0], 2);
    EXPECT_EQ(source->mppRoutines[0][0], MonoAddInEvent(0));
    EXPECT_EQ(source->mppRoutines[0][1], MonoAddInEvent(1));

    adder->mppInPort[0]->Disconnect(constant->mppOutPort[0]);
    s.Update();
    ASSERT_EQ(source->mpListLengths[0], 1);
    EXPECT_EQ(source->mppRoutines[0][0], MonoAddInEvent(1));
    EXPECT_EQ(source->mpppTargets[0][0], adder->mpMem);
    ForwardEventAllVoicesValue(source, 0, 3.0f);
    EXPECT_EQ(adder->mpMem->mpOut[0], 3.0f);
}

} // namespace
