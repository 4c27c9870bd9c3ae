// The entry lists of the List, Receive and Multi Text holders: their operations as tables of cases
// on holders made by their modules.
#include "CtrlData.h"

#include "ModTestSupport_test.h"
#include "ModuleCommands.h"
#include "TInstr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace modtest;

namespace {

// Hands the module to ReleaseDetachedModule when the pointer goes, since the tests own what
// CreateModule returns and must not end it with a plain delete.
struct ListModuleDeleter {
    void operator()(TSModul* module) const { ReleaseDetachedModule(module); }
};
using ListModulePtr = std::unique_ptr<TSModul, ListModuleDeleter>;

// Each test gets a fresh Tree. Modules from Make are locals of the test body, so they are released
// before tree_ is destroyed.
class EntryListTest : public ::testing::Test {
protected:
    ListModulePtr Make(int type) { return ListModulePtr(tree_.top->CreateModule(type)); }

    Tree tree_;
};

std::string LabelText(const TStr& text) {
    return text.GetText();
}

// --- List ---------------------------------------------------------------------------------------

std::vector<std::string> ListLabels(const ListCtrlData& list) {
    // Values are multiplied by 4 and cut to an integer, so quarter steps compare as exact text:
    // 1.0 gives "4" and 0.25 gives "1". A test value that is not a multiple of 0.25 would lose its
    // remainder here.
    std::vector<std::string> labels;
    for (const auto& entry : list.mEntries)
        labels.push_back(LabelText(entry.label) + "=" + std::to_string(static_cast<int>(entry.value * 4)));
    return labels;
}

// Runs each change on a new, empty holder and compares the whole list afterwards, so a case also
// notices entries it should have left alone. The expected texts show that a new entry is numbered
// from its index: index i gets the label "Entry i+1" and the value i+1.
TEST_F(EntryListTest, ListOperations) {
    struct Case {
        const char* what;
        std::function<void(ListCtrlData&)> change;
        std::vector<std::string> expected; // label=value x 4
    };
    const Case cases[] = {
        {"three numbered", [](ListCtrlData& l) { l.SetCount(3); }, {"Entry 1=4", "Entry 2=8", "Entry 3=12"}},
        {"insert in front keeps the others",
         [](ListCtrlData& l) {
             l.SetCount(3);
             // The new entry at index 0 becomes "Entry 1" with value 1, while the old ones keep
             // their labels and values. Nothing is renumbered, so "Entry 1" appears twice.
             l.InsertEntry(0);
         },
         {"Entry 1=4", "Entry 1=4", "Entry 2=8", "Entry 3=12"}},
        {"insert at the count appends",
         [](ListCtrlData& l) {
             l.SetCount(2);
             l.InsertEntry(2);
         },
         {"Entry 1=4", "Entry 2=8", "Entry 3=12"}},
        {"insert beyond the count or before 0 does nothing",
         [](ListCtrlData& l) {
             l.SetCount(1);
             // With one entry the last valid place to insert is 1, the count itself; 2 would leave
             // a gap and is ignored.
             l.InsertEntry(2);
             l.InsertEntry(-1);
         },
         {"Entry 1=4"}},
        {"remove keeps the order",
         [](ListCtrlData& l) {
             l.SetCount(3);
             l.RemoveEntry(1);
             // Two entries are left at this point, so 5 and -1 are both out of range and must
             // change nothing.
             l.RemoveEntry(5);
             l.RemoveEntry(-1);
         },
         {"Entry 1=4", "Entry 3=12"}},
        {"shrinking removes from the end, growing numbers on",
         [](ListCtrlData& l) {
             l.SetCount(4);
             l.SetLabel(0, "Low");
             // Drops the third and fourth entries. Growing to 3 afterwards makes a new "Entry 3"
             // with value 3, and the label "Low" set earlier survives both steps.
             l.SetCount(2);
             l.SetCount(3);
         },
         {"Low=4", "Entry 2=8", "Entry 3=12"}},
        {"a negative count empties",
         [](ListCtrlData& l) {
             l.SetCount(2);
             l.SetCount(-1);
         },
         {}},
        {"labels and values in range only",
         [](ListCtrlData& l) {
             l.SetCount(2);
             l.SetValue(1, 0.25f);
             // Index 2 equals the count, so the value is dropped rather than the list extended.
             l.SetValue(2, 9.0f);
             l.SetLabel(-1, "x");
             l.SetLabel(1, "Half");
         },
         {"Entry 1=4", "Half=1"}},
    };
    // Declared outside the loop so that it outlives every holder made from it.
    ListModulePtr module = Make(MT_List);
    for (const Case& c : cases) {
        std::unique_ptr<ICtrlData> holder(CreateCtrlData(module.get()));
        // The cast is unchecked: it holds only because a module of type MT_List gets a
        // ListCtrlData. The same pairing of type and class is needed in the other tests.
        auto& list = static_cast<ListCtrlData&>(*holder);
        c.change(list);
        EXPECT_EQ(ListLabels(list), c.expected) << c.what;
    }
}

// Works on the holder the module already carries instead of a new one. Reading outside the list
// must give an empty label and 0, so callers can ask without checking the index first.
TEST_F(EntryListTest, ListAnswersOutOfRangeWithTheEmptyEntry) {
    ListModulePtr module = Make(MT_List);
    auto& list = static_cast<ListCtrlData&>(*module->mpCtrlData);
    list.SetCount(2);
    // A negative value must come back unchanged. Both 1.0 and -3.5 are exact in a float, so
    // comparing with EXPECT_EQ is sound.
    list.SetValue(1, -3.5f);
    struct Case {
        int32_t i;
        const char* label;
        float value;
    };
    const Case cases[] = {{0, "Entry 1", 1.0f}, {1, "Entry 2", -3.5f}, {2, "", 0.0f}, {-1, "", 0.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(LabelText(list.GetEntry(c.i).label), c.label) << c.i;
        EXPECT_EQ(list.GetValue(c.i), c.value) << c.i;
    }
}

// --- Multi Text ---------------------------------------------------------------------------------

TEST_F(EntryListTest, MultiTextOperations) {
    struct Case {
        const char* what;
        std::function<void(TextCtrlData&)> change;
        std::vector<std::string> expected;
    };
    // AppendEntry answers the index of the entry it made, which SetEntry then fills. The cases
    // capture this lambda by reference, so it has to be declared before them and live as long.
    auto three = [](TextCtrlData& t) {
        for (const char* s : {"a", "b", "c"})
            t.SetEntry(t.AppendEntry(), s);
    };
    // The comma operator runs its parts from left to right, so the three texts are in place before
    // the operation under test. An inserted entry starts as an empty text.
    const Case cases[] = {
        {"insert before 1", [&](TextCtrlData& t) { three(t), t.InsertEntry(1); }, {"a", "", "b", "c"}},
        {"insert at the count appends",
         [&](TextCtrlData& t) { three(t), t.InsertEntry(3); },
         {"a", "b", "c", ""}},
        {"insert beyond or before 0 does nothing",
         [&](TextCtrlData& t) { three(t), t.InsertEntry(4), t.InsertEntry(-1); },
         {"a", "b", "c"}},
        {"set in range only",
         [&](TextCtrlData& t) { three(t), t.SetEntry(2, "z"), t.SetEntry(3, "y"); },
         {"a", "b", "z"}},
        {"remove keeps the order", [&](TextCtrlData& t) { three(t), t.RemoveEntry(0); }, {"b", "c"}},
        {"remove out of range does nothing",
         [&](TextCtrlData& t) { three(t), t.RemoveEntry(3), t.RemoveEntry(-1); },
         {"a", "b", "c"}},
        {"clear", [&](TextCtrlData& t) { three(t), t.Clear(); }, {}},
    };
    ListModulePtr module = Make(MT_MultiText);
    for (const Case& c : cases) {
        std::unique_ptr<ICtrlData> holder(CreateCtrlData(module.get()));
        auto& texts = static_cast<TextCtrlData&>(*holder);
        c.change(texts);
        std::vector<std::string> got;
        for (int32_t i = 0; i < static_cast<int32_t>(texts.mTexts.size()); ++i)
            got.push_back(LabelText(texts.GetEntry(i)));
        EXPECT_EQ(got, c.expected) << c.what;
        // got.size() is the first index past the end. After "clear" that is 0, so this also covers
        // reading from an empty list.
        EXPECT_EQ(LabelText(texts.GetEntry(static_cast<int32_t>(got.size()))), "") << c.what;
        EXPECT_EQ(LabelText(texts.GetEntry(-1)), "") << c.what;
    }
}

// --- Receive ------------------------------------------------------------------------------------

// "label:state:usable" per entry.
std::vector<std::string> ReceiveEntries(const ReceiveTerminalCtrlData& list) {
    // Reads each entry through the three getters, so they are tested along with the operations.
    std::vector<std::string> out;
    for (int32_t i = 0; i < static_cast<int32_t>(list.mEntries.size()); ++i)
        out.push_back(LabelText(list.GetLabel(i)) + ":" + std::to_string(list.GetState(i)) + ":" +
                      std::to_string(list.GetUse(i)));
    return out;
}

// B is off and stands in the middle, which makes list index and shown index differ: C is entry 2
// but shown entry 1. Appended entries start out usable.
void FillReceiveABC(ReceiveTerminalCtrlData& list) {
    list.AppendEntry(1, "A");
    list.AppendEntry(0, "B");
    list.AppendEntry(1, "C");
}

TEST_F(EntryListTest, ReceiveListOperations) {
    struct Case {
        const char* what;
        std::function<void(ReceiveTerminalCtrlData&)> change;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a present label is not added again",
         [](ReceiveTerminalCtrlData& l) {
             // Both ways of adding refuse a label already in the list. The refused call does not
             // touch the existing entry either: A stays on although 0 was passed, and C is not
             // moved to the front.
             FillReceiveABC(l), l.AppendEntry(0, "A"), l.InsertEntry(0, 0, "C");
         },
         {"A:1:1", "B:0:1", "C:1:1"}},
        {"insert before 1 and at the count",
         [](ReceiveTerminalCtrlData& l) {
             // Inserting D raises the count to 4, so index 4 is then the end and E is appended. In
             // the next case the same index is beyond the count of 3 and is ignored.
             FillReceiveABC(l), l.InsertEntry(1, 1, "D"), l.InsertEntry(4, 0, "E");
         },
         {"A:1:1", "D:1:1", "B:0:1", "C:1:1", "E:0:1"}},
        {"insert beyond the count or before 0 does nothing",
         [](ReceiveTerminalCtrlData& l) {
             FillReceiveABC(l), l.InsertEntry(4, 1, "D"), l.InsertEntry(-1, 1, "E");
         },
         {"A:1:1", "B:0:1", "C:1:1"}},
        {"remove by index and by label keeps the order",
         [](ReceiveTerminalCtrlData& l) {
             FillReceiveABC(l), l.RemoveAt(0), l.RemoveLabel("C"), l.RemoveLabel("X"), l.RemoveAt(7);
         },
         {"B:0:1"}},
        {"an unknown label removes nothing (not the first entry)",
         [](ReceiveTerminalCtrlData& l) { FillReceiveABC(l), l.RemoveLabel("Z"); },
         {"A:1:1", "B:0:1", "C:1:1"}},
        {"swap exchanges whole entries",
         [](ReceiveTerminalCtrlData& l) {
             // A is made unusable first so that the swap can be seen to carry the use flag along
             // with label and state. The second swap names index 3, past the end, and must leave
             // both entries alone.
             FillReceiveABC(l), l.SetUse(0, 0), l.SwapEntries(0, 2), l.SwapEntries(0, 3);
         },
         {"C:1:1", "B:0:1", "A:1:0"}},
        {"labels and use in range only",
         [](ReceiveTerminalCtrlData& l) {
             // A new label leaves the state and use of the entry as they were: B stays off as
             // "Bus".
             FillReceiveABC(l), l.SetLabel(1, "Bus"), l.SetLabel(3, "x"), l.SetUse(5, 0);
         },
         {"A:1:1", "Bus:0:1", "C:1:1"}},
    };
    ListModulePtr module = Make(MT_Receive);
    for (const Case& c : cases) {
        std::unique_ptr<ICtrlData> holder(CreateCtrlData(module.get()));
        auto& list = static_cast<ReceiveTerminalCtrlData&>(*holder);
        c.change(list);
        EXPECT_EQ(ReceiveEntries(list), c.expected) << c.what;
    }
}

// Shown entries are those switched on and usable: they are the switch's positions.
TEST_F(EntryListTest, ReceiveShownEntries) {
    ListModulePtr module = Make(MT_Receive);
    auto& list = static_cast<ReceiveTerminalCtrlData&>(*module->mpCtrlData);
    FillReceiveABC(list);
    list.AppendEntry(1, "D");
    list.AppendEntry(1, "E");
    list.SetUse(3, 0); // D on but not usable
    const ReceiveTerminalCtrlData::Counts counts = list.CountUsed();
    EXPECT_EQ(counts.shown, 3);
    EXPECT_EQ(counts.total, 5);
    // ShownLabel counts only shown entries, so B and D are skipped and E, entry 4, is found at 2.
    // Positions from 3 on give an empty label.
    const char* shown[] = {"A", "C", "E", "", ""};
    for (int32_t k = 0; k < 5; ++k)
        EXPECT_EQ(LabelText(list.ShownLabel(k)), shown[k]) << k;
    EXPECT_EQ(LabelText(list.ShownLabel(-1)), "");
    // The reverse direction, from list index to shown index: -1 for B (off), D (not usable) and 5
    // (past the end).
    const int32_t positions[] = {0, -1, 1, -1, 2, -1};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(list.ShownPosition(i), positions[i]) << i;
    // An unknown label gives 0, the same answer as for the first entry, so 0 alone does not prove
    // that the label was found.
    const std::pair<const char*, int32_t> indices[] = {{"A", 0}, {"C", 2}, {"E", 4}, {"Q", 0}};
    for (const auto& [label, index] : indices)
        EXPECT_EQ(list.IndexOf(label), index) << label;
    EXPECT_EQ(list.GetState(9), 0);
}

// Switching entries on and off: the shown position taken or left, and the corrected selection keeps
// the same Send (or none when the selected one goes).
TEST_F(EntryListTest, ReceiveSwitchingKeepsTheSelectedSend) {
    struct Case {
        const char* what;
        int32_t selected; // shown index of the selected entry, -1 none
        // Index in the whole list, unlike the selected entry above, which is counted among the
        // shown ones.
        int32_t entry;
        int32_t state;
        // What SetState answers: the place among the shown entries that was taken or left, or -1
        // when nothing changed.
        int32_t shownPosition;
        const char* after; // label selected afterwards, "" none
    };
    // Entries A(on) B(off) C(on) D(on): shown A C D.
    const Case cases[] = {
        {"off before the selection", 2, 0, 0, 0, "D"}, {"off after the selection", 0, 3, 0, 2, "A"},
        {"off the selection itself", 1, 2, 0, 1, ""},  {"on before the selection", 1, 1, 1, 1, "C"},
        {"on after the selection", 0, 1, 1, 1, "A"},   {"on with nothing selected", -1, 1, 1, 1, ""},
        {"unchanged state", 1, 0, 1, -1, "C"},         {"out of range", 1, 4, 0, -1, "C"},
    };
    ListModulePtr module = Make(MT_Receive);
    for (const Case& c : cases) {
        std::unique_ptr<ICtrlData> holder(CreateCtrlData(module.get()));
        auto& list = static_cast<ReceiveTerminalCtrlData&>(*holder);
        FillReceiveABC(list);
        list.AppendEntry(1, "D");
        // Must be counted before SetState, because the old position is measured against the old
        // number of shown entries.
        const int32_t before = list.CountUsed().shown;
        // Position p selects the shown entry before - p; 0 is "Off".
        const int32_t position = c.selected < 0 ? 0 : before - c.selected;
        const int32_t shownPosition = list.SetState(c.entry, c.state);
        EXPECT_EQ(shownPosition, c.shownPosition) << c.what;
        // Positions count from the end, so a change behind the selected entry moves its position
        // and one in front does not. With D selected among A C D the position is 3 - 2 = 1; A
        // going off leaves it at 1. With A selected it is 3, and D going off makes it 2.
        const int32_t corrected =
            ReceiveTerminalCtrlData::CorrectPosition(position, before, shownPosition, c.state != 0);
        // The corrected position counts from the new end. Once B is on there are 4 shown entries,
        // and C at position 2 is shown entry 4 - 2 = 2.
        const int32_t after = list.CountUsed().shown;
        EXPECT_EQ(corrected == 0 ? std::string() : LabelText(list.ShownLabel(after - corrected)), c.after)
            << c.what;
    }
}

// An entry naming an audio Send is not usable by an event receive; other Sends and names are.
TEST_F(EntryListTest, ReceiveUsableFollowsTheSendsSignals) {
    // These modules are added to the tree instead of made with Make, because an entry holds only a
    // name and the Send behind it has to be found there.
    TSModul* audio = tree_.Add(MT_Send);
    TSModul* events = tree_.Add(MT_Send);
    TSModul* receive = tree_.Add(MT_Receive);
    audio->mSignalKind = TSModul::kSignalAudio;
    events->mSignalKind = TSModul::kSignalEvent;
    std::unique_ptr<ICtrlData> holder(CreateCtrlData(receive));
    auto& list = static_cast<ReceiveTerminalCtrlData&>(*holder);
    list.AppendEntry(1, audio->mName);
    list.AppendEntry(1, events->mName);
    // No Send has this name. Such an entry stays usable for every kind of receive.
    list.AppendEntry(1, "Gone");
    struct Case {
        int32_t receiveKind;
        std::vector<uint8_t> usable;
    };
    // The event kind comes again at the end to show that the flags are worked out anew each time:
    // the first entry goes to 0, back to 1, and to 0 once more.
    const Case cases[] = {
        {TSModul::kSignalEvent, {0, 1, 1}},
        {TSModul::kSignalAudio, {1, 1, 1}},
        {TSModul::kSignalOpen, {1, 1, 1}},
        {TSModul::kSignalEvent, {0, 1, 1}},
    };
    for (const Case& c : cases) {
        receive->mSignalKind = c.receiveKind;
        list.RefreshUsable();
        std::vector<uint8_t> usable;
        for (int32_t i = 0; i < 3; ++i)
            usable.push_back(list.GetUse(i));
        EXPECT_EQ(usable, c.usable) << c.receiveKind;
    }
    // The last case leaves an event receive, so of three entries that are on, the one naming the
    // audio Send is not counted.
    EXPECT_EQ(list.CountUsed().shown, 2);
}

} // namespace
