// The index of the module routine table: every row of the family folders and of the table itself
// is found by its id, and an id that two rows claim or that lies outside the index is refused.
#include "ModuleRoutineTable.h"

#include "EnvelopeEvents.h"
#include "Envelopes.h"
#include "FilterEvents.h"
#include "Filters.h"
#include "OscillatorEvents.h"
#include "Oscillators.h"

#include <gtest/gtest.h>

#include <span>

namespace {

void SomeAudio(TModuleMem*) {}

TypeRoutines MonoOnly(int typeId, AudioRoutine mono = nullptr) {
    TypeRoutines row;
    row.typeId = typeId;
    row.mono.routine = mono;
    return row;
}

TEST(ModuleRoutineTable, EveryFamilyRowIsFoundByItsId) {
    const std::span<const TypeRoutines> typeParts[] = {OscillatorTypeRows(), EnvelopeTypeRows(),
                                                       FilterTypeRows()};
    std::size_t familyRows = 0;
    for (const std::span<const TypeRoutines> part : typeParts) {
        ASSERT_FALSE(part.empty());
        for (const TypeRoutines& row : part) {
            ++familyRows;
            const TypeRoutines* found = FindTypeRoutines(row.typeId);
            ASSERT_NE(found, nullptr) << row.typeId;
            EXPECT_EQ(found->mono.routine, row.mono.routine) << row.typeId;
            EXPECT_EQ(found->poly.routine, row.poly.routine) << row.typeId;
            EXPECT_EQ(found->mono.pick, row.mono.pick) << row.typeId;
            EXPECT_EQ(found->poly.pick, row.poly.pick) << row.typeId;
        }
    }
    EXPECT_EQ(familyRows, 37u + 18u + 22u);
    const std::span<const EventRoutines> eventParts[] = {OscillatorEventRows(), EnvelopeEventRows(),
                                                         FilterEventRows()};
    for (const std::span<const EventRoutines> part : eventParts) {
        ASSERT_FALSE(part.empty());
        for (const EventRoutines& row : part) {
            const EventRoutines* found = FindEventRoutines(row.id);
            ASSERT_NE(found, nullptr) << row.id;
            EXPECT_EQ(found->listed, row.listed) << row.id;
            EXPECT_EQ(found->mono, row.mono) << row.id;
            EXPECT_EQ(found->poly, row.poly) << row.id;
        }
    }
    // The gathered rows stand in id order, each id once.
    int previous = -1;
    for (const TypeRoutines& row : AllTypeRoutines()) {
        EXPECT_GT(row.typeId, previous);
        EXPECT_EQ(FindTypeRoutines(row.typeId), &row);
        previous = row.typeId;
    }
    previous = -1;
    for (const EventRoutines& row : AllEventRoutines()) {
        EXPECT_GT(row.id, previous);
        EXPECT_EQ(FindEventRoutines(row.id), &row);
        previous = row.id;
    }
    EXPECT_EQ(FindTypeRoutines(-1), nullptr);
    EXPECT_EQ(FindTypeRoutines(524), nullptr);
    EXPECT_EQ(FindEventRoutines(378), nullptr);
}

TEST(ModuleRoutineTable, RefusesAnIdThatTwoRowsClaimOrThatLiesOutside) {
    // The table's own parts have no fault.
    const std::span<const TypeRoutines> families[] = {OscillatorTypeRows(), EnvelopeTypeRows(),
                                                      FilterTypeRows()};
    EXPECT_EQ(FirstFaultyTypeId(families), -1);

    // A second family that claims an oscillator type, even with other routines.
    const TypeRoutines intruder[] = {MonoOnly(400, &SomeAudio), MonoOnly(183, &SomeAudio)};
    const std::span<const TypeRoutines> twice[] = {OscillatorTypeRows(), intruder};
    EXPECT_EQ(FirstFaultyTypeId(twice), 183);
    // Two rows of one part.
    const TypeRoutines doubled[] = {MonoOnly(25), MonoOnly(26), MonoOnly(25)};
    EXPECT_EQ(FirstFaultyTypeId(std::span<const std::span<const TypeRoutines>>{{std::span(doubled)}}), 25);
    // Outside 0 to 523.
    const TypeRoutines outside[] = {MonoOnly(524)};
    EXPECT_EQ(FirstFaultyTypeId(std::span<const std::span<const TypeRoutines>>{{std::span(outside)}}), 524);

    const std::span<const EventRoutines> eventFamilies[] = {OscillatorEventRows(), EnvelopeEventRows(),
                                                            FilterEventRows()};
    EXPECT_EQ(FirstFaultyEventId(eventFamilies), -1);
    const EventRoutines claimsPitch[] = {{34, kMonoListed}};
    const std::span<const EventRoutines> eventTwice[] = {OscillatorEventRows(), FilterEventRows(),
                                                         claimsPitch};
    EXPECT_EQ(FirstFaultyEventId(eventTwice), 34);
    const EventRoutines eventOutside[] = {{-3, kBothListed}};
    EXPECT_EQ(FirstFaultyEventId(std::span<const std::span<const EventRoutines>>{{std::span(eventOutside)}}),
              -3);
}

} // namespace
