/*
 * Runs the controls of a snapshot page: a list with one row per slot of the current bank, a bank
 * menu, store switches and the morph and random controls of one instrument. Control and list
 * events arrive through controlChanged and act on the instrument, whose notifications come back
 * through OnInstrumentChanged to Update, which redraws the parts named by a bit mask. Storing
 * takes two steps: StartStore writes a preview into the list and opens a name edit, and
 * FinishStore commits or drops it. Until then the bank is unchanged. The store mode and its
 * pending flag, the update lock and the remembered end of the editor tie these steps together.
 * OnLoad has to find the list before the rest does anything.
 */
#include "SnapshotFormCore.h"

#include "DocumentAccess.h"
#include "FloatToInt.h"
#include "Events_UIA.h"
#include "ModuleTypeId.h"
#include "PopupMenu_KGL.h"
#include "SelectorControl_KGL.h"
#include "SwitchControl_KGL.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TMessageText.h"
#include "TSModul.h"
#include "TSnapBank.h"
#include "TTessorn.h"
#include "TextEditControl_KGL.h"
#include "UndoManager.h"
#include "ValueEditControl_KGL.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>

namespace {

// Both the text of a free slot and a mark: FinishStore stores nothing when the name cell still
// reads exactly this.
constexpr const char* kEmpty = "<empty>";

// The bank menu's commands after the banks, each followed by the current bank's name.
struct BankCommand {
    // Ends in a space because FillBankGroup appends the bank's name directly.
    const char* text;
    // Negative, so that it cannot collide with the bank rows from 0 up that share the menu.
    // ChooseBankItem switches on the same numbers, so the two must change together.
    int32_t value;
};
constexpr BankCommand kBankCommands[] = {{"Sort ", -4}, {"Init ", -7}, {"Clone ", -2},
                                         {"Save ", -6}, {"Load ", -5}, {"Delete ", -3}};

// Without an ensemble or a top module the list is empty, so callers can loop over it without a
// check of their own.
std::vector<TSModul*> InstrumentModules(const TEnsemble* ensemble) {
    std::vector<TSModul*> modules;
    if (ensemble != nullptr && ensemble->mpTopModule != nullptr)
        CollectInstruments(*ensemble->mpTopModule, modules);
    return modules;
}

// Rounded half away from zero; NaN and values out of range give 0.
int32_t RoundedPercent(float value) {
    // Half is added towards the value's own sign before the cut: 12.5 becomes 13.0 and gives 13,
    // -12.5 becomes -13.0 and gives -13.
    const int32_t rounded = TruncToInt(value >= 0.0f ? value + 0.5f : value - 0.5f);
    // INT32_MIN is taken as the sign of a failed conversion, not as a number.
    return rounded == INT32_MIN ? 0 : rounded;
}

// Asked before a slot is used as an index: cast to size_t, a negative slot would become a huge
// index.
bool IsSlot(int32_t slot) {
    return slot >= 0 && slot < SnapshotFormCore::kRows;
}

} // namespace

SnapshotFormCore::SnapshotFormCore(TTessorn* controller, QX::KGL::Form& form)
    : mpController(controller), mForm(form) {}

// The form must still exist here, since its controls are looked up by id to take this listener off
// them.
SnapshotFormCore::~SnapshotFormCore() {
    Detach();
    // The editor belongs to the list, so the remembered pointer is used only while the list still
    // reports the same editor.
    if (mpEditor != nullptr && IsLoaded() && mpList->getEditor() == mpEditor) mpEditor->removeListener(this);
    // The same ids as in OnLoad. A control added to one list needs adding to the other, or it
    // keeps a pointer to a destroyed listener.
    for (int32_t id :
         {kList,        kAppend,   kDefault,  kOverwrite, kInsert,         kDelete,        kLink,
          kRandomize,   kSelectA,  kCompare,  kJumpA,     kJumpB,          kMorphSelector, kRandomAmount,
          kRandomMerge, kBankMenu, kBankName, kMorphTime, kInstrumentMenu, kSelectB})
        if (QX::KGL::Control* control = mForm.getControl(id); control != nullptr && IsLoaded())
            control->removeListener(this);
}

// An ensemble set on this object wins over the one attached to the controller. The result can be
// null, and callers have to check it.
TEnsemble* SnapshotFormCore::Ensemble() const {
    if (mpEnsemble != nullptr) return mpEnsemble;
    return mpController != nullptr ? mpController->GetAttachedEnsemble() : nullptr;
}

// With a controller the link state lives there, and mOwnLink is not consulted. SetLinked makes the
// same choice, so reading and writing stay on one state.
bool SnapshotFormCore::IsLinked() const {
    return mpController != nullptr ? mpController->IsSnapshotLinked() != 0 : mOwnLink;
}

void SnapshotFormCore::SetLinked(bool linked) {
    if (mpController != nullptr)
        mpController->SetSnapshotLinked(linked ? 1 : 0);
    else
        mOwnLink = linked;
}

// Null both for a missing control and for one of another type. SetSwitch accepts that null; other
// callers test it.
QX::KGL::SwitchControl* SnapshotFormCore::Switch(int32_t id) const {
    return dynamic_cast<QX::KGL::SwitchControl*>(mForm.getControl(id));
}

// Writes only on a real difference, so a refresh leaves a switch that is already right untouched.
void SnapshotFormCore::SetSwitch(QX::KGL::SwitchControl* control, bool on) {
    if (control != nullptr && (control->getValue() != 0) != on) control->setValue(on ? 1 : 0);
}

// ---- Loading and layout ----

void SnapshotFormCore::OnLoad() {
    // A second run would register the listeners again and empty the list, so loading happens once.
    if (IsLoaded()) return;
    mpList = dynamic_cast<QX::KGL::ListControl*>(mForm.getControl(kList));
    // Nothing else is set up without the list, as nearly every other method works on it.
    if (mpList == nullptr) return;
    mpInstrumentMenu = dynamic_cast<QX::KGL::ButtonMenuControl*>(mForm.getControl(kInstrumentMenu));
    mpBankMenu = dynamic_cast<QX::KGL::ButtonMenuControl*>(mForm.getControl(kBankMenu));
    mpBankName = dynamic_cast<QX::KGL::TextEditControl*>(mForm.getControl(kBankName));
    mpMorphA = dynamic_cast<QX::KGL::TextEditControl*>(mForm.getControl(kMorphA));
    mpMorphB = dynamic_cast<QX::KGL::TextEditControl*>(mForm.getControl(kMorphB));
    mpMorphSelector = dynamic_cast<QX::KGL::SelectorControl*>(mForm.getControl(kMorphSelector));
    mpRandomAmount = dynamic_cast<QX::KGL::ValueEditControl*>(mForm.getControl(kRandomAmount));
    mpMorphTime = dynamic_cast<QX::KGL::ValueEditControl*>(mForm.getControl(kMorphTime));
    // The two morph labels are left out: they are read-only and send nothing this class handles.
    for (int32_t id :
         {kList,        kAppend,   kDefault,  kOverwrite, kInsert,         kDelete,        kLink,
          kRandomize,   kSelectA,  kCompare,  kJumpA,     kJumpB,          kMorphSelector, kRandomAmount,
          kRandomMerge, kBankMenu, kBankName, kMorphTime, kInstrumentMenu, kSelectB})
        if (QX::KGL::Control* control = mForm.getControl(id)) control->addListener(this);
    mForm.deleteControlById(kUnused);
    for (QX::KGL::ButtonMenuControl* menu : {mpBankMenu, mpInstrumentMenu}) {
        if (menu == nullptr) continue;
        // The captions are written by Update and FillBankGroup, not taken from the chosen item.
        // Otherwise picking a command such as "Sort" could leave its text on the bank button.
        menu->setShowSelectedCaption(false);
        menu->getMenu().clear();
    }

    mpList->titles[0] = "#";
    mpList->widths[0] = 20;
    mpList->titles[1] = "Name";
    mpList->widths[1] = mNameColumnWidth;
    for (size_t c = 2; c < mpList->widths.size(); ++c)
        mpList->widths[c] = -1;
    // Only the name column can be edited; the number column serves as the recall button.
    mpList->editable.fill(0);
    mpList->editable[1] = 1;
    mpList->setSelectionMode(2);
    // Much of the code uses a slot number directly as a row index (SetName, NameCell,
    // OpenNameEdit), so the rows must stay in slot order.
    mpList->setSortByHeaderClick(false);
    mpList->clear();
    // One row is enough to start with; EnsureRows adds the others at the first refresh.
    mpList->addRow();
    mpList->selectRow(0, true, false, false);

    for (QX::KGL::TextEditControl* label : {mpMorphA, mpMorphB}) {
        // Forms may lack a label, so each use of these two pointers checks for null.
        if (label == nullptr) continue;
        label->setTextString("default");
        label->setReadOnly(true);
    }
    for (int32_t id : {kAppend, kOverwrite, kInsert})
        if (QX::KGL::SwitchControl* s = Switch(id)) {
            // These switches stay on while their store is pending, and a second click turns one
            // off, which OnControlEvent takes as a cancel.
            s->setMode(true);
            s->setBehaviour(QX::KGL::SwitchControl::kToggleOnRelease);
        }
    if (QX::KGL::SwitchControl* s = Switch(kDefault)) {
        s->setMode(false);
        // Resetting to the defaults is a single action with no state to show, so this one is a
        // plain button.
        s->setBehaviour(QX::KGL::SwitchControl::kButton);
    }
    const QX::KGL::Control* divider = mForm.getControl(20);
    // The form may not shrink above the lower edge of control 20, or below a height of 220 where
    // that control is absent. The present width becomes the minimum width.
    mForm.setMinimumSize(true, {mForm.getSize().width, divider != nullptr ? divider->getRect().bottom : 220});
    // Null is fine here: ShowInstrument then looks for the first instrument of the ensemble.
    ShowInstrument(mpController != nullptr ? mpController->GetCurrentInstrument() : nullptr);
}

void SnapshotFormCore::HandleSizeChange() {
    if (!IsLoaded()) return;
    const QX::KGL::Size size = mForm.getSize();
    const QX::KGL::Rect rect = mpList->getRect();
    // The list shows only if more than 30 units of height remain for it. With its top at 100 and
    // its left at 10, a form height of 141 leaves 141 - 10 - 100 = 31 and shows it, while 140
    // hides it.
    if (rect.top + rect.left + 30 < size.height) {
        // The left margin is reused at the right and the bottom: left 10 in a form of 300 by 400
        // puts the right edge at 290 and the bottom at 390.
        mpList->layout({rect.left, rect.top, size.width - rect.left, size.height - rect.left});
        if (QX::KGL::Control* frame = mForm.getControl(49))
            frame->layout(
                {rect.left - 1, rect.top - 1, size.width - rect.left + 1, size.height - rect.left + 1});
        mpList->setVisible(true);
        mpList->setEnabled(true);
    } else {
        mpList->setVisible(false);
        mpList->setEnabled(false);
    }
    // A new height can move the selected row out of view. With several rows selected there is no
    // single one to follow.
    if (SelectedCount() == 1) mpList->scrollToRow(SelectedRow(), false);
}

// ---- The instrument ----

TInstr* SnapshotFormCore::FindFirstInstrument() const {
    // A module that yields no owning instrument is passed over, so the result is the first usable
    // one in the order of collection.
    for (TSModul* module : InstrumentModules(Ensemble()))
        if (TInstr* instrument = OwningInstrument(*module)) return instrument;
    return nullptr;
}

// Compares addresses and never reads through the argument, so it can be asked about an instrument
// that has already been deleted. Calls on a remembered instrument that may be gone should come
// after this test.
bool SnapshotFormCore::IsInstrumentAlive(const TInstr* instrument) const {
    if (instrument == nullptr) return false;
    for (TSModul* module : InstrumentModules(Ensemble()))
        if (OwningInstrument(*module) == instrument) return true;
    return false;
}

// Null asks for a default, the first instrument found. While the ensemble is clearing, null stays
// null, so that no instrument is picked out of a document being taken down.
void SnapshotFormCore::ShowInstrument(TInstr* instrument) {
    const TEnsemble* ensemble = Ensemble();
    if (instrument == nullptr && (ensemble == nullptr || !ensemble->IsClearing())) {
        instrument = FindFirstInstrument();
        if (instrument == nullptr && IsLoaded()) ClearDisplay();
    }
    // Showing the same instrument again neither subscribes twice nor refreshes.
    if (instrument == mpInstrument) return;
    if (mSubscribed) {
        // Getting the notifier reads the instrument, so one that has left the ensemble is dropped
        // without disconnecting.
        if (IsInstrumentAlive(mpInstrument)) Disconnect(&mpInstrument->GetNotifier());
        mSubscribed = false;
    }
    mpInstrument = instrument;
    if (mpInstrument == nullptr) return;
    ConnectSlot(&mpInstrument->GetNotifier(),
                new Slot<SnapshotFormCore>(this, &SnapshotFormCore::OnInstrumentChanged, TStr()));
    mSubscribed = true;
    // Before loading, the instrument is only remembered; OnLoad may have to run first for there to
    // be controls to fill.
    if (IsLoaded()) Update(kRefreshAll);
}

// Lets go of the instrument without touching the display. The destructor relies on it to end the
// subscription, since a later notification would call a destroyed object.
void SnapshotFormCore::Detach() {
    if (mSubscribed && IsInstrumentAlive(mpInstrument)) Disconnect(&mpInstrument->GetNotifier());
    mSubscribed = false;
    mpInstrument = nullptr;
}

// The notification does not say what changed, so everything is refreshed. Those sent while
// FinishStore holds the update lock are dropped by Update and made up for by the refresh at its
// end.
int SnapshotFormCore::OnInstrumentChanged() {
    if (IsLoaded()) Update(kRefreshAll);
    return 0;
}

// ---- Refresh ----

void SnapshotFormCore::EnsureRows() {
    // Rows are only ever added, never removed, so a row index below kRows stays valid after the
    // first call.
    if (mpList->getRowCount() < kRows) mpList->addRows(kRows - mpList->getRowCount());
}

// The page without an instrument. Rows are still created and given their slot numbers, so the
// selection helpers read sensible data even then.
void SnapshotFormCore::ClearDisplay() {
    if (!IsLoaded()) return;
    if (mpInstrumentMenu != nullptr) {
        mpInstrumentMenu->getMenu().clear();
        mpInstrumentMenu->setTextString("");
    }
    EnsureRows();
    for (int32_t row = 0; row < kRows; ++row) {
        mpList->setCellText(row, 1, kEmpty, nullptr);
        mpList->setRowData(row, row);
    }
    mpList->clearSelection(false);
    if (mpMorphA != nullptr) mpMorphA->setTextString("none");
    if (mpMorphB != nullptr) mpMorphB->setTextString("none");
    if (mpMorphSelector != nullptr) mpMorphSelector->setValue(0.0f);
    if (mpRandomAmount != nullptr) mpRandomAmount->setValue(0.0f, false, 0, nullptr, true);
    if (mpBankMenu != nullptr) {
        mpBankMenu->getMenu().clear();
        mpBankMenu->setTextString(kEmpty);
    }
    if (mpBankName != nullptr) mpBankName->setTextString("");
}

// The number is the bank row plus one and appears only when there are several banks: row 1 named
// "Pads" gives "2: Pads", but a lone bank gives just "Pads". A row without a bank gives an empty
// label.
std::string SnapshotFormCore::BankLabel(const TInstr& instrument, int32_t row) {
    const TSnapBank* bank = instrument.GetBank(row);
    if (bank == nullptr) return std::string();
    std::string label;
    if (instrument.GetBankCount() > 1) {
        char number[16];
        std::snprintf(number, sizeof number, "%d: ", row + 1);
        label = number;
    }
    return label + SnapBankName(instrument, row);
}

void SnapshotFormCore::FillInstrumentMenu() {
    if (mpInstrumentMenu == nullptr) return;
    QX::KGL::PopupMenu& menu = mpInstrumentMenu->getMenu();
    menu.clear();
    for (TSModul* module : InstrumentModules(Ensemble())) {
        // The item carries the module's address as its id. The menu can outlive a module, so the
        // handler of the choice looks the address up among the current modules before using it.
        const std::string name = ModuleName(*module);
        menu.addItem(name, name.c_str(), reinterpret_cast<intptr_t>(module));
    }
}

// A morph end is one number, bank row * 256 + slot: 515 is bank row 2, slot 3. A negative end
// means none is chosen and reads "default". The caller must have made sure there is an instrument.
void SnapshotFormCore::RefreshMorphLabels() {
    TInstr& instrument = *mpInstrument;
    for (bool endA : {true, false}) {
        // A reference, because an end whose bank no longer exists is reset in the instrument
        // itself, not just in the label.
        int32_t& end = endA ? instrument.mMorphEndA : instrument.mMorphEndB;
        QX::KGL::TextEditControl* label = endA ? mpMorphA : mpMorphB;
        std::string text = "default";
        if (end >= 0) {
            if (instrument.GetBank(end / 256) == nullptr) {
                end = -1;
            } else {
                TStr formatted;
                instrument.FormatSnapshotLabel(end / 256, end % 256, formatted);
                text = formatted.GetText();
            }
        }
        if (label != nullptr && label->getText() != text) label->setTextString(text);
    }
}

// A locked panel hides the controls that store, delete or rename and leaves the bank commands out
// of the menu, while choosing a bank stays possible. Without an ensemble the panel counts as
// unlocked.
void SnapshotFormCore::FillBankGroup() {
    TInstr& instrument = *mpInstrument;
    const TEnsemble* ensemble = Ensemble();
    const bool unlocked = ensemble == nullptr || !ensemble->IsPanelLocked();
    for (int32_t id : {kAppend, kOverwrite, kInsert, kDelete, kBankName})
        if (QX::KGL::Control* control = mForm.getControl(id)) control->setVisible(unlocked);
    if (mpBankMenu != nullptr) {
        QX::KGL::PopupMenu& menu = mpBankMenu->getMenu();
        menu.clear();
        for (int32_t row = 0; row < TInstr::kMaxBanks; ++row) {
            // Rows without a bank are skipped, but the item id stays the real bank row: with banks
            // in rows 0 and 2, the second item has id 2, not 1.
            if (instrument.GetBank(row) == nullptr) continue;
            const std::string label = BankLabel(instrument, row);
            menu.addItem(label, label.c_str(), row);
        }
        if (unlocked) {
            const std::string name = instrument.GetBankName().GetText();
            menu.addSeparator();
            menu.addItem("New Bank", "New Bank", -1);
            for (const auto& [text, value] : kBankCommands) {
                const std::string item = text + name;
                menu.addItem(item, item.c_str(), value);
            }
        }
        mpBankMenu->setTextString(BankLabel(instrument, instrument.GetCurrentBankRow()));
    }
    if (mpBankName != nullptr) mpBankName->setTextString(instrument.GetBankName().GetText());
}

// The mask names what to refresh. Calls under the update lock are dropped, not queued, so whoever
// holds the lock must call again after releasing it.
void SnapshotFormCore::Update(int32_t mask) {
    if (mUpdateLock > 0 || !IsLoaded()) return;
    // An instrument that left the ensemble (a new document, a removed module) is not shown.
    if (mpInstrument != nullptr && !IsInstrumentAlive(mpInstrument)) {
        // Cleared without disconnecting, since the instrument is no longer there to be asked for
        // its notifier.
        mSubscribed = false;
        mpInstrument = nullptr;
    }
    if (mpInstrument == nullptr) {
        mpInstrument = FindFirstInstrument();
        if (mpInstrument == nullptr) {
            ClearDisplay();
            return;
        }
    }
    TInstr& instrument = *mpInstrument;
    const TSnapBank* bank = instrument.GetCurrentBank();
    auto has = [mask](int32_t bits) { return (mask & bits) != 0; };
    // Once in the life of this object, a current snapshot in a used slot gives its name to the
    // instrument and also becomes morph end A if none is set. Later refreshes must not do this
    // again, or they would overrule the user's choice.
    if (!mFirstUpdateDone) {
        const int32_t slot = instrument.GetCurrentSnapshotSlot();
        if (IsSlot(slot) && bank != nullptr && bank->mUsed[static_cast<size_t>(slot)] != 0) {
            instrument.mCurrentSnapshotName = bank->mSnapName[static_cast<size_t>(slot)];
            if (instrument.mMorphEndA == -1)
                instrument.SetMorphSourceA(instrument.GetCurrentBankRow(), slot, true);
        }
        mFirstUpdateDone = true;
    }
    // Restores the width the user last dragged the column to, which OnColumnResized remembers.
    mpList->widths[1] = mNameColumnWidth;
    mpList->titles[1] = "Name";
    if (has(kRefreshInstrumentMenu | kRefreshInstrumentCaption)) FillInstrumentMenu();
    if (has(kRefreshInstrument | kRefreshInstrumentCaption) && mpInstrumentMenu != nullptr)
        mpInstrumentMenu->setTextString(
            instrument.GetModule() != nullptr ? ModuleName(*instrument.GetModule()) : std::string());
    if (has(kRefreshInstrument | kRefreshSnapshots | kRefreshCurrentSnapshot)) {
        if (mpList->isEditing()) {
            // The abort can come back through kNotifyCellEditAborted, whose handler calls Update.
            // The lock stops that inner call from starting a second refresh in the middle of this
            // one.
            ++mUpdateLock;
            mpList->abortEdit();
            --mUpdateLock;
        }
        EnsureRows();
        char number[16];
        for (int32_t row = 0; row < kRows; ++row) {
            // Slots count from 0, the shown numbers from 1.
            std::snprintf(number, sizeof number, "%d", row + 1);
            mpList->setCellText(row, 0, number, nullptr);
            const bool used = bank != nullptr && bank->mUsed[static_cast<size_t>(row)] != 0;
            mpList->setCellText(row, 1, used ? bank->mSnapName[static_cast<size_t>(row)].GetText() : kEmpty,
                                nullptr);
            // The row data holds the slot; recall, delete and store read it from there.
            mpList->setRowData(row, row);
        }
        SyncListSelection();
    }
    if (has(kRefreshInstrument | kRefreshMorphEnds)) RefreshMorphLabels();
    if (has(kRefreshInstrument | kRefreshMorphPosition) && mpMorphSelector != nullptr)
        mpMorphSelector->setValue(instrument.mMorphTarget);
    if (has(kRefreshInstrument | kRefreshJumpSwitches)) {
        SetSwitch(Switch(kJumpA), instrument.mMorphSide == TInstr::kMorphSideA);
        SetSwitch(Switch(kJumpB), instrument.mMorphSide == TInstr::kMorphSideB);
    }
    if (has(kRefreshInstrument | kRefreshMorphTime) && mpMorphTime != nullptr)
        mpMorphTime->setValue(instrument.GetMorphTime(), false, 0, nullptr, true);
    // The instrument keeps a fraction and the field shows percent: 0.25 appears as 25.
    if (has(kRefreshInstrument | kRefreshRandomAmount) && mpRandomAmount != nullptr)
        mpRandomAmount->setValue(instrument.mRandomAmount * 100.0f, false, 0, nullptr, true);
    if (has(kRefreshInstrument | kRefreshBanks | kRefreshSnapshots | kRefreshBankGroup |
            kRefreshCurrentSnapshot))
        FillBankGroup();
    // Compare and link are set whatever the mask says. SetSwitch makes this cheap when nothing
    // changed.
    SetSwitch(Switch(kCompare), instrument.IsCompareOn());
    SetSwitch(Switch(kLink), IsLinked());
    const QX::KGL::Size size = mForm.getSize();
    mForm.invalidateRect({0, 0, size.width, size.height});
}

void SnapshotFormCore::SyncListSelection() {
    // A pending store has its own row selected for the name edit, and FinishStore reads the target
    // from that selection, so it must not be moved here.
    if (mStorePending || !IsLoaded()) return;
    SetStoreSwitchesOff();
    mpList->clearSelection(false);
    // The current snapshot is marked only if it belongs to the bank on show. Otherwise the same
    // slot number would point at an unrelated snapshot.
    if (mpInstrument != nullptr &&
        mpInstrument->mCurrentSnapshotBankRow == mpInstrument->GetCurrentBankRow() &&
        IsSlot(mpInstrument->GetCurrentSnapshotSlot()))
        mpList->selectRow(mpInstrument->GetCurrentSnapshotSlot(), true, false, false);
    mpList->invalidate(0);
}

// ---- Events ----

bool SnapshotFormCore::HandleEventBefore(int code, void* record) {
    // The timer does the work put off from inside other events: first it closes a list edit whose
    // editor has ended, then it runs the collected refresh. The event is not claimed.
    if (code == QX::UIA::kEventTimer) {
        EndListEditByEditor();
        const int32_t mask = mDeferredMask;
        // Emptied before Update runs, so that bits added during the refresh survive until the next
        // tick.
        mDeferredMask = 0;
        if (mask != 0) Update(mask);
        return false;
    }
    // Only outside a name edit, where these keys belong to the text.
    if (code == QX::UIA::kEventKeyDown && record != nullptr && IsLoaded() && !mpList->isEditing()) {
        const int32_t key = static_cast<const QX::UIA::KeyEvent*>(record)->keyValue & 0xffff;
        if (key == kKeyPrevious || key == kKeyNext) {
            StepRecall(key);
            return true;
        }
    }
    // With a store pending, this code commits it under the name now in the selected row and goes
    // no further.
    if (code == QX::KGL::kNotifyValueChanged && mStorePending) {
        FinishStore(true);
        return true;
    }
    return false;
}

// Handles the delete key once nothing else has taken it. During a name edit it is left alone, as
// there it edits text. The key is claimed even when there is no instrument to delete from.
bool SnapshotFormCore::HandleUnhandledEvent(int code, void* record) {
    if (code != QX::UIA::kEventKeyDown || record == nullptr || !IsLoaded() || mpList->isEditing())
        return false;
    if ((static_cast<const QX::UIA::KeyEvent*>(record)->keyValue & 0xffff) != kKeyDelete) return false;
    if (mpInstrument != nullptr) DeleteSelected();
    return true;
}

// Moves by one slot without wrapping: from slot 5 to 4 or 6, and from slot 0 "previous" does
// nothing. If the current snapshot lies in another bank there is no place to step from, so "next"
// starts at the first row and "previous" at the last. Free slots are not skipped here.
void SnapshotFormCore::StepRecall(int32_t keyCode) {
    if (mpInstrument == nullptr) return;
    TInstr& instrument = *mpInstrument;
    int32_t slot;
    if (instrument.mCurrentSnapshotBankRow == instrument.GetCurrentBankRow()) {
        slot = instrument.GetCurrentSnapshotSlot() + (keyCode == kKeyPrevious ? -1 : 1);
        if (!IsSlot(slot)) return;
    } else {
        slot = keyCode == kKeyPrevious ? kRows - 1 : 0;
    }
    instrument.RecallSnapshot(slot);
}

// Takes the result of an instrument call and marks the ensemble only when that call reports a
// change; it never clears the mark.
void SnapshotFormCore::Modified(bool changed) {
    if (!changed) return;
    if (TEnsemble* ensemble = Ensemble()) ensemble->SetModified(1);
}

bool SnapshotFormCore::controlChanged(int32_t controlId, int32_t code, void* data) {
    // The cell editor is the list's own control and is told apart by its id. Its end is only
    // recorded here, and the event is left unclaimed; the timer closes the cell edit later.
    if (mpEditor != nullptr && controlId == mpEditor->getId()) {
        if (code == QX::KGL::kNotifyEditEnded && data != nullptr) {
            const auto* event = static_cast<const QX::KGL::TextEditEvent*>(data);
            OnEditorEnded(event->eventCode, event->event);
        }
        return false;
    }
    return OnControlEvent(controlId, code, data);
}

// Keeps copies of the key or character event, because they are used on a later timer tick, when
// the caller's record may no longer exist.
void SnapshotFormCore::OnEditorEnded(int32_t code, const void* event) {
    if (!IsLoaded() || !mpList->isEditing()) return;
    mEditorEnded = true;
    mEditorEndCode = code;
    if ((code == QX::UIA::kEventKeyDown || code == QX::UIA::kEventKeyUp) && event != nullptr)
        mEditorEndKey = *static_cast<const QX::UIA::KeyEvent*>(event);
    else if (code == QX::UIA::kEventChar && event != nullptr)
        mEditorEndChar = *static_cast<const QX::UIA::CharEvent*>(event);
}

void SnapshotFormCore::EndListEditByEditor() {
    if (!mEditorEnded || !IsLoaded()) return;
    if (!mpList->isEditing() || mpEditor == nullptr ||
        mpEditor->getEditState() != QX::KGL::TextEditControl::kIdle) {
        // If the list is still editing but the editor is not idle yet, the mark stays and the next
        // tick tries again. If the list has already left the edit, the mark is stale and is
        // dropped.
        if (!mpList->isEditing()) mEditorEnded = false;
        return;
    }
    // The list ends the cell edit with the key that ended the editor's.
    void* event = mEditorEndCode == QX::UIA::kEventChar ? static_cast<void*>(&mEditorEndChar)
                                                        : static_cast<void*>(&mEditorEndKey);
    // The mark is still set during this call, since the list's edit-ended handler uses it to find
    // the recorded key. Clearing it first would lose that.
    mpList->endEdit(true, mEditorEndCode, event);
    mEditorEnded = false;
}

int32_t SnapshotFormCore::SelectedCount() const {
    std::vector<QX::KGL::ListControl::Row*> rows;
    mpList->getSelectedRows(rows);
    return static_cast<int32_t>(rows.size());
}

// Gives a row index, or -1 when nothing is selected; callers check SelectedCount first.
int32_t SnapshotFormCore::SelectedRow() const {
    for (int32_t row = 0; row < mpList->getRowCount(); ++row)
        if (mpList->getRow(row)->selected) return row;
    return -1;
}

// Gives the slot stored with the first selected row. With no selection it answers 0, which is also
// a valid slot, so an overwrite without a selection goes to the first slot.
int32_t SnapshotFormCore::SelectedSlot() const {
    std::vector<QX::KGL::ListControl::Row*> rows;
    mpList->getSelectedRows(rows);
    return rows.empty() ? 0 : static_cast<int32_t>(rows.front()->data);
}

bool SnapshotFormCore::OnControlEvent(int32_t controlId, int32_t code, void* data) {
    if (!IsLoaded()) return false;
    // List events carry codes of their own and are sorted out before the test for a value change.
    if (controlId == kList) return OnListEvent(code, data);
    if (mpInstrument == nullptr || code != QX::KGL::kNotifyValueChanged) return false;
    TInstr& instrument = *mpInstrument;
    QX::KGL::SwitchControl* control = Switch(controlId);
    const bool on = control != nullptr && control->getValue() != 0;
    switch (controlId) {
    // Switching on starts the store and shows its preview; switching off withdraws it.
    case kAppend:
    case kOverwrite:
    case kInsert:
        if (!on)
            CancelEdit();
        else
            StartStore(controlId == kAppend      ? kStoreAppend
                       : controlId == kOverwrite ? kStoreOverwrite
                                                 : kStoreInsert);
        return true;
    case kDefault:
        Modified(instrument.ResetToDefaults(false));
        return true;
    case kCompare:
        instrument.SetCompare(on);
        // The switch is set from what the instrument now reports, not from what was asked for.
        SetSwitch(control, instrument.IsCompareOn());
        return true;
    case kDelete:
        DeleteSelected();
        return true;
    case kLink:
        SetLinked(on);
        // Turning the link on follows the controller's current instrument at once instead of
        // waiting for its next change.
        if (on && mpController != nullptr) ShowInstrument(mpController->GetCurrentInstrument());
        return true;
    case kRandomize:
        Modified(instrument.Randomize(false));
        Update(kRefreshAll);
        return true;
    case kRandomMerge:
        Modified(instrument.RandomizeInMorphRange(false));
        Update(kRefreshAll);
        return true;
    case kSelectA:
    case kSelectB: {
        // Arming a pick empties the selection, so that the user's next click selects a row and
        // reaches PickMorphEnd. Disarming marks the current snapshot again if its bank is on show.
        mpList->clearSelection(false);
        if (on) {
            mpList->selectRow(0, true, false, false);
            mpList->clearSelection(false);
        } else if (instrument.mCurrentSnapshotBankRow == instrument.GetCurrentBankRow() &&
                   IsSlot(instrument.GetCurrentSnapshotSlot())) {
            mpList->selectRow(instrument.GetCurrentSnapshotSlot(), true, false, false);
        }
        // Only one of the two picks can be armed, as a selected row sets a single end.
        SetSwitch(Switch(controlId == kSelectA ? kSelectB : kSelectA), false);
        return true;
    }
    case kJumpA:
    case kJumpB: {
        const bool endA = controlId == kJumpA;
        if (!on) {
            instrument.mMorphSide = endA ? 2 : 4;
        } else {
            // The two jump switches exclude each other, so the opposite one goes off before the
            // jump.
            SetSwitch(Switch(endA ? kJumpB : kJumpA), false);
            Modified(instrument.JumpToMorphEnd(false, endA));
        }
        return true;
    }
    case kMorphSelector:
        if (data != nullptr)
            instrument.SetMorphPosition(static_cast<const QX::KGL::SelectorEvent*>(data)->value, false);
        return true;
    case kRandomAmount:
        // Steps of a drag are ignored and only the final value is passed on, as whole percent:
        // 12.5 is sent as 13. The morph time below takes each step.
        if (data != nullptr && static_cast<const QX::KGL::ValueEditEvent*>(data)->final)
            instrument.SetRandomAmount(
                RoundedPercent(static_cast<const QX::KGL::ValueEditEvent*>(data)->value), false);
        return true;
    case kMorphTime:
        if (data != nullptr)
            instrument.SetMorphTime(static_cast<const QX::KGL::ValueEditEvent*>(data)->value);
        return true;
    case kBankMenu: {
        // The menu's value finds the item, and the item's id says what to do: a bank row from 0 up
        // or a negative command.
        const QX::KGL::PopupMenuItem* item =
            mpBankMenu != nullptr ? mpBankMenu->getMenu().getItem(mpBankMenu->getValue()) : nullptr;
        if (item != nullptr && !item->separator) ChooseBankItem(static_cast<int32_t>(item->id));
        return true;
    }
    case kBankName: {
        TEnsemble* ensemble = Ensemble();
        if (ensemble == nullptr || mpBankName == nullptr) return true;
        // Goes through the undo manager, with the old name handed over beside the new one so that
        // the command can restore it.
        ensemble->GetUndoManager().Execute(std::make_unique<SetBankNameCmd>(
            &instrument, instrument.GetBankName(), TStr(mpBankName->getText().c_str())));
        Update(kRefreshAll);
        return true;
    }
    case kInstrumentMenu: {
        const QX::KGL::PopupMenuItem* item =
            mpInstrumentMenu != nullptr ? mpInstrumentMenu->getMenu().getItem(mpInstrumentMenu->getValue())
                                        : nullptr;
        TSModul* module = item != nullptr ? reinterpret_cast<TSModul*>(item->id) : nullptr;
        TEnsemble* ensemble = Ensemble();
        if (module == nullptr || ensemble == nullptr) return true;
        TInstr* chosen = nullptr;
        // The id is an address from when the menu was filled. It is used only if the same module
        // is still in the ensemble.
        for (TSModul* listed : InstrumentModules(ensemble))
            if (listed == module) chosen = OwningInstrument(*module);
        // Choosing the instrument already on show adds no undo step.
        if (chosen != nullptr && chosen != mpInstrument)
            ensemble->GetUndoManager().Execute(std::make_unique<SelInstrumentCommand>(this, chosen));
        return true;
    }
    default:
        return false;
    }
}

// Takes the id of a bank menu item: 3 selects the bank in row 3, -4 sorts the current bank.
// Negative ids without a case do nothing. The caller must have made sure there is an instrument.
void SnapshotFormCore::ChooseBankItem(int32_t value) {
    TInstr& instrument = *mpInstrument;
    switch (value) {
    case -1:
        instrument.CreateSnapBank();
        break;
    case -2:
        instrument.CloneSnapBank();
        break;
    case -3:
        instrument.DeleteSnapBank(instrument.GetCurrentBank());
        break;
    case -4:
        instrument.CompressSnapshots();
        break;
    case -5:
        instrument.LoadBankFromFile();
        break;
    case -6:
        instrument.SaveBankToFile();
        break;
    case -7:
        instrument.InitSnapshots();
        break;
    default:
        if (value >= 0) instrument.SelectSnapBank(instrument.GetBank(value), true);
        break;
    }
    // A bank command can notify this object, and the refresh that follows may find the instrument
    // gone. The member is therefore read again before going on.
    if (mpInstrument == nullptr) return;
    mpList->clearSelection(false);
    Update(kRefreshAll);
}

// Deletes the snapshots of the selected rows as one undo group, so a single undo brings them back
// together. Both callers check that there is an instrument.
void SnapshotFormCore::DeleteSelected() {
    TEnsemble* ensemble = Ensemble();
    std::vector<QX::KGL::ListControl::Row*> rows;
    mpList->getSelectedRows(rows);
    if (rows.empty() || ensemble == nullptr) return;
    TInstr& instrument = *mpInstrument;
    UndoManager& undo = ensemble->GetUndoManager();
    undo.BeginGroup("Delete Snapshots");
    try {
        for (const QX::KGL::ListControl::Row* row : rows)
            instrument.DeleteSnapshot(instrument.GetCurrentBankRow(), static_cast<int32_t>(row->data));
    } catch (const std::exception&) {
        undo.RollbackGroup();
    }
    undo.EndGroup();
    // One notification after the whole group brings the list up to date.
    instrument.NotifySubscribers();
}

// ---- Storing ----

std::string SnapshotFormCore::NameCell(int32_t row) const {
    // Returns the text on display, which may be a preview or the mark of a free slot rather than a
    // name held by the bank.
    const QX::KGL::ListControl::Row* r = mpList->getRow(row);
    return r != nullptr ? r->texts[1] : std::string();
}

// Changes only the display. That lets StartStore and OnListEvent draw previews freely, as a later
// refresh writes the bank's names back.
void SnapshotFormCore::SetName(int32_t row, const std::string& text) {
    mpList->setCellText(row, 1, text.c_str(), nullptr);
}

void SnapshotFormCore::SelectAlone(int32_t row) {
    mpList->clearSelection(false);
    mpList->selectRow(row, true, false, false);
}

void SnapshotFormCore::OpenNameEdit(int32_t row) {
    // The listener is added only when the list hands out an editor not seen before, so reopening
    // an edit does not register it twice.
    if (QX::KGL::TextEditControl* editor = mpList->getEditor(); editor != nullptr && editor != mpEditor) {
        editor->addListener(this);
        mpEditor = editor;
    }
    // A mark left from an earlier edit would make the next timer tick close the new one.
    mEditorEnded = false;
    mpList->scrollToRow(row, false);
    mpList->beginEdit(row, 1);
}

void SnapshotFormCore::SetStoreSwitchesOff() {
    for (int32_t id : {kAppend, kOverwrite, kInsert})
        SetSwitch(Switch(id), false);
}

// A store can be pending with no cell edit open. There is nothing for the list to abort then, so
// the abort handler is called directly; it does not read its data, hence the null.
void SnapshotFormCore::CancelEdit() {
    if (mpList->isEditing())
        mpList->abortEdit();
    else if (mStorePending)
        OnListEvent(QX::KGL::kNotifyCellEditAborted, nullptr);
}

void SnapshotFormCore::ShowRowsOfBank(int32_t bankRow) {
    // Shows the names of a bank without making it the current one, as the preview of an append
    // that will land there.
    const TSnapBank* bank = mpInstrument->GetBank(bankRow);
    for (int32_t row = 0; row < kRows; ++row) {
        const bool used = bank != nullptr && bank->mUsed[static_cast<size_t>(row)] != 0;
        SetName(row, used ? bank->mSnapName[static_cast<size_t>(row)].GetText() : kEmpty);
    }
}

// Draws the list as it would look after the store, selects the target row and opens its name for
// editing. Nothing reaches the bank before FinishStore, so cancelling only needs a refresh.
void SnapshotFormCore::StartStore(SnapshotStoreMode mode) {
    TInstr& instrument = *mpInstrument;
    // When the user changes from one kind of store to another, the switches of the other kinds go
    // off and the chosen one stays on.
    if (mStorePending)
        for (int32_t id : {kAppend, kOverwrite, kInsert}) {
            const int32_t own = mode == kStoreAppend      ? kAppend
                                : mode == kStoreOverwrite ? kOverwrite
                                                          : kInsert;
            if (id != own) SetSwitch(Switch(id), false);
        }
    const TSnapBank* bank = instrument.GetCurrentBank();
    const std::string newName = instrument.NewSnapshotName().GetText();
    const int32_t selected = SelectedSlot();
    switch (mode) {
    case kStoreAppend: {
        int32_t slot = instrument.FindFirstFreeSlot();
        // Decides where an append goes when the current bank may be full: here, into a new bank or
        // into another bank with room. Each outcome gets its own preview.
        const int32_t outcome = instrument.ResolveStoreSlot(slot, false);
        if (outcome == TInstr::kStoreHere && IsSlot(slot)) {
            SetName(slot, newName);
            SelectAlone(slot);
            OpenNameEdit(slot);
        } else if (outcome == TInstr::kStoreNewBank) {
            // A new bank does not exist yet, so it is shown as a list of free slots with the new
            // name in the first.
            for (int32_t row = 0; row < kRows; ++row)
                SetName(row, kEmpty);
            SetName(0, newName);
            SelectAlone(0);
            OpenNameEdit(0);
        } else if (outcome == TInstr::kStoreOtherBank) {
            const int32_t bankRow = instrument.FindBankWithFreeSlot();
            const TSnapBank* other = instrument.GetBank(bankRow);
            ShowRowsOfBank(bankRow);
            const int32_t free = other != nullptr ? other->FindFreeSlot(0) : kRows;
            if (IsSlot(free)) {
                SetName(free, newName);
                SelectAlone(free);
                OpenNameEdit(free);
            }
        }
        break;
    }
    case kStoreOverwrite:
        if (!IsSlot(selected)) return;
        // A used slot keeps its name as the proposal, so confirming at once replaces the content
        // and not the name. A free slot is offered the new name.
        SetName(selected, bank != nullptr && bank->mUsed[static_cast<size_t>(selected)] != 0
                              ? bank->mSnapName[static_cast<size_t>(selected)].GetText()
                              : newName);
        OpenNameEdit(selected);
        break;
    case kStoreInsert: {
        int32_t free = bank != nullptr ? bank->FindFreeSlot(selected) : kRows;
        const bool used =
            bank != nullptr && IsSlot(selected) && bank->mUsed[static_cast<size_t>(selected)] != 0;
        // Inserting at a used slot means after it, at a free slot into it: with slot 4 selected
        // the position is 5 if 4 is used and 4 if it is free.
        const int32_t position = used ? selected + 1 : selected;
        // Reached when the last slot is selected and used, as there is no row after it. The switch
        // goes off by hand because no store becomes pending that would clear it later.
        if (position >= kRows) {
            MessageOk("You must not insert at this position.");
            SetSwitch(Switch(kInsert), false);
            return;
        }
        if (instrument.ResolveStoreSlot(free, true) != TInstr::kStoreCancelled) {
            // The first free slot from the position on takes up the shift, so rows beyond it keep
            // their names. Without a free slot the shift runs to the last row.
            const int32_t last = std::min(bank != nullptr ? bank->FindFreeSlot(position) : kRows, kRows);
            // Runs from the bottom up so that each name is copied before its row is overwritten.
            // With position 5 and slot 7 free, row 7 gets the name of 6 and row 6 that of 5; row 5
            // then takes the new name. Row 0 has no row above to copy from.
            for (int32_t k = std::min(last, kRows - 1); k >= position; --k)
                if (k != 0) SetName(k, NameCell(k - 1));
            SetName(position, newName);
            SelectAlone(position);
            OpenNameEdit(position);
        }
        break;
    }
    case kStoreNone:
        return;
    }
    // The returns above skip this, so a refused store leaves no pending state behind.
    mStoreMode = mode;
    mStorePending = true;
}

// Ends a store or a plain name edit. With commit the target is the selected row and the name is
// whatever its cell shows; without it the preview is simply replaced by a refresh.
void SnapshotFormCore::FinishStore(bool commit) {
    if (commit && mpInstrument != nullptr) {
        std::vector<QX::KGL::ListControl::Row*> rows;
        mpList->getSelectedRows(rows);
        const int32_t row = rows.empty() ? 0 : static_cast<int32_t>(rows.front()->data);
        const std::string text = NameCell(row);
        if (text != kEmpty) {
            TInstr& instrument = *mpInstrument;
            const TStr name(text.c_str());
            const TSnapBank* bank = instrument.GetCurrentBank();
            // The store can make the instrument notify this object, and a refresh at that point
            // would redraw the list halfway through. The full refresh below replaces the ones
            // dropped.
            ++mUpdateLock;
            switch (mStoreMode) {
            // No store switch was used, the user just edited a name cell: a used slot is renamed,
            // and a free one gets a new snapshot under that name.
            case kStoreNone:
                if (IsSlot(row)) {
                    if (bank != nullptr && bank->mUsed[static_cast<size_t>(row)] != 0)
                        instrument.RenameSnapshot(row, name);
                    else
                        instrument.StoreSnapshot(row, name, true, 0);
                }
                break;
            case kStoreOverwrite:
                instrument.StoreSnapshot(row, name, true, 0);
                break;
            case kStoreAppend:
                instrument.AppendSnapshot(row, name);
                break;
            case kStoreInsert:
                instrument.InsertSnapshot(row, name);
                break;
            }
            --mUpdateLock;
        }
    }
    // Cleared before the refresh, because SyncListSelection does nothing while a store is pending.
    mStoreMode = kStoreNone;
    mStorePending = false;
    SetStoreSwitchesOff();
    Update(kRefreshAll);
}

// ---- The list ----

void SnapshotFormCore::PickMorphEnd(bool endA, int32_t slot) {
    TInstr& instrument = *mpInstrument;
    const TSnapBank* bank = instrument.GetCurrentBank();
    // A free slot cannot be a morph end. The selection is cleared and the pick stays armed, so the
    // user can click another row.
    if (bank == nullptr || !IsSlot(slot) || bank->mUsed[static_cast<size_t>(slot)] == 0) {
        mpList->clearSelection(false);
        return;
    }
    const int32_t row = instrument.GetCurrentBankRow();
    if (endA)
        instrument.SetMorphSourceA(row, slot, true);
    else
        instrument.SetMorphSourceB(row, slot, true);
    TStr label;
    instrument.FormatSnapshotLabel(row, slot, label);
    if (QX::KGL::TextEditControl* edit = endA ? mpMorphA : mpMorphB) edit->setTextString(label.GetText());
    // Sets the unchanged position again so that it is applied with the new end.
    instrument.SetMorphPosition(instrument.mMorphTarget, false);
    if (QX::KGL::SwitchControl* jump = Switch(endA ? kJumpA : kJumpB);
        jump != nullptr && jump->getValue() != 0)
        Modified(instrument.JumpToMorphEnd(false, endA));
    // Tells the mouse release in OnListEvent that the pick is complete, so it can switch the two
    // select switches off.
    mMorphPickDone = true;
}

bool SnapshotFormCore::OnListEvent(int32_t code, void* data) {
    if (mpInstrument == nullptr) return false;
    TInstr& instrument = *mpInstrument;
    const auto* event = static_cast<const QX::KGL::ListEvent*>(data);
    if (event != nullptr && event->eventCode == QX::UIA::kEventMouseButton && event->event != nullptr) {
        const auto& mouse = *static_cast<const QX::UIA::MouseButtonEvent*>(event->event);
        // A left press with Alt only arms the alternate recall and is claimed here. The release is
        // let through.
        if (mouse.button == 1 && mouse.action != 2 && (mouse.modifiers & QX::UIA::kAltBit) != 0) {
            instrument.ArmAlternateRecall();
            return true;
        }
    }
    switch (code) {
    case QX::KGL::kNotifyRowButton: {
        if (event == nullptr || SelectedCount() != 1) return true;
        const int32_t selected = SelectedRow();
        // A click on the number of the selected row recalls its snapshot, which gives a way to
        // recall a row again while it is already selected.
        if (event->row == selected && event->column == 0) {
            instrument.RecallSnapshot(static_cast<int32_t>(mpList->getRowData(selected)));
            return true;
        }
        const auto* mouse = static_cast<const QX::UIA::MouseButtonEvent*>(event->event);
        // The pick ends on the release of the button, not on the selection: the select switches go
        // off and the mark returns to the current snapshot.
        if (mouse != nullptr && event->eventCode == QX::UIA::kEventMouseButton && mouse->button == 1 &&
            mouse->action == 2 && mMorphPickDone) {
            SetSwitch(Switch(kSelectA), false);
            SetSwitch(Switch(kSelectB), false);
            SyncListSelection();
            mMorphPickDone = false;
        }
        // Clicking a row during a pending store reopens the name edit there. The name and row are
        // kept, so that a move to another row can take the name along.
        if (mStorePending && SelectedCount() == 1) {
            const int32_t row = SelectedRow();
            mPendingName = TStr(NameCell(row).c_str());
            mEditRow = row;
            OpenNameEdit(row);
        }
        return true;
    }
    case QX::KGL::kNotifyRowSelected: {
        // Several selected rows name no single snapshot, so nothing is recalled or picked.
        if (SelectedCount() != 1) return true;
        const int32_t row = SelectedRow();
        const int32_t slot = static_cast<int32_t>(mpList->getRowData(row));
        const TSnapBank* bank = instrument.GetCurrentBank();
        // The order of these branches matters: an armed morph pick comes before a pending store,
        // and only with neither does selecting a row recall it.
        if (Switch(kSelectA) != nullptr && Switch(kSelectA)->getValue() != 0) {
            PickMorphEnd(true, slot);
        } else if (Switch(kSelectB) != nullptr && Switch(kSelectB)->getValue() != 0) {
            PickMorphEnd(false, slot);
        } else if (mStorePending && (mStoreMode == kStoreOverwrite || mStoreMode == kStoreNone)) {
            // An overwrite moves to another target: the row left behind gets its real name back
            // and the pending name goes to the new row.
            SetName(mEditRow, instrument.GetSnapshotName(mEditRow).GetText());
            SetName(row, mPendingName.GetText());
            OpenNameEdit(row);
        } else if (mStorePending) {
            // An append or insert moved to another row is previewed as an insert there. A used
            // target pushes the names down to the next free slot; a free one is simply filled.
            const bool used = bank != nullptr && IsSlot(slot) && bank->mUsed[static_cast<size_t>(slot)] != 0;
            const int32_t last = used ? std::min(bank->FindFreeSlot(slot), kRows) : slot;
            // Rebuilds the preview from the instrument, not from the cells, which still show the
            // previous one. With slot 5 used and slot 8 free, rows 6, 7 and 8 show the names of 5,
            // 6 and 7, the other rows keep their own, and row 5 gets the pending name below.
            for (int32_t k = 0; k < kRows; ++k) {
                if (!used || k < slot || k > last)
                    SetName(k, instrument.GetSnapshotName(k).GetText());
                else if (k > slot)
                    SetName(k, instrument.GetSnapshotName(k - 1).GetText());
            }
            SetName(row, mPendingName.GetText());
            SelectAlone(row);
            OpenNameEdit(row);
            // From here on FinishStore has to insert at the chosen row, even if the store began as
            // an append.
            mStoreMode = kStoreInsert;
        } else {
            instrument.RecallSnapshot(slot);
        }
        return true;
    }
    case QX::KGL::kNotifyCellEditEnded: {
        if (event == nullptr) return true;
        // The key that ended the editor's edit decides, whatever event the list ended it on.
        int32_t endCode = event->eventCode;
        const void* endEvent = event->event;
        // The list may close its edit only on a later timer event, so the key or character
        // recorded from the editor replaces what the list reports.
        if (mEditorEnded) {
            mEditorEnded = false;
            endCode = mEditorEndCode;
            endEvent = endCode == QX::UIA::kEventChar ? static_cast<const void*>(&mEditorEndChar)
                                                      : static_cast<const void*>(&mEditorEndKey);
        }
        // A mouse click that ends the edit neither stores nor cancels. The row events of the click
        // decide how a pending store goes on.
        if (endCode == QX::UIA::kEventMouseButton) return true;
        bool cancelled = false;
        // Key value 1 or character 27, the ASCII escape, cancels. Other ends commit.
        if ((endCode == QX::UIA::kEventKeyDown || endCode == QX::UIA::kEventKeyUp) && endEvent != nullptr)
            cancelled = (static_cast<const QX::UIA::KeyEvent*>(endEvent)->keyValue & 0xffff) == 1;
        if (endCode == QX::UIA::kEventChar && endEvent != nullptr)
            cancelled = static_cast<const QX::UIA::CharEvent*>(endEvent)->character == 27;
        // A cancelled edit goes this way too, since the reset and refresh put the real names back.
        FinishStore(!cancelled);
        return true;
    }
    case QX::KGL::kNotifyCellEditAborted:
        // Reset before the refresh, as in FinishStore. When Update itself aborted the edit, its
        // lock turns the refresh below into nothing.
        mStoreMode = kStoreNone;
        mStorePending = false;
        SetStoreSwitchesOff();
        Update(kRefreshAll);
        return true;
    case QX::KGL::kNotifyColumnResized:
        if (event != nullptr) OnColumnResized(event->column);
        return true;
    default:
        return false;
    }
}

void SnapshotFormCore::OnColumnResized(int32_t column) {
    if (column != 1 || !IsLoaded()) return;
    // Update writes this width back into the list at each refresh, so without the copy a dragged
    // column would jump back. It is held at the column's minimum: 40 with a minimum of 60 is kept
    // as 60.
    mNameColumnWidth = std::max(mpList->widths[1], mpList->minimumWidths[1]);
}
