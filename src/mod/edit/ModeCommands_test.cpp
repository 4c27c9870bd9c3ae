/*
 * Drives the curve and wrap commands through an undo history and judges them by the audio routine
 * the module then gets. Each case builds a fresh structure, grows a module to the given ports and
 * records the routine it starts with. Execute, Undo and Redo follow, and the routine is compared
 * after each, so a command that changed the flag without reaching the routine choice would fail.
 */
#include "ModeCommands.h"

#include "EditTestSupport_test.h"
#include "ModuleDefinition.h"
#include "ModuleRoutineTable.h"
#include "RoutingRoutines.h"
#include "TSModul.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace modecommandstest {

bool Wrap(const TSModul* module) {
    return (module->mFlags1 & TSModul::kF1Variant) != 0;
}

// The routine the module's type row picks for one voice.
AudioRoutine Routine(const TSModul* module) {
    return PickTypeAudio(*module, 1);
}

} // namespace modecommandstest

using namespace modecommandstest;

// The curve through the history: each step changes the routine the definition hands out and asks
// the engine for new routines; undo and redo go back and forth between the two settings.
TEST(ModeCommands, CurveThroughTheHistory) {
    // The last argument of each expected "after" routine equals the mode entered: 3, 1, 0 and 0.
    // Each "before" differs from its "after", otherwise the step would prove nothing.
    const struct Case {
        int type;
        int inputs;
        int outputs;
        int mode; // the new setting; the module starts with its own curve
        AudioRoutine before;
        AudioRoutine after;
    } cases[] = {
        {MT_Selector, 3, 1, 3, RelayManyOneRoutine<false>(2, 0), RelayManyOneRoutine<false>(2, 3)},
        {MT_Distributor, 2, 2, 1, RelayOneManyRoutine<false>(2, 0), RelayOneManyRoutine<false>(2, 1)},
        {MT_Crossfade, 3, 1, 0, AudioXFadeRoutine<false>(1, 1), AudioXFadeRoutine<false>(1, 0)},
        {MT_StereoPan, 2, 2, 0, AudioStereoPanRoutine<false>(1, 1), AudioStereoPanRoutine<false>(1, 0)},
    };
    for (const Case& c : cases) {
        edittest::EditStructure s;
        TSModul* module = edittest::CreateGrown(s, c.type, c.inputs, c.outputs);
        // Set before the first routine is picked, so all the comparisons are made under the same
        // signal kind.
        module->mSignalKind = TSModul::kSignalAudio;
        const int start = module->GetMode();
        ASSERT_EQ(Routine(module), c.before) << c.type;

        auto command = std::make_unique<SetXFadeCurveCmd>(module, c.mode);
        EXPECT_EQ(command->GetName(), "Crossfade Curve Type");
        // Read just before Execute, and later only a rise is asked for, so a step may cause more
        // than one update.
        const int updates = s.processing.routineUpdates;
        s.undo().Execute(std::move(command));
        EXPECT_EQ(module->GetMode(), c.mode) << c.type;
        EXPECT_EQ(Routine(module), c.after) << c.type;
        EXPECT_GT(s.processing.routineUpdates, updates) << c.type;

        s.undo().Undo();
        EXPECT_EQ(module->GetMode(), start) << c.type;
        EXPECT_EQ(Routine(module), c.before) << c.type;
        s.undo().Redo();
        EXPECT_EQ(module->GetMode(), c.mode) << c.type;
        EXPECT_EQ(Routine(module), c.after) << c.type;
    }
}

// Wrap keeps the curve; its name tells the selecting modules from the routers.
TEST(ModeCommands, WrapThroughTheHistory) {
    const struct Case {
        int type;
        int inputs;
        int outputs;
        const char* name;
    } cases[] = {{MT_Selector, 4, 1, "Relay Wrap Mode"},
                 {MT_Distributor, 2, 3, "Relay Wrap Mode"},
                 {MT_RouterMTo1, 4, 1, "Router Wrap Mode"},
                 {MT_Router1ToM, 2, 3, "Router Wrap Mode"}};
    for (const Case& c : cases) {
        edittest::EditStructure s;
        TSModul* module = edittest::CreateGrown(s, c.type, c.inputs, c.outputs);
        module->mSignalKind = TSModul::kSignalAudio;
        const int mode = module->GetMode();
        // The module has to start unwrapped: the routine read next is the reference for both the
        // changed routine and the undo.
        ASSERT_FALSE(Wrap(module)) << c.type;
        const AudioRoutine unwrapped = Routine(module);

        auto command = std::make_unique<SetWrapModeCmd>(module, true);
        EXPECT_EQ(command->GetName(), c.name);
        s.undo().Execute(std::move(command));
        EXPECT_TRUE(Wrap(module)) << c.type;
        EXPECT_EQ(module->GetMode(), mode) << c.type;
        // No particular routine is named here; it must differ from the unwrapped one, and redo
        // must bring back exactly this one.
        const AudioRoutine wrapped = Routine(module);
        EXPECT_NE(wrapped, unwrapped) << c.type;

        s.undo().Undo();
        EXPECT_FALSE(Wrap(module)) << c.type;
        EXPECT_EQ(Routine(module), unwrapped) << c.type;
        s.undo().Redo();
        EXPECT_EQ(Routine(module), wrapped) << c.type;
    }
}
