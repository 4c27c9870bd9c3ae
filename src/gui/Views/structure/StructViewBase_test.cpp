// The structure windows' views on the host: which commands each window enables, the deferred
// deletions of modules and wires as one undo step each, the Audio In and Out refusal, protection,
// the clipboard, the mute commands of the selection, the menus and the drops.
#include "StructView.h"
#include "StructureViewHooks.h"

#include "DocumentAccess.h"
#include "EditTestSupport_test.h"
#include "Events_UIA.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "TTessorn.h"
#include "UndoManager.h"
#include "ModViewData.h"
#include "Wire.h"
#include "WireView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using edittest::EditStructure;

namespace {

// A window whose menus are recorded and answered with a chosen id.
template <class View> class Recording : public View {
public:
    using View::View;
    std::vector<std::vector<StructViewBase::MenuLine>> shown;
    int32_t chosen = -1;

protected:
    int32_t ShowMenuLines(const std::vector<StructViewBase::MenuLine>& lines,
                          const TPoint& /*point*/) override {
        shown.push_back(lines);
        return chosen;
    }
};

std::vector<std::string> Texts(const std::vector<StructViewBase::MenuLine>& lines) {
    std::vector<std::string> texts;
    for (const auto& line : lines)
        texts.push_back(line.id == StructViewBase::MenuLine::kSeparator ? "-" : line.text);
    return texts;
}

class StructViewTest : public ::testing::Test {
protected:
    StructViewTest() {
        s_.top->CreateEnsembleRoot();
        controller_.AttachEnsemble(&s_.ensemble);
        instrument_ = s_.Create(MT_Instrument);
        macro_ = s_.Create(instrument_, MT_Macro);
    }
    ~StructViewTest() override { controller_.AttachEnsemble(nullptr); }

    static int32_t Ask(StructViewBase& view, int32_t id, int32_t phase, bool* known = nullptr) {
        int32_t value = phase == 1 ? 1 : 0;
        const bool handled = view.HandleCommand(id, phase, &value);
        if (known != nullptr) *known = handled;
        return value;
    }
    // Runs an event through the window as the form does; the deferred work follows it.
    static void Event(StructViewBase& view) {
        QX::UIA::MouseMoveEvent move{};
        view.handleEvent(QX::UIA::kEventMouseMove, &move);
    }
    int Steps() { return s_.undo().GetStepCount(); }

    EditStructure s_;
    TTessorn controller_;
    TSModul* instrument_ = nullptr;
    TSModul* macro_ = nullptr;
};

// Which window enables which command: the file and type entries by the kind of window, "Show in
// Structure" everywhere but in the top structure, Paste only with a clipboard.
TEST_F(StructViewTest, EachWindowEnablesItsCommands) {
    Recording<StructView> macroView(*macro_, &controller_);
    Recording<EnsembleStructView> topView(*s_.top, &controller_);
    struct Case {
        StructViewBase* view;
        int32_t id;
        int32_t enabled;
    };
    const Case cases[] = {
        {&macroView, 5000 + MT_In, 1},
        {&macroView, 5000 + MT_Send, 1},
        {&macroView, 5000 + MT_Adder, 1},
        {&macroView, 8000, 1},
        {&macroView, 10000, 1},
        {&macroView, StructViewBase::kShowInStructure, 1},
        {&macroView, StructViewBase::kPaste, 0},
        {&topView, 5000 + MT_Adder, 0},
        {&topView, 5000 + MT_Instrument, 0},
        {&topView, 8000, 0},
        {&topView, 9999, 0},
        {&topView, 10000, 1},
        {&topView, 11999, 1},
        {&topView, StructViewBase::kShowInStructure, 0},
        {&topView, StructViewBase::kSelectAll, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        bool known = false;
        EXPECT_EQ(Ask(*c.view, c.id, 1, &known), c.enabled);
        EXPECT_TRUE(known);
        // Nothing is ever ticked.
        EXPECT_EQ(Ask(*c.view, c.id, 2), 0);
    }
    bool known = true;
    Ask(macroView, 4000, 1, &known);
    EXPECT_FALSE(known);
}

// Cut with an Audio In among the selection says why once and leaves clipboard and structure.
TEST_F(StructViewTest, CutWithAnAudioTerminalSaysSoOnceAndChangesNothing) {
    TSModul* audioIn = s_.Create(instrument_, MT_AudioIn);
    TSModul* adder = s_.Create(instrument_, MT_Adder);
    SetModuleSelected(*audioIn, true);
    SetModuleSelected(*adder, true);
    Recording<StructView> view(*instrument_, &controller_);
    const int children = ChildCountOf(*instrument_);
    const int steps = Steps();
    Ask(view, StructViewBase::kCut, 0);
    Event(view);
    EXPECT_EQ(edittest::Messages().size(), 1u);
    EXPECT_FALSE(s_.ensemble.IsClipboardFilled());
    EXPECT_EQ(ChildCountOf(*instrument_), children);
    EXPECT_EQ(Steps(), steps);
}

// Delete with only a wire selected takes the wire in one step and keeps the modules; undo brings
// it back. Deleting a module waits for the end of the event that asked.
TEST_F(StructViewTest, DeleteRunsAfterTheEventAsOneStep) {
    TSModul* constant = s_.Create(instrument_, MT_Constant);
    TSModul* adder = s_.Create(instrument_, MT_Adder);
    s_.Wire(constant, 0, adder, 0);
    Recording<StructView> view(*instrument_, &controller_);
    const int children = ChildCountOf(*instrument_);
    TInPort* input = nullptr;
    TOutPort* output = nullptr;
    ASSERT_FALSE(SelectedInputWire(*adder, 0, input, output));
    adder->mppInPort[0]->mpWire->SetSelected(true);
    ASSERT_TRUE(SelectedInputWire(*adder, 0, input, output));

    const int steps = Steps();
    Ask(view, StructViewBase::kDelete, 0);
    EXPECT_TRUE(view.GetPendingDelete());
    Event(view);
    EXPECT_FALSE(view.GetPendingDelete());
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(s_.undo().GetUndoName(), "Delete Modules/Wires");
    EXPECT_EQ(ChildCountOf(*instrument_), children);
    EXPECT_EQ(adder->mppInPort[0]->mpWire, nullptr);
    s_.undo().Undo();
    EXPECT_NE(adder->mppInPort[0]->mpWire, nullptr);

    SetModuleSelected(*constant, true);
    Ask(view, StructViewBase::kDelete, 0);
    EXPECT_EQ(ChildCountOf(*instrument_), children);
    Event(view);
    EXPECT_EQ(ChildCountOf(*instrument_), children - 1);
    EXPECT_EQ(s_.undo().GetUndoName(), "Delete Modules/Wires");
}

// A macro that holds an instrument goes with it in one step, and comes back whole.
TEST_F(StructViewTest, AMacroHoldingAnInstrumentIsDeletedInOneStep) {
    TSModul* outer = s_.Create(instrument_, MT_Macro);
    TSModul* inner = s_.Create(outer, MT_Instrument);
    ASSERT_NE(inner, nullptr);
    Recording<StructView> view(*instrument_, &controller_);
    SetModuleSelected(*outer, true);
    const int children = ChildCountOf(*instrument_);
    const int steps = Steps();
    view.DeleteSelection();
    Event(view);
    EXPECT_EQ(ChildCountOf(*instrument_), children - 1);
    EXPECT_EQ(Steps(), steps + 1);
    s_.undo().Undo();
    ASSERT_EQ(ChildCountOf(*instrument_), children);
    EXPECT_EQ(ChildCountOf(*ChildOf(*instrument_, children - 1)), 1);
}

// A protected ensemble: the clipboard and deleting commands do nothing and say nothing; Select All
// and mute still work.
TEST_F(StructViewTest, AProtectedEnsembleRefusesEditsSilently) {
    TSModul* adder = s_.Create(instrument_, MT_Adder);
    Recording<StructView> view(*instrument_, &controller_);
    SetModuleSelected(*adder, true);
    s_.ensemble.SetPanelLocked(true);
    const int children = ChildCountOf(*instrument_);
    for (int32_t id :
         {StructViewBase::kCopy, StructViewBase::kCut, StructViewBase::kDelete, StructViewBase::kDuplicate}) {
        Ask(view, id, 0);
        Event(view);
    }
    EXPECT_FALSE(s_.ensemble.IsClipboardFilled());
    EXPECT_EQ(ChildCountOf(*instrument_), children);
    EXPECT_TRUE(edittest::Messages().empty());

    SetModuleSelected(*adder, false);
    Ask(view, StructViewBase::kSelectAll, 0);
    EXPECT_TRUE(IsModuleSelected(*macro_));
    EXPECT_TRUE(IsModuleSelected(*adder));
    Ask(view, StructViewBase::kMuteUnmute, 0);
    EXPECT_TRUE(IsModuleMuted(*adder));
    EXPECT_EQ(s_.undo().GetUndoName(), "Mute");
}

// Copy and paste through the ensemble's clipboard: a copy of plain modules is refused by the top
// structure, a copy of instruments is taken there; every paste is one step.
TEST_F(StructViewTest, PasteIntoTheTopStructureTakesOnlyInstruments) {
    TSModul* adder = s_.Create(instrument_, MT_Adder);
    Recording<StructView> view(*instrument_, &controller_);
    Recording<EnsembleStructView> topView(*s_.top, &controller_);
    SetModuleSelected(*adder, true);
    Ask(view, StructViewBase::kCopy, 0);
    EXPECT_TRUE(s_.ensemble.IsClipboardFilled());
    EXPECT_EQ(Ask(view, StructViewBase::kPaste, 1), 1);
    EXPECT_EQ(Ask(topView, StructViewBase::kPaste, 1), 0);

    const int children = ChildCountOf(*instrument_);
    for (int k = 1; k <= 3; ++k) {
        Ask(view, StructViewBase::kPaste, 0);
        EXPECT_EQ(ChildCountOf(*instrument_), children + k);
    }

    DeselectAllModules(s_.ensemble);
    SetModuleSelected(*instrument_, true);
    Ask(topView, StructViewBase::kCopy, 0);
    EXPECT_EQ(Ask(topView, StructViewBase::kPaste, 1), 1);
}

// Mute and Un-Mute Selection act on the modules that need it, each enabled only then, one step.
TEST_F(StructViewTest, MuteAndUnmuteSelectionTouchOnlyWhatChanges) {
    TSModul* a = s_.Create(instrument_, MT_Adder);
    TSModul* b = s_.Create(instrument_, MT_Adder);
    Recording<StructView> view(*instrument_, &controller_);
    EXPECT_EQ(Ask(view, StructViewBase::kMuteSelection, 1), 0);
    SetModuleSelected(*a, true);
    SetModuleSelected(*b, true);
    EXPECT_EQ(Ask(view, StructViewBase::kMuteSelection, 1), 1);
    EXPECT_EQ(Ask(view, StructViewBase::kUnmuteSelection, 1), 0);
    const int steps = Steps();
    Ask(view, StructViewBase::kMuteSelection, 0);
    EXPECT_TRUE(IsModuleMuted(*a));
    EXPECT_TRUE(IsModuleMuted(*b));
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(s_.undo().GetUndoName(), "Mute Selection");
    EXPECT_EQ(Ask(view, StructViewBase::kMuteSelection, 1), 0);
    EXPECT_EQ(Ask(view, StructViewBase::kUnmuteSelection, 1), 1);
    s_.undo().Undo();
    EXPECT_FALSE(IsModuleMuted(*a));
    EXPECT_FALSE(IsModuleMuted(*b));
}

// The background menus by the kind of structure and the protection; a chosen entry runs.
TEST_F(StructViewTest, BackgroundMenusByStructureAndProtection) {
    Recording<StructView> instrumentView(*instrument_, &controller_);
    Recording<StructView> macroView(*macro_, &controller_);
    Recording<EnsembleStructView> topView(*s_.top, &controller_);
    const std::vector<std::string> instrumentTail{"Save Instrument As...", "-", "Instrument Panel Window",
                                                  "Show in Structure",     "-", "Instrument Properties"};
    std::vector<std::string> texts = Texts(instrumentView.BackgroundMenuLines());
    ASSERT_GE(texts.size(), 3u + instrumentTail.size());
    EXPECT_EQ(std::vector<std::string>(texts.end() - static_cast<long>(instrumentTail.size()), texts.end()),
              instrumentTail);
    EXPECT_EQ(texts[texts.size() - instrumentTail.size() - 1], "Select All");
    EXPECT_EQ(Texts(macroView.BackgroundMenuLines()).back(), "Macro Properties");

    s_.ensemble.SetPanelLocked(true);
    EXPECT_EQ(Texts(instrumentView.BackgroundMenuLines()), instrumentTail);
    EXPECT_EQ(Texts(topView.BackgroundMenuLines()),
              (std::vector<std::string>{"Sav&e Ensemble As...", "Set Unprotected", "-", "Ensemble &Panel",
                                        "Ensemble Pr&operties"}));
    // "Set Unprotected" chosen from the menu: the next menu is the full one.
    topView.chosen = StructViewBase::kSetUnprotected;
    topView.ShowBackgroundMenu(TPoint(10, 10));
    EXPECT_FALSE(s_.ensemble.IsPanelLocked());
    EXPECT_EQ(Texts(topView.BackgroundMenuLines()),
              (std::vector<std::string>{"Insert Instrument", "Paste", "-", "Sav&e Ensemble As...",
                                        "Set Protected", "-", "Ensemble &Panel", "Ensemble Pr&operties"}));
    EXPECT_EQ(Texts(StructViewBase::SelectionMenuLines()),
              (std::vector<std::string>{"Set Selection to Poly", "Set Selection to Mono", "Un-Mute Selection",
                                        "Mute Selection", "-", "Cut Selection", "Copy Selection",
                                        "Duplicate Selection", "Delete Selection"}));
}

// Three module types dropped at once go in at the drop point, 4 pixels further for each after the
// first; the top structure refuses them and macro files, but takes instrument files.
TEST_F(StructViewTest, DropsOfModuleTypesAndFiles) {
    Recording<StructView> view(*macro_, &controller_);
    Recording<EnsembleStructView> topView(*s_.top, &controller_);
    ModuleTypesDragData types;
    types.types = {MT_Adder, MT_Constant, MT_Adder};
    QX::UIA::DragDropEvent over;
    over.format = 0x8001;
    over.data = &types;
    over.x = 41;
    over.y = 22;
    EXPECT_EQ(view.handleEvent(QX::UIA::kEventDragOver, &over), 1);
    EXPECT_EQ(topView.handleEvent(QX::UIA::kEventDragOver, &over), 0);
    const int children = ChildCountOf(*macro_);
    QX::UIA::DragDropDropEvent drop;
    static_cast<QX::UIA::DragDropEvent&>(drop) = over;
    EXPECT_EQ(view.handleEvent(QX::UIA::kEventDrop, &drop), 1);
    ASSERT_EQ(ChildCountOf(*macro_), children + 3);
    EXPECT_EQ(ModuleTypeOf(*ChildOf(*macro_, children + 1)), MT_Constant);
    // The drop point snapped to the grid, then two steps of 4.
    EXPECT_EQ(StructViewBase::InsertPointOf(*macro_), TPoint(48, 28));

    QX::UIA::DragDropFileNameData files;
    files.emplace_back();
    files.back().assign("C:\\lib\\Filter.mdl");
    QX::UIA::DragDropEvent fileOver;
    fileOver.data = &files;
    EXPECT_EQ(topView.handleEvent(QX::UIA::kEventDragOver, &fileOver), 0);
    EXPECT_EQ(view.handleEvent(QX::UIA::kEventDragOver, &fileOver), 1);
    files.back().assign("C:\\lib\\Lead.ism");
    EXPECT_EQ(topView.handleEvent(QX::UIA::kEventDragOver, &fileOver), 1);
}

// A module inserted into a structure whose window is open gets its box there at once; undoing the
// insertion takes the box away, redoing brings it back.
TEST_F(StructViewTest, AnInsertedModuleGetsItsBoxInTheOpenWindow) {
    InstallStructureViewHooks();
    Recording<StructView> view(*macro_, &controller_);
    const int boxes = view.GetChildCount();
    controller_.InsertModule(MT_Adder, macro_, 1);
    ASSERT_EQ(ChildCountOf(*macro_), 1);
    TSModul* adder = ChildOf(*macro_, 0);
    ASSERT_NE(view.FindBoxOf(*adder), nullptr);
    EXPECT_EQ(view.GetChildCount(), boxes + 1);
    s_.undo().Undo();
    EXPECT_EQ(view.GetChildCount(), boxes);
    s_.undo().Redo();
    ASSERT_EQ(ChildCountOf(*macro_), 1);
    EXPECT_NE(view.FindBoxOf(*ChildOf(*macro_, 0)), nullptr);
}

} // namespace

namespace {

// The boxes belong to the modules' view data while a window shows them: an inserted module's box
// lands at the insert point, the box of a module that is deleted (undone, or taken down with its
// tree) leaves the window, selecting a module selects its wires' views, and a closed window leaves
// no link to its boxes or to itself behind.
TEST_F(StructViewTest, TheViewDataOwnsTheBoxesOfTheOpenWindow) {
    InstallStructureViewHooks();
    auto view = std::make_unique<Recording<StructView>>(*macro_, &controller_);
    auto* data = dynamic_cast<ModViewWithStructureData*>(macro_->GetModViewData());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(StructViewBase::Of(*macro_), view.get());
    data->SetInsertPoint(TPoint(64, 96));
    controller_.InsertModule(MT_Constant, macro_, 1);
    controller_.InsertModule(MT_Adder, macro_, 1);
    TSModul* constant = ChildOf(*macro_, 0);
    TSModul* adder = ChildOf(*macro_, 1);
    TessornKGLControlBase* box = view->FindBoxOf(*adder);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(static_cast<TessornKGLControlBase*>(adder->GetModViewData()->GetView()), box);
    EXPECT_EQ(box->GetRect().TopLeft(), TPoint(64, 96)) << "the box is not at the insert point";
    EXPECT_EQ(adder->GetModViewData()->GetArea(), box->GetRect()) << "the data does not keep the box's place";

    // A wire between the two, drawn; the Adder's own selection selects the wire's view.
    s_.Wire(constant, 0, adder, 0);
    Wire* wire = InputOf(*adder, 0)->mpWire;
    ASSERT_NE(wire, nullptr);
    ASSERT_NE(wire->GetView(), nullptr) << "the wire has no view in the open window";
    adder->Select();
    EXPECT_TRUE(wire->IsSelected());
    EXPECT_EQ(wire->GetView()->GetControl().getLayer(), WireViewBase::kSelectedAnchor)
        << "the wire is not drawn selected";
    adder->Deselect();
    EXPECT_EQ(wire->GetView()->GetControl().getLayer(), WireViewBase::kNormalAnchor);

    // Deleting the Constant takes its box and the wire's view away; undo brings both back.
    const int boxes = view->GetChildCount();
    const int stepsBefore = Steps();
    SetModuleSelected(*constant, true);
    view->DeleteSelection();
    Event(*view);
    ASSERT_EQ(Steps(), stepsBefore + 1);
    EXPECT_EQ(ChildCountOf(*macro_), 1);
    EXPECT_EQ(view->GetChildCount(), boxes - 2) << "the deleted module's box or its wire stayed";
    s_.undo().Undo();
    ASSERT_EQ(ChildCountOf(*macro_), 2);
    EXPECT_NE(view->FindBoxOf(*constant), nullptr);
    ASSERT_NE(InputOf(*adder, 0)->mpWire, nullptr);
    EXPECT_NE(InputOf(*adder, 0)->mpWire->GetView(), nullptr) << "undo left the wire undrawn";
    EXPECT_EQ(view->GetChildCount(), boxes);

    // Closing the window: no module keeps a box, the structure no window.
    view.reset();
    EXPECT_EQ(data->GetWindowView(), nullptr);
    EXPECT_EQ(StructViewBase::Of(*macro_), nullptr);
    for (int i = 0; i < ChildCountOf(*macro_); ++i)
        EXPECT_EQ(ChildOf(*macro_, i)->GetModViewData()->GetView(), nullptr) << "child " << i;
    EXPECT_EQ(InputOf(*adder, 0)->mpWire->GetView(), nullptr);
}

// A module taken down with its tree (not through a command) takes its box out of the window first.
TEST_F(StructViewTest, AModuleTakenDownLeavesNoBox) {
    InstallStructureViewHooks();
    Recording<StructView> view(*instrument_, &controller_);
    view.CreateChildViews();
    ASSERT_NE(view.FindBoxOf(*macro_), nullptr);
    const int boxes = view.GetChildCount();
    instrument_->RemoveChild(instrument_->IndexOfChild(macro_), macro_);
    EXPECT_EQ(view.GetChildCount(), boxes - 1);
}

// Paste puts the group's top-left corner at the insert point, 4 pixels further for each paste since
// the last copy; Duplicate keeps the originals' places moved the same way and the insert point.
TEST_F(StructViewTest, PastedGroupsLandAtTheInsertPoint) {
    InstallStructureViewHooks();
    Recording<StructView> view(*macro_, &controller_);
    auto* data = dynamic_cast<ModViewWithStructureData*>(macro_->GetModViewData());
    ASSERT_NE(data, nullptr);
    data->SetInsertPoint(TPoint(40, 40));
    controller_.InsertModule(MT_Adder, macro_, 1);
    data->SetInsertPoint(TPoint(120, 80));
    controller_.InsertModule(MT_Constant, macro_, 1);
    view.SelectAll();
    view.CopySelection();
    struct Case {
        TPoint insert;
        TPoint adder; // where the copy of the Adder (the group's top-left box) lands
    };
    const Case cases[] = {{{200, 200}, {204, 204}}, {{200, 200}, {208, 208}}, {{16, 300}, {28, 312}}};
    for (const Case& c : cases) {
        data->SetInsertPoint(c.insert);
        const int before = ChildCountOf(*macro_);
        view.PasteClipboard();
        ASSERT_EQ(ChildCountOf(*macro_), before + 2);
        EXPECT_EQ(ChildOf(*macro_, before)->GetModViewData()->GetArea().TopLeft(), c.adder);
        // The Constant keeps its place in the group (80 right, 40 down of the Adder).
        EXPECT_EQ(ChildOf(*macro_, before + 1)->GetModViewData()->GetArea().TopLeft(),
                  TPoint(c.adder.x + 80, c.adder.y + 40));
        EXPECT_NE(view.FindBoxOf(*ChildOf(*macro_, before)), nullptr);
    }
    DeselectAllModules(s_.ensemble);
    SetModuleSelected(*ChildOf(*macro_, 0), true);
    data->SetInsertPoint(TPoint(300, 300));
    const int before = ChildCountOf(*macro_);
    view.DuplicateSelection();
    ASSERT_EQ(ChildCountOf(*macro_), before + 1);
    const TPoint original = ChildOf(*macro_, 0)->GetModViewData()->GetArea().TopLeft();
    const TPoint copy = ChildOf(*macro_, before)->GetModViewData()->GetArea().TopLeft();
    EXPECT_EQ(copy.x - original.x, copy.y - original.y);
    EXPECT_GT(copy.x, original.x);
    EXPECT_EQ(data->GetInsertPoint(), TPoint(300, 300));
}

} // namespace

namespace {

// Wires follow the selection of the boxes at their ends: a press on a box selects it alone with
// its wires, a rubber band that takes a box takes its wires, and a press on the background clears
// the boxes and every wire, also one that was selected on its own.
TEST_F(StructViewTest, WiresFollowTheBoxesAndABackgroundPressClearsBoth) {
    InstallStructureViewHooks();
    Recording<StructView> view(*macro_, &controller_);
    view.resize({800, 600});
    view.SetContentSize(TPoint(800, 600));
    auto* data = dynamic_cast<ModViewWithStructureData*>(macro_->GetModViewData());
    ASSERT_NE(data, nullptr);
    const TPoint places[] = {{16, 16}, {200, 16}, {16, 200}, {200, 200}};
    for (const TPoint& place : places) {
        data->SetInsertPoint(place);
        controller_.InsertModule(place.x == 16 ? MT_Constant : MT_Adder, macro_, 1);
    }
    TSModul* constant = ChildOf(*macro_, 0);
    TSModul* adder = ChildOf(*macro_, 1);
    TSModul* otherConstant = ChildOf(*macro_, 2);
    TSModul* otherAdder = ChildOf(*macro_, 3);
    s_.Wire(constant, 0, adder, 0);
    s_.Wire(otherConstant, 0, otherAdder, 0);
    Wire* joined = InputOf(*adder, 0)->mpWire;
    Wire* apart = InputOf(*otherAdder, 0)->mpWire;
    ASSERT_TRUE(joined != nullptr && apart != nullptr);
    ASSERT_TRUE(joined->GetView() != nullptr && apart->GetView() != nullptr);
    DeselectAllModules(s_.ensemble);

    auto press = [&](TPoint at, int32_t modifiers = 0) {
        QX::UIA::MouseButtonEvent down{at.x, at.y, modifiers, 1, 1};
        view.handleEvent(QX::UIA::kEventMouseButton, &down);
        QX::UIA::MouseButtonEvent up{at.x, at.y, modifiers, 1, 2};
        view.handleEvent(QX::UIA::kEventMouseButton, &up);
    };
    auto shownSelected = [](const Wire* wire) {
        return wire->IsSelected() &&
               wire->GetView()->GetControl().getLayer() == WireViewBase::kSelectedAnchor;
    };
    auto shownPlain = [](const Wire* wire) {
        return !wire->IsSelected() && wire->GetView()->GetControl().getLayer() == WireViewBase::kNormalAnchor;
    };
    const TPoint background(600, 500);
    const TArea adderBox = view.FindBoxOf(*adder)->GetRect();
    const TPoint onAdder((adderBox.left + adderBox.right) / 2, (adderBox.top + adderBox.bottom) / 2);

    // A press on the Adder's box: the Adder alone, with its wire.
    press(onAdder);
    EXPECT_TRUE(IsModuleSelected(*adder));
    EXPECT_TRUE(shownSelected(joined)) << "the selected box's wire is not selected";
    EXPECT_TRUE(shownPlain(apart));

    // A press on the background clears the box and its wire.
    press(background);
    EXPECT_FALSE(IsModuleSelected(*adder));
    EXPECT_TRUE(shownPlain(joined)) << "the background press left the wire selected";

    // A wire selected on its own goes as well.
    apart->GetView()->SetSelected(true, true);
    ASSERT_TRUE(shownSelected(apart));
    press(background);
    EXPECT_TRUE(shownPlain(apart)) << "the background press left a wire selected on its own";

    // A band from the background over the lower Adder takes it and its wire; the next press on
    // the background clears them.
    const TArea lowerBox = view.FindBoxOf(*otherAdder)->GetRect();
    QX::UIA::MouseButtonEvent down{lowerBox.left - 8, lowerBox.top - 8, 0, 1, 1};
    view.handleEvent(QX::UIA::kEventMouseButton, &down);
    QX::UIA::MouseMoveEvent move{lowerBox.right + 8, lowerBox.bottom + 8, 0};
    view.handleEvent(QX::UIA::kEventMouseMove, &move);
    QX::UIA::MouseButtonEvent up{move.x, move.y, 0, 1, 2};
    view.handleEvent(QX::UIA::kEventMouseButton, &up);
    EXPECT_TRUE(IsModuleSelected(*otherAdder));
    EXPECT_TRUE(shownSelected(apart)) << "the band's box did not take its wire";
    EXPECT_TRUE(shownPlain(joined));
    press(background);
    EXPECT_FALSE(IsModuleSelected(*otherAdder));
    EXPECT_TRUE(shownPlain(apart));
}

} // namespace
