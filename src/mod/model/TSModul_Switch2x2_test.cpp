#include "TSModul.h"

#include "CtrlData.h"
#include "CtrlViewData.h"
#include "EditTestSupport_test.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using edittest::Child;
using edittest::EditStructure;

namespace switch2x2test {

// Two old 2x2 switches in the top structure, fed by two Faders, the first feeding a Switch.
struct OldSwitches : EditStructure {
    OldSwitches() {
        faderA = Create(MT_Fader);
        faderB = Create(MT_Fader);
        old1 = Create(MT_Switch2x2);
        old2 = Create(MT_Switch2x2);
        consumer = Create(MT_Switch);
        old1->mName = "First";
        old2->mName = "Second";
        Wire(faderA, 0, old1, 0);
        Wire(faderB, 0, old1, 2);
        Wire(old1, 1, consumer, 0);
        old1->mpSrcVar->mValue = old1->mpSrcVar->MidiToValue(1);
        old1->mpCtrlData->GetData(2)->mArea = TArea(100, 200, 140, 260);
        old1->mpCtrlData->GetData(1)->SetVisible(false);
        // What was built so far is the loaded ensemble: no history.
        undo().Clear();
    }
    TSModul* faderA;
    TSModul* faderB;
    TSModul* old1;
    TSModul* old2;
    TSModul* consumer;
};

int CountOfType(const TSModul* structure, int type) {
    int n = 0;
    for (int i = 0; i < structure->mNumChildren; ++i)
        if (structure->mppChild[i]->mType == type) ++n;
    return n;
}

} // namespace switch2x2test

using switch2x2test::CountOfType;
using switch2x2test::OldSwitches;

TEST(Switch2x2, TwoOldSwitchesBecomeTwoMacrosWithTheirWiresAndNoUndoStep) {
    OldSwitches t;
    TOutPort* fromA = t.faderA->mppOutPort[0];
    TOutPort* fromB = t.faderB->mppOutPort[0];
    TInPort* consumerIn = t.consumer->mppInPort[0];
    const float value = t.old1->mpSrcVar->mValue;

    t.top->ConvertSwitch2x2Modules();
    EXPECT_FALSE(t.undo().CanUndo()) << "the conversion is no step of the history";
    EXPECT_EQ(CountOfType(t.top.get(), MT_Switch2x2), 0);
    ASSERT_EQ(t.top->mNumChildren, 5);
    // The old modules were visited last first: the second's macro stands before the first's.
    TSModul* second = Child(t.top.get(), 3);
    TSModul* first = Child(t.top.get(), 4);
    ASSERT_EQ(second->mType, MT_Macro);
    ASSERT_EQ(first->mType, MT_Macro);
    EXPECT_EQ(std::string(second->mName.GetText()), "Second");
    EXPECT_EQ(std::string(first->mName.GetText()), "First");

    EXPECT_EQ(first->mNumInPorts, 4);
    EXPECT_EQ(first->mNumOutPorts, 2);
    EXPECT_EQ(CountOfType(first, MT_In), 4);
    EXPECT_EQ(CountOfType(first, MT_Out), 2);
    EXPECT_EQ(CountOfType(first, MT_Switch), 2);
    // Outside wires: inputs 1 and 3 from the Faders, 2 and 4 unconnected; output 2 feeds the Switch.
    EXPECT_EQ(first->mppInPort[0]->mpSource, fromA);
    EXPECT_EQ(first->mppInPort[1]->mpSource, nullptr);
    EXPECT_EQ(first->mppInPort[2]->mpSource, fromB);
    EXPECT_EQ(first->mppInPort[3]->mpSource, nullptr);
    EXPECT_EQ(consumerIn->mpSource, first->mppOutPort[1]);
    EXPECT_EQ(first->mppOutPort[0]->GetNumConnections(), 0);

    // Inside: In terminals to the Switches' inputs, the Switches to the Out terminals.
    TSModul* w1 = nullptr;
    TSModul* w2 = nullptr;
    for (int i = 0; i < first->mNumChildren; ++i) {
        TSModul* child = first->mppChild[i];
        if (child->mType == MT_Switch) (w1 == nullptr ? w1 : w2) = child;
    }
    ASSERT_NE(w2, nullptr);
    ASSERT_EQ(w1->mNumInPorts, 2);
    ASSERT_EQ(w2->mNumInPorts, 2);
    for (int i = 0; i < 4; ++i) {
        TSModul* terminal = first->mppChild[first->FindTerminalChild(MT_In, i)];
        TInPort* target = (i < 2 ? w1 : w2)->mppInPort[i % 2];
        EXPECT_EQ(target->mpSource, terminal->mppOutPort[0]) << "input " << i + 1;
    }
    for (int o = 0; o < 2; ++o) {
        TSModul* terminal = first->mppChild[first->FindTerminalChild(MT_Out, o)];
        EXPECT_EQ(terminal->mppInPort[0]->mpSource, (o == 0 ? w1 : w2)->mppOutPort[0]) << "output " << o + 1;
    }

    // One control switches both: same value, joined sources, the second out of snapshots and
    // hidden; the selected input follows the value (position 1 selects the last input).
    EXPECT_EQ(w1->mpSrcVar->mValue, value);
    EXPECT_EQ(w2->mpSrcVar->mValue, value);
    EXPECT_TRUE(w1->mpSrcVar->HasFollowers());
    EXPECT_TRUE(w2->GetSnapIsolate());
    EXPECT_FALSE(w1->GetSnapIsolate());
    EXPECT_FALSE(w1->mppInPort[0]->IsSelected());
    EXPECT_TRUE(w1->mppInPort[1]->IsSelected());
    EXPECT_FALSE(w2->mpCtrlData->GetData(1)->IsVisible());
    EXPECT_FALSE(w2->mpCtrlData->GetData(2)->IsVisible());
    // Panel places: the macro's box on panel B where the control was, moved by (-8, -12); hidden
    // on panel A as the control was.
    const TArea area = first->mpCtrlData->GetData(2)->mArea;
    EXPECT_EQ(area.left, 92);
    EXPECT_EQ(area.top, 188);
    EXPECT_FALSE(first->mpCtrlData->GetData(1)->IsVisible());
    EXPECT_TRUE(first->mpCtrlData->GetData(2)->IsVisible());

    // The tree stays sound through a processing update.
    t.Process();
}

TEST(Switch2x2, NestedOldSwitchesAreFoundAndOthersLeftAlone) {
    EditStructure t;
    TSModul* macro = t.Create(MT_Macro);
    TSModul* instrument = t.Create(MT_Instrument);
    t.Create(macro, MT_Switch2x2);
    t.Create(instrument, MT_Switch2x2);
    TSModul* plain = t.Create(MT_Switch);
    t.undo().Clear();

    t.top->ConvertSwitch2x2Modules();
    EXPECT_EQ(CountOfType(macro, MT_Switch2x2), 0);
    EXPECT_EQ(CountOfType(macro, MT_Macro), 1);
    EXPECT_EQ(CountOfType(instrument, MT_Switch2x2), 0);
    EXPECT_EQ(CountOfType(instrument, MT_Macro), 1);
    EXPECT_EQ(Child(t.top.get(), 2), plain);
    EXPECT_EQ(t.top->mNumChildren, 3);
    EXPECT_FALSE(t.undo().CanUndo());
}
