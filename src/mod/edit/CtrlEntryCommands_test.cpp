// The entry edits of a List and a Multi Text: each operation changes the entries as the control
// data's own operations do, undo gives back every entry (label and value) and redo repeats it; the
// one-toggle bit of a List follows its panel mask.
#include "CtrlEntryCommands.h"

#include "CtrlData.h"
#include "CtrlViewDataCommands.h"
#include "EditTestSupport_test.h"
#include "ModuleTypeId.h"
#include "TSModul.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace ctrlentrycommands_test {

// An instrument with a List of four entries and a Multi Text of three strings.
struct Fixture : edittest::EditStructure {
    // Both controls are cleared first, so the contents don't depend on what a new one starts with:
    // a=10 to d=40, from 10 * (i + 1), and three strings. They are written straight into the
    // control data, not through the commands under test.
    Fixture() {
        instrument = Create(MT_Instrument);
        list = Create(instrument, MT_List);
        texts = Create(instrument, MT_MultiText);
        ListCtrlData& entries = List();
        entries.Clear();
        const char* labels[] = {"a", "b", "c", "d"};
        for (int32_t i = 0; i < 4; ++i) {
            entries.AppendEntry(false);
            entries.SetLabel(i, TStr(labels[i]));
            entries.SetValue(i, 10.0f * static_cast<float>(i + 1));
        }
        TextCtrlData& strings = Texts();
        strings.Clear();
        const char* words[] = {"one", "two", "three"};
        // AppendEntry returns the index of the string it added, which SetEntry then fills.
        for (int32_t i = 0; i < 3; ++i)
            strings.SetEntry(strings.AppendEntry(), TStr(words[i]));
    }
    // Looked up through the module on each call. The module must hold List data, since the result
    // of the cast is dereferenced at once.
    ListCtrlData& List() { return *dynamic_cast<ListCtrlData*>(list->mpCtrlData); }
    TextCtrlData& Texts() { return *dynamic_cast<TextCtrlData*>(texts->mpCtrlData); }

    // "label=value" of every entry, comma-separated.
    std::string ListText() {
        std::string text;
        for (const ListCtrlData::Entry& e : List().mEntries) {
            char value[32];
            // %g drops trailing zeros, so 10.0f reads "10" and 0.5f reads "0.5", as the expected
            // texts are written.
            std::snprintf(value, sizeof value, "%g", static_cast<double>(e.value));
            text += std::string(text.empty() ? "" : ",") + e.label.GetText() + "=" + value;
        }
        return text;
    }
    // An empty string after the first shows as nothing behind its comma: "one,two,three," stands
    // for four strings, the last one empty.
    std::string TextsText() {
        std::string text;
        for (const TStr& s : Texts().mTexts)
            text += std::string(text.empty() ? "" : ",") + s.GetText();
        return text;
    }

    TSModul* instrument;
    TSModul* list;
    TSModul* texts;
};

// Has to match the labels and values the Fixture sets. It serves as the starting state, as the
// state after undo and as the result of the edits whose index is out of range.
constexpr const char* kFourEntries = "a=10,b=20,c=30,d=40";

TEST(CtrlEntryCommands, EachListOperationChangesTheEntriesAndUndoGivesThemBack) {
    using Make = std::function<std::unique_ptr<BaseCommand>(TSModul*)>;
    // The name is compared with the undo name; the after text is expected both when the command
    // has run and when it is redone.
    const struct Case {
        const char* name;
        Make make;
        const char* after;
    } cases[] = {
        {"Add List entry", [](TSModul* m) { return std::make_unique<ListCommand>(m, ListCommand::kAdd, 0); },
         "a=10,b=20,c=30,d=40,Entry 5=5"},
        // The new third entry is numbered by its place; the entries after it keep theirs.
        {"Insert List entry",
         [](TSModul* m) { return std::make_unique<ListCommand>(m, ListCommand::kInsert, 2); },
         "a=10,b=20,Entry 3=3,c=30,d=40"},
        {"Insert List entry",
         [](TSModul* m) { return std::make_unique<ListCommand>(m, ListCommand::kInsert, 4); },
         "a=10,b=20,c=30,d=40,Entry 5=5"},
        {"Change List entry label",
         [](TSModul* m) { return std::make_unique<ListCommand>(m, 1, TStr("Low")); },
         "a=10,Low=20,c=30,d=40"},
        {"Change List entry value", [](TSModul* m) { return std::make_unique<ListCommand>(m, 3, 0.5f); },
         "a=10,b=20,c=30,d=0.5"},
        {"Remove List entry",
         [](TSModul* m) { return std::make_unique<ListCommand>(m, ListCommand::kRemove, 0); },
         "b=20,c=30,d=40"},
        {"Set number of List entries",
         [](TSModul* m) { return std::make_unique<ListCommand>(m, ListCommand::kSetCount, 2); }, "a=10,b=20"},
        {"Set number of List entries",
         [](TSModul* m) { return std::make_unique<ListCommand>(m, ListCommand::kSetCount, 6); },
         "a=10,b=20,c=30,d=40,Entry 5=5,Entry 6=6"},
        {"Set number of List entries",
         [](TSModul* m) { return std::make_unique<ListCommand>(m, ListCommand::kSetCount, 0); }, ""},
        {"Clear List entries",
         [](TSModul* m) { return std::make_unique<ListCommand>(m, ListCommand::kClear, 0); }, ""},
        // Indices out of range change nothing.
        {"Change List entry value", [](TSModul* m) { return std::make_unique<ListCommand>(m, 9, 1.0f); },
         kFourEntries},
        {"Remove List entry",
         [](TSModul* m) { return std::make_unique<ListCommand>(m, ListCommand::kRemove, -1); }, kFourEntries},
    };
    for (const Case& c : cases) {
        // Several cases share a name, so the expected text is added to tell them apart when one
        // fails.
        SCOPED_TRACE(c.name + std::string(" -> ") + c.after);
        // Each case gets a new fixture, and the command is made only after it, because the
        // constructor copies the entries it must save from this fixture's module.
        Fixture f;
        ASSERT_EQ(f.ListText(), kFourEntries);
        f.undo().Execute(c.make(f.list));
        EXPECT_EQ(f.undo().GetUndoName(), c.name);
        EXPECT_EQ(f.ListText(), c.after);
        // Entries the command dropped must return too: with the count set to 2, c=30 and d=40 come
        // back from the copies made at construction.
        f.undo().Undo();
        EXPECT_EQ(f.ListText(), kFourEntries);
        f.undo().Redo();
        EXPECT_EQ(f.ListText(), c.after);
    }
}

TEST(CtrlEntryCommands, EachMultiTextOperationChangesTheStringsAndUndoGivesThemBack) {
    using Make = std::function<std::unique_ptr<BaseCommand>(TSModul*)>;
    const struct Case {
        const char* name;
        Make make;
        const char* after;
    } cases[] = {
        // A text given to an append is not used.
        {"Add Multi Text string",
         [](TSModul* m) { return std::make_unique<MultiTextCommand>(m, MultiTextCommand::kAdd, 0, "x"); },
         "one,two,three,"},
        {"Insert Multi Text string",
         [](TSModul* m) {
             // The null text is turned into an empty string by the constructor, and an insert
             // doesn't use the text in any case.
             return std::make_unique<MultiTextCommand>(m, MultiTextCommand::kInsert, 1, nullptr);
         },
         "one,,two,three"},
        {"Change Multi Text string",
         [](TSModul* m) {
             return std::make_unique<MultiTextCommand>(m, MultiTextCommand::kChange, 2, "drei");
         },
         "one,two,drei"},
        {"Remove Multi Text string",
         [](TSModul* m) {
             return std::make_unique<MultiTextCommand>(m, MultiTextCommand::kRemove, 0, nullptr);
         },
         "two,three"},
        {"Clear Multi Text strings",
         [](TSModul* m) {
             return std::make_unique<MultiTextCommand>(m, MultiTextCommand::kClear, 0, nullptr);
         },
         ""},
        {"Change Multi Text string",
         [](TSModul* m) {
             // Index 3 is one past the last of three strings, so the change is ignored, and so is
             // its undo, which sets the same index.
             return std::make_unique<MultiTextCommand>(m, MultiTextCommand::kChange, 3, "four");
         },
         "one,two,three"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" -> ") + c.after);
        Fixture f;
        f.undo().Execute(c.make(f.texts));
        EXPECT_EQ(f.undo().GetUndoName(), c.name);
        EXPECT_EQ(f.TextsText(), c.after);
        f.undo().Undo();
        EXPECT_EQ(f.TextsText(), "one,two,three");
        f.undo().Redo();
        EXPECT_EQ(f.TextsText(), c.after);
    }
}

// Undoing an append after the list has been emptied otherwise leaves it empty.
TEST(CtrlEntryCommands, UndoingAnAppendOnAnEmptiedListChangesNothing) {
    Fixture f;
    f.undo().Execute(std::make_unique<ListCommand>(f.list, ListCommand::kAdd, 0));
    f.undo().Execute(std::make_unique<MultiTextCommand>(f.texts, MultiTextCommand::kAdd, 0, nullptr));
    // The entries vanish without a command, so each undo meets an empty list when it looks for the
    // last entry to remove. The strings' command ran last and is undone first.
    f.List().Clear();
    f.Texts().Clear();
    f.undo().Undo();
    f.undo().Undo();
    EXPECT_EQ(f.ListText(), "");
    EXPECT_EQ(f.TextsText(), "");
}

// The one-toggle bit of a List: the records of the mask take it, undo gives each its own back.
TEST(CtrlEntryCommands, TheListOneToggleBitFollowsTheMask) {
    // The last mask has far more bits set than there are panels; bits 0 and 1 are the ones tested,
    // so it acts as both panels.
    for (int32_t mask : {CtrlPanelMask::A, CtrlPanelMask::B, 2147483647}) {
        SCOPED_TRACE(mask);
        Fixture f;
        CtrlViewData* a = f.list->mpCtrlData->GetData(1);
        CtrlViewData* b = f.list->mpCtrlData->GetData(2);
        // A starts with the bit off and B with it on. Turning it on therefore changes A when the
        // mask has bit 0, and changes nothing on B under any of the three masks.
        a->SetFlags(a->GetFlags() & ~0x10);
        b->SetFlags(b->GetFlags() | 0x10);
        const int32_t flagsA = a->GetFlags();
        const int32_t flagsB = b->GetFlags();
        f.undo().Execute(std::make_unique<ListOneToggleCmd>(f.list, mask, true));
        EXPECT_EQ(f.undo().GetUndoName(), "One Toggle Button");
        // Masks 1 and 2147483647 contain bit 0, so A gains 0x10; mask 2 does not, so A keeps its
        // flags.
        EXPECT_EQ(a->GetFlags(), (mask & 1) != 0 ? flagsA | 0x10 : flagsA);
        EXPECT_EQ(b->GetFlags(), flagsB);
        f.undo().Undo();
        EXPECT_EQ(a->GetFlags(), flagsA);
        // B had the bit before the command, so undo has to leave it set and not simply clear it.
        EXPECT_EQ(b->GetFlags(), flagsB);
    }
}

} // namespace ctrlentrycommands_test
