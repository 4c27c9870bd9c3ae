#include "TProcessList.h"

#include "ProcessingTestSupport_test.h"
#include "TInPort.h"
#include "TModuleMem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using proctest::Structure;

namespace {

constexpr int kSawtooth = 170;
constexpr int kFilter = 300;
constexpr int kMixer = MT_Adder;
constexpr int kOscSend = MT_OscSend; // a sink
constexpr int kController = 57;
constexpr int kPolyAT = 84;

TEST(ProcessingOrder, ChainRunsProducersFirst) {
    Structure s;
    TSModul* out = s.Add(MT_AudioOut);
    TSModul* filter = s.Add(kFilter);
    TSModul* osc = s.Add(kSawtooth);
    Structure::Connect(osc, 0, filter, 1);
    Structure::Connect(filter, 1, out, 0);
    ASSERT_EQ(s.Update(), 1);
    EXPECT_EQ(s.Order(), (std::vector<TSModul*>{osc, filter, out}));
    EXPECT_FALSE(out->mppInPort[0]->IsLateSource());
    // The scratch fields are empty between two sorts.
    for (TSModul* m : {osc, filter, out}) {
        EXPECT_EQ(m->mSortRoutine, nullptr);
        EXPECT_EQ(m->mpSortRecord, nullptr);
    }
}

TEST(ProcessingOrder, TwoOscillatorsIntoAMixerInTheOrderOfItsInputs) {
    Structure s;
    TSModul* out = s.Add(MT_AudioOut);
    TSModul* mixer = s.AddGrowing(kMixer, 2);
    TSModul* a = s.Add(kSawtooth);
    TSModul* b = s.Add(kSawtooth);
    Structure::Connect(b, 0, mixer, 0); // the second oscillator feeds the first input
    Structure::Connect(a, 0, mixer, 1);
    Structure::Connect(mixer, 0, out, 0);
    s.Update();
    EXPECT_EQ(s.Order(), (std::vector<TSModul*>{b, a, mixer, out}));
}

TEST(ProcessingOrder, FeedbackWithoutUnitDelayMarksTheLateInput) {
    // A -> B -> A, read by Audio Out through B.
    Structure s;
    TSModul* out = s.Add(MT_AudioOut);
    TSModul* a = s.Add(kFilter);
    TSModul* b = s.Add(kFilter);
    Structure::Connect(a, 1, b, 1);
    Structure::Connect(b, 1, a, 1);
    Structure::Connect(b, 1, out, 0);
    s.Update();
    EXPECT_EQ(s.Order(), (std::vector<TSModul*>{a, b, out}));
    EXPECT_TRUE(a->mppInPort[1]->IsLateSource()); // a reads b, which runs after it
    EXPECT_FALSE(b->mppInPort[1]->IsLateSource());
    EXPECT_FALSE(out->mppInPort[0]->IsLateSource());
}

TEST(ProcessingOrder, UnitDelayBreaksTheLoopInTwoSteps) {
    // A -> Unit Delay -> A, and A -> Audio Out.
    Structure s;
    TSModul* out = s.Add(MT_AudioOut);
    TSModul* a = s.Add(kFilter);
    TSModul* delay = s.Add(MT_UnitDelay);
    Structure::Connect(a, 1, delay, 0);
    Structure::Connect(delay, 0, a, 1);
    Structure::Connect(a, 1, out, 0);
    s.Update();
    // Main step before A, A before the delay's input step; nothing is read late.
    // (the input step follows once the roots are walked, here after the Audio Out).
    ASSERT_EQ(s.Order(), (std::vector<TSModul*>{delay, a, out, nullptr}));
    EXPECT_EQ(s.processing.list.GetModule(3), delay);
    EXPECT_EQ(s.processing.list.GetRoutine(3), &proctest::UnitDelayInputStep);
    EXPECT_FALSE(a->mppInPort[1]->IsLateSource());
    EXPECT_FALSE(out->mppInPort[0]->IsLateSource());
    EXPECT_EQ(s.processing.list.FindProcessIndex(delay, true), 3);
    EXPECT_EQ(s.processing.list.FindProcessIndex(delay, false), 0);
    EXPECT_EQ(s.processing.list.FindProcessIndex(a, true), -1);
}

TEST(ProcessingOrder, OnlyWhatFeedsSomethingAudibleIsPlaced) {
    Structure s;
    TSModul* out = s.Add(MT_AudioOut);
    TSModul* heard = s.Add(kSawtooth);
    TSModul* alone = s.Add(kSawtooth);    // feeds nothing
    TSModul* toSink = s.Add(kController); // feeds only a sink that nothing else feeds
    TSModul* sink = s.Add(kOscSend);
    TSModul* pressure = s.Add(kPolyAT); // no sink, feeds nothing
    Structure::Connect(heard, 0, out, 0);
    ASSERT_EQ(sink->mppInPort[0]->ConnectFrom(toSink->mppOutPort[0]), 0);
    s.Update();
    EXPECT_EQ(s.Order(), (std::vector<TSModul*>{heard, out}));
    for (TSModul* m : {alone, toSink, sink, pressure}) {
        EXPECT_TRUE(m->IsInactive()) << m->mType;
        EXPECT_EQ(m->mpMem->mpOut, nullptr);
        EXPECT_EQ(m->mpMem->mppOut, nullptr);
    }

    // The source of the sink also feeds the output: both it and the sink are active now.
    Structure::Connect(toSink, 0, out, 1);
    s.Update();
    const std::vector<TSModul*> order = s.Order();
    ASSERT_EQ(order.size(), 4u);
    EXPECT_FALSE(sink->IsInactive());
    EXPECT_FALSE(toSink->IsInactive());
    auto at = [&order](TSModul* m) { return std::find(order.begin(), order.end(), m) - order.begin(); };
    EXPECT_LT(at(toSink), at(sink));
    EXPECT_LT(at(heard), at(out));
}

TEST(ProcessingOrder, IncompleteListsKeepTheOldOrder) {
    Structure s;
    TSModul* out = s.Add(MT_AudioOut);
    TSModul* osc = s.Add(kSawtooth);
    Structure::Connect(osc, 0, out, 0);
    s.Update();
    const std::vector<TSModul*> before = s.Order();

    // An entry without a module.
    TModuleMem orphan{};
    s.processing.list.Append(&proctest::StandInAudio, &orphan, &orphan);
    EXPECT_FALSE(s.processing.list.BuildProcessingOrder(s.top.get()));
    s.processing.list.RemoveMemory(&orphan);
    // A module with two ordinary entries.
    s.processing.list.Append(&proctest::StandInAudio, osc->mpMem, osc->mpMem);
    EXPECT_FALSE(s.processing.list.BuildProcessingOrder(s.top.get()));
    EXPECT_EQ(osc->mSortRoutine, nullptr);
    s.processing.list.RemoveMemory(osc->mpMem);
    s.processing.list.Append(&proctest::StandInAudio, osc->mpMem, osc->mpMem);
    EXPECT_TRUE(s.processing.list.BuildProcessingOrder(s.top.get()));
    EXPECT_EQ(s.Order(), before);

    TProcessList empty;
    EXPECT_FALSE(empty.BuildProcessingOrder(s.top.get()));
    EXPECT_EQ(empty.Count(), 0);
}

TEST(ProcessingOrder, LongChainsAcrossMacrosDoNotExhaustTheStack) {
    // 60 macros of 100 filters each, chained through the macros' terminals: a producer chain of
    // 6000 modules that the sort follows to its end.
    Structure s;
    TSModul* out = s.Add(MT_AudioOut);
    TSModul* first = nullptr;
    TOutPort* previous = nullptr;
    std::vector<TSModul*> chain;
    for (int m = 0; m < 60; ++m) {
        TSModul* macro = s.Add(MT_Macro);
        TInPort* macroIn = s.AddStructureInput(macro);
        TOutPort* macroOut = s.AddStructureOutput(macro);
        if (previous != nullptr) macroIn->ConnectFrom(previous);
        TOutPort* inside = modtest::Tree::InTerminal(macro, 0)->mppOutPort[0];
        for (int i = 0; i < 100; ++i) {
            TSModul* filter = s.Add(macro, kFilter);
            if (first == nullptr)
                first = filter;
            else
                filter->mppInPort[1]->ConnectFrom(inside);
            inside = filter->mppOutPort[1];
            chain.push_back(filter);
        }
        modtest::Tree::OutTerminal(macro, 0)->mppInPort[0]->ConnectFrom(inside);
        previous = macroOut;
    }
    out->mppInPort[0]->ConnectFrom(previous);
    s.Update();
    std::vector<TSModul*> order = s.Order();
    chain.push_back(out);
    EXPECT_EQ(order, chain);
}

TEST(ProcessingOrder, EachSortStartsAfreshOnTheSameList) {
    // The list keeps its sort's tables between sorts: a loop closed without, then with, then again
    // without a Unit Delay is sorted anew each time, the late input marked anew.
    Structure s;
    TSModul* out = s.Add(MT_AudioOut);
    TSModul* a = s.Add(kFilter);
    TSModul* b = s.Add(kFilter);
    TSModul* delay = s.Add(MT_UnitDelay);
    Structure::Connect(a, 1, b, 1);
    Structure::Connect(b, 1, a, 1);
    Structure::Connect(b, 1, out, 0);
    s.Update();
    EXPECT_EQ(s.Order(), (std::vector<TSModul*>{a, b, out}));
    EXPECT_TRUE(a->mppInPort[1]->IsLateSource());

    // b -> Unit Delay -> a: the delay's main step first, its input step after b.
    Structure::Connect(b, 1, delay, 0);
    Structure::Connect(delay, 0, a, 1);
    s.Update();
    EXPECT_EQ(s.Order(), (std::vector<TSModul*>{delay, a, b, out, nullptr}));
    EXPECT_FALSE(a->mppInPort[1]->IsLateSource());
    EXPECT_FALSE(b->mppInPort[1]->IsLateSource());

    // The loop closed directly again: the delay, read by nothing, leaves the list.
    Structure::Connect(b, 1, a, 1);
    s.Update();
    EXPECT_EQ(s.Order(), (std::vector<TSModul*>{a, b, out}));
    EXPECT_TRUE(a->mppInPort[1]->IsLateSource());
    EXPECT_FALSE(b->mppInPort[1]->IsLateSource());
    EXPECT_FALSE(out->mppInPort[0]->IsLateSource());
}

TEST(ProcessingOrder, AnInputReadsLateExactlyWhenItsSourceRunsAfterIt) {
    // A chain of 120 mixers (nearly a structure's whole room) into Audio Out: mixer i reads mixer
    // i - 1 on its first input and mixer 119 - i on its second. The sort runs them in chain order,
    // so the second input is late in the first half of the chain and in time in the second.
    constexpr int kChain = 120;
    Structure s;
    TSModul* out = s.Add(MT_AudioOut);
    std::vector<TSModul*> chain;
    for (int i = 0; i < kChain; ++i)
        chain.push_back(s.AddGrowing(kMixer, 2));
    for (int i = 0; i < kChain; ++i) {
        if (i > 0)
            Structure::Connect(chain[static_cast<std::size_t>(i - 1)], 0, chain[static_cast<std::size_t>(i)],
                               0);
        Structure::Connect(chain[static_cast<std::size_t>(kChain - 1 - i)], 0,
                           chain[static_cast<std::size_t>(i)], 1);
    }
    Structure::Connect(chain.back(), 0, out, 0);
    s.Update();
    std::vector<TSModul*> expected = chain;
    expected.push_back(out);
    ASSERT_EQ(s.Order(), expected);
    for (int i = 0; i < kChain; ++i) {
        const TSModul* mixer = chain[static_cast<std::size_t>(i)];
        EXPECT_FALSE(mixer->mppInPort[0]->IsLateSource()) << i;
        EXPECT_EQ(mixer->mppInPort[1]->IsLateSource(), kChain - 1 - i > i) << i;
    }
    EXPECT_FALSE(out->mppInPort[0]->IsLateSource());
}

} // namespace
