#include "ViewCommands.h"

#include "EditTestSupport_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using edittest::EditStructure;

namespace {

// What the view hooks were asked, as texts: "place <module name> <kind> <x>,<y>" and so on.
std::vector<std::string> gViewCalls;

std::string Name(const TSModul& module) {
    return module.mName.GetText();
}

// The hooks are plain function pointers, so the lambdas can capture nothing and have to write to
// the file-level list. Whatever hooks were installed before are put back on destruction, which
// keeps one test's recorder out of the next.
class RecordingViews {
public:
    RecordingViews() {
        gViewCalls.clear();
        ModuleViewHooks hooks;
        hooks.place = [](TSModul& m, int kind, int panel, TPoint p, bool) {
            gViewCalls.push_back("place " + Name(m) + " " + std::to_string(kind) + "/" +
                                 std::to_string(panel) + " " + std::to_string(p.x) + "," +
                                 std::to_string(p.y));
        };
        hooks.scroll = [](TSModul&, int kind, int, TPoint d) {
            gViewCalls.push_back("scroll " + std::to_string(kind) + " " + std::to_string(d.x) + "," +
                                 std::to_string(d.y));
        };
        hooks.releaseViews = [](TSModul& m) { gViewCalls.push_back("release " + Name(m)); };
        hooks.hideViews = [](TSModul& m) { gViewCalls.push_back("hide " + Name(m)); };
        // Corner and offset differ on purpose: a result of 100,50 shows the corner alone, 90,45
        // shows the offset taken off.
        hooks.boxPosition = [](const TSModul&, TPoint& corner, TPoint& offset) {
            corner = TPoint(100, 50);
            offset = TPoint(10, 5);
            return true;
        };
        mBefore = SetModuleViewHooks(hooks);
    }
    ~RecordingViews() { SetModuleViewHooks(mBefore); }

private:
    ModuleViewHooks mBefore;
};

TEST(ViewCommands, UndoingADragPutsEveryViewBackAlsoAfterScrolling) {
    EditStructure s;
    // Declared after the structure and therefore destroyed before it, so the earlier hooks are
    // back when the structure is torn down.
    RecordingViews views;
    TSModul* a = s.Create(MT_Constant);
    TSModul* b = s.Create(MT_Fader);
    a->mName = "a";
    b->mName = "b";
    auto move = std::make_unique<ModulMoveCommand>();
    move->AddEntry(a, ModuleViewHooks::kStructureBox, 0, TPoint(10, 10));
    move->AddEntry(b, ModuleViewHooks::kControlView, 2, TPoint(20, 20));
    move->AddEntry(a, 1, 0, TPoint(5, 5)); // kind 1 moves nothing
    // Only the first entry of a module gets the target, here the structure box and not the kind 1
    // entry.
    move->SetNewPosition(a, TPoint(30, 40));
    move->SetNewPosition(b, TPoint(50, 60));
    move->AddOffset(TPoint(7, 3));
    // The redo half copies the entries, so it must be built before the move is handed to the
    // history.
    auto redo = std::make_unique<ModulMoveRedoCommand>(*move);
    // The views have moved already: the drag is recorded, not done.
    s.undo().BeginGroup("Move");
    s.undo().Record(std::move(move));
    s.undo().Record(std::move(redo));
    s.undo().EndGroup();
    EXPECT_TRUE(gViewCalls.empty());

    s.undo().Undo();
    // The offset 7,3 is negated for undo and passed on once, ahead of the placements; the kind 1
    // entry leaves no text.
    EXPECT_EQ(gViewCalls,
              (std::vector<std::string>{"scroll 2 -7,-3", "place a 2/0 10,10", "place b 0/2 20,20"}));
    gViewCalls.clear();
    s.undo().Redo();
    EXPECT_EQ(gViewCalls,
              (std::vector<std::string>{"scroll 2 7,3", "place a 2/0 30,40", "place b 0/2 50,60"}));
    gViewCalls.clear();
    s.undo().Undo();
    EXPECT_EQ(gViewCalls.size(), 3u) << "each pass scrolls again";
}

TEST(ViewCommands, ShowingAndHidingRecordTheBoxPosition) {
    EditStructure s;
    RecordingViews views;
    TSModul* a = s.Create(MT_Constant);
    a->mName = "a";
    s.undo().Execute(std::make_unique<ShowInVisibleViewsCommand>(a, true, true));
    EXPECT_EQ(gViewCalls, (std::vector<std::string>{"place a 2/0 100,50", "release a"}));
    gViewCalls.clear();
    s.undo().Undo();
    // Undo places the box at 100 - 10, 50 - 5 before hiding it.
    EXPECT_EQ(gViewCalls, (std::vector<std::string>{"place a 2/0 90,45", "hide a"}));

    // Without placing, a control shown on both panels records no panel entries.
    ShowInVisibleViewsCommand plain(a, false, true);
    plain.OnRecord();
    EXPECT_TRUE(plain.GetPanelMove(1).GetEntries().empty());
    EXPECT_TRUE(plain.GetPanelMove(2).GetEntries().empty());
    EXPECT_TRUE(plain.GetStructureMove().GetEntries().empty());
    gViewCalls.clear();
    RemoveFromVisibleViewsCommand remove(a, false, false);
    remove.Do();
    remove.Undo();
    // Removal mirrors showing: Do hides and Undo shows, with no placement because place is false.
    EXPECT_EQ(gViewCalls, (std::vector<std::string>{"hide a", "release a"}));
}

TEST(ViewCommands, AutomaticLayoutIsSwitchedAndSwitchedBack) {
    EditStructure s;
    // Starts from the opposite of what the command sets, since undo switches to the opposite state
    // instead of restoring a remembered one.
    s.ensemble.SetAutomaticLayout(true);
    s.undo().Execute(std::make_unique<AutomaticLayoutCommand>(&s.ensemble, false));
    EXPECT_FALSE(s.ensemble.GetAutomaticLayout());
    EXPECT_EQ(s.undo().GetUndoName(), "Automatic Layout");
    s.undo().Undo();
    EXPECT_TRUE(s.ensemble.GetAutomaticLayout());
    s.undo().Redo();
    EXPECT_FALSE(s.ensemble.GetAutomaticLayout());
}

} // namespace
