// The undoable edits of snapshot data: per value source (store, delete and copy one slot; add,
// delete and select a bank's array), per instrument (store, rename, copy and delete a slot of a
// bank; create, delete and select a bank; the parent-recall table) and the snapshot master of
// the main controller. The instrument's snapshot operations and the module-tree walks execute
// them in named groups.
#pragma once

#include "BaseCommand.h"
#include "TStr.h"

#include <array>
#include <cstdint>
#include <memory>

class TInstr;
class TSnapBank;
class TSrcVar;

class StoreSnapCommand : public BaseCommand {
public:
    StoreSnapCommand(TSrcVar* source, int32_t bank, int32_t slot);
    void Do() override;
    void Undo() override;
};

class DeleteModSnapCommand : public BaseCommand {
public:
    DeleteModSnapCommand(TSrcVar* source, int32_t bank, int32_t slot);
    void Do() override;
    void Undo() override;
};

class CopySnapCommand : public BaseCommand {
public:
    CopySnapCommand(TSrcVar* source, int32_t sourceBank, int32_t sourceSlot, int32_t targetBank,
                    int32_t targetSlot);
    void Do() override;
    void Undo() override;
};

class StoreInstrSnapCommand : public BaseCommand {
public:
    StoreInstrSnapCommand(TInstr* instrument, int32_t slot, const TStr& name);
    void Do() override;
    void Undo() override;
};

class RenameSnapCommand : public BaseCommand {
public:
    RenameSnapCommand(TInstr* instrument, int32_t slot, const TStr& name);
    void Do() override;
    void Undo() override;
};

class CopyInstrSnapCommand : public BaseCommand {
public:
    CopyInstrSnapCommand(TInstr* instrument, int32_t sourceBank, int32_t sourceSlot, int32_t targetBank,
                         int32_t targetSlot);
    void Do() override;
    void Undo() override;
};

class DeleteSnapCommand : public BaseCommand {
public:
    DeleteSnapCommand(TInstr* instrument, int32_t bank, int32_t slot);
    void Do() override;
    void Undo() override;
};

class ParentRecallsCommand : public BaseCommand {
public:
    ParentRecallsCommand(TInstr* instrument, int32_t parentBank, int32_t recalledBank, int32_t parentSlot,
                         int32_t recalledSlot);
    void Do() override;
    void Undo() override;
};

class DeleteParentRecallsCommand : public BaseCommand {
public:
    DeleteParentRecallsCommand(TInstr* instrument, int32_t bank, int32_t slot);
    ~DeleteParentRecallsCommand() override;
    void Do() override;
    void Undo() override;
};

class DeleteParentBankRecallsCommand : public BaseCommand {
public:
    DeleteParentBankRecallsCommand(TInstr* instrument, int32_t bank);
    ~DeleteParentBankRecallsCommand() override;
    void Do() override;
    void Undo() override;
};

class SnapMasterCommand : public BaseCommand {
public:
    explicit SnapMasterCommand(TInstr* instrument);
    void Do() override;
    void Undo() override;
};

class CreateSnapBankCommand : public BaseCommand {
public:
    CreateSnapBankCommand(TInstr* instrument, int32_t bank);
    void Do() override;
    void Undo() override;
};

class DeleteSnapBankCommand : public BaseCommand {
public:
    DeleteSnapBankCommand(TInstr* instrument, int32_t bank);
    ~DeleteSnapBankCommand() override;
    void Do() override;
    void Undo() override;
};

class SelectBankCommand : public BaseCommand {
public:
    SelectBankCommand(TInstr* instrument, int32_t bank);
    void Do() override;
    void Undo() override;
};

class AddSnapArrayCommand : public BaseCommand {
public:
    AddSnapArrayCommand(TSrcVar* source, int32_t bank);
    void Do() override;
    void Undo() override;
};

class DelSnapArrayCommand : public BaseCommand {
public:
    DelSnapArrayCommand(TSrcVar* source, int32_t bank);
    ~DelSnapArrayCommand() override;
    void Do() override;
    void Undo() override;
};

class SelectSnapArrayCommand : public BaseCommand {
public:
    SelectSnapArrayCommand(TSrcVar* source, int32_t bank, int32_t previousBank);
    void Do() override;
    void Undo() override;
};
