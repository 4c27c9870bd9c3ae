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
#include "Wire.h"

#include <gtest/gtest.h>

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
