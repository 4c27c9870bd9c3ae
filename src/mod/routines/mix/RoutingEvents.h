// The event routines of the routing modules: Crossfade (158), Stereo Pan (159), Selector/Scanner
// (154), Distributor/Panner (155), Relay 1, 2 (162), Router M->1 (160) and Router 1->M (161), in a
// polyphonic form (voice `voice` of per-voice arrays, passed on for that voice) and a monophonic
// form (one word per slot, the voice argument ignored, passed on to every voice of each target).
// Both forms of a family come from one template over the voice form, the count, the curve, Wrap
// and the port, so that a routine reads no setting and no count when an event comes; the module's
// definition hands the members out once, when it binds the inputs (RoutingDefinitions.h). The
// positions follow PositionRules.h, the rules of the audio routines: no position, NaN, infinite or
// far beyond the range included, selects an index outside 0 .. N - 1.
//
// `curve` is the mode value (bits 0-1 of the mode byte): 3 "None", 0 "Linear", 1 "Sine"; Crossfade
// and Stereo Pan take 1 as "Sine" and every other value as "Linear". A getter answers null for a
// key outside its family. Index slots hold signed 32-bit integers (IntOf, SetInt).
//
// Event layouts (slot s of the voice; event output j is output port j):
//   Crossfade, K channels     0 X; channel j: 1 + 3j Out, 2 + 3j In0, 3 + 3j In1.
//   Stereo Pan, N pairs       0 Pan; pair k (1 .. N): 3k - 2 L, 3k - 1 R, 3k In; L on output
//                             2k - 2, R on 2k - 1.
//   Selector ("None"), N      0 OutValue, 1 SelectedIn, 2 + k InValue k.
//   Scanner (a curve), N      0 OutValue, 1 LowerIn, 2 UpperIn, 3 LowerGain, 4 UpperGain,
//                             5 + k InValue k.
//   Router M->1, N            as the Selector.
//   Router 1->M, N            0 SelectedOut, 1 + j OutValue j.
//   Distributor "None", n     0 InValue, 1 SelectedOut, 2 + k OutValue k.
//   Panner (a curve), n       0 InValue, 1 LowerOut, 2 UpperOut, 3 LowerGain, 4 UpperGain,
//                             5 + k OutValue k.
//   Relay 1, 2                0 OutValue, 1 CtlValue, 2 In1Value, 3 In2Value (two inputs only).
//
// What an event does:
//   Crossfade: X stores and recomputes and sends channels 0 .. K - 1; an input of channel j stores
//   and recomputes and sends channels 0 .. j. "Linear": In0 + (In1 - In0) X, X read again for every
//   channel; "Sine": X limited to 0 .. 1 (NaN 0), the gains SineFadeGain(X), SineFadeGain(1 - X)
//   once per event.
//   Stereo Pan: Pan stores and sends pairs 1 .. N, an In of pair k pairs 1 .. k, L before R.
//   "Linear": 1 - Pan, 1 + Pan; "Sine": Pan limited to -1 .. 1 (NaN -1), PanGain((1 +- Pan)^2).
//   Selector/Scanner: every Pos event selects (or takes the pair and its gains) and sends the
//   output; an input event stores and sends when the input is selected (in the pair).
//   Routers: a Pos event only selects; M->1 sends an input's event while it is selected, 1->M sends
//   In on the selected output.
//   Distributor: a Pos event sends 0.0 on the outputs that leave the selection or the pair, then the
//   new values; In sends on the selected output or the pair (lower first).
//   Relay: every event sends In1 while Ctl > 0, else In2 (or 0.0 with one input).
#pragma once

#include "RoutineTypes.h"

#include <cstdint>

// The event ids of the routing modules' first inputs; input i of a module has its first id + i.
inline constexpr int kXFadeEventId = 9000;         // X, then In0, In1 of each channel
inline constexpr int kSelectorEventId = 9017;      // Pos, then In k
inline constexpr int kRouterManyOneEventId = 9034; // Pos, then In k
inline constexpr int kRouterOneManyEventId = 9051; // Pos, In
inline constexpr int kDistributorEventId = 9053;   // Pos, In
inline constexpr int kRelay21EventId = 9055;       // Ctl, In 1, In 2
inline constexpr int kStereoPanEventId = 9058;     // Pan, then the In of each pair

inline constexpr int kRoutingEventChannels = 8;   // Crossfade channels, Stereo Pan pairs
inline constexpr int kRoutingEventPositions = 16; // Selector and router inputs, Distributor outputs

// Crossfade: X of a module of `channels` channels; signal input s (0 .. 15; channel s / 2).
EventRoutine XFadeXEvent(int channels, int curve);
EventRoutine MonoXFadeXEvent(int channels, int curve);
EventRoutine XFadeInEvent(int input, int curve);
EventRoutine MonoXFadeInEvent(int input, int curve);

// Stereo Pan: Pan of a module of `pairs` pairs; In of pair `pair` (1 .. 8).
EventRoutine StereoPanPanEvent(int pairs, int curve);
EventRoutine MonoStereoPanPanEvent(int pairs, int curve);
EventRoutine StereoPanInEvent(int pair, int curve);
EventRoutine MonoStereoPanInEvent(int pair, int curve);

// Selector/Scanner with `inputs` signal inputs (1 .. 16); curve 2 has none. The input members
// depend on the input index k and on whether the curve is "None" only; the selecting input
// members also serve the inputs of Router M->1.
EventRoutine RelayManyOnePosEvent(int inputs, int curve, bool wrap);
EventRoutine RelayManyOneInEvent(int input, bool none);
EventRoutine SelectorPosMono(int inputs, bool wrap);
EventRoutine ScannerPosMono(int inputs, int curve, bool wrap);
EventRoutine SelectorInMono(int input);
EventRoutine ScannerInMono(int input);

// Routers: Pos of a router with `count` inputs (M->1) or outputs (1->M), 1 .. 16; In of 1->M.
EventRoutine RouterManyOnePosEvent(int count, bool wrap);
EventRoutine MonoRouterManyOnePosEvent(int count, bool wrap);
EventRoutine RouterOneManyPosEvent(int count, bool wrap);
EventRoutine MonoRouterOneManyPosEvent(int count, bool wrap);
template <bool Poly> EventRoutine RouterOneManyInEvent();

// Distributor/Panner with `outputs` outputs (1 .. 16); curve 2 has none. The In member depends on
// the curve and on whether there is more than one output only.
template <bool Poly> EventRoutine DistributorPosEvent(int outputs, int curve, bool wrap);
template <bool Poly> EventRoutine DistributorInEvent(int outputs, int curve);

// Relay 1, 2 with `inputs` signal inputs (1 or 2): Ctl, and signal input `input` (0 the upper,
// 1 the lower, which only the two-input relay has).
EventRoutine Relay21CtlEvent(int inputs);
EventRoutine MonoRelay21CtlEvent(int inputs);
EventRoutine Relay21InEvent(int inputs, int input);
EventRoutine MonoRelay21InEvent(int inputs, int input);
