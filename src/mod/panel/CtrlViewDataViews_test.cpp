// The panel-control records drive the views that show them: made in the boxes of the parent
// instrument or macro that show the record's panel, told of changes, moved, and taken away. The
// views are a test double behind the panel side of the view hooks (FakeCtrlViews_test.h).
#include "CtrlData.h"
#include "CtrlDataCommands.h"
#include "CtrlViewData.h"
#include "EditTestSupport_test.h"
#include "FakeCtrlViews_test.h"
#include "ModuleTypeId.h"
#include "SharedBmp.h"
#include "TSModul.h"
#include "ViewCommands.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace ctrlviewdataviews_test {

using fakeviews::Container;
using fakeviews::FakeCtrlViews;
using Calls = std::vector<std::string>;

CtrlViewData* RecordOf(TSModul* module, int32_t panel) {
    return module->mpCtrlData->GetData(panel);
}

// An instrument "Inst" in the top structure holding a knob "K1" and a fader "F1"; the
// instrument's panel window shows panel A (its record A's box in the window's container).
struct PanelFixture : edittest::EditStructure {
    PanelFixture() {
        instrument = Create(MT_Instrument);
        instrument->Rename(TStr("Inst"));
        knob = Create(instrument, MT_Knob);
        knob->Rename(TStr("K1"));
        fader = Create(instrument, MT_Fader);
        fader->Rename(TStr("F1"));
        RecordOf(knob, 1)->mArea = TArea(8, 30, 50, 90);
        RecordOf(fader, 1)->mArea = TArea(60, 30, 100, 150);
    }
    // The panel window opens: the instrument's record A makes its box there.
    void OpenPanelWindow() { RecordOf(instrument, 1)->CreateViewIn(fakeviews::AsContainer(window), 1); }

    FakeCtrlViews views;
    Container window{"window"};
    Container ensemblePanel{"ensemble"};
    TSModul* instrument;
    TSModul* knob;
    TSModul* fader;
};

TEST(CtrlViewDataViews, ABoxMakesTheViewsOfItsChildrenOfItsPanelAndTheyFollowTheirRecords) {
    PanelFixture f;
    f.OpenPanelWindow();
    EXPECT_EQ(f.views.Take(), (Calls{"create Inst.A in window p1", "create K1.A in Inst.A box p1",
                                     "create F1.A in Inst.A box p1"}));
    CtrlViewData* knob = RecordOf(f.knob, 1);
    ASSERT_NE(knob->mpViewA, nullptr);
    EXPECT_EQ(knob->mpViewB, nullptr);
    EXPECT_EQ(fakeviews::Of(knob->mpViewA)->rect.bottom, 90);
    EXPECT_EQ(RecordOf(f.knob, 2)->mpViewA, nullptr) << "panel B is not shown";

    // Hidden: the view goes; shown again: the parent's box makes it anew. Showing a shown record
    // answers that it was shown and makes nothing.
    EXPECT_EQ(knob->SetVisible(false), 1);
    EXPECT_EQ(f.views.Take(), (Calls{"destroy K1.A view A"}));
    EXPECT_EQ(knob->mpViewA, nullptr);
    EXPECT_EQ(knob->SetVisible(false), 0);
    EXPECT_EQ(knob->SetVisible(true), 0);
    EXPECT_EQ(f.views.Take(), (Calls{"create K1.A in Inst.A box p1"}));
    EXPECT_EQ(knob->SetVisible(true), 1);
    EXPECT_TRUE(f.views.Take().empty());

    // A hidden record makes no view wherever it is asked to; a shown one answers the view's
    // refresh hook.
    knob->SetFlags(knob->GetFlags() | CtrlViewData::kHidden);
    f.views.Take();
    Container other{"other"};
    EXPECT_EQ(knob->CreateViewIn(fakeviews::AsContainer(other), 1), 0);
    EXPECT_TRUE(f.views.Take().empty());
    EXPECT_EQ(RecordOf(f.knob, 2)->CreateViewIn(fakeviews::AsContainer(other), 2), 5);
    EXPECT_EQ(f.views.Take(), (Calls{"create K1.B in other p2"}));
}

TEST(CtrlViewDataViews, FlagsClearingTheHiddenBitRefreshButMakeNoViewAndSettingItRemovesThem) {
    PanelFixture f;
    f.OpenPanelWindow();
    f.views.Take();
    CtrlViewData* knob = RecordOf(f.knob, 1);
    knob->SetFlags(knob->GetFlags());
    EXPECT_TRUE(f.views.Take().empty()) << "the same flags change nothing";
    knob->SetFlags(knob->GetFlags() | CtrlViewData::kHidden | CtrlViewData::kNoLabel);
    EXPECT_EQ(f.views.Take(), (Calls{"destroy K1.A view A"}));
    EXPECT_EQ(knob->GetFlags() & CtrlViewData::kNoLabel, CtrlViewData::kNoLabel);
    knob->SetFlags(CtrlViewData::kNoValue);
    EXPECT_TRUE(knob->IsVisible());
    EXPECT_EQ(knob->mpViewA, nullptr) << "whoever shows a hidden record makes its views";
    EXPECT_TRUE(f.views.Take().empty());
    knob->CreateViews();
    f.views.Take();
    knob->SetFlags(CtrlViewData::kNoGraphic);
    EXPECT_EQ(f.views.Take(), (Calls{"notify K1.A 80000000"}));
}

TEST(CtrlViewDataViews, TwoBoxesShowingOnePanelGiveTwoViewsThatGoAFirstAndBMovesUp) {
    PanelFixture f;
    f.OpenPanelWindow();
    // The instrument's box on the ensemble panel shows panel A too.
    CtrlViewData* box = RecordOf(f.instrument, 2);
    box->mPanel = 1;
    box->CreateViewIn(fakeviews::AsContainer(f.ensemblePanel), 1);
    CtrlViewData* knob = RecordOf(f.knob, 1);
    ASSERT_NE(knob->mpViewB, nullptr);
    f.views.Take();

    // Notified in order; the answer is the last view's.
    EXPECT_EQ(knob->NotifyViews(2), 2);
    EXPECT_EQ(f.views.Take(), (Calls{"notify K1.A 2", "notify K1.A 2"}));
    EXPECT_EQ(f.knob->mpCtrlData->ForEachView([](CtrlView&, int32_t argument) { return argument * 3; }, 7),
              21);
    knob->RelayoutViews();
    EXPECT_EQ(f.views.Take(), (Calls{"relayout K1.A", "relayout K1.A"}));

    // A module's change reaches the views of both panels; the fader's panel-B record has none.
    f.knob->UpdatePanelViews(256);
    EXPECT_EQ(f.views.Take(), (Calls{"notify K1.A 100", "notify K1.A 100"}));

    f.knob->mpCtrlData->HideBoth();
    EXPECT_EQ(f.views.Take(), (Calls{"destroy K1.A view A", "destroy K1.A view A"}));
    EXPECT_EQ(knob->mpViewA, nullptr);
    EXPECT_EQ(knob->mpViewB, nullptr);
    EXPECT_EQ(knob->NotifyViews(2), 0);
    EXPECT_EQ(f.knob->mpCtrlData->ForEachView([](CtrlView&, int32_t) { return 9; }, 0), 0);
    f.knob->mpCtrlData->ShowBoth();
    EXPECT_EQ(f.views.Take(), (Calls{"create K1.A in Inst.B box p1", "create K1.A in Inst.A box p1"}))
        << "an instrument's box record B first, then its window's record A";
}

TEST(CtrlViewDataViews, AControlInsertedIntoAnOpenPanelAppearsInItsBoxAndUndoTakesItAway) {
    PanelFixture f;
    f.OpenPanelWindow();
    f.views.Take();
    // As the controller inserts a module: made, put in, shown in the open views.
    TSModul* knob = f.Create(f.instrument, MT_Knob);
    f.undo().Execute(std::make_unique<ShowInVisibleViewsCommand>(knob, false, true));
    EXPECT_EQ(f.views.Take(), (Calls{"create Knob.A in Inst.A box p1"}));
    ASSERT_NE(RecordOf(knob, 1)->mpViewA, nullptr);
    f.undo().Undo();
    EXPECT_EQ(f.views.Take(), (Calls{"destroy Knob.A view A"}));
    f.undo().Redo();
    EXPECT_EQ(f.views.Take(), (Calls{"create Knob.A in Inst.A box p1"}));
    EXPECT_EQ(f.views.Alive(), 4u) << "the box, the two controls before and the new one";
}

TEST(CtrlViewDataViews, AHolderThatGoesTakesTheViewsOfBothRecordsWithIt) {
    PanelFixture f;
    std::unique_ptr<ICtrlData> holder(CreateCtrlData(f.knob));
    Container other{"other"};
    holder->GetData(1)->CreateViewIn(fakeviews::AsContainer(other), 1);
    holder->GetData(2)->CreateViewIn(fakeviews::AsContainer(other), 2);
    f.views.Take();
    holder.reset();
    EXPECT_EQ(f.views.Take(), (Calls{"destroy K1.other view A", "destroy K1.other view A"}));
    EXPECT_EQ(f.views.Alive(), 0u);
}

TEST(CtrlViewDataViews, RecordsWithoutAViewLayerForgetTheirViewsAndAnswerNothing) {
    PanelFixture f;
    f.OpenPanelWindow();
    CtrlViewData* knob = RecordOf(f.knob, 1);
    ModuleViewHooks none = GetModuleViewHooks();
    none.destroyView = nullptr;
    none.notifyView = nullptr;
    const ModuleViewHooks before = SetModuleViewHooks(none);
    EXPECT_EQ(knob->NotifyViews(2), 0);
    knob->RemoveViews(); // ends although no view detaches itself
    EXPECT_EQ(knob->mpViewA, nullptr);
    SetModuleViewHooks(before);
}

TEST(CtrlViewDataViews, GeometryMovesOnlyTheViewsThatDifferAndPositionKeepsRightAndBottom) {
    PanelFixture f;
    f.OpenPanelWindow();
    CtrlViewData* knob = RecordOf(f.knob, 1);
    f.views.Take();

    knob->SetPosition(TPoint(8, 30), true);
    EXPECT_TRUE(f.views.Take().empty()) << "the view is there already";
    knob->SetPosition(TPoint(20, 40), true);
    EXPECT_EQ(f.views.Take(), (Calls{"move K1.A 20,40"}));
    EXPECT_EQ(knob->mArea.left, 20);
    EXPECT_EQ(knob->mArea.top, 40);
    EXPECT_EQ(knob->mArea.right, 50);
    EXPECT_EQ(knob->mArea.bottom, 90);
    knob->SetPosition(TPoint(24, 44), false);
    EXPECT_TRUE(f.views.Take().empty());

    const TArea area(20, 40, 70, 100);
    knob->SetGeometry(area, true);
    EXPECT_EQ(f.views.Take(), (Calls{"rect K1.A"}));
    knob->SetGeometry(area, true);
    EXPECT_TRUE(f.views.Take().empty());
    EXPECT_EQ(fakeviews::Of(knob->mpViewA)->rect.right, 70);

    // A box moving its content moves its children's records and views by the offset.
    MoveChildrenData(f.instrument, 1, TPoint(4, -8));
    EXPECT_EQ(f.views.Take(), (Calls{"move K1.A 24,32", "move F1.A 64,22"}));
    EXPECT_EQ(RecordOf(f.fader, 1)->mArea.top, 22);
    // Moves far off stop at the edge of the coordinates.
    MoveChildrenData(f.instrument, 1, TPoint(INT_MAX, INT_MIN));
    MoveChildrenData(f.instrument, 1, TPoint(INT_MAX, INT_MIN));
    EXPECT_EQ(RecordOf(f.fader, 1)->mArea.left, INT_MAX);
    EXPECT_EQ(RecordOf(f.fader, 1)->mArea.top, INT_MIN);
}

TEST(CtrlViewDataViews, ASizeNotifiesTheViewsOnlyWhenItChangesAndAFaderKeepsItsLengthSixKPlusOne) {
    PanelFixture f;
    f.OpenPanelWindow();
    CtrlViewData* fader = RecordOf(f.fader, 1);
    f.views.Take();
    fader->SetCtrlSize(fader->GetCtrlSize());
    EXPECT_TRUE(f.views.Take().empty());

    struct Case {
        int32_t length;
        int32_t stored;
    };
    const Case cases[] = {{100, 97}, {95, 91},     {97, 97},           {7, 7},  {1, 1}, {0, 1},
                          {-40, 1},  {INT_MIN, 1}, {INT_MAX, INT_MAX}, {91, 91}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        fader->SetCtrlSize(TPoint(c.length, 12));
        EXPECT_EQ(fader->GetCtrlSize(), TPoint(c.stored, 12));
    }
    // The default length in every size class; a size class is default while the length is.
    EXPECT_EQ(fader->GetDefaultSize(), 6) << "the second word is not the default's";
    fader->mFlags = (fader->mFlags & ~CtrlViewData::kSizeClassMask) | 2;
    fader->SetDefaultSize(4);
    EXPECT_EQ(fader->GetCtrlSize(), TPoint(91, 0));
    EXPECT_EQ(fader->GetDefaultSize(), 2);
    fader->SetCtrlSize(TPoint(97, 0));
    EXPECT_EQ(fader->GetDefaultSize(), 6);
    fader->SetDefaultSize(3);
    EXPECT_EQ(fader->GetCtrlSize(), TPoint(97, 0)) << "no size class 3";
    f.views.Take();

    // A plain record has no default sizes.
    CtrlViewData* box = RecordOf(f.instrument, 1);
    box->SetDefaultSize(0);
    EXPECT_EQ(box->GetDefaultSize(), 6);
    box->SetCtrlSize(TPoint(5, 5));
    EXPECT_EQ(f.views.Take(), (Calls{"notify Inst.A 80000000"}));
}

TEST(CtrlViewDataViews, AFaderModuleStartsInFaderStyleAndAKnobInKnobStyleOnBothPanels) {
    edittest::EditStructure s;
    TSModul* fader = s.Create(MT_Fader);
    TSModul* knob = s.Create(MT_Knob);
    ASSERT_EQ(knob->mType, MT_Fader);
    for (int32_t panel : {1, 2}) {
        SCOPED_TRACE(panel);
        EXPECT_EQ(RecordOf(fader, panel)->mFlags & CtrlViewData::kStyleMask, FaderViewData::kFaderStyle);
        EXPECT_EQ(RecordOf(knob, panel)->mFlags & CtrlViewData::kStyleMask, 0);
        EXPECT_EQ(RecordOf(knob, panel)->GetCtrlSize(), TPoint(91, 0));
    }
}

TEST(CtrlViewDataViews, PanelContentBoundsAreTheOtherShownControlsRelativeToTheirCommonCorner) {
    struct Case {
        const char* what;
        TArea a;        // control "a"
        TArea b;        // control "b"
        bool bHidden;   // b hidden on the panel
        TArea own;      // the asking module's record
        TArea expected; // bounds of the controls other than the asking one
    };
    const Case cases[] = {
        {"two rectangles, own corner further out", TArea(20, 30, 60, 70), TArea(100, 10, 120, 40), false,
         TArea(8, 50, 20, 60), TArea(12, 0, 112, 60)},
        {"own corner inside", TArea(20, 30, 60, 70), TArea(100, 10, 120, 40), false, TArea(40, 40, 50, 50),
         TArea(0, 0, 100, 60)},
        {"a hidden control is left out", TArea(20, 30, 60, 70), TArea(0, 0, 120, 140), true,
         TArea(40, 40, 50, 50), TArea(0, 0, 40, 40)},
        {"an empty rectangle adds its corner", TArea(20, 30, 60, 70), TArea(100, 90, 100, 90), false,
         TArea(40, 40, 50, 50), TArea(0, 0, 80, 60)},
        {"an empty rectangle alone spans from the panel's corner", TArea(20, 30, 20, 30), TArea(5, 5, 5, 5),
         true, TArea(40, 40, 50, 50), TArea(0, 0, 20, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        edittest::EditStructure s;
        TSModul* instrument = s.Create(MT_Instrument);
        TSModul* a = s.Create(instrument, MT_Fader);
        TSModul* b = s.Create(instrument, MT_Fader);
        TSModul* self = s.Create(instrument, MT_Fader);
        s.Create(instrument, MT_Instrument); // an inner instrument is never counted
        s.Create(instrument, MT_Sine);       // nor a module without a control
        RecordOf(a, 2)->mArea = c.a;
        RecordOf(b, 2)->mArea = c.b;
        if (c.bHidden) RecordOf(b, 2)->mFlags |= CtrlViewData::kHidden;
        RecordOf(self, 2)->mArea = c.own;
        RecordOf(a, 1)->mArea = TArea(-500, -500, 900, 900); // panel A is not asked
        const TArea r = CtrlViewData::GetPanelContentBounds(*self, 2);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
        EXPECT_EQ(b->IsShownOnPanel(2), !c.bHidden);
        EXPECT_TRUE(b->IsShownOnPanel(1));
    }
    {
        // Nothing else shown: empty bounds.
        edittest::EditStructure s;
        TSModul* instrument = s.Create(MT_Instrument);
        TSModul* a = s.Create(instrument, MT_Fader);
        TSModul* self = s.Create(instrument, MT_Fader);
        RecordOf(a, 1)->mArea = TArea(20, 30, 60, 70);
        RecordOf(a, 1)->mFlags |= CtrlViewData::kHidden;
        RecordOf(self, 1)->mArea = TArea(40, 40, 50, 50);
        const TArea r = CtrlViewData::GetPanelContentBounds(*self, 1);
        EXPECT_EQ(r.right - r.left, 0);
        EXPECT_EQ(r.bottom - r.top, 0);
    }
    // A frameless macro's empty rectangle adds no corner.
    edittest::EditStructure s;
    TSModul* instrument = s.Create(MT_Instrument);
    TSModul* a = s.Create(instrument, MT_Fader);
    TSModul* macro = s.Create(instrument, MT_Macro);
    RecordOf(a, 1)->mArea = TArea(20, 30, 60, 70);
    RecordOf(macro, 1)->mArea = TArea(0, 0, 0, 0);
    RecordOf(macro, 1)->mFlags |= 0x10000;
    const TArea r = CtrlViewData::GetPanelContentBounds(*a, 1);
    EXPECT_EQ(r.right, 0) << "only the asking module's own control, which is left out";
    EXPECT_FALSE(s.Create(MT_Sine)->IsShownOnPanel(1));
}

TEST(CtrlViewDataViews, NewButtonsSwitchesAndListsHideTheirValueAndSwitchesKnowTheirThreeSizes) {
    // What a new record of each kind starts with.
    ButtonViewData button;
    EXPECT_NE(button.GetFlags() & CtrlViewData::kNoValue, 0);
    SwitchViewData sw;
    EXPECT_NE(sw.GetFlags() & CtrlViewData::kNoValue, 0);
    EXPECT_EQ(sw.GetFlags() & CtrlViewData::kStyleMask, SwitchViewData::kStyleButtons);
    EXPECT_EQ(sw.GetCtrlSize(), TPoint(96, 64));
    ListViewData list;
    EXPECT_EQ(list.GetFlags() & CtrlViewData::kStyleMask, SwitchViewData::kStyleList);
    EXPECT_EQ(list.GetCtrlSize(), TPoint(50, 50));
    EXPECT_NE(list.GetFlags() & CtrlViewData::kNoValue, 0);

    // The size code of a size, and the size a code sets (other codes keep the size).
    struct Case {
        TPoint size;
        int32_t code;
    };
    const Case sizes[] = {{TPoint(96, 64), 0}, {TPoint(64, 48), 2}, {TPoint(48, 38), 4},
                          {TPoint(64, 64), 6}, {TPoint(50, 50), 6}, {TPoint(0, 0), 6}};
    for (const Case& c : sizes) {
        sw.SetCtrlSize(c.size);
        EXPECT_EQ(sw.GetDefaultSize(), c.code) << c.size.x << "x" << c.size.y;
    }
    const struct {
        int32_t code;
        TPoint size;
    } codes[] = {{2, TPoint(64, 48)}, {4, TPoint(48, 38)}, {0, TPoint(96, 64)},
                 {6, TPoint(96, 64)}, {3, TPoint(96, 64)}, {-2, TPoint(96, 64)}};
    for (const auto& c : codes) {
        sw.SetDefaultSize(c.code);
        EXPECT_EQ(sw.GetCtrlSize(), c.size) << c.code;
    }
}

// A macro's panel picture: the holder becomes a client of the picture's record while it holds it,
// and both records' views redraw whole on every setting, the same picture again too.
TEST(CtrlViewDataViews, AMacroHoldsItsPictureAsAClientAndEverySettingRedrawsBothViews) {
    PanelFixture f;
    TSModul* macro = f.Create(f.instrument, MT_Macro);
    macro->Rename(TStr("M"));
    f.OpenPanelWindow();
    RecordOf(f.instrument, 2)->CreateViewIn(fakeviews::AsContainer(f.ensemblePanel), 2);
    f.views.Take();
    auto& holder = dynamic_cast<MacroData&>(*macro->mpCtrlData);
    SharedBmp* record = TBmpManager::MakeRecord(std::make_unique<IBmp>(), TStr("C:\\frame.tga"));
    ASSERT_NE(record, nullptr);
    IBmp* picture = record->mpPicture.get();
    const Calls both{"notify M.A ffffffff", "notify M.B ffffffff"};
    for (int i = 0; i < 2; ++i) {
        holder.SetPicture(picture);
        EXPECT_EQ(holder.GetPicture(), picture);
        EXPECT_EQ(record->GetClientCount(), 1) << "setting " << i;
        EXPECT_EQ(f.views.Take(), both) << "setting " << i;
    }
    holder.SetPicture(nullptr);
    EXPECT_EQ(holder.GetPicture(), nullptr);
    EXPECT_EQ(TBmpManager::FindByPicture(picture), nullptr) << "the last client left";
    EXPECT_EQ(f.views.Take(), both);
    TBmpManager::Clear();
}

} // namespace ctrlviewdataviews_test
