// The two undoable edits of the snapshot window: choosing the instrument whose snapshots the
// window shows, and renaming a snapshot bank. The rename keeps the row of the bank it was made
// for, so that an undo or redo after a bank switch renames that bank and not the current one.
#pragma once

#include "BaseCommand.h"
#include "TStr.h"

#include <cstdint>

class TInstr;

// What the instrument choice needs of the snapshot window: the instrument it shows, and showing
// another one (null: the ensemble's first instrument).
class SnapshotInstrumentView {
public:
    virtual TInstr* GetShownInstrument() const = 0;
    virtual void ShowInstrument(TInstr* instrument) = 0;

protected:
    ~SnapshotInstrumentView() = default;
};

// "Select Snapshots for Instrument".
class SelInstrumentCommand : public BaseCommand {
public:
    SelInstrumentCommand(SnapshotInstrumentView* form, TInstr* instrument);
    void Do() override;
    void Undo() override;

private:
    SnapshotInstrumentView* mpForm;
    TInstr* mpInstrument;
    TInstr* mpPrevious = nullptr;
};

// "Rename Bank": the bank that is current when the command is made.
class SetBankNameCmd : public BaseCommand {
public:
    SetBankNameCmd(TInstr* instrument, const TStr& oldName, const TStr& newName);
    void Do() override;
    void Undo() override;
    int32_t GetBankRow() const { return mBankRow; }

private:
    TInstr* mpInstrument;
    TStr mOldName;
    TStr mNewName;
    int32_t mBankRow;
};
