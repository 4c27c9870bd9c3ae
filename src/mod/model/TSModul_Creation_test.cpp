/*
 * Checks the state of modules as CreateModule leaves them and what insertion into a structure
 * adds. Creation supplies value sources, the least port blocks and voice memory, while the
 * parent's child count stays as it was. Insertion then makes the module a child and lets a
 * terminal take the name of its parent's port. A terminal's index must therefore be set between
 * the two steps.
 */
#include "TSModul.h"

#include "EditTestSupport_test.h"
#include "TInstr.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

using edittest::EditStructure;

namespace {

TEST(ModuleCreation, ANewModuleIsCompleteButNotYetAChild) {
    EditStructure s(3);
    TSModul* top = s.top.get();
    // Set to something other than open, so that the reset done by CreateModule can be seen.
    top->mSignalKind = TSModul::kSignalEvent;
    TSModul* saw = top->CreateModule(MT_Sawtooth);
    ASSERT_NE(saw, nullptr);
    EXPECT_EQ(top->mNumChildren, 0);
    EXPECT_EQ(saw->mpParent, top);
    EXPECT_EQ(top->mSignalKind, TSModul::kSignalOpen) << "the structure's signal kind is resolved again";
    EXPECT_EQ(saw->mNumInPorts, 2);
    ASSERT_NE(saw->mpMem, nullptr);
    EXPECT_EQ(saw->mpMem->mNumVoices, 3);
    EXPECT_EQ(saw->mpMem->mpInstr, top->mpInstr);
    EXPECT_EQ(saw->mpInstr, top->mpInstr);
    // Returns the child on success; a null child or a full structure gives null.
    EXPECT_EQ(top->InsertIntoParent(saw), saw);
    EXPECT_EQ(top->mNumChildren, 1);
}

TEST(ModuleCreation, TypeTwentyOneBecomesAKnob) {
    EditStructure s;
    // CreateModule swaps this type for MT_Fader before it builds anything, so the module gets a
    // fader's parts. The name and the knob style are applied afterwards.
    TSModul* knob = s.Create(MT_Fader2);
    EXPECT_EQ(knob->mType, MT_Fader);
    EXPECT_EQ(std::string(knob->mName.GetText()), "Knob");
}

TEST(ModuleCreation, ValueSourcesAreNumberedInTurn) {
    EditStructure s;
    TSModul* fader = s.Create(MT_Fader);
    TSModul* xy = s.Create(MT_XY);
    // This type gets no value source and so uses up no number.
    TSModul* noise = s.Create(204);
    ASSERT_NE(xy->mpSrcVar, nullptr);
    ASSERT_NE(xy->mpSrcVar2, nullptr);
    EXPECT_EQ(xy->mpSrcVar->mConnectionId, fader->mpSrcVar->mConnectionId + 1);
    // The first source is made before the second: if the fader holds number 5, the two sources
    // here hold 6 and 7.
    EXPECT_EQ(xy->mpSrcVar2->mConnectionId, xy->mpSrcVar->mConnectionId + 1);
    EXPECT_EQ(noise->mpSrcVar, nullptr);
    EXPECT_EQ(s.Create(MT_Button)->mpSrcVar->mDefault, 0.0f);
}

TEST(ModuleCreation, TheGrowMinimumStaysInTheDefinitionsRange) {
    EditStructure s;
    TSModul* adder = s.Create(MT_Adder);
    // The request is clamped to the range from 1 to the definition's largest block count: 0 and -3
    // rise to 1, 5 stays, and 1000 drops to 40.
    struct Case {
        int32_t n;
        int32_t stored;
    } cases[] = {{0, 1}, {-3, 1}, {5, 5}, {1000, 40}};
    for (const Case& c : cases) {
        EXPECT_EQ(adder->SetGrowMin(c.n), c.stored) << c.n;
        EXPECT_EQ(adder->mNumPortGroups, c.stored);
    }
    // The upper limit is 1 here, so 3 comes down to 1.
    EXPECT_EQ(s.Create(204)->SetGrowMin(3), 1) << "a module that does not grow";
}

TEST(ModuleCreation, AGrowingModuleStartsWithItsLeastNumberOfBlocks) {
    EditStructure s;
    struct Case {
        int32_t type;
        // Counts of ports, not of blocks: the single block of a mixer makes two inputs.
        int inputs;
        int outputs;
    } cases[] = {
        {MT_Adder, 2, 1},    // never fewer than two terms
        {MT_Multiply, 2, 1}, // nor factors
        {MT_Merge, 1, 1},
        {MT_Mixer, 2, 1}, // one block of level and input
    };
    for (const Case& c : cases) {
        TSModul* module = s.Create(c.type);
        ASSERT_NE(module, nullptr) << c.type;
        EXPECT_EQ(module->mNumInPorts, c.inputs) << c.type;
        EXPECT_EQ(module->mNumOutPorts, c.outputs) << c.type;
        for (int i = 0; i < module->mNumInPorts; ++i) {
            ASSERT_NE(module->mppInPort[i], nullptr) << c.type << " input " << i;
            EXPECT_EQ(module->mppInPort[i]->mpMod, module);
        }
    }
    // The added term is a port like the first: a wire takes it.
    TSModul* adder = s.Create(MT_Adder);
    TSModul* constant = s.Create(MT_Constant);
    EXPECT_TRUE(adder->mppInPort[1]->CanConnectFrom(constant->mppOutPort[0]));
}

TEST(ModuleCreation, AnInTerminalInAnInstrumentTakesItsPortsNameAndGoesMono) {
    EditStructure s(4);
    TSModul* instrument = s.Create(MT_Instrument);
    TInPort* port = instrument->AddInPort();
    port->mName = "Pitch";
    TSModul* terminal = instrument->CreateModule(MT_In);
    // Must come before the insertion, which compares the index with the parent's port count and
    // copies the port's name only when it is in range.
    terminal->mTerminalIndex = 0;
    s.undo().Execute(std::make_unique<ModulCreateCommand>(terminal));
    EXPECT_EQ(std::string(terminal->mName.GetText()), "Pitch");
    EXPECT_TRUE(terminal->IsForcedMono());

    // The same path for an output in a macro: the name is copied as before, but the mono flag is
    // set only when the parent is an instrument.
    TSModul* macro = s.Create(MT_Macro);
    TOutPort* output = macro->AddOutPort();
    output->mName = "Out A";
    TSModul* out = macro->CreateModule(MT_Out);
    out->mTerminalIndex = 0;
    s.undo().Execute(std::make_unique<ModulCreateCommand>(out));
    EXPECT_EQ(std::string(out->mName.GetText()), "Out A");
    EXPECT_FALSE(out->IsForcedMono()) << "only inside an instrument";
}

} // namespace
