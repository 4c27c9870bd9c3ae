// Copying panel layouts: one control's record between its panels, and a whole instrument's or
// macro's panel as one undo step, with the boxes that show the destination panel rebuilt around
// the copies.
#include "CtrlDataCommands.h"

#include "CtrlData.h"
#include "EditTestSupport_test.h"
#include "FakeCtrlViews_test.h"
#include "ModuleTypeId.h"
#include "TSModul.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ctrldatacommands_test {

using fakeviews::Container;
using fakeviews::FakeCtrlViews;
using Calls = std::vector<std::string>;

// The panel number picks the record, 1 for panel A and 2 for panel B. The module must have a
// holder.
CtrlViewData* Rec(TSModul* module, int32_t panel) {
    return module->mpCtrlData->GetData(panel);
}

bool Same(const TArea& a, const TArea& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// An instrument "Inst" holding a knob "K", a macro "M" with a fader "MF" inside, and an inner
// instrument "Inner"; panel A and panel B layouts differ. The panel window shows panel B.
struct Fixture : edittest::EditStructure {
    Fixture() {
        instrument = Create(MT_Instrument);
        instrument->Rename(TStr("Inst"));
        knob = Create(instrument, MT_Knob);
        knob->Rename(TStr("K"));
        macro = Create(instrument, MT_Macro);
        macro->Rename(TStr("M"));
        inMacro = Create(macro, MT_Fader);
        inMacro->Rename(TStr("MF"));
        inner = Create(instrument, MT_Instrument);
        inner->Rename(TStr("Inner"));
        int n = 0;
        // n runs from 1 to 4, so the modules get different rectangles. The knob (n = 1) has (10,
        // 20, 50, 80) on panel A, which is 40 by 60, and (301, 201, 331, 261) on panel B, which is
        // 30 by 60. The width default and the label flag are set on one panel only, so a copy
        // shows in these too.
        for (TSModul* m : {knob, macro, inMacro, inner}) {
            ++n;
            Rec(m, 1)->mArea = TArea(10 * n, 20 * n, 10 * n + 40, 20 * n + 60);
            Rec(m, 1)->mDefaultWidth = 31 + 6 * n;
            Rec(m, 2)->mArea = TArea(300 + n, 200 + n, 330 + n, 260 + n);
            Rec(m, 2)->mFlags |= CtrlViewData::kNoLabel;
        }
        // Record 1 is set to panel 2, which is why the logs below name the box "Inst.A" although
        // it shows the children's panel B records.
        Rec(instrument, 1)->mPanel = 2;
    }
    // Tests that check the instrument's box or the views in it have to call this first; the
    // constructor opens no view.
    void OpenPanelWindow() { Rec(instrument, 1)->CreateViewIn(fakeviews::AsContainer(window), 2); }

    FakeCtrlViews views;
    Container window{"window"};
    TSModul* instrument;
    TSModul* knob;
    TSModul* macro;
    TSModul* inMacro;
    TSModul* inner;
};

TEST(CtrlDataCommands, CopyingAPanelIsOneStepThatRebuildsTheBoxesShowingItAndUndoRestoresIt) {
    Fixture f;
    f.OpenPanelWindow();
    // Take empties the log, so the calls made by opening the window do not mix with those of the
    // copy.
    f.views.Take();
    const int steps = f.undo().GetStepCount();
    const TArea innerB = Rec(f.inner, 2)->mArea;
    const TArea knobB = Rec(f.knob, 2)->mArea;

    ASSERT_TRUE(f.instrument->mpCtrlData->CopyBetweenPanels(1, 2, true));
    EXPECT_EQ(f.undo().GetStepCount(), steps + 1);
    EXPECT_EQ(f.undo().GetUndoName(), "Copy 'Inst' Panel 'A->B");
    EXPECT_EQ(f.undo().GetGroupDepth(), 0);
    // One hide and one show cover the whole panel, however many children are copied, because
    // copies made as parts leave the views alone.
    EXPECT_EQ(f.views.Take(), (Calls{"hide Inst.A", "show Inst.A"}));
    for (TSModul* m : {f.knob, f.macro, f.inMacro}) {
        SCOPED_TRACE(m->mName.GetText());
        EXPECT_TRUE(Same(Rec(m, 2)->mArea, Rec(m, 1)->mArea)) << "the position is copied too";
        EXPECT_EQ(Rec(m, 2)->mFlags, Rec(m, 1)->mFlags);
        EXPECT_EQ(Rec(m, 2)->GetCtrlSize(), Rec(m, 1)->GetCtrlSize());
    }
    EXPECT_TRUE(Same(Rec(f.inner, 2)->mArea, innerB)) << "an inner instrument is never copied";

    f.undo().Undo();
    // The log reads the same as for the copy: undo runs backwards, and the show command undone is
    // a hide.
    EXPECT_EQ(f.views.Take(), (Calls{"hide Inst.A", "show Inst.A"}));
    EXPECT_TRUE(Same(Rec(f.knob, 2)->mArea, knobB));
    EXPECT_EQ(Rec(f.inMacro, 2)->mFlags & CtrlViewData::kNoLabel, CtrlViewData::kNoLabel);
    EXPECT_EQ(Rec(f.knob, 2)->GetCtrlSize(), TPoint(91, 0));
    f.undo().Redo();
    EXPECT_TRUE(Same(Rec(f.knob, 2)->mArea, Rec(f.knob, 1)->mArea));

    // B to A names the other direction; the same panel (bit 31 aside) records nothing.
    ASSERT_TRUE(f.instrument->mpCtrlData->CopyBetweenPanels(2, 1, true));
    EXPECT_EQ(f.undo().GetUndoName(), "Copy 'Inst' Panel B->A");
    const int before = f.undo().GetStepCount();
    f.views.Take();
    EXPECT_TRUE(f.instrument->mpCtrlData->CopyBetweenPanels(1, static_cast<int32_t>(0x80000001u), true));
    EXPECT_TRUE(f.instrument->mpCtrlData->CopyBetweenPanels(2, 2, false));
    EXPECT_EQ(f.undo().GetStepCount(), before);
    EXPECT_TRUE(f.views.Take().empty());
}

TEST(CtrlDataCommands, APanelCopyOnlyAppliesToInstrumentsAndMacrosAndNotTheTopStructure) {
    Fixture f;
    const int steps = f.undo().GetStepCount();
    const std::unique_ptr<ICtrlData> topHolder(CreateCtrlData(f.top.get()));
    ASSERT_NE(topHolder, nullptr);
    // The top structure has no parent, which counts as success with nothing to copy, whereas the
    // knob is neither instrument nor macro and is refused.
    EXPECT_TRUE(topHolder->CopyBetweenPanels(1, 2, true));
    EXPECT_FALSE(f.knob->mpCtrlData->CopyBetweenPanels(1, 2, true));
    EXPECT_EQ(f.undo().GetStepCount(), steps);
    // The fixture made the two areas differ, so equal ones would mean that the refused call had
    // copied something.
    EXPECT_FALSE(Same(Rec(f.knob, 2)->mArea, Rec(f.knob, 1)->mArea));

    // A macro, not undoable: copied directly, no step, its own boxes rebuilt.
    Container box{"macro panel"};
    // This time the view belongs to record 2, hence "M.B" in the log.
    Rec(f.macro, 2)->CreateViewIn(fakeviews::AsContainer(box), 2);
    f.views.Take();
    ASSERT_TRUE(f.macro->mpCtrlData->CopyBetweenPanels(1, 2, false));
    EXPECT_EQ(f.undo().GetStepCount(), steps);
    EXPECT_EQ(f.views.Take(), (Calls{"hide M.B", "show M.B"}));
    EXPECT_TRUE(Same(Rec(f.inMacro, 2)->mArea, Rec(f.inMacro, 1)->mArea));
    EXPECT_FALSE(Same(Rec(f.knob, 2)->mArea, Rec(f.knob, 1)->mArea)) << "outside the macro";
}

TEST(CtrlDataCommands, AFailureInsideAPanelCopyRollsTheStepBackAndClosesIt) {
    Fixture f;
    f.OpenPanelWindow();
    const int steps = f.undo().GetStepCount();
    const TArea knobB = Rec(f.knob, 2)->mArea;
    // The failure comes at the show step, after the hide and the child copies have run, so the
    // rollback has changed records to restore.
    f.views.failShow = true;
    EXPECT_FALSE(f.instrument->mpCtrlData->CopyBetweenPanels(1, 2, true));
    // A group left open would take in later edits, so the depth has to be back at 0 even after a
    // failure.
    EXPECT_EQ(f.undo().GetGroupDepth(), 0);
    EXPECT_EQ(f.undo().GetStepCount(), steps);
    EXPECT_TRUE(Same(Rec(f.knob, 2)->mArea, knobB));
    EXPECT_EQ(Rec(f.inMacro, 2)->mFlags & CtrlViewData::kNoLabel, CtrlViewData::kNoLabel);
}

TEST(CtrlDataCommands, OneControlCopiedKeepsItsPlaceAndItsViewsFollowAtOnce) {
    Fixture f;
    f.OpenPanelWindow();
    // Both point at the knob's live records, so they reflect each command and undo below without
    // being fetched again.
    CtrlViewData* a = Rec(f.knob, 1);
    CtrlViewData* b = Rec(f.knob, 2);
    // The knob got this view when the window opened; without it the log would have nothing to show
    // for the copy.
    ASSERT_NE(b->mpViewA, nullptr);
    f.views.Take();

    // Of the rectangle only the size travels: panel A's 40 by 60 is placed at panel B's corner
    // (301, 201), which moves the right edge from 331 to 341.
    f.undo().Execute(std::make_unique<CtrlDataCopyCmd>(f.knob, 1, 2, false));
    EXPECT_EQ(f.undo().GetUndoName(), "Appearance 'K' Panel A->B");
    EXPECT_EQ(b->mArea.TopLeft(), TPoint(301, 201)) << "the destination keeps its corner";
    EXPECT_EQ(b->mArea.right - b->mArea.left, 40);
    EXPECT_EQ(b->mArea.bottom - b->mArea.top, 60);
    EXPECT_EQ(b->GetCtrlSize(), a->GetCtrlSize());
    EXPECT_EQ(b->mFlags & CtrlViewData::kNoLabel, 0);
    // The record is visible before and after, so its view is kept: it gets the new rectangle and
    // then the layout code, and nothing is destroyed or created.
    EXPECT_EQ(f.views.Take(), (Calls{"rect K.B", "notify K.B 80000000"}));
    f.undo().Undo();
    EXPECT_EQ(b->mArea.right, 331);
    EXPECT_EQ(b->mFlags & CtrlViewData::kNoLabel, CtrlViewData::kNoLabel);
    EXPECT_EQ(f.views.Take(), (Calls{"rect K.B", "notify K.B 80000000"}));

    // A source that is hidden hides the destination's views; undo shows them again.
    a->mFlags |= CtrlViewData::kHidden;
    f.undo().Execute(std::make_unique<CtrlDataCopyCmd>(f.knob, 1, 2, false));
    EXPECT_FALSE(b->IsVisible());
    // The hidden flag travels with the copy, so the destination goes from visible to hidden and
    // CopyOnto removes its view instead of laying it out.
    EXPECT_EQ(f.views.Take(), (Calls{"destroy K.B view A"}));
    f.undo().Undo();
    EXPECT_TRUE(b->IsVisible());
    // The view is made anew inside the instrument's box, which is still open on panel 2.
    EXPECT_EQ(f.views.Take(), (Calls{"create K.B in Inst.A box p2"}));

    // Undo restores what the destination was when recorded, even after later changes of the source.
    f.undo().Execute(std::make_unique<CtrlDataCopyCmd>(f.knob, 2, 1, false));
    EXPECT_EQ(f.undo().GetUndoName(), "Appearance 'K' Panel B->A");
    // Panel B is visible, so the copy makes A visible as well. The undo below brings back the
    // hidden flag that A still had when this command was recorded.
    EXPECT_TRUE(a->IsVisible());
    f.undo().Undo();
    EXPECT_FALSE(a->IsVisible());
}

// The holders' picture settings redraw the views of the holder's records when they change, and
// only then.
TEST(CtrlDataCommands, PanelPictureIndexAndFrameInclusionRedrawOnlyWhenChanged) {
    Fixture f;
    // Both holders need an open view, as a change without one would leave no trace in the log.
    f.OpenPanelWindow();
    auto* macro = dynamic_cast<MacroData*>(f.macro->mpCtrlData);
    auto* instrument = dynamic_cast<InstrData*>(f.instrument->mpCtrlData);
    ASSERT_NE(macro, nullptr);
    ASSERT_NE(instrument, nullptr);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool redraws;
    };
    // Read once before the cases run, so !includes is the same value in both frame cases: the
    // first is a change whatever the default is, and the second is not.
    const bool includes = macro->IncludesFrame();
    // The cases share the two holders and run in this order. Each one that expects no redraw
    // repeats the value set just before it, so the pairs must stay together.
    const Case cases[] = {
        {"macro index 3", [&] { macro->SetPanelPictureIndex(3); }, true},
        {"macro index 3 again", [&] { macro->SetPanelPictureIndex(3); }, false},
        {"frame inclusion changed", [&] { macro->SetIncludesFrame(!includes); }, true},
        {"frame inclusion the same", [&] { macro->SetIncludesFrame(!includes); }, false},
        {"instrument index 2", [&] { instrument->SetPanelPictureIndex(2); }, true},
        {"instrument index 2 again", [&] { instrument->SetPanelPictureIndex(2); }, false},
    };
    for (const Case& c : cases) {
        // Drops what earlier calls logged, so that a redraw is counted for the case that caused
        // it.
        f.views.Take();
        c.change();
        const Calls calls = f.views.Take();
        // Only whether something was logged matters here, not which calls.
        EXPECT_EQ(!calls.empty(), c.redraws) << c.what;
    }
    EXPECT_EQ(macro->mPictureOption, 3);
    EXPECT_EQ(instrument->mPictureOption, 2);
    EXPECT_NE(macro->IncludesFrame(), includes);
}

} // namespace ctrldatacommands_test
