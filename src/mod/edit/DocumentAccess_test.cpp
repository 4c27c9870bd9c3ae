#include "DocumentAccess.h"

#include "EditTestSupport_test.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "Wire.h"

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

// A module box finds the wires at every input and at every connection of every output, the inputs'
// first.
TEST(DocumentAccess, WiresAtAModuleAreThoseOfItsInputsThenOfItsOutputs) {
    edittest::EditStructure s;
    TSModul* a = s.Create(MT_Adder);
    TSModul* b = s.Create(MT_Adder);
    TSModul* c = edittest::CreateGrown(s, MT_Adder, 2, 1);
    EXPECT_TRUE(WiresAt(*b).empty());
    s.Wire(a, 0, b, 0);
    s.Wire(b, 0, c, 0);
    s.Wire(b, 0, c, 1);
    const std::vector<Wire*> wires = WiresAt(*b);
    ASSERT_EQ(wires.size(), 3u);
    EXPECT_EQ(wires[0]->GetInput(), b->mppInPort[0]);
    EXPECT_EQ(wires[1]->GetOutput(), b->mppOutPort[0]);
    EXPECT_EQ(wires[2]->GetOutput(), b->mppOutPort[0]);
    EXPECT_NE(wires[1], wires[2]);
    EXPECT_EQ(WiresAt(*a).size(), 1u);
    EXPECT_EQ(WiresAt(*c).size(), 2u);
}

} // namespace
