// The snapshot window's content on form 96 over an ensemble of its own: the store switches with
// their name edit (committed, cancelled by Escape or by a refresh), the insert refused at the last
// slot, the bank captions, the list hidden on a low form and the step keys.
#include "SnapshotFormCore.h"

#include "EditTestSupport_test.h"
#include "EnsembleTestSupport_test.h"
#include "Events_UIA.h"
#include "Form_KGL.h"
#include "Init_KGL.h"
#include "MessageRecorder.h"
#include "PanelValues.h"
#include "ModuleTypeId.h"
#include "PopupMenu_KGL.h"
#include "ResourceManager_KGL.h"
#include "ResourceStream_KGL.h"
#include "SwitchControl_KGL.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TSModul.h"
#include "TSnapBank.h"
#include "TSrcVar.h"
#include "UndoManager.h"
#include "ValueEditControl_KGL.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Core = SnapshotFormCore;

// Runs the snapshot window's core on a real loaded form and ensemble, with no controller behind
// it, so the core shows the ensemble handed to it. The helpers stand in for the host: they pass
// control notifications and form events to the core by hand, and tests then read the outcome back
// from the list, the switches, the instrument's current bank and the undo history. A refresh the
// core has been asked for waits in its deferred mask until a timer event, or runs at once through
// Update. Stores made as preparation clear the undo history, so a later undo check sees just the
// action under test.
class SnapshotForm : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild));
        if (const char* folder = std::getenv("TESSORN_KGL_RESOURCES")) QX::KGL::SetResourceFolder(folder);
        ASSERT_TRUE(resources.open(0, 0));
        module = modtest::CreateThroughHistory(ensemble, ensemble.mpTopModule, MT_Instrument);
        module->Rename(TStr("Lead"));
        instrument = module->mpInstr;
        ensemble.GetUndoManager().Clear();
        // The null controller makes the core fall back on the ensemble set in the next line, which
        // therefore has to come before OnLoad, where the first instrument is looked up and shown.
        core = std::make_unique<Core>(nullptr, form);
        core->SetEnsemble(&ensemble);
        form.setResourceManager(&resources);
        // The controls exist only once the form is loaded, and OnLoad takes its pointers to them
        // once, so loading comes first.
        ASSERT_TRUE(form.loadFromResource(Core::kFormId));
        form.updateAppearance();
        core->OnLoad();
        ASSERT_TRUE(core->IsLoaded());
        tessorn::testing::clearRecordedMessages();
    }
    // The core goes first because it holds a reference to the form and pointers to its controls.
    // The form follows while the library is still initialised, and ExitKGL comes last. After
    // formHolder is reset the reference named form dangles and must not be used.
    void TearDown() override {
        core.reset();
        form.deleteAllControls();
        formHolder.reset();
        ensemble.GetUndoManager().Clear();
        QX::KGL::ExitKGL();
    }
    QX::KGL::ListControl& List() const { return *core->GetList(); }
    // Null when the id is missing or the control is no switch, and callers dereference the result
    // unchecked. Caption also reads the two menu buttons through it.
    QX::KGL::SwitchControl* Switch(int32_t id) const {
        return dynamic_cast<QX::KGL::SwitchControl*>(form.getControl(id));
    }
    // A switch turned by the user: its new value, then its notification.
    void Turn(int32_t id, bool on) {
        // The core is notified directly below, so the control must already hold the new value in
        // case the core reads it back or resets it, as a refused insert does.
        Switch(id)->setValue(on ? 1 : 0);
        QX::UIA::MouseButtonEvent release{1, 1, 0, 1, 2};
        QX::KGL::SwitchEvent event{QX::UIA::kEventMouseButton, &release, on ? 1 : 0};
        core->controlChanged(id, QX::KGL::kNotifyValueChanged, &event);
    }
    // The name typed into the open edit and a key pressed there: the editor ends its edit, and the
    // next timer event ends the list's cell edit with that key.
    void TypeAndPress(const char* typed, int32_t key) {
        // A failed assertion leaves just this helper; the calling test goes on.
        ASSERT_TRUE(List().isEditing());
        QX::KGL::TextEditControl* editor = List().getEditor();
        editor->setTextString(typed);
        QX::UIA::KeyEvent event{key, -1, true};
        // This ends the editor's own edit, while the list's cell edit stays open. The core
        // remembers the key, and the timer event below closes the cell edit with it, which decides
        // between store and cancel.
        editor->handleEvent(QX::UIA::kEventKeyDown, &event);
        core->HandleEventBefore(QX::UIA::kEventTimer, nullptr);
    }
    // The same ended by the list itself on an event of its own.
    void EndByList(const char* typed, int32_t code, int32_t key) {
        ASSERT_TRUE(List().isEditing());
        List().getEditor()->setTextString(typed);
        QX::UIA::KeyEvent event{key, -1, true};
        // Skips the editor and the timer: the list closes its cell edit at once and hands the core
        // the event code and key given here.
        List().endEdit(true, code, &event);
    }
    void Key(int32_t key) {
        QX::UIA::KeyEvent event{key, -1, true};
        // Same order as in the host: the core sees the key first, which is where the step keys are
        // taken, and gets it again as unhandled if it declined, which is where the delete key
        // acts. The form library's own turn in between is left out.
        if (!core->HandleEventBefore(QX::UIA::kEventKeyDown, &event))
            core->HandleUnhandledEvent(QX::UIA::kEventKeyDown, &event);
    }
    // A snapshot stored under its name, outside the history.
    void Store(int32_t slot, const char* name) {
        // Writes to whichever bank is selected at the moment, so tests with several banks select
        // the target bank first.
        instrument->StoreSnapshot(slot, TStr(name), true, 0);
        ensemble.GetUndoManager().Clear();
    }
    int32_t SelectedRow() const {
        std::vector<QX::KGL::ListControl::Row*> rows;
        List().getSelectedRows(rows);
        // Several selected rows give -1 just as none does, so a match also proves that the
        // selection is single.
        return rows.size() == 1 ? List().findRowByData(rows.front()->data) : -1;
    }
    std::string Cell(int32_t row) const { return List().getRow(row)->texts[1]; }
    bool Used(int32_t slot) const {
        return instrument->GetCurrentBank()->mUsed[static_cast<size_t>(slot)] != 0;
    }
    std::string SlotName(int32_t slot) const {
        return instrument->GetCurrentBank()->mSnapName[static_cast<size_t>(slot)].GetText();
    }
    std::string Caption(int32_t id) const { return Switch(id)->getItem().getText(); }
    std::vector<std::string> MenuTexts(int32_t id) const {
        std::vector<std::string> texts;
        auto* menu = dynamic_cast<QX::KGL::ButtonMenuControl*>(form.getControl(id));
        for (int32_t i = 0; i < menu->getMenu().getItemCount(); ++i)
            texts.push_back(menu->getMenu().getItem(i)->text);
        return texts;
    }

    QX::KGL::ResourceManager resources;
    enstest::RecordingController controller;
    // Built with the address of the recording controller, so that member has to stay declared
    // above it.
    TEnsemble ensemble{&controller};
    TSModul* module = nullptr;
    TInstr* instrument = nullptr;
    std::unique_ptr<QX::KGL::Form> formHolder = std::make_unique<QX::KGL::Form>();
    // Bound to the object formHolder creates, so it must be declared after the holder.
    QX::KGL::Form& form = *formHolder;
    std::unique_ptr<Core> core;
};

TEST_F(SnapshotForm, ShowsTheFirstInstrumentsBankInAllRows) {
    EXPECT_EQ(form.getControl(Core::kUnused), nullptr) << "control 8 is taken out";
    EXPECT_EQ(core->GetShownInstrument(), instrument);
    ASSERT_EQ(List().getRowCount(), 128);
    EXPECT_EQ(List().getRow(0)->texts[0], "1");
    EXPECT_EQ(List().getRow(127)->texts[0], "128");
    // Row data is the slot index counted from 0, while the first column counts from 1: slot 127 is
    // shown as "128".
    EXPECT_EQ(List().getRowData(127), 127);
    EXPECT_EQ(Cell(5), "<empty>");
    EXPECT_EQ(Caption(Core::kInstrumentMenu), "Lead");
    EXPECT_EQ(MenuTexts(Core::kInstrumentMenu), std::vector<std::string>{"Lead"});
}

TEST_F(SnapshotForm, StoreSwitchesTargetTheirSlotAndTheEditEndDecides) {
    Store(0, "Zero");
    Store(1, "One");
    core->Update(kRefreshAll);
    struct Case {
        const char* what;
        int32_t control;
        int32_t selected; // -1: no row selected
        int32_t code;
        int32_t key;
        int32_t editedRow;
        int32_t storedSlot; // -1: nothing stored
        std::string zero, one, two;
    };
    // With slots 0 and 1 used, append opens row 2. Overwrite takes the selected row, or row 0 when
    // none is selected. Insert opens the row after the selected one: with row 0 selected it edits
    // row 1, and the commit moves "One" from slot 1 to slot 2. Key 13 commits; key 1 cancels,
    // whether it arrives as key down or key up.
    const Case cases[] = {
        {"overwrite without a row", Core::kOverwrite, -1, QX::UIA::kEventKeyDown, 13, 0, 0, "Typed", "One",
         ""},
        {"overwrite on row 1", Core::kOverwrite, 1, QX::UIA::kEventKeyDown, 13, 1, 1, "Zero", "Typed", ""},
        {"append after the used slots", Core::kAppend, 0, QX::UIA::kEventKeyDown, 13, 2, 2, "Zero", "One",
         "Typed"},
        {"insert before row 1", Core::kInsert, 0, QX::UIA::kEventKeyDown, 13, 1, 1, "Zero", "Typed", "One"},
        {"escape on the key down", Core::kAppend, 0, QX::UIA::kEventKeyDown, 1, 2, -1, "Zero", "One", ""},
        {"escape on the key up", Core::kOverwrite, 1, QX::UIA::kEventKeyUp, 1, 1, -1, "Zero", "One", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier cases may have filled slot 2, which would shift where append lands. The stores
        // after this loop also drop any undo steps the deletions left.
        for (int32_t slot = 2; slot < 4; ++slot)
            instrument->DeleteSnapshot(0, slot);
        Store(0, "Zero");
        Store(1, "One");
        core->Update(kRefreshAll);
        // The refresh may have selected the current snapshot's row, so the selection is emptied
        // before the case sets its own.
        List().clearSelection(false);
        if (c.selected >= 0) List().selectRow(c.selected, true, false, false);
        Turn(c.control, true);
        EXPECT_TRUE(core->IsStorePending());
        ASSERT_TRUE(List().isEditing());
        EXPECT_EQ(List().getEditedRow(), c.editedRow);
        // TypeAndPress can send a key down only, so the key-up case has to end the edit through
        // the list.
        if (c.code == QX::UIA::kEventKeyDown)
            TypeAndPress("Typed", c.key);
        else
            EndByList("Typed", c.code, c.key);
        EXPECT_FALSE(List().isEditing());
        EXPECT_FALSE(core->IsStorePending());
        EXPECT_EQ(core->GetStoreMode(), kStoreNone);
        EXPECT_EQ(Switch(c.control)->getValue(), 0);
        EXPECT_EQ(SlotName(0), c.zero);
        EXPECT_EQ(SlotName(1), c.one);
        EXPECT_EQ(Used(2), !c.two.empty());
        if (!c.two.empty()) {
            EXPECT_EQ(SlotName(2), c.two);
        }
        // Only the sign of storedSlot matters here; which slot was written follows from the three
        // names checked above. A cancelled edit must leave no undo step.
        EXPECT_EQ(ensemble.GetUndoManager().CanUndo(), c.storedSlot >= 0);
        EXPECT_EQ(Cell(0), SlotName(0)) << "the list shows the bank again";
    }
}

TEST_F(SnapshotForm, InsertOnTheUsedLastSlotIsRefused) {
    Store(127, "Last");
    Store(125, "Before");
    core->Update(kRefreshAll);
    struct Case {
        int32_t row;
        bool refused;
    };
    // Insert goes after the selected row. From row 127 that would be slot 128, past the end, so it
    // is refused with a message and the switch falls back to off. From row 125 it is slot 126,
    // which is allowed.
    for (const Case c : {Case{127, true}, Case{125, false}}) {
        SCOPED_TRACE(c.row);
        tessorn::testing::clearRecordedMessages();
        List().clearSelection(false);
        List().selectRow(c.row, true, false, false);
        Turn(Core::kInsert, true);
        const auto& messages = tessorn::testing::recordedMessages();
        if (c.refused) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, "You must not insert at this position.");
            EXPECT_EQ(Switch(Core::kInsert)->getValue(), 0);
            EXPECT_FALSE(core->IsStorePending());
            EXPECT_FALSE(List().isEditing());
        } else {
            EXPECT_TRUE(messages.empty());
            EXPECT_TRUE(core->IsStorePending());
            EXPECT_EQ(List().getEditedRow(), 126);
            // The row already shows the proposed name while the edit is open, although nothing has
            // been stored yet.
            EXPECT_EQ(Cell(126), instrument->NewSnapshotName().GetText());
            // Turning the switch off again ends the pending store, so the next check on slot 127
            // runs with no edit left open.
            Turn(Core::kInsert, false);
            EXPECT_FALSE(core->IsStorePending());
        }
        EXPECT_EQ(SlotName(127), "Last");
    }
}

TEST_F(SnapshotForm, ARefreshDuringTheNameEditCancelsTheStore) {
    Turn(Core::kAppend, true);
    ASSERT_TRUE(List().isEditing());
    // Only sets a bit; the refresh itself happens in the timer event below.
    core->MarkDirty(kRefreshCurrentSnapshot);
    // False although the refresh was carried out: the core does not consume the timer event, so
    // the form library still gets it.
    EXPECT_FALSE(core->HandleEventBefore(QX::UIA::kEventTimer, nullptr));
    EXPECT_EQ(core->GetDeferredMask(), 0);
    EXPECT_FALSE(List().isEditing());
    EXPECT_FALSE(core->IsStorePending());
    EXPECT_EQ(Switch(Core::kAppend)->getValue(), 0);
    EXPECT_FALSE(Used(0));
}

TEST_F(SnapshotForm, BankCaptionsNumberTheBanksOnlyWhenThereAreSeveral) {
    EXPECT_EQ(Caption(Core::kBankMenu), "Bank 1");
    std::vector<std::string> one = MenuTexts(Core::kBankMenu);
    // Guards the fixed indexes below, which would otherwise read past the end of a short menu.
    ASSERT_GE(one.size(), 3u);
    EXPECT_EQ(one[0], "Bank 1");
    EXPECT_EQ(one[2], "New Bank");
    EXPECT_EQ(one.back(), "Delete Bank 1");

    ASSERT_EQ(instrument->AddSnapBank(false), 1);
    // Adding a bank is followed by an explicit selection, since the caption and the delete entry
    // name the selected bank.
    instrument->SelectSnapBank(instrument->GetBank(1), false);
    core->Update(kRefreshBanks);
    EXPECT_EQ(Caption(Core::kBankMenu), "2: Bank 2");
    const std::vector<std::string> two = MenuTexts(Core::kBankMenu);
    ASSERT_GE(two.size(), 2u);
    EXPECT_EQ(two[0], "1: Bank 1");
    EXPECT_EQ(two[1], "2: Bank 2");
    // The delete entry uses the plain bank name, without the number that the bank entries carry.
    EXPECT_EQ(two.back(), "Delete Bank 2");

    // With the panel locked the menu keeps just the banks to choose from; the entries to add and
    // delete go, and so do the append switch and the name field.
    ensemble.SetPanelLock(true);
    core->Update(kRefreshBanks);
    EXPECT_EQ(MenuTexts(Core::kBankMenu), (std::vector<std::string>{"1: Bank 1", "2: Bank 2"}));
    EXPECT_FALSE(form.getControl(Core::kAppend)->isVisible());
    EXPECT_FALSE(form.getControl(Core::kBankName)->isVisible());
}

TEST_F(SnapshotForm, ALowFormHidesTheList) {
    struct Case {
        int32_t height;
        bool shown;
    };
    // The limit lies between 260 and 261. The last height follows two hidden ones, so it also
    // proves that the list comes back. A shown list ends 6 above the form's lower edge, for
    // example at 414 for a height of 420.
    for (const Case c :
         {Case{420, true}, Case{261, true}, Case{260, false}, Case{230, false}, Case{500, true}}) {
        SCOPED_TRACE(c.height);
        // The layout works from the form's size, so the size is set before the core is told.
        form.setSize({208, c.height});
        core->HandleSizeChange();
        EXPECT_EQ(List().isVisible(), c.shown);
        EXPECT_EQ(List().isEnabled(), c.shown);
        if (c.shown) {
            EXPECT_EQ(List().getRect().bottom, c.height - 6);
        }
    }
}

TEST_F(SnapshotForm, StepKeysRecallTheNeighboursOrTheEndsOfAnotherBank) {
    ASSERT_EQ(instrument->AddSnapBank(false), 1);
    instrument->SelectSnapBank(instrument->GetBank(1), false);
    // Both ends of the second bank are filled, because stepping from another bank lands on slot
    // 127 or slot 0 there.
    for (int32_t slot : {0, 127})
        Store(slot, "In bank 2");
    instrument->SelectSnapBank(instrument->GetBank(0), false);
    for (int32_t slot : {0, 4, 5, 6, 127})
        Store(slot, "S");
    struct Case {
        const char* what;
        int32_t bank;    // the bank shown
        int32_t current; // the current snapshot's slot in bank 0
        int32_t key;
        int32_t recalledRow, recalledSlot;
    };
    // Within the bank of the current snapshot a step moves by one slot and does not wrap at 0 or
    // 127. If the shown bank is a different one, the current slot is ignored: back takes that
    // bank's slot 127 and forward its slot 0.
    const Case cases[] = {
        {"back in the bank", 0, 5, Core::kKeyPrevious, 0, 4},
        {"forward in the bank", 0, 5, Core::kKeyNext, 0, 6},
        {"back from slot 0 stays", 0, 0, Core::kKeyPrevious, 0, 0},
        {"forward from 127 stays", 0, 127, Core::kKeyNext, 0, 127},
        {"back in another bank: 127", 1, 5, Core::kKeyPrevious, 1, 127},
        {"forward in another bank: 0", 1, 5, Core::kKeyNext, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Recall takes a slot without a bank, so bank 0 must be selected first. Selecting the
        // case's bank afterwards changes what is shown and leaves the current snapshot in bank 0.
        instrument->SelectSnapBank(instrument->GetBank(0), false);
        instrument->RecallSnapshot(c.current);
        ASSERT_EQ(instrument->GetCurrentSnapshotSlot(), c.current);
        instrument->SelectSnapBank(instrument->GetBank(c.bank), false);
        core->Update(kRefreshAll);
        Key(c.key);
        EXPECT_EQ(instrument->mCurrentSnapshotBankRow, c.recalledRow);
        EXPECT_EQ(instrument->GetCurrentSnapshotSlot(), c.recalledSlot);
    }
}

TEST_F(SnapshotForm, TheDeleteKeyDeletesTheSelectedSnapshotsAsOneStep) {
    for (int32_t slot : {1, 2, 3})
        Store(slot, "S");
    core->Update(kRefreshAll);
    List().clearSelection(false);
    List().selectRow(1, true, false, false);
    // Adds to the selection, as it is not cleared in between. Row 2 stays unselected, which shows
    // that the deletion goes by selected rows and not by the range from 1 to 3.
    List().selectRow(3, true, false, false);
    Key(Core::kKeyDelete);
    EXPECT_FALSE(Used(1));
    EXPECT_TRUE(Used(2));
    EXPECT_FALSE(Used(3));
    EXPECT_EQ(ensemble.GetUndoManager().GetUndoName(), "Delete Snapshots");
    // One undo has to bring back both slots, which fails if each deletion were a step of its own.
    ensemble.GetUndoManager().Undo();
    EXPECT_TRUE(Used(1));
    EXPECT_TRUE(Used(3));
}

TEST_F(SnapshotForm, TheBankNameEditMakesARenameStepForEveryCommit) {
    auto* edit = dynamic_cast<QX::KGL::TextEditControl*>(form.getControl(Core::kBankName));
    ASSERT_NE(edit, nullptr);
    // The second pass commits the name the bank already has, and it still counts as a step: two
    // commits, two steps.
    for (int i = 0; i < 2; ++i) {
        edit->setTextString("Pads");
        QX::KGL::TextEditEvent event{QX::UIA::kEventKeyDown, nullptr, "Pads"};
        core->controlChanged(Core::kBankName, QX::KGL::kNotifyValueChanged, &event);
    }
    EXPECT_EQ(instrument->GetBankName(), TStr("Pads"));
    EXPECT_EQ(Caption(Core::kBankMenu), "Pads");
    EXPECT_EQ(ensemble.GetUndoManager().GetStepCount(), 2);
}

} // namespace

namespace {

TEST_F(SnapshotForm, AClickOnARowRecallsItsSnapshot) {
    Store(0, "Zero");
    Store(1, "One");
    // Starts on row 1, so the first click on row 0 is a real change.
    instrument->RecallSnapshot(1);
    core->Update(kRefreshAll);
    ASSERT_EQ(SelectedRow(), 1) << "the current snapshot's row is selected";
    struct Case {
        const char* what;
        int32_t row;
    };
    for (const Case c :
         {Case{"another row", 0}, Case{"the number of the selected row", 0}, Case{"back", 1}}) {
        SCOPED_TRACE(c.what);
        // Column 0 holds the row number, so the click lands there and not on the name in column 1.
        const QX::KGL::Rect cell = List().getCellRect(c.row, 0);
        for (int32_t action : {1, 2}) {
            QX::UIA::MouseButtonEvent event{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2, 0, 1,
                                            action};
            // Goes through the list's own event handling, press and then release, so the list's
            // notification to the core is exercised too.
            List().handleEvent(QX::UIA::kEventMouseButton, &event);
        }
        EXPECT_EQ(instrument->GetCurrentSnapshotSlot(), c.row);
        EXPECT_EQ(SelectedRow(), c.row);
    }
}

} // namespace

namespace {

TEST_F(SnapshotForm, TheAmountEditSetsTheRoundedPercentOnItsFinalValueOnly) {
    struct Case {
        float value;
        bool final;
        float amount;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The order matters: 40 is not final, so the 0.13 set by 12.5 must remain. Halves round up,
    // 12.5 to 13 percent and 99.5 to 100. NaN and 3.0e9, which is too large for a 32-bit integer,
    // give 0 and are not clamped to 100 percent.
    const Case cases[] = {{12.4f, true, 0.12f}, {12.5f, true, 0.13f}, {40.0f, false, 0.13f},
                          {99.5f, true, 1.0f},  {nan, true, 0.0f},    {3.0e9f, true, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        QX::KGL::ValueEditEvent event{QX::UIA::kEventMouseButton, nullptr, c.value, c.final};
        core->controlChanged(Core::kRandomAmount, QX::KGL::kNotifyValueChanged, &event);
        EXPECT_FLOAT_EQ(instrument->mRandomAmount, c.amount);
    }
}

} // namespace

namespace {

TEST_F(SnapshotForm, DefaultResetsThePanelAndCompareSwitchesBetweenTheEditAndTheSnapshot) {
    TSModul* fader = modtest::CreateThroughHistory(ensemble, module, MT_Fader);
    ASSERT_NE(fader, nullptr);
    const auto set = [fader](int32_t position) {
        SetModuleSourceValue(fader->mpMem, fader->mpSrcVar->MidiToValue(position), kSourceUpdateAll, false);
    };
    // Reads back as the whole-number position that set takes, so the checks avoid comparing
    // floating-point values.
    const auto position = [fader] { return fader->mpSrcVar->ValueToMidi(fader->mpSrcVar->mValue); };
    set(20);
    Store(0, "Stored");
    set(100);
    ensemble.SetModified(0);

    // The snapshot holds 20 and the panel was moved to 100 since. Compare on shows the 20 and
    // keeps the edit aside; compare off brings the 100 back.
    Turn(Core::kCompare, true);
    EXPECT_EQ(position(), 20);
    EXPECT_TRUE(instrument->IsCompareOn());
    // A full refresh sets the switch from the instrument's compare state, so it must not drop the
    // switch while compare is on.
    core->Update(kRefreshAll);
    EXPECT_EQ(Switch(Core::kCompare)->getValue(), 1);
    Turn(Core::kCompare, false);
    EXPECT_EQ(position(), 100);
    core->Update(kRefreshAll);
    EXPECT_EQ(Switch(Core::kCompare)->getValue(), 0);

    // Cleared again so that the modified flag checked below can come only from Default.
    ensemble.SetModified(0);
    Turn(Core::kDefault, true);
    EXPECT_TRUE(fader->mpSrcVar->IsSamePosition(fader->mpSrcVar->mDefault));
    // Rules out a default that happens to equal the edited position, where the line above would
    // pass without any reset.
    EXPECT_NE(position(), 100);
    EXPECT_EQ(ensemble.GetModified(), 1);
    EXPECT_FALSE(ensemble.GetUndoManager().CanUndo()) << "Default is no step of the history";
}

} // namespace
