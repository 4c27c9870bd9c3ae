// The control-rate, clock and tempo routines that the engine asks for: those of the module
// model's choosers.
#include "ModuleRoutineTable.h"
#include "RoutineTestSupport_test.h"
#include "TAudioIO.h"
#include "TickRoutineGetters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using routinetest::Subject;

// The control-rate, clock and tempo routines that the audio engine enters in its lists come from
// the same choosers: a one-voice module gets its type's monophonic routine or none, a module of
// several voices its polyphonic one or none.
TEST(AudioRoutineChooser, EngineListsTakeTheChoosersRoutines) {
    for (const TypeRoutines& row : AllTypeRoutines()) {
        for (const int voices : {1, 4}) {
            SCOPED_TRACE("type " + std::to_string(row.typeId) + ", " + std::to_string(voices) + " voices");
            Subject s(row.typeId, voices, 0);
            const TSModul& m = *s.module;
            const bool one = voices == 1;
            const AudioRoutine tick = TAudioIO::GetTickRoutine(m);
            const AudioRoutine clock = TAudioIO::GetClockRoutine(m);
            const EventRoutine tempo = TAudioIO::GetTempoRoutine(m);
            EXPECT_EQ(tick, ChooseTickRoutine(m));
            EXPECT_EQ(clock, ChooseClockRoutine(m));
            EXPECT_EQ(tempo, ChooseTempoRoutine(m));
            EXPECT_EQ(tick, one ? row.monoTick : row.polyTick);
            EXPECT_EQ(clock, one ? row.monoClock : row.polyClock);
            EXPECT_EQ(tempo, one ? row.monoTempo : row.polyTempo);
        }
    }
    // Without voice memory there is nothing to run the routine on.
    Subject none(110, 1, 0);
    none.module->mpMem = nullptr;
    EXPECT_EQ(TAudioIO::GetTickRoutine(*none.module), nullptr);
    EXPECT_EQ(TAudioIO::GetClockRoutine(*none.module), nullptr);
    EXPECT_EQ(TAudioIO::GetTempoRoutine(*none.module), nullptr);
}

} // namespace
