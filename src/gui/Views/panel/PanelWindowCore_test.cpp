// The panel windows' part on the host: the menus of the empty panel and of a selection by the
// ensemble's protection and the instrument's lock, the panel commands' enabled states, the lock
// toggles and the mute command.
#include "PanelWindowCore.h"

#include "EditTestSupport_test.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "UndoManager.h"
#include "WindowViewCore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using edittest::EditStructure;

namespace {

class TestWindow : public WindowViewCore {
public:
    using WindowViewCore::WindowViewCore;
    void OnRightPress(QX::UIA::MouseButtonEvent& /*event*/) override {}
};

std::vector<std::string> Texts(const std::vector<PanelMenuLine>& lines) {
    std::vector<std::string> texts;
    for (const PanelMenuLine& line : lines)
        texts.push_back(line.id == PanelMenuLine::kSeparator ? "-" : line.text);
    return texts;
}

bool Has(const std::vector<PanelMenuLine>& lines, int32_t id) {
    for (const PanelMenuLine& line : lines)
        if (line.id == id) return true;
    return false;
}

class PanelWindowCoreTest : public ::testing::Test {
protected:
    PanelWindowCoreTest() { s_.top->CreateEnsembleRoot(); }

    // A panel window of the kind over the module whose menus are recorded (chosen: the answer).
    struct Panel {
        Panel(TSModul& module, int32_t kind)
            : view(module, nullptr),
              core(view, kind, [this](const std::vector<PanelMenuLine>& lines, const TPoint&) {
                  shown.push_back(lines);
                  return chosen;
              }) {}
        TestWindow view;
        PanelWindowCore core;
        std::vector<std::vector<PanelMenuLine>> shown;
        int32_t chosen = 0;
    };
    int32_t Ask(PanelWindowCore& core, int32_t id, int32_t phase) {
        int32_t value = phase == 1 ? 1 : 0;
        EXPECT_TRUE(core.HandleCommand(id, phase, &value)) << id;
        return value;
    }

    EditStructure s_;
};

TEST_F(PanelWindowCoreTest, MenusFollowProtectionAndLock) {
    // Protected: no "Insert Instrument" and "Set Unprotected".
    EXPECT_EQ(
        Texts(PanelWindowCore::EnsemblePanelMenuLines(true)),
        (std::vector<std::string>{"Automatic Layout", "-", "Snapshots", "-", "Sav&e Ensemble As...",
                                  "Set Unprotected", "-", "Ensemble &Structure", "Ensemble Pr&operties"}));
    const std::vector<PanelMenuLine> open = PanelWindowCore::EnsemblePanelMenuLines(false);
    EXPECT_TRUE(Has(open, PanelMenuLine::kInsertInstrumentMenu));
    EXPECT_TRUE(Has(open, PanelWindowCore::kProtect));
    EXPECT_FALSE(Has(open, PanelWindowCore::kUnprotect));
    EXPECT_EQ(Texts(PanelWindowCore::InstrumentPanelMenuLines(true)),
              (std::vector<std::string>{"Snapshots", "-", "Unlock Panel", "-", "Save Instrument As...", "-",
                                        "Instrument Structure", "Instrument Properties"}));
    EXPECT_EQ(Texts(PanelWindowCore::InstrumentPanelMenuLines(false)).front(), "Lock Panel");
    EXPECT_EQ(Texts(PanelWindowCore::SelectionMenuLines(false)),
              (std::vector<std::string>{"MIDI Learn", "Set to Default", "-"}));
    EXPECT_EQ(Texts(PanelWindowCore::SelectionMenuLines(true)),
              (std::vector<std::string>{"MIDI Learn", "Set to Default", "-", "Duplicate selected Controls",
                                        "Delete selected Controls"}));
}

// The windows pick their menus by the state they find: the ensemble panel by the protection, an
// instrument's window by its lock; a locked or protected selection menu lacks Duplicate and Delete.
TEST_F(PanelWindowCoreTest, WindowsShowTheMenusOfTheirState) {
    TSModul* instrument = s_.Create(MT_Instrument);
    TInstr* instr = instrument->mpInstr;
    Panel own(*instrument, PanelWindowCore::kInstrumentPanel);
    Panel ensemble(*s_.top, PanelWindowCore::kEnsemblePanel);
    struct Case {
        bool locked;
        bool protectedEnsemble;
        bool ownEditable;
        bool ensembleEditable;
    };
    // The protection locks every instrument's panel.
    const Case cases[] = {
        {false, false, true, true}, {true, false, false, true}, {false, true, false, false}};
    for (const Case& c : cases) {
        s_.ensemble.SetPanelLocked(false);
        instr->SetPanelLocked(c.locked);
        s_.ensemble.SetPanelLocked(c.protectedEnsemble);
        own.core.SelectionMenu(TPoint(1, 1));
        ensemble.core.SelectionMenu(TPoint(1, 1));
        own.core.PanelMenu(TPoint(1, 1));
        ensemble.core.PanelMenu(TPoint(1, 1));
        ASSERT_EQ(own.shown.size(), 2u);
        ASSERT_EQ(ensemble.shown.size(), 2u);
        EXPECT_EQ(Has(own.shown[0], PanelWindowCore::kDelete), c.ownEditable)
            << c.locked << c.protectedEnsemble;
        EXPECT_EQ(Has(own.shown[0], PanelWindowCore::kDuplicate), c.ownEditable);
        EXPECT_EQ(Has(ensemble.shown[0], PanelWindowCore::kDelete), c.ensembleEditable);
        EXPECT_EQ(Texts(own.shown[1]).front(), c.ownEditable ? "Lock Panel" : "Snapshots");
        EXPECT_EQ(Has(ensemble.shown[1], PanelMenuLine::kInsertInstrumentMenu), !c.protectedEnsemble);
        own.shown.clear();
        ensemble.shown.clear();
    }
}

// Delete and Duplicate are enabled for an unlocked instrument (and on the ensemble panel for an
// unprotected ensemble only); the lock commands toggle the instrument's lock and the protection.
TEST_F(PanelWindowCoreTest, EditCommandsFollowTheLocks) {
    TSModul* instrument = s_.Create(MT_Instrument);
    TInstr* instr = instrument->mpInstr;
    Panel own(*instrument, PanelWindowCore::kInstrumentPanel);
    instr->SetPanelLocked(false);
    EXPECT_EQ(Ask(own.core, PanelWindowCore::kDelete, 1), 1);
    EXPECT_EQ(Ask(own.core, PanelWindowCore::kDuplicate, 1), 1);
    Ask(own.core, PanelWindowCore::kLockPanel, 0);
    EXPECT_TRUE(instr->IsPanelLocked());
    EXPECT_EQ(Ask(own.core, PanelWindowCore::kDelete, 1), 0);
    own.core.ToggleLock();
    EXPECT_FALSE(instr->IsPanelLocked());
    Ask(own.core, PanelWindowCore::kProtect, 0);
    EXPECT_TRUE(s_.ensemble.IsPanelLocked());
    // A protected ensemble keeps its instruments' locks.
    own.core.ToggleLock();
    EXPECT_TRUE(instr->IsPanelLocked());
    Ask(own.core, PanelWindowCore::kUnprotect, 0);
    EXPECT_FALSE(s_.ensemble.IsPanelLocked());
    int32_t value = 0;
    EXPECT_FALSE(own.core.HandleCommand(9999, 0, &value));
}

// Mute is one undoable step and shows checked while the module is muted.
TEST_F(PanelWindowCoreTest, MuteIsOneStep) {
    TSModul* instrument = s_.Create(MT_Instrument);
    Panel own(*instrument, PanelWindowCore::kInstrumentPanel);
    EXPECT_EQ(Ask(own.core, PanelWindowCore::kMute, 2), 0);
    Ask(own.core, PanelWindowCore::kMute, 0);
    EXPECT_EQ(Ask(own.core, PanelWindowCore::kMute, 2), 1);
    EXPECT_EQ(s_.undo().GetUndoName(), "Mute on");
    s_.undo().Undo();
    EXPECT_EQ(Ask(own.core, PanelWindowCore::kMute, 2), 0);
}

} // namespace
