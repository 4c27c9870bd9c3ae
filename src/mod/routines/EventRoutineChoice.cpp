#include "EventRoutineChoice.h"

#include "EventDispatcher.h"
#include "ModuleRoutineTable.h"
#include "TSModul.h"

#include <atomic>

void DoNothing(TModuleMem*, std::int32_t, float) {}

void DoNothingAudio(TModuleMem*) {}

namespace {

EventRoutine NoRoutine(std::int32_t) {
    return nullptr;
}

EventRoutine EmptyRoutineForKnownIds(std::int32_t eventId) {
    return eventId >= 0 ? &DoNothing : nullptr;
}

// The installed lookups: the sample-memory lookups and the event dispatchers. They are replaced while no
// processing update runs (in tests); the atomics keep a reader on another thread from seeing a torn pointer.
std::atomic<EventRoutineLookup> gMonoSampling{&ChooseMonoSamplingEventRoutine};
std::atomic<EventRoutineLookup> gPolySampling{&ChoosePolySamplingEventRoutine};
std::atomic<EventRoutineLookup> gMono{&ChooseMonoEventRoutine};
std::atomic<EventRoutineLookup> gPoly{&ChoosePolyEventRoutine};

void Install(std::atomic<EventRoutineLookup>& slot, EventRoutineLookup lookup, EventRoutineLookup standIn,
             EventRoutineLookup& previous) {
    previous = slot.exchange(lookup != nullptr ? lookup : standIn);
}

// The routine of a sample-memory input's row (kSamplingListed) in the voice form, or null.
EventRoutine ChooseSampling(std::int32_t eventId, bool poly) {
    const EventRoutines* row = FindEventRoutines(eventId);
    if (row == nullptr || (row->listed & kSamplingListed) == 0) return nullptr;
    return poly ? row->poly : row->mono;
}

} // namespace

EventRoutine ChooseMonoSamplingEventRoutine(std::int32_t eventId) {
    return ChooseSampling(eventId, false);
}

EventRoutine ChoosePolySamplingEventRoutine(std::int32_t eventId) {
    return ChooseSampling(eventId, true);
}

EventRoutineTables StandInEventRoutineTables() {
    return {&NoRoutine, &NoRoutine, &NoRoutine, &EmptyRoutineForKnownIds};
}

EventRoutineTables DefaultEventRoutineTables() {
    return {&ChooseMonoSamplingEventRoutine, &ChoosePolySamplingEventRoutine, &ChooseMonoEventRoutine,
            &ChoosePolyEventRoutine};
}

EventRoutineTables SetEventRoutineTables(const EventRoutineTables& tables) {
    const EventRoutineTables standIn = DefaultEventRoutineTables();
    EventRoutineTables previous{};
    Install(gMonoSampling, tables.monoSampling, standIn.monoSampling, previous.monoSampling);
    Install(gPolySampling, tables.polySampling, standIn.polySampling, previous.polySampling);
    Install(gMono, tables.mono, standIn.mono, previous.mono);
    Install(gPoly, tables.poly, standIn.poly, previous.poly);
    return previous;
}

EventRoutine GetEventFkt(const TSModul& module, int voices, std::int32_t eventId) {
    if (EventRoutine routine = PickTypeEvent(module, voices, eventId)) return routine;
    const bool mono = voices <= 1;
    if (EventRoutine routine = (mono ? gMonoSampling : gPolySampling).load()(eventId)) return routine;
    // One voice never falls back to the polyphonic table: its routines would read the one-voice
    // memory's values as per-voice arrays.
    return (mono ? gMono : gPoly).load()(eventId);
}

bool IsTableSuspended(std::int32_t suspendWord, bool hasTable, bool tableNotReady) {
    if (suspendWord != 0) return true;
    return hasTable ? tableNotReady : true;
}
