/*
 * Checks the port slots and voice memory sizes that the definitions of three module types work out
 * from the kinds on their ports or from Limited Speed. Each test creates a module in an edit
 * structure, sets the kind or the speed by hand, calls the port callbacks, and then compares the
 * slots and the counts that SetMemorySizes fills in. The state has to be set before the callbacks,
 * because the expected slots depend on it. Two of the tests also check which audio routine is
 * picked.
 */
#include "DelayDefinitions.h"

#include "EditTestSupport_test.h"
#include "ModuleDefinitionRegistry.h"
#include "ModuleRoutineTable.h"
#include "MonoModifierRoutines.h"
#include "PortKind.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

// The voice memory sizes and the input slots of a Single Delay by the module's signal kind and the
// kind of "Dly".
TEST(DelayDefinitions, SingleDelaySizesFollowTheKindsOfModuleAndTime) {
    // The slot of an event port is its event id (60, 61), that of an audio input its input index.
    // "In" of an audio module holds index 0, so an audio "Dly" there gets 1; in an event module
    // "In" needs no index and "Dly" gets 0.
    const struct Case {
        int32_t signal;
        PortKind timeKind;
        int inputs, outputs;
        int timeSlot, inSlot, outSlot;
    } cases[] = {
        {TSModul::kSignalAudio, PK_MonoEvent, 1, 13, 60, 0, 4},
        {TSModul::kSignalAudio, PK_MonoAudio, 2, 13, 1, 0, 4},
        {TSModul::kSignalEvent, PK_MonoEvent, 0, 20, 60, 61, 0},
        {TSModul::kSignalEvent, PK_PolyAudio, 1, 20, 0, 61, 0},
    };
    for (const Case& c : cases) {
        edittest::EditStructure s;
        TSModul* delay = s.Create(MT_SingleDelay);
        ASSERT_NE(delay->mpMem, nullptr);
        const ModuleDefinition& def = *delay->GetDefinition();
        EXPECT_TRUE(def.HasVariableSignalKind());
        delay->mSignalKind = c.signal;
        def.UpdatePortStates(*delay, c.signal == TSModul::kSignalAudio);
        delay->mppInPort[0]->mKind = c.timeKind; // "Dly" takes the kind of its own connection
        def.OnInPortChanged(*delay, 0);
        def.OnInPortChanged(*delay, 1);
        def.OnOutPortChanged(*delay, 0);
        EXPECT_EQ(delay->mppInPort[0]->mSlot, c.timeSlot) << c.signal << "/" << c.timeKind;
        EXPECT_EQ(delay->mppInPort[1]->mSlot, c.inSlot) << c.signal << "/" << c.timeKind;
        EXPECT_EQ(delay->mppOutPort[0]->mSlot, c.outSlot) << c.signal << "/" << c.timeKind;
        def.SetMemorySizes(*delay->mpMem);
        EXPECT_EQ(delay->mpMem->mNumInputs, c.inputs) << c.signal << "/" << c.timeKind;
        EXPECT_EQ(delay->mpMem->mNumOut, c.outputs) << c.signal << "/" << c.timeKind;
        EXPECT_FALSE(def.InputCountChanged(*delay));
        EXPECT_FALSE(def.EventOutputsChanged(*delay));
        // Another kind of "Dly" calls for another memory.
        delay->mppInPort[0]->mKind = IsEventKind(c.timeKind) ? PK_MonoAudio : PK_MonoEvent;
        // In the first case the memory has one input and an audio "Dly" needs two; in the last it
        // has one and an event "Dly" needs none.
        EXPECT_TRUE(def.InputCountChanged(*delay)) << c.signal << "/" << c.timeKind;
        // Every kind of signal and of "Dly" has its line routine.
        EXPECT_NE(PickTypeAudio(*delay, 1), nullptr) << c.signal << "/" << c.timeKind;
    }
}

TEST(DelayDefinitions, DiffuserDelaySizes) {
    edittest::EditStructure s;
    TSModul* delay = s.Create(MT_DiffuserDelay);
    ASSERT_NE(delay->mpMem, nullptr);
    const ModuleDefinition& def = *delay->GetDefinition();
    const int expectedIds[] = {60, 62, 0};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(def.GetInPortEventId(i), expectedIds[i]) << i;
    for (const auto& [kind, inputs, timeSlot] :
         {std::tuple{PK_MonoEvent, 1, 60}, std::tuple{PK_MonoAudio, 2, 1}}) {
        // The same module serves both passes, so the second also checks that "Dly" moves from
        // event id 60 to input 1 while the other two slots stay.
        delay->mppInPort[0]->mKind = kind;
        for (int i = 0; i < 3; ++i)
            def.OnInPortChanged(*delay, i);
        EXPECT_EQ(delay->mppInPort[0]->mSlot, timeSlot);
        EXPECT_EQ(delay->mppInPort[1]->mSlot, 62);
        EXPECT_EQ(delay->mppInPort[2]->mSlot, 0);
        def.SetMemorySizes(*delay->mpMem);
        EXPECT_EQ(delay->mpMem->mNumInputs, inputs);
        EXPECT_EQ(delay->mpMem->mNumOut, 14);
    }
}

// Limited Speed gives the iteration its audio routine (in either voice form), 6 output values and the other
// slot of "In".
TEST(DelayDefinitions, IterationFollowsLimitedSpeed) {
    for (bool limited : {false, true}) {
        edittest::EditStructure s;
        TSModul* iteration = s.Create(MT_Iteration);
        ASSERT_NE(iteration->mpMem, nullptr);
        const ModuleDefinition& def = *iteration->GetDefinition();
        iteration->SetLimSpeed(limited);
        ASSERT_EQ(iteration->GetLimSpeed(), limited);
        def.OnInPortChanged(*iteration, 0);
        EXPECT_EQ(iteration->mppInPort[0]->mSlot, limited ? 375 : 362);
        // SetMemorySizes is given no module, so this separate record has to point at it.
        TModuleMem mem{};
        mem.mpModule = iteration;
        def.SetMemorySizes(mem);
        EXPECT_EQ(mem.mNumOut, limited ? 6 : 1);
        // The second argument decides the form: 1 gives the mono routine, 4 the poly one.
        EXPECT_EQ(PickTypeAudio(*iteration, 1), limited ? &MonoIteration : nullptr);
        EXPECT_EQ(PickTypeAudio(*iteration, 4), limited ? &PolyIteration : nullptr);
        EXPECT_FALSE(def.HasVariableSignalKind());
    }
}

} // namespace
