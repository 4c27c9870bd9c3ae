// The panel control view base on real knob views in a form: the value box's text, the context
// menu on locked and unlocked panels, the delete command, the hit areas and the keys of a selected
// control.
#include "CtrlView.h"

#include "EventRoutineChoice.h"
#include "FaderView.h"
#include "MessageRecorder.h"
#include "ModuleTreeStream.h"
#include "ModuleTypeId.h"
#include "PanelTestSupport_test.h"
#include "TEnsemble.h"
#include "TRecordBuffer.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "TapeDeck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using paneltest::PanelFixture;

TEST(CtrlViewValueText, ShowsTheValueInTheWidthItsRangeLeaves) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float value, min, max;
        int32_t size;
        const char* text;
    } cases[] = {
        {64.5f, 0.0f, 127.0f, CtrlView::kSizeBig, "64.5"},
        {64.0f, 0.0f, 127.0f, CtrlView::kSizeBig, "64"},
        {0.25f, 0.0f, 1.0f, CtrlView::kSizeBig, "0.25"},
        {0.123456f, 0.0f, 1.0f, CtrlView::kSizeBig, "0.1235"},
        {0.123456f, 0.0f, 1.0f, CtrlView::kSizeSmall, "0.123"},
        {-5.5f, -10.0f, 10.0f, CtrlView::kSizeBig, "-5.5"},
        {5000.0f, -10000.0f, 10000.0f, CtrlView::kSizeSmall, "---"},
        {5000.0f, -10000.0f, 10000.0f, CtrlView::kSizeBig, "---"},
        {12345.0f, 0.0f, 20000.0f, CtrlView::kSizeBig, "12345"},
        // Huge and non-finite range ends: the integer width stays that of their sign and size.
        {3.0f, 0.0f, inf, CtrlView::kSizeBig, "3"},
        {3.0f, 0.0f, 1e30f, CtrlView::kSizeSmall, "---"},
        {3.0f, -inf, inf, CtrlView::kSizeBig, "---"},
        {3.0f, nan, nan, CtrlView::kSizeBig, "3"},
        {0.5f, nan, 1.0f, CtrlView::kSizeBig, "0.5"},
        // A value that is no number has no text.
        {nan, 0.0f, 1.0f, CtrlView::kSizeBig, "---"},
        {inf, 0.0f, 127.0f, CtrlView::kSizeBig, "---"},
    };
    for (const auto& c : cases) {
        const TStr text = CtrlView::FormatValue(c.value, c.min, c.max, c.size);
        EXPECT_STREQ(text.GetText(), c.text)
            << c.value << " in " << c.min << " .. " << c.max << ", size " << c.size;
    }
}

struct CtrlViewPanel : PanelFixture {
    void SetUp() override {
        PanelFixture::SetUp();
        if (HasFatalFailure()) return;
        knob = Create(MT_Knob);
        view = Show(knob, 1, TArea(40, 40, 40, 40));
        ASSERT_NE(view, nullptr);
    }
    // A right press on the view's graphic, then the menu as the panel window opens it there.
    paneltest::FormPanel::MenuShown OpenMenu() {
        const TPoint at = GraphicPoint();
        panelA->Press(at.x, at.y, 0, 2);
        view->ContextMenu(view->GetRightClickPoint());
        EXPECT_FALSE(panelA->shownMenus.empty());
        return panelA->shownMenus.empty() ? paneltest::FormPanel::MenuShown{} : panelA->shownMenus.back();
    }
    // The middle of the graphic, in panel coordinates.
    TPoint GraphicPoint() const {
        const TArea& g = view->GetGraphicArea();
        const TPoint p = view->GetPosition();
        return TPoint(p.x + (g.left + g.right) / 2, p.y + (g.top + g.bottom) / 2);
    }

    TSModul* knob = nullptr;
    CtrlView* view = nullptr;
};

TEST_F(CtrlViewPanel, TheMenuOfALockedPanelLacksDuplicateAndDelete) {
    Lock(false);
    const auto unlocked = OpenMenu();
    const std::vector<std::string> editable = {
        "Duplicate",          "Delete", "-", "MIDI Learn", "Set to Default", "-", "Show in Structure", "-",
        "\"Knob\" Properties"};
    EXPECT_EQ(unlocked.texts, editable);
    EXPECT_EQ(unlocked.ids, (std::vector<int32_t>{1561, 1553, -1, 4011, 4019, -1, 4018, -1, 4000}));
    EXPECT_EQ(unlocked.handler, view);

    Lock(true);
    const auto locked = OpenMenu();
    const std::vector<std::string> played = {"MIDI Learn", "Set to Default",     "-", "Show in Structure",
                                             "-",          "\"Knob\" Properties"};
    EXPECT_EQ(locked.texts, played);
    // The menu opens where the press fell.
    const TPoint at = GraphicPoint();
    EXPECT_EQ(locked.x, at.x);
    EXPECT_EQ(locked.y, at.y);
}

TEST_F(CtrlViewPanel, DeleteMarksThePanelOnlyWhenItIsUnlocked) {
    Lock(true);
    int32_t value = 0;
    EXPECT_TRUE(view->HandleCommand(1553, TessornCmdHandler::kPhaseExecute, &value));
    EXPECT_FALSE(panelA->GetPendingDelete());
    Lock(false);
    // Chosen from the menu.
    panelA->chooseId = 1553;
    OpenMenu();
    EXPECT_TRUE(panelA->GetPendingDelete());
    // Unknown ids are left to the next handler.
    EXPECT_FALSE(view->HandleCommand(3999, TessornCmdHandler::kPhaseEnabled, &value));
    EXPECT_FALSE(view->HandleCommand(12000, TessornCmdHandler::kPhaseExecute, &value));
}

TEST_F(CtrlViewPanel, DuplicateCopiesTheControlOnlyOnAnUnlockedPanel) {
    TSModul* top = structure->top.get();
    const int children = top->mNumChildren;
    int32_t value = 0;
    Lock(true);
    knob->mSelected = 1;
    EXPECT_TRUE(view->HandleCommand(1561, TessornCmdHandler::kPhaseExecute, &value));
    EXPECT_EQ(top->mNumChildren, children);
    // Unlocked, chosen from the menu that the right press opened (and selected the control for).
    Lock(false);
    knob->mSelected = 0;
    panelA->chooseId = 1561;
    OpenMenu();
    ASSERT_EQ(top->mNumChildren, children + 1);
    EXPECT_EQ(top->mppChild[children]->mType, MT_Fader);
    // One step of the history takes it back.
    structure->ensemble.Undo();
    EXPECT_EQ(top->mNumChildren, children);
}

TEST_F(CtrlViewPanel, AControlIsClickedByItsAreasNotByTheCornersOfItsRectangle) {
    Lock(false);
    const TArea rect = view->GetRect();
    const TArea& label = view->GetLabelArea();
    const TArea& graphic = view->GetGraphicArea();
    ASSERT_FALSE(graphic.IsEmpty());
    ASSERT_FALSE(view->GetValueArea().IsEmpty());
    // The rectangle holds the three areas, the label above the graphic above the value.
    EXPECT_LE(label.bottom, graphic.top);
    EXPECT_LE(graphic.bottom, view->GetValueArea().top);
    EXPECT_EQ(rect.Width(), (view->GetBounds() | label).right);
    EXPECT_EQ(rect.Height(), (view->GetBounds() | label).bottom);

    // A press inside the rectangle but beside the three areas selects nothing.
    TPoint corner(-1, -1);
    for (int32_t y = 0; y < rect.Height() && corner.x < 0; ++y)
        for (int32_t x = 0; x < rect.Width() && corner.x < 0; ++x)
            if (!label.Contains(TPoint(x, y)) && !graphic.Contains(TPoint(x, y)) &&
                !view->GetValueArea().Contains(TPoint(x, y)))
                corner = TPoint(x, y);
    ASSERT_GE(corner.x, 0);
    panelA->Press(rect.left + corner.x, rect.top + corner.y);
    panelA->Release(rect.left + corner.x, rect.top + corner.y);
    EXPECT_FALSE(view->IsSelected());
    const TPoint at = GraphicPoint();
    panelA->Press(at.x, at.y);
    panelA->Release(at.x, at.y);
    EXPECT_TRUE(view->IsSelected());
    // The rubber band must enclose the whole control.
    EXPECT_FALSE(view->IsInArea(TArea(rect.left, rect.top, rect.right - 1, rect.bottom)));
    EXPECT_TRUE(view->IsInArea(rect));
}

TEST_F(CtrlViewPanel, KeysMoveAnUnlockedControlAndStepALockedOne) {
    TSModul* other = Create(MT_Fader);
    CtrlView* fader = Show(other, 1, TArea(200, 40, 200, 40));
    ASSERT_NE(fader, nullptr);
    Lock(false);
    const TPoint at = GraphicPoint();
    panelA->Press(at.x, at.y);
    panelA->Release(at.x, at.y);
    ASSERT_TRUE(view->IsSelected());
    ASSERT_FALSE(fader->IsSelected());
    const TPoint start = view->GetPosition();
    const TPoint faderStart = fader->GetPosition();
    constexpr int32_t kRight = 0x84;
    constexpr int32_t kDown = 0x82;
    EXPECT_EQ(paneltest::FormPanel::Key(*view, kRight), 1);
    EXPECT_EQ(view->GetPosition(), TPoint(start.x + 4, start.y));
    EXPECT_EQ(paneltest::FormPanel::Key(*view, kDown | QX::UIA::kCtrlBit), 1);
    EXPECT_EQ(view->GetPosition(), TPoint(start.x + 4, start.y + 40));
    // The record follows its view; the unselected control stays.
    EXPECT_EQ(Record(knob, 1)->mArea.TopLeft(), view->GetPosition());
    EXPECT_EQ(fader->GetPosition(), faderStart);

    // Locked: Up steps the value one position and the key still reaches the panel.
    Lock(true);
    knob->SetControlStep(10, true, false);
    constexpr int32_t kUp = 0x81;
    EXPECT_EQ(paneltest::FormPanel::Key(*view, kUp), 0);
    EXPECT_EQ(knob->GetDisplayValue(), 11);
    EXPECT_EQ(view->GetPosition(), TPoint(start.x + 4, start.y + 40));
    constexpr int32_t kHome = 0x16;
    constexpr int32_t kEnd = 0x17;
    paneltest::FormPanel::Key(*view, kHome);
    EXPECT_EQ(knob->GetDisplayValue(), knob->GetMouseResolution());
    paneltest::FormPanel::Key(*view, kEnd);
    EXPECT_EQ(knob->GetDisplayValue(), 0);
    // An unselected control takes no keys.
    const int32_t before = other->GetDisplayValue();
    ASSERT_LT(before, other->GetMouseResolution());
    EXPECT_EQ(paneltest::FormPanel::Key(*fader, kUp), 0);
    EXPECT_EQ(other->GetDisplayValue(), before);
}

// The commands whose enabled state depends on the module, by the module's kind and state.
TEST_F(CtrlViewPanel, TheModulesStateEnablesItsTapeStructureAndBufferCommands) {
    TSModul* top = structure->top.get();
    TSModul* freeDeck = structure->Create(MT_Tapedeck1Ch);
    TSModul* fullDeck = structure->Create(MT_Tapedeck2Ch);
    TSModul* busyDeck = structure->Create(MT_Tapedeck1Ch);
    TSModul* delay = structure->Create(MT_CloudDelay);
    TSModul* lockedMacro = structure->Create(MT_Macro);
    TSModul* openMacro = structure->Create(MT_Macro);
    TSModul* inLocked = structure->Create(lockedMacro, MT_Knob);
    TSModul* inOpen = structure->Create(openMacro, MT_Knob);
    // Heard by an output, the decks take part in the processing, which binds them to their tapes.
    TSModul* output = structure->Create(MT_AudioOut);
    for (TSModul* deck : {freeDeck, fullDeck, busyDeck}) {
        ASSERT_NE(deck->mpRecordBuffer, nullptr);
        structure->Wire(deck, 0, output, 0);
    }
    structure->Process();
    fullDeck->mpRecordBuffer->SetDataFrames(100);
    fullDeck->mpRecordBuffer->SetFileName(QX::GP::FileName("tape.wav"));
    busyDeck->mpRecordBuffer->SetDataFrames(100);
    busyDeck->mpRecordBuffer->SetFileName(QX::GP::FileName("tape.wav"));
    // Recording, as the deck's Rec input starts it.
    GetEventFkt(*busyDeck, 1, TapeDeckState::kRecId)(busyDeck->mpMem, 0, 1.0f);
    ASSERT_TRUE(TapeDeck::IsRecording(*busyDeck));
    // A macro has its structure view data once a screen set is stored (or it is written); the lock
    // is the word a file stores there.
    lockedMacro->StoreScreenSetPlacements(1);
    auto* data = dynamic_cast<ModViewWithStructureData*>(lockedMacro->GetModViewData());
    ASSERT_NE(data, nullptr);
    data->mWord = 1;
    ASSERT_EQ(delay->GetDelaySaveVoice(), 0) << "the engine's stand-in makes no delay buffer";

    const int32_t ids[] = {4002, 4003, 4004, 4007, 4018, 4080, 4000};
    const struct {
        const char* name;
        TSModul* module;
        std::vector<int> enabled; // by ids
    } cases[] = {
        {"knob", knob, {0, 0, 0, 1, 1, 0, 1}},
        {"new tape", freeDeck, {0, 1, 0, 1, 1, 0, 1}},
        {"tape with data and file", fullDeck, {1, 1, 1, 1, 1, 0, 1}},
        {"recording tape", busyDeck, {0, 0, 0, 1, 1, 0, 1}},
        {"delay without buffer", delay, {0, 0, 0, 1, 1, 0, 1}},
        {"locked macro", lockedMacro, {0, 0, 0, 0, 1, 0, 1}},
        {"open macro", openMacro, {0, 0, 0, 1, 1, 0, 1}},
        {"knob in locked macro", inLocked, {0, 0, 0, 1, 0, 0, 1}},
        {"knob in open macro", inOpen, {0, 0, 0, 1, 1, 0, 1}},
        {"top structure", top, {0, 0, 0, 1, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        for (size_t i = 0; i < std::size(ids); ++i)
            EXPECT_EQ(CtrlView::IsCommandEnabled(*c.module, ids[i]), c.enabled[i] != 0)
                << c.name << ", " << ids[i];
    }
    // The knob's view answers phase 1 by the same tests.
    int32_t value = -1;
    EXPECT_TRUE(view->HandleCommand(4080, TessornCmdHandler::kPhaseEnabled, &value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(view->HandleCommand(4018, TessornCmdHandler::kPhaseEnabled, &value));
    EXPECT_EQ(value, 1);
    GetEventFkt(*busyDeck, 1, TapeDeckState::kRecId)(busyDeck->mpMem, 0, 0.0f);
}

// A structure paste needs an unlocked panel and a filled clipboard; a paste that fails says so and
// empties the clipboard.
struct StructurePaste : CtrlViewPanel {
    void SetUp() override {
        CtrlViewPanel::SetUp();
        if (HasFatalFailure()) return;
        tessorn::testing::clearRecordedMessages();
        target = structure->Create(MT_Macro);
        Lock(false);
    }
    // The knob copied as the structure window copies a selection.
    void CopyKnob() {
        TEnsemble& ensemble = structure->ensemble;
        ensemble.ClearClipboard();
        knob->mSelected = 1;
        structure->top->CopySelection(ensemble.GetClipboardStream());
        knob->mSelected = 0;
        ensemble.SetClipboardFilled(true);
    }
    bool PasteEnabled() {
        int32_t value = -1;
        EXPECT_TRUE(view->HandleCommand(4005, TessornCmdHandler::kPhaseEnabled, &value));
        return value == 1;
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& message : tessorn::testing::recordedMessages())
            texts.push_back(message.text);
        return texts;
    }
    TSModul* target = nullptr;
};

TEST_F(StructurePaste, PasteIsEnabledOnAnUnlockedPanelWithAFilledClipboard) {
    const struct {
        bool locked, filled;
        bool enabled;
    } cases[] = {{false, false, false}, {false, true, true}, {true, true, false}, {true, false, false}};
    for (const auto& c : cases) {
        structure->ensemble.ClearClipboard();
        if (c.filled) CopyKnob();
        Lock(c.locked);
        EXPECT_EQ(PasteEnabled(), c.enabled) << "locked " << c.locked << ", filled " << c.filled;
    }
    // Executed on a locked panel the command pastes nothing.
    CopyKnob();
    Lock(true);
    const int before = structure->top->mNumChildren;
    int32_t value = 0;
    EXPECT_TRUE(view->HandleCommand(4005, TessornCmdHandler::kPhaseExecute, &value));
    EXPECT_EQ(structure->top->mNumChildren, before);
}

TEST_F(StructurePaste, ThePastedCopyBecomesAChildAndOneStepTakesItBack) {
    CopyKnob();
    const int updates = structure->processing.processingUpdates;
    // Twice: the clipboard is read from its start each time.
    for (int round = 1; round <= 2; ++round) {
        CtrlView::PasteStructureClipboard(*target);
        ASSERT_EQ(target->mNumChildren, round);
        EXPECT_EQ(target->mppChild[round - 1]->mType, MT_Fader);
    }
    EXPECT_GT(structure->processing.processingUpdates, updates) << "the engine takes the new structure";
    EXPECT_TRUE(Messages().empty());
    structure->ensemble.Undo();
    EXPECT_EQ(target->mNumChildren, 1);
    EXPECT_TRUE(PasteEnabled()) << "the copy stays on the clipboard";
}

TEST_F(StructurePaste, AFailedPasteSaysWhyAndEmptiesTheClipboard) {
    TEnsemble& ensemble = structure->ensemble;
    ensemble.ClearClipboard();
    const char junk[] = "no structure here";
    ensemble.GetClipboardStream().write(junk, sizeof(junk));
    ensemble.SetClipboardFilled(true);
    ASSERT_TRUE(PasteEnabled());

    CtrlView::PasteStructureClipboard(*target);
    EXPECT_EQ(target->mNumChildren, 0);
    const std::vector<std::string> expected = {
        "Pasting structure failed!\nunknown error while reading basic paste-parameters."};
    EXPECT_EQ(Messages(), expected);
    EXPECT_EQ(ensemble.GetClipboard().getBlock(), nullptr);
    EXPECT_FALSE(PasteEnabled());
    // A second paste of the destroyed clipboard does nothing.
    CtrlView::PasteStructureClipboard(*target);
    EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(CtrlViewPanel, EveryNotificationMarksTheModulesGraphStale) {
    for (int32_t code :
         {CtrlView::kNotifyLayout, CtrlView::kNotifyState, CtrlView::kNotifySelection, -1, 0}) {
        knob->TakeGraphStale();
        ASSERT_FALSE(knob->IsGraphStale());
        view->Notify(code);
        EXPECT_TRUE(knob->IsGraphStale()) << code;
    }
}

struct SelectingObserver : modtest::RecordingObserver {
    void SelectObject(TSModul* module, bool show) override { selected.emplace_back(module, show); }
    std::vector<std::pair<TSModul*, bool>> selected;
};

TEST_F(CtrlViewPanel, PropertiesShowTheModuleAndAClickSelectsItAsTheObject) {
    SelectingObserver observer;
    DocumentObserver* saved = structure->ensemble.mpObserver;
    structure->ensemble.mpObserver = &observer;
    int32_t value = 0;
    EXPECT_TRUE(view->HandleCommand(4000, TessornCmdHandler::kPhaseExecute, &value));
    view->SelectObject();
    structure->ensemble.mpObserver = saved;
    const std::vector<std::pair<TSModul*, bool>> expected = {{knob, true}, {knob, false}};
    EXPECT_EQ(observer.selected, expected);
}

} // namespace
