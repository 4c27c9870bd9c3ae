// The one table of module routines that every chooser, getter and event dispatcher reads:
//
// - per module type id: the audio routine of the polyphonic and of the monophonic library (a fixed
//   routine, or a pick by the module's input count or mode), and its tick, clock, tempo and graph
//   routines in both libraries;
// - per event routine id (EventFktId): whether each event dispatcher lists the id, and its
//   polyphonic and monophonic routine, or whether the sampling lookups serve it ahead of the
//   dispatchers (the sample-memory inputs); the per-index families of ids 10000 to 10329 as one row
//   per family with a member lookup.
//
// Each family folder keeps the rows of its types, event ids and per-index families next to its
// routines (for example OscillatorTypeRows() and OscillatorEventRows() in routines/osc,
// MixEventFamilies() in routines/mix); ModuleRoutineTable.cpp holds the rows of the types whose
// family has no folder yet and gathers every row into one index by id. The
// comment at the top of that file says how a module family adds its routines. The index is built
// before main runs and never changes after: any thread may read it.
#pragma once

#include "ModuleTypeId.h"
#include "RoutineTypes.h"

#include <cstdint>
#include <span>

class TSModul;

// A routine that depends on the module (input count, mode bits): the member for the module, or
// null when the module's configuration has none.
using AudioPick = AudioRoutine (*)(const TSModul& module);

// How one library serves a type: `pick` when set, else `routine` (null: no routine).
struct AudioChoice {
    AudioRoutine routine = nullptr;
    AudioPick pick = nullptr;
};

// A vector kernel: the audio routine of a polyphonic module that computes one sample frame four
// voices per SSE vector, for the voice groups its form covers (routines/kernels/KernelFrame.h).
using VectorKernel = AudioRoutine;

// The four forms of one vector kernel (routines/kernels/KernelFrame.h): the calc form for the
// CPU-load measurement and the forms the processing chain calls for 2 to 4, 5 to 8 and any number
// of voices.
struct KernelForms {
    VectorKernel calc = nullptr;
    VectorKernel upTo4 = nullptr;
    VectorKernel upTo8 = nullptr;
    VectorKernel any = nullptr;
};
// A kernel that depends on the module (input count): its forms, or null when it has none.
using KernelPick = const KernelForms* (*)(const TSModul& module);
// How a type's polyphonic modules run as a vector kernel: `pick` when set, else `forms` (null: no
// kernel).
struct KernelChoice {
    const KernelForms* forms = nullptr;
    KernelPick pick = nullptr;
};

// A routine that depends on the module and on the voice count of its memory (1: the monophonic
// member), or null.
using VoicedAudioPick = AudioRoutine (*)(const TSModul& module, int voices);

// The routine of an event input of the module by the input's event id, for a memory of `voices`
// voices (1: the monophonic member), asked before the event dispatchers; null: the dispatchers
// serve the input.
using EventPick = EventRoutine (*)(const TSModul& module, int voices, std::int32_t eventId);

struct TypeRoutines {
    int typeId = 0;
    AudioChoice poly;
    AudioChoice mono;
    TickRoutine polyTick = nullptr;
    TickRoutine monoTick = nullptr;
    ClockRoutine polyClock = nullptr;
    ClockRoutine monoClock = nullptr;
    EventRoutine polyTempo = nullptr;
    EventRoutine monoTempo = nullptr;
    GraphRoutine polyGraph = nullptr;
    GraphRoutine monoGraph = nullptr;
    KernelChoice kernel = {};
    // A routine by the module and a voice count, for both libraries: asked with the voice count of
    // the module's memory, before `poly` and `mono`.
    VoicedAudioPick audio = nullptr;
    // A module of variable signal kind gets no audio routine while it is an event module, unless
    // its type's row serves event modules too (the delay lines).
    bool servesEventModules = false;
    EventPick event = nullptr;
    // A sample-memory type: the sampling choosers serve its row (AudioRoutineChooser.h).
    bool sampleMemory = false;
};

inline constexpr bool kServesEventModules = true;

// The row of a type whose routines depend on the module in both libraries: `audio` its audio
// routine, `event` the routines of its event inputs.
constexpr TypeRoutines PickRow(ModuleTypeId typeId, VoicedAudioPick audio, EventPick event,
                               bool servesEventModules = false) {
    TypeRoutines row;
    row.typeId = typeId;
    row.audio = audio;
    row.servesEventModules = servesEventModules;
    row.event = event;
    return row;
}

// Which dispatcher lists an event id.
inline constexpr std::uint8_t kPolyListed = 1;
inline constexpr std::uint8_t kMonoListed = 2;
inline constexpr std::uint8_t kBothListed = kPolyListed | kMonoListed;
// An id of a sample-memory input: the sampling lookups (EventRoutineChoice.h) serve it ahead of
// the dispatchers, `poly` for several voices and `mono` for one; the dispatchers do not list it.
inline constexpr std::uint8_t kSamplingListed = 4;

// One event id. A listed id whose routine is null (not built yet) is served by DoNothing.
struct EventRoutines {
    std::int32_t id = 0;
    std::uint8_t listed = 0;
    EventRoutine poly = nullptr;
    EventRoutine mono = nullptr;
};

// A family of ids firstId to firstId + count - 1: member k serves id firstId + k. A null lookup,
// or a lookup that answers null, is served by DoNothing.
using EventMember = EventRoutine (*)(int k);
struct EventFamilyRoutines {
    std::int32_t firstId = 0;
    std::int32_t count = 0;
    std::uint8_t listed = 0;
    EventMember poly = nullptr;
    EventMember mono = nullptr;
};

// The row of a type; null for a type without one.
const TypeRoutines* FindTypeRoutines(int typeId);
// The audio routine that the module's type row picks for a memory of `voices` voices
// (VoicedAudioPick), or null.
AudioRoutine PickTypeAudio(const TSModul& module, int voices);
// The event routine that the module's type row picks for an event input (EventPick), or null.
EventRoutine PickTypeEvent(const TSModul& module, int voices, std::int32_t eventId);
// The row of an id below 10000, or null.
const EventRoutines* FindEventRoutines(std::int32_t id);
// The family that holds the id, or null.
const EventFamilyRoutines* FindEventFamily(std::int32_t id);

// Every row in id order, for the tests.
std::span<const TypeRoutines> AllTypeRoutines();
std::span<const EventRoutines> AllEventRoutines();
std::span<const EventFamilyRoutines> AllEventFamilies();

// The check that the index runs on the gathered rows when it is built (a fault stops the program):
// the first id that a second row claims or that lies outside the index (type ids 0 to 523, event
// ids 0 to 377), or -1 when every row has an id of its own. For the families: the first id of the
// first family that serves no id, reaches outside 10000 to 10329 or shares an id with an earlier
// family.
int FirstFaultyTypeId(std::span<const std::span<const TypeRoutines>> parts);
int FirstFaultyEventId(std::span<const std::span<const EventRoutines>> parts);
int FirstFaultyEventFamilyId(std::span<const std::span<const EventFamilyRoutines>> parts);
