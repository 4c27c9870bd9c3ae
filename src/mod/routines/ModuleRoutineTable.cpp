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
//        FormRow<Sawtooth>(MT_Sawtooth),
//    The Ladder types and the Audio Table are read by their own choosers through the same rows;
//    the type choosers give none for the Ladder types.
// 2. In the same folder, the family's event rows: a constexpr array of EventRoutines, one row per
//    event routine id, handed out by a function such as
//        std::span<const EventRoutines> OscillatorEventRows();
//    e.g. {34, kBothListed, &PitchToFrequencyEvent, &PitchToFrequencyEvent}. The `listed` column says which
//    dispatcher lists the id; a dispatcher answers DoNothing for an id it does not list and for a
//    listed id whose routine is still null.
//    A per-index family of ids 10000 to 10329 (one routine per input or channel index, a member
//    lookup per library) is a row of EventFamilyRoutines, handed out by a function such as
//        std::span<const EventFamilyRoutines> MixEventFamilies();
// 3. The first time a family hands out rows, add its functions to the parts that TheTables()
//    below gathers (and include its headers). A new module type of a family that has its folder
//    touches only that folder (its routines and its rows) and the type's row in the type table.
//
// Rows gathered so far: OscillatorTypeRows/EventRows (routines/osc), EnvelopeTypeRows/EventRows
// (env), FilterTypeRows/EventRows (filter), MixTypeRows and MixEventFamilies (mix),
// MathTypeRows/EventRows (math), VoiceToolTypeRows/EventRows (voice), SnapshotEventRows
// (snapshot), TableTypeRows/EventRows (table), ControlTypeRows and
// GeneratorTypeRows/EventRows and RampTypeRows and XYPlotTypeRows (control), GraphTypeRows (graph),
// EventProcessorEventRows and EventProcessorFamilies (event), MidiOutEventRows (midi), ValueEventRows
// (event), SampleTypeRows and SampleEventRows and TapeDeck::TapeDeckEventRows (sample), and from the
// top-level pick files RoutingTypeRows (RoutingPicks.h), DelayTypeRows (DelayPicks.h) and IterationTypeRows
// (IterationPicks.h). The rows here serve the event ids whose family has no folder yet (kEventRows). Rows may
// stand in any order; the index refuses, when the program starts, an id that two rows claim or that lies
// outside it (type ids 0 to 523, event ids 0 to 377, family ids 10000 to 10329), and a row moved from here
// into its family folder must leave here.
#include "ModuleRoutineTable.h"

#include "ControlRoutines.h"
#include "DelayPicks.h"
#include "IterationPicks.h"
#include "RoutingPicks.h"
#include "SampleRows.h"
#include "Generators.h"
#include "GraphCurves.h"
#include "EnvelopeEvents.h"
#include "EventProcessorEvents.h"
#include "Envelopes.h"
#include "FilterEvents.h"
#include "Filters.h"
#include "GrowingInputEvents.h"
#include "MathEventRoutines.h"
#include "MergeEvents.h"
#include "MidiOutEvents.h"
#include "ModuleTypeId.h"
#include "TSModul.h"
#include "MonoModifierRoutines.h"
#include "NInputAudioRoutines.h"
#include "OscillatorEvents.h"
#include "Oscillators.h"
#include "RampRoutines.h"
#include "SnapshotEvents.h"
#include "TapeDeck.h"
#include "TableRoutines.h"
#include "ValueEvents.h"
#include "XYPlot.h"
#include "VoiceToolEvents.h"
#include "VoiceToolRoutines.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// --- Event ids below 10000. Every id that a dispatcher lists has a row, ascending.
constexpr EventRoutines kEventRows[] = {
    {0, kBothListed}, // no input: the empty routine
};

// --- The index of every row by id, gathered from this table and the family folders.

constexpr std::size_t kTypeIndexSize = kMaxModuleTypeId + 1;
constexpr std::size_t kEventIndexSize = 378;
constexpr int kFirstFamilyId = 10000;
constexpr std::size_t kFamilyIndexSize = 330;

// The number of ids a row serves: one for a type or event id, `count` for a family.
constexpr int IdCount(const TypeRoutines&) {
    return 1;
}
constexpr int IdCount(const EventRoutines&) {
    return 1;
}
constexpr int IdCount(const EventFamilyRoutines& family) {
    return family.count;
}

// Rows gathered by id: `rows` holds the first `count` rows in id order, `at[i]` the place of the
// row that serves id kBase + i or -1; `fault` is the first id of a row that serves no id, an id
// outside the index or one that an earlier row serves, or -1.
template <class Row, std::size_t N, int kBase = 0> struct RowIndex {
    std::array<Row, N> rows{};
    std::size_t count = 0;
    std::array<std::int16_t, N> at{};
    int fault = -1;

    const Row* Find(int id) const {
        const int i = id - kBase;
        if (i < 0 || static_cast<std::size_t>(i) >= N) return nullptr;
        const int place = at[static_cast<std::size_t>(i)];
        return place >= 0 ? &rows[static_cast<std::size_t>(place)] : nullptr;
    }
};

template <auto IdMember, class Row, std::size_t N, int kBase>
void Gather(std::span<const std::span<const Row>> parts, RowIndex<Row, N, kBase>& index) {
    std::array<const Row*, N> byId{};
    for (const std::span<const Row> part : parts) {
        for (const Row& row : part) {
            const int first = row.*IdMember - kBase;
            const int count = IdCount(row);
            bool free = count > 0 && first >= 0 &&
                        static_cast<std::size_t>(first) + static_cast<std::size_t>(count) <= N;
            for (int i = first; free && i < first + count; ++i)
                free = byId[static_cast<std::size_t>(i)] == nullptr;
            if (!free) {
                if (index.fault < 0) index.fault = row.*IdMember;
                continue;
            }
            for (int i = first; i < first + count; ++i)
                byId[static_cast<std::size_t>(i)] = &row;
        }
    }
    index.at.fill(-1);
    for (std::size_t i = 0; i < N; ++i) {
        if (byId[i] == nullptr) continue;
        // A row that serves several ids takes one place, at its first id.
        if (i == 0 || byId[i - 1] != byId[i]) index.rows[index.count++] = *byId[i];
        index.at[i] = static_cast<std::int16_t>(index.count - 1);
    }
}

using TypeIndex = RowIndex<TypeRoutines, kTypeIndexSize>;
using EventIndex = RowIndex<EventRoutines, kEventIndexSize>;
using FamilyIndex = RowIndex<EventFamilyRoutines, kFamilyIndexSize, kFirstFamilyId>;

void GatherTypes(std::span<const std::span<const TypeRoutines>> parts, TypeIndex& index) {
    Gather<&TypeRoutines::typeId>(parts, index);
}

void GatherEvents(std::span<const std::span<const EventRoutines>> parts, EventIndex& index) {
    Gather<&EventRoutines::id>(parts, index);
}

void GatherFamilies(std::span<const std::span<const EventFamilyRoutines>> parts, FamilyIndex& index) {
    Gather<&EventFamilyRoutines::firstId>(parts, index);
}

struct Tables {
    TypeIndex types;
    EventIndex events;
    FamilyIndex families;
};

// Built on first use; the program stops when two rows claim one id.
const Tables& TheTables() {
    static const Tables tables = [] {
        Tables t;
        const std::span<const TypeRoutines> typeParts[] = {
            OscillatorTypeRows(), EnvelopeTypeRows(),  FilterTypeRows(),    MixTypeRows(),
            MathTypeRows(),       VoiceToolTypeRows(), TableTypeRows(),     ControlTypeRows(),
            GeneratorTypeRows(),  RampTypeRows(),      GraphTypeRows(),     XYPlotTypeRows(),
            RoutingTypeRows(),    DelayTypeRows(),     IterationTypeRows(), SampleTypeRows()};
        const std::span<const EventRoutines> eventParts[] = {
            kEventRows,           OscillatorEventRows(),        EnvelopeEventRows(), FilterEventRows(),
            MathEventRows(),      VoiceToolEventRows(),         SnapshotEventRows(), TableEventRows(),
            GeneratorEventRows(), EventProcessorEventRows(),    MidiOutEventRows(),  ValueEventRows(),
            SampleEventRows(),    TapeDeck::TapeDeckEventRows()};
        const std::span<const EventFamilyRoutines> familyParts[] = {MixEventFamilies(),
                                                                    EventProcessorFamilies()};
        GatherTypes(typeParts, t.types);
        GatherEvents(eventParts, t.events);
        GatherFamilies(familyParts, t.families);
        if (t.types.fault >= 0 || t.events.fault >= 0 || t.families.fault >= 0) {
            std::fprintf(stderr,
                         "module routine table: an id with two rows or outside the index (type id %d, event "
                         "id %d, event family %d; -1: none)\n",
                         t.types.fault, t.events.fault, t.families.fault);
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

AudioRoutine PickTypeAudio(const TSModul& module, int voices) {
    const TypeRoutines* row = FindTypeRoutines(module.mType);
    return row != nullptr && row->audio != nullptr ? row->audio(module, voices) : nullptr;
}

EventRoutine PickTypeEvent(const TSModul& module, int voices, std::int32_t eventId) {
    const TypeRoutines* row = FindTypeRoutines(module.mType);
    return row != nullptr && row->event != nullptr ? row->event(module, voices, eventId) : nullptr;
}

const EventRoutines* FindEventRoutines(std::int32_t id) {
    return TheTables().events.Find(id);
}

const EventFamilyRoutines* FindEventFamily(std::int32_t id) {
    return TheTables().families.Find(id);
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
    const FamilyIndex& index = TheTables().families;
    return {index.rows.data(), index.count};
}

int FirstFaultyEventFamilyId(std::span<const std::span<const EventFamilyRoutines>> parts) {
    const auto index = std::make_unique<FamilyIndex>();
    GatherFamilies(parts, *index);
    return index->fault;
}
