// The module type table: the static data of every module type, in one place.
//
// One row per type id, ascending. Each row gives the fields of the type's TModDat record and
// points at the type's port tables (kIn<Type> and kOut<Type>, defined beside their families in
// the *Ports.h headers, e.g. OscillatorPorts.h). Types 20 and 21 share one record. The last
// column holds the type's traits, 64 bits, read by the type-id tests below: DV derived values, PE
// panel element, SV stored value block, SK sink, PC panel control, PV panel value, TP type
// parameters, AS activity source, RC remote control, SI snapshot isolate, PM per-voice mono
// outputs, MA MIDI assigned, and the further facts named beside their bits.
//
// Rows and port records are filled as far as the behaviour of each type is known; a field not
// yet known is 0 (or an empty text, or an empty port table), "records present" is 1 everywhere.
// Adding a type's data means editing its row here and its port tables in its family's header.
//
// Slots that are positions in a state record (a type's per-voice value layout) are written as
// StateSlot(offsetof(State, member)) in the port record, so they are constant like every other
// field and hold their final number before any code runs.

#include "ModuleTypeTable.h"

#include "ControlPorts.h"
#include "EnvelopePorts.h"
#include "EventPorts.h"
#include "FilterPorts.h"
#include "MathPorts.h"
#include "MidiPorts.h"
#include "MixPorts.h"
#include "OscillatorPorts.h"
#include "PanelPorts.h"
#include "SamplePorts.h"
#include "SnapshotPorts.h"
#include "StructurePorts.h"
#include "VoicePorts.h"
#include "TypePorts.h"

#include <array>
#include <cstdint>
#include <iterator>

namespace {

using namespace type_traits;

// ---------------------------------------------------------------------------------------------
// Building blocks

// ---------------------------------------------------------------------------------------------
// The rows

struct TypeRow {
    // Key of the row. It must lie within kMinModuleTypeId to kMaxModuleTypeId and be greater than
    // the id of the row before, which TableIsSound enforces. It is also used directly as an array
    // index when the lookup arrays are built, so it isn't the same thing as the row's position: id
    // 9 stands in the fourth row, position 3.
    int id;
    // 0 can serve as "none" because the lowest id is 4. Another value must be the id, not the row
    // position, of a row that has its own record; GetModDat follows this reference one step and no
    // further.
    int sharesRecordOf; // another type whose record this type uses; 0: its own record
    // Belongs to the id and not to the record, so it isn't taken over through sharesRecordOf. Row
    // 21 uses the record of row 20 but has just the trait PV, while row 20 has a long list. A
    // trait that should hold for both must be written in both rows.
    std::uint64_t traits;
    TModDat dat;
};

// One row: the record fields in the order of TModDat (the unread word is 0, records present 1).
constexpr TypeRow R(int id, const char* name, int nameEditable, int ctrlKind, int eventOutLists,
                    int audioInputs, int outputValues, int monoType, int voiceModeSwitchable,
                    int infoEditable, const TInPortTable* ins, const TOutPortTable* outs,
                    std::uint64_t traits, const char* info = "") {
    // The values go into TModDat by position, and the order differs from the parameters: the port
    // tables move up to fourth and fifth place, before the control kind. As nearly all the numbers
    // are ints, swapping two of them would still compile and give a wrong record, so a change to
    // the order of TModDat's members must be repeated here. For row 62, "Start/Stop", the 2, 0, 2,
    // 1 after the control kind become two event lists, no audio inputs, two output values and mono
    // type 1. An info text that is left out becomes an empty string, not null, as TableIsSound
    // requires.
    return {id,
            0,
            traits,
            {name, nameEditable, 0, ins, outs, ctrlKind, eventOutLists, audioInputs, outputValues, monoType,
             voiceModeSwitchable, 1, infoEditable, info}};
}

// A type that uses the record of another type.
constexpr TypeRow Shared(int id, int recordOf, std::uint64_t traits) {
    // The row's own record stays empty, with no name and no port tables. Nothing may hand it out:
    // GetModDat replaces the row by the one named in recordOf before it takes the record, and
    // TableIsSound leaves out the record checks for such a row.
    return {id, recordOf, traits, {}};
}

// The rows name the port tables of the family headers without their namespace; the directive stays
// inside this namespace of its own.
namespace type_rows {
using namespace type_ports;

// clang-format off
constexpr TypeRow kRows[] = {
    //  id name                 name   ctrl  event   audio   output mono  voice   info   inputs    outputs    traits
    //                          edit   kind  lists   ins     values type  switch  edit
    R(  4, "Macro",             1,     9,    0,      0,      0,     0,    1,      1,     &kInMacro,    &kOutMacro,    ST | NM),
    R(  5, "In",                1,     0,    0,      0,      0,     0,    1,      1,     &kNoIns,  &kOutIn,    TE | NM | DN),
    R(  6, "Out",               1,     0,    0,      0,      0,     0,    1,      1,     &kInOut,    &kNoOuts,  TE | NM | FW | PT),
    R(  9, "Instrument",        1,    10,    0,      0,      0,     0,    0,      1,     &kInInstrument,    &kOutInstrument,    TP | ST | NM | EK | SH),
    R( 11, "Send",              1,     0,    0,      0,      0,     0,    0,      0,     &kInSend,   &kNoOuts,  TP | NM | FW),
    R( 12, "Receive",           1,    21,    0,      0,      0,     0,    1,      1,     &kNoIns,  &kOutReceive,   PE | PC | PV | TP | AS | RC | SI | MA | RS | PW | LE | KE),
    R( 13, "OSC Send",          1,     0,    0,      0,      0,     0,    0,      0,     &kInOscSend,   &kNoOuts,  SK | TP),
    R( 14, "OSC Receive",       1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kOutOscReceive,   TP),
    R( 20, "Fader",             1,     1,    1,      0,      1,     1,    0,      1,     &kNoIns,  &kOutFader,   DV | PE | SV | PC | PV | TP | AS | RC | SI | MA | FP | VR | SZ | CT | PW | SSV),
    Shared(21, 20, PV), // same record as 20
    R( 22, "Button",            1,     2,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  DV | PE | SV | PC | PV | TP | AS | RC | SI | MA | PW | SSV | MV),
    R( 23, "List",              1,    20,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  DV | PE | PC | PV | TP | AS | RC | SI | MA | PW | SSV | LE),
    R( 24, "Switch",            1,     3,    0,      0,      0,     0,    0,      0,     &kInSwitch,   &kOutSwitch,   PE | SV | PC | PV | TP | AS | RC | SI | MA | RS | SW | PW | LE | FW | PT | KE),
    R( 25, "XY",                1,     8,    4,      4,      4,     0,    1,      1,     &kInXY,   &kOutXY,   DV | PE | SV | SK | PC | PV | TP | AS | RC | SI | PM | MA | SS | FP | VR | SZ | CT | PW | SSV | BA),
    R( 26, "Scope",             1,     7,    0,      1,  kScopeSlots, 1,    0,      0,     &kInScope,   &kNoOuts,  SK | TP),
    R( 27, "Lmp",               1,     4,    0,      1,      0,     0,    0,      0,     &kInDisplay,  &kNoOuts,  SK | TP | LP),
    R( 28, "Lvl",               1,     4,    0,      1,      2,     1,    0,      0,     &kInLevel,  &kNoOuts,  SK | TP | LV | LP),
    R( 29, "RGB Lamp",          1,     5,    0,      3,      0,     0,    0,      0,     &kInRGBLamp,  &kNoOuts,  SK | TP | LP),
    R( 30, "Mtr",               1,     6,    0,      1,      0,     0,    0,      0,     &kInDisplay,  &kNoOuts,  SK | TP | MR),
    R( 31, "Lvl",               1,     6,    0,      1,      2,     1,    0,      0,     &kInLevel,  &kNoOuts,  SK | TP | MR | LV),
    R( 32, "Picture",           1,    13,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R( 33, "Multi Picture",     1,    13,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  DV | SK | TP | AS | PM | MA | SS | VR | SSV),
    R( 34, "Comment",           1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R( 35, "Text",              1,    11,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R( 36, "Multi Text",        1,    12,    0,      1,      0,     0,    0,      0,     &kInDisplay,  &kNoOuts,  SK | TP),
    R( 50, "NotePitch",         1,     0,    1,      0,      1,     0,    0,      0,     &kNoIns,  &kOutNotePitch,    DV | PE | SV | TP | NF),
    R( 51, "PitchBend",         1,     0,    1,      0,      1,     1,    0,      0,     &kNoIns,  &kOutPitchBend,    DV | PE | SV | TP),
    R( 52, "Gate",              1,     0,    1,      0,      2,     0,    1,      0,     &kNoIns,  &kOutGate,    DV | PE | SV | TP),
    R( 53, "ST Gate",           1,     0,    1,      0,      2,     1,    0,      0,     &kNoIns,  &kOutSTGate,    DV | PE | SV | TP),
    R( 54, "Sel. Gate",         1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  DV | PE | SV | TP),
    R( 55, "On. Vel",           1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  DV | PE | SV | TP),
    R( 56, "Off Vel.",          1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  DV | PE | SV | TP),
    R( 57, "Controller",        1,     0,    1,      0,      1,     1,    0,      0,     &kNoIns,  &kOutController,    DV | PE | SV | PC | TP | SI | SZ | CT | MV),
    R( 58, "Chan. AT",          1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  DV | PE | SV | TP),
    R( 59, "Poly AT",           1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  DV | PE | SV | TP),
    R( 60, "SelPolyAT",         1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  DV | PE | SV | PC | TP | SI | SZ | CT | MV | DN),
    R( 61, "Prog. Ch.",         1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  PE | SV | TP),
    R( 62, "Start/Stop",        1,     0,    2,      0,      2,     1,    0,      0,     &kNoIns,  &kOutStartStop,    DV | PE | SV | TP),
    R( 63, "1/96 Clock",        1,     0,    1,      0,      1,     0,    0,      0,     &kNoIns,  &kOutClock96,   DV | SV | TP),
    R( 64, "Song Position",     1,     0,    1,      0,      1,     0,    0,      0,     &kNoIns,  &kOutSongPosition,   DV | SV),
    R( 80, "Note",              1,     0,    0,      1,      0,     0,    0,      0,     &kInNoteOut,   &kNoOuts,  SK | TP),
    R( 81, "Pitchbend",         1,     0,    0,      0,      0,     0,    0,      0,     &kInPitchbendOut,   &kNoOuts,  SK | TP),
    R( 82, "Controller",        1,     0,    0,      0,      0,     0,    0,      0,     &kInControllerOut,   &kNoOuts,  SK | TP | MC),
    R( 83, "Chan. AT",          1,     0,    0,      0,      0,     0,    0,      0,     &kInChanATOut,   &kNoOuts,  SK | TP),
    R( 84, "Poly AT",           1,     0,    0,      1,      0,     0,    0,      0,     &kInPolyATOut,   &kNoOuts,  TP),
    R( 85, "SelPolyAT",         1,     0,    0,      0,      0,     0,    0,      0,     &kInSelPolyATOut,   &kNoOuts,  SK | TP | MC),
    R( 86, "Prog. Ch.",         1,     0,    0,      0,      0,     0,    0,      0,     &kInProgChOut,   &kNoOuts,  SK | TP),
    R( 87, "Start/Stop",        1,     0,    0,      0,      1,     0,    0,      0,     &kInStartStopOut,   &kNoOuts,  TP),
    R( 88, "Clock",             1,     0,    0,      0,      0,     0,    0,      0,     &kInClockOut,   &kNoOuts,  TP | NV),
    R( 89, "Song Position",     1,     0,    0,      1,      0,     0,    0,      0,     &kInSongPositionOut,   &kNoOuts,  TP | NV),
    R(100, "1",                 1,     0,    1,      0,      1,     1,    0,      0,     &kNoIns,  &kOutConstant,  DV | SV | TP),
    R(110, "+",                 0,     0,    0,      0,      0,     0,    0,      0,     &kInAdder,  &kOutAdder,  0),
    R(111, "X",                 0,     0,    0,      0,      0,     0,    0,      0,     &kInMultiply,  &kOutMultiply,  0),
    R(112, "-1",                0,     0,    1,      0,      1,     0,    0,      0,     &kInInvert,  &kOutInvert,  0),
    R(113, "1/x",               0,     0,    1,      0,      1,     0,    0,      0,     &kInReciprocal,  &kOutReciprocal,  0),
    R(114, "/",                 0,     0,    1,      0,      3,     0,    0,      0,     &kInDivide,  &kOutDivide,  0),
    R(115, "-",                 0,     0,    1,      0,      3,     0,    0,      0,     &kInSubtract,  &kOutSubtract,  0),
    R(116, "X+",                0,     0,    1,      0,      4,     0,    0,      0,     &kInMultAdd,  &kOutMultAdd,  0),
    R(117, "Exp",               0,     0,    1,      0,      1,     0,    0,      0,     &kInExpF,  &kOutExpF,  0),
    R(118, "Exp",               0,     0,    1,      0,      1,     0,    0,      0,     &kInExpA,  &kOutExpA,  0),
    R(119, "Log",               0,     0,    1,      0,      1,     0,    0,      0,     &kInLogA,  &kOutLogA,  0),
    R(120, "Log",               0,     0,    1,      0,      1,     0,    0,      0,     &kInLogF,  &kOutLogF,  0),
    R(121, "Modulo",            0,     0,    2,      0,      4,     0,    0,      0,     &kInModulo,  &kOutModulo,  0),
    R(122, "Rectify",           1,     0,    1,      0,      1,     0,    0,      0,     &kInRectify,  &kOutRectify,  0),
    R(123, "Rectify/Sign",      1,     0,    2,      0,      2,     0,    0,      0,     &kInRectifySign,  &kOutRectifySign,  0),
    R(124, "Compare",           1,     0,    2,      0,      4,     0,    0,      0,     &kInCompare,  &kOutCompare,  0),
    R(125, "Compare/Equal",     1,     0,    4,      0,      6,     0,    0,      0,     &kInCompareEqual,  &kOutCompareEqual,  0),
    R(126, "Power",             1,     0,    1,      0,      3,     0,    0,      0,     &kInPower,  &kOutPower,  0),
    R(127, "Square Root",       1,     0,    1,      0,      1,     0,    0,      0,     &kInSquareRoot,  &kOutSquareRoot,  0),
    R(128, "1 / Sq. Root",      1,     0,    1,      0,      1,     0,    0,      0,     &kInInvSquareRoot,  &kOutInvSquareRoot,  0),
    R(129, "Sine",              1,     0,    1,      0,      1,     0,    0,      0,     &kInMathSine,  &kOutMathSine,  0),
    R(130, "Sine/Cosine",       1,     0,    2,      0,      2,     0,    0,      0,     &kInSineCosine,  &kOutSineCosine,  0),
    R(131, "ArcSin",            1,     0,    1,      0,      1,     0,    0,      0,     &kInArcSin,  &kOutArcSin,  0),
    R(132, "ArcCos",            1,     0,    1,      0,      1,     0,    0,      0,     &kInArcCos,  &kOutArcCos,  0),
    R(133, "ArcTan",            1,     0,    1,      0,      1,     0,    0,      0,     &kInArcTan,  &kOutArcTan,  0),
    R(134, "Quantize",          1,     0,    2,      2,      2,     0,    0,      0,     &kInQuantize,  &kOutQuantize,  0),
    R(154, "Selector",          1,     0,    0,      0,      0,     0,    0,      0,     &kInSelector,  &kOutSelector,  XC | WR | KN | MO),
    R(155, "Distributor",       1,     0,    0,      0,      0,     0,    0,      0,     &kInDistributor,  &kOutDistributor,  XC | WR | KN),
    R(156, "Mixer",             1,     0,    0,      0,      0,     0,    0,      0,     &kInMixer,  &kOutMixer,  0),
    R(157, "Stereo Mixer",      1,     0,    0,      0,      0,     0,    0,      0,     &kInStereoMixer,  &kOutStereoMixer,  0),
    R(158, "Crossfade",         1,     0,    0,      0,      0,     0,    0,      0,     &kInCrossfade,  &kOutCrossfade,  XC),
    R(159, "Stereo Pan",        1,     0,    0,      0,      0,     0,    0,      0,     &kInStereoPan,  &kOutStereoPan,  XC),
    R(160, "Router M->1",       1,     0,    0,      0,      0,     0,    0,      0,     &kInRouterMTo1,  &kOutRouterMTo1,  WR | KN | RT | MO),
    R(161, "Router 1->M",       1,     0,    0,      0,      0,     0,    0,      0,     &kInRouter1ToM,  &kOutRouter1ToM,  WR | KN | RT),
    R(162, "Relay",             1,     0,    0,      0,      0,     0,    0,      0,     &kInRelay,  &kOutRelay,  0),
    R(163, "Router",            1,     0,    0,      0,      0,     0,    0,      0,     &kInRouter,  &kOutRouter,  0),
    R(170, "Sawtooth",          1,     0,    0,      1,      4,     0,    1,      0,     &kInSawtooth,  &kOutSawtooth,   0),
    R(171, "Saw FM",            1,     0,    0,      2,      4,     0,    1,      0,     &kInSawFM,  &kOutSawFM,  0),
    R(172, "Saw Sync",          1,     0,    0,      4,      5,     0,    1,      0,     &kInSawSync,  &kOutSawSync,  0),
    R(173, "Saw Pulse",         1,     0,    0,      2,      5,     0,    1,      0,     &kInSawPulse,  &kOutSawPulse,  0),
    R(174, "Bi-Saw",            1,     0,    0,      2,      4,     0,    1,      0,     &kInBiSaw,  &kOutBiSaw,  0),
    R(175, "Triangle",          1,     0,    0,      1,      4,     0,    1,      0,     &kInTriangle,  &kOutTriangle,  0),
    R(176, "Tri FM",            1,     0,    0,      2,      4,     0,    1,      0,     &kInTriFM,  &kOutTriFM,  0),
    R(177, "Tri Sync",          1,     0,    0,      4,      4,     0,    1,      0,     &kInTriSync,  &kOutTriSync,  0),
    R(178, "Tri/Par Symm",      1,     0,    0,      1,      8,     0,    1,      0,     &kInTriParSymm,  &kOutTriParSymm,  0),
    R(179, "Parabol",           1,     0,    0,      1,      4,     0,    1,      0,     &kInParabol,  &kOutParabol,  0),
    R(180, "Par FM",            1,     0,    0,      2,      4,     0,    1,      0,     &kInParFM,  &kOutParFM,  0),
    R(181, "Par Sync",          1,     0,    0,      4,      4,     0,    1,      0,     &kInParSync,  &kOutParSync,  0),
    R(182, "Par PWM",           1,     0,    0,      1,      8,     0,    1,      0,     &kInParPWM,  &kOutParPWM,  0),
    R(183, "Sine",              1,     0,    0,      1,      3,     0,    1,      0,     &kInSine,  &kOutSine,  0),
    R(184, "Sine FM",           1,     0,    0,      2,      3,     0,    1,      0,     &kInSineFM,  &kOutSineFM,  0),
    R(185, "Sine Sync",         1,     0,    0,      4,      4,     0,    1,      0,     &kInSineSync,  &kOutSineSync,  0),
    R(186, "Multi-Sine",        1,     0,    0,      8,      7,     0,    1,      0,     &kInMultiSine,  &kOutMultiSine,  0),
    R(187, "Pulse",             1,     0,    0,      2,      5,     0,    1,      0,     &kInPulse,  &kOutPulse,  0),
    R(188, "Pulse FM",          1,     0,    0,      3,      5,     0,    1,      0,     &kInPulseFM,  &kOutPulseFM,  0),
    R(189, "Pulse Sync",        1,     0,    0,      5,      6,     0,    1,      0,     &kInPulseSync,  &kOutPulseSync,  0),
    R(190, "Pulse 1-Ramp",      1,     0,    0,      4,      3,     0,    1,      0,     &kInPulse1Ramp,  &kOutPulse1Ramp,  0),
    R(191, "Pulse 2-Ramp",      1,     0,    0,      5,      5,     0,    1,      0,     &kInPulse2Ramp,  &kOutPulse2Ramp,  0),
    R(192, "Bi-Pulse",          1,     0,    0,      2,      4,     0,    1,      0,     &kInBiPulse,  &kOutBiPulse,  0),
    R(193, "Impulse",           1,     0,    0,      1,      3,     0,    1,      0,     &kInImpulse,  &kOutImpulse,  0),
    R(194, "Impulse FM",        1,     0,    0,      2,      3,     0,    1,      0,     &kInImpulseFM,  &kOutImpulseFM,  0),
    R(195, "Impulse Sync",      1,     0,    0,      4,      4,     0,    1,      0,     &kInImpulseSync,  &kOutImpulseSync,  0),
    R(196, "4-Step",            1,     0,    0,      5,      3,     0,    1,      0,     &kInStep4,  &kOutStep4,  0),
    R(197, "4-Ramp",            1,     0,    0,      1,     16,     0,    1,      0,     &kInRamp4,  &kOutRamp4,  0),
    R(198, "5-Step",            1,     0,    0,      6,      3,     0,    1,      0,     &kInStep5,  &kOutStep5,  0),
    R(199, "5-Ramp",            1,     0,    0,      1,     17,     0,    1,      0,     &kInRamp5,  &kOutRamp5,  0),
    R(200, "6-Step",            1,     0,    0,      7,      3,     0,    1,      0,     &kInStep6,  &kOutStep6,  0),
    R(201, "6-Ramp",            1,     0,    0,      1,     18,     0,    1,      0,     &kInRamp6,  &kOutRamp6,  0),
    R(202, "8-Step",            1,     0,    0,      9,      3,     0,    1,      0,     &kInStep8,  &kOutStep8,  0),
    R(203, "8-Ramp",            1,     0,    0,      1,     20,     0,    1,      0,     &kInRamp8,  &kOutRamp8,  0),
    R(204, "Noise",             1,     0,    0,      1,      1,     0,    1,      0,     &kInNoise,  &kOutNoise,   0),
    R(205, "Random",            1,     0,    0,      1,      4,     0,    1,      0,     &kInRandom,  &kOutRandom,  0),
    R(206, "Geiger",            1,     0,    1,      0,      5,     0,    1,      0,     &kInGeiger,  &kOutGeiger,  0),
    R(207, "Ramp Osc",          1,     0,    0,      4,      3,     0,    1,      0,     &kInRampOsc,  &kOutRampOsc,  0),
    R(208, "Audio Table",       1,    16,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  TP | PM | TB),
    R(220, "Sampler",           1,    18,    0,      1,  kSamplerSlots, 0, 0,      0,     &kInSampler,  &kOutSampler,  TP | SP | SMF | OM | SK2),
    R(221, "Sampler FM",        1,    18,    1,      3,  kSamplerSlots, 0, 0,      0,     &kInSamplerFM,  &kOutSamplerFM,  DV | TP | SP | SMF | OM),
    R(222, "Sampler Loop",      1,    18,    1,      6,  kSamplerSlots, 0, 0,      0,     &kInSamplerLoop,  &kOutSamplerLoop,  DV | TP | SP | SMF | SK2),
    R(223, "Resynth",           1,    18,    2,     12,  kGrainSlots, 0,  0,      0,     &kInResynth,  &kOutGrain, TP | GP | SMF),
    R(224, "Pitch Former",      1,    18,    2,     13,  kGrainSlots, 0,  0,      0,     &kInPitchFormer,  &kOutGrain, TP | GP),
    R(225, "Grain Cloud",       1,    18,    3,     16,  GrainCloudState::kSlots, 0, 0, 0,    &kInGrainCloud,  &kOutGrainCloud,  TP | GC | SMF),
    R(226, "Beat Loop",         1,    18,    4,     12,  kGrainSlots, 0,  0,      0,     &kInBeatLoop,  &kOutBeatLoop,  TP | GP | SMF),
    R(227, "Lookup",            1,    18,    1,      2,  kSamplerSlots, 0, 0,      0,     &kInLookup,  &kOutLookup,  DV | TP | SP),
    R(240, "Sync Clock",        1,     0,    1,      0,      1,     0,    0,      0,     &kNoIns,  &kOutSyncClock,  DV | SV | TP),
    R(241, "Clock Osc",         1,     0,    1,      2,      3,     0,    0,      0,     &kInClockOsc,  &kOutClockOsc,  0),
    R(242, "Sequencer",         1,     0,    3,      9,      6,     0,    0,      0,     &kInSequencer,  &kOutSequencer, 0),
    R(243, "Sequencer",         1,     0,    3,     11,      6,     0,    0,      0,     &kInSequencer2,  &kOutSequencer, 0),
    R(244, "Sequencer",         1,     0,    3,     15,      6,     0,    0,      0,     &kInSequencer3,  &kOutSequencer, 0),
    R(245, "Sequencer",         1,     0,    3,     19,      6,     0,    0,      0,     &kInSequencer4,  &kOutSequencer, 0),
    R(246, "Multiplex 16",      1,     0,    3,     17, kMultiplexSlots, 0,  0,      0,     &kInMultiplex16,  &kOutMultiplex16,  0),
    R(260, "LFO",               1,     0,    3,      5,      6,     0,    0,      0,     &kInLFO,  &kOutLFO,  0),
    R(261, "Slow Random",       1,     0,    1,      2,      3,     0,    0,      0,     &kInSlowRandom,  &kOutSlowRandom,  0),
    R(262, "H - Env",           1,     7,    1,      2,      6,     0,    1,      0,     &kInHEnv,  &kOutHEnv,  0),
    R(263, "HR - Env",          1,     7,    0,      2,      7,     0,    1,      0,     &kInHREnv,  &kOutHREnv,  0),
    R(264, "D - Env",           1,     7,    0,      2,      4,     0,    1,      0,     &kInDEnv,  &kOutDEnv,  0),
    R(265, "DR - Env",          1,     7,    0,      0,     14,     0,    1,      0,     &kInDREnv,  &kOutDREnv,  0),
    R(266, "DSR - Env",         1,     7,    0,      0,     14,     0,    1,      0,     &kInDSREnv,  &kOutDSREnv,  0),
    R(267, "DBDR - Env",        1,     7,    0,      0,     14,     0,    1,      0,     &kInDBDREnv,  &kOutDBDREnv,  0),
    R(268, "DBDSR - Env",       1,     7,    0,      0,     14,     0,    1,      0,     &kInDBDSREnv,  &kOutDBDSREnv,  0),
    R(269, "AD - Env",          1,     7,    0,      2,      8,     0,    1,      0,     &kInADEnv,  &kOutADEnv,  0),
    R(270, "AR - Env",          1,     7,    0,      0,     14,     0,    1,      0,     &kInAREnv,  &kOutAREnv,  0),
    R(271, "ADR - Env",         1,     7,    0,      0,     14,     0,    1,      0,     &kInADREnv,  &kOutADREnv,  0),
    R(272, "ADSR - Env",        1,     7,    0,      0,     14,     0,    1,      0,     &kInADSREnv,  &kOutADSREnv,  0),
    R(273, "ADBDR - Env",       1,     7,    0,      0,     14,     0,    1,      0,     &kInADBDREnv,  &kOutADBDREnv,  0),
    R(274, "ADBDSR-Env",        1,     7,    0,      0,     14,     0,    1,      0,     &kInADBDSREnv,  &kOutADBDSREnv,  0),
    R(275, "AHDSR - Env",       1,     7,    0,      0,     12,     0,    1,      0,     &kInAHDSREnv,  &kOutAHDSREnv,  0),
    R(276, "AHDBDR - Env",      1,     7,    0,      0,     16,     0,    1,      0,     &kInAHDBDREnv,  &kOutAHDBDREnv,  0),
    R(277, "4-Ramp - Env",      1,     7,    1,      0,     12,     0,    1,      0,     &kInRamp4Env,  &kOutRamp4Env,  0),
    R(278, "5-Ramp - Env",      1,     7,    1,      0,     14,     0,    1,      0,     &kInRamp5Env,  &kOutRamp5Env,  0),
    R(279, "6-Ramp - Env",      1,     7,    1,      0,     16,     0,    1,      0,     &kInRamp6Env,  &kOutRamp6Env,  0),
    R(300, "1-Pole Filter",     1,     7,    0,      1,      3,     0,    1,      0,     &kInOnePoleFilter,  &kOutOnePoleFilter,   0),
    R(301, "1-Pole Filter",     1,     7,    0,      2,      3,     0,    1,      0,     &kInOnePoleFilterFM,  &kOutOnePoleFilterFM,  0),
    R(302, "1-Pole Allpass",    1,     7,    0,      1,      3,     0,    1,      0,     &kInOnePoleAllpass,  &kOutOnePoleAllpass,  0),
    R(303, "2-Pole Filter",     1,     7,    0,      1,      9,     0,    1,      0,     &kInTwoPoleFilter,  &kOutTwoPoleFilter,  0),
    R(304, "2-Pole Filter",     1,     7,    0,      2,      6,     0,    1,      0,     &kInTwoPoleFilterFM,  &kOutTwoPoleFilterFM,  0),
    R(305, "2-Pole Notch",      1,     7,    0,      1,     10,     0,    1,      0,     &kInTwoPoleNotch,  &kOutTwoPoleNotch,  0),
    R(306, "2-Pole Notch",      1,     7,    0,      2,      7,     0,    1,      0,     &kInTwoPoleNotchFM,  &kOutTwoPoleNotchFM,  0),
    R(307, "4-Pole Filter",     1,     7,    0,      1,     12,     0,    1,      0,     &kInFourPoleFilter,  &kOutFourPoleFilter,  0),
    R(308, "4-Pole Filter",     1,     7,    0,      2,      9,     0,    1,      0,     &kInFourPoleFilterFM,  &kOutFourPoleFilterFM,  0),
    R(309, "4-Pole HP",         1,     7,    0,      1,     12,     0,    1,      0,     &kInFourPoleHP,  &kOutFourPoleHP,  0),
    R(310, "4-Pole HP",         1,     7,    0,      2,      9,     0,    1,      0,     &kInFourPoleHPFM,  &kOutFourPoleHPFM,  0),
    R(311, "Lyndrel-7 Filter",  1,     7,    0,      2,     11,     0,    1,      0,     &kInLyndrel7Filter,  &kOutLyndrel7Filter,  0),
    R(312, "Ladder Filter",     1,     7,    0,      1,     13,     0,    1,      0,     &kInLadderFilter,  &kOutLadderFilter,  LF),
    R(313, "Ladder Filter",     1,     7,    0,      2,     13,     0,    1,      0,     &kInLadderFilterFM,  &kOutLadderFilterFM,  LF),
    R(314, "Peak EQ",           1,     7,    0,      1,     10,     0,    1,      0,     &kInPeakEQ,  &kOutPeakEQ,  0),
    R(315, "Peak EQ",           1,     7,    0,      2,      7,     0,    1,      0,     &kInPeakEQFM,  &kOutPeakEQFM,  0),
    R(316, "Hi Shelf EQ",       1,     7,    0,      1,      7,     0,    1,      0,     &kInHiShelfEQ,  &kOutHiShelfEQ,  0),
    R(317, "Hi Shelf EQ",       1,     7,    0,      2,      7,     0,    1,      0,     &kInHiShelfEQFM,  &kOutHiShelfEQFM,  0),
    R(318, "Lo Shelf EQ",       1,     7,    0,      1,      7,     0,    1,      0,     &kInLoShelfEQ,  &kOutLoShelfEQ,  0),
    R(319, "Lo Shelf EQ",       1,     7,    0,      2,      7,     0,    1,      0,     &kInLoShelfEQFM,  &kOutLoShelfEQFM,  0),
    R(320, "Differentiator",    1,     0,    0,      1,      2,     0,    1,      0,     &kInDifferentiator,  &kOutDifferentiator,  0),
    R(321, "Integrator",        1,     0,    0,      1,      1,     0,    1,      0,     &kInIntegrator,  &kOutIntegrator,  0),
    R(340, "Single Delay",      1,     0,    0,      0,      0,     0,    0,      0,     &kInSingleDelay,  &kOutSingleDelay,  TP | DL),
    R(341, "Multi-Tap Delay",   1,     0,    0,      9, kMultiTapSlots, 0, 0,      0,     &kInMultiTapDelay,  &kOutMultiTapDelay,  TP),
    R(342, "Diffuser Delay",    1,     0,    0,      0,      0,     0,    0,      0,     &kInDiffuserDelay,  &kOutDiffuserDelay,  TP | DL),
    R(343, "Grain Delay",       1,     0,    1,      7, kGrainDelaySlots, 0, 0,    0,     &kInGrainDelay,  &kOutGrainDelay,  TP),
    R(344, "Cloud Delay",       1,    19,    3,     16,  GrainDelayState::kSlots, 0, 0, 0,    &kInCloudDelay,  &kOutCloudDelay,  TP | GC),
    R(345, "T",                 0,     0,    0,      1,      2,     0,    1,      0,     &kInUnitDelay,  &kOutUnitDelay,  0),
    R(360, "Saturator",         1,     0,    0,      1,      1,     0,    1,      0,     &kInSaturator,  &kOutSaturator,  0),
    R(361, "Saturator 2",       1,     0,    0,      1,      16,    0,    1,      0,     &kInSaturator2,  &kOutSaturator,  0),
    R(362, "Clipper",           1,     0,    0,      3,      1,     0,    1,      0,     &kInClipper,  &kOutSaturator,  0),
    R(363, "Mod. Clipper",      1,     0,    0,      2,      1,     0,    1,      0,     &kInModClipper,  &kOutSaturator,  0),
    R(364, "Mirror 1",          1,     0,    0,      2,      1,     0,    1,      0,     &kInMirror1,  &kOutSaturator,  0),
    R(365, "Mirror 2",          1,     0,    0,      3,      1,     0,    1,      0,     &kInMirror2,  &kOutSaturator,  0),
    R(366, "Chopper",           1,     0,    0,      3,      1,     0,    1,      0,     &kInChopper,  &kOutSaturator,  0),
    R(367, "Shaper 1 BP",       1,     7,    0,      3,      1,     0,    1,      0,     &kInShaper1BP,  &kOutSaturator,  0),
    R(368, "Shaper 2 BP",       1,     7,    0,      5,      1,     0,    1,      0,     &kInShaper2BP,  &kOutSaturator,  0),
    R(369, "Shaper 3 BP",       1,     7,    0,      7,      1,     0,    1,      0,     &kInShaper3BP,  &kOutSaturator,  0),
    R(370, "Parabol Shp",       1,     7,    0,      3,      1,     0,    1,      0,     &kInParabolShp,  &kOutSaturator,  0),
    R(371, "Cubic Shp",         1,     7,    0,      4,      1,     0,    1,      0,     &kInCubicShp,  &kOutSaturator,  0),
    R(372, "Slew Limiter",      1,     0,    0,      3,      1,     0,    1,      0,     &kInSlewLimiter,  &kOutSaturator,  0),
    R(373, "Peak Detect.",      1,     0,    0,      1,      2,     0,    1,      0,     &kInPeakDetect,  &kOutSaturator,  0),
    R(374, "Sample & H.",       1,     0,    0,      2,      2,     0,    1,      0,     &kInSampleHold,  &kOutSampleHold,  0),
    R(375, "Quantize",          1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(376, "Freq. Divider",     1,     0,    0,      4,      5,     0,    1,      0,     &kInAudioFreqDivider,  &kOutAudioFreqDivider,  0),
    R(400, "Accumulator",       1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(401, "Counter",           1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(402, "Randomize",         1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(404, "Freq. Divider",     1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(405, "Ctrl. Shp 1",       1,     7,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(406, "Ctrl. Shp 2",       1,     7,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(407, "Ctr. Shp 3",        1,     7,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(408, "And",               1,     0,    2,      0,      4,     0,    0,      0,     &kInAnd,  &kOutAnd,  0),
    R(409, "Or",                1,     0,    2,      0,      4,     0,    0,      0,     &kInOr,  &kOutAnd,  0),
    R(410, "Exor",              1,     0,    2,      0,      4,     0,    0,      0,     &kInExor,  &kOutAnd,  0),
    R(411, "Not",               1,     0,    2,      0,      2,     0,    0,      0,     &kInNot,  &kOutAnd,  0),
    R(412, "Order",             1,     0,    3,      0,      3,     0,    0,      0,     &kInOrder,  &kOutOrder,  0),
    R(413, "Iteration",         1,     0,    0,      0,      0,     0,    0,      0,     &kInIteration,  &kOutIteration,  TP),
    R(414, "Separator",         1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(415, "Value",             1,     0,    1,      1,      1,     0,    0,      0,     &kInValue,  &kOutValue,  0),
    R(417, ">>",                0,     0,    0,      0,      0,     0,    0,      0,     &kInMerge,  &kOutMerge,  0),
    R(418, "StpFlt",            0,     0,    1,      0,      2,     0,    0,      0,     &kInStpFlt,  &kOutStpFlt,  0),
    R(419, "Timer",             1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(420, "Hold",              1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(421, "Event Table",       1,    15,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  TP | PM | TB),
    R(440, "Tapedeck 1-Ch",     1,    17,    5,      1, kDeckSlots, 1,    0,      0,     &kInTapedeck1Ch,  &kOutTapedeck1Ch,  DV | SK | TP | TD),
    R(441, "Tapedeck 2-Ch",     1,    17,    5,      2, kDeckSlots, 1,    0,      0,     &kInTapedeck2Ch,  &kOutTapedeck2Ch,  DV | SK | TP | TD),
    R(442, "}",                 0,     0,    0,      1,      1,     0,    0,      0,     &kInAudioVoiceCombiner,  &kOutAudioVoiceCombiner,  PM),
    R(443, "}",                 0,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  PM),
    R(444, "Select Max",        1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  PM),
    R(445, "Select Min",        1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  PM),
    R(446, "A/E",               0,     0,    1,      1,      1,     0,    0,      0,     &kInAToE,  &kOutAToE,  0),
    R(447, "A to E Trig",       1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(448, "A to E Perm",       1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(449, "A to Gate",         1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(450, "To Voice",          1,     0,    0,      0,      0,     0,    0,      0,     &kInToVoice,  &kOutToVoice,  PM | VT),
    R(451, "From Voice",        1,     0,    0,      0,      0,     0,    0,      0,     &kInFromVoice,  &kOutFromVoice,  PM | VT),
    R(452, "S",                 0,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  TP),
    R(453, "S",                 0,     0,    1,      1,      3,     0,    0,      0,     &kInEventSmoother,  &kOutEventSmoother,  TP),
    R(454, "Master",            1,     0,    0,      0,      0,     0,    0,      0,     &kInMaster,  &kNoOuts,  PE),
    R(455, "Tempo Info",        1,     0,    1,      0,      1,     0,    0,      0,     &kNoIns,  &kOutTempoInfo,  DV | SV | TP),
    R(456, "Voice Info",        1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  DV | PE | SV | SK | PM | BA),
    R(457, "Tuning",            1,     0,    3,      0,      3,     1,    0,      0,     &kInTuning,  &kOutTuning,  DV | PE | SV | SK),
    R(458, "System Info",       1,     0,    4,      0,      4,     0,    0,      0,     &kNoIns,  &kOutSystemInfo,  DV | SV),
    R(459, "Note Range",        1,     0,    2,      0,      2,     1,    0,      0,     &kInNoteRange,  &kOutNoteRange,  DV | PE | SV | SK),
    R(460, "Midi Channel",      1,     0,    2,      0,      2,     1,    0,      0,     &kInMidiChannel,  &kOutMidiChannel,  DV | PE | SV | SK),
    R(461, "Snapshot",          1,    14,   12,      2,     12,     1,    0,      0,     &kInSnapshot,  &kOutSnapshot,  DV | PE | SK | PC | TP | SN | SH),
    R(462, "Set Random",        1,     0,    0,      0,      0,     1,    0,      0,     &kInSetRandom,  &kNoOuts,  SK),
    R(463, "Spread",            0,     0,    1,      0,      3,     0,    0,      0,     &kNoIns,  &kOutSpread,   DV | PE | SV | TP | NF),
    R(464, "Snap Value",        1,     0,    0,      0,      0,     0,    0,      0,     &kInSnapValue,  &kOutSnapValue,  DV | PE | PC | TP | CT | SN),
    R(500, "Audio In",          0,     0,    0,      0,     48,     1,    0,      0,     &kNoIns,  &kOutAudioIn,  AS | AD | EK),
    R(501, "Audio Out",         0,     0,    0,     16,     49,     1,    0,      0,     &kInAudioOut,  &kNoOuts,  AD | EK),
    R(502, "GIOPTest",          0,     0,    0,      0,      0,     0,    0,      0,     &kInGIOPTest,  &kOutGIOPTest,  0),
    R(520, "{",                 0,     0,    1,      0,      1,     0,    0,      0,     &kInVoiceSpreader,  &kOutVoiceSpreader,  0),
    R(522, "Deco",              1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(523, "Sw. 2x2",           1,     3,    0,      0,      0,     0,    0,      0,     &kInSwitch2x2,  &kOutSwitch2x2,  PE | SV | PC | PV | TP | SW),
};
// clang-format on

} // namespace type_rows
using type_rows::kRows;

// Taken from the array itself, so the loops below cover a newly added row without further changes.
// It counts rows, including those that share a record.
constexpr std::size_t kNumRows = std::size(kRows);
// A guard against a row lost or added by accident, since a missing row would otherwise just look
// like a gap in the ids. Adding or removing a type on purpose means changing this number too. The
// count includes row 21, which borrows its record.
static_assert(kNumRows == 256, "256 module types have a record");

// Row of each type id, -1 for none.
constexpr auto kRowOf = [] {
    // One slot for each id from 0 up to and including 523, hence the + 1, so a lookup is a single
    // array access and not a search through the rows. The gaps cost a few unused slots, among them
    // 0 to 3. 16 bits hold the positions 0 to 255 as well as -1, which a signed 8-bit number
    // couldn't.
    std::array<std::int16_t, kMaxModuleTypeId + 1> rowOf{};
    // Has to run before the rows are entered. The array starts out filled with 0, and 0 is a real
    // position, that of the Macro row; without this step each id in a gap would appear to be a
    // Macro.
    for (auto& r : rowOf)
        r = -1;
    // Enters the position under the id: the first rows, 4, 5, 6 and 9, give rowOf[4] = 0, rowOf[5]
    // = 1, rowOf[6] = 2 and rowOf[9] = 3, while 7 and 8 keep -1. The ids aren't tested here. One
    // outside the array would be an invalid access during constant evaluation, which stops
    // compilation, and a repeated id would overwrite the earlier position, which TableIsSound
    // rejects by its order test.
    for (std::size_t i = 0; i < kNumRows; ++i)
        rowOf[static_cast<std::size_t>(kRows[i].id)] = static_cast<std::int16_t>(i);
    // The function object is called on the spot, which allows loops in the initializer of a
    // constant. As the result is constexpr, TableIsSound can use it during compilation, and no
    // start-up code has to fill it before the first lookup.
    return rowOf;
}();

// One template for both directions, because input and output tables differ in their record type
// but have the same count, numRecords and records. A type without ports still needs a table, such
// as kNoIns or kNoOuts; a null pointer is refused, so users of a record can read the count without
// testing the pointer first.
template <class Record> constexpr bool ValidPorts(const TPortTable<Record>* t) {
    // The null test must stand first, as the rest reads through the pointer. count may be smaller
    // than numRecords but not greater: 2 of 3 passes, 3 of 2 would lead past the end of the
    // records. The two comparisons together also rule out a negative numRecords. A null records
    // pointer is accepted just where numRecords is 0.
    return t != nullptr && t->count >= 0 && t->count <= t->numRecords &&
           (t->numRecords == 0 || t->records != nullptr);
}

// Rows ascend, ids lie in range, shared records point at a row with a record of its own, and
// every port table is sound.
constexpr bool TableIsSound() {
    // Walks the rows once and stops at the first one that breaks a rule. The result is a plain
    // false without the row's id, so when the build fails here, the row last edited is the place
    // to look. The lookup functions further down rely on these rules and don't test them again
    // while running.
    for (std::size_t i = 0; i < kNumRows; ++i) {
        // Taken by reference, which avoids copying a whole record for each row.
        const TypeRow& r = kRows[i];
        // Ids beyond these limits would be unreachable, because RowOf returns null for them before
        // it looks at any row. A type with a higher id needs kMaxModuleTypeId raised first, which
        // also enlarges both lookup arrays.
        if (r.id < kMinModuleTypeId || r.id > kMaxModuleTypeId) return false;
        // Strictly ascending, so equal ids are refused as well as wrong order: 20 followed by 20
        // fails just like 21 followed by 20. This is what makes the id unique and lets kRowOf hold
        // one position for each. The test on i keeps the first row from looking at a row before
        // it.
        if (i > 0 && kRows[i - 1].id >= r.id) return false;
        // A row that borrows its record is judged by its reference, any other row by its own
        // record.
        if (r.sharesRecordOf != 0) {
            // Must come before the array access that follows, since a number outside the array
            // can't be used as an index there. It also refuses 1 to 3, which the array could hold
            // but which are no type ids.
            if (r.sharesRecordOf < kMinModuleTypeId || r.sharesRecordOf > kMaxModuleTypeId) return false;
            // Turns the referenced id into a row position, such as 20 into 8; the two are
            // different numbers and must not be mixed up.
            const int owner = kRowOf[static_cast<std::size_t>(r.sharesRecordOf)];
            // Refuses a reference to an id without a row, and a reference to a row that borrows
            // too. The second case would need two steps where GetModDat takes one, and would end
            // at an empty record. A row that names itself is caught as well, because its own
            // sharesRecordOf isn't 0. The negative test comes first, as -1 can't be used as a
            // position.
            if (owner < 0 || kRows[static_cast<std::size_t>(owner)].sharesRecordOf != 0) return false;
            // The record of such a row is empty, so its name is null and recordsPresent isn't 1;
            // the tests below would wrongly refuse it.
            continue;
        }
        // The texts may be empty but not null, so they can be read as strings without a test.
        // recordsPresent must be 1, the value that R writes. It also gives away a row whose fields
        // have slipped by one place, if another number lands there.
        if (r.dat.name == nullptr || r.dat.info == nullptr || r.dat.recordsPresent != 1) return false;
        // Both directions are tested even for a type that has ports on one side only; its other
        // side then points at an empty table.
        if (!ValidPorts(r.dat.inPorts) || !ValidPorts(r.dat.outPorts)) return false;
        // 0 means no panel control and 21, used by the Receive row, is the highest kind. A new
        // kind needs this limit raised, otherwise the build stops at the first row that uses it.
        // The test also catches a number from a neighbouring column that was put here by mistake,
        // if it is greater than 21, such as 48 output values.
        if (r.dat.ctrlKind < 0 || r.dat.ctrlKind > 21) return false;
    }
    // Reached when no row broke a rule. An empty table would get here too, which the separate test
    // of the row count excludes.
    return true;
}
// Runs the walk during compilation, so a broken row stops the build and costs nothing at run time.
// It works because the rows, kRowOf and the port tables are all constants that the compiler can
// read.
static_assert(TableIsSound());

} // namespace

// The traits of each type id, 0 for an id without a row (read inline by the type-fact functions).
constinit const std::array<std::uint64_t, kMaxModuleTypeId + 1> kTypeTraitsById = [] {
    // Starts with 0 in each slot, and an id without a row keeps it: testing any trait of such an
    // id gives false, without a separate test for whether the type exists. The array has 524
    // slots, for 0 to 523, and an index must stay within them. constinit makes the compiler refuse
    // an initializer that would have to run at start-up, so code that runs before main already
    // finds the final values.
    std::array<std::uint64_t, kMaxModuleTypeId + 1> traits{};
    // Copies the traits of the row itself and doesn't follow sharesRecordOf. Slot 21 therefore
    // holds PV alone, although GetModDat(21) gives the record of 20. Code that needs a trait must
    // ask with the module's own id, not with the id of the record's owner.
    for (std::size_t i = 0; i < kNumRows; ++i)
        traits[static_cast<std::size_t>(kRows[i].id)] = kRows[i].traits;
    // The bits now exist twice, in the rows and here. Since both are constants and this copy is
    // made from the rows, they can't drift apart, and a trait is changed by editing the row alone.
    return traits;
}();

namespace {

// Finds the row of an id in constant time, or null if there is none. It returns the row exactly as
// written in the table, so a row that borrows its record comes back with an empty one; following
// the reference is left to GetModDat.
const TypeRow* RowOf(int typeId) {
    // Accepts any int, including negative numbers and ids read from a file, and must come before
    // the array access. Without it -1 would become a huge index in the cast, and 524 would read
    // just past the end.
    if (typeId < kMinModuleTypeId || typeId > kMaxModuleTypeId) return nullptr;
    // Within the limits there are still gaps: 7, 403 and 521, for example, have no row and give -1
    // here.
    const int row = kRowOf[static_cast<std::size_t>(typeId)];
    // The -1 has to be tested while the number is signed, before the cast. The pointer leads into
    // the constant table and stays valid as long as the program runs.
    return row < 0 ? nullptr : &kRows[static_cast<std::size_t>(row)];
}

} // namespace

// Gives the record that describes a type: its name, ports and sizes. The result is null for an id
// that isn't in the table, so a caller with an id that may be unknown has to test it.
// GetModDat(21) finds row 21, sees that it refers to 20, finds row 20 and returns that row's
// record, the Fader.
const TModDat* GetModDat(int typeId) {
    const TypeRow* r = RowOf(typeId);
    // Must come before the next line, which reads the row. Ids in the gaps and MT_None leave here.
    if (r == nullptr) return nullptr;
    // One step is enough and the result needs no null test, because TableIsSound has proved during
    // compilation that the referenced row exists and has its own record. If that rule were
    // relaxed, this line would need a loop and a test.
    if (r->sharesRecordOf != 0) r = RowOf(r->sharesRecordOf);
    // Returns the address of the record inside the table, not a copy. The caller must not free it,
    // and repeated calls give the same pointer. Types 20 and 21 give equal pointers, so a record
    // pointer doesn't identify the type; keep the id for that.
    return &r->dat;
}
