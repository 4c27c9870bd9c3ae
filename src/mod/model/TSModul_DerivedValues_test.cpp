#include "TSModul.h"

#include "EditTestSupport_test.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "EnvelopeEvents.h"
#include "Envelopes.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>
#include <vector>

namespace {

using edittest::RecordEvent;
using Call = edittest::RecordedEvent;
std::vector<Call>& gCalls = edittest::RecordedEvents();

struct DerivedStructure : edittest::ConsumerStructure {
    // Gives the module `lists` event lists and output values (the info modules' rows do not list
    // their outputs yet) and lets every list feed the consumer through its own routine slot.
    void FeedAll(TSModul* module, int lists) {
        TModuleMem* mem = module->mpMem;
        mem->FreeArrays(ensemble.GetModuleHeap());
        mem->FreeLists();
        mem->mNumLists = lists;
        mem->BuildLists();
        mem->mNumOut = lists;
        Ready(module);
        for (int list = 0; list < lists; ++list)
            ASSERT_TRUE(mem->AddTarget(list, &RecordEvent, consumer->mpMem));
    }
    // The values the consumer received, by voice, in order.
    std::map<int32_t, std::vector<float>> ByVoice() const {
        std::map<int32_t, std::vector<float>> values;
        for (const Call& call : gCalls)
            values[call.voice].push_back(call.value);
        return values;
    }
};

TEST(DerivedValues, ConstantsAndFadersSendTheirValuesWhenTheStructureIsSetUp) {
    DerivedStructure s;
    TSModul* constant = s.Create(MT_Constant);
    TSModul* fader = s.Create(MT_Fader);
    s.FeedAll(constant, 1);
    s.FeedAll(fader, 1);
    // A value whose bits must arrive unchanged: the smallest subnormal.
    const float tiny = std::bit_cast<float>(0x00000001u);
    constant->mpSrcVar->mRangeLow = tiny;
    fader->mpSrcVar->mValue = fader->mpSrcVar->MidiToValue(32);
    const float faderValue = fader->mpSrcVar->GetModuleValue();

    // The step of the processing update that recomputes every derived value.
    s.top->ResendInitialValues();
    const auto byVoice = s.ByVoice();
    ASSERT_EQ(byVoice.size(), 4u);
    for (const auto& [voice, values] : byVoice) {
        ASSERT_EQ(values.size(), 2u) << voice;
        EXPECT_EQ(std::bit_cast<uint32_t>(values[0]), 0x00000001u) << voice;
        EXPECT_EQ(values[1], faderValue) << voice;
    }
    EXPECT_EQ(std::bit_cast<uint32_t>(*constant->mpMem->OutputValue(0)), 0x00000001u);
    // Unchanged, the Fader still sends its value.
    gCalls.clear();
    fader->UpdateDerivedValues();
    EXPECT_EQ(gCalls.size(), 4u);
}

TEST(DerivedValues, VoiceInfoNumbersTheVoices) {
    DerivedStructure s;
    s.top->mpInstr->SetVoiceNumbers(-1, 3, 2); // unison: at most 3, at least 2
    TSModul* info = s.Create(456);
    ASSERT_EQ(info->mpMem->mNumVoices, 4);
    s.FeedAll(info, 4);
    info->UpdateDerivedValues();
    const auto byVoice = s.ByVoice();
    ASSERT_EQ(byVoice.size(), 4u);
    for (const auto& [voice, values] : byVoice) {
        // Slot 0 numbers the voice, then "Vcs", "Min" and "Max".
        EXPECT_EQ(values, (std::vector<float>{static_cast<float>(voice + 1), 4.0f, 2.0f, 3.0f})) << voice;
    }
    EXPECT_EQ(*info->mpMem->OutputValue(0, 2), 3.0f);
}

TEST(DerivedValues, TheSnapshotModuleSendsItsInstrumentsMorphState) {
    DerivedStructure s;
    TInstr& instrument = *s.top->mpInstr;
    instrument.mMorphTime = 2.5f;
    instrument.mRandomAmount = 0.3f;
    instrument.mCurrentSnapshotSlot = 6;
    instrument.mMorphEndA = (2 << 8) | 9; // bank 2, slot 9
    instrument.mMorphEndB = -1;
    TSModul* snapshot = s.Create(461);
    s.FeedAll(snapshot, 11);
    snapshot->UpdateDerivedValues();
    const float* out = snapshot->mpMem->OutputValue(0);
    ASSERT_NE(out, nullptr);
    const TModuleMem& mem = *snapshot->mpMem;
    auto slot = [&mem](int k) { return *const_cast<TModuleMem&>(mem).OutputValue(k); };
    EXPECT_EQ(slot(0), 7.0f);
    EXPECT_EQ(slot(4), 10.0f) << "the low byte of end A, plus one";
    EXPECT_EQ(slot(5), 0.0f) << "end B is not set and not sent";
    EXPECT_EQ(slot(8), 2500.0f);
    EXPECT_EQ(slot(10), 30.0f);
}

TEST(DerivedValues, InstrumentSettingsReachTheirModules) {
    DerivedStructure s;
    TInstr& instrument = *s.top->mpInstr;
    instrument.SetReceiveChannel(3);
    instrument.SetSendChannel(12);
    instrument.mNoteRangeLow = 24;
    instrument.mNoteRangeHigh = 96;
    TSModul* channel = s.Create(460);
    TSModul* range = s.Create(459);
    s.FeedAll(channel, 2);
    s.FeedAll(range, 2);
    channel->UpdateDerivedValues();
    range->UpdateDerivedValues();
    EXPECT_EQ(*channel->mpMem->OutputValue(0), 3.0f);
    EXPECT_EQ(*channel->mpMem->OutputValue(1), 12.0f);
    EXPECT_EQ(*range->mpMem->OutputValue(0), 96.0f);
    EXPECT_EQ(*range->mpMem->OutputValue(1), 24.0f);
}

} // namespace

namespace {

// A Fader holding an ADSR's gate open: the processing update of a later structure edit sends the
// Fader's value again, which neither restarts nor releases the envelope.
TEST(DerivedValues, TheUpdateLeavesAFaderGatedEnvelopeInItsStage) {
    edittest::EditStructure s;
    TSModul* instrument = s.Create(MT_Instrument);
    instrument->mpInstr->mVoices = 4;
    TSModul* fader = s.Create(instrument, MT_Fader);
    TSModul* adsr = s.Create(instrument, 272);
    TSModul* combiner = s.Create(instrument, 442);
    TSModul* out = s.Create(instrument, MT_AudioOut);
    // The envelope is heard (through a voice combiner) and the Fader's output is wired to its
    // gate, through the edit commands and the processing update that follows them.
    s.Wire(adsr, 0, combiner, 0);
    s.Wire(combiner, 0, out, 0);
    s.Wire(fader, 0, adsr, 0);
    ASSERT_FALSE(adsr->IsInactive());
    ASSERT_FALSE(fader->IsInactive());
    ASSERT_GE(adsr->mpMem->mNumVoices, 2);
    const auto stage = [&](int voice) {
        int32_t value = 0;
        std::memcpy(&value, adsr->mpMem->OutputValue(9, voice), sizeof value);
        return value;
    };
    fader->SetControlStep(127, false, false); // the panel opens the gate
    for (int v = 0; v < adsr->mpMem->mNumVoices; ++v)
        ASSERT_EQ(stage(v), kStageAttack) << v;
    // The audio has moved every voice on to the decay.
    for (int v = 0; v < adsr->mpMem->mNumVoices; ++v) {
        const int32_t decay = kStageDecay;
        std::memcpy(adsr->mpMem->OutputValue(9, v), &decay, sizeof decay);
    }
    s.top->ResendInitialValues(); // the step of the processing update
    for (int v = 0; v < adsr->mpMem->mNumVoices; ++v)
        EXPECT_EQ(stage(v), kStageDecay) << v;
    EXPECT_EQ(s.ensemble.GetMorphSuspend(), 0);
    // Outside the update the gate acts as before.
    fader->SetControlStep(0, false, false);
    for (int v = 0; v < adsr->mpMem->mNumVoices; ++v)
        EXPECT_EQ(stage(v), kStageRelease) << v;
}

} // namespace
