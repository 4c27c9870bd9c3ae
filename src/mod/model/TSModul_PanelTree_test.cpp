// The walks over the panel controls and instruments of a tree, and the mute switch command.
#include "TSModul.h"

#include "CtrlData.h"
#include "ModTestSupport_test.h"
#include "SwitchCommands.h"
#include "TInstr.h"
#include "UndoManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace modtest;

namespace {

class PanelTreeTest : public ::testing::Test {
protected:
    PanelTreeTest() { tree_.top->CreateEnsembleRoot(); }
    // The modules made through the history give their voice memory back as a removal does.
    ~PanelTreeTest() override { tree_.top->QueueVoiceMemoryRelease(); }
    TSModul* Create(TSModul* parent, int type) { return CreateThroughHistory(tree_.ensemble, parent, type); }

    Tree tree_;
};

// Instruments are found below the module (into macros), never the module itself; the collection
// takes the module itself and leaves out instruments hidden on panel B.
TEST_F(PanelTreeTest, InstrumentsAreFoundInTreeOrder) {
    TSModul* top = tree_.top.get();
    EXPECT_EQ(top->FindFirstChildInstrument(), nullptr);
    TSModul* macro = Create(top, MT_Macro);
    TSModul* first = Create(macro, MT_Instrument);
    TSModul* inner = Create(first, MT_Instrument);
    TSModul* hidden = Create(top, MT_Instrument);
    TSModul* last = Create(top, MT_Instrument);
    hidden->mpCtrlData->GetData(2)->SetVisible(false);
    EXPECT_EQ(top->FindFirstChildInstrument(), first);
    EXPECT_EQ(first->FindFirstChildInstrument(), inner);
    EXPECT_EQ(inner->FindFirstChildInstrument(), nullptr);
    std::vector<TSModul*> list{macro};
    top->CollectInstrumentModules(list);
    EXPECT_EQ(list, (std::vector<TSModul*>{macro, top, first, inner, last}));
}

// Select All takes the controls of the instrument and of its macros, not the instrument itself,
// nor modules without a panel control, nor the controls of an instrument inside.
TEST_F(PanelTreeTest, SelectAllTakesTheInstrumentsOwnControls) {
    TSModul* instrument = Create(tree_.top.get(), MT_Instrument);
    TSModul* knob = Create(instrument, MT_Fader);
    TSModul* macro = Create(instrument, MT_Macro);
    TSModul* button = Create(macro, 22);
    TSModul* inner = Create(instrument, MT_Instrument);
    TSModul* innerKnob = Create(inner, MT_Fader);
    TSModul* plain = Create(instrument, MT_In);
    instrument->mpInstr->SelectAllControls();
    EXPECT_EQ(knob->mSelected, 1);
    EXPECT_EQ(macro->mSelected, 1);
    EXPECT_EQ(button->mSelected, 1);
    EXPECT_EQ(instrument->mSelected, 0);
    EXPECT_EQ(inner->mSelected, 0);
    EXPECT_EQ(innerKnob->mSelected, 0);
    EXPECT_EQ(plain->mSelected, 0);
}

// The mute switch is named by its state; undo sets the opposite state whatever was there before,
// and the step rebuilds the processing.
TEST_F(PanelTreeTest, MuteSwitchUndoesToTheOppositeState) {
    TSModul* instrument = Create(tree_.top.get(), MT_Instrument);
    for (const bool mute : {true, false}) {
        auto command = std::make_unique<SetMuteCmd>(instrument, mute);
        EXPECT_EQ(command->GetName(), mute ? "Mute on" : "Mute off");
        EXPECT_NE(command->GetUpdateFlags() & UpdateFlag::Processing, 0u);
        instrument->SetMute(mute);
        tree_.ensemble.GetUndoManager().Execute(std::move(command));
        EXPECT_EQ(instrument->IsMuted(), mute);
        tree_.ensemble.GetUndoManager().Undo();
        EXPECT_EQ(instrument->IsMuted(), !mute);
    }
}

} // namespace
