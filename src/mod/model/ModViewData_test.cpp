// The structure-view data of modules: the view record and the structure record in files, the
// boxes that the data makes and forgets through the structure editor's hooks, and the bounds of a
// structure's boxes.
#include "ModViewData.h"

#include "EditTestSupport_test.h"
#include "PanelRecordTestSupport_test.h"
#include "TInOut.h"
#include "TSModul.h"
#include "ViewCommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using edittest::EditStructure;
using panelrecordtest::ReadWith;
using panelrecordtest::WriteWith;

namespace viewdatatest {

// A stand-in for the structure editor's boxes: every hook call is logged, a made box is a number.
std::vector<std::string> gCalls;
std::vector<std::unique_ptr<int>> gBoxes;

ModView* AsBox(int* n) {
    return reinterpret_cast<ModView*>(n);
}
int BoxNumber(ModView& box) {
    return *reinterpret_cast<int*>(&box);
}

class FakeBoxes {
public:
    FakeBoxes() {
        gCalls.clear();
        ModuleViewHooks hooks;
        hooks.createBox = [](StructureView&, TSModul& module, const TArea& rect) {
            gBoxes.push_back(std::make_unique<int>(static_cast<int>(gBoxes.size())));
            gCalls.push_back("create " + std::to_string(module.mType) + " at " + std::to_string(rect.left) +
                             "," + std::to_string(rect.top));
            return AsBox(gBoxes.back().get());
        };
        hooks.notifyBox = [](ModView& box, int32_t code) {
            gCalls.push_back("notify " + std::to_string(BoxNumber(box)) + " " + std::to_string(code));
            return 7;
        };
        hooks.moveBox = [](ModView& box, TPoint p) {
            gCalls.push_back("move " + std::to_string(BoxNumber(box)) + " to " + std::to_string(p.x) + "," +
                             std::to_string(p.y));
        };
        hooks.removeBox = [](ModView& box) { gCalls.push_back("remove " + std::to_string(BoxNumber(box))); };
        mPrevious = SetModuleViewHooks(hooks);
    }
    ~FakeBoxes() {
        SetModuleViewHooks(mPrevious);
        gBoxes.clear();
    }

private:
    ModuleViewHooks mPrevious;
};

// The window view of a structure: any non-null address stands for it.
StructureView& SomeWindow() {
    static int window = 0;
    return *reinterpret_cast<StructureView*>(&window);
}

std::vector<uint8_t> Ints(std::initializer_list<int32_t> values) {
    return WriteWith([&](TInOut& m) {
        for (int32_t v : values)
            m << v;
    });
}

// A new module's data: a macro or instrument gets the structure kind, every module starts visible
// with an empty box, a structure with the insert point (8, 8).
TEST(ModViewData, NewModulesGetTheirKindVisibleWithTheDefaultInsertPoint) {
    EditStructure tree;
    struct Case {
        int type;
        bool structure;
    };
    for (const Case c :
         {Case{MT_Macro, true}, Case{MT_Instrument, true}, Case{MT_Adder, false}, Case{MT_In, false}}) {
        SCOPED_TRACE(c.type);
        TSModul* module = tree.Create(tree.top.get(), c.type);
        ModViewData* data = module->GetModViewData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetModule(), module);
        EXPECT_TRUE(data->IsVisible());
        EXPECT_TRUE(data->GetArea().IsEmpty());
        auto* structure = dynamic_cast<ModViewWithStructureData*>(data);
        EXPECT_EQ(structure != nullptr, c.structure);
        if (structure != nullptr) {
            EXPECT_EQ(structure->GetInsertPoint(), TPoint(8, 8));
        }
    }
    EXPECT_EQ(ModViewData::Create(nullptr), nullptr);
}

// The structure record round trip keeps both banks, the picture value and the extra word; version
// 2 copies bank 0 into bank 1 and leaves the extra word 0; a file older than 346 keeps only the
// working placement stored; more banks or records than held are refused.
TEST(ModViewData, StructureRecordsReadByVersion) {
    ModViewWithStructureData written(nullptr);
    written.mArea = TArea(10, 20, 98, 76);
    written.mPictureOption = 3;
    written.mWord = 9;
    for (int set = 0; set < 2; ++set)
        for (int w = 0; w < 9; ++w) {
            written.mWindows[set][w].SetDefault({0, set * 100 + w, 5, 0, 0, 450, 400, w});
            written.mWindows[set][w].SetStored(w % 2 == 0);
        }
    const std::vector<uint8_t> bytes = WriteWith([&](TInOut& m) { written.Write(m); });
    for (const int32_t fileVersion : {357, 345}) {
        SCOPED_TRACE(fileVersion);
        ModViewWithStructureData read(nullptr);
        EXPECT_EQ(ReadWith(bytes, [&](TInOut& m) { read.Read(m, fileVersion); }), 0);
        EXPECT_EQ(read.GetVersion(), 1);
        EXPECT_EQ(read.mStructureVersion, 4);
        EXPECT_EQ(read.GetArea(), written.GetArea());
        EXPECT_EQ(read.mPictureOption, 3);
        EXPECT_EQ(read.mWord, 9);
        for (int set = 0; set < 2; ++set)
            for (int w = 0; w < 9; ++w) {
                // Only a stored record carries its placement.
                if (w % 2 == 0) {
                    EXPECT_EQ(read.mWindows[set][w].GetPosition().x, set * 100 + w);
                }
                EXPECT_EQ(read.mWindows[set][w].IsStored(), w % 2 == 0 && (fileVersion >= 346 || w == 0));
            }
        if (fileVersion == 357) {
            EXPECT_EQ(WriteWith([&](TInOut& m) { read.Write(m); }), bytes);
        }
    }

    // Version 2: one bank of two records, then the picture value; no extra word.
    TWndProperty first;
    first.SetDefault({0, 11, 12, 0, 0, 450, 400, 0});
    first.SetStored(true);
    std::vector<uint8_t> old = Ints({1, 1, 0, 0, 88, 56, 2, 2});
    for (int w = 0; w < 2; ++w) {
        const auto record = WriteWith([&](TInOut& m) { first.Write(m); });
        old.insert(old.end(), record.begin(), record.end());
    }
    const auto tail = Ints({5});
    old.insert(old.end(), tail.begin(), tail.end());
    ModViewWithStructureData read(nullptr);
    read.mWord = 0;
    EXPECT_EQ(ReadWith(old, [&](TInOut& m) { read.Read(m, 357); }), 0);
    EXPECT_EQ(read.mPictureOption, 5);
    EXPECT_EQ(read.mWord, 0);
    for (int w = 0; w < 2; ++w) {
        EXPECT_EQ(read.mWindows[1][w].GetPosition(), TPoint(11, 12));
        EXPECT_TRUE(read.mWindows[1][w].IsStored());
    }

    for (const auto& refused : {Ints({1, 1, 0, 0, 8, 8, 4, 3, 9}), Ints({1, 1, 0, 0, 8, 8, 4, 2, 10})}) {
        ModViewWithStructureData data(nullptr);
        EXPECT_THROW(ReadWith(refused, [&](TInOut& m) { data.Read(m, 357); }), std::logic_error);
    }
}

// A box is made in an open window for visible modules only, never for a Voice Spreader, and once;
// update codes reach it; SetArea moves it only with the move flag; a module without a box only
// stores its rectangle and answers 0.
TEST(ModViewData, BoxesAreMadeMovedAndToldThroughTheHooks) {
    FakeBoxes fake;
    EditStructure tree;
    TSModul* macro = tree.Create(tree.top.get(), MT_Macro);
    TSModul* add = tree.Create(macro, MT_Adder);
    TSModul* hidden = tree.Create(macro, MT_Multiply);
    TSModul* spreader = tree.Add(macro, MT_VoiceSpreader);
    spreader->mpModViewData = CreateModViewData(*spreader);
    hidden->GetModViewData()->SetVisible(false);
    add->GetModViewData()->SetArea(TArea(16, 24, 104, 80), true);
    EXPECT_EQ(add->GetModViewData()->UpdateView(0x7FFFFFFF), 0);
    EXPECT_TRUE(gCalls.empty());

    auto* structure = dynamic_cast<ModViewWithStructureData*>(macro->GetModViewData());
    ASSERT_NE(structure, nullptr);
    add->GetModViewData()->ShowInParentWindow();
    EXPECT_TRUE(gCalls.empty()) << "no window open";
    structure->AttachWindow(&SomeWindow());
    structure->PopulateWindow();
    structure->PopulateWindow();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"create 110 at 16,24"}));
    gCalls.clear();

    EXPECT_EQ(add->GetModViewData()->UpdateView(256), 7);
    add->UpdateStructureView(4);
    add->GetModViewData()->SetArea(TArea(40, 48, 128, 104), false);
    add->GetModViewData()->SetArea(TArea(40, 48, 128, 104), true);
    add->GetModViewData()->RemoveView();
    EXPECT_EQ(gCalls,
              (std::vector<std::string>{"notify 0 256", "notify 0 4", "move 0 to 40,48", "remove 0"}));
    // The box calls DetachViews when it leaves its window; then the data makes a new one.
    add->GetModViewData()->DetachViews();
    EXPECT_EQ(add->GetModViewData()->GetView(), nullptr);
    gCalls.clear();
    add->GetModViewData()->ShowInParentWindow();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"create 110 at 40,48"}));
    structure->DetachWindow();
}

// The bounds of the other boxes: the union of the non-empty rectangles, moved to the smaller corner
// of the union and of the excluded child (also an empty one); empty when no other box.
TEST(ModViewData, ChildrenBoundsAreMovedToTheSmallerCorner) {
    EditStructure tree;
    TSModul* macro = tree.Create(tree.top.get(), MT_Macro);
    auto* structure = dynamic_cast<ModViewWithStructureData*>(macro->GetModViewData());
    ASSERT_NE(structure, nullptr);
    TSModul* a = tree.Create(macro, MT_Adder);
    TSModul* b = tree.Create(macro, MT_Adder);
    TSModul* excluded = tree.Create(macro, MT_Adder);
    TSModul* empty = tree.Create(macro, MT_Adder);
    EXPECT_TRUE(structure->GetChildrenBounds(excluded).IsEmpty());
    a->GetModViewData()->SetArea(TArea(100, 50, 188, 106), false);
    b->GetModViewData()->SetArea(TArea(20, 200, 108, 256), false);
    empty->GetModViewData()->SetArea(TArea(0, 0, 0, 30), false);
    struct Case {
        TArea excludedArea;
        TArea bounds;
    };
    const Case cases[] = {
        {TArea(300, 300, 388, 356), TArea(0, 0, 168, 206)},
        {TArea(10, 30, 98, 86), TArea(10, 20, 178, 226)},
        {TArea(5, 400, 5, 400), TArea(15, 0, 183, 206)},
    };
    for (const Case& c : cases) {
        excluded->GetModViewData()->SetArea(c.excludedArea, false);
        EXPECT_EQ(structure->GetChildrenBounds(excluded), c.bounds);
    }
}

} // namespace viewdatatest
