// The window side of an instrument's holder: opening, closing and retitling its panel window
// through the program's module windows, and storing and applying screen sets with the panels and
// places of the instrument's boxes.
#include "CtrlData.h"

#include "DocumentObserver.h"
#include "ModTestSupport_test.h"
#include "ModuleWindows.h"
#include "TEnsemble.h"
#include "ToolWindowProperties.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace modtest;

namespace {

class FakeWindows : public IModuleWindows {
public:
    int32_t OpeningStamp(TSModul& module, ModuleWindowKind kind) const override {
        const auto found = open.find(&module);
        return kind == ModuleWindowKind::kPanel && found != open.end() ? found->second : 0;
    }
    void Open(TSModul& module, ModuleWindowKind, int32_t slot) override {
        journal.push_back(Name(module) + " open " + std::to_string(slot));
        open[&module] = ++stamp;
    }
    void Close(TSModul& module, ModuleWindowKind) override {
        journal.push_back(Name(module) + " close");
        open.erase(&module);
    }
    void BringToFront(TSModul& module, ModuleWindowKind) override {
        journal.push_back(Name(module) + " front");
    }
    void StorePlacement(TSModul&, ModuleWindowKind, TWndProperty& record) override {
        record.SetPosition(TPoint(300, 200));
    }
    void ApplyPlacement(TSModul& module, ModuleWindowKind, const TWndProperty& record, bool flag) override {
        journal.push_back(Name(module) + " at " + std::to_string(record.GetPosition().x) +
                          (flag ? " flagged" : ""));
    }
    void UpdateTitle(TSModul& module, ModuleWindowKind) override {
        journal.push_back(Name(module) + " title");
    }
    static std::string Name(const TSModul& module) { return module.mName.GetText(); }

    std::map<TSModul*, int32_t> open;
    std::vector<std::string> journal;
    int32_t stamp = 0;
};

class WindowsObserver : public DocumentObserver {
public:
    IModuleWindows* GetModuleWindows() const override { return windows; }
    IModuleWindows* windows = nullptr;
};

class InstrDataWindowsTest : public ::testing::Test {
protected:
    InstrDataWindowsTest() {
        observer_.windows = &windows_;
        tree_.ensemble.mpObserver = &observer_;
        tree_.top->CreateEnsembleRoot();
        tree_.top->mName = "Top";
    }
    // The modules made through the history give their voice memory back as a removal does.
    ~InstrDataWindowsTest() override {
        tree_.ensemble.mpObserver = &tree_.controller;
        tree_.top->QueueVoiceMemoryRelease();
    }

    TSModul* AddInstrument(TSModul* parent, const char* name) {
        TSModul* module = CreateThroughHistory(tree_.ensemble, parent, MT_Instrument);
        module->mName = name;
        return module;
    }
    static InstrData& Data(TSModul* module) { return static_cast<InstrData&>(*module->mpCtrlData); }

    Tree tree_;
    FakeWindows windows_;
    WindowsObserver observer_;
};

// Every window operation reaches only the instrument's own window, and only an open one is closed,
// retitled or brought up; opening an open window only brings it up.
TEST_F(InstrDataWindowsTest, WindowOperationsActOnTheOpenWindow) {
    TSModul* piano = AddInstrument(tree_.top.get(), "Piano");
    InstrData& data = Data(piano);
    data.ClosePanelWindow();
    data.UpdateWindowTitle();
    data.BringPanelWindowToTop();
    EXPECT_TRUE(windows_.journal.empty());
    data.OpenPanelWindow(1, 0);
    data.OpenPanelWindow(1, 0);
    data.UpdateWindowTitle();
    data.BringPanelWindowToTop();
    data.ClosePanelWindow();
    const std::vector<std::string> expected{"Piano open 0", "Piano front", "Piano title", "Piano front",
                                            "Piano close"};
    EXPECT_EQ(windows_.journal, expected);
    // A control's request reaches the nearest instrument; the top structure opens the ensemble panel.
    windows_.journal.clear();
    TSModul* knob = CreateThroughHistory(tree_.ensemble, piano, MT_Fader);
    TSModul::OpenPanel(*knob, 0);
    TSModul::OpenPanel(*tree_.top, 0);
    EXPECT_EQ(windows_.journal, (std::vector<std::string>{"Piano open 0", "Top open 0"}));
}

// A closed instrument's panel stored into a slot keeps the panel its box shows (minimized too);
// applying the slot shows it again and places an open window.
TEST_F(InstrDataWindowsTest, InstrumentSlotKeepsItsBoxPanel) {
    TSModul* piano = AddInstrument(tree_.top.get(), "Piano");
    InstrData& data = Data(piano);
    InstrViewData& own = *data.GetData(1);
    own.mPanel = static_cast<int32_t>(InstrViewData::kMinimized | 2u);
    data.StoreScreenSet(3);
    const PanelProperty& stored = *data.Property(3);
    EXPECT_TRUE(stored.IsStored());
    EXPECT_EQ(stored.GetPosition(), TPoint(50, 50));
    EXPECT_EQ(stored.GetExtraValue(), 0);
    own.mPanel = 1;
    data.ApplyScreenSet(3, true);
    EXPECT_TRUE(own.IsMinimized());
    EXPECT_EQ(own.ShownPanel(), 2);
    EXPECT_TRUE(windows_.journal.empty());
    // An open window stores and takes its own placement.
    data.OpenPanelWindow(1, 0);
    data.StoreScreenSet(4);
    EXPECT_EQ(data.Property(4)->GetPosition(), TPoint(300, 200));
    data.ApplyScreenSet(4, false);
    EXPECT_EQ(windows_.journal.back(), "Piano at 300");
}

// Opening from a stored slot makes it slot 0 with its panels; an unstored slot stored while the
// window is closed takes slot 0's placement but keeps box values of its own.
TEST_F(InstrDataWindowsTest, SlotsFillFromSlotZero) {
    TSModul* piano = AddInstrument(tree_.top.get(), "Piano");
    InstrData& data = Data(piano);
    PanelProperty& five = *data.Property(5);
    five.SetDefault(TWndProperty::Placement{0, 120, 130, 0, 0, 400, 300, 0});
    five.SetStored(true);
    five.mOwnPanelCode = 2;
    five.mEnsemblePanelCode = 1;
    five.mStoredMark = 1;
    data.OpenPanelWindow(1, 5);
    const PanelProperty& zero = *data.Property(0);
    EXPECT_EQ(zero.GetPosition(), TPoint(120, 130));
    EXPECT_EQ(zero.mOwnPanelCode, 2);
    EXPECT_EQ(zero.mStoredMark, 1);
    data.ClosePanelWindow();

    PanelProperty& six = *data.Property(6);
    six.mEnsemblePanelCode = 2;
    six.mBoxPosition = TPoint(44, 48);
    six.mStoredMark = 1;
    data.StoreScreenSet(6);
    EXPECT_EQ(six.GetPosition(), TPoint(120, 130));
    EXPECT_EQ(six.mEnsemblePanelCode, 2);
    EXPECT_EQ(six.mBoxPosition, TPoint(44, 48));
    // The display set in use decides which slots are meant.
    tree_.ensemble.GetPlacements().currentGroup = 2;
    EXPECT_EQ(data.Property(6), &data.mProperties[2][6]);
    EXPECT_EQ(data.Property(9), nullptr);
    EXPECT_EQ(data.Property(-1), nullptr);
}

// The top structure's slot holds the ensemble boxes of every instrument below it, macros
// included; applying it puts them back and takes the ensemble's stored layout switch.
TEST_F(InstrDataWindowsTest, EnsembleSlotHoldsTheInstrumentBoxes) {
    TSModul* piano = AddInstrument(tree_.top.get(), "Piano");
    TSModul* macro = CreateThroughHistory(tree_.ensemble, tree_.top.get(), MT_Macro);
    TSModul* bass = AddInstrument(macro, "Bass");
    struct Box {
        TSModul* module;
        TArea area;
        uint32_t panel;
    };
    const Box boxes[] = {{piano, TArea(8, 40, 208, 140), 1u}, {bass, TArea(212, 40, 412, 100), 0x80000001u}};
    for (const Box& box : boxes) {
        Data(box.module).GetData(2)->mArea = box.area;
        Data(box.module).GetData(2)->mPanel = static_cast<int32_t>(box.panel);
        Data(box.module).mColumn = box.module == piano ? 0 : 1;
        Data(box.module).mRow = 0;
    }
    tree_.ensemble.SetAutomaticLayout(false);
    Data(tree_.top.get()).StoreScreenSet(2);
    for (const Box& box : boxes) {
        const PanelProperty& stored = *Data(box.module).Property(2);
        EXPECT_EQ(stored.mStoredMark, 1) << box.module->mName.GetText();
        EXPECT_EQ(stored.mBoxPosition, TPoint(box.area.left, box.area.top));
        EXPECT_EQ(static_cast<uint32_t>(stored.mEnsemblePanelCode), box.panel);
        EXPECT_EQ(stored.mAutoLayout, 0);
        Data(box.module).GetData(2)->mArea = TArea(0, 0, 10, 10);
        Data(box.module).GetData(2)->mPanel = 2;
    }
    tree_.ensemble.SetAutomaticLayout(true);
    Data(tree_.top.get()).ApplyScreenSet(2, false);
    EXPECT_FALSE(tree_.ensemble.GetAutomaticLayout());
    for (const Box& box : boxes) {
        const InstrViewData& b = *Data(box.module).GetData(2);
        EXPECT_EQ(b.mArea, TArea(box.area.left, box.area.top, box.area.left + 10, box.area.top + 10));
        EXPECT_EQ(static_cast<uint32_t>(b.mPanel), box.panel);
    }
    // A slot never stored leaves the boxes where they are.
    Data(piano).GetData(2)->mArea = TArea(1, 2, 3, 4);
    Data(tree_.top.get()).ApplyScreenSet(7, false);
    EXPECT_EQ(Data(piano).GetData(2)->mArea, TArea(1, 2, 3, 4));
}

} // namespace
