// The routines of the routing modules (Stereo Pan, Crossfade, Selector, Distributor, Router M->1,
// Router 1->M, Relay, Router), picked by the module's mode, variant bit and port counts, and the
// rows that serve the eight types with them (RoutingTypeRows, gathered by ModuleRoutineTable.cpp).
//
// Every routing module has a variable signal kind. The audio picks answer a routine for an audio
// module only (the Router: only while "Ctl" carries audio), the monophonic member for `voices` 1,
// else the polyphonic one. The event picks answer the member for an event input of the
// module's voice form (`voices` 1: the monophonic member), for a port within the module's layout
// (whole groups within the limits), so that a member never reaches past the voice memory's slots;
// otherwise null.
#pragma once

#include "ModuleRoutineTable.h"
#include "RoutineTypes.h"

#include <cstdint>
#include <span>

class TSModul;

AudioRoutine PickStereoPanAudio(const TSModul& module, int voices);
EventRoutine PickStereoPanEvent(const TSModul& module, int voices, std::int32_t eventId);
AudioRoutine PickCrossfadeAudio(const TSModul& module, int voices);
EventRoutine PickCrossfadeEvent(const TSModul& module, int voices, std::int32_t eventId);
AudioRoutine PickSelectorAudio(const TSModul& module, int voices);
EventRoutine PickSelectorEvent(const TSModul& module, int voices, std::int32_t eventId);
AudioRoutine PickDistributorAudio(const TSModul& module, int voices);
EventRoutine PickDistributorEvent(const TSModul& module, int voices, std::int32_t eventId);
AudioRoutine PickRouterMTo1Audio(const TSModul& module, int voices);
EventRoutine PickRouterMTo1Event(const TSModul& module, int voices, std::int32_t eventId);
AudioRoutine PickRouter1ToMAudio(const TSModul& module, int voices);
EventRoutine PickRouter1ToMEvent(const TSModul& module, int voices, std::int32_t eventId);
AudioRoutine PickRelayAudio(const TSModul& module, int voices);
EventRoutine PickRelayEvent(const TSModul& module, int voices, std::int32_t eventId);
// "Ctl" (341) stores the control, the upper input (342) passes while it is above 0.0, the lower
// one (343, only with three inputs) while it is not. An audio module samples an audio "Ctl" into
// entry 1 of each voice, where the event routines read it.
AudioRoutine PickRouterAudio(const TSModul& module, int voices);
EventRoutine PickRouterEvent(const TSModul& module, int voices, std::int32_t eventId);

std::span<const TypeRoutines> RoutingTypeRows();
