// Placeholder bodies: replaced by the commands' edits.
#include "SnapshotCommands.h"

StoreSnapCommand::StoreSnapCommand(TSrcVar* source, int32_t bank, int32_t slot) {
    (void)source;
    (void)bank;
    (void)slot;
}
void StoreSnapCommand::Do() {}
void StoreSnapCommand::Undo() {}

DeleteModSnapCommand::DeleteModSnapCommand(TSrcVar* source, int32_t bank, int32_t slot) {
    (void)source;
    (void)bank;
    (void)slot;
}
void DeleteModSnapCommand::Do() {}
void DeleteModSnapCommand::Undo() {}

CopySnapCommand::CopySnapCommand(TSrcVar* source, int32_t sourceBank, int32_t sourceSlot, int32_t targetBank,
                                 int32_t targetSlot) {
    (void)source;
    (void)sourceBank;
    (void)sourceSlot;
    (void)targetBank;
    (void)targetSlot;
}
void CopySnapCommand::Do() {}
void CopySnapCommand::Undo() {}

StoreInstrSnapCommand::StoreInstrSnapCommand(TInstr* instrument, int32_t slot, const TStr& name) {
    (void)instrument;
    (void)slot;
    (void)name;
}
void StoreInstrSnapCommand::Do() {}
void StoreInstrSnapCommand::Undo() {}

RenameSnapCommand::RenameSnapCommand(TInstr* instrument, int32_t slot, const TStr& name) {
    (void)instrument;
    (void)slot;
    (void)name;
}
void RenameSnapCommand::Do() {}
void RenameSnapCommand::Undo() {}

CopyInstrSnapCommand::CopyInstrSnapCommand(TInstr* instrument, int32_t sourceBank, int32_t sourceSlot,
                                           int32_t targetBank, int32_t targetSlot) {
    (void)instrument;
    (void)sourceBank;
    (void)sourceSlot;
    (void)targetBank;
    (void)targetSlot;
}
void CopyInstrSnapCommand::Do() {}
void CopyInstrSnapCommand::Undo() {}

DeleteSnapCommand::DeleteSnapCommand(TInstr* instrument, int32_t bank, int32_t slot) {
    (void)instrument;
    (void)bank;
    (void)slot;
}
void DeleteSnapCommand::Do() {}
void DeleteSnapCommand::Undo() {}

ParentRecallsCommand::ParentRecallsCommand(TInstr* instrument, int32_t parentBank, int32_t recalledBank,
                                           int32_t parentSlot, int32_t recalledSlot) {
    (void)instrument;
    (void)parentBank;
    (void)recalledBank;
    (void)parentSlot;
    (void)recalledSlot;
}
void ParentRecallsCommand::Do() {}
void ParentRecallsCommand::Undo() {}

DeleteParentRecallsCommand::DeleteParentRecallsCommand(TInstr* instrument, int32_t bank, int32_t slot) {
    (void)instrument;
    (void)bank;
    (void)slot;
}
DeleteParentRecallsCommand::~DeleteParentRecallsCommand() = default;
void DeleteParentRecallsCommand::Do() {}
void DeleteParentRecallsCommand::Undo() {}

DeleteParentBankRecallsCommand::DeleteParentBankRecallsCommand(TInstr* instrument, int32_t bank) {
    (void)instrument;
    (void)bank;
}
DeleteParentBankRecallsCommand::~DeleteParentBankRecallsCommand() = default;
void DeleteParentBankRecallsCommand::Do() {}
void DeleteParentBankRecallsCommand::Undo() {}

SnapMasterCommand::SnapMasterCommand(TInstr* instrument) {
    (void)instrument;
}
void SnapMasterCommand::Do() {}
void SnapMasterCommand::Undo() {}

CreateSnapBankCommand::CreateSnapBankCommand(TInstr* instrument, int32_t bank) {
    (void)instrument;
    (void)bank;
}
void CreateSnapBankCommand::Do() {}
void CreateSnapBankCommand::Undo() {}

DeleteSnapBankCommand::DeleteSnapBankCommand(TInstr* instrument, int32_t bank) {
    (void)instrument;
    (void)bank;
}
DeleteSnapBankCommand::~DeleteSnapBankCommand() = default;
void DeleteSnapBankCommand::Do() {}
void DeleteSnapBankCommand::Undo() {}

SelectBankCommand::SelectBankCommand(TInstr* instrument, int32_t bank) {
    (void)instrument;
    (void)bank;
}
void SelectBankCommand::Do() {}
void SelectBankCommand::Undo() {}

AddSnapArrayCommand::AddSnapArrayCommand(TSrcVar* source, int32_t bank) {
    (void)source;
    (void)bank;
}
void AddSnapArrayCommand::Do() {}
void AddSnapArrayCommand::Undo() {}

DelSnapArrayCommand::DelSnapArrayCommand(TSrcVar* source, int32_t bank) {
    (void)source;
    (void)bank;
}
DelSnapArrayCommand::~DelSnapArrayCommand() = default;
void DelSnapArrayCommand::Do() {}
void DelSnapArrayCommand::Undo() {}

SelectSnapArrayCommand::SelectSnapArrayCommand(TSrcVar* source, int32_t bank, int32_t previousBank) {
    (void)source;
    (void)bank;
    (void)previousBank;
}
void SelectSnapArrayCommand::Do() {}
void SelectSnapArrayCommand::Undo() {}
