// The rows of the module routine table (see ModuleRoutineTable.h) and its index by id.
//
// How a module family adds its routines (no chooser, getter or dispatcher code changes):
//
// 1. In the family folder (routines/osc, env, filter, ...), next to the routines: the family's
//    type rows, a constexpr array of TypeRoutines handed out by a function such as
//        std::span<const TypeRoutines> OscillatorTypeRows();
//    A routine that is the same for every module of the type goes into `.routine` (FormRow<K>(id)
//    of FormRow.h gives the row of the two forms of a per-voice step K); one that depends on the
//    module (input or channel count, mode bits, variant bit, view settings) into `.pick`, a
//    function of the module that answers the member or null, e.g. the Ladder's pick by its mode.
//    The polyphonic column serves voice memories of two or more voices, the monophonic column
//    one-voice memories; a one-voice module never gets a polyphonic routine, so a type that has
//    only polyphonic routines has none with one voice. Example:
//        FormRow<Sawtooth>(170),
//    The Ladder types (312, 313) and the Audio Table (208) are read by their own choosers through
//    the same rows; the type choosers give none for the Ladder types.
// 2. In the same folder, the family's event rows: a constexpr array of EventRoutines, one row per
//    event routine id, handed out by a function such as
//        std::span<const EventRoutines> OscillatorEventRows();
//    e.g. {34, kBothListed, &PitchToHertzEvent, &PitchToHertzEvent}. The `listed` column says which
//    dispatcher lists the id; a dispatcher answers DoNothing for an id it does not list and for a
//    listed id whose routine is still null.
// 3. The first time a family hands out rows, add its two functions to the parts that TheTables()
//    below gathers (and include its headers). A new module type of a family that has its folder
//    touches only that folder (its routines and its rows) and the type's row in the type table.
//
// The rows here serve the types and event ids whose family has no folder yet (kTypeRows,
// kEventRows) and the per-index families of ids 10000 to 10329 (kEventFamilies, a member lookup
// per library). Rows may stand in any order; the index refuses, when the program starts, an id
// that two rows claim or that lies outside it (type ids 0 to 523, event ids 0 to 377), and a row
// moved from here into its family folder must leave here.
#include "ModuleRoutineTable.h"

#include "EnvelopeEvents.h"
#include "Envelopes.h"
#include "FilterEvents.h"
#include "Filters.h"
#include "GrowingInputEvents.h"
#include "MathEventRoutines.h"
#include "ModuleTypeId.h"
#include "MonoModifierRoutines.h"
#include "NInputAudioRoutines.h"
#include "OscillatorEvents.h"
#include "Oscillators.h"
#include "TSModul.h"
#include "VoiceToolEvents.h"
#include "VoiceToolRoutines.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// --- Picks of the growing modules: by input port count.

AudioRoutine PickPolyAdd(const TSModul& m) {
    return PolyAddRoutine(m.mNumInPorts);
}
AudioRoutine PickMonoAdd(const TSModul& m) {
    return MonoAddRoutine(m.mNumInPorts);
}
AudioRoutine PickPolyMultiply(const TSModul& m) {
    return PolyMultiplyRoutine(m.mNumInPorts);
}
AudioRoutine PickMonoMultiply(const TSModul& m) {
    return MonoMultiplyRoutine(m.mNumInPorts);
}
// Amp/Mixer: two inputs per channel; an odd count has no routine.
AudioRoutine PickPolyMixer(const TSModul& m) {
    return m.mNumInPorts % 2 == 0 ? PolyMixerRoutine(m.mNumInPorts / 2) : nullptr;
}
AudioRoutine PickMonoMixer(const TSModul& m) {
    return m.mNumInPorts % 2 == 0 ? MonoMixerRoutine(m.mNumInPorts / 2) : nullptr;
}
// Stereo Amp/Mixer: three inputs per channel.
AudioRoutine PickPolyStereoMixer(const TSModul& m) {
    return m.mNumInPorts % 3 == 0 ? PolyStereoMixerRoutine(m.mNumInPorts / 3) : nullptr;
}
AudioRoutine PickMonoStereoMixer(const TSModul& m) {
    return m.mNumInPorts % 3 == 0 ? MonoStereoMixerRoutine(m.mNumInPorts / 3) : nullptr;
}

// Rows of types whose routines come from other module families and are not built yet: the row
// says the type is served, and the family fills in its routines.
constexpr TypeRoutines Row(int typeId) {
    TypeRoutines row;
    row.typeId = typeId;
    return row;
}
constexpr TypeRoutines MonoRow(int typeId, AudioRoutine mono) {
    TypeRoutines row;
    row.typeId = typeId;
    row.mono.routine = mono;
    return row;
}

constexpr TypeRoutines kTypeRows[] = {
    // XY (25): by its object type and connected inputs (object types 8, 9, 10 plot points).
    Row(25),
    // Level Lamp, Level Meter: monophonic only.
    MonoRow(28, &MonoLevelFollower),
    MonoRow(31, &MonoLevelFollower),
    // Clock routines: 1/96 Clock, Song Position.
    Row(63),
    Row(64),
    // Add, Multiply: 1 to 64 inputs (one input: the copy routine).
    {.typeId = 110, .poly = {.pick = &PickPolyAdd}, .mono = {.pick = &PickMonoAdd}},
    {.typeId = 111, .poly = {.pick = &PickPolyMultiply}, .mono = {.pick = &PickMonoMultiply}},
    // Math: Invert to Quantize.
    Row(112),
    Row(113),
    Row(114),
    Row(115),
    Row(116),
    Row(117),
    Row(118),
    Row(119),
    Row(120),
    Row(121),
    Row(122),
    Row(123),
    Row(124),
    Row(125),
    Row(126),
    Row(127),
    Row(128),
    Row(129),
    Row(130),
    Row(131),
    Row(132),
    Row(133),
    Row(134),
    // Amp/Mixer (even counts 2 to 64), Stereo Amp/Mixer (multiples of 3 from 3 to 63).
    {.typeId = 156, .poly = {.pick = &PickPolyMixer}, .mono = {.pick = &PickMonoMixer}},
    {.typeId = 157, .poly = {.pick = &PickPolyStereoMixer}, .mono = {.pick = &PickMonoStereoMixer}},
    // Ramp (207, by mode 0 to 3); Audio Table (208).
    Row(207),
    Row(208),
    // Sync Clock (clock routine), Clock Oscillator and the sequencers.
    Row(240),
    Row(241),
    Row(242),
    Row(243),
    Row(244),
    Row(245),
    // LFO, Slow Random (tick routines).
    Row(260),
    Row(261),
    // Multi-Tap Delay: tap readers by mode 0 to 2, and its tick routine.
    Row(341),
    // Unit Delay: the output step; the engine enters the store step (MonoCopy) behind it.
    MonoRow(345, &MonoUnitDelay),
    // Shapers, clippers and modifiers.
    MonoRow(360, &MonoSaturator),
    Row(361), // Saturator 2
    MonoRow(362, &MonoClipper),
    MonoRow(363, &MonoModClipper),
    MonoRow(364, &MonoMirror1),
    MonoRow(365, &MonoMirror2),
    MonoRow(366, &MonoChopper),
    MonoRow(367, &MonoShaper1BP),
    MonoRow(368, &MonoShaper2BP),
    MonoRow(369, &MonoShaper3BP),
    MonoRow(370, &MonoShaperParabolic),
    MonoRow(371, &MonoShaperCubic),
    MonoRow(372, &MonoSlewLimiter),
    MonoRow(373, &MonoPeakDetector),
    MonoRow(374, &MonoSampleHold),
    MonoRow(376, &MonoFrequencyDivider),
    // Timer; Hold (tick routine).
    MonoRow(419, &MonoTimerCount),
    Row(420),
    // Audio Voice Combiner: the sum of the voices; with one voice the value copy.
    {.typeId = 442, .poly = {.routine = &PolyAudioVoiceCombiner}, .mono = {.routine = &MonoCopy}},
    // A to E (tick routine), A to E (Trig), A to E (Perm), A to Gate.
    Row(446),
    MonoRow(447, &MonoAudioToEventTrig),
    MonoRow(448, &MonoAudioToEventPerm),
    MonoRow(449, &MonoAudioToGate),
    // To Voice, From Voice.
    Row(450),
    Row(451),
    MonoRow(452, &MonoAudioSmoother),
    // Event Smoother (tick), Tempo Info (tempo routine), System Info (monophonic tick).
    Row(453),
    Row(455),
    Row(458),
    // Voice Spreader: with one voice the Audio Voice Combiner's routine.
    MonoRow(520, &MonoCopy),
};

// --- Event ids below 10000. Every id that a dispatcher lists has a row, ascending.
constexpr EventRoutines kEventRows[] = {
    {0, kBothListed},                                    // no input: the empty routine
    {9, kBothListed, nullptr, &MonoNegateEvent},         // "Invert, -x" input 1
    {14, kBothListed, nullptr, &MonoReciprocalEvent},    // "Reciprocal, 1/x" input 1
    {15, kBothListed, nullptr, &MonoDivideXEvent},       // "Divide, x/y" input 1
    {16, kBothListed, nullptr, &MonoDivideYEvent},       // "Divide, x/y" input 2
    {41, kBothListed},                                   // "Clock Oscillator" "F"
    {42, kBothListed},                                   // "Clock Oscillator" "Snc"
    {84, kBothListed},                                   // "Ctrl. Shaper 1 BP" "In"
    {85, kBothListed},                                   // "Ctrl. Shaper 2 BP" "In"
    {86, kBothListed},                                   // "Ctrl. Shaper 3 BP" "In"
    {87, kBothListed},                                   // no input carries this id
    {88, kBothListed},                                   // no input carries this id
    {89, kBothListed},                                   // "Separator" "In"
    {90, kBothListed},                                   // "Randomizer" "In"
    {91, kBothListed},                                   // "Frequency Divider" (Event Processing) "Trig"
    {92, kBothListed},                                   // "Frequency Divider" (Event Processing) "Rst"
    {93, kBothListed, nullptr, &MonoQuantizeEvent},      // "Quantize" (Math) "In"
    {94, kBothListed},                                   // "Timer" "Trig"
    {95, kBothListed},                                   // "Event V.C. All" input 1
    {96, kBothListed},                                   // "Event V.C. Max" "In"
    {97, kBothListed},                                   // "Event V.C. Max" "G"
    {98, kBothListed},                                   // "Event V.C. Min" "In"
    {99, kBothListed},                                   // "Event V.C. Min" "G"
    {100, kBothListed, nullptr, &MonoDbToGainEvent},     // "Expon. (A)" "Lvl"
    {101, kBothListed, nullptr, &MonoPitchToHertzEvent}, // "Expon. (F)" "P"
    {102, kBothListed, nullptr, &MonoGainToDbEvent},     // "Log. (A)" "A"
    {103, kBothListed, nullptr, &MonoHertzToPitchEvent}, // "Log. (F)" "F"
    {104, kBothListed},                                  // "Audio Smoother" input 1
    {105, kBothListed},                                  // "Accumulator" "In"
    {106, kBothListed},                                  // "Accumulator" "Set"
    {107, kBothListed},                                  // "Counter" "Up"
    {108, kBothListed},                                  // "Counter" "Dn"
    {109, kBothListed},                                  // "Counter" "Set"
    {110, kBothListed},                                  // "Logic AND" "A"
    {111, kBothListed},                                  // "Logic AND" "B"
    {112, kBothListed},                                  // "Logic OR" "A"
    {113, kBothListed},                                  // "Logic OR" "B"
    {114, kBothListed},                                  // "Logic EXOR" "A"
    {115, kBothListed},                                  // "Logic EXOR" "B"
    {116, kBothListed},                                  // "Logic NOT" "In"
    {117, kBothListed},                                  // "Value" "In"
    {118, kMonoListed},                                  // "Master Tune/Level" "Tun"
    {122, kBothListed},                                  // "Unison Spread" input 1
    {123, kMonoListed},                                  // "Controller" (MIDI Out) input 1
    {124, kMonoListed},                                  // "Sel. Poly AT" (MIDI Out) input 1
    {125, kBothListed},                                  // "Note Pitch/Gate" "G"
    {126, kMonoListed},                                  // "Pitchbend" (MIDI Out) input 1
    {127, kMonoListed},                                  // "Program Change" (MIDI Out) input 1
    {128, kMonoListed},                                  // "Ch. Aftertouch" (MIDI Out) input 1
    {145, kBothListed},                                  // "Hold" "Trig"
    {146, kBothListed},                                  // "Event Table" "R"
    {147, kBothListed},                                  // "Event Table" "In"
    {149, kBothListed},                                  // "Audio Table", "Event Table" "XO"
    {150, kBothListed},                                  // "Audio Table", "Event Table" "XR"
    {151, kBothListed},                                  // "Audio Table", "Event Table" "YO"
    {152, kBothListed},                                  // "Audio Table", "Event Table" "YR"
    {158, kBothListed},                                  // no input carries this id
    {159, kMonoListed},                                  // "Tuning" "Tun"
    {160, kMonoListed},                                  // "Tuning" "Spr"
    {161, kMonoListed},                                  // "Tuning" "Shft"
    {162, kMonoListed},                                  // "Note Range" "Upr"
    {163, kMonoListed},                                  // "Note Range" "Lwr"
    {166, kBothListed},                                  // no input carries this id
    {167, kBothListed},                                  // no input carries this id
    {206, kBothListed},                                  // "Order" "In"
    {207, kBothListed},                                  // "To Voice" "In"
    {208, kBothListed, nullptr, &MonoSineCosineEvent},   // "Sine/Cosine" "In"
    {209, kBothListed, nullptr, &MonoSquareRootEvent},   // "Square Root" "In"
    {210, kBothListed, nullptr, &MonoModuloAEvent},      // "Modulo, x%y" "A"
    {211, kBothListed, nullptr, &MonoModuloBEvent},      // "Modulo, x%y" "B"
    {212, kBothListed},                                  // "Compare/Equal" "A"
    {213, kBothListed},                                  // "Compare/Equal" "B"
    {221, kMonoListed},                                  // "Set Random" input 1
    {224, kBothListed},                                  // no input carries this id
    {225, kBothListed},                                  // "From Voice" "In"
    {231, kBothListed, &PolyVoiceSpreaderEvent, &MonoVoiceSpreaderEvent}, // "Voice Spreader" input 1
    {240, kMonoListed},                                                   // no input carries this id
    {241, kMonoListed},                                                   // "Snapshot" "Recl"
    {242, kMonoListed},                                                   // "Snapshot" "St"
    {245, kMonoListed},                                                   // "Midi Channel" "ICh"
    {246, kMonoListed},                                                   // "Midi Channel" "OCh"
    {250, kMonoListed},                                                   // "Snapshot" "A"
    {251, kMonoListed},                                                   // "Snapshot" "B"
    {252, kMonoListed},                                                   // "Snapshot" "Mph"
    {253, kMonoListed},                                                   // "Snapshot" "MT"
    {255, kMonoListed},                                                   // "Snapshot" "Rnd"
    {256, kMonoListed},                                                   // "Snapshot" "Amt"
    {257, kMonoListed},                                                   // "Snapshot" "Mrg"
    {258, kMonoListed},                                                   // "Snapshot" "Sw"
    {329, kBothListed},                                                   // "Subtract" input 1
    {330, kBothListed},                                       // "Subtract" input 2; "GIOPTest" "-"
    {331, kBothListed},                                       // "Mult/Add, a*b+c" input 1
    {332, kBothListed},                                       // "Mult/Add, a*b+c" input 2
    {333, kBothListed},                                       // "Mult/Add, a*b+c" input 3
    {334, kMonoListed},                                       // "Master Tune/Level" "Lvl"
    {335, kBothListed},                                       // "Saturator 2" "LA"
    {336, kBothListed},                                       // "Saturator 2" "KH"
    {337, kBothListed},                                       // "Saturator 2" "KHA"
    {344, kBothListed},                                       // "Step Filter" "In"
    {345, kBothListed},                                       // "Step Filter" "Tol"
    {346, kBothListed},                                       // "Poly Aftertouch" (MIDI Out) "AT"
    {347, kMonoListed},                                       // "Start/Stop" (MIDI Out) "G"
    {348, kMonoListed},                                       // "Start/Stop" (MIDI Out) "Rst"
    {349, kMonoListed},                                       // "1/96 Clock" (MIDI Out) input 1
    {350, kMonoListed},                                       // "Song Position" (MIDI Out) "Trig"
    {351, kBothListed},                                       // "Compare" "A"
    {352, kBothListed},                                       // "Compare" "B"
    {353, kBothListed, nullptr, &MonoRectifyEvent},           // "Rectify, |x|" "In"
    {354, kBothListed, nullptr, &MonoRectifySignEvent},       // "Rectify/Sign" "In"
    {355, kBothListed, nullptr, &MonoPowerXEvent},            // "Power, x^y" "X"
    {356, kBothListed, nullptr, &MonoPowerYEvent},            // "Power, x^y" "Y"
    {357, kBothListed, nullptr, &MonoInverseSquareRootEvent}, // "1 / Square Root" "In"
    {358, kBothListed, nullptr, &MonoSineEvent},              // "Sine" (Math) "In"
    {359, kBothListed, nullptr, &MonoArcSinEvent},            // "ArcSin" "In"
    {360, kBothListed, nullptr, &MonoArcCosEvent},            // "ArcCos" "In"
    {361, kBothListed, nullptr, &MonoArcTanEvent},            // "ArcTan" "In"
    {362, kBothListed},                                       // "Iteration" "In"
    {363, kMonoListed},                                       // "Snap Value" input 1
    {364, kMonoListed},                                       // "OSC Send" "In"
    {376, kMonoListed},                                       // "Multi Picture" "BX"
    {377, kMonoListed},                                       // "Multi Picture" "BY"
};

// --- Per-index families of ids 10000 to 10329.
constexpr EventFamilyRoutines kEventFamilies[] = {
    {10000, 64, kBothListed, &PolyAddInEvent, &MonoAddInEvent},           // Add input k
    {10064, 64, kBothListed, &PolyMultInEvent, &MonoMultInEvent},         // Multiply input k
    {10128, 64, kBothListed, nullptr, nullptr},                           // store-if-changed input k
    {10192, 64, kBothListed, nullptr, nullptr},                           // Merge input k
    {10256, 32, kBothListed, &PolyMixerLevelEvent, &MonoMixerLevelEvent}, // Amp/Mixer "Lvl" k
    {10288, 21, kBothListed, &PolyStereoMixerLevelEvent, &MonoStereoMixerLevelEvent}, // Stereo "Lvl" k
    {10309, 21, kBothListed, &PolyStereoMixerPanEvent, &MonoStereoMixerPanEvent},     // Stereo "Pan" k
};

// --- The index of every row by id, gathered from this table and the family folders.

constexpr std::size_t kTypeIndexSize = kMaxModuleTypeId + 1;
constexpr std::size_t kEventIndexSize = 378;

// Rows gathered by id: `rows` holds the first `count` rows in id order, `at[id]` the place of the
// row of id or -1; `fault` is the first id that lies outside the index or that a second row
// claims, or -1.
template <class Row, std::size_t N> struct RowIndex {
    std::array<Row, N> rows{};
    std::size_t count = 0;
    std::array<std::int16_t, N> at{};
    int fault = -1;

    const Row* Find(int id) const {
        if (id < 0 || static_cast<std::size_t>(id) >= N) return nullptr;
        const int place = at[static_cast<std::size_t>(id)];
        return place >= 0 ? &rows[static_cast<std::size_t>(place)] : nullptr;
    }
};

template <auto IdMember, class Row, std::size_t N>
void Gather(std::span<const std::span<const Row>> parts, RowIndex<Row, N>& index) {
    std::array<const Row*, N> byId{};
    for (const std::span<const Row> part : parts) {
        for (const Row& row : part) {
            const int id = row.*IdMember;
            if (id < 0 || static_cast<std::size_t>(id) >= N ||
                byId[static_cast<std::size_t>(id)] != nullptr) {
                if (index.fault < 0) index.fault = id;
                continue;
            }
            byId[static_cast<std::size_t>(id)] = &row;
        }
    }
    index.at.fill(-1);
    for (std::size_t id = 0; id < N; ++id) {
        if (byId[id] == nullptr) continue;
        index.at[id] = static_cast<std::int16_t>(index.count);
        index.rows[index.count++] = *byId[id];
    }
}

using TypeIndex = RowIndex<TypeRoutines, kTypeIndexSize>;
using EventIndex = RowIndex<EventRoutines, kEventIndexSize>;

void GatherTypes(std::span<const std::span<const TypeRoutines>> parts, TypeIndex& index) {
    Gather<&TypeRoutines::typeId>(parts, index);
}

void GatherEvents(std::span<const std::span<const EventRoutines>> parts, EventIndex& index) {
    Gather<&EventRoutines::id>(parts, index);
}

struct Tables {
    TypeIndex types;
    EventIndex events;
};

// Built on first use; the program stops when two rows claim one id.
const Tables& TheTables() {
    static const Tables tables = [] {
        Tables t;
        const std::span<const TypeRoutines> typeParts[] = {kTypeRows, OscillatorTypeRows(),
                                                           EnvelopeTypeRows(), FilterTypeRows()};
        const std::span<const EventRoutines> eventParts[] = {kEventRows, OscillatorEventRows(),
                                                             EnvelopeEventRows(), FilterEventRows()};
        GatherTypes(typeParts, t.types);
        GatherEvents(eventParts, t.events);
        if (t.types.fault >= 0 || t.events.fault >= 0) {
            std::fprintf(stderr,
                         "module routine table: an id with two rows or outside the index (type id %d, event "
                         "id %d; -1: none)\n",
                         t.types.fault, t.events.fault);
            std::abort();
        }
        return t;
    }();
    return tables;
}

// The index is built while the program starts, before any thread reads it.
[[maybe_unused]] const Tables& kBuiltAtStart = TheTables();

} // namespace

const TypeRoutines* FindTypeRoutines(int typeId) {
    return TheTables().types.Find(typeId);
}

const EventRoutines* FindEventRoutines(std::int32_t id) {
    return TheTables().events.Find(id);
}

const EventFamilyRoutines* FindEventFamily(std::int32_t id) {
    for (const EventFamilyRoutines& family : kEventFamilies)
        if (id >= family.firstId && id - family.firstId < family.count) return &family;
    return nullptr;
}

std::span<const TypeRoutines> AllTypeRoutines() {
    const TypeIndex& index = TheTables().types;
    return {index.rows.data(), index.count};
}

std::span<const EventRoutines> AllEventRoutines() {
    const EventIndex& index = TheTables().events;
    return {index.rows.data(), index.count};
}

int FirstFaultyTypeId(std::span<const std::span<const TypeRoutines>> parts) {
    const auto index = std::make_unique<TypeIndex>();
    GatherTypes(parts, *index);
    return index->fault;
}

int FirstFaultyEventId(std::span<const std::span<const EventRoutines>> parts) {
    const auto index = std::make_unique<EventIndex>();
    GatherEvents(parts, *index);
    return index->fault;
}

std::span<const EventFamilyRoutines> AllEventFamilies() {
    return kEventFamilies;
}
