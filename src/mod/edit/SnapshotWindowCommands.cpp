/*
 * Switches the instrument shown by the snapshot window and renames a bank, each reversibly;
 * without a window or an instrument the commands do nothing.
 */
#include "SnapshotWindowCommands.h"

#include "TInstr.h"

SelInstrumentCommand::SelInstrumentCommand(SnapshotInstrumentView* form, TInstr* instrument)
    : mpForm(form), mpInstrument(instrument) {
    SetName("Select Snapshots for Instrument");
}

void SelInstrumentCommand::Do() {
    if (mpForm == nullptr) return;
    // Must be read before the switch; a redo reads it again.
    mpPrevious = mpForm->GetShownInstrument();
    mpForm->ShowInstrument(mpInstrument);
}

void SelInstrumentCommand::Undo() {
    if (mpForm != nullptr) mpForm->ShowInstrument(mpPrevious);
}

// The row is fixed here, not in Do. Its -1 goes unused, since Do and Undo test the instrument
// first.
SetBankNameCmd::SetBankNameCmd(TInstr* instrument, const TStr& oldName, const TStr& newName)
    : mpInstrument(instrument), mOldName(oldName), mNewName(newName),
      mBankRow(instrument != nullptr ? instrument->GetCurrentBankRow() : -1) {
    SetName("Rename Bank");
    AddUpdateFlags(UpdateFlag::Snapshots | UpdateFlag::Browser);
}

void SetBankNameCmd::Do() {
    if (mpInstrument != nullptr) mpInstrument->SetBankName(mBankRow, mNewName);
}

void SetBankNameCmd::Undo() {
    if (mpInstrument != nullptr) mpInstrument->SetBankName(mBankRow, mOldName);
}
