// The forwarding of events: how a module that has a new value on one of its event outputs passes
// it on, at once and depth-first, to the event routine of every input connected to that output.
//
// Connection i of event output (list) k of a voice memory R is the pair (R.mppRoutines[k][i],
// R.mpppTargets[k][i]). The forwarding serves the pairs in list order and reads the list length,
// the arrays and the target's voice count afresh for every pair, so that a target routine may
// change the lists (bind or unbind an input) while the forwarding runs.
//
// Guards, per target module m (the owner of the target memory):
// - a memory without module forwards nothing; a target memory without module is skipped;
// - event loop: m is busy (mInEventDispatch: one of its routines is being delivered an event
//   further up the call chain) and event loops are disabled for it (mEventLoops set) or
//   everywhere (IsGlobalEventLoopDisabled): the event is dropped for this pair and the loop is
//   recorded with the ensemble, which reports it once until the next processing update;
// - depth: a chain of nested deliveries on one thread never grows beyond kMaxEventDepth. Where
//   event loops are allowed a cycle would otherwise nest one level deeper on every round trip
//   until the stack runs out. At the limit the delivery is dropped and the module is recorded like
//   a disabled loop. When that module already receives the event further up the chain (a cycle),
//   the whole branch from its first delivery on is cut: the deliveries below it end, and the
//   forwarding that made that first delivery goes on with its next connection. Connections beside
//   the cycle, at any level above it, are still served;
// - m muted (flag byte 0 bit 0) or inactive (bit 3): the routine is not called;
// - polyphonic form: a voice at or above the target's voice count is not delivered, so that a
//   routine never indexes past the target's per-voice arrays.
//
// The busy flag is a plain byte that is set around each delivery and cleared after it (a
// re-entered delivery clears it too); the flags are not atomic and detect re-entry within one call
// chain only.
//
// Nothing here allocates, locks or throws: the forwarding runs on the audio thread.
#pragma once

#include "RoutineTypes.h"

#include <cstdint>

struct TModuleMem;
class TSModul;

// Nested deliveries allowed on one thread.
inline constexpr int kMaxEventDepth = 256;

// Polyphonic form: passes the value for voice `voice` along event output `list` of `source`. The
// float at `value` is read afresh for every call (the producer stores first, then forwards).
void ForwardEvent(TModuleMem* source, int list, std::int32_t voice, const float* value);

// Monophonic form: every accepted pair is called once for every voice of its target (voices 0
// upward, the count read again after each call), under one busy period of the target module. The
// float at `value` is read afresh before every call.
void ForwardEventAllVoices(TModuleMem* source, int list, const float* value);

// The same with a value that the producer computed and keeps for the whole pass.
inline void ForwardEventValue(TModuleMem* source, int list, std::int32_t voice, float value) {
    ForwardEvent(source, list, voice, &value);
}
inline void ForwardEventAllVoicesValue(TModuleMem* source, int list, float value) {
    ForwardEventAllVoices(source, list, &value);
}
// The forwarding step of the monophonic event routines: the value along event output `output`.
inline void ForwardMonoEvent(TModuleMem* source, int output, float value) {
    ForwardEventAllVoicesValue(source, output, value);
}

// The preference "Globally disable event loops": when set, every loop is cut whatever the modules'
// own flags. The main controller sets it at start from the stored setting and when it changes.
void SetGlobalEventLoopDisabled(bool disabled);
bool IsGlobalEventLoopDisabled();

// The nesting depth of deliveries on the calling thread (0 outside any event); for tests and
// diagnosis.
int CurrentEventDepth();
