// The sample links that the sample family's routines read from the module record follow the module
// through the program's edits: a sampler deleted and put back by undo finds its samples again,
// gates that come while the samples change wait out the load, and the Scope's requests reach its
// module's panels.
#include "ModuleCommands.h"
#include "GrainCloud.h"
#include "SampleModuleSuite_test.h"
#include "SamplerVoices.h"
#include "ScopeCapture.h"
#include "UndoManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace samplerecordcopies {

using S = SamplerState;

class SampleRecordCopies : public samplemodules::SampleModuleSuite {
protected:
    TAudioFileMapEntry* AddRamp(TSModul* module, const char* file) {
        auto ramp = [](int32_t f, int32_t) { return 0.0001f * static_cast<float>(f); };
        return AddSample(module, file, 2000, 1, 44100, 0, 127, 60, ramp);
    }
    // A note of the module's type: the pitch, then its trigger or gate.
    void Note(TSModul* module, std::int32_t trigger) {
        Event(module, kPitchId, 60.0f);
        Event(module, trigger, 1.0f);
    }
    UndoManager& History() { return ensemble.GetUndoManager(); }
};

struct SamplerCase {
    const char* what;
    int type;
    std::int32_t trigger;
};

const SamplerCase kSamplers[] = {
    {"Sampler", MT_Sampler, kSamplerTrigId},
    {"Sampler FM", MT_SamplerFM, kSamplerFmTrigId},
    {"Sampler Loop", MT_SamplerLoop, kSamplerLoopGateId},
};

// Deleted by the delete command and put back by undo, the sampler gets a new memory; a note on it
// takes the entry of the module's map and reports it to the module.
TEST_F(SampleRecordCopies, ASamplerPutBackByUndoPlaysTheSamplesOfItsMap) {
    for (const SamplerCase& c : kSamplers) {
        SCOPED_TRACE(c.what);
        TSModul* sampler = Sampler(c.type);
        TAudioFileMapEntry* entry = AddRamp(sampler, (std::string(c.what) + ".wav").c_str());
        ASSERT_NE(entry, nullptr);
        Note(sampler, c.trigger);
        EXPECT_EQ(sampler->mpSampleEntry.load(), entry);
        EXPECT_EQ(IntCell(sampler, S::mNumFrames), 2000);

        History().Execute(std::make_unique<ModulDeleteCommand>(sampler));
        ASSERT_EQ(synth->IndexOfChild(sampler), -1);
        History().Undo();
        ASSERT_GE(synth->IndexOfChild(sampler), 0);
        ASSERT_NE(sampler->mpMem, nullptr);
        if (sampler->mpMem->mpOut == nullptr && sampler->mpMem->mppOut == nullptr)
            sampler->mpMem->SetVoiceLayout(ensemble.GetModuleHeap());
        sampler->mpSampleEntry = nullptr;
        Note(sampler, c.trigger);
        EXPECT_EQ(sampler->mpSampleEntry.load(), entry);
        EXPECT_EQ(IntCell(sampler, S::mNumFrames), 2000);
        EXPECT_NE(sampler->TakePanelRefresh() & TSModul::kSampleEntryChanged, 0);
    }
}

// A Grain Cloud takes its gates only while it has a sample map: deleted and put back by undo, its
// new memory reads the module's map again.
TEST_F(SampleRecordCopies, AGrainCloudPutBackByUndoTakesItsGates) {
    using C = GrainCloudState;
    TSModul* cloud = Sampler(MT_GrainCloud);
    ASSERT_NE(cloud->mpSampleMap, nullptr);
    History().Execute(std::make_unique<ModulDeleteCommand>(cloud));
    History().Undo();
    ASSERT_GE(synth->IndexOfChild(cloud), 0);
    ASSERT_NE(cloud->mpMem, nullptr);
    if (cloud->mpMem->mpOut == nullptr && cloud->mpMem->mppOut == nullptr)
        cloud->mpMem->SetVoiceLayout(ensemble.GetModuleHeap());
    Event(cloud, kGrainCloudGateId, -1.0f);
    EXPECT_EQ(IntCell(cloud, C::mSuppress), 1);
    Event(cloud, kGrainCloudGateId, 0.0f);
    EXPECT_EQ(IntCell(cloud, C::mSuppress), 0);
}

// From SuspendForSampleLoad to EndSampleLoad the sampler's gates are let go by, though the map
// already holds the new sample (and the voice is bound to it); after the load the next gate plays
// it.
TEST_F(SampleRecordCopies, GatesWaitOutASampleLoad) {
    for (const SamplerCase& c : kSamplers) {
        SCOPED_TRACE(c.what);
        TSModul* sampler = Sampler(c.type);
        sampler->SuspendForSampleLoad();
        TAudioFileMapEntry* entry = AddRamp(sampler, (std::string(c.what) + ".wav").c_str());
        ASSERT_NE(entry, nullptr);
        Note(sampler, c.trigger);
        EXPECT_EQ(Cell(sampler, S::mGate), 0.0f);
        sampler->EndSampleLoad();

        sampler->mpSampleEntry = nullptr;
        Note(sampler, c.trigger);
        EXPECT_EQ(Cell(sampler, S::mGate), 1.0f);
        EXPECT_EQ(sampler->mpSampleEntry.load(), entry);
        EXPECT_EQ(IntCell(sampler, S::mNumFrames), 2000);
    }
}

// A new time position asks the module's panels for a redraw of the trace; while a redraw the panel
// asked for is pending (the module's setter), a trigger is ignored, afterwards it starts a trace.
TEST_F(SampleRecordCopies, ScopeTriggersAskTheModuleForRedrawsUnlessOneIsPending) {
    TSModul* scope = Make(ensemble.mpTopModule, MT_Scope);
    ASSERT_NE(scope->mpMem, nullptr);
    if (scope->mpMem->mpOut == nullptr) scope->mpMem->SetVoiceLayout(ensemble.GetModuleHeap());
    ASSERT_NE(scope->mpMem->mpOut, nullptr);
    scope->TakePanelRefresh();

    Event(scope, kScopeTimePosId, 0.0f);
    EXPECT_EQ(scope->TakePanelRefresh() & kScopeRedrawCode, kScopeRedrawCode);

    SetInt(scope->mpMem->mpOut[SampleReadState::mCapture], SampleReadState::kNone);
    SetInt(scope->mpMem->mpOut[SampleReadState::mTraceEnd], 5);
    scope->SetTraceRedrawPending(true);
    Event(scope, kScopeTrigId, 1.0f);
    EXPECT_EQ(scope->TakePanelRefresh(), 0);
    EXPECT_EQ(IntCell(scope, SampleReadState::mTraceEnd), 5);

    scope->SetTraceRedrawPending(false);
    Event(scope, kScopeTrigId, 1.0f);
    EXPECT_EQ(IntCell(scope, SampleReadState::mTraceEnd), SampleReadState::kNone);
    EXPECT_EQ(IntCell(scope, SampleReadState::mPrevTraceEnd), 5);
}

} // namespace samplerecordcopies
