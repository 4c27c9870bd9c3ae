// The undoable edits of the display settings that a control's two panels share: each command does,
// undoes and redoes its change through the ensemble's history under its name, a change made
// through either panel's record shows in both, and the views of both panels hear of it.
#include "ViewParamsCommands.h"

#include "CtrlData.h"
#include "EditTestSupport_test.h"
#include "FakeCtrlViews_test.h"
#include "ModuleTypeId.h"
#include "TSModul.h"
#include "ViewParams.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace viewparamscommands_test {

using Calls = std::vector<std::string>;

// A record of another kind gives null, because dynamic_cast on the panel's record fails when it
// does not hold a P. A null record gives null too. The module's mpCtrlData itself must exist,
// since it is dereferenced unchecked.
template <class P> P* ParamsOfPanel(TSModul* module, int32_t panel) {
    auto* record = dynamic_cast<CtrlViewWithParamsData<P>*>(module->mpCtrlData->GetData(panel));
    return record != nullptr ? record->Params() : nullptr;
}

// An instrument with an XY field, a picture, an Event Table and a tape deck.
struct Fixture : edittest::EditStructure {
    // The instrument comes first because the other four are created inside it. The names matter
    // beyond readability: the notification test builds its expected text from mName.
    Fixture() {
        instrument = Create(MT_Instrument);
        instrument->Rename(TStr("Inst"));
        xy = Create(instrument, MT_XY);
        xy->Rename(TStr("XY"));
        picture = Create(instrument, MT_MultiPicture);
        picture->Rename(TStr("Pic"));
        table = Create(instrument, MT_EventTable);
        table->Rename(TStr("Tab"));
        deck = Create(instrument, MT_Tapedeck1Ch);
        deck->Rename(TStr("Deck"));
    }
    // Plain pointers set in the constructor; this struct deletes none of them itself.
    TSModul* instrument;
    TSModul* xy;
    TSModul* picture;
    TSModul* table;
    TSModul* deck;
};

// One command: what it reads (through panel B's record), its value before, after Do and its name.
struct Case {
    // Shown by SCOPED_TRACE when an expectation fails, so that one row of the table can be told
    // from another.
    const char* what;
    // A function rather than a pointer: the table is built once, while the modules exist only
    // within the fixture each case makes for itself.
    std::function<TSModul*(Fixture&)> module;
    // Deferred for the same reason, as a command needs its module when it is constructed.
    std::function<std::unique_ptr<BaseCommand>(TSModul*)> make;
    std::function<std::string(TSModul*)> read; // through panel B's record
    // Expected twice: on the untouched module and again after Undo. It therefore also pins the
    // starting values of a new module.
    std::string before;
    // Expected after Do and after Redo. It equals the value before where the command is meant to
    // change nothing that is read.
    std::string after;
    std::string name;
};

// %g drops trailing zeros, so 1.0f reads "1" and 0.25f reads "0.25". Its six significant digits
// fit the buffer with room to spare.
std::string Str(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// Dereferences the record's parameters unchecked, so the module must be one whose panel 2 holds
// TXYViewParams. The two helpers below ask the same of their own types.
std::string XY(TSModul* m, const std::function<std::string(TXYViewParams&)>& f) {
    return f(*ParamsOfPanel<TXYViewParams>(m, 2));
}
std::string Table(TSModul* m, const std::function<std::string(TArrayViewParams&)>& f) {
    return f(*ParamsOfPanel<TArrayViewParams>(m, 2));
}
std::string Wave(TSModul* m, const std::function<std::string(TWaveformViewParams&)>& f) {
    return f(*ParamsOfPanel<TWaveformViewParams>(m, 2));
}
// Puts the whole grid into one string, so a command that disturbs a neighbouring value fails as
// well. "0 0.25 1,2,4,8" means disabled, step 0.25, and levels 0 to 3 holding 1, 2, 4 and 8.
std::string Grid(const TGridParams& g) {
    return std::to_string(g.IsEnabled()) + " " + Str(g.GetStep()) + " " + std::to_string(g.GetLevel(0)) +
           "," + std::to_string(g.GetLevel(1)) + "," + std::to_string(g.GetLevel(2)) + "," +
           std::to_string(g.GetLevel(3));
}

// Named functions for the modules that many rows use; the table of notifications further down
// shares them.
TSModul* XYModule(Fixture& f) {
    return f.xy;
}
TSModul* TableModule(Fixture& f) {
    return f.table;
}
TSModul* DeckModule(Fixture& f) {
    return f.deck;
}

// Built on the first call and kept for the rest of the run. Nothing in it refers to a fixture, so
// each row can be applied to a fresh one.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"object type", XYModule, [](TSModul* m) { return std::make_unique<SetXYObjectTypeCmd>(m, 9); },
         [](TSModul* m) { return XY(m, [](TXYViewParams& p) { return std::to_string(p.GetObjectType()); }); },
         "2", "9", "Set XY Object Type"},
        {"object type 12 is 0", XYModule,
         [](TSModul* m) { return std::make_unique<SetXYObjectTypeCmd>(m, 12); },
         [](TSModul* m) { return XY(m, [](TXYViewParams& p) { return std::to_string(p.GetObjectType()); }); },
         "2", "0", "Set XY Object Type"},
        {"cursor type 4: arms of 20", XYModule,
         [](TSModul* m) { return std::make_unique<SetXYCursorTypeCmd>(m, 4); },
         [](TSModul* m) {
             // Type and both arms are read together because choosing type 4 changes all three: "3
             // 10x10" becomes "4 20x20", and Undo has to bring back the arms along with the type.
             return XY(m, [](TXYViewParams& p) {
                 return std::to_string(p.GetCursorType()) + " " + std::to_string(p.GetCursorArmX()) + "x" +
                        std::to_string(p.GetCursorArmY());
             });
         },
         "3 10x10", "4 20x20", "Set XY Cursor Type"},
        {"cursor type 0: arms kept", XYModule,
         [](TSModul* m) { return std::make_unique<SetXYCursorTypeCmd>(m, 0); },
         [](TSModul* m) {
             // Type 0 brings no arm length of its own, so the 10 found with type 3 has to survive
             // the change.
             return XY(m, [](TXYViewParams& p) {
                 return std::to_string(p.GetCursorType()) + " " + std::to_string(p.GetCursorArmX());
             });
         },
         "3 10", "0 10", "Set XY Cursor Type"},
        {"fade 100: background alpha 0", XYModule,
         [](TSModul* m) { return std::make_unique<SetXYFadeTimeCmd>(m, 100); },
         [](TSModul* m) {
             // The shift by 24 leaves the top byte of the colour, its alpha. A fade of 100 takes
             // it from 255 to 0, so Undo must restore the colour as well as the fade.
             return XY(m, [](TXYViewParams& p) {
                 return std::to_string(p.GetFade()) + " " + std::to_string(p.GetBackgroundColour() >> 24);
             });
         },
         "0 255", "100 0", "Set XY Fade Time"},
        {"fade 250 is 100", XYModule, [](TSModul* m) { return std::make_unique<SetXYFadeTimeCmd>(m, 250); },
         [](TSModul* m) {
             // A fade of 250 is limited to 100 and must have the same effect on the alpha as
             // asking for 100 directly.
             return XY(m, [](TXYViewParams& p) {
                 return std::to_string(p.GetFade()) + " " + std::to_string(p.GetBackgroundColour() >> 24);
             });
         },
         "0 255", "100 0", "Set XY Fade Time"},
        {"XY incremental", XYModule, [](TSModul* m) { return std::make_unique<XYIncrementalCmd>(m, true); },
         [](TSModul* m) {
             return XY(m, [](TXYViewParams& p) { return std::to_string(p.GetIncremental()); });
         },
         "0", "1", "Set Incremental Mode"},
        {"Y label leaves the X label", XYModule,
         [](TSModul* m) { return std::make_unique<XYLabelCmd>(m, TStr("Depth"), false); },
         [](TSModul* m) {
             // Both labels are read so that a write to the wrong axis shows. The first is turned
             // into a std::string because two plain character pointers cannot be joined with +.
             return XY(m, [](TXYViewParams& p) {
                 return std::string(p.GetXLabel().GetText()) + "|" + p.GetYLabel().GetText();
             });
         },
         "X|Y", "X|Depth", "Set XY Label"},
        {"X label", XYModule, [](TSModul* m) { return std::make_unique<XYLabelCmd>(m, TStr("Rate"), true); },
         [](TSModul* m) {
             // The flag is true here and selects the X axis, so the left half changes and "Y"
             // stays.
             return XY(m, [](TXYViewParams& p) {
                 return std::string(p.GetXLabel().GetText()) + "|" + p.GetYLabel().GetText();
             });
         },
         "X|Y", "Rate|Y", "Set XY Label"},
        {"picture incremental", [](Fixture& f) { return f.picture; },
         [](TSModul* m) { return std::make_unique<PictureIncrementalCmd>(m, true); },
         [](TSModul* m) {
             return std::to_string(ParamsOfPanel<TBitmapCtrlViewParams>(m, 2)->IsIncremental());
         },
         "0", "1", "Set Incremental Mode"},
        {"table horizontal scroll bar off", TableModule,
         [](TSModul* m) { return std::make_unique<HScrollVisibleCmd>(m, false); },
         [](TSModul* m) {
             return Table(m, [](TArrayViewParams& p) { return std::to_string(p.GetHScrollVisible()); });
         },
         "1", "0", "Table Horizontal Scrollbar off"},
        {"table vertical scroll bar on (already)", TableModule,
         [](TSModul* m) { return std::make_unique<VScrollVisibleCmd>(m, true); },
         [](TSModul* m) {
             // The bar is already visible, so the value stays "1". The command must still enter
             // the history under its name and be announced once, as the shared test checks for
             // each row.
             return Table(m, [](TArrayViewParams& p) { return std::to_string(p.GetVScrollVisible()); });
         },
         "1", "1", "Table Vertical Scrollbar on"},
        {"tape deck scroll bar off", DeckModule,
         [](TSModul* m) { return std::make_unique<TapeHScrollVisibleCmd>(m, false); },
         [](TSModul* m) {
             return Wave(m, [](TWaveformViewParams& p) { return std::to_string(p.GetHScrollVisible()); });
         },
         "1", "0", "Tapedeck Scrollbar off"},
        {"graph mode 2D colour keeps the line style", TableModule,
         [](TSModul* m) { return std::make_unique<ArrayGraphCmd>(m, 3); },
         [](TSModul* m) {
             // The style being left becomes the previous one: from "1 4", choosing 3 gives "3 1".
             // Undo must restore both numbers, since the 4 cannot be worked out from the new
             // state.
             return Table(m, [](TArrayViewParams& p) {
                 return std::to_string(p.GetDisplayStyle()) + " " +
                        std::to_string(p.GetPreviousDisplayStyle());
             });
         },
         "1 4", "3 1", "Table Graph Mode"},
        {"graph mode 7 is 0", TableModule, [](TSModul* m) { return std::make_unique<ArrayGraphCmd>(m, 7); },
         [](TSModul* m) {
             // An unknown mode falls back to 0 instead of being limited to the highest one, as
             // with object type 12 above.
             return Table(m, [](TArrayViewParams& p) { return std::to_string(p.GetDisplayStyle()); });
         },
         "1", "0", "Table Graph Mode"},
        {"X grid on", TableModule,
         [](TSModul* m) { return std::make_unique<EnableGridCmd>(m, DisplayGrid::X, 1); },
         [](TSModul* m) { return Table(m, [](TArrayViewParams& p) { return Grid(p.GetXGrid()); }); },
         "0 1 1,10,100,1000", "1 1 1,10,100,1000", "X Grid On/Off"},
        {"Y grid on", TableModule,
         [](TSModul* m) { return std::make_unique<EnableGridCmd>(m, DisplayGrid::Y, 1); },
         [](TSModul* m) { return Table(m, [](TArrayViewParams& p) { return Grid(p.GetRowGrid()); }); },
         "0 1 1,2,4,8", "1 1 1,2,4,8", "Y Grid On/Off"},
        {"value grid on, in a tape deck", DeckModule,
         [](TSModul* m) { return std::make_unique<EnableGridCmd>(m, DisplayGrid::Value, 7); },
         [](TSModul* m) {
             // The enable argument is 7 but reads back as 1: nonzero values are stored as a plain
             // on.
             return Wave(m, [](TWaveformViewParams& p) { return Grid(p.GetValueAxisGrid()); });
         },
         "0 1 1,2,4,8", "1 1 1,2,4,8", "Value Grid On/Off"},
        {"grid step", TableModule,
         [](TSModul* m) { return std::make_unique<SetGridBasisCmd>(m, DisplayGrid::Value, 0.25f); },
         [](TSModul* m) { return Table(m, [](TArrayViewParams& p) { return Grid(p.GetValueAxisGrid()); }); },
         "0 1 1,2,4,8", "0 0.25 1,2,4,8", "Grid Step"},
        {"negative grid step is 0", TableModule,
         [](TSModul* m) { return std::make_unique<SetGridBasisCmd>(m, DisplayGrid::X, -2.0f); },
         [](TSModul* m) { return Table(m, [](TArrayViewParams& p) { return Grid(p.GetXGrid()); }); },
         "0 1 1,10,100,1000", "0 0 1,10,100,1000", "Grid Step"},
        {"grid size of level 2", TableModule,
         [](TSModul* m) { return std::make_unique<SetGridCmd>(m, DisplayGrid::Y, 5, 2); },
         [](TSModul* m) { return Table(m, [](TArrayViewParams& p) { return Grid(p.GetRowGrid()); }); },
         "0 1 1,2,4,8", "0 1 1,2,5,8", "Grid Size"},
        {"negative grid size is 0", TableModule,
         [](TSModul* m) { return std::make_unique<SetGridCmd>(m, DisplayGrid::X, -3, 2); },
         [](TSModul* m) { return Table(m, [](TArrayViewParams& p) { return Grid(p.GetXGrid()); }); },
         "0 1 1,10,100,1000", "0 1 1,10,0,1000", "Grid Size"},
        {"grid size of a level beyond the four", TableModule,
         [](TSModul* m) { return std::make_unique<SetGridCmd>(m, DisplayGrid::X, 3, 4); },
         [](TSModul* m) { return Table(m, [](TArrayViewParams& p) { return Grid(p.GetXGrid()); }); },
         "0 1 1,10,100,1000", "0 1 1,10,100,1000", "Grid Size"},
        {"X align 1.5 is 1", TableModule, [](TSModul* m) { return std::make_unique<XAlignCmd>(m, 1.5f); },
         [](TSModul* m) {
             // Alignment is limited at the top to 1, so 1.5 reads back as "1".
             return Table(m, [](TArrayViewParams& p) { return Str(p.GetXZoom().GetAlign()); });
         },
         "0.5", "1", "Table X Align"},
        {"row align 0", TableModule, [](TSModul* m) { return std::make_unique<YAlignCmd>(m, 0.0f); },
         [](TSModul* m) {
             return Table(m, [](TArrayViewParams& p) { return Str(p.GetRowZoom().GetAlign()); });
         },
         "0.5", "0", "Table > Align"},
        {"tape deck X align", DeckModule, [](TSModul* m) { return std::make_unique<XAlignCmd>(m, 0.25f); },
         [](TSModul* m) {
             // The same command serves the tape deck, and its name in the history still says
             // "Table".
             return Wave(m, [](TWaveformViewParams& p) { return Str(p.GetXZoom().GetAlign()); });
         },
         "0.5", "0.25", "Table X Align"},
    };
    return cases;
}

TEST(ViewParamsCommands, EachCommandDoesUndoesAndRedoesItsChangeSeenThroughBothPanels) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        // A new fixture for each row, so no earlier edit or history entry can change the value
        // expected before.
        Fixture f;
        TSModul* module = c.module(f);
        // If both panels had one and the same record, reading through panel 2 would prove nothing
        // about sharing. ASSERT leaves the test at once, as the later checks would be meaningless.
        ASSERT_NE(module->mpCtrlData->GetData(1), module->mpCtrlData->GetData(2));
        EXPECT_EQ(c.read(module), c.before);
        // Clears what building and renaming the modules may have reported, so the count below
        // covers this command alone.
        f.listener.Reset();
        f.undo().Execute(c.make(module));
        EXPECT_EQ(f.undo().GetUndoName(), c.name);
        // Checked before Undo and Redo run, so it counts the notices of Do and nothing else.
        // Exactly one is expected, even where the value did not change.
        EXPECT_EQ(f.listener.properties, 1);
        EXPECT_EQ(c.read(module), c.after);
        f.undo().Undo();
        EXPECT_EQ(c.read(module), c.before);
        f.undo().Redo();
        EXPECT_EQ(c.read(module), c.after);
    }
}

TEST(ViewParamsCommands, UndoPutsBackWhatTheCommandFoundNotTheOpposite) {
    // A scroll bar hidden twice: undoing the second hide leaves it hidden.
    Fixture f;
    // Taken once from panel 1 and used throughout, so the commands must change this object in
    // place rather than replace it.
    TArrayViewParams* table = ParamsOfPanel<TArrayViewParams>(f.table, 1);
    f.undo().Execute(std::make_unique<HScrollVisibleCmd>(f.table, false));
    // This hide finds the bar already at 0, so 0 is what its Undo has to restore; a command that
    // merely inverted its argument would give 1.
    f.undo().Execute(std::make_unique<HScrollVisibleCmd>(f.table, false));
    f.undo().Undo();
    EXPECT_EQ(table->GetHScrollVisible(), 0);
    // Now the first hide is undone. It had found 1, and the bar is visible again.
    f.undo().Undo();
    EXPECT_EQ(table->GetHScrollVisible(), 1);

    // A grid enabled twice, undone once, stays enabled; the rows' grid is not the value grid.
    f.undo().Execute(std::make_unique<EnableGridCmd>(f.table, DisplayGrid::Y, 1));
    f.undo().Execute(std::make_unique<EnableGridCmd>(f.table, DisplayGrid::Y, 1));
    f.undo().Undo();
    EXPECT_EQ(table->GetRowGrid().IsEnabled(), 1);
    // The rows' grid was switched on, and the value grid must not have followed it.
    EXPECT_EQ(table->GetValueAxisGrid().IsEnabled(), 0);

    // A cursor type without preset arms after one with them: undo brings the arms of 3 back.
    TXYViewParams* xy = ParamsOfPanel<TXYViewParams>(f.xy, 1);
    // Type 2 sets arms of 3. Type 5 then brings its own arms, and type 6 keeps those it finds, so
    // each step needs its own memory of the arms.
    f.undo().Execute(std::make_unique<SetXYCursorTypeCmd>(f.xy, 2));
    f.undo().Execute(std::make_unique<SetXYCursorTypeCmd>(f.xy, 5));
    f.undo().Execute(std::make_unique<SetXYCursorTypeCmd>(f.xy, 6));
    f.undo().Undo();
    // The first Undo goes from 6 to 5, this one from 5 to 2. The arms must be 3 again, not those
    // that came with type 5.
    f.undo().Undo();
    EXPECT_EQ(xy->GetCursorType(), 2);
    EXPECT_EQ(xy->GetCursorArmX(), 3);
    EXPECT_EQ(xy->GetCursorArmY(), 3);

    // Crossing into the 2D styles and back by undo: the previous style is as it was.
    f.undo().Execute(std::make_unique<ArrayGraphCmd>(f.table, 4));
    EXPECT_EQ(table->GetPreviousDisplayStyle(), 1);
    f.undo().Undo();
    EXPECT_EQ(table->GetDisplayStyle(), 1);
    // The 4 is the value of a new table. Undo has to put it back and not leave the 1 that Do
    // stored.
    EXPECT_EQ(table->GetPreviousDisplayStyle(), 4);
}

// A label set twice and the second step undone: the first label is back, not the empty one the
// command would have seen when it was made.
TEST(ViewParamsCommands, AnAxisLabelUndoesToTheLabelCurrentWhenItWasDone) {
    Fixture f;
    TXYViewParams* xy = ParamsOfPanel<TXYViewParams>(f.xy, 1);
    // Constructed while the Y label is still "Y" but executed after "First" is set. A command that
    // remembered the old label in its constructor would undo to "Y".
    auto second = std::make_unique<XYLabelCmd>(f.xy, TStr("Second"), false);
    f.undo().Execute(std::make_unique<XYLabelCmd>(f.xy, TStr("First"), false));
    f.undo().Execute(std::move(second));
    EXPECT_STREQ(xy->GetYLabel().GetText(), "Second");
    f.undo().Undo();
    EXPECT_STREQ(xy->GetYLabel().GetText(), "First");
    // Redo must apply "Second" again, although Undo has just read and written the label.
    f.undo().Redo();
    EXPECT_STREQ(xy->GetYLabel().GetText(), "Second");
}

TEST(ViewParamsCommands, TheViewsOfBothPanelsHearOfAChange) {
    struct Heard {
        const char* what;
        std::function<TSModul*(Fixture&)> module;
        std::function<std::unique_ptr<BaseCommand>(TSModul*)> make;
        const char* code; // the notification both views get, "" for none
    };
    // An empty code is a real expectation: the views must hear nothing, either because the value
    // was already set or, for the XY incremental mode, even though it changes.
    const Heard cases[] = {
        {"scroll bar", TableModule, [](TSModul* m) { return std::make_unique<VScrollVisibleCmd>(m, false); },
         "80000000"},
        {"scroll bar unchanged", TableModule,
         [](TSModul* m) { return std::make_unique<VScrollVisibleCmd>(m, true); }, ""},
        {"picture incremental", [](Fixture& f) { return f.picture; },
         [](TSModul* m) { return std::make_unique<PictureIncrementalCmd>(m, true); }, "80000000"},
        {"picture incremental unchanged", [](Fixture& f) { return f.picture; },
         [](TSModul* m) { return std::make_unique<PictureIncrementalCmd>(m, false); }, ""},
        {"XY incremental", XYModule, [](TSModul* m) { return std::make_unique<XYIncrementalCmd>(m, true); },
         ""},
        {"fade", XYModule, [](TSModul* m) { return std::make_unique<SetXYFadeTimeCmd>(m, 40); }, "10"},
        {"grid", DeckModule,
         [](TSModul* m) { return std::make_unique<SetGridBasisCmd>(m, DisplayGrid::X, 2.0f); }, "16"},
        {"graph mode", TableModule, [](TSModul* m) { return std::make_unique<ArrayGraphCmd>(m, 5); }, "16"},
        {"alignment", TableModule, [](TSModul* m) { return std::make_unique<XAlignCmd>(m, 0.0f); }, "16"},
    };
    for (const Heard& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        fakeviews::FakeCtrlViews views;
        // The container names become part of the recorded calls, which tells the two panels' views
        // apart.
        fakeviews::Container a{"A"}, b{"B"};
        TSModul* module = c.module(f);
        // Both views must exist before the command runs, or there would be nobody to notify. Each
        // panel's record makes its own.
        module->mpCtrlData->GetData(1)->CreateViewIn(fakeviews::AsContainer(a), 1);
        module->mpCtrlData->GetData(2)->CreateViewIn(fakeviews::AsContainer(b), 2);
        // Discards the calls recorded while the views were created, so that the comparison below
        // sees those of the command alone.
        views.Take();
        f.undo().Execute(c.make(module));
        const std::string name(module->mName.GetText());
        // Traced for the fade: "notify XY.A 10", then "notify XY.B 10". The whole list is
        // compared, so an extra call, a missing one or panel B coming first fails.
        const Calls expected = std::string(c.code).empty() ? Calls{}
                                                           : Calls{"notify " + name + ".A " + c.code,
                                                                   "notify " + name + ".B " + c.code};
        EXPECT_EQ(views.Take(), expected);
    }
}

TEST(ViewParamsCommands, AGridChangeMarksTheDisplaySettingsAndEveryGridForRebuilding) {
    Fixture f;
    TArrayViewParams* table = ParamsOfPanel<TArrayViewParams>(f.table, 1);
    // The steps run in order on one fixture and depend on it: the second undoes what the first
    // did. Undo is included because it changes a grid just as Do does.
    const std::function<void()> steps[] = {
        [&] { f.undo().Execute(std::make_unique<EnableGridCmd>(f.table, DisplayGrid::Y, 1)); },
        [&] { f.undo().Undo(); },
        [&] { f.undo().Execute(std::make_unique<SetGridCmd>(f.table, DisplayGrid::X, 7, 0)); },
        [&] { f.undo().Execute(std::make_unique<SetGridBasisCmd>(f.table, DisplayGrid::Value, 3.0f)); },
    };
    for (const auto& step : steps) {
        // Cleared before each step, since a mark left by the step before would hide one that fails
        // to set it.
        f.table->mViewParamsChanged = 0;
        for (TGridParams* grid : {&table->GetXGrid(), &table->GetRowGrid(), &table->GetValueAxisGrid()})
            grid->SetChanged(0);
        step();
        EXPECT_EQ(f.table->mViewParamsChanged, 1);
        // Each step touches a single grid, yet all three must be marked.
        EXPECT_EQ(table->GetXGrid().IsChanged(), 1);
        EXPECT_EQ(table->GetRowGrid().IsChanged(), 1);
        EXPECT_EQ(table->GetValueAxisGrid().IsChanged(), 1);
    }
}

TEST(ViewParamsCommands, AModuleWithoutTheRecordIsLeftAsItIs) {
    // Table commands on an XY field, XY commands on a table, the rows' grid of a tape deck.
    Fixture f;
    // Compared with its own earlier value rather than with 0, because creating the deck may
    // already have marked it.
    const int32_t stylesBefore = f.deck->mViewParamsChanged;
    std::vector<std::unique_ptr<BaseCommand>> commands;
    commands.push_back(std::make_unique<ArrayGraphCmd>(f.xy, 3));
    commands.push_back(std::make_unique<HScrollVisibleCmd>(f.xy, false));
    commands.push_back(std::make_unique<XAlignCmd>(f.xy, 0.0f));
    // The deck's record is a TWaveformViewParams and not the TArrayViewParams that holds the row
    // zoom, so there is nothing to align. The grid command below misses its target for the same
    // reason.
    commands.push_back(std::make_unique<YAlignCmd>(f.deck, 0.0f));
    commands.push_back(std::make_unique<EnableGridCmd>(f.deck, DisplayGrid::Y, 1));
    commands.push_back(std::make_unique<SetXYObjectTypeCmd>(f.table, 4));
    commands.push_back(std::make_unique<XYIncrementalCmd>(f.deck, true));
    commands.push_back(std::make_unique<PictureIncrementalCmd>(f.xy, true));
    for (auto& command : commands) {
        // The name is read before the command is moved into the history; afterwards this pointer
        // is null.
        SCOPED_TRACE(command->GetName());
        f.undo().Execute(std::move(command));
        // Undo and Redo are run too, as they must cope with a record that Do did not find. The
        // loop holds no expectations: getting through it without a crash or an exception is the
        // check.
        f.undo().Undo();
        f.undo().Redo();
    }
    EXPECT_EQ(f.deck->mViewParamsChanged, stylesBefore);
    // The XAlignCmd above was aimed at the XY field and the YAlignCmd at rows the deck lacks, so
    // the deck's X alignment must still be its initial 0.5. That value is exact in binary, so
    // plain equality is enough.
    EXPECT_EQ(ParamsOfPanel<TWaveformViewParams>(f.deck, 1)->GetXZoom().GetAlign(), 0.5f);
}

} // namespace viewparamscommands_test
