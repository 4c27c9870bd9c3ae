/*
 * Checks the eight routing definitions with tables of cases run through GoogleTest: creation
 * defaults, port kinds, event ids, voice memory sizes, output slots, the choice of audio routine
 * and the limits on groups. Where a module is needed, a case builds it in an EditStructure of its
 * own, so no state passes from one row to the next. The definitions compute sizes and slots from
 * the module's present port counts, signal kind and mode bits, so a test has to set these before
 * it asks. The registry and event id tests need no module and question the shared definitions
 * directly.
 */
#include "RoutingDefinitions.h"
#include "ModuleRoutineTable.h"
#include "VoiceTransferRoutines.h"

#include "EditTestSupport_test.h"
#include "ModuleDefinitionRegistry.h"
#include "RoutingRoutines.h"
#include "TInOut.h"
#include "TMessageText.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The cast is unchecked, so this is only for modules whose definition derives from
// GIOPModuleDefinition, as the routing types' do. It gives access to the block calls that
// GroupsStopAtTheLimit makes.
const GIOPModuleDefinition& DefinitionOf(const TSModul* module) {
    return static_cast<const GIOPModuleDefinition&>(*module->GetDefinition());
}

// A module made by the creation command, grown to the given port counts from its definition, of
// the given signal kind.
TSModul* CreateGrown(edittest::EditStructure& s, int type, int inputs, int outputs, int32_t signalKind) {
    TSModul* module = edittest::CreateGrown(s, type, inputs, outputs);
    // The kind is held in two places that must agree: the module's own field, and the kind of each
    // port that follows it. The fade, selector, distributor and relay sizes go by the module,
    // while the routers look at the kind of input 0. Setting only the field would leave a router
    // with the size of its former kind.
    module->mSignalKind = signalKind;
    module->GetDefinition()->UpdatePortStates(*module, signalKind == TSModul::kSignalAudio);
    return module;
}

constexpr int32_t kAudio = TSModul::kSignalAudio;
constexpr int32_t kEvent = TSModul::kSignalEvent;

// A dynamic_cast to a pointer gives null both for an unregistered type and for one registered with
// another class, so one check per type covers both mistakes.
TEST(RoutingDefinitions, RegistryHoldsThem) {
    const ModuleDefinitionRegistry& registry = ModuleDefinitionRegistry::Get();
    EXPECT_NE(dynamic_cast<const MODDEFS::AudioStereoPanDef*>(registry.GetDefinition(MT_StereoPan)), nullptr);
    EXPECT_NE(dynamic_cast<const MODDEFS::AudioXFadeDef*>(registry.GetDefinition(MT_Crossfade)), nullptr);
    EXPECT_NE(dynamic_cast<const MODDEFS::RelayManyOneDef*>(registry.GetDefinition(MT_Selector)), nullptr);
    EXPECT_NE(dynamic_cast<const MODDEFS::RelayOneManyDef*>(registry.GetDefinition(MT_Distributor)), nullptr);
    EXPECT_NE(dynamic_cast<const MODDEFS::RouterManyOneDef*>(registry.GetDefinition(MT_RouterMTo1)), nullptr);
    EXPECT_NE(dynamic_cast<const MODDEFS::RouterOneManyDef*>(registry.GetDefinition(MT_Router1ToM)), nullptr);
    EXPECT_NE(dynamic_cast<const MODDEFS::Relay21Def*>(registry.GetDefinition(MT_Relay)), nullptr);
    EXPECT_NE(dynamic_cast<const MODDEFS::Router21Def*>(registry.GetDefinition(MT_Router)), nullptr);
}

// A new pan or crossfade has the Sine curve, a new selector or distributor the Linear one without
// Wrap (a module is created with mode 1 and Wrap set); every port follows the module.
TEST(RoutingDefinitions, NewModulesStartWithTheirCurve) {
    // The rows differ by what InitModuleDefaults does. Pan and crossfade set mode 1 and leave Wrap
    // alone, selector and distributor set mode 0 and clear Wrap, and the M->1 and 1->M routers
    // clear Wrap but write back the mode they had, hence 1. Relay and Router do not override it in
    // their classes, so they show the state a module is created with.
    const struct Case {
        int type;
        int mode;
        bool wrap;
    } cases[] = {{MT_StereoPan, 1, true},    {MT_Crossfade, 1, true},   {MT_Selector, 0, false},
                 {MT_Distributor, 0, false}, {MT_RouterMTo1, 1, false}, {MT_Router1ToM, 1, false},
                 {MT_Relay, 1, true},        {MT_Router, 1, true}};
    for (const Case& c : cases) {
        edittest::EditStructure s;
        TSModul* module = s.Create(c.type);
        EXPECT_EQ(module->GetMode(), c.mode) << c.type;
        EXPECT_EQ((module->mFlags1 & TSModul::kF1Variant) != 0, c.wrap) << c.type;
        EXPECT_TRUE(module->GetDefinition()->HasVariableSignalKind()) << c.type;
        // Input 0 is the control in all eight types and the one port that follows the module even
        // in the routers, so it can be tested alike for every row.
        EXPECT_TRUE(module->GetDefinition()->GetInPortDefinition(0).FollowsModuleKind()) << c.type;
    }
}

// A router's Pos or Ctl follows the module's signal kind while its signal ports carry events
// whatever the module is; the relay switches every port with the module.
TEST(RoutingDefinitions, RouterSignalPortsAlwaysCarryEvents) {
    // The port counts include at least one grown port, so that ports added by a block are checked
    // along with the fixed ones.
    const struct Case {
        int type;
        int inputs;
        int outputs;
        bool signalFollows;
    } cases[] = {{MT_RouterMTo1, 3, 1, false},
                 {MT_Router1ToM, 2, 3, false},
                 {MT_Router, 3, 1, false},
                 {MT_Relay, 3, 1, true}};
    for (const Case& c : cases) {
        for (const int32_t kind : {kAudio, kEvent}) {
            edittest::EditStructure s;
            TSModul* module = CreateGrown(s, c.type, c.inputs, c.outputs, kind);
            const bool audio = kind == kAudio;
            EXPECT_EQ(IsAudioKind(module->mppInPort[0]->mKind), audio) << c.type;
            // Starts at 1 because input 0 is the control, checked just above. An audio relay
            // expects audio here; an audio router still expects events.
            for (int i = 1; i < module->mNumInPorts; ++i)
                EXPECT_EQ(IsAudioKind(module->mppInPort[i]->mKind), audio && c.signalFollows)
                    << c.type << " input " << i;
            for (int i = 0; i < module->mNumOutPorts; ++i)
                EXPECT_EQ(IsAudioKind(module->mppOutPort[i]->mKind), audio && c.signalFollows)
                    << c.type << " output " << i;
        }
    }
}

// The input event ids run over the fixed and the grown inputs, and stop past the last input that a
// module of the most groups has.
TEST(RoutingDefinitions, InputEventIds) {
    // Each type is probed at its first id, at the last index that has one, and one past it. A
    // crossfade has 1 + 2 * 8 = 17 inputs at most, so index 16 gives 9000 + 16 = 9016 and index 17
    // gives 0. Distributor and Router 1->M stop after 2, since their inputs are fixed and only the
    // outputs grow.
    const struct Case {
        int type;
        int index;
        int32_t id;
    } cases[] = {
        {MT_Crossfade, 0, 9000},   {MT_Crossfade, 16, 9016},  {MT_Crossfade, 17, 0},
        {MT_StereoPan, 0, 9058},   {MT_StereoPan, 8, 9066},   {MT_StereoPan, 9, 0},
        {MT_Selector, 0, 9017},    {MT_Selector, 16, 9033},   {MT_Selector, 17, 0},
        {MT_Distributor, 0, 9053}, {MT_Distributor, 1, 9054}, {MT_Distributor, 2, 0},
        {MT_RouterMTo1, 0, 9034},  {MT_RouterMTo1, 16, 9050}, {MT_RouterMTo1, 17, 0},
        {MT_Router1ToM, 0, 9051},  {MT_Router1ToM, 1, 9052},  {MT_Router1ToM, 2, 0},
        {MT_Relay, 0, 9055},       {MT_Relay, 2, 9057},       {MT_Relay, 3, 0},
        {MT_Router, 0, 341},       {MT_Router, 2, 343},       {MT_Router, 3, 0},
    };
    // The id is computed from the record of input 0 plus the index, so the definition can answer
    // for inputs that no module has grown yet.
    for (const Case& c : cases)
        EXPECT_EQ(ModuleDefinitionRegistry::Get().GetDefinition(c.type)->GetInPortEventId(c.index), c.id)
            << c.type << " input " << c.index;
}

// The voice memory sizes and the output slots by signal kind, port counts and curve.
TEST(RoutingDefinitions, MemorySizesAndOutputSlots) {
    // The event pan has 4 + 3 = 7 values and its output slots step by 3 per channel: output 2
    // gives 3 * (2 / 2) + 1 + 0 = 4. An event distributor with a curve needs 4 + 2 + 3 = 9 values
    // and its outputs start at slot 5; with None the 3 curve values go, leaving 6 and a start at
    // 2. An empty slot list marks the types with a single output, whose slot is not tested.
    const struct Case {
        int type;
        int inputs, outputs;
        int32_t kind;
        int mode;
        int memInputs, memOutputs;
        std::vector<int> slots;
    } cases[] = {
        {MT_StereoPan, 3, 4, kEvent, 1, 0, 7, {1, 2, 4, 5}},
        {MT_StereoPan, 3, 4, kAudio, 1, 3, 4, {0, 1, 2, 3}},
        {MT_Crossfade, 5, 2, kEvent, 0, 0, 7, {1, 4}},
        {MT_Crossfade, 5, 2, kAudio, 0, 5, 2, {0, 1}},
        {MT_Distributor, 2, 4, kEvent, 1, 0, 9, {5, 6, 7, 8}},
        {MT_Distributor, 2, 4, kEvent, 3, 0, 6, {2, 3, 4, 5}},
        {MT_Distributor, 2, 3, kAudio, 3, 2, 4, {1, 2, 3}},
        {MT_Distributor, 2, 3, kAudio, 0, 2, 5, {2, 3, 4}},
        {MT_Selector, 4, 1, kEvent, 0, 0, 8, {}},
        {MT_Selector, 4, 1, kEvent, 3, 0, 5, {}},
        {MT_Selector, 4, 1, kAudio, 1, 4, 1, {}},
        {MT_Router1ToM, 2, 5, kAudio, 1, 1, 6, {1, 2, 3, 4, 5}},
        {MT_Router1ToM, 2, 5, kEvent, 1, 0, 6, {1, 2, 3, 4, 5}},
        {MT_RouterMTo1, 3, 1, kAudio, 1, 1, 5, {}},
        {MT_RouterMTo1, 3, 1, kEvent, 1, 0, 5, {}},
        {MT_Relay, 3, 1, kAudio, 1, 3, 1, {}},
        {MT_Relay, 3, 1, kEvent, 1, 0, 4, {}},
        {MT_Router, 2, 1, kAudio, 1, 1, 2, {}},
        {MT_Router, 3, 1, kEvent, 1, 0, 2, {}},
    };
    for (const Case& c : cases) {
        edittest::EditStructure s;
        TSModul* module = CreateGrown(s, c.type, c.inputs, c.outputs, c.kind);
        // Only the mode bits are replaced, so Wrap and the other flags stay as created. This has
        // to come before the sizes and slots are asked for, because the distributor's depend on
        // whether the mode is None.
        module->mFlags1 = static_cast<uint8_t>((module->mFlags1 & ~TSModul::kF1ModeMask) | c.mode);
        const ModuleDefinition& def = *module->GetDefinition();
        const std::string what = std::to_string(c.type) + (c.kind == kAudio ? " audio" : " event") +
                                 " mode " + std::to_string(c.mode);
        // These are fatal checks because the loop below indexes the output array by the expected
        // slots; a module with fewer ports would be read past its end.
        ASSERT_EQ(module->mNumInPorts, c.inputs) << what;
        ASSERT_EQ(module->mNumOutPorts, c.outputs) << what;
        TModuleMem mem{};
        // SetMemorySizes finds the module through this pointer and returns without writing
        // anything when it is null.
        mem.mpModule = module;
        def.SetMemorySizes(mem);
        EXPECT_EQ(mem.mNumInputs, c.memInputs) << what;
        EXPECT_EQ(mem.mNumOut, c.memOutputs) << what;
        for (std::size_t i = 0; i < c.slots.size(); ++i) {
            def.OnOutPortChanged(*module, static_cast<int>(i));
            EXPECT_EQ(module->mppOutPort[i]->mSlot, c.slots[i]) << what << ", output " << i;
        }
    }
}

// A voice memory that still has the sizes of the other signal kind or curve is to be rebuilt.
TEST(RoutingDefinitions, MemoryOfTheFormerStateIsOutOfDate) {
    // Changes are expected only where a count really differs. An audio distributor going from
    // Linear to None drops from 4 + 2 = 6 to 4 + 1 = 5 outputs while its 2 inputs stay. Linear to
    // Sine in an event distributor changes nothing, as both curves take 3 values, and neither an
    // audio selector nor a crossfade takes the mode into account.
    const struct Case {
        int type;
        int inputs, outputs;
        int32_t kindThen, kindNow;
        int modeThen, modeNow;
        bool inputsChanged, outputsChanged;
    } cases[] = {
        {MT_StereoPan, 3, 4, kAudio, kEvent, 1, 1, true, true},
        {MT_Crossfade, 3, 1, kEvent, kAudio, 1, 1, true, true},
        {MT_Crossfade, 3, 1, kAudio, kAudio, 1, 0, false, false},
        {MT_Distributor, 2, 4, kAudio, kAudio, 0, 3, false, true},
        {MT_Distributor, 2, 4, kEvent, kEvent, 0, 1, false, false},
        {MT_Selector, 3, 1, kEvent, kEvent, 0, 3, false, true},
        {MT_Selector, 3, 1, kAudio, kAudio, 0, 3, false, false},
    };
    for (const Case& c : cases) {
        edittest::EditStructure s;
        TSModul* module = CreateGrown(s, c.type, c.inputs, c.outputs, c.kindThen);
        // Without a voice memory both Changed calls return false, so the rows that expect no
        // change would pass without testing anything.
        ASSERT_NE(module->mpMem, nullptr);
        const ModuleDefinition& def = *module->GetDefinition();
        module->mFlags1 = static_cast<uint8_t>((module->mFlags1 & ~TSModul::kF1ModeMask) | c.modeThen);
        // Brings the memory in line with the former state first; the two checks that follow prove
        // this starting point, so a later difference can only come from the switch.
        def.SetMemorySizes(*module->mpMem);
        EXPECT_FALSE(def.InputCountChanged(*module)) << c.type;
        EXPECT_FALSE(def.OutputCountChanged(*module)) << c.type;
        // The ports keep their former kind here. That is enough for the types in this table, whose
        // sizes depend on the module's kind; a router row would also need UpdatePortStates.
        module->mSignalKind = c.kindNow;
        module->mFlags1 = static_cast<uint8_t>((module->mFlags1 & ~TSModul::kF1ModeMask) | c.modeNow);
        EXPECT_EQ(def.InputCountChanged(*module), c.inputsChanged) << c.type;
        EXPECT_EQ(def.OutputCountChanged(*module), c.outputsChanged) << c.type;
    }
}

// The audio routine is the member for the module's count, curve, Wrap and voice form; an event
// module gets none here.
TEST(RoutingDefinitions, AudioRoutineByCountCurveAndVoices) {
    // The mode byte holds the mode in its low two bits and Wrap as 4. Expected arguments are the
    // group count and the variant left after reduction: a pan treats 2 and 3 as Linear (0), and a
    // router drops the mode, so 5 becomes 4. With a single position Wrap and the curve no longer
    // matter, so a distributor's 5 becomes 0 while 7 keeps None as 3. Mode 2 gives no routine for
    // selector and distributor, with or without Wrap. The template argument is true for more than
    // one voice.
    const struct Case {
        int type;
        int inputs, outputs;
        int32_t kind;
        int modeByte;
        int voices;
        AudioRoutine expected;
    } cases[] = {
        {MT_StereoPan, 3, 4, kAudio, 1, 1, AudioStereoPanRoutine<false>(2, 1)},
        {MT_StereoPan, 3, 4, kAudio, 3, 4, AudioStereoPanRoutine<true>(2, 0)},
        {MT_StereoPan, 3, 4, kAudio, 2, 1, AudioStereoPanRoutine<false>(2, 0)},
        {MT_StereoPan, 3, 4, kEvent, 1, 1, nullptr},
        {MT_Crossfade, 17, 8, kAudio, 1, 2, AudioXFadeRoutine<true>(8, 1)},
        {MT_Crossfade, 3, 1, kAudio, 0, 1, AudioXFadeRoutine<false>(1, 0)},
        {MT_Selector, 17, 1, kAudio, 4, 1, RelayManyOneRoutine<false>(16, 4)},
        {MT_Selector, 3, 1, kAudio, 3, 3, RelayManyOneRoutine<true>(2, 3)},
        {MT_Selector, 3, 1, kAudio, 2, 3, nullptr},
        {MT_Selector, 3, 1, kEvent, 0, 3, nullptr},
        {MT_Distributor, 2, 16, kAudio, 5, 1, RelayOneManyRoutine<false>(16, 5)},
        {MT_Distributor, 2, 3, kAudio, 7, 4, RelayOneManyRoutine<true>(3, 7)},
        {MT_Distributor, 2, 3, kAudio, 6, 4, nullptr},
        {MT_RouterMTo1, 2, 1, kAudio, 4, 1, RouterManyOneRoutine<false>(1, 0)},
        {MT_RouterMTo1, 3, 1, kAudio, 5, 2, RouterManyOneRoutine<true>(2, 4)},
        {MT_RouterMTo1, 3, 1, kEvent, 5, 2, nullptr},
        {MT_Router1ToM, 2, 16, kAudio, 0, 1, RouterOneManyRoutine<false>(16, 0)},
        {MT_Router1ToM, 2, 1, kAudio, 4, 3, RouterOneManyRoutine<true>(1, 0)},
        {MT_Selector, 2, 1, kAudio, 7, 1, RelayManyOneRoutine<false>(1, 3)},
        {MT_Distributor, 2, 1, kAudio, 7, 1, RelayOneManyRoutine<false>(1, 3)},
        {MT_Distributor, 2, 1, kAudio, 5, 1, RelayOneManyRoutine<false>(1, 0)},
        {MT_Relay, 2, 1, kAudio, 1, 1, Relay21Routine<false>(2)},
        {MT_Relay, 3, 1, kAudio, 1, 6, Relay21Routine<true>(3)},
        {MT_Router, 3, 1, kAudio, 1, 1, &MonoRouterControl},
        {MT_Router, 2, 1, kAudio, 0, 5, &PolyRouterControl},
        {MT_Router, 3, 1, kEvent, 1, 1, nullptr},
    };
    for (const Case& c : cases) {
        edittest::EditStructure s;
        TSModul* module = CreateGrown(s, c.type, c.inputs, c.outputs, c.kind);
        // Clears mode and Wrap together, since new modules differ in both by type and a leftover
        // Wrap would select another routine.
        module->mFlags1 = static_cast<uint8_t>((module->mFlags1 & ~7u) | c.modeByte);
        const AudioRoutine routine = PickTypeAudio(*module, c.voices);
        EXPECT_EQ(routine, c.expected)
            << c.type << " mode byte " << c.modeByte << ", " << c.voices << " voices";
        EXPECT_EQ(PickTypeEvent(*module, c.voices, 9000), nullptr) << c.type;
    }
}

// The 9th crossfade channel and the 17th selector input are refused; one below the limit is not.
TEST(RoutingDefinitions, GroupsStopAtTheLimit) {
    // Full modules stand beside ones with room for one more group: a crossfade with 17 inputs has
    // (17 - 1) / 2 = 8 channels and is full, one with 15 has 7 and may grow.
    const struct Case {
        int type;
        int inputs, outputs;
        bool canAdd;
    } cases[] = {
        {MT_Crossfade, 17, 8, false},   {MT_Crossfade, 15, 7, true},   {MT_StereoPan, 9, 16, false},
        {MT_StereoPan, 8, 14, true},    {MT_Selector, 17, 1, false},   {MT_Selector, 16, 1, true},
        {MT_Distributor, 2, 16, false}, {MT_Distributor, 2, 15, true}, {MT_RouterMTo1, 17, 1, false},
        {MT_Router1ToM, 2, 16, false},  {MT_Relay, 3, 1, false},       {MT_Relay, 2, 1, true},
        {MT_Router, 3, 1, false},       {MT_Router, 2, 1, true},
    };
    for (const Case& c : cases) {
        edittest::EditStructure s;
        TSModul* module = CreateGrown(s, c.type, c.inputs, c.outputs, kAudio);
        const GIOPModuleDefinition& def = DefinitionOf(module);
        // Distributor and Router 1->M have fixed inputs only, so for them the question goes to the
        // output side.
        const bool grows = def.HasGrowingInputs();
        EXPECT_EQ(grows ? def.CanAddInBlock(*module, 0) : def.CanAddOutBlock(*module, 0), c.canAdd)
            << c.type << " with " << c.inputs << " inputs, " << c.outputs << " outputs";
    }
}

// A stored record's port counts must be whole channels (groups), the same on both sides, and within
// the limit; the record reader refuses the others as a damaged file.
TEST(RoutingDefinitions, StoredPortCountsMustFitTheType) {
    // The refused rows fail for different reasons. A crossfade with 4 inputs has one and a half
    // channels, one with 5 inputs and 3 outputs has 2 channels against 3, and one with 19 and 9 is
    // consistent but has 9 channels, over the limit of 8.
    const struct Case {
        int type;
        int inputs, outputs;
        bool accepted;
    } cases[] = {
        {MT_Crossfade, 17, 8, true},   {MT_Crossfade, 19, 9, false},  {MT_Crossfade, 4, 2, false},
        {MT_Crossfade, 5, 3, false},   {MT_StereoPan, 9, 16, true},   {MT_StereoPan, 10, 18, false},
        {MT_StereoPan, 3, 5, false},   {MT_StereoPan, 3, 6, false},   {MT_Selector, 17, 1, true},
        {MT_Selector, 18, 1, false},   {MT_Distributor, 2, 16, true}, {MT_Distributor, 2, 17, false},
        {MT_Relay, 3, 1, true},        {MT_Relay, 4, 1, false},       {MT_Router, 4, 1, false},
        {MT_RouterMTo1, 18, 1, false}, {MT_Router1ToM, 2, 17, false},
    };
    for (const Case& c : cases) {
        edittest::EditStructure s;
        // The module is not grown: the counts under test are passed as arguments, as they would
        // come from a record.
        TSModul* module = s.Create(c.type);
        EXPECT_EQ(module->GetDefinition()->AcceptsStoredPortCounts(*module, c.inputs, c.outputs), c.accepted)
            << c.type << ": " << c.inputs << " inputs, " << c.outputs << " outputs";
    }

    // Declared before the reader, so the ensemble that the reader is given outlives it.
    edittest::EditStructure s;
    auto reader = std::make_unique<TSModul>(&s.ensemble, nullptr);
    // This module does not come from the creation command, so its type is set by hand; the limits
    // applied to the count depend on it.
    reader->mType = MT_Crossfade;
    reader->AllocatePortArrays();
    MemoryFile m;
    // Nothing is written to the file, so the expected refusal has to come from the count alone.
    ASSERT_TRUE(m.create(QX::GP::kModeReadWrite, 256, 256));
    try {
        // 19 inputs are X and 9 whole pairs, so only the limit of 8 channels can refuse them.
        reader->ReadInPorts(m, 19);
        ADD_FAILURE() << "9 channels read into a crossfade";
    } catch (const std::logic_error& e) {
        // The message is compared as well as the exception type, since another logic_error would
        // otherwise pass for the refusal of a damaged file.
        EXPECT_EQ(std::string(e.what()), TMessageText(20003).Compose().GetText());
    }
    // A refused count must not be left in the module, which would then claim ports that were never
    // read.
    EXPECT_EQ(reader->mNumInPorts, 0);
}

} // namespace
