// The engine sets up a structure nested far deeper than a call stack could follow: an oscillator
// and the output module at the bottom of a chain of macros reach the process list, all on a
// thread with a small stack.
#include "AudioTestSupport_test.h"
#include "DeepStructure_test.h"
#include "TAudioIO.h"
#include "TEnsemble.h"
#include "TSModul.h"

#include <gtest/gtest.h>

namespace deep_structure_engine_test {

TEST(DeepStructureEngine, AnOutputAtTheBottomOfADeepChainRunsAndTheChainGoes) {
    deepstructure::RunOnSmallStack([] {
        audiotest::EditedEnsemble e;
        TSModul* innermost = deepstructure::AddMacroChain(e.top, deepstructure::kChainDepth);
        ASSERT_NE(innermost, nullptr);
        TSModul* output = e.Create(innermost, MT_AudioOut);
        TSModul* saw = e.Create(innermost, 170);
        TSModul* idle = e.Create(innermost, 170);
        ASSERT_NE(output, nullptr);
        ASSERT_NE(saw, nullptr);
        e.Wire(saw, 0, output, 0);
        TAudioIO* engine = TAudioIO::Of(e.ensemble);
        engine->UpdateProcessing(e.top);
        EXPECT_FALSE(saw->IsInactive());
        EXPECT_TRUE(idle->IsInactive());
        EXPECT_GE(engine->GetProcessList().FindProcessIndex(saw, false), 0);
        EXPECT_LT(engine->GetProcessList().FindProcessIndex(idle, false), 0);
    });
}

} // namespace deep_structure_engine_test
