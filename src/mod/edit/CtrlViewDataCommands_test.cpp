// The undoable edits of panel-control records: each changes the records of its panel mask, undo
// gives every record its own earlier value, and a control hidden or shown keeps its place
// relative to the panel's content.
#include "CtrlViewDataCommands.h"

#include "CtrlData.h"
#include "EditTestSupport_test.h"
#include "FakeCtrlViews_test.h"
#include "ModuleTypeId.h"
#include "TSModul.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ctrlviewdatacommands_test {

using fakeviews::Container;
using fakeviews::FakeCtrlViews;
using Calls = std::vector<std::string>;

CtrlViewData* Rec(TSModul* module, int32_t panel) {
    return module->mpCtrlData->GetData(panel);
}

// An instrument with a fader "F" whose two records differ.
struct Fixture : edittest::EditStructure {
    Fixture() {
        instrument = Create(MT_Instrument);
        instrument->Rename(TStr("Inst"));
        fader = Create(instrument, MT_Fader);
        fader->Rename(TStr("F"));
        Rec(fader, 1)->mFlags = 0x10000;
        Rec(fader, 2)->mFlags = 0x10002;
        Rec(fader, 1)->mDefaultWidth = 55;
        Rec(fader, 2)->mDefaultWidth = 67;
        Rec(fader, 1)->mDefaultHeight = 3;
        Rec(fader, 2)->mDefaultHeight = 4;
    }
    TSModul* instrument;
    TSModul* fader;
};

TEST(CtrlViewDataCommands, ASetterCommandChangesTheRecordsOfItsMaskAndUndoRestoresEachOne) {
    for (int32_t mask : {CtrlPanelMask::A, CtrlPanelMask::B, CtrlPanelMask::Both}) {
        SCOPED_TRACE(mask);
        Fixture f;
        f.listener.Reset();
        f.undo().Execute(std::make_unique<CtrlViewDataCmd>(f.fader, mask, 0x10080, "Hide Label",
                                                           &CtrlViewData::GetFlags, &CtrlViewData::SetFlags));
        EXPECT_EQ(f.undo().GetUndoName(), "Hide Label");
        EXPECT_EQ(f.listener.properties, 1);
        EXPECT_EQ(Rec(f.fader, 1)->mFlags, (mask & 1) != 0 ? 0x10080 : 0x10000);
        EXPECT_EQ(Rec(f.fader, 2)->mFlags, (mask & 2) != 0 ? 0x10080 : 0x10002);
        f.undo().Undo();
        EXPECT_EQ(Rec(f.fader, 1)->mFlags, 0x10000);
        EXPECT_EQ(Rec(f.fader, 2)->mFlags, 0x10002);
        f.undo().Redo();
        EXPECT_EQ(Rec(f.fader, 2)->mFlags, (mask & 2) != 0 ? 0x10080 : 0x10002);

        // On/off: the visibility, each record back to its own.
        Rec(f.fader, 2)->SetVisible(false);
        f.undo().Execute(std::make_unique<CtrlViewDataBoolCmd>(
            f.fader, mask, false, "Hide", &CtrlViewData::IsVisible, &CtrlViewData::SetVisible));
        EXPECT_EQ(Rec(f.fader, 1)->IsVisible(), (mask & 1) == 0);
        EXPECT_FALSE(Rec(f.fader, 2)->IsVisible());
        f.undo().Undo();
        EXPECT_TRUE(Rec(f.fader, 1)->IsVisible());
        EXPECT_FALSE(Rec(f.fader, 2)->IsVisible());
    }
}

// The one-toggle bit of a Switch: the records of the mask take it, undo gives each its own back.
TEST(CtrlViewDataCommands, TheOneToggleBitFollowsTheMaskAndUndoRestoresEachRecord) {
    const struct Case {
        int32_t mask;
        bool on;
        int32_t a, b; // the flags afterwards (before: A 0x10000, B 0x10012)
    } cases[] = {{CtrlPanelMask::A, true, 0x10010, 0x10012},
                 {CtrlPanelMask::B, false, 0x10000, 0x10002},
                 {2147483647, true, 0x10010, 0x10012},
                 {2147483647, false, 0x10000, 0x10002}};
    for (const Case& c : cases) {
        Fixture f;
        Rec(f.fader, 2)->mFlags = 0x10012;
        f.undo().Execute(std::make_unique<SwitchOneToggleCmd>(f.fader, c.mask, c.on));
        EXPECT_EQ(f.undo().GetUndoName(), "One Toggle Button");
        EXPECT_EQ(Rec(f.fader, 1)->mFlags, c.a) << c.mask << c.on;
        EXPECT_EQ(Rec(f.fader, 2)->mFlags, c.b) << c.mask << c.on;
        f.undo().Undo();
        EXPECT_EQ(Rec(f.fader, 1)->mFlags, 0x10000) << c.mask << c.on;
        EXPECT_EQ(Rec(f.fader, 2)->mFlags, 0x10012) << c.mask << c.on;
    }
}

TEST(CtrlViewDataCommands, SizeCommandsSetTheWidthOrHeightOrTheDefaultAndUndoRestoresBothSizes) {
    struct Case {
        int32_t which;
        int32_t value;
        TPoint a; // record A's size after the command (mask: both)
        TPoint b;
    };
    const Case cases[] = {
        {1, 100, TPoint(97, 3), TPoint(97, 4)}, // the width of a fader is its length, 6k + 1
        {0, 20, TPoint(55, 20), TPoint(67, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.which);
        Fixture f;
        f.undo().Execute(
            std::make_unique<CtrlViewDataCtrlSizeCmd>(f.fader, CtrlPanelMask::Both, c.value, c.which));
        EXPECT_EQ(f.undo().GetUndoName(), "Set Size");
        EXPECT_EQ(Rec(f.fader, 1)->GetCtrlSize(), c.a);
        EXPECT_EQ(Rec(f.fader, 2)->GetCtrlSize(), c.b);
        f.undo().Undo();
        EXPECT_EQ(Rec(f.fader, 1)->GetCtrlSize(), TPoint(55, 3));
        EXPECT_EQ(Rec(f.fader, 2)->GetCtrlSize(), TPoint(67, 4));
    }
    Fixture f;
    f.undo().Execute(std::make_unique<CtrlViewDataDefaultSizeCmd>(f.fader, CtrlPanelMask::B, 2));
    EXPECT_EQ(f.undo().GetUndoName(), "Set Default Size");
    EXPECT_EQ(Rec(f.fader, 1)->GetCtrlSize(), TPoint(55, 3));
    EXPECT_EQ(Rec(f.fader, 2)->GetCtrlSize(), TPoint(91, 0));
    f.undo().Undo();
    EXPECT_EQ(Rec(f.fader, 2)->GetCtrlSize(), TPoint(67, 4));
    f.undo().Redo();
    EXPECT_EQ(Rec(f.fader, 2)->GetCtrlSize(), TPoint(91, 0));
}

TEST(CtrlViewDataCommands, AHiddenControlKeepsItsPlaceRelativeToThePanelContentAndUndoPutsItBack) {
    Fixture f;
    FakeCtrlViews views;
    TSModul* other = f.Create(f.instrument, MT_Fader);
    Rec(other, 1)->mArea = TArea(40, 24, 80, 100);
    Rec(f.fader, 1)->mArea = TArea(100, 60, 140, 160);
    Container window{"window"};
    Rec(f.instrument, 1)->CreateViewIn(fakeviews::AsContainer(window), 1);
    views.bounds = TArea(40, 24, 140, 160); // what the box's container reports of its children
    views.Take();

    // Hiding: the shown view's position P minus the content origin O.
    f.undo().Execute(
        std::make_unique<CtrlViewDataVisibleCmd>(f.fader, CtrlPanelMask::A, false, "Hide Control"));
    EXPECT_EQ(f.undo().GetUndoName(), "Hide Control");
    EXPECT_FALSE(Rec(f.fader, 1)->IsVisible());
    EXPECT_EQ(Rec(f.fader, 1)->mArea.TopLeft(), TPoint(60, 36));
    EXPECT_EQ(Rec(f.fader, 1)->mpViewA, nullptr);
    EXPECT_EQ(views.Take(), (Calls{"move F.A 60,36", "destroy F.A view A"}));
    f.undo().Undo();
    EXPECT_TRUE(Rec(f.fader, 1)->IsVisible());
    EXPECT_EQ(Rec(f.fader, 1)->mArea.TopLeft(), TPoint(100, 60));
    EXPECT_EQ(views.Take(), (Calls{"create F.A in Inst.A box p1"}));
    f.undo().Redo();
    EXPECT_EQ(Rec(f.fader, 1)->mArea.TopLeft(), TPoint(60, 36));
    views.Take();

    // Showing a hidden control: its stored position plus the origin of the other controls.
    f.undo().Execute(
        std::make_unique<CtrlViewDataVisibleCmd>(f.fader, CtrlPanelMask::Both, true, "Show Control"));
    EXPECT_EQ(Rec(f.fader, 1)->mArea.TopLeft(), TPoint(100, 60));
    EXPECT_EQ(views.Take(), (Calls{"create F.A in Inst.A box p1"})) << "panel B was shown already";
    EXPECT_TRUE(Rec(f.fader, 2)->IsVisible());
    f.undo().Undo();
    EXPECT_FALSE(Rec(f.fader, 1)->IsVisible());
    EXPECT_EQ(Rec(f.fader, 1)->mArea.TopLeft(), TPoint(60, 36));
    EXPECT_EQ(views.Take(), (Calls{"move F.A 60,36", "destroy F.A view A"}));
    EXPECT_TRUE(Rec(f.fader, 2)->IsVisible()) << "panel B was not in the command";
}

} // namespace ctrlviewdatacommands_test
