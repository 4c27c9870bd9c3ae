// The audio routines of the routing modules: Crossfade (type 158), Stereo Pan (159),
// Selector/Scanner (154), Relay 1, 2 (162), Distributor/Panner (155), Router M->1 (160) and
// Router 1->M (161). Each family is generated from one kernel template per kind of step over the
// count, the curve and Wrap, in both voice forms (Poly = false: one-voice memories, Poly = true:
// voices 0 to mNumVoices - 1), so that a routine reads no setting and no count per frame and each
// member has an address of its own. The mixing kernels run over a block of voices (the one-voice
// form over a block of one), input by input, so that their double arithmetic vectorizes; Relay and
// the routers step voice by voice (VoiceAccess.h). The positions follow PositionRules.h.
//
// `mode` is the module's mode byte: bits 0-1 the mode value (the curve: 3 "None", 0 "Linear",
// 1 "Sine"; Crossfade and Stereo Pan: 1 the Sine or curved law, any other value linear), bit 2
// Wrap. A count or mode without a member gives null.
//
// Layouts (input k is mppInputs[k]; slot s a value slot of the voice, RoutingSlots below):
//   Crossfade, K channels   in 0 X; in 2k+1 In 0, in 2k+2 In 1 of channel k; slot k Out.
//   Stereo Pan, K channels  in 0 Pan; in k+1 In of channel k; slot 2k L, slot 2k+1 R.
//   Selector/Scanner, N     in 0 Pos; in k+1 signal input k; slot 0 Out.
//   Relay 1, 2              in 0 Ctl, in 1 the upper input, in 2 the lower one; slot 0 Out.
//   Distributor, M          in 0 Pos, in 1 In; "None": slot 0 index, slots 1 .. M the outputs;
//                           "Linear", "Sine": slots 0, 1 the pair, slots 2 .. M + 1 the outputs.
//   Router M->1, M          in 0 Pos; slot 1 the selected input (the other slots are the event
//                           routines').
//   Router 1->M, M          in 0 Pos; slot 0 the selected output.
// Index slots hold signed 32-bit integers (IntOf, SetInt).
#pragma once

#include "RoutineTypes.h"

#include <cstdint>

inline constexpr int kMaxFadeChannels = 8;    // Crossfade, Stereo Pan
inline constexpr int kMaxRoutePositions = 16; // Selector/Scanner inputs, Distributor and router M

struct RoutingSlots {
    // Distributor "None": the index, then the outputs.
    enum : int { kSelected = 0, kSelectOut0 = 1 };
    // Distributor "Linear", "Sine": the pair, then the outputs.
    enum : int { kPairFirst = 0, kPairSecond = 1, kPairOut0 = 2 };
    // The routers' index words.
    enum : int { kManyOneIndex = 1, kOneManyIndex = 0 };
};

// The families, by module: Crossfade, Stereo Pan, Selector/Scanner, Relay 1, 2,
// Distributor/Panner, Router M->1, Router 1->M.
template <bool Poly> AudioRoutine AudioXFadeRoutine(int channels, std::uint32_t mode);
template <bool Poly> AudioRoutine AudioStereoPanRoutine(int channels, std::uint32_t mode);
template <bool Poly> AudioRoutine RelayManyOneRoutine(int inputs, std::uint32_t mode);
// By input port count: 2 the one-input relay, 3 the two-input relay.
template <bool Poly> AudioRoutine Relay21Routine(int inputPorts);
template <bool Poly> AudioRoutine RelayOneManyRoutine(int outputs, std::uint32_t mode);
template <bool Poly> AudioRoutine RouterManyOneRoutine(int inputs, std::uint32_t mode);
template <bool Poly> AudioRoutine RouterOneManyRoutine(int outputs, std::uint32_t mode);
