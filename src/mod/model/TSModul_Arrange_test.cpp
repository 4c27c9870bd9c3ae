// The arrangement of trees marked as read from old files: the kind corrections of panel
// positions, the two panel passes, the structure boxes, the panel windows, the layout cells.
#include "TSModul.h"

#include "CtrlData.h"
#include "EditTestSupport_test.h"
#include "ModViewData.h"
#include "TEnsemble.h"
#include "ViewCommands.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using edittest::EditStructure;

namespace arrangetest {

// The widths that the temporary views of the controls lay out, as the test sets them.
int32_t gLabel = 0;
int32_t gGraphic = 0;
int32_t gValue = 0;

class Widths {
public:
    Widths(int32_t label, int32_t graphic, int32_t value) {
        gLabel = label;
        gGraphic = graphic;
        gValue = value;
        ModuleViewHooks hooks = GetModuleViewHooks();
        hooks.controlPartWidths = [](CtrlViewData&, int32_t& l, int32_t& g, int32_t& v) {
            l = gLabel;
            g = gGraphic;
            v = gValue;
            return true;
        };
        mPrevious = SetModuleViewHooks(hooks);
    }
    ~Widths() { SetModuleViewHooks(mPrevious); }

private:
    ModuleViewHooks mPrevious;
};

CtrlViewData& On(TSModul* module, int32_t panel) {
    return *module->mpCtrlData->GetData(panel);
}

TPoint PositionOn(TSModul* module, int32_t panel) {
    return On(module, panel).mArea.TopLeft();
}

void Place(TSModul* module, int32_t panel, int x, int y) {
    On(module, panel).mArea = TArea(x, y, x + 40, y + 40);
}

constexpr int32_t kNoLabel = CtrlViewData::kNoLabel;
constexpr int32_t kNoValue = CtrlViewData::kNoValue;
constexpr int32_t kFader = 0x10000;
constexpr int32_t kKnob = 0;
constexpr int32_t kHorizontal = 0x40;
constexpr int32_t kBeside = 0x8;

// The correction by kind, flags and laid-out widths (the change of x; pictures move 4 down too).
TEST(ArrangeAfterLoad, PositionsAreCorrectedByKindAndWidths) {
    struct Case {
        int type;
        int32_t flags;
        int32_t L, G, V;
        int dx;
    };
    const Case cases[] = {
        {MT_Lamp, 0, 17, 0, 0, 8},
        {MT_Lamp, 0, 18, 0, 0, 4},
        {MT_Lamp, 0, 26, 0, 0, 0},
        {MT_Lamp, kNoLabel, 60, 0, 0, 8},
        {MT_Button, kNoLabel | kNoValue, 0, 0, 0, 8},
        {MT_Button, kNoLabel, 0, 0, 0, 4},
        {MT_Button, kNoValue, 48, 0, 0, 0},
        {MT_Button, 0, 47, 0, 0, 4},
        {MT_Button, 2 | kNoValue, 34, 0, 0, 4},
        {MT_Button, 4, 90, 0, 0, 0},
        {MT_Switch, kNoLabel, 0, 30, 0, 4},
        {MT_Switch, 0, 50, 30, 0, -4},
        {MT_Switch, 2, 0, 52, 0, -8},
        {MT_Switch, kBeside, 33, 0, 0, -8},
        {MT_Switch, kBeside | 2, 13, 0, 0, 0},
        {MT_Meter, kHorizontal, 30, 0, 0, 10},
        {MT_Meter, kNoLabel | kNoValue, 0, 0, 0, 12},
        {MT_Meter, kNoValue, 20, 45, 0, -8},
        {MT_Meter, 0, 30, 0, 20, -4},
        {MT_Fader, kFader, 30, 0, 20, -4},
        {MT_Fader, kFader | 2, 30, 0, 28, 0},
        {MT_Fader, kFader | kNoLabel | kNoValue | 4, 0, 0, 0, 8},
        {MT_Fader, kFader | kNoValue, 20, 64, 0, -8},
        {MT_Fader, kFader | kHorizontal, 30, 0, 0, 18},
        {MT_Fader, kFader | kHorizontal | 2 | kNoLabel, 0, 0, 0, 4},
        {MT_Fader, kFader | kHorizontal | 2 | kNoLabel | CtrlViewData::kNoGraphic, 0, 0, 0, 0},
        {MT_Fader, kFader | kHorizontal | 4, 10, 0, 0, 14},
        {MT_Fader, kKnob, 49, 0, 0, -4},
        {MT_Fader, kKnob | 2 | kNoLabel | kNoValue, 0, 0, 0, 4},
        {MT_Fader, kKnob | 6, 33, 0, 0, -4},
        {MT_Adder, 0, 50, 50, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " flags " << c.flags << " L " << c.L);
        EditStructure s;
        TSModul* module = s.Create(c.type);
        if (module->mpCtrlData != nullptr) On(module, 1).mFlags = c.flags;
        Widths widths(c.L, c.G, c.V);
        TPoint position(100, 50);
        module->CorrectPanelPosition(position, 1);
        EXPECT_EQ(position, TPoint(100 + c.dx, 50));
    }
    EditStructure s;
    TSModul* picture = s.Create(MT_Picture);
    TPoint position(100, 50);
    picture->CorrectPanelPosition(position, 1);
    EXPECT_EQ(position, TPoint(104, 54));
}

// In pass B the leftmost and topmost control of an instrument ends at (8, 23) from the
// instrument's box, in pass A at (0, 23); the box takes the controls' corner less the origin.
TEST(ArrangeAfterLoad, PassesPlaceControlsRelativeToTheirBox) {
    for (const int32_t panel : {1, 2}) {
        SCOPED_TRACE(panel);
        EditStructure s;
        TSModul* instrument = s.Create(s.top.get(), MT_Instrument);
        TSModul* fader = s.Create(instrument, MT_Fader);
        TSModul* other = s.Create(instrument, MT_Fader);
        Widths none(0, 0, 0);
        for (TSModul* m : {fader, other})
            On(m, panel).mFlags = kFader | kNoLabel; // vertical fader, no label: no correction
        Place(fader, panel, 300, 200);
        Place(other, panel, 360, 260);
        const TPoint origin(100, 100);
        if (panel == 1)
            instrument->ArrangePanelA(origin);
        else
            instrument->ArrangePanelB(origin);
        EXPECT_EQ(PositionOn(fader, panel), panel == 1 ? TPoint(0, 23) : TPoint(8, 23));
        EXPECT_EQ(PositionOn(other, panel), panel == 1 ? TPoint(60, 83) : TPoint(68, 83));
        const TPoint box = PositionOn(instrument, panel);
        EXPECT_EQ(box, panel == 1 ? TPoint(200, 77) : TPoint(192, 77));
    }
}

// A macro whose controls are all hidden on the panel is hidden there, one without children too;
// a macro that was hidden and has controls is shown with its frame label hidden.
TEST(ArrangeAfterLoad, MacrosWithoutControlsAreHiddenShownOnesLoseTheirLabel) {
    EditStructure s;
    TSModul* instrument = s.Create(s.top.get(), MT_Instrument);
    TSModul* empty = s.Create(instrument, MT_Macro);
    TSModul* hiddenControls = s.Create(instrument, MT_Macro);
    TSModul* fader = s.Create(hiddenControls, MT_Fader);
    TSModul* shown = s.Create(instrument, MT_Macro);
    TSModul* knob = s.Create(shown, MT_Fader);
    On(fader, 1).SetVisible(false);
    On(shown, 1).SetVisible(false);
    On(shown, 1).mFlags &= ~CtrlViewData::kStyleMask; // line frame
    On(knob, 1).mFlags = kFader | kNoLabel;
    Place(knob, 1, 50, 60);
    Widths none(0, 0, 0);
    instrument->ArrangePanelA(TPoint(0, 0));
    EXPECT_FALSE(On(empty, 1).IsVisible());
    EXPECT_FALSE(On(hiddenControls, 1).IsVisible());
    EXPECT_TRUE(On(shown, 1).IsVisible());
    EXPECT_NE(On(shown, 1).mFlags & kNoLabel, 0);
    // The line frame leaves room above and beside the controls.
    EXPECT_EQ(PositionOn(knob, 1), TPoint(8, 16));
}

// Structure boxes move so that the smallest left and top edges are 8; invisible boxes neither
// count nor move, and a structure of invisible boxes keeps them.
TEST(ArrangeAfterLoad, StructureBoxesMoveToTheOrigin) {
    EditStructure s;
    TSModul* macro = s.Create(MT_Macro);
    TSModul* a = s.Create(macro, MT_Adder);
    TSModul* b = s.Create(macro, MT_Adder);
    TSModul* hidden = s.Create(macro, MT_Adder);
    a->GetModViewData()->SetArea(TArea(200, 90, 288, 146), false);
    b->GetModViewData()->SetArea(TArea(120, 300, 208, 356), false);
    hidden->GetModViewData()->SetArea(TArea(0, 0, 88, 56), false);
    hidden->GetModViewData()->SetVisible(false);
    macro->ShiftStructureToOrigin();
    EXPECT_EQ(a->GetModViewData()->GetArea(), TArea(88, 8, 176, 64));
    EXPECT_EQ(b->GetModViewData()->GetArea(), TArea(8, 218, 96, 274));
    EXPECT_EQ(hidden->GetModViewData()->GetArea(), TArea(0, 0, 88, 56));

    a->GetModViewData()->SetVisible(false);
    b->GetModViewData()->SetVisible(false);
    macro->ShiftStructureToOrigin();
    EXPECT_EQ(b->GetModViewData()->GetArea(), TArea(8, 218, 96, 274));

    // Positions at the ends of the range saturate rather than wrap.
    b->GetModViewData()->SetVisible(true);
    a->GetModViewData()->SetVisible(true);
    a->GetModViewData()->SetArea(TArea(INT32_MIN, INT32_MIN, INT32_MIN + 88, INT32_MIN + 56), false);
    b->GetModViewData()->SetArea(TArea(INT32_MAX - 88, 0, INT32_MAX, 56), false);
    macro->ShiftStructureToOrigin();
    EXPECT_EQ(a->GetModViewData()->GetArea().TopLeft(), TPoint(8, 8));
    EXPECT_EQ(b->GetModViewData()->GetArea(), TArea(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX));
}

// The whole pass: the top module's panel window grows by 20 x 92, every other instrument's by
// 8 x 31; a tree that is not passed keeps every position.
TEST(ArrangeAfterLoad, PanelWindowsGrowByTheirKind) {
    EditStructure s;
    s.top->CreateEnsembleRoot();
    TSModul* instrument = s.Create(s.top.get(), MT_Instrument);
    auto window = [](TSModul* m) -> PanelProperty& {
        return *dynamic_cast<InstrData*>(m->mpCtrlData)->Property(0);
    };
    window(s.top.get()).SetRect(TArea(10, 20, 460, 320));
    window(instrument).SetRect(TArea(50, 60, 500, 360));
    s.ensemble.SetAutomaticLayout(false);
    Widths none(0, 0, 0);
    s.top->ArrangeAfterLoad(true, false);
    EXPECT_EQ(window(s.top.get()).GetRect(), TArea(10, 20, 480, 412));
    EXPECT_EQ(window(instrument).GetRect(), TArea(50, 60, 508, 391));
}

// Only a tree read from a file of version 312 or older is arranged; a later one and one made in
// the program keep every position.
TEST(ArrangeAfterLoad, OnlyTreesOfOldFilesAreArranged) {
    for (const int32_t version : {312, 313, 0}) {
        SCOPED_TRACE(version);
        EditStructure s;
        TSModul* macro = s.Create(MT_Macro);
        TSModul* add = s.Create(macro, MT_Adder);
        add->GetModViewData()->SetArea(TArea(200, 90, 288, 146), false);
        macro->mFileVersion = version;
        Widths none(0, 0, 0);
        macro->ArrangeIfReadFromOldFile(false);
        EXPECT_EQ(add->GetModViewData()->GetArea().TopLeft(),
                  version == 312 ? TPoint(8, 8) : TPoint(200, 90));
    }
}

// Rows of the automatic layout: within 40 of a row's first y an instrument joins it, ordered by x
// (equal x: the later one first); above a row it opens a new row before it; with the layout off
// the cells stay.
TEST(ArrangeAfterLoad, LayoutCellsByRowsAndColumns) {
    struct Case {
        std::vector<TPoint> positions;
        std::vector<TPoint> cells; // (column, row) per instrument
    };
    const Case cases[] = {
        {{TPoint(0, 100), TPoint(0, 60)}, {TPoint(1, 0), TPoint(0, 0)}},
        {{TPoint(0, 100), TPoint(0, 140)}, {TPoint(0, 0), TPoint(0, 1)}},
        {{TPoint(0, 100), TPoint(0, 59)}, {TPoint(0, 1), TPoint(0, 0)}},
        {{TPoint(200, 100), TPoint(50, 110), TPoint(200, 90)}, {TPoint(2, 0), TPoint(0, 0), TPoint(1, 0)}},
    };
    for (const Case& c : cases) {
        EditStructure s;
        s.top->CreateEnsembleRoot();
        s.ensemble.SetAutomaticLayout(true);
        // The top structure's own box takes no cell here.
        On(s.top.get(), 2).SetVisible(false);
        std::vector<TSModul*> instruments;
        for (const TPoint& p : c.positions) {
            instruments.push_back(s.Create(s.top.get(), MT_Instrument));
            Place(instruments.back(), 2, p.x, p.y);
        }
        s.top->AssignLayoutCells();
        for (std::size_t i = 0; i < instruments.size(); ++i) {
            auto* data = dynamic_cast<InstrData*>(instruments[i]->mpCtrlData);
            EXPECT_EQ(TPoint(data->mColumn, data->mRow), c.cells[i]) << i;
        }
        s.ensemble.SetAutomaticLayout(false);
        Place(instruments[0], 2, 5000, 5000);
        s.top->AssignLayoutCells();
        auto* first = dynamic_cast<InstrData*>(instruments[0]->mpCtrlData);
        EXPECT_EQ(TPoint(first->mColumn, first->mRow), c.cells[0]);
    }
}

} // namespace arrangetest
