// The index of the module routine table: every row of the family folders and of the table itself
// is found by its id, and an id that two rows claim or that lies outside the index is refused.
#include "ModuleRoutineTable.h"

#include "DelayDefinitions.h"
#include "EditTestSupport_test.h"
#include "MixerDefinitions.h"
#include "ModuleRoutineChooser.h"
#include "AudioRoutineChooser.h"
#include "RoutineTestSupport_test.h"
#include "SampleRows.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "TreeWalk.h"
#include "ModuleTypeTable.h"
#include "SharedTables.h"
#include "Common/Init_GP.h"
#include "RoutingDefinitions.h"
#include "EnvelopeEvents.h"
#include "Envelopes.h"
#include "EventProcessorEvents.h"
#include "FilterEvents.h"
#include "Filters.h"
#include "GrowingInputEvents.h"
#include "MathEventRoutines.h"
#include "MathKernels.h"
#include "MonoModifierRoutines.h"
#include "NInputAudioRoutines.h"
#include "OscillatorEvents.h"
#include "Oscillators.h"
#include "Saturator2Routines.h"
#include "VoiceToolEvents.h"
#include "VoiceToolRoutines.h"
#include "VoiceTransferRoutines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <span>
#include <vector>

namespace {

void SomeAudio(TModuleMem*) {}
void AnyEvent(TModuleMem*, std::int32_t, float) {}

TypeRoutines MonoOnly(int typeId, AudioRoutine mono = nullptr) {
    TypeRoutines row;
    row.typeId = typeId;
    row.mono.routine = mono;
    return row;
}

TEST(ModuleRoutineTable, EveryFamilyRowIsFoundByItsId) {
    const std::span<const TypeRoutines> typeParts[] = {OscillatorTypeRows(), EnvelopeTypeRows(),
                                                       FilterTypeRows()};
    std::size_t familyRows = 0;
    for (const std::span<const TypeRoutines> part : typeParts) {
        ASSERT_FALSE(part.empty());
        for (const TypeRoutines& row : part) {
            ++familyRows;
            const TypeRoutines* found = FindTypeRoutines(row.typeId);
            ASSERT_NE(found, nullptr) << row.typeId;
            EXPECT_EQ(found->mono.routine, row.mono.routine) << row.typeId;
            EXPECT_EQ(found->poly.routine, row.poly.routine) << row.typeId;
            EXPECT_EQ(found->mono.pick, row.mono.pick) << row.typeId;
            EXPECT_EQ(found->poly.pick, row.poly.pick) << row.typeId;
        }
    }
    EXPECT_EQ(familyRows, 37u + 18u + 22u);
    const std::span<const EventRoutines> eventParts[] = {OscillatorEventRows(), EnvelopeEventRows(),
                                                         FilterEventRows()};
    for (const std::span<const EventRoutines> part : eventParts) {
        ASSERT_FALSE(part.empty());
        for (const EventRoutines& row : part) {
            const EventRoutines* found = FindEventRoutines(row.id);
            ASSERT_NE(found, nullptr) << row.id;
            EXPECT_EQ(found->listed, row.listed) << row.id;
            EXPECT_EQ(found->mono, row.mono) << row.id;
            EXPECT_EQ(found->poly, row.poly) << row.id;
        }
    }
    // The gathered rows stand in id order, each id once.
    int previous = -1;
    for (const TypeRoutines& row : AllTypeRoutines()) {
        EXPECT_GT(row.typeId, previous);
        EXPECT_EQ(FindTypeRoutines(row.typeId), &row);
        previous = row.typeId;
    }
    previous = -1;
    for (const EventRoutines& row : AllEventRoutines()) {
        EXPECT_GT(row.id, previous);
        EXPECT_EQ(FindEventRoutines(row.id), &row);
        previous = row.id;
    }
    EXPECT_EQ(FindTypeRoutines(-1), nullptr);
    EXPECT_EQ(FindTypeRoutines(kMaxModuleTypeId + 1), nullptr);
    EXPECT_EQ(FindEventRoutines(378), nullptr);
}

TEST(ModuleRoutineTable, RefusesAnIdThatTwoRowsClaimOrThatLiesOutside) {
    // The table's own parts have no fault.
    const std::span<const TypeRoutines> families[] = {OscillatorTypeRows(), EnvelopeTypeRows(),
                                                      FilterTypeRows()};
    EXPECT_EQ(FirstFaultyTypeId(families), -1);

    // A second family that claims an oscillator type, even with other routines.
    const TypeRoutines intruder[] = {MonoOnly(400, &SomeAudio), MonoOnly(183, &SomeAudio)};
    const std::span<const TypeRoutines> twice[] = {OscillatorTypeRows(), intruder};
    EXPECT_EQ(FirstFaultyTypeId(twice), 183);
    // Two rows of one part.
    const TypeRoutines doubled[] = {MonoOnly(25), MonoOnly(26), MonoOnly(25)};
    EXPECT_EQ(FirstFaultyTypeId(std::span<const std::span<const TypeRoutines>>{{std::span(doubled)}}), 25);
    // Outside 0 to 523.
    const TypeRoutines outside[] = {MonoOnly(524)};
    EXPECT_EQ(FirstFaultyTypeId(std::span<const std::span<const TypeRoutines>>{{std::span(outside)}}), 524);

    const std::span<const EventRoutines> eventFamilies[] = {OscillatorEventRows(), EnvelopeEventRows(),
                                                            FilterEventRows()};
    EXPECT_EQ(FirstFaultyEventId(eventFamilies), -1);
    const EventRoutines claimsPitch[] = {{34, kMonoListed}};
    const std::span<const EventRoutines> eventTwice[] = {OscillatorEventRows(), FilterEventRows(),
                                                         claimsPitch};
    EXPECT_EQ(FirstFaultyEventId(eventTwice), 34);
    const EventRoutines eventOutside[] = {{-3, kBothListed}};
    EXPECT_EQ(FirstFaultyEventId(std::span<const std::span<const EventRoutines>>{{std::span(eventOutside)}}),
              -3);
}

// Every type id that has a row, whichever part holds it: a row lost when it moves between the
// table and a family folder leaves its type without routines.
TEST(ModuleRoutineTable, EveryTypeWithRoutinesKeepsItsRow) {
    const int kTypeIds[] = {
        25,  26,  28,  31,  63,  64,  110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123,
        124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 154, 155, 156, 157, 158, 159, 160, 161, 162,
        163, 170, 171, 172, 173, 174, 175, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188,
        189, 190, 191, 192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208,
        220, 221, 222, 223, 224, 225, 226, 227, 240, 241, 242, 243, 244, 245, 260, 261, 262, 263, 264, 265,
        266, 267, 268, 269, 270, 271, 272, 273, 274, 275, 276, 277, 278, 279, 300, 301, 302, 303, 304, 305,
        306, 307, 308, 309, 310, 311, 312, 313, 314, 315, 316, 317, 318, 319, 320, 321, 340, 341, 342, 343,
        344, 345, 360, 361, 362, 363, 364, 365, 366, 367, 368, 369, 370, 371, 372, 373, 374, 376, 405, 406,
        407, 413, 419, 420, 440, 441, 442, 446, 447, 448, 449, 450, 451, 452, 453, 455, 458, 520};
    std::vector<int> gathered;
    for (const TypeRoutines& row : AllTypeRoutines())
        gathered.push_back(row.typeId);
    EXPECT_EQ(gathered, std::vector<int>(std::begin(kTypeIds), std::end(kTypeIds)));

    // The fixed routines of the mix, math and voice-tool rows, by name.
    struct TypeCase {
        int typeId;
        AudioRoutine poly;
        AudioRoutine mono;
    };
    const TypeCase types[] = {
        {28, nullptr, &MonoLevelFollower},
        {31, nullptr, &MonoLevelFollower},
        {345, &PolyForm<mathkernels::UnitDelay>, &MonoUnitDelay},
        {360, &PolyForm<mathkernels::Saturator>, &MonoSaturator},
        {362, &PolyForm<mathkernels::Clipper>, &MonoClipper},
        {363, &PolyForm<mathkernels::ModClipper>, &MonoModClipper},
        {364, &PolyForm<mathkernels::Mirror1>, &MonoMirror1},
        {365, &PolyForm<mathkernels::Mirror2>, &MonoMirror2},
        {366, &PolyForm<mathkernels::Chopper>, &MonoChopper},
        {367, &PolyForm<mathkernels::Shaper1BP>, &MonoShaper1BP},
        {368, &PolyForm<mathkernels::Shaper2BP>, &MonoShaper2BP},
        {369, &PolyForm<mathkernels::Shaper3BP>, &MonoShaper3BP},
        {370, &PolyForm<mathkernels::ShaperParabolic>, &MonoShaperParabolic},
        {371, &PolyForm<mathkernels::ShaperCubic>, &MonoShaperCubic},
        {372, &PolyForm<mathkernels::SlewLimiter>, &MonoSlewLimiter},
        {373, &PolyForm<mathkernels::PeakDetector>, &MonoPeakDetector},
        {374, &PolyForm<mathkernels::SampleHold>, &MonoSampleHold},
        {376, &PolyForm<mathkernels::FrequencyDivider>, &MonoFrequencyDivider},
        {419, &PolyTimerCount, &MonoTimerCount},
        {447, &PolyAudioToEventTrig, &MonoAudioToEventTrig},
        {448, &PolyAudioToEventPerm, &MonoAudioToEventPerm},
        {449, &PolyAudioToGate, &MonoAudioToGate},
        {452, &PolyAudioSmoother, &MonoAudioSmoother},
        {442, &PolyAudioVoiceCombiner, &MonoCopy},
        {520, &PolyVoiceSpreader, &MonoCopy},
        {112, &PolyForm<mathkernels::Invert>, &MonoForm<mathkernels::Invert>},
        {134, &PolyForm<mathkernels::Quantize>, &MonoForm<mathkernels::Quantize>},
        {361, &PolyForm<mathkernels::Saturator2>, &MonoForm<mathkernels::Saturator2>},
        {450, &PolyToVoice, &MonoVoiceTransfer},
        {451, &PolyFromVoice, &MonoVoiceTransfer},
    };
    for (const TypeCase& c : types) {
        const TypeRoutines* row = FindTypeRoutines(c.typeId);
        ASSERT_NE(row, nullptr) << c.typeId;
        EXPECT_EQ(row->poly.routine, c.poly) << c.typeId;
        EXPECT_EQ(row->mono.routine, c.mono) << c.typeId;
        EXPECT_EQ(row->poly.pick, nullptr) << c.typeId;
        EXPECT_EQ(row->mono.pick, nullptr) << c.typeId;
    }
    // Add, Multiply and the mixers pick by input count in both libraries.
    for (const int typeId : {110, 111, 156, 157}) {
        const TypeRoutines* row = FindTypeRoutines(typeId);
        ASSERT_NE(row, nullptr) << typeId;
        EXPECT_NE(row->poly.pick, nullptr) << typeId;
        EXPECT_NE(row->mono.pick, nullptr) << typeId;
    }

    // The event routines of the math and voice-tool inputs, by name.
    struct EventCase {
        int id;
        EventRoutine poly;
        EventRoutine mono;
    };
    const EventCase events[] = {
        {9, &AnyEvent, &MonoNegateEvent},
        {14, &AnyEvent, &MonoReciprocalEvent},
        {15, &AnyEvent, &MonoDivideXEvent},
        {16, &AnyEvent, &MonoDivideYEvent},
        {93, &QuantizeEvent, &MonoQuantizeEvent},
        {100, &ExponLevelEvent, &MonoDbToGainEvent},
        {101, &ExponPitchEvent, &MonoPitchToHertzEvent},
        {102, &LogLevelEvent, &MonoGainToDbEvent},
        {103, &LogPitchEvent, &MonoHertzToPitchEvent},
        {208, &AnyEvent, &MonoSineCosineEvent},
        {209, &AnyEvent, &MonoSquareRootEvent},
        {210, &AnyEvent, &MonoModuloAEvent},
        {211, &AnyEvent, &MonoModuloBEvent},
        {353, &AnyEvent, &MonoRectifyEvent},
        {354, &AnyEvent, &MonoRectifySignEvent},
        {355, &PowerXEvent, &MonoPowerXEvent},
        {356, &PowerYEvent, &MonoPowerYEvent},
        {357, &AnyEvent, &MonoInverseSquareRootEvent},
        {358, &AnyEvent, &MonoSineEvent},
        {359, &AnyEvent, &MonoArcSinEvent},
        {360, &AnyEvent, &MonoArcCosEvent},
        {361, &AnyEvent, &MonoArcTanEvent},
        {212, &CompareEqualAEvent, &MonoCompareEqualAEvent},
        {213, &CompareEqualBEvent, &MonoCompareEqualBEvent},
        {329, &SubtractInput1Event, &AnyEvent},
        {335, &Saturator2LevelEvent, &MonoSaturator2LevelAsymEvent},
        {351, &CompareAEvent, &MonoCompareAEvent},
        {116, &LogicNotEvent, &MonoNotEvent},
        {231, &SpreaderInputEvent, &MonoVoiceSpreaderEvent},
    };
    for (const EventCase& c : events) {
        const EventRoutines* row = FindEventRoutines(c.id);
        ASSERT_NE(row, nullptr) << c.id;
        EXPECT_EQ(row->listed, kBothListed) << c.id;
        // AnyEvent stands for a routine without a name of its own.
        if (c.poly == &AnyEvent)
            EXPECT_NE(row->poly, nullptr) << c.id;
        else
            EXPECT_EQ(row->poly, c.poly) << c.id;
        if (c.mono == &AnyEvent)
            EXPECT_NE(row->mono, nullptr) << c.id;
        else
            EXPECT_EQ(row->mono, c.mono) << c.id;
    }

    // Each family row of the mix, math and voice-tool folders is the gathered row of its id.
    const std::span<const TypeRoutines> typeParts[] = {MixTypeRows(), MathTypeRows(), VoiceToolTypeRows()};
    for (const std::span<const TypeRoutines> part : typeParts)
        for (const TypeRoutines& row : part)
            EXPECT_EQ(FindTypeRoutines(row.typeId)->mono.routine, row.mono.routine) << row.typeId;
    const std::span<const EventRoutines> eventParts[] = {MathEventRows(), VoiceToolEventRows()};
    for (const std::span<const EventRoutines> part : eventParts)
        for (const EventRoutines& row : part)
            EXPECT_EQ(FindEventRoutines(row.id)->mono, row.mono) << row.id;
    for (const EventFamilyRoutines& family : MixEventFamilies()) {
        EXPECT_EQ(FindEventFamily(family.firstId), FindEventFamily(family.firstId + family.count - 1));
        EXPECT_EQ(FindEventFamily(family.firstId)->mono, family.mono) << family.firstId;
    }
}

TEST(ModuleRoutineTable, RefusesAFamilyThatSharesAnIdOrReachesOutside) {
    const std::span<const EventFamilyRoutines> own[] = {AllEventFamilies()};
    EXPECT_EQ(FirstFaultyEventFamilyId(own), -1);

    // A family whose last id is the first of a mix family, even in another part.
    const EventFamilyRoutines reaching[] = {{10200, 57, kBothListed}};
    const std::span<const EventFamilyRoutines> overlap[] = {MixEventFamilies(), reaching};
    EXPECT_EQ(FirstFaultyEventFamilyId(overlap), 10200);
    // Past 10329, before 10000, and a family of no ids.
    const EventFamilyRoutines faulty[] = {
        {10321, 10, kBothListed}, {9999, 2, kBothListed}, {10100, 0, kBothListed}};
    for (const EventFamilyRoutines& family : faulty) {
        const EventFamilyRoutines one[] = {family};
        EXPECT_EQ(
            FirstFaultyEventFamilyId(std::span<const std::span<const EventFamilyRoutines>>{{std::span(one)}}),
            family.firstId);
    }
    // Two families side by side are no fault.
    const EventFamilyRoutines adjacent[] = {{10000, 10, kBothListed}, {10010, 320, kBothListed}};
    EXPECT_EQ(FirstFaultyEventFamilyId(
                  std::span<const std::span<const EventFamilyRoutines>>{{std::span(adjacent)}}),
              -1);
}

} // namespace

namespace rowcoverage {

// A definition class that chose routines beside the rows would declare one of these.
template <class D>
concept ChoosesAudio = requires(const D& d, const TSModul& m) {
    d.GetAudioFkt(m, 1);
};
template <class D>
concept ChoosesEvents = requires(const D& d, const TSModul& m) {
    d.GetEventFkt(m, 1, 0);
};
template <class... D> constexpr bool kNoneChooses = ((!ChoosesAudio<D> && !ChoosesEvents<D>)&&...);

// The base has no chooser to override, and the definitions that once chose their routines
// declare none of their own.
static_assert(
    kNoneChooses<ModuleDefinition, MODDEFS::DelayDef, MODDEFS::DelayAllPassDef, MODDEFS::IterationDef,
                 MODDEFS::AudioStereoPanDef, MODDEFS::AudioXFadeDef, MODDEFS::RelayManyOneDef,
                 MODDEFS::RelayOneManyDef, MODDEFS::RouterManyOneDef, MODDEFS::RouterOneManyDef,
                 MODDEFS::Relay21Def, MODDEFS::Router21Def, MODDEFS::MixerDef>);

// The shared tables that the routines read, built as the program builds them when it starts
// (a Sine reads its table in its first frame), and freed again.
class ProgramTables {
public:
    ProgramTables() {
        if (!QX::GP::isStarted()) started_ = QX::GP::init(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild);
        built_ = InitAudioTables();
    }
    ~ProgramTables() {
        ExitSharedTables();
        if (started_) QX::GP::exit();
    }
    bool built() const { return built_; }

private:
    bool started_ = false;
    bool built_ = false;
};

// No type is served by two rows; every type of the type table whose module gets a routine, made
// and processed as the program makes it with one voice and with four, has its row in the index,
// and the index holds no row of a type outside the type table. The types whose definitions once
// chose their routines are served by their one row.
TEST(ModuleRoutineTable, EveryTypeWithARoutineIsServedByExactlyOneRow) {
    std::vector<int> ids;
    for (const TypeRoutines& row : AllTypeRoutines()) {
        ids.push_back(row.typeId);
        ASSERT_EQ(FindTypeRoutines(row.typeId), &row) << row.typeId;
        EXPECT_NE(GetModDat(row.typeId), nullptr) << row.typeId;
    }
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());

    const ProgramTables tables;
    ASSERT_TRUE(tables.built());
    const ModuleRoutineChooser& chooser = ModuleRoutineChooser::Model();
    int records = 0;
    int made = 0;
    int removed = 0;
    int served = 0;
    for (int type = 0; type <= kMaxModuleTypeId; ++type) {
        if (GetModDat(type) == nullptr) continue;
        ++records;
        for (const int voices : {1, 4}) {
            edittest::EditStructure s(voices);
            TSModul* module = s.Create(type);
            if (module == nullptr) continue;
            ++made;
            module->SetAlwaysActive(1);
            s.Process();
            // Processing takes out a voice spreader that nothing reads: such a module is gone.
            if (treewalk::Find(s.top.get(), [module](TSModul& m) { return &m == module; }) == nullptr) {
                ++removed;
                continue;
            }
            const bool hasRoutine = chooser.ChooseChainRoutine(*module, false).routine != nullptr ||
                                    chooser.ChooseChainRoutine(*module, true).routine != nullptr ||
                                    chooser.ChooseTick(*module) != nullptr ||
                                    chooser.ChooseClock(*module) != nullptr ||
                                    chooser.ChooseTempo(*module) != nullptr;
            if (!hasRoutine) continue;
            ++served;
            EXPECT_NE(FindTypeRoutines(type), nullptr) << type << " with " << voices << " voices";
        }
    }
    // Every type is made with both voice counts; the modules that get a routine (a type whose row
    // is lost gets none) are counted.
    EXPECT_EQ(made, 2 * records);
    EXPECT_EQ(removed, 2); // voice spreaders, which processing takes out when nothing reads them
    // 259: the Level Lamp and the Level Meter, with their input and level record, get their level
    // routine in both voice counts.
    EXPECT_EQ(served, 259);

    const ModuleTypeId picked[] = {MT_StereoPan,   MT_Crossfade,     MT_Selector, MT_Distributor,
                                   MT_RouterMTo1,  MT_Router1ToM,    MT_Relay,    MT_Router,
                                   MT_SingleDelay, MT_DiffuserDelay, MT_Iteration};
    for (const ModuleTypeId type : picked) {
        edittest::EditStructure s;
        TSModul* module = s.Create(type);
        ASSERT_NE(module, nullptr) << type;
        module->SetAlwaysActive(1);
        s.Process();
        const TypeRoutines* row = FindTypeRoutines(type);
        ASSERT_NE(row, nullptr) << type;
        EXPECT_NE(row->audio, nullptr) << type;
        EXPECT_NE(row->event, nullptr) << type;
        EXPECT_EQ(ModuleRoutineChooser::Model().ChooseChainRoutine(*module, false).routine,
                  module->IsAudio() || row->servesEventModules
                      ? PickTypeAudio(*module, module->mpMem->mNumVoices)
                      : nullptr)
            << type;
    }
    // The sample-memory types' rows serve the sampling choosers only.
    for (const TypeRoutines& row : SampleTypeRows()) {
        EXPECT_TRUE(FindTypeRoutines(row.typeId)->sampleMemory) << row.typeId;
        routinetest::Subject one(row.typeId, 1, 0);
        EXPECT_EQ(ChooseMonoAudioRoutine(*one.module), nullptr) << row.typeId;
    }
}

} // namespace rowcoverage
