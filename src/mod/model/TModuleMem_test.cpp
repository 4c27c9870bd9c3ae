/*
 * Exercises the voice memory of modules: how its arrays are laid out, how inputs are pointed at
 * them, how events are sent and how a memory is rebuilt. Tests that check wiring build a
 * Structure, connect ports and call Update, since the input pointers and the processing order are
 * read only after it. Event tests register Record or RecordOther as routines; both append to one
 * vector that lives as long as the program, so it is cleared before each counted send. The rebuild
 * tests switch processing.running to choose between a change in place and a handover at the next
 * Update.
 */
#include "TModuleMem.h"

#include "PendingMemoryRelease.h"
#include "ProcessingTestSupport_test.h"
#include "TInPort.h"
#include "TOutPort.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using proctest::Structure;

namespace {

constexpr int kSawtooth = 170;
constexpr int kFilter = 300;
constexpr int kNoise = 204;

// Records every call of a routine.
struct Call {
    TModuleMem* target;
    int voice;
    float value;
};
// The vector is a function-local static, so entries from an earlier send stay in it until a test
// clears them.
std::vector<Call>& Calls() {
    static std::vector<Call> calls;
    return calls;
}
void Record(TModuleMem* target, std::int32_t voice, float value) {
    Calls().push_back({target, voice, value});
}
// Stores the negated value. As a second routine it lets the list test register one target twice,
// because AddTarget compares the pair of routine and target.
void RecordOther(TModuleMem* target, std::int32_t voice, float value) {
    Calls().push_back({target, voice, -value});
}

bool Aligned16(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) % 16 == 0;
}

TEST(VoiceMemory, ConstantAdderAudioOutResolvesToAudioAndLaysOutItsMemory) {
    Structure s;
    TSModul* constant = s.Add(MT_Constant);
    TSModul* adder = s.AddGrowing(MT_Adder, 2);
    TSModul* out = s.Add(MT_AudioOut);
    Structure::Connect(constant, 0, adder, 0);
    Structure::Connect(adder, 0, out, 0);
    ASSERT_EQ(s.Update(), 1);

    EXPECT_EQ(constant->mSignalKind, TSModul::kSignalOpen); // no variable kind
    EXPECT_EQ(adder->mSignalKind, TSModul::kSignalAudio);   // fed by an audio source
    EXPECT_EQ(adder->mppInPort[0]->mKind, PK_PolyAudio);
    EXPECT_EQ(adder->mppInPort[0]->mSlot, 0);
    EXPECT_EQ(adder->mppInPort[1]->mSlot, 1);
    EXPECT_EQ(adder->mppOutPort[0]->mKind, PK_PolyAudio);

    // One voice needs no groups, so each output is a single float and no scratch is laid out.
    EXPECT_EQ(
        adder->mpMem->DescribeLayout(),
        "voices 1, groups 0, inputs 2, outputs 1 x 1 floats, lists 1, scratch 0 floats, 16-byte aligned");
    EXPECT_EQ(
        out->mpMem->DescribeLayout(),
        "voices 1, groups 0, inputs 16, outputs 49 x 1 floats, lists 0, scratch 0 floats, 16-byte aligned");
    // The adder reads the constant's value; the output reads the adder's; the rest reads zeros.
    EXPECT_EQ(adder->mpMem->mppInputs[0], constant->mpMem->OutputValue(0));
    // An unconnected input points at the shared ZeroBuffer and is not left null, so it can be read
    // like a connected one.
    EXPECT_EQ(adder->mpMem->mppInputs[1], ZeroBuffer);
    EXPECT_EQ(out->mpMem->mppInputs[0], adder->mpMem->OutputValue(0));
    EXPECT_EQ(out->mpMem->mppInputs[1], ZeroBuffer);
    EXPECT_EQ(s.Order(), (std::vector<TSModul*>{constant, adder, out}));
}

TEST(VoiceMemory, FiveVoicesGiveTwoGroupsOfPaddedAlignedArrays) {
    Structure s(5);
    TSModul* osc = s.Add(kSawtooth);
    TSModul* filter = s.Add(kFilter);
    TSModul* out = s.Add(MT_AudioOut);
    Structure::Connect(osc, 0, filter, 1);
    Structure::Connect(filter, 1, out, 0);
    filter->SetAlwaysActive(1);
    s.Update();

    // Voices are padded to whole groups of four: 5 voices need 2 groups, which makes 2 x 4 = 8
    // floats for each output. The scratch area covers one group, hence 4 floats.
    EXPECT_EQ(
        osc->mpMem->DescribeLayout(),
        "voices 5, groups 2, inputs 1, outputs 4 x 8 floats, lists 0, scratch 4 floats, 16-byte aligned");
    EXPECT_EQ(
        filter->mpMem->DescribeLayout(),
        "voices 5, groups 2, inputs 1, outputs 3 x 8 floats, lists 0, scratch 4 floats, 16-byte aligned");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Aligned16(filter->mpMem->mppOut[i])) << i;
    // The difference is counted in floats. A step of 8 floats is 32 bytes, so when the first array
    // is 16-byte aligned the following ones are too.
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(filter->mpMem->mppOut[i] - filter->mpMem->mppOut[i - 1], 8) << i;
    EXPECT_TRUE(Aligned16(filter->mpMem->mpScratch));
    // The filter reads the oscillator's per-voice array of "Out" (array 2).
    EXPECT_EQ(filter->mpMem->mppInputs[0], osc->mpMem->mppOut[2]);
    // A polyphonic signal into the one-voice output is refused: it reads zeros.
    EXPECT_TRUE((out->mppInPort[0]->mFlags & TInPort::kInvalidPoly) != 0);
    EXPECT_EQ(out->mpMem->mppInputs[0], ZeroBuffer);
    EXPECT_EQ(s.Order(), (std::vector<TSModul*>{osc, filter, out}));
    // The rate factor is replicated for the four voices of a group.
    for (int i = 0; i < kVoiceGroupSize; ++i)
        EXPECT_EQ(filter->mpMem->mpScratch[i], filter->mpMem->mRateFactor);
}

TEST(VoiceMemory, OneVoiceHasPlainValuesAndNoScratch) {
    Structure s;
    TSModul* osc = s.Add(kSawtooth);
    s.Add(MT_AudioOut)->mppInPort[0]->ConnectFrom(osc->mppOutPort[0]);
    s.Update();
    // With one voice the values sit in the flat mpOut array, and the per-voice pointers and the
    // scratch stay null. OutputValue hides the difference between the two layouts.
    EXPECT_EQ(osc->mpMem->mNumGroups, 0);
    EXPECT_EQ(osc->mpMem->mpScratch, nullptr);
    EXPECT_EQ(osc->mpMem->mppOut, nullptr);
    // This has to be an ASSERT, because the next line reads through the output array.
    ASSERT_NE(osc->mpMem->mpOut, nullptr);
    EXPECT_EQ(*osc->mpMem->OutputValue(3), 0.0f);
}

TEST(VoiceMemory, MonoOnlyTypesKeepOneVoice) {
    Structure s(8);
    TSModul* out = s.Add(MT_AudioOut);
    TSModul* constant = s.Add(MT_Constant);
    TSModul* osc = s.Add(kSawtooth);
    // No Update has run here, so the voice counts are already fixed when the modules are added.
    EXPECT_EQ(out->mpMem->mNumVoices, 1);
    EXPECT_EQ(constant->mpMem->mNumVoices, 1);
    EXPECT_EQ(osc->mpMem->mNumVoices, 8);
}

TEST(VoiceMemory, NoiseGeneratorsStartFromTheirSeed) {
    // A state left at zero would make the noise stick: a new memory and a reset both seed it.
    Structure s(4);
    TSModul* noise = s.Add(kNoise);
    EXPECT_EQ(noise->mpMem->mRandomState, kRandomStart);
    s.Add(MT_AudioOut)->mppInPort[0]->ConnectFrom(noise->mppOutPort[0]);
    noise->SetAlwaysActive(1);
    s.Update();
    // Zero is written first so that the check below can only pass if the reset stores the seed
    // again.
    noise->mpMem->mRandomState = 0;
    noise->InitRuntimeState();
    EXPECT_EQ(noise->mpMem->mRandomState, 0xAFAA5505u);
}

TEST(VoiceMemory, ConnectionListsGrowTogetherAndKeepTheirOrder) {
    Structure s;
    TSModul* m = s.Add(62); // Start/Stop: two lists
    TModuleMem* mem = m->mpMem;
    ASSERT_EQ(mem->mNumLists, 2);
    ASSERT_EQ(mem->mListCapacity, kInitialListCapacity);
    // The lists hold plain pointers to these elements, so the vector gets its full size at once
    // and must not grow afterwards.
    std::vector<TModuleMem> targets(41);
    EXPECT_TRUE(mem->AddTarget(1, &Record, &targets[0]));
    EXPECT_FALSE(mem->AddTarget(1, &Record, &targets[0])); // the same pair once
    EXPECT_TRUE(mem->AddTarget(1, &RecordOther, &targets[0]));
    // The module has two lists, so index 2 is one past the last and is refused. A null routine is
    // refused as well.
    EXPECT_FALSE(mem->AddTarget(2, &Record, &targets[0]));
    EXPECT_FALSE(mem->AddTarget(0, nullptr, &targets[0]));
    // Two entries for targets[0] and 38 more for targets[1] to targets[38] make 40, which just
    // fills the capacity.
    for (int i = 1; i < 39; ++i)
        EXPECT_TRUE(mem->AddTarget(1, &Record, &targets[i]));
    EXPECT_EQ(mem->mpListLengths[1], 40);
    EXPECT_EQ(mem->mListCapacity, 40);
    EXPECT_TRUE(mem->AddTarget(1, &Record, &targets[39])); // the 41st entry
    // The capacity is one number shared by the lists, so an overflow of list 1 raises it from 40
    // to 50 for list 0 too.
    EXPECT_EQ(mem->mListCapacity, 50);
    EXPECT_TRUE(mem->AddTarget(0, &Record, &targets[40]));
    EXPECT_EQ(mem->mpListLengths[1], 41);
    EXPECT_EQ(mem->mpppTargets[1][40], &targets[39]);
    EXPECT_EQ(mem->mppRoutines[1][1], &RecordOther);

    // Removal keeps the order of the others.
    EXPECT_EQ(mem->RemoveTarget(1, &targets[0]), 2);
    EXPECT_EQ(mem->mpListLengths[1], 39);
    EXPECT_EQ(mem->mpppTargets[1][0], &targets[1]);
    EXPECT_EQ(mem->mpppTargets[1][38], &targets[39]);
}

TEST(VoiceMemory, CopyOutputsAcrossLayouts) {
    Structure s(4);
    THeap& heap = s.ensemble.GetModuleHeap();
    TSModul* filter = s.Add(kFilter);
    TModuleMem* mono = filter->mpMem;
    // The voice count must be set before SetVoiceLayout, which lays out the arrays for it.
    mono->mNumVoices = 1;
    mono->SetVoiceLayout(heap);
    *mono->OutputValue(1) = 7.0f;

    TModuleMem* poly = filter->CreateVoiceMemory();
    poly->mNumVoices = 3;
    poly->SetVoiceLayout(heap);
    // Set after poly was laid out, so the 0.5 found in poly's scratch below must have come with
    // the copy.
    mono->mRateFactor = 0.5f;
    mono->CopyOutputs(*poly); // mono to polyphonic: voice 0
    EXPECT_EQ(*poly->OutputValue(1, 0), 7.0f);
    EXPECT_EQ(*poly->OutputValue(1, 1), 0.0f);
    EXPECT_EQ(mono->mNumGroups, 1);
    // The last of the four lanes is checked, which shows that the factor was replicated over the
    // group.
    EXPECT_EQ(poly->mpScratch[3], 0.5f);

    *poly->OutputValue(2, 0) = 3.0f;
    poly->mpModule = nullptr; // a memory of no module copies like any other
    TModuleMem* back = filter->CreateVoiceMemory();
    back->mNumVoices = 1;
    back->SetVoiceLayout(heap);
    poly->CopyOutputs(*back); // polyphonic to mono: voice 0
    EXPECT_EQ(*back->OutputValue(2), 3.0f);
    // These two memories were never installed in the filter, so the test destroys them itself,
    // with the heap that laid them out.
    TModuleMem::Destroy(poly, heap);
    TModuleMem::Destroy(back, heap);

    // A Selector keeps no output values.
    Structure t(4);
    TSModul* selector = t.Add(154);
    TModuleMem* selectorMem = selector->mpMem;
    // One output is set by hand on both memories, so that there is a value which the copy could
    // carry over.
    selectorMem->mNumOut = 1;
    selectorMem->mNumVoices = 1;
    selectorMem->SetVoiceLayout(t.ensemble.GetModuleHeap());
    *selectorMem->OutputValue(0) = 9.0f;
    TModuleMem* next = selector->CreateVoiceMemory();
    next->mNumOut = 1;
    next->mNumVoices = 2;
    next->SetVoiceLayout(t.ensemble.GetModuleHeap());
    selectorMem->CopyOutputs(*next);
    // The 9.0 written to the old memory must not appear; the new one keeps its zero.
    EXPECT_EQ(*next->OutputValue(0, 0), 0.0f);
    TModuleMem::Destroy(next, t.ensemble.GetModuleHeap());
}

TEST(VoiceMemory, MonoSourceReachesEveryVoiceOfEveryTarget) {
    Structure s(8);
    TSModul* source = s.Add(62);
    // The layout is made by hand because this test never calls Update.
    source->mpMem->SetVoiceLayout(s.ensemble.GetModuleHeap());
    std::vector<TSModul*> targets;
    for (int i = 0; i < 3; ++i) {
        targets.push_back(s.Add(kSawtooth));
        // The inactive flag is cleared by hand for the same reason; sends skip a target that has
        // it set.
        targets.back()->mFlags0 &= static_cast<uint8_t>(~TSModul::kF0Inactive);
        source->mpMem->AddTarget(0, &Record, targets.back()->mpMem);
    }
    Calls().clear();
    source->mpMem->SetOutputAndSend(0, 0.25f, 0);
    // 3 targets x 8 voices = 24 calls. The voices run inside the targets: entries 0 to 7 belong to
    // the first target, and entry 8 starts the second.
    EXPECT_EQ(Calls().size(), 24u);
    EXPECT_EQ(*source->mpMem->OutputValue(0), 0.25f);
    EXPECT_EQ(Calls()[7].voice, 7);
    EXPECT_EQ(Calls()[8].target, targets[1]->mpMem);

    // An inactive target receives nothing; the others still do.
    targets[1]->mFlags0 |= TSModul::kF0Inactive;
    Calls().clear();
    source->mpMem->SendToAllVoices(0, 1.0f);
    // Two active targets x 8 voices.
    EXPECT_EQ(Calls().size(), 16u);

    // A polyphonic sender serving voice 3 calls each target once, for voice 3.
    TSModul* poly = s.Add(52); // Gate
    poly->mpMem->SetVoiceLayout(s.ensemble.GetModuleHeap());
    poly->mpMem->AddTarget(0, &Record, targets[0]->mpMem);
    Calls().clear();
    poly->mpMem->SendFromVoice(0, 0, 3, 0.5f);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].voice, 3);
    EXPECT_EQ(*poly->mpMem->OutputValue(0, 3), 0.5f);
}

TEST(VoiceMemory, VoiceCountChangeWithAudioStoppedRebuildsInPlace) {
    Structure s(4);
    TSModul* osc = s.Add(kSawtooth);
    TSModul* out = s.Add(MT_AudioOut);
    Structure::Connect(osc, 0, out, 0);
    osc->SetAlwaysActive(1);
    s.Update();
    TModuleMem* mem = osc->mpMem;
    ASSERT_EQ(mem->mNumGroups, 1);

    // The instrument's voice count changes: its modules are recreated.
    s.top->mpInstr->mVoices = 6;
    s.top->RecreateVoiceMemoryInTree(6, s.top->mpInstr);
    // The record keeps its address and only its arrays are dropped, so pointers to the record stay
    // valid.
    EXPECT_EQ(osc->mpMem, mem);
    EXPECT_TRUE(osc->IsInactive());       // laid out again by the next update
    EXPECT_EQ(out->mpMem->mNumVoices, 1); // forced mono: unchanged
    EXPECT_EQ(mem->mppOut, nullptr);
    // The module leaves the process list while it has no arrays; the next Update lays them out and
    // puts it back.
    EXPECT_EQ(s.processing.list.FindProcessIndex(osc, false), -1);
    s.Update();
    EXPECT_FALSE(osc->IsInactive());
    EXPECT_EQ(mem->mNumVoices, 6);
    EXPECT_EQ(
        mem->DescribeLayout(),
        "voices 6, groups 2, inputs 1, outputs 4 x 8 floats, lists 0, scratch 4 floats, 16-byte aligned");
    EXPECT_GE(s.processing.list.FindProcessIndex(osc, false), 0);

    // The same count again changes nothing.
    osc->RecreateVoiceMemory(6);
    EXPECT_FALSE(osc->IsInactive());
}

TEST(VoiceMemory, RebuildWhileAudioRunsIsHandedOverAndReleasedAfterwards) {
    Structure s(4);
    TSModul* osc = s.Add(kSawtooth);
    TSModul* filter = s.Add(kFilter);
    Structure::Connect(osc, 0, filter, 1);
    filter->SetAlwaysActive(1);
    s.Update();
    TModuleMem* mem = osc->mpMem;
    float* oldOut = mem->mppOut[2];
    oldOut[1] = 0.75f;
    s.processing.running = true;

    // The count covers all live records, so the test compares with this starting value and not
    // with zero.
    const int records = PendingMemoryRelease::LiveCount();
    osc->RecreateVoiceMemory(8);
    // Nothing changes under the audio thread: same record, same arrays, same voices.
    EXPECT_EQ(osc->mpMem, mem);
    EXPECT_EQ(mem->mNumVoices, 4);
    EXPECT_EQ(mem->mppOut[2], oldOut);
    EXPECT_EQ(PendingMemoryRelease::LiveCount(), records + 1);
    ASSERT_NE(osc->mpPendingMemory, nullptr);

    // The update hands it over between blocks; the old arrays wait in the deferred-release list.
    s.Update();
    EXPECT_EQ(osc->mpMem, mem);
    EXPECT_EQ(mem->mNumVoices, 8);
    // The old arrays are still allocated at this point, so the new ones cannot have the same
    // address.
    EXPECT_NE(mem->mppOut[2], oldOut);
    EXPECT_EQ(mem->mppOut[2][1], 0.75f); // values carried over
    // The consumer's input pointer has to follow the move, or the filter would go on reading the
    // old array.
    EXPECT_EQ(filter->mpMem->mppInputs[0], mem->mppOut[2]);
    EXPECT_EQ(osc->mpPendingMemory, nullptr);
    // The release record outlives the handover and is now counted by the ensemble, until
    // ReleasePendingObjects frees it.
    EXPECT_EQ(PendingMemoryRelease::LiveCount(), records + 1);
    EXPECT_EQ(s.ensemble.CountPendingObjects(TPendingRelease::Kind::VoiceMemory), 1u);
    s.ensemble.ReleasePendingObjects();
    EXPECT_EQ(PendingMemoryRelease::LiveCount(), records);
}

TEST(VoiceMemory, ARebuildNotYetHandedOverIsReplacedByTheNextOne) {
    Structure s(4);
    TSModul* osc = s.Add(kSawtooth);
    osc->SetAlwaysActive(1);
    s.Update();
    s.processing.running = true;
    osc->RecreateVoiceMemory(6);
    PendingMemoryRelease* first = osc->mpPendingMemory;
    osc->RecreateVoiceMemory(2);
    EXPECT_NE(osc->mpPendingMemory, first);
    // The replaced record is still alive and is only cut off from its module, so its six voices
    // are never handed over.
    EXPECT_EQ(first->GetModule(), nullptr);
    s.Update();
    EXPECT_EQ(osc->mpMem->mNumVoices, 2);
}

} // namespace
