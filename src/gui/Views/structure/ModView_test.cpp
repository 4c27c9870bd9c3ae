// The module box on the host: its size, label strip and lamp by type and ports, its icon, its label
// (name, processing order, load) with the colours of its kind, its lamp, its hit areas, what it
// paints, its menu by type and protection, the commands it runs itself or hands to its structure
// window, the arrow keys moving the selection as one step, and the double click.
#include "ModView.h"

#include "CtrlData.h"
#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "EditTestSupport_test.h"
#include "Events_UIA.h"
#include "Init_KGL.h"
#include "KglControlHost_test.h"
#include "ModuleTreeStream.h"
#include "Picture_UIA.h"
#include "PopupMenu_KGL.h"
#include "ResourcePictures.h"
#include "ResourceStream_KGL.h"
#include "SharedBmp.h"
#include "StructureTestSupport_test.h"
#include "TEnsemble.h"
#include "TTessorn.h"
#include "TessornKGLSubForm.h"
#include "UndoManager.h"
#include "ViewCommands.h"
#include "WindowViewCore.h"
#include "Wire.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using edittest::EditStructure;

namespace {

// A structure window on the host: the commands the boxes hand on and the menus they show are
// recorded; the menu answers `chosen`. Moves of boxes are recorded as structure moves.
class TestStructureWindow : public WindowViewCore {
public:
    // The null second argument leaves the window without a second object; the tests drive it
    // through the overrides below and through the form container that the fixture sets.
    explicit TestStructureWindow(TSModul& module) : WindowViewCore(module, nullptr) {}
    void OnRightPress(QX::UIA::MouseButtonEvent& /*event*/) override {}
    // Each command the box hands on is recorded and answered as handled. Callers may pass no place
    // for the answer, so the 0 is written only through a non-null pointer.
    bool HandleCommand(int32_t id, int32_t phase, int32_t* value) override {
        commands.push_back({id, phase});
        if (value != nullptr) *value = 0;
        return true;
    }
    // Nothing is shown on screen. The menu is turned into its texts, with "-" for a separator, so
    // that a test can compare the whole menu with one list, and the answer comes back at once from
    // `chosen`, which a test therefore sets before it opens the menu.
    int32_t TrackPopupMenu(QX::KGL::PopupMenu* menu, TessornCmdHandler* target, int32_t x,
                           int32_t y) override {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < menu->getItemCount(); ++i) {
            const QX::KGL::PopupMenuItem* item = menu->getItem(i);
            texts.push_back(item->separator ? std::string("-") : item->text);
        }
        menus.push_back(texts);
        menuTargets.push_back(target);
        menuPoints.push_back(TPoint(x, y));
        return chosen;
    }
    // Only while a move command is open is there something to add the new position to; a move
    // outside of one still succeeds but leaves no entry. This is what lets the arrow key test see
    // the move of two boxes as one undo step.
    bool RecordMovedChild(TessornKGLControlBase* view) override {
        if (GetMoveCommand() != nullptr)
            GetMoveCommand()->AddEntry(view->GetModule(), ModuleViewHooks::kStructureBox, 0,
                                       view->GetPosition());
        return true;
    }

    struct Command {
        int32_t id;
        int32_t phase;
        // Memberwise equality lets the tests compare whole command lists, ids and phases, in one
        // expectation.
        bool operator==(const Command&) const = default;
    };
    std::vector<Command> commands;
    std::vector<std::vector<std::string>> menus;
    std::vector<TessornCmdHandler*> menuTargets;
    std::vector<TPoint> menuPoints;
    // Minus one stands for a menu closed without a choice.
    int32_t chosen = -1;
};

// An audio controller whose process list answers the boxes' order questions.
class OrderEngine : public proctest::TestController {
public:
    using proctest::TestController::TestController;
    // The length is filled in before the search, so a module that has no place in the list still
    // learns how many entries there are. The Audio Out label "Cnt: 3" depends on that.
    int32_t FindInProcessList(const TSModul& module, bool second, int32_t& length) const override {
        length = list.Count();
        return list.FindProcessIndex(&module, second);
    }
    bool IsMeasuringCpu() const override { return measuring; }
    bool measuring = false;
};

// A player deck that holds a file or none.
class TestDeck : public IDeckStatus {
public:
    void RefreshStatus() override {}
    // Built from `file` on each call, so a test can load or empty the deck by assigning the string
    // while the ensemble holds the deck.
    TStr GetFileName() const override { return TStr(file.c_str()); }
    std::string file;
};

// Surrounds each test with a structure to edit, a controller that observes its ensemble, and the
// shared pictures the boxes draw with. Boxes come either from Box, which puts them into a window
// made on first use, or from LooseBox, which leaves them without one. Commands that a box hands on
// need the window; labels, lamps, painting and state questions work without it.
class ModViewTest : public kglcontrols::ControlHost {
protected:
    void SetUp() override {
        ControlHost::SetUp();
        // The resource folder can be set from the environment; without the variable the folder
        // already in force stays.
        if (const char* folder = std::getenv("TESSORN_KGL_RESOURCES")) QX::KGL::SetResourceFolder(folder);
        // Setting the reader to null hands back the one that was installed, which is kept for
        // TearDown. The picture reader then goes in before the shared resources are created.
        previousReader_ = TBmpManager::SetResourceReader(nullptr);
        InstallResourcePictureReader();
        ModView::CreateSharedResources();
        previousObserver_ = s_.ensemble.mpObserver;
        // From here on the ensemble reports to the test's controller. The earlier observer is
        // kept, because it has to be put back before the controller is destroyed.
        s_.ensemble.mpObserver = &controller_;
        controller_.AttachEnsemble(&s_.ensemble);
    }
    void TearDown() override {
        // The boxes go first: their deleter asks a box for its container and calls it, so the
        // window must still exist. The undo steps are dropped after the window, then the
        // controller is detached, and the shared pictures are released last, when no box is left
        // to use them.
        boxes_.clear();
        window_.reset();
        s_.undo().Clear();
        controller_.AttachEnsemble(nullptr);
        s_.ensemble.mpObserver = previousObserver_;
        ModView::ReleaseSharedResources();
        TBmpManager::Clear();
        // The cache is emptied before the earlier reader comes back, so no picture loaded through
        // the test's reader outlives it.
        TBmpManager::SetResourceReader(previousReader_);
        ControlHost::TearDown();
    }

    // The structure window of the top structure, on the host's form container.
    TestStructureWindow& Window() {
        // Made on the first call, so tests that use loose boxes alone never create a window. Later
        // calls return the same one, which is why a test may call Box several times and have its
        // boxes share one window.
        if (window_ == nullptr) {
            window_ = std::make_unique<TestStructureWindow>(*s_.top);
            window_->setResourceManager(&res);
            window_->setContainer(&container);
            window_->setSize({400, 300});
            window_->resize({400, 300});
            window_->updateAppearance();
        }
        return *window_;
    }
    // A box for the module in the window at the point, kept until the window goes.
    ModView* Box(TSModul* module, TPoint at = TPoint(40, 40)) {
        // A module may already have its view data from its creation; data is made only where it is
        // missing, so stored data is not replaced.
        if (module->mpModViewData == nullptr) module->mpModViewData = CreateModViewData(*module);
        ModView* box = ModView::Create(*module);
        // The list takes ownership before the box joins the window. Until then the box has no
        // container and would simply be deleted; afterwards the deleter takes it off through its
        // container.
        boxes_.emplace_back(box);
        box->MoveTo(at);
        Window().AddChild(box, true);
        return box;
    }
    // A box on its own (no window), deleted with the test.
    ModView* LooseBox(TSModul* module) {
        ModView* box = ModView::Create(*module);
        boxes_.emplace_back(box);
        return box;
    }
    static int32_t Ask(ModView& box, int32_t id, int32_t phase, bool* known = nullptr) {
        // The start value is one that no test expects. A handler that leaves the answer unwritten
        // is thereby told apart from one that answers 0, even for an id it does not know.
        int32_t value = -7;
        const bool handled = box.HandleCommand(id, phase, &value);
        if (known != nullptr) *known = handled;
        return value;
    }

    // A window deletes the boxes it takes off; a loose box is deleted here.
    struct BoxDeleter {
        void operator()(ModView* box) const {
            if (box->GetContainer() != nullptr)
                box->GetContainer()->RemoveChild(box, false);
            else
                delete box;
        }
    };

    // Declared first and so destroyed last: the controller, the window and the boxes below refer
    // to its ensemble and modules.
    EditStructure s_;
    TTessorn controller_;
    OrderEngine* engine_ = nullptr;
    std::unique_ptr<TestStructureWindow> window_;
    std::vector<std::unique_ptr<ModView, BoxDeleter>> boxes_;
    DocumentObserver* previousObserver_ = nullptr;
    TBmpManager::ResourceReader previousReader_ = nullptr;
};

// --- Geometry ---

TEST(ModViewGeometry, SizeLabelStripAndLampFollowTheTypeAndItsPortRows) {
    struct Case {
        int32_t type;
        int32_t rows;
        TPoint size;
        TArea strip;
        bool lamp;
        TPoint lampAt;
    };
    // For boxes with ports the height is 16 per row plus 24, so five rows give 5 x 16 + 24 = 104;
    // Add and Multiply use 16 plus 16 per row. Their strip runs from H - 13 to H - 1 and the lamp
    // sits at (W - 12, H - 12): 88 x 56 gives a strip from 43 to 55 and a lamp at (76, 44). Rows
    // stop at 40, so 100000 rows give 40 x 16 + 24 = 664, and -5 counts as 0.
    const Case cases[] = {
        // Default boxes: at least 56 high, 16 per port row beyond.
        {MT_Sine, 2, {88, 56}, {1, 43, 87, 55}, true, {76, 44}},
        {MT_Sine, 5, {88, 104}, {1, 91, 87, 103}, true, {76, 92}},
        // Add and Multiply grow from 16 with no ports.
        {MT_Adder, 0, {32, 16}, {1, 3, 31, 15}, true, {20, 4}},
        {MT_Adder, 3, {32, 64}, {1, 51, 31, 63}, true, {20, 52}},
        {MT_AudioOut, 8, {72, 152}, {1, 139, 71, 151}, true, {60, 140}},
        {MT_Spread, 1, {88, 16}, {28, 1, 78, 15}, true, {12, 3}},
        {MT_SetRandom, 1, {88, 16}, {9, 1, 69, 15}, true, {76, 3}},
        {MT_NotePitch, 1, {88, 16}, {28, 1, 78, 15}, true, {3, 3}},
        {MT_Meter, 1, {88, 16}, {9, 1, 59, 15}, true, {76, 3}},
        {MT_Constant, 1, {60, 16}, {1, 1, 50, 15}, false, {}},
        {MT_Switch, 1, {72, 56}, {1, 43, 71, 55}, false, {}},
        {MT_Switch, 4, {72, 88}, {1, 75, 71, 87}, false, {}},
        {MT_Fader, 1, {72, 16}, {12, 1, 62, 15}, false, {}},
        {MT_In, 1, {32, 16}, {1, 1, 22, 15}, false, {}},
        {MT_Out, 1, {32, 16}, {9, 1, 31, 15}, false, {}},
        {MT_Send, 1, {48, 16}, {9, 1, 47, 15}, false, {}},
        {MT_Receive, 1, {48, 16}, {1, 1, 38, 15}, false, {}},
        {MT_MultAdd, 3, {32, 64}, {1, 51, 31, 63}, true, {20, 52}},
        {MT_ExpF, 1, {48, 40}, {1, 27, 47, 39}, true, {36, 28}},
        {MT_UnitDelay, 1, {32, 40}, {1, 27, 31, 39}, true, {20, 28}},
        {MT_StpFlt, 1, {48, 56}, {1, 43, 47, 55}, true, {36, 44}},
        // Counts beyond what a side holds, or below none, stay within the box rules.
        {MT_Sine, 100000, {88, 664}, {1, 651, 87, 663}, true, {76, 652}},
        {MT_Adder, -5, {32, 16}, {1, 3, 31, 15}, true, {20, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " rows " << c.rows);
        const ModView::Geometry g = ModView::GeometryOf(c.type, c.rows);
        EXPECT_EQ(g.size, c.size);
        EXPECT_EQ(g.strip, c.strip);
        EXPECT_EQ(g.hasLamp, c.lamp);
        // Without a lamp its position has no meaning, so it is compared only where there is one.
        if (c.lamp) {
            EXPECT_EQ(g.lamp, c.lampAt);
        }
    }
}

TEST(ModViewGeometry, IconByTypeAndBoxHeight) {
    struct Case {
        int32_t type;
        int32_t height;
        int32_t style;
        int32_t resource;
        TPoint at;
    };
    // Resource 0 means no picture, yet the position is still worked out. For a Sine 104 high it is
    // 104 / 2 - 23 = 29. The Switch has the odd height 57 to show the truncation: 57 / 2 gives 28,
    // less 15 is 13. For the Fader, style 1 picks the knob, while 0 and 2 keep the fader picture.
    const Case cases[] = {
        {MT_ControllerOut, 16, 0, ModView::kIconMidi, {62, 1}},
        {MT_NotePitch, 16, 0, ModView::kIconMidi, {15, 1}},
        {MT_SyncClock, 16, 0, ModView::kIconMidi, {15, 1}},
        {MT_MultiText, 16, 0, ModView::kIconText, {63, 1}},
        {MT_Meter, 16, 0, ModView::kIconMeter, {63, 1}},
        {MT_Lamp, 16, 0, ModView::kIconLamp, {63, 1}},
        {MT_List, 16, 0, ModView::kIconList, {1, 1}},
        {MT_Button, 16, 0, ModView::kIconButton, {1, 1}},
        {MT_Fader, 16, 0, ModView::kIconFader, {1, 1}},
        {MT_Fader, 16, 1, ModView::kIconKnob, {1, 1}},
        {MT_Fader, 16, 2, ModView::kIconFader, {1, 1}},
        // Positions that follow the box's height (h / 2 truncated).
        {MT_Switch, 57, 0, 0, {44, 13}},
        {MT_AudioIn, 56, 0, 0, {12, 5}},
        {MT_Sine, 104, 0, 0, {28, 29}},
        {MT_Macro, 56, 0, 0, {28, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " style " << c.style);
        const ModView::Icon icon = ModView::IconOf(c.type, c.height, c.style);
        EXPECT_EQ(icon.resource, c.resource);
        EXPECT_EQ(icon.position, c.at);
    }
}

TEST_F(ModViewTest, ABoxTakesItsModulesPortsAndKeepsItsCornerWhenItGrows) {
    TSModul* adder = edittest::CreateGrown(s_, MT_Adder, 3, 1);
    ModView* box = Box(adder, TPoint(40, 80));
    // Three input rows on an adder: 16 + 3 x 16 = 64 high, with the strip starting 13 above the
    // bottom, at 51.
    EXPECT_EQ(box->GetSize(), TPoint(32, 64));
    EXPECT_EQ(box->GetLabelStrip(), TArea(1, 51, 31, 63));

    // Two more inputs: the box grows downward from the same corner, and the view data follows.
    edittest::CreateGrown(s_, MT_Adder, 0, 0); // another module leaves this one alone
    // The port has to be added before it is set up, because its definition is looked up by the
    // index it received on being added.
    while (adder->mNumInPorts < 5) {
        TInPort* input = adder->AddInPort();
        input->InitFromDefinition(adder->GetDefinition()->GetInPortDefinition(input->GetIndex()));
    }
    box->Layout();
    // Five rows make 16 + 5 x 16 = 96, so the bottom moves from 144 to 80 + 96 = 176 while left,
    // top and width stay. The same rectangle must reach the view data, which is where the position
    // and size are stored.
    EXPECT_EQ(box->GetRect(), TArea(40, 80, 72, 176));
    ASSERT_NE(adder->GetModViewData(), nullptr);
    EXPECT_EQ(adder->GetModViewData()->mArea, TArea(40, 80, 72, 176));
}

TEST_F(ModViewTest, IconsAndLampsAreThePicturesOfTheirSize) {
    for (const int32_t lamp :
         {ModView::kLampMuted, ModView::kLampPoly, ModView::kLampMono, ModView::kLampOff}) {
        SCOPED_TRACE(lamp);
        IBmp* picture = ModView::SharedLamp(lamp);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetWidth(), 9);
        EXPECT_EQ(picture->GetHeight(), 9);
        // An opaque middle on a ground that is clear somewhere.
        EXPECT_GT(picture->getPixel(4, 4) >> 24, 0u);
        // Alpha is the top byte of a pixel. One fully clear pixel is enough to show that the
        // picture kept its transparency; if loading had dropped it, the lamp would sit on the
        // strip as a square.
        bool clear = false;
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 9; ++x)
                clear = clear || (picture->getPixel(x, y) >> 24) == 0;
        EXPECT_TRUE(clear);
    }
    for (const int32_t id :
         {ModView::kIconMeter, ModView::kIconButton, ModView::kIconKnob, ModView::kIconList,
          ModView::kIconMidi, ModView::kIconLamp, ModView::kIconFader, ModView::kIconText}) {
        SCOPED_TRACE(id);
        IBmp icon;
        ASSERT_TRUE(icon.LoadResource(id));
        // At 14 high an icon fits into a box of 16 with one pixel left above and below, which
        // matches the y of 1 in the icon positions.
        EXPECT_EQ(icon.GetWidth(), 11);
        EXPECT_EQ(icon.GetHeight(), 14);
    }
    // A fader's box loads its icon; a knob-style fader the knob's.
    TSModul* fader = s_.Create(MT_Fader);
    // The style is part of the flags of the control's view data. Its bits are cleared before the
    // box is made, because the box picks its icon on creation.
    CtrlViewData* panelA = ControlDataOf(*fader)->GetData(1);
    panelA->mFlags &= ~CtrlViewData::kStyleMask;
    ModView* box = LooseBox(fader);
    EXPECT_EQ(box->GetIconResource(), ModView::kIconFader);
    ASSERT_NE(box->GetIcon(), nullptr);
    EXPECT_EQ(box->GetIcon()->GetWidth(), 11);
    panelA->mFlags |= 0x10000;
    // The box holds on to the icon it chose, so after a change of the style flags it is told to
    // choose again.
    box->ChooseIcon();
    EXPECT_EQ(box->GetIconResource(), ModView::kIconKnob);
    // A type without a picture of its own has no icon.
    EXPECT_EQ(LooseBox(s_.Create(MT_Sine))->GetIcon(), nullptr);
}

// --- Label and lamp ---

TEST_F(ModViewTest, TheLabelShowsTheLoadFromOneTenthOnAbsoluteOrRelativeToTheStructure) {
    struct Case {
        float load;
        float parentLoad;
        bool relative;
        const char* text;
    };
    // A load counts from 0.05, the smallest that rounds to one tenth: 0.04 leaves the name, 0.05
    // shows "0.1". Relative is the share of the structure's load, 0.5 of 2.0 being 25.0 percent.
    // With a structure load of 0 there is nothing to divide by, so the absolute value is shown and
    // marked "(abs)".
    const Case cases[] = {
        {0.04f, 2.0f, false, "Osc"},     {0.5f, 2.0f, false, "0.5"},  {0.5f, 2.0f, true, "25.0 (rel)"},
        {0.5f, 0.0f, true, "0.5 (abs)"}, {0.05f, 1.0f, false, "0.1"}, {12.25f, 1.0f, false, "12.2"},
    };
    TSModul* osc = s_.Create(MT_Sine);
    osc->mName = "Osc";
    ModView* box = LooseBox(osc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        osc->mCpuLoad = c.load;
        s_.top->mCpuLoad = c.parentLoad;
        // The display mode can only be flipped, so it is flipped just where it differs from what
        // the case wants.
        if (controller_.IsCpuDisplayRelative() != c.relative) controller_.ToggleCpuDisplay();
        const ModView::Label label = box->ComputeLabel();
        EXPECT_STREQ(label.text.GetText(), c.text);
        // The colours switch together with the text: a shown load has a grey line on black, a
        // shown name keeps the default colours.
        const bool showsLoad = c.load >= 0.05f;
        EXPECT_EQ(label.line, showsLoad ? 0xFF808080u : ModView::kDefaultLabel.line);
        EXPECT_EQ(label.fill, showsLoad ? 0xFF000000u : ModView::kDefaultLabel.fill);
    }
}

TEST_F(ModViewTest, NameLabelsTakeTheColoursOfTheirKind) {
    TSModul* instrument = s_.Create(MT_Instrument);
    TSModul* macro = s_.Create(MT_Macro);
    TSModul* inInInstrument = s_.Create(instrument, MT_In);
    TSModul* outInMacro = s_.Create(macro, MT_Out);
    TSModul* plain = s_.Create(MT_Sine);
    struct Case {
        TSModul* module;
        bool selected;
        ModView::LabelColours colours;
    };
    // A terminal takes its colour from the structure that holds it: the In is blue inside an
    // instrument, the Out grey inside a macro. Selection comes before the kind, so a selected
    // instrument loses its blue.
    const Case cases[] = {
        {plain, false, ModView::kDefaultLabel},      {macro, false, ModView::kGreyLabel},
        {instrument, false, ModView::kBlueLabel},    {inInInstrument, false, ModView::kBlueLabel},
        {outInMacro, false, ModView::kGreyLabel},    {plain, true, ModView::kSelectedLabel},
        {instrument, true, ModView::kSelectedLabel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ModuleName(*c.module));
        SetModuleSelected(*c.module, c.selected);
        const ModView::Label label = LooseBox(c.module)->ComputeLabel();
        EXPECT_EQ(label.fill, c.colours.fill);
        EXPECT_EQ(label.line, c.colours.line);
        EXPECT_STREQ(label.text.GetText(), ModuleName(*c.module).c_str());
        EXPECT_FALSE(label.order);
        // Some modules appear in more than one case, and the selection belongs to the module
        // rather than to the box, so it is taken back before the next case.
        SetModuleSelected(*c.module, false);
    }
}

TEST_F(ModViewTest, ShowSortingNumbersTheBoxesByTheProcessingOrderAndAUnitDelayTwice) {
    OrderEngine engine(s_.ensemble);
    TSModul* osc = s_.Create(MT_Sine);
    TSModul* delay = s_.Create(MT_UnitDelay);
    TSModul* out = s_.Create(MT_AudioOut);
    // Voice memory is allocated before the modules enter the process list, unless their creation
    // already did so.
    for (TSModul* module : {osc, delay})
        if (module->mpMem == nullptr) module->AllocVoiceMemory();
    engine.AddModule(*osc);   // entry 0
    engine.AddModule(*delay); // entries 1 and 2 (its input step)
    ModView* oscBox = LooseBox(osc);
    ModView* delayBox = LooseBox(delay);
    ModView* outBox = LooseBox(out);
    controller_.ToggleShowSorting();
    ASSERT_TRUE(controller_.IsShowSortingOn());
    // A box does not ask for its place while it computes the label. The timer tick fetches the
    // order and keeps it in the box, so without this tick the labels below would still show names.
    for (ModView* box : {oscBox, delayBox, outBox})
        box->OnTimerRefresh();

    ModView::Label label = oscBox->ComputeLabel();
    // The list counts from 0 and the label from 1, so entry 0 reads "1".
    EXPECT_STREQ(label.text.GetText(), "1");
    EXPECT_TRUE(label.order);
    EXPECT_EQ(label.offset, TPoint(2, 4));
    EXPECT_EQ(label.fill, 0xFF000080u);
    EXPECT_EQ(label.line, 0xFFC17878u);
    // The Unit Delay: its input step's number, then its own.
    label = delayBox->ComputeLabel();
    // Entry 2, the input step, gives "3" as the main text, and entry 1 gives "2" as the second.
    EXPECT_STREQ(label.text.GetText(), "3");
    EXPECT_STREQ(label.second.GetText(), "2");
    EXPECT_EQ(label.font, ModView::kOrderFont);
    // The Audio Out counts the list even without a place in it.
    label = outBox->ComputeLabel();
    // The 3 is the length of the whole list: one entry for the oscillator and two for the Unit
    // Delay.
    EXPECT_STREQ(label.text.GetText(), "Cnt: 3");
    SetModuleSelected(*osc, true);
    // Selection changes the fill of an order label too, but to a different colour than that of a
    // selected name.
    EXPECT_EQ(oscBox->ComputeLabel().fill, 0xFF0000FFu);

    // Switched off: the next tick forgets the order and the name comes back.
    controller_.ToggleShowSorting();
    oscBox->OnTimerRefresh();
    // Minus one marks a box that has no place in the order; ComputeLabel then falls back to the
    // name.
    EXPECT_EQ(oscBox->GetOrderFirst(), -1);
    EXPECT_FALSE(oscBox->ComputeLabel().order);
    EXPECT_STREQ(oscBox->ComputeLabel().text.GetText(), ModuleName(*osc).c_str());
}

TEST_F(ModViewTest, TheLampShowsMutedMonoPolyOrOff) {
    TSModul* osc = s_.Create(MT_Sine);
    TSModul* instrument = s_.Create(MT_Instrument);
    ModView* oscBox = LooseBox(osc);
    ModView* instrumentBox = LooseBox(instrument);
    struct Case {
        const char* what;
        bool muted;
        bool inactive;
        bool mono;
        bool containsActive;
        int32_t osc;
        int32_t instrument;
    };
    // The order of precedence shows in the last three rows. Muted wins over everything else. An
    // inactive instrument still counts as active when it holds an active module, and then mono or
    // poly decides its lamp; the oscillator ignores that flag and stays off.
    const Case cases[] = {
        {"active poly", false, false, false, false, ModView::kLampPoly, ModView::kLampPoly},
        {"active mono", false, false, true, false, ModView::kLampMono, ModView::kLampMono},
        {"inactive", false, true, false, false, ModView::kLampOff, ModView::kLampOff},
        {"inactive holding an active module", false, true, false, true, ModView::kLampOff,
         ModView::kLampPoly},
        {"inactive mono holding an active module", false, true, true, true, ModView::kLampOff,
         ModView::kLampMono},
        {"muted", true, false, true, true, ModView::kLampMuted, ModView::kLampMuted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (TSModul* module : {osc, instrument}) {
            // Both flag bytes are written whole, so nothing from the module's creation or from the
            // previous case remains.
            module->mFlags0 = static_cast<uint8_t>((c.muted ? TSModul::kF0Muted : 0) |
                                                   (c.inactive ? TSModul::kF0Inactive : 0));
            module->mFlags2 = static_cast<uint8_t>((c.mono ? TSModul::kF2ForcedMono : 0) |
                                                   (c.containsActive ? TSModul::kF2ContainsActive : 0));
        }
        EXPECT_EQ(oscBox->LampResource(), c.osc);
        EXPECT_EQ(instrumentBox->LampResource(), c.instrument);
    }
    // Boxes without a lamp draw none.
    EXPECT_EQ(LooseBox(s_.Create(MT_Constant))->LampResource(), 0);
}

TEST_F(ModViewTest, TheAudioInLampIsMonoWhileThePlayerHoldsAFile) {
    auto player = std::make_unique<TestDeck>();
    // The ensemble takes ownership of the deck in the next step; the plain pointer is kept to
    // change the file name afterwards.
    TestDeck* deck = player.get();
    s_.ensemble.SetDecks(nullptr, std::move(player));
    TSModul* in = s_.Create(MT_AudioIn);
    ModView* box = LooseBox(in);
    EXPECT_EQ(box->LampResource(), ModView::kLampOff); // no file, no channel enabled
    deck->file = "take.wav";
    EXPECT_EQ(box->LampResource(), ModView::kLampMono);
    in->mFlags0 |= TSModul::kF0Muted;
    // Mute wins here as well, although the deck still holds its file.
    EXPECT_EQ(box->LampResource(), ModView::kLampMuted);
}

// --- Hits and paint ---

TEST_F(ModViewTest, HitsTheLabelStripTheBoxOrTheWholeView) {
    ModView* box = Box(s_.Create(MT_Sine), TPoint(40, 40)); // 88 x 56, strip (1, 43, 87, 55)
    struct Case {
        int32_t code;
        TPoint point;
        bool relative;
        bool hit;
    };
    // Areas include their left and top and exclude their right and bottom, so x = 88 misses a box
    // 88 wide while (87, 55) is its last pixel. Without `relative` the point is in window
    // coordinates and the box's corner is taken off: (50, 85) becomes (10, 45), inside the strip,
    // and (10, 10) becomes (-30, -30), outside the box.
    const Case cases[] = {
        {TessornKGLControlBase::kHitWhole, {10, 10}, true, true},
        {TessornKGLControlBase::kHitWhole, {88, 10}, true, false},
        {TessornKGLControlBase::kHitSelect, {10, 10}, true, true},
        {TessornKGLControlBase::kHitRightPress, {87, 55}, true, true},
        {TessornKGLControlBase::kHitDrag, {-1, 10}, true, false},
        {0x1, {10, 45}, true, true},   // the strip
        {0x1, {10, 10}, true, false},  // not the strip
        {0x10, {10, 10}, true, true},  // anywhere in the box
        {0x10, {10, 56}, true, false}, // below it
        {0x2, {10, 45}, true, false},  // no hit area
        {0x1, {50, 85}, false, true},  // window coordinates
        {TessornKGLControlBase::kHitSelect, {10, 10}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.code << std::dec << " at " << c.point.x << "," << c.point.y);
        EXPECT_EQ(box->HitTest(c.code, c.point, c.relative), c.hit);
    }
}

TEST_F(ModViewTest, PaintsBodyEdgesLabelStripAndLamp) {
    TSModul* osc = s_.Create(MT_Sine);
    ModView* box = LooseBox(osc); // 88 x 56 at (0, 0)
    QX::UIA::Picture picture;
    // The picture is larger than the box and filled with a colour the box does not use, so a pixel
    // painted outside the box, or one left out inside it, would show.
    picture.create(100, 70);
    picture.fill(0xff123456u);
    box->Paint(picture, QX::GP::Region(QX::KGL::Rect{0, 0, 100, 70}));
    EXPECT_EQ(picture.getPixel(30, 20), ModView::kBodyColour);
    EXPECT_EQ(picture.getPixel(87, 20), ModView::kDarkEdge);          // right edge
    EXPECT_EQ(picture.getPixel(30, 55), ModView::kDarkEdge);          // bottom edge
    EXPECT_EQ(picture.getPixel(30, 0), ModView::kLightEdge);          // top edge
    EXPECT_EQ(picture.getPixel(0, 20), ModView::kLightEdge);          // left edge
    EXPECT_EQ(picture.getPixel(30, 41), ModView::kDarkEdge);          // the strip's groove (H - 15)
    EXPECT_EQ(picture.getPixel(30, 42), ModView::kDefaultLabel.line); // the line above the strip
    EXPECT_EQ(picture.getPixel(0, 48), ModView::kDefaultLabel.line);  // its left side
    // The lamp is 9 x 9 at (76, 44) and so covers x from 76 to 84 and y from 44 to 52. This point
    // is its bottom right corner, and the strip's fill shows here only because the lamp's picture
    // lets it through.
    EXPECT_EQ(picture.getPixel(84, 52), ModView::kDefaultLabel.fill); // the strip past the text
    EXPECT_EQ(picture.getPixel(95, 20), 0xff123456u);                 // nothing outside the box
    // The lamp at (76, 44): its middle is the lamp picture's (a new module is inactive).
    ASSERT_EQ(box->LampResource(), ModView::kLampOff);
    const uint32_t lampMiddle = picture.getPixel(80, 48);
    // Checked on its own, because a lamp that was never drawn would leave the strip's fill at this
    // point.
    EXPECT_NE(lampMiddle, ModView::kDefaultLabel.fill);
    // The lamp's middle is its pixel (4, 4), hence 76 + 4 and 44 + 4. The painted picture is
    // opaque, so the alpha of the lamp's own pixel is forced to full before the two are compared.
    EXPECT_EQ(lampMiddle, ModView::SharedLamp(ModView::kLampOff)->getPixel(4, 4) | 0xff000000u);

    // Selected, the strip takes the selected fill.
    SetModuleSelected(*osc, true);
    box->Paint(picture, QX::GP::Region(QX::KGL::Rect{0, 0, 100, 70}));
    EXPECT_EQ(picture.getPixel(84, 52), ModView::kSelectedLabel.fill);
}

// --- Menu and commands ---

TEST(ModViewMenu, FlagsFollowTheTypeAndTheProtection) {
    using M = ModView;
    struct Case {
        int32_t type;
        int32_t open;
        int32_t locked;
    };
    // Cut, Copy, Duplicate and Delete as one set of bits. In the cases below the Audio In is the
    // type that lacks it.
    const int32_t edit = M::kMenuEditSet;
    // Protection takes away what would change the structure: the edit set, Mono and Renumber go in
    // each case that had them. Mute goes as well, except on an instrument, which keeps both Mute
    // and Solo. Properties, Panel, Structure, Save As and MIDI Learn stay where the type has them.
    const Case cases[] = {
        {MT_Macro,
         M::kMenuMono | M::kMenuMute | M::kMenuSaveAs | M::kMenuStructure | M::kMenuPanel |
             M::kMenuProperties | edit,
         M::kMenuSaveAs | M::kMenuStructure | M::kMenuPanel | M::kMenuProperties},
        {MT_Instrument,
         M::kMenuMute | M::kMenuSolo | M::kMenuSaveAs | M::kMenuStructure | M::kMenuPanel |
             M::kMenuProperties | edit,
         M::kMenuMute | M::kMenuSolo | M::kMenuSaveAs | M::kMenuStructure | M::kMenuPanel |
             M::kMenuProperties},
        {MT_Send, M::kMenuMute | M::kMenuProperties | edit, M::kMenuProperties},
        {MT_ClockOut, M::kMenuMute | M::kMenuProperties | edit, M::kMenuProperties},
        {MT_Receive, M::kMenuMute | M::kMenuPanel | M::kMenuProperties | edit,
         M::kMenuPanel | M::kMenuProperties},
        {MT_Fader, M::kMenuMidiLearn | M::kMenuPanel | M::kMenuProperties | edit,
         M::kMenuMidiLearn | M::kMenuPanel | M::kMenuProperties},
        {MT_XY, M::kMenuMono | M::kMenuMute | M::kMenuMidiLearn | M::kMenuPanel | M::kMenuProperties | edit,
         M::kMenuMidiLearn | M::kMenuPanel | M::kMenuProperties},
        {MT_Text, M::kMenuPanel | M::kMenuProperties | edit, M::kMenuPanel | M::kMenuProperties},
        {MT_Constant, M::kMenuProperties | edit, M::kMenuProperties},
        {MT_Selector, M::kMenuMono | M::kMenuMute | M::kMenuRenumber | M::kMenuProperties | edit,
         M::kMenuProperties},
        {MT_GrainCloud, M::kMenuMono | M::kMenuMute | M::kMenuPanel | M::kMenuProperties | edit,
         M::kMenuPanel | M::kMenuProperties},
        {MT_AudioIn, M::kMenuMute | M::kMenuProperties, M::kMenuProperties},
        {MT_Sine, M::kMenuMono | M::kMenuMute | M::kMenuProperties | edit, M::kMenuProperties},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(M::MenuFlagsOf(c.type, false), c.open);
        EXPECT_EQ(M::MenuFlagsOf(c.type, true), c.locked);
    }
}

// Reduces the lines to their texts, so that order, wording and separators can be compared as one
// list.
std::vector<std::string> Texts(const std::vector<ModView::MenuLine>& lines) {
    std::vector<std::string> texts;
    for (const ModView::MenuLine& line : lines)
        texts.push_back(line.text);
    return texts;
}

TEST(ModViewMenu, EntriesInGroupsWithSeparatorsOnlyBetweenFilledGroups) {
    using V = std::vector<std::string>;
    // The wording follows the type as well as the flags: the same panel bit reads "Show in Panel"
    // for a fader and a macro but "Panel" for an instrument, and the save entry names the kind of
    // module.
    EXPECT_EQ(Texts(ModView::MenuLinesOf(MT_Fader, ModView::MenuFlagsOf(MT_Fader, true))),
              (V{"MIDI Learn", "-", "Show in Panel", "-", "Properties"}));
    EXPECT_EQ(
        Texts(ModView::MenuLinesOf(MT_Instrument, ModView::MenuFlagsOf(MT_Instrument, true))),
        (V{"Mute", "Solo", "-", "Save Instrument As...", "-", "Panel", "Structure", "-", "Properties"}));
    EXPECT_EQ(Texts(ModView::MenuLinesOf(MT_Macro, ModView::MenuFlagsOf(MT_Macro, false))),
              (V{"Mono", "Mute", "-", "Cut", "Copy", "Duplicate", "Delete", "-", "Save Macro As...", "-",
                 "Show in Panel", "Structure", "-", "Properties"}));
    EXPECT_EQ(Texts(ModView::MenuLinesOf(MT_Selector, ModView::MenuFlagsOf(MT_Selector, false))),
              (V{"Mono", "Mute", "-", "Cut", "Copy", "Duplicate", "Delete", "-", "Renumber Port-Labels", "-",
                 "Properties"}));
    // A Save As bit on a type that has no file of its own adds nothing, nor a separator.
    EXPECT_EQ(Texts(ModView::MenuLinesOf(MT_Sine, ModView::kMenuSaveAs | ModView::kMenuProperties)),
              (V{"Properties"}));
    // No menu of any type starts or ends with a separator or doubles one.
    for (int32_t type = 0; type < 600; ++type) {
        for (const bool locked : {false, true}) {
            const V texts = Texts(ModView::MenuLinesOf(type, ModView::MenuFlagsOf(type, locked)));
            // This has to stop the test, because front and back of an empty list are undefined.
            ASSERT_FALSE(texts.empty()) << type;
            EXPECT_NE(texts.front(), "-") << type;
            EXPECT_NE(texts.back(), "-") << type;
            for (size_t i = 1; i < texts.size(); ++i)
                EXPECT_FALSE(texts[i] == "-" && texts[i - 1] == "-") << type;
        }
    }
}

TEST_F(ModViewTest, TheMenuShowsAtTheBoxPointAndRunsTheChosenCommand) {
    TSModul* osc = s_.Create(MT_Sine);
    ModView* box = Box(osc, TPoint(40, 40));
    TestStructureWindow& window = Window();
    // Set before the menu opens, since the recording window answers at once.
    window.chosen = ModView::kCmdCopy;
    EXPECT_TRUE(box->ShowContextMenu(TPoint(5, 6)));
    ASSERT_EQ(window.menus.size(), 1u);
    EXPECT_EQ(window.menus[0], (std::vector<std::string>{"Mono", "Mute", "-", "Cut", "Copy", "Duplicate",
                                                         "Delete", "-", "Properties"}));
    // The point is given relative to the box and the menu wants window coordinates: (40, 40) plus
    // (5, 6) is (45, 46).
    EXPECT_EQ(window.menuPoints[0], TPoint(45, 46));
    // The box itself is the menu's target, so the enabled and ticked states are asked of the box
    // even for commands that it later hands to the window.
    EXPECT_EQ(window.menuTargets[0], box);
    // The chosen Copy went to the structure window to run on its selection.
    EXPECT_EQ(window.commands, (std::vector<TestStructureWindow::Command>{{ModView::kCmdCopy, 0}}));

    // Nothing chosen runs nothing.
    window.chosen = -1;
    box->ShowContextMenu(TPoint(5, 6));
    // Still the one Copy from before: the second menu added no command.
    EXPECT_EQ(window.commands.size(), 1u);
}

TEST_F(ModViewTest, SelectionCommandsGoToTheWindowUnlessTheEnsembleIsProtected) {
    TSModul* osc = s_.Create(MT_Sine);
    ModView* box = Box(osc);
    TestStructureWindow& window = Window();
    struct Case {
        int32_t id;
        int32_t forwarded;
    };
    // Four commands are handed on under their own id. Mute and Mono change to their toggle ids,
    // because the window applies them to its selection rather than to this one box.
    const Case cases[] = {
        {ModView::kCmdCut, ModView::kCmdCut},         {ModView::kCmdCopy, ModView::kCmdCopy},
        {ModView::kCmdDelete, ModView::kCmdDelete},   {ModView::kCmdDuplicate, ModView::kCmdDuplicate},
        {ModView::kCmdMute, ModView::kCmdToggleMute}, {ModView::kCmdMono, ModView::kCmdToggleMono}};
    for (const bool locked : {false, true}) {
        s_.ensemble.SetPanelLocked(locked);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.id << (locked ? " protected" : ""));
            window.commands.clear();
            bool known = false;
            // In a protected ensemble the box still claims the command and answers 0; it merely
            // hands nothing on. A maintainer who returned false there instead would change who
            // gets to see the command next.
            EXPECT_EQ(Ask(*box, c.id, TessornCmdHandler::kPhaseExecute, &known), 0);
            EXPECT_TRUE(known);
            const std::vector<TestStructureWindow::Command> none, forwarded = {{c.forwarded, 0}};
            EXPECT_EQ(window.commands, locked ? none : forwarded);
        }
    }
    s_.ensemble.SetPanelLocked(false);
}

TEST_F(ModViewTest, CommandsAnswerTheirEnabledAndCheckedStates) {
    TSModul* osc = s_.Create(MT_Sine);
    TSModul* out = s_.Create(MT_AudioOut);
    ModView* box = LooseBox(osc);
    ModView* outBox = LooseBox(out);
    using P = TessornCmdHandler::Phase;
    // Mono is offered as the type allows; ticked by the module's state, as Mute and Solo are.
    EXPECT_EQ(Ask(*box, ModView::kCmdMono, P::kPhaseEnabled),
              GetModDat(MT_Sine)->voiceModeSwitchable != 0 ? 1 : 0);
    EXPECT_EQ(Ask(*outBox, ModView::kCmdMono, P::kPhaseEnabled),
              GetModDat(MT_AudioOut)->voiceModeSwitchable != 0 ? 1 : 0);
    // Guards the two checks above: unless the two types differ, they would both test the same
    // answer.
    EXPECT_NE(GetModDat(MT_Sine)->voiceModeSwitchable != 0, GetModDat(MT_AudioOut)->voiceModeSwitchable != 0);
    EXPECT_EQ(Ask(*box, ModView::kCmdMono, P::kPhaseChecked), 0);
    osc->SetForcedMonoFlag(true);
    EXPECT_EQ(Ask(*box, ModView::kCmdMono, P::kPhaseChecked), 1);
    EXPECT_EQ(Ask(*box, ModView::kCmdMute, P::kPhaseChecked), 0);
    osc->mFlags0 |= TSModul::kF0Muted;
    EXPECT_EQ(Ask(*box, ModView::kCmdMute, P::kPhaseChecked), 1);
    EXPECT_EQ(Ask(*box, ModView::kCmdMidiLearn, P::kPhaseChecked), 0);
    controller_.ToggleMidiLearn();
    // MIDI Learn is a state of the controller, not of the module, so the tick is compared with the
    // controller's own answer. It is switched back right after.
    EXPECT_EQ(Ask(*box, ModView::kCmdMidiLearn, P::kPhaseChecked), controller_.IsMidiLearnOn() ? 1 : 0);
    controller_.ToggleMidiLearn();
    // Plain commands are enabled and never ticked; the tape commands follow the module.
    for (const int32_t id : {ModView::kCmdProperties, ModView::kCmdStructure, ModView::kCmdPanel,
                             ModView::kCmdSaveStructure, ModView::kCmdNothing, ModView::kCmdCut}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Ask(*box, id, P::kPhaseEnabled), 1);
        EXPECT_EQ(Ask(*box, id, P::kPhaseChecked), 0);
    }
    EXPECT_EQ(Ask(*box, ModView::kCmdReloadAudio, P::kPhaseEnabled), osc->CanEditTapeB() ? 1 : 0);
    // Ids of other handlers are not the box's.
    bool known = true;
    // An unknown id is refused, yet the answer is still set to 0, since the start value in Ask is
    // -7.
    EXPECT_EQ(Ask(*box, 4005, P::kPhaseEnabled, &known), 0);
    EXPECT_FALSE(known);
    Ask(*box, 1552, P::kPhaseExecute, &known);
    EXPECT_FALSE(known);
}

TEST_F(ModViewTest, SoloIsOneUndoStepEvenInAProtectedEnsemble) {
    TSModul* instrument = s_.Create(MT_Instrument);
    // A loose box is enough here, because the box runs Solo itself and needs no window to hand it
    // to.
    ModView* box = LooseBox(instrument);
    s_.ensemble.SetPanelLocked(true);
    const int before = s_.undo().GetStepCount();
    // Execution must work with the panel locked, which matches the menu: Solo stays in a protected
    // instrument's menu.
    Ask(*box, ModView::kCmdSolo, TessornCmdHandler::kPhaseExecute);
    EXPECT_TRUE(instrument->IsMonitored());
    EXPECT_EQ(Ask(*box, ModView::kCmdSolo, TessornCmdHandler::kPhaseChecked), 1);
    // Exactly one step, so that a single Undo takes the solo back.
    EXPECT_EQ(s_.undo().GetStepCount(), before + 1);
    EXPECT_EQ(s_.undo().GetUndoName(), "Solo on");
    s_.undo().Undo();
    EXPECT_FALSE(instrument->IsMonitored());
    s_.ensemble.SetPanelLocked(false);
}

// --- Mouse and keys ---

TEST_F(ModViewTest, ArrowKeysMoveTheSelectionAsOneStepByFourOrFortyWithCtrl) {
    TSModul* a = s_.Create(MT_Sine);
    TSModul* b = s_.Create(MT_Sine);
    ModView* boxA = Box(a, TPoint(80, 80));
    ModView* boxB = Box(b, TPoint(200, 80));
    QX::UIA::KeyEvent up{129, 129, true};
    // The box refuses the key as long as its own module is not selected, so nothing moves and no
    // step is made.
    EXPECT_EQ(boxA->OnKeyDown(up), 0); // not selected
    SetModuleSelected(*a, true);
    SetModuleSelected(*b, true);
    struct Case {
        int32_t key;
        TPoint a;
    };
    // The cases build on each other, starting from (80, 80). Key 129 moves up, 130 down, 131 left
    // and 132 right, by 4 each. With Ctrl the step is 40, so the fifth case goes from x 80 to 120
    // and the last from y 80 to 40.
    const Case cases[] = {{129, {80, 76}},
                          {130, {80, 80}},
                          {131, {76, 80}},
                          {132, {80, 80}},
                          {132 | QX::UIA::kCtrlBit, {120, 80}},
                          {129 | QX::UIA::kCtrlBit, {120, 40}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const int steps = s_.undo().GetStepCount();
        QX::UIA::KeyEvent key{c.key, c.key & 0xffff, true};
        // The key goes to the first box alone; the second moves because its module is selected
        // too.
        EXPECT_EQ(boxA->OnKeyDown(key), 1);
        EXPECT_EQ(boxA->GetPosition(), c.a);
        // The second box started 120 to the right of the first, and moving the selection as a
        // whole must keep that distance.
        EXPECT_EQ(boxB->GetPosition(), TPoint(c.a.x + 120, c.a.y));
        // One step for two moved boxes. The window adds each move to the command that is open at
        // the time instead of starting one for each box.
        EXPECT_EQ(s_.undo().GetStepCount(), steps + 1);
        EXPECT_EQ(s_.undo().GetUndoName(), "Move Module");
        // The view data follows the box.
        EXPECT_EQ(a->GetModViewData()->mArea.TopLeft(), c.a);
    }
    QX::UIA::KeyEvent other{'A', 'A', true};
    // Keys other than the arrows are left unanswered even though the box is selected, so that they
    // can be handled elsewhere.
    EXPECT_EQ(boxA->OnKeyDown(other), 0);
}

TEST_F(ModViewTest, ADoubleClickOnTheStripShowsPropertiesOnTheBodyOpensTheModule) {
    TSModul* osc = s_.Create(MT_Sine);
    ModView* box = LooseBox(osc); // strip (1, 43, 87, 55)
    QX::UIA::MouseButtonEvent inStrip{10, 48, 0, 1, 3};
    EXPECT_EQ(box->OnLeftDoubleClick(inStrip), 1);
    // Showing the properties makes the module the controller's selected object, which is how this
    // test tells the two outcomes apart.
    EXPECT_EQ(controller_.GetSelectedObject(), osc);
    // On the body of a module without a structure it shows the properties too.
    TSModul* other = s_.Create(MT_Sine);
    QX::UIA::MouseButtonEvent onBody{10, 10, 0, 1, 3};
    EXPECT_EQ(LooseBox(other)->OnLeftDoubleClick(onBody), 1);
    EXPECT_EQ(controller_.GetSelectedObject(), other);
    // On an instrument's body it opens the structure, not the properties.
    TSModul* instrument = s_.Create(MT_Instrument);
    EXPECT_EQ(LooseBox(instrument)->OnLeftDoubleClick(onBody), 1);
    // The selected object is unchanged from the click before, so the properties were not shown for
    // the instrument.
    EXPECT_EQ(controller_.GetSelectedObject(), other);
    QX::UIA::MouseButtonEvent onInstrumentStrip{10, 48, 0, 1, 3};
    // On the strip the type does not matter: an instrument shows its properties there just like an
    // oscillator.
    LooseBox(instrument)->OnLeftDoubleClick(onInstrumentStrip);
    EXPECT_EQ(controller_.GetSelectedObject(), instrument);
}

TEST_F(ModViewTest, TheHintIsTheModulesInfoOnTheFirstRequestOnly) {
    TSModul* osc = s_.Create(MT_Sine);
    osc->mInfo = "Sine oscillator";
    ModView* box = LooseBox(osc);
    TStr text;
    EXPECT_TRUE(box->GetInfoText(text, 1));
    EXPECT_STREQ(text.GetText(), "Sine oscillator");
    TStr refreshed("kept");
    // A repeated request, marked by 0, returns false and must leave the caller's text as it was.
    EXPECT_FALSE(box->GetInfoText(refreshed, 0));
    EXPECT_STREQ(refreshed.GetText(), "kept");
}

TEST_F(ModViewTest, AudioTerminalsDoNotCountForTheSelectionMenu) {
    int32_t counter = 0;
    LooseBox(s_.Create(MT_Sine))->AddToSelectionCount(counter);
    LooseBox(s_.Create(MT_AudioIn))->AddToSelectionCount(counter);
    LooseBox(s_.Create(MT_AudioOut))->AddToSelectionCount(counter);
    LooseBox(s_.Create(MT_Instrument))->AddToSelectionCount(counter);
    // Four boxes are asked and two add themselves, the oscillator and the instrument.
    EXPECT_EQ(counter, 2);
}

TEST_F(ModViewTest, SelectingABoxExclusivelyDeselectsTheRestAndRaisesNothingElse) {
    TSModul* a = s_.Create(MT_Sine);
    TSModul* b = s_.Create(MT_Sine);
    ModView* boxA = LooseBox(a);
    ModView* boxB = LooseBox(b);
    // The second argument says whether the others are deselected. With false both boxes end up
    // selected.
    boxA->SetSelected(true, false);
    boxB->SetSelected(true, false);
    EXPECT_TRUE(boxA->IsSelected());
    // Neither box is in a window, so the first can only lose its selection through the modules,
    // which is where the selection is kept.
    boxB->SetSelected(true, true);
    EXPECT_FALSE(boxA->IsSelected());
    EXPECT_TRUE(boxB->IsSelected());
    boxB->SetSelected(false, false);
    EXPECT_FALSE(IsModuleSelected(*b));
    // Raising and lowering set the form's layer.
    boxA->RaiseBox();
    EXPECT_EQ(boxA->GetAnchor(), ModView::kAnchorRaised);
    boxA->LowerBox();
    EXPECT_EQ(boxA->GetAnchor(), ModView::kAnchorNormal);
}

// --- Port boxes ---

class ModViewPortBoxes : public structtest::WiringFixture {
protected:
    void TearDown() override {
        for (ModView* box : modBoxes)
            window.RemoveChild(box, false);
        modBoxes.clear();
        WiringFixture::TearDown();
    }
    // The module's box as the structure window makes it.
    ModView* ShowBox(TSModul* module, TPoint at) {
        if (module->mpModViewData == nullptr) module->mpModViewData = CreateModViewData(*module);
        // Only the corner of this rectangle counts. The 10 x 10 is a placeholder that the box
        // replaces with the size it works out from its type and ports.
        module->mpModViewData->mArea = TArea(at.x, at.y, at.x + 10, at.y + 10);
        const size_t before = window.GetChildren().size();
        ModView::MakeInWindow(window, *module);
        // Some types get no box. The window then has as many children as before, and taking its
        // last child would return the box of another module.
        if (window.GetChildren().size() == before) return nullptr;
        auto* box = dynamic_cast<ModView*>(window.GetChildren().back());
        if (box != nullptr) modBoxes.push_back(box);
        return box;
    }
    std::vector<ModView*> modBoxes;
};

TEST_F(ModViewPortBoxes, TheBoxGrowsWithItsPortBoxesAndTheirWiresFollowIt) {
    TSModul* mixer = Create(MT_Mixer, 5);
    ASSERT_EQ(InputCountOf(*mixer), 5);
    TSModul* source = Create(MT_Adder, 2);
    ModView* box = ShowBox(mixer, TPoint(200, 40));
    ModView* sourceBox = ShowBox(source, TPoint(40, 40));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(sourceBox, nullptr);
    // The height is 5 x 16 + 24 = 104, so the bottom is 40 + 104 = 144, and the right edge is 200
    // + 88 = 288.
    EXPECT_EQ(box->GetRect(), TArea(200, 40, 288, 144)); // 16 x 5 + 24 high, at its stored place
    EXPECT_EQ(box->GetInPortViewCount(), 5);
    EXPECT_EQ(mixer->GetModViewData()->mArea, box->GetRect());

    // A wire made now is drawn between the two port boxes, and follows the moved box.
    structure.Wire(source, 0, mixer, 4);
    Wire* wire = InputOf(*mixer, 4)->mpWire;
    ASSERT_NE(wire, nullptr);
    box->CreateMissingWireViews();
    ASSERT_NE(wire->GetView(), nullptr);
    const TArea before = wire->GetView()->GetRect();
    // Moves the box by 40 in both directions. The source box stays where it is, so just one end of
    // the wire moves along.
    window.MoveChild(box, TPoint(240, 80), true);
    EXPECT_EQ(mixer->GetModViewData()->mArea.TopLeft(), TPoint(240, 80));
    const TArea after = wire->GetView()->GetRect();
    EXPECT_NE(after, before);
    // The mixer's fifth input is the lower end of the wire, so the bottom of its rectangle goes
    // down by the same 40 as the box.
    EXPECT_EQ(after.bottom - before.bottom, 40);

    // One more block of inputs: the model's code -1 brings the boxes and the size up to it.
    ASSERT_NE(mixer->AddPortBlock(InputCountOf(*mixer), 1, 0, 0), 0);
    box->Notify(-1);
    EXPECT_EQ(box->GetInPortViewCount(), 6);
    // Six rows give 6 x 16 + 24 = 120.
    EXPECT_EQ(box->GetSize(), TPoint(88, 120));
}

TEST_F(ModViewPortBoxes, TheGrowthMarksTellWhetherOneMoreBlockFits) {
    struct Case {
        const char* what;
        TSModul* module;
        bool inputs;
        bool outputs;
    };
    // Forty inputs are the limit for a side, the same 40 rows at which the height of a box stops
    // growing.
    TSModul* full = Create(MT_Adder, 40);
    // If the module had been created with fewer inputs, the "adder of forty" case would not test
    // the limit.
    ASSERT_EQ(InputCountOf(*full), 40);
    const Case cases[] = {
        {"adder of two", Create(MT_Adder, 2), true, false},   {"adder of forty", full, false, false},
        {"mixer", Create(MT_Mixer, 4), true, false},          {"sine", Create(MT_Sine), false, false},
        {"distributor", Create(MT_Distributor), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Inputs and outputs are asked separately: an adder and a mixer can grow on the input
        // side, the distributor on the output side, and a sine on neither.
        EXPECT_EQ(ModView::CanGrowInputs(*c.module), c.inputs);
        EXPECT_EQ(ModView::CanGrowOutputs(*c.module), c.outputs);
    }
}

TEST_F(ModViewPortBoxes, AVoiceSpreaderGetsNoBox) {
    // Null here means that making the box added no child to the window.
    EXPECT_EQ(ShowBox(Create(MT_VoiceSpreader), TPoint(40, 40)), nullptr);
}

} // namespace

// A repaint of a strip of a box that lies under one of its port boxes alone (the end of a wire
// lowered below the boxes again) draws the box's face there: a port box draws only its marker and
// label and covers nothing of the box under it.
TEST_F(ModViewTest, ARepaintUnderAPortBoxDrawsTheBoxBelowIt) {
    // The draw mode is global to the process, so it is kept here and put back at the end for the
    // tests that follow.
    const int32_t previousMode = QX::KGL::GetDefaultDrawMode();
    QX::KGL::SetDefaultDrawMode(QX::KGL::kDrawLayered);
    RegisterViewFormTypes();
    {
        // The inner block ends the window's life before the draw mode is put back, so the window
        // does not see the mode change.
        structtest::TestStructureWindow window(*s_.top);
        window.setResourceManager(&res);
        window.setContainer(&container);
        window.setSize({400, 300});
        window.resize({400, 300});
        window.updateAppearance();
        TSModul* pitch = s_.Create(MT_Constant);
        ASSERT_NE(pitch->mpModViewData, nullptr);
        pitch->mpModViewData->mArea = TArea(16, 16, 26, 26);
        ModView* box = ModView::MakeInWindow(window, *pitch);
        ASSERT_NE(box, nullptr);
        PortView* port = OutputOf(*pitch, 0)->mpView;
        ASSERT_NE(port, nullptr);
        // The port box must claim no opaque area. If it did, a repaint could skip the box where
        // the port box lies over it, and the column checked below would keep its old pixels.
        QX::GP::Region covered;
        EXPECT_FALSE(port->getOpaqueRegion(covered)) << "a port box claims to cover the box under it";

        const TArea rect = box->GetRect();
        // The right side of a rectangle is exclusive, so the last column of the box is one to the
        // left of it. A Constant is 60 x 16, so from x = 16 its right is 76 and the last column is
        // 75.
        const int32_t edge = rect.right - 1;
        QX::UIA::Picture picture;
        picture.create(400, 300);
        picture.fill(0xff123456u);
        box->paint(picture, QX::GP::Region(QX::KGL::Rect{rect.left, rect.top, rect.right, rect.bottom}));
        // Confirms that a full paint draws the dark edge here; without that the strip test below
        // would prove nothing.
        ASSERT_EQ(picture.getPixel(edge, rect.top + 8), ModView::kDarkEdge);
        // The strip of the box's last column that the wire's rectangle covered, below the port
        // box's first rows.
        const QX::KGL::Rect strip{edge, rect.top + 2, edge + 1, rect.bottom};
        // Spoils the column first, so that a pixel the second paint leaves out keeps the marker
        // colour and is found.
        for (int32_t y = strip.top; y < strip.bottom; ++y)
            picture.setPixel(edge, y, 0xff123456u);
        // Painted again with the narrow strip as its region, as happens when just a small part of
        // the box needs redrawing.
        box->paint(picture, QX::GP::Region(strip));
        for (int32_t y = strip.top; y < strip.bottom; ++y)
            EXPECT_EQ(picture.getPixel(edge, y), ModView::kDarkEdge) << y;
        // The box is taken down while its window still exists, since the window goes at the end of
        // this block.
        pitch->mpModViewData->RemoveView();
    }
    QX::KGL::SetDefaultDrawMode(previousMode);
}
