#include "MixerDefinitions.h"

#include "AudioRoutineChooser.h"
#include "EventRoutineChoice.h"
#include "GrowingInputEvents.h"
#include "ModuleDefinitionRegistry.h"
#include "NInputAudioRoutines.h"
#include "ProcessingTestSupport_test.h"
#include "TInOut.h"
#include "TMessageText.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using proctest::Structure;

TEST(MixerDefinitions, RegistryHoldsThem) {
    const ModuleDefinitionRegistry& registry = ModuleDefinitionRegistry::Get();
    EXPECT_NE(dynamic_cast<const MODDEFS::MixerDef*>(registry.GetDefinition(156)), nullptr);
    EXPECT_NE(dynamic_cast<const MODDEFS::StereoMixerDef*>(registry.GetDefinition(157)), nullptr);
    EXPECT_NE(dynamic_cast<const MODDEFS::GIOPTestDef*>(registry.GetDefinition(502)), nullptr);
}

TEST(MixerDefinitions, MixerWithThreeGroups) {
    Structure s;
    TSModul* mixer = s.AddGrowing(156, 6);
    const ModuleDefinition& def = *mixer->GetDefinition();
    ASSERT_EQ(mixer->mNumInPorts, 6);
    const int expectedIds[] = {10256, 0, 10257, 1, 10258, 2};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(def.GetInPortEventId(i), expectedIds[i]) << i;
        def.OnInPortChanged(*mixer, i);
        EXPECT_EQ(mixer->mppInPort[i]->mSlot, expectedIds[i]) << i; // "In" of group k: slot k
    }
    def.OnOutPortChanged(*mixer, 0);
    EXPECT_EQ(mixer->mppOutPort[0]->mSlot, 3);
    TModuleMem mem{};
    mem.mpModule = mixer;
    def.SetMemorySizes(mem);
    EXPECT_EQ(mem.mNumInputs, 3);
    EXPECT_EQ(mem.mNumOutputs, 4);
    EXPECT_FALSE(def.HasVariableSignalKind());
    EXPECT_EQ(static_cast<const GIOPModuleDefinition&>(def).MaxBlockCount(*mixer), 20);
}

TEST(MixerDefinitions, StereoMixerWithTwoGroups) {
    Structure s;
    TSModul* mixer = s.AddGrowing(157, 6);
    const ModuleDefinition& def = *mixer->GetDefinition();
    const int expectedIds[] = {10288, 10309, 0, 10289, 10310, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(def.GetInPortEventId(i), expectedIds[i]) << i;
        def.OnInPortChanged(*mixer, i);
        EXPECT_EQ(mixer->mppInPort[i]->mSlot, expectedIds[i]) << i;
    }
    TModuleMem mem{};
    mem.mpModule = mixer;
    def.SetMemorySizes(mem);
    EXPECT_EQ(mem.mNumInputs, 2);
    EXPECT_EQ(mem.mNumOutputs, 10);
    EXPECT_EQ(static_cast<const GIOPModuleDefinition&>(def).MaxBlockCount(*mixer), 13);

    const auto& giop =
        static_cast<const GIOPModuleDefinition&>(*ModuleDefinitionRegistry::Get().GetDefinition(502));
    EXPECT_TRUE(giop.HasVariableSignalKind());
    EXPECT_EQ(giop.MaxBlockCount(*mixer), 9);
}

// A mixer built and laid out by the model gets its routines from the choosers and dispatchers: the
// level inputs are event inputs with the channel's id, the audio routine is the member for its
// channel count.
TEST(MixerDefinitions, LaidOutMixerIsServedByTheChoosers) {
    for (int voices : {1, 4}) {
        Structure s(voices);
        // As a loaded module: its ports first, then its voice memory.
        TSModul* mixer = s.modtest::Tree::Add(s.top.get(), 157);
        while (mixer->mNumInPorts < 9) {
            TInPort* input = mixer->AddInPort();
            input->InitFromDefinition(mixer->GetDefinition()->GetInPortDefinition(input->GetIndex()));
        }
        mixer->AllocVoiceMemory();
        TModuleMem* mem = mixer->mpMem;
        ASSERT_NE(mem, nullptr);
        mem->SetVoiceLayout(s.ensemble.GetModuleHeap());
        EXPECT_EQ(mem->mNumVoices, voices);
        EXPECT_EQ(mem->mNumInputs, 3);
        EXPECT_EQ(mem->mNumOutputs, 14);
        EXPECT_TRUE(IsEventKind(mixer->mppInPort[3]->mKind));
        EXPECT_FALSE(IsEventKind(mixer->mppInPort[5]->mKind));
        const ModuleDefinition& def = *mixer->GetDefinition();
        def.OnInPortChanged(*mixer, 4);
        EXPECT_EQ(mixer->mppInPort[4]->mSlot, 10310);
        EXPECT_EQ(GetEventFkt(*mixer, voices, def.GetInPortEventId(4)),
                  voices == 1 ? MonoStereoMixerPanEvent(1) : PolyStereoMixerPanEvent(1));
        EXPECT_EQ(voices == 1 ? ChooseMonoAudioRoutine(*mixer) : ChoosePolyAudioRoutine(*mixer),
                  voices == 1 ? MonoStereoMixerRoutine(3) : PolyStereoMixerRoutine(3));
        mem->FreeArrays(s.ensemble.GetModuleHeap());
    }
}

std::string NotValidText() {
    return TMessageText(20003).Compose().GetText();
}

// Stored port counts are checked before the port records are read: a growing side that is not
// made of whole groups, or more than 40 ports, is a damaged file.
TEST(MixerDefinitions, StoredPortCountsMustBeWholeGroups) {
    struct Case {
        int type;
        int inputs;
        int outputs;
        bool accepted;
    };
    const Case cases[] = {
        {157, 6, 2, true},   {157, 39, 2, true},  {157, 4, 2, false}, {157, 42, 2, false},
        {157, 0, 2, true},   {156, 40, 1, true},  {156, 5, 1, false}, {156, 2, 1, true},
        {110, 7, 1, true},   {110, 41, 1, false}, {502, 7, 5, true},  {502, 11, 8, true},
        {502, 11, 5, false}, {502, 8, 5, false},  {502, 7, 6, false}, {502, 7, 0, true},
    };
    for (const Case& c : cases) {
        Structure s;
        TSModul* module = s.Add(c.type);
        EXPECT_EQ(module->GetDefinition()->AcceptsStoredPortCounts(*module, c.inputs, c.outputs), c.accepted)
            << c.type << ": " << c.inputs << " inputs, " << c.outputs << " outputs";
    }

    // Through the record reader: refused with the reader's message, nothing read.
    Structure s;
    auto reader = std::make_unique<TSModul>(&s.ensemble, nullptr);
    reader->mType = 157;
    reader->AllocatePortArrays();
    MemoryFile m;
    ASSERT_TRUE(m.create(QX::GP::kModeReadWrite, 256, 256));
    try {
        reader->ReadInPorts(m, 4);
        ADD_FAILURE() << "4 inputs read into a stereo mixer";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(e.what(), NotValidText());
    }
    EXPECT_EQ(reader->mNumInPorts, 0);
}

} // namespace
