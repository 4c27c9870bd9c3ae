#include "DocumentAccess.h"

#include "EditTestSupport_test.h"
#include "TEnsemble.h"

#include <gtest/gtest.h>

namespace {

// What a view reads of modules made by the history's creation commands: their type's names, the
// ensemble that holds them and its top structure.
TEST(DocumentAccess, ModulesMadeThroughTheHistoryAnswerTheirNameEnsembleAndTop) {
    edittest::EditStructure s;
    TSModul* macro = s.Create(MT_Macro);
    TSModul* fader = s.Create(macro, MT_Fader);
    EXPECT_EQ(ModuleName(*macro), "Macro");
    EXPECT_EQ(ModuleName(*fader), "Fader");
    EXPECT_EQ(EnsembleOf(*fader), &s.ensemble);
    EXPECT_EQ(EnsembleOf(*macro), &s.ensemble);
    EXPECT_EQ(TopStructure(s.ensemble), s.top.get());
    EXPECT_EQ(ModuleName(*TopStructure(s.ensemble)), "Instrument");
}

} // namespace
