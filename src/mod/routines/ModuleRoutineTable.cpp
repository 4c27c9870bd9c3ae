// The rows of the module routine table (see ModuleRoutineTable.h).
//
// How a module family adds its routines (no chooser, getter or dispatcher code changes):
//
// 1. Audio, tick, clock, tempo and graph routines, by module type id: give the type's row in
//    kTypeRows its routines, or add a row when the type has none yet (rows may stand in any order;
//    the build refuses a type id that has two rows or lies outside 0 to 523). A routine that is the
//    same for every module of the type goes into `.routine`; one that depends on the module (input
//    or channel count, mode bits, variant bit, view settings) into `.pick`, a function of the module
//    that answers the member or null. The polyphonic column serves voice memories of two or more
//    voices, the monophonic column one-voice memories; a one-voice module never gets a polyphonic
//    routine, so a type that has only polyphonic routines has none with one voice. Example:
//        {.typeId = 170, .poly = {.routine = &PolySawtooth}, .mono = {.routine = &MonoSawtooth}},
//    The Ladder types (312, 313) and the Audio Table (208) are read by their own choosers through
//    the same rows; the type choosers give none for the Ladder types.
// 2. Event routines, by event routine id: fill in the routines of the id's row in kEventRows, e.g.
//        {34, kBothListed, &PolyOscPitchEvent, &MonoOscPitchEvent},
//    The `listed` column says which dispatcher lists the id; a dispatcher answers DoNothing for an
//    id it does not list and for a listed id whose routine is still null. Per-index families are
//    rows of kEventFamilies with a member lookup per library.
// 3. Include the family's header below.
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

#include <algorithm>
#include <array>
#include <cstddef>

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
    // Oscillators "Sawtooth" to "Impulse Sync", the step and ramp oscillators, "Noise", "Random",
    // "Geiger"; Ramp (207, by mode 0 to 3); Audio Table (208).
    {.typeId = 170, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 171, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 172, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 173, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 174, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 175, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 176, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 177, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 178, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 179, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 180, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 181, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 182, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 183, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 184, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 185, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 186, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 187, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 188, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 189, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 190, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 191, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 192, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 193, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 194, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 195, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 196, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 197, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 198, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 199, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 200, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 201, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 202, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 203, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 204, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 205, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    {.typeId = 206, .poly = {.pick = &PickPolyOscillator}, .mono = {.pick = &PickMonoOscillator}},
    Row(207),
    Row(208),
    // Sync Clock (clock routine), Clock Oscillator and the sequencers.
    Row(240),
    Row(241),
    Row(242),
    Row(243),
    Row(244),
    Row(245),
    // LFO, Slow Random (tick routines); the envelopes "H" to "6-Ramp".
    Row(260),
    Row(261),
    {.typeId = 262, .poly = {.pick = &PickPolyEnvelope}, .mono = {.pick = &PickMonoEnvelope}},
    {.typeId = 263, .poly = {.pick = &PickPolyEnvelope}, .mono = {.pick = &PickMonoEnvelope}},
    {.typeId = 264, .poly = {.pick = &PickPolyEnvelope}, .mono = {.pick = &PickMonoEnvelope}},
    {.typeId = 265, .poly = {.pick = &PickPolyEnvelope}, .mono = {.pick = &PickMonoEnvelope}},
    {.typeId = 266, .poly = {.pick = &PickPolyEnvelope}, .mono = {.pick = &PickMonoEnvelope}},
    {.typeId = 267, .poly = {.pick = &PickPolyEnvelope}, .mono = {.pick = &PickMonoEnvelope}},
    {.typeId = 268, .poly = {.pick = &PickPolyEnvelope}, .mono = {.pick = &PickMonoEnvelope}},
    {.typeId = 269, .poly = {.pick = &PickPolyEnvelope}, .mono = {.pick = &PickMonoEnvelope}},
    {.typeId = 270, .poly = {.pick = &PickPolyEnvelope}, .mono = {.pick = &PickMonoEnvelope}},
    {.typeId = 271, .poly = {.pick = &PickPolyEnvelope}, .mono = {.pick = &PickMonoEnvelope}},
    {.typeId = 272, .poly = {.pick = &PickPolyEnvelope}, .mono = {.pick = &PickMonoEnvelope}},
    {.typeId = 273, .poly = {.pick = &PickPolyEnvelope}, .mono = {.pick = &PickMonoEnvelope}},
    {.typeId = 274, .poly = {.pick = &PickPolyEnvelope}, .mono = {.pick = &PickMonoEnvelope}},
    {.typeId = 275, .poly = {.pick = &PickPolyEnvelope}, .mono = {.pick = &PickMonoEnvelope}},
    {.typeId = 276, .poly = {.pick = &PickPolyEnvelope}, .mono = {.pick = &PickMonoEnvelope}},
    {.typeId = 277, .poly = {.pick = &PickPolyEnvelope}, .mono = {.pick = &PickMonoEnvelope}},
    {.typeId = 278, .poly = {.pick = &PickPolyEnvelope}, .mono = {.pick = &PickMonoEnvelope}},
    {.typeId = 279, .poly = {.pick = &PickPolyEnvelope}, .mono = {.pick = &PickMonoEnvelope}},
    // Filters and equalisers; Ladder, Ladder FM (312, 313: their own choosers read these rows).
    {.typeId = 300, .poly = {.pick = &PickPolyFilter}, .mono = {.pick = &PickMonoFilter}},
    {.typeId = 301, .poly = {.pick = &PickPolyFilter}, .mono = {.pick = &PickMonoFilter}},
    {.typeId = 302, .poly = {.pick = &PickPolyFilter}, .mono = {.pick = &PickMonoFilter}},
    {.typeId = 303, .poly = {.pick = &PickPolyFilter}, .mono = {.pick = &PickMonoFilter}},
    {.typeId = 304, .poly = {.pick = &PickPolyFilter}, .mono = {.pick = &PickMonoFilter}},
    {.typeId = 305, .poly = {.pick = &PickPolyFilter}, .mono = {.pick = &PickMonoFilter}},
    {.typeId = 306, .poly = {.pick = &PickPolyFilter}, .mono = {.pick = &PickMonoFilter}},
    {.typeId = 307, .poly = {.pick = &PickPolyFilter}, .mono = {.pick = &PickMonoFilter}},
    {.typeId = 308, .poly = {.pick = &PickPolyFilter}, .mono = {.pick = &PickMonoFilter}},
    {.typeId = 309, .poly = {.pick = &PickPolyFilter}, .mono = {.pick = &PickMonoFilter}},
    {.typeId = 310, .poly = {.pick = &PickPolyFilter}, .mono = {.pick = &PickMonoFilter}},
    {.typeId = 311, .poly = {.pick = &PickPolyFilter}, .mono = {.pick = &PickMonoFilter}},
    {.typeId = 312, .poly = {.pick = &PickPolyLadder}, .mono = {.pick = &PickMonoLadder}},
    {.typeId = 313, .poly = {.pick = &PickPolyLadder}, .mono = {.pick = &PickMonoLadder}},
    {.typeId = 314, .poly = {.pick = &PickPolyFilter}, .mono = {.pick = &PickMonoFilter}},
    {.typeId = 315, .poly = {.pick = &PickPolyFilter}, .mono = {.pick = &PickMonoFilter}},
    {.typeId = 316, .poly = {.pick = &PickPolyFilter}, .mono = {.pick = &PickMonoFilter}},
    {.typeId = 317, .poly = {.pick = &PickPolyFilter}, .mono = {.pick = &PickMonoFilter}},
    {.typeId = 318, .poly = {.pick = &PickPolyFilter}, .mono = {.pick = &PickMonoFilter}},
    {.typeId = 319, .poly = {.pick = &PickPolyFilter}, .mono = {.pick = &PickMonoFilter}},
    {.typeId = 320, .poly = {.pick = &PickPolyFilter}, .mono = {.pick = &PickMonoFilter}},
    {.typeId = 321, .poly = {.pick = &PickPolyFilter}, .mono = {.pick = &PickMonoFilter}},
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

constexpr int kTypeIndexSize = kMaxModuleTypeId + 1;

constexpr std::array<std::int16_t, kTypeIndexSize> MakeTypeIndex() {
    std::array<std::int16_t, kTypeIndexSize> index{};
    for (auto& entry : index)
        entry = -1;
    for (std::size_t i = 0; i < std::size(kTypeRows); ++i) {
        const int id = kTypeRows[i].typeId;
        if (id < 0 || id >= kTypeIndexSize || index[static_cast<std::size_t>(id)] != -1)
            throw "a type row lies outside 0 to 523 or is entered twice";
        index[static_cast<std::size_t>(id)] = static_cast<std::int16_t>(i);
    }
    return index;
}
constexpr auto kTypeIndex = MakeTypeIndex();

// --- Event ids below 10000. Every id that a dispatcher lists has a row, ascending.
constexpr EventRoutines kEventRows[] = {
    {0, kBothListed},                                                        // no input: the empty routine
    {9, kBothListed, nullptr, &MonoNegateEvent},                             // "Invert, -x" input 1
    {14, kBothListed, nullptr, &MonoReciprocalEvent},                        // "Reciprocal, 1/x" input 1
    {15, kBothListed, nullptr, &MonoDivideXEvent},                           // "Divide, x/y" input 1
    {16, kBothListed, nullptr, &MonoDivideYEvent},                           // "Divide, x/y" input 2
    {18, kBothListed, &SymmetryEvent, &SymmetryEvent},                       // "Tri/Par Symm" "W"
    {19, kBothListed, &ParabolaWidthEvent, &ParabolaWidthEvent},             // "Par PWM" "W"
    {20, kBothListed, &RampStepLevelEvent<1, 4>, &RampStepLevelEvent<1, 4>}, // "4-Ramp" (Multistep) "S1"
    {21, kBothListed, &RampStepLevelEvent<1, 5>, &RampStepLevelEvent<1, 5>}, // "5-Ramp" (Multistep) "S1"
    {22, kBothListed, &RampStepLevelEvent<1, 6>, &RampStepLevelEvent<1, 6>}, // "6-Ramp" (Multistep) "S1"
    {23, kBothListed, &RampStepLevelEvent<1, 8>, &RampStepLevelEvent<1, 8>}, // "8-Ramp" "S1"
    {24, kBothListed, &RampStepLevelEvent<2, 8>,
     &RampStepLevelEvent<2, 8>}, // "4-Ramp" (Multistep), "5-Ramp" (Multistep), "6-Ramp" (Multistep), "8-Ramp"
                                 // "S2"
    {25, kBothListed, &RampStepLevelEvent<3, 8>,
     &RampStepLevelEvent<3, 8>}, // "4-Ramp" (Multistep), "5-Ramp" (Multistep), "6-Ramp" (Multistep), "8-Ramp"
                                 // "S3"
    {26, kBothListed, &RampStepLevelEvent<4, 4>, &RampStepLevelEvent<4, 4>}, // "4-Ramp" (Multistep) "S4"
    {27, kBothListed, &RampStepLevelEvent<4, 8>,
     &RampStepLevelEvent<4, 8>}, // "5-Ramp" (Multistep), "6-Ramp" (Multistep), "8-Ramp" "S4"
    {28, kBothListed, &RampStepLevelEvent<5, 5>, &RampStepLevelEvent<5, 5>}, // "5-Ramp" (Multistep) "S5"
    {29, kBothListed, &RampStepLevelEvent<5, 8>,
     &RampStepLevelEvent<5, 8>}, // "6-Ramp" (Multistep), "8-Ramp" "S5"
    {30, kBothListed, &RampStepLevelEvent<6, 6>, &RampStepLevelEvent<6, 6>}, // "6-Ramp" (Multistep) "S6"
    {31, kBothListed, &RampStepLevelEvent<6, 8>, &RampStepLevelEvent<6, 8>}, // "8-Ramp" "S6"
    {32, kBothListed, &RampStepLevelEvent<7, 8>, &RampStepLevelEvent<7, 8>}, // "8-Ramp" "S7"
    {33, kBothListed, &RampStepLevelEvent<8, 8>, &RampStepLevelEvent<8, 8>}, // "8-Ramp" "S8"
    // "Saw FM", "Saw Sync", "Tri FM", "Tri Sync", "Par FM", "Par Sync", "Sine FM", "Sine Sync", "Pulse FM",
    // "Pulse
    //   Sync", "Pulse 1-ramp", "Pulse 2-ramp", "Impulse FM", "Impulse Sync", "4-Step", "4-Ramp" (Multistep),
    //   "5-Step", "5-Ramp" (Multistep), "6-Step" (Multistep), "6-Ramp" (Multistep), "8-Step" (Multistep),
    //   "8-Ramp", "Random", "HP/LP 1-Pole FM", "Multi 2-Pole FM", "Multi/Notch 2-Pole FM", "Multi/LP 4-Pole
    //   FM", "Multi/HP 4-Pole FM", "Peak EQ FM", "High Shelf EQ FM", "Low Shelf EQ FM" "P"
    {34, kBothListed, &PitchToHertzEvent, &PitchToHertzEvent},
    {35, kBothListed, &PitchToIncrementEvent,
     &PitchToIncrementEvent}, // "Sawtooth", "Saw Pulse", "Bi-Saw", "Par PWM", "Pulse", "Bi-Pulse", "Impulse"
                              // "P"
    {36, kBothListed, &PitchToSymmetryIncrementEvent, &PitchToSymmetryIncrementEvent}, // "Tri/Par Symm" "P"
    {37, kBothListed, &PitchToTriangleIncrementEvent,
     &PitchToTriangleIncrementEvent}, // "Triangle", "Parabol" "P"
    {38, kBothListed, &PitchToSineIncrementEvent,
     &PitchToSineIncrementEvent},                                // "Sine" (Multistep), "Multi-Sine" "P"
    {39, kBothListed, &OnePoleCutoffEvent, &OnePoleCutoffEvent}, // "HP/LP 1-Pole" "P"
    {40, kBothListed, &ShelfCutoffEvent, &ShelfCutoffEvent},     // "High Shelf EQ", "Low Shelf EQ" "P"
    {41, kBothListed},                                           // "Clock Oscillator" "F"
    {42, kBothListed},                                           // "Clock Oscillator" "Snc"
    // "Multi 2-Pole FM", "Multi/Notch 2-Pole FM", "Multi/LP 4-Pole FM", "Multi/HP 4-Pole FM", "Peak EQ FM"
    // "Res"
    {53, kBothListed, &FMResonanceEvent, &FMResonanceEvent},
    {54, kBothListed, &PeakBoostEvent, &PeakBoostEvent},           // "Peak EQ", "Peak EQ FM" "B"
    {55, kBothListed, &HighShelfBoostEvent, &HighShelfBoostEvent}, // "High Shelf EQ", "High Shelf EQ FM" "B"
    {56, kBothListed, &LowShelfBoostEvent, &LowShelfBoostEvent},   // "Low Shelf EQ", "Low Shelf EQ FM" "B"
    {57, kBothListed, &TableCutoffEvent,
     &TableCutoffEvent}, // "Multi 2-Pole", "Multi/Notch 2-Pole", "Multi/LP 4-Pole", "Multi/HP 4-Pole", "Peak
                         // EQ" "P"
    {58, kBothListed, &TableResonanceEvent,
     &TableResonanceEvent}, // "Multi 2-Pole", "Multi/Notch 2-Pole", "Multi/LP 4-Pole", "Multi/HP 4-Pole",
                            // "Peak EQ" "Res"
    {59, kBothListed, &IntegratorSetEvent, &IntegratorSetEvent},       // "Integrator" "Set"
    {63, kBothListed, &HoldEnvelopeGateEvent, &HoldEnvelopeGateEvent}, // "AHDSR" "G"
    {64, kBothListed, &BreakpointEnvelopeGateEvent,
     &BreakpointEnvelopeGateEvent}, // "DBDR", "DBDSR", "ADBDR", "ADBDSR", "AHDBDR" "G"
    {65, kBothListed, &RampEnvelopeGateEvent,
     &RampEnvelopeGateEvent}, // "4-Ramp" (LFO, Envelope), "5-Ramp" (LFO, Envelope), "6-Ramp" (LFO, Envelope)
                              // "G"
    {66, kBothListed, &HoldTimeEvent, &HoldTimeEvent},     // "H", "HR", "AHDSR", "AHDBDR" "H"
    {67, kBothListed, &AttackTimeEvent, &AttackTimeEvent}, // "AD", "ADBDR", "ADBDSR", "AHDSR", "AHDBDR" "A"
    // "D", "AD", "AHDSR" "D"; "DBDR", "DBDSR", "ADBDR", "ADBDSR", "AHDBDR" "D2"; "Peak Detector" "Rel"
    {68, kBothListed, &DecayTimeEvent, &DecayTimeEvent},
    {69, kBothListed, &Decay1TimeEvent,
     &Decay1TimeEvent}, // "DBDR", "DBDSR", "ADBDR", "ADBDSR", "AHDBDR" "D1"
    {70, kBothListed, &ReleaseTimeEvent,
     &ReleaseTimeEvent}, // "HR", "DBDR", "DBDSR", "ADBDR", "ADBDSR", "AHDSR", "AHDBDR" "R"
    {71, kBothListed, &SustainEvent, &SustainEvent},       // "DBDSR", "ADBDSR", "AHDSR" "S"
    {72, kBothListed, &BreakpointEvent, &BreakpointEvent}, // "DBDR", "DBDSR", "ADBDR", "ADBDSR", "AHDBDR" "B"
    {73, kBothListed, &RampEnvelopeTimeEvent<6>,
     &RampEnvelopeTimeEvent<6>}, // "4-Ramp" (LFO, Envelope), "5-Ramp" (LFO, Envelope), "6-Ramp" (LFO,
                                 // Envelope) "T1"
    {74, kBothListed, &RampEnvelopeTimeEvent<8>,
     &RampEnvelopeTimeEvent<8>}, // "4-Ramp" (LFO, Envelope), "5-Ramp" (LFO, Envelope), "6-Ramp" (LFO,
                                 // Envelope) "T2"
    {75, kBothListed, &RampEnvelopeTimeEvent<10>,
     &RampEnvelopeTimeEvent<10>}, // "4-Ramp" (LFO, Envelope), "5-Ramp" (LFO, Envelope), "6-Ramp" (LFO,
                                  // Envelope) "T3"
    {76, kBothListed, &RampEnvelopeTimeEvent<12>,
     &RampEnvelopeTimeEvent<12>}, // "5-Ramp" (LFO, Envelope), "6-Ramp" (LFO, Envelope) "T4"
    {77, kBothListed, &RampEnvelopeTimeEvent<14>,
     &RampEnvelopeTimeEvent<14>}, // "6-Ramp" (LFO, Envelope) "T5"
    {78, kBothListed, &RampReleaseTimeEvent,
     &RampReleaseTimeEvent}, // "4-Ramp" (LFO, Envelope), "5-Ramp" (LFO, Envelope), "6-Ramp" (LFO, Envelope)
                             // "TR"
    {79, kBothListed, &RampEnvelopeLevelEvent<7, 0, 9>,
     &RampEnvelopeLevelEvent<7, 0, 9>}, // "4-Ramp" (LFO, Envelope), "5-Ramp" (LFO, Envelope), "6-Ramp" (LFO,
                                        // Envelope) "L1"
    {80, kBothListed, &RampEnvelopeLevelEvent<9, 7, 11>,
     &RampEnvelopeLevelEvent<9, 7, 11>}, // "4-Ramp" (LFO, Envelope), "5-Ramp" (LFO, Envelope), "6-Ramp" (LFO,
                                         // Envelope) "L2"
    {81, kBothListed, &RampEnvelopeLevelEvent<11, 9, 13>,
     &RampEnvelopeLevelEvent<11, 9, 13>}, // "4-Ramp" (LFO, Envelope) "LS"; "5-Ramp" (LFO, Envelope), "6-Ramp"
                                          // (LFO, Envelope) "L3"
    {82, kBothListed, &RampEnvelopeLevelEvent<13, 11, 15>,
     &RampEnvelopeLevelEvent<13, 11, 15>}, // "5-Ramp" (LFO, Envelope) "LS"; "6-Ramp" (LFO, Envelope) "L4"
    {83, kBothListed, &RampEnvelopeLevelEvent<15, 13, 0>,
     &RampEnvelopeLevelEvent<15, 13, 0>},                   // "6-Ramp" (LFO, Envelope) "LS"
    {84, kBothListed},                                      // "Ctrl. Shaper 1 BP" "In"
    {85, kBothListed},                                      // "Ctrl. Shaper 2 BP" "In"
    {86, kBothListed},                                      // "Ctrl. Shaper 3 BP" "In"
    {87, kBothListed},                                      // no input carries this id
    {88, kBothListed},                                      // no input carries this id
    {89, kBothListed},                                      // "Separator" "In"
    {90, kBothListed},                                      // "Randomizer" "In"
    {91, kBothListed},                                      // "Frequency Divider" (Event Processing) "Trig"
    {92, kBothListed},                                      // "Frequency Divider" (Event Processing) "Rst"
    {93, kBothListed, nullptr, &MonoQuantizeEvent},         // "Quantize" (Math) "In"
    {94, kBothListed},                                      // "Timer" "Trig"
    {95, kBothListed},                                      // "Event V.C. All" input 1
    {96, kBothListed},                                      // "Event V.C. Max" "In"
    {97, kBothListed},                                      // "Event V.C. Max" "G"
    {98, kBothListed},                                      // "Event V.C. Min" "In"
    {99, kBothListed},                                      // "Event V.C. Min" "G"
    {100, kBothListed, nullptr, &MonoDbToGainEvent},        // "Expon. (A)" "Lvl"
    {101, kBothListed, nullptr, &MonoPitchToHertzEvent},    // "Expon. (F)" "P"
    {102, kBothListed, nullptr, &MonoGainToDbEvent},        // "Log. (A)" "A"
    {103, kBothListed, nullptr, &MonoHertzToPitchEvent},    // "Log. (F)" "F"
    {104, kBothListed},                                     // "Audio Smoother" input 1
    {105, kBothListed},                                     // "Accumulator" "In"
    {106, kBothListed},                                     // "Accumulator" "Set"
    {107, kBothListed},                                     // "Counter" "Up"
    {108, kBothListed},                                     // "Counter" "Dn"
    {109, kBothListed},                                     // "Counter" "Set"
    {110, kBothListed},                                     // "Logic AND" "A"
    {111, kBothListed},                                     // "Logic AND" "B"
    {112, kBothListed},                                     // "Logic OR" "A"
    {113, kBothListed},                                     // "Logic OR" "B"
    {114, kBothListed},                                     // "Logic EXOR" "A"
    {115, kBothListed},                                     // "Logic EXOR" "B"
    {116, kBothListed},                                     // "Logic NOT" "In"
    {117, kBothListed},                                     // "Value" "In"
    {118, kMonoListed},                                     // "Master Tune/Level" "Tun"
    {122, kBothListed},                                     // "Unison Spread" input 1
    {123, kMonoListed},                                     // "Controller" (MIDI Out) input 1
    {124, kMonoListed},                                     // "Sel. Poly AT" (MIDI Out) input 1
    {125, kBothListed},                                     // "Note Pitch/Gate" "G"
    {126, kMonoListed},                                     // "Pitchbend" (MIDI Out) input 1
    {127, kMonoListed},                                     // "Program Change" (MIDI Out) input 1
    {128, kMonoListed},                                     // "Ch. Aftertouch" (MIDI Out) input 1
    {145, kBothListed},                                     // "Hold" "Trig"
    {146, kBothListed},                                     // "Event Table" "R"
    {147, kBothListed},                                     // "Event Table" "In"
    {149, kBothListed},                                     // "Audio Table", "Event Table" "XO"
    {150, kBothListed},                                     // "Audio Table", "Event Table" "XR"
    {151, kBothListed},                                     // "Audio Table", "Event Table" "YO"
    {152, kBothListed},                                     // "Audio Table", "Event Table" "YR"
    {158, kBothListed},                                     // no input carries this id
    {159, kMonoListed},                                     // "Tuning" "Tun"
    {160, kMonoListed},                                     // "Tuning" "Spr"
    {161, kMonoListed},                                     // "Tuning" "Shft"
    {162, kMonoListed},                                     // "Note Range" "Upr"
    {163, kMonoListed},                                     // "Note Range" "Lwr"
    {166, kBothListed},                                     // no input carries this id
    {167, kBothListed},                                     // no input carries this id
    {206, kBothListed},                                     // "Order" "In"
    {207, kBothListed},                                     // "To Voice" "In"
    {208, kBothListed, nullptr, &MonoSineCosineEvent},      // "Sine/Cosine" "In"
    {209, kBothListed, nullptr, &MonoSquareRootEvent},      // "Square Root" "In"
    {210, kBothListed, nullptr, &MonoModuloAEvent},         // "Modulo, x%y" "A"
    {211, kBothListed, nullptr, &MonoModuloBEvent},         // "Modulo, x%y" "B"
    {212, kBothListed},                                     // "Compare/Equal" "A"
    {213, kBothListed},                                     // "Compare/Equal" "B"
    {219, kBothListed, &GeigerRateEvent, &GeigerRateEvent}, // "Geiger" "P"
    {220, kBothListed, &GeigerRegularityEvent, &GeigerRegularityEvent}, // "Geiger" "Rnd"
    {221, kMonoListed},                                                 // "Set Random" input 1
    {222, kBothListed, &LadderCutoffEvent, &LadderCutoffEvent},         // "Ladder" "P"
    {223, kBothListed, &LadderResonanceEvent, &LadderResonanceEvent},   // "Ladder", "Ladder FM" "Res"
    {224, kBothListed},                                                 // no input carries this id
    {225, kBothListed},                                                 // "From Voice" "In"
    {226, kBothListed, &GateEnvelopeGateEvent,
     &GateEnvelopeGateEvent},                                         // "DR", "DSR", "AR", "ADR", "ADSR" "G"
    {227, kBothListed, &AttackTimeEvent, &AttackTimeEvent},           // "AR", "ADR", "ADSR" "A"
    {228, kBothListed, &GateDecayTimeEvent, &GateDecayTimeEvent},     // "DR", "DSR", "ADR", "ADSR" "D"
    {229, kBothListed, &GateReleaseTimeEvent, &GateReleaseTimeEvent}, // "DR", "DSR", "AR", "ADR", "ADSR" "R"
    {230, kBothListed, &GateSustainEvent, &GateSustainEvent},         // "DSR", "ADSR" "S"
    {231, kBothListed, &PolyVoiceSpreaderEvent, &MonoVoiceSpreaderEvent}, // "Voice Spreader" input 1
    {232, kBothListed, &LadderFMCutoffEvent, &LadderFMCutoffEvent},       // "Ladder FM" "P"
    {233, kBothListed, &Lyndrel7CutoffEvent, &Lyndrel7CutoffEvent},       // "Lyndrel-7" "P"
    {234, kBothListed, &Lyndrel7ResonanceEvent, &Lyndrel7ResonanceEvent}, // "Lyndrel-7" "Res"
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
    {330, kBothListed},                                           // "Subtract" input 2; "GIOPTest" "-"
    {331, kBothListed},                                           // "Mult/Add, a*b+c" input 1
    {332, kBothListed},                                           // "Mult/Add, a*b+c" input 2
    {333, kBothListed},                                           // "Mult/Add, a*b+c" input 3
    {334, kMonoListed},                                           // "Master Tune/Level" "Lvl"
    {335, kBothListed},                                           // "Saturator 2" "LA"
    {336, kBothListed},                                           // "Saturator 2" "KH"
    {337, kBothListed},                                           // "Saturator 2" "KHA"
    {338, kBothListed, nullptr, &MonoSaturator2OffsetEvent},      // "Saturator 2" "Offs"
    {344, kBothListed},                                           // "Step Filter" "In"
    {345, kBothListed},                                           // "Step Filter" "Tol"
    {346, kBothListed},                                           // "Poly Aftertouch" (MIDI Out) "AT"
    {347, kMonoListed},                                           // "Start/Stop" (MIDI Out) "G"
    {348, kMonoListed},                                           // "Start/Stop" (MIDI Out) "Rst"
    {349, kMonoListed},                                           // "1/96 Clock" (MIDI Out) input 1
    {350, kMonoListed},                                           // "Song Position" (MIDI Out) "Trig"
    {351, kBothListed},                                           // "Compare" "A"
    {352, kBothListed},                                           // "Compare" "B"
    {353, kBothListed, nullptr, &MonoRectifyEvent},               // "Rectify, |x|" "In"
    {354, kBothListed, nullptr, &MonoRectifySignEvent},           // "Rectify/Sign" "In"
    {355, kBothListed, nullptr, &MonoPowerXEvent},                // "Power, x^y" "X"
    {356, kBothListed, nullptr, &MonoPowerYEvent},                // "Power, x^y" "Y"
    {357, kBothListed, nullptr, &MonoInverseSquareRootEvent},     // "1 / Square Root" "In"
    {358, kBothListed, nullptr, &MonoSineEvent},                  // "Sine" (Math) "In"
    {359, kBothListed, nullptr, &MonoArcSinEvent},                // "ArcSin" "In"
    {360, kBothListed, nullptr, &MonoArcCosEvent},                // "ArcCos" "In"
    {361, kBothListed, nullptr, &MonoArcTanEvent},                // "ArcTan" "In"
    {362, kBothListed},                                           // "Iteration" "In"
    {363, kMonoListed},                                           // "Snap Value" input 1
    {364, kMonoListed},                                           // "OSC Send" "In"
    {365, kMonoListed, nullptr, &StoreValueWordEvent<1>},         // "OSC Send" input 2: value word 1
    {366, kMonoListed, nullptr, &StoreValueWordEvent<2>},         // "OSC Send" input 3: value word 2
    {367, kMonoListed, nullptr, &StoreValueWordEvent<3>},         // "OSC Send" input 4: value word 3
    {368, kMonoListed, nullptr, &GeigerRegularityEvent},          // "OSC Send" input 5: value word 4
    {369, kMonoListed, nullptr, &StoreValueWordEvent<5>},         // "OSC Send" input 6: value word 5
    {370, kMonoListed, nullptr, &StoreValueWordEvent<6>},         // "OSC Send" input 7: value word 6
    {371, kMonoListed, nullptr, &StoreValueWordEvent<7>},         // "OSC Send" input 8: value word 7
    {372, kMonoListed, nullptr, &StoreValueWordEvent<8>},         // "OSC Send" input 9: value word 8
    {373, kMonoListed, nullptr, &StoreValueWordEvent<9>},         // "OSC Send" input 10: value word 9
    {374, kBothListed, &AllpassCutoffEvent, &AllpassCutoffEvent}, // "Allpass 1-Pole" "P"
    {376, kMonoListed},                                           // "Multi Picture" "BX"
    {377, kMonoListed},                                           // "Multi Picture" "BY"
};

constexpr int kEventIndexSize = 378;

constexpr std::array<std::int16_t, kEventIndexSize> MakeEventIndex() {
    std::array<std::int16_t, kEventIndexSize> index{};
    for (auto& entry : index)
        entry = -1;
    for (std::size_t i = 0; i < std::size(kEventRows); ++i) {
        const int id = kEventRows[i].id;
        if (id < 0 || id >= kEventIndexSize || index[static_cast<std::size_t>(id)] != -1)
            throw "an event row lies outside 0 to 377 or is entered twice";
        index[static_cast<std::size_t>(id)] = static_cast<std::int16_t>(i);
    }
    return index;
}
constexpr auto kEventIndex = MakeEventIndex();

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

} // namespace

const TypeRoutines* FindTypeRoutines(int typeId) {
    if (typeId < 0 || typeId >= kTypeIndexSize) return nullptr;
    const int row = kTypeIndex[static_cast<std::size_t>(typeId)];
    return row >= 0 ? &kTypeRows[row] : nullptr;
}

const EventRoutines* FindEventRoutines(std::int32_t id) {
    if (id < 0 || id >= kEventIndexSize) return nullptr;
    const int row = kEventIndex[static_cast<std::size_t>(id)];
    return row >= 0 ? &kEventRows[row] : nullptr;
}

const EventFamilyRoutines* FindEventFamily(std::int32_t id) {
    for (const EventFamilyRoutines& family : kEventFamilies)
        if (id >= family.firstId && id - family.firstId < family.count) return &family;
    return nullptr;
}

std::span<const TypeRoutines> AllTypeRoutines() {
    return kTypeRows;
}

std::span<const EventRoutines> AllEventRoutines() {
    return kEventRows;
}

std::span<const EventFamilyRoutines> AllEventFamilies() {
    return kEventFamilies;
}
