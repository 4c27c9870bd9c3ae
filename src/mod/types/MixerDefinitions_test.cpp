#include "MixerDefinitions.h"

#include "AudioRoutineChooser.h"
#include "EditTestSupport_test.h"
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
    EXPECT_EQ(mem.mNumOut, 4);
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
    EXPECT_EQ(mem.mNumOut, 10);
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
        EXPECT_EQ(mem->mNumOut, 14);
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
    reader->mType = MT_StereoMixer;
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

using edittest::CreateGrown;

struct GroupUse {
    int group;
    bool inputsFree, outputsFree, unused;
};

void ExpectGroupUse(const TSModul* module, const std::vector<GroupUse>& table, const char* when) {
    const auto& def = static_cast<const GIOPModuleDefinition&>(*module->GetDefinition());
    for (const GroupUse& c : table) {
        EXPECT_EQ(def.IsInBlockUnconnected(*module, c.group), c.inputsFree) << when << ", group " << c.group;
        EXPECT_EQ(def.IsOutBlockUnconnected(*module, c.group), c.outputsFree)
            << when << ", group " << c.group;
        EXPECT_EQ(def.IsBlockUnused(*module, c.group), c.unused) << when << ", group " << c.group;
    }
}

// Mixer groups are ("Lvl", "In") input pairs; the output side does not grow.
TEST(MixerDefinitions, AGroupIsInUseWhileAnyOfItsInputsHasAWire) {
    edittest::EditStructure s;
    TSModul* mixer = CreateGrown(s, 156, 6, 1);
    TSModul* saw = s.Create(170);
    TSModul* fader = s.Create(MT_Fader);
    ExpectGroupUse(mixer, {{0, true, true, true}, {1, true, true, true}, {2, true, true, true}}, "unwired");

    s.Wire(saw, 0, mixer, 3);   // "In" of group 1, without its "Lvl"
    s.Wire(fader, 0, mixer, 4); // "Lvl" of group 2
    ASSERT_EQ(mixer->mppInPort[3]->mpSource, saw->mppOutPort[0]);
    ASSERT_EQ(mixer->mppInPort[4]->mpSource, fader->mppOutPort[0]);
    ExpectGroupUse(
        mixer,
        {{0, true, true, true}, {1, false, true, false}, {2, false, true, false}, {3, true, true, true}},
        "wired");

    s.undo().Undo(); // the "Lvl" wire of group 2 goes
    ExpectGroupUse(mixer, {{1, false, true, false}, {2, true, true, true}}, "after undo");
}

// GIOPTest: 3 fixed inputs and blocks of 4, 2 fixed outputs and blocks of 3.
TEST(MixerDefinitions, TheGroupsOfBothSidesAreTestedApart) {
    edittest::EditStructure s;
    TSModul* giop = CreateGrown(s, MT_GIOPTest, 3 + 2 * 4, 2 + 2 * 3);
    TSModul* saw = s.Create(170);
    TSModul* filter = s.Create(300);
    s.Wire(saw, 0, giop, 0);            // a fixed input
    s.Wire(giop, 0, filter, 0);         // a fixed output
    s.Wire(giop, 2 + 3 + 1, filter, 1); // output "1" of group 1
    ASSERT_EQ(giop->mppOutPort[6]->GetNumConnections(), 1);
    ExpectGroupUse(giop, {{0, true, true, true}, {1, true, false, false}, {2, true, true, true}},
                   "outputs wired");

    s.Wire(saw, 0, giop, 3 + 4 + 4 - 1); // input "3" of group 1
    ASSERT_NE(giop->mppInPort[10]->mpSource, nullptr);
    ExpectGroupUse(giop, {{0, true, true, true}, {1, false, false, false}}, "both sides wired");
}

TEST(MixerDefinitions, QueryOutputsCountsOneForAnAudioModule) {
    edittest::EditStructure s;
    TSModul* giop = s.Create(MT_GIOPTest); // two fixed outputs
    ASSERT_NE(giop->mpMem, nullptr);
    const ModuleDefinition& def = *giop->GetDefinition();
    const std::pair<int32_t, int> cases[] = {
        {TSModul::kSignalAudio, 1}, {TSModul::kSignalEvent, 2}, {TSModul::kSignalOpen, 2}};
    for (const auto& [kind, outputs] : cases) {
        giop->mSignalKind = kind;
        EXPECT_EQ(def.QueryOutputs(*giop->mpMem), outputs) << kind;
    }
}

} // namespace
