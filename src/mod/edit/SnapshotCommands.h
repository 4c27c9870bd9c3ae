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

class TEnsemble;
class TInstr;
class TSnapBank;
class TSrcVar;

// The instrument settings a bank keeps per slot, and the slot's tempo (banks of the master
// instrument only).
struct SnapSlotSettings {
    int32_t unisonVoices = 1;
    int32_t thirdVoiceCount = 1;
    float unisonSpread = 0.05f;
    int32_t instrWord = 0;
    float tune = 0.0f;
    float tempo = 120.0f;
};

// The parent-recall rows saved by a deletion of recalls: 16 rows, each absent or 128 entries.
using SavedParentRecalls = std::array<std::unique_ptr<std::array<int32_t, 128>>, 16>;

class StoreSnapCommand : public BaseCommand {
public:
    StoreSnapCommand(TSrcVar* source, int32_t bank, int32_t slot);
    // A source without an array for the bank gets one through an AddSnapArrayCommand, recorded
    // before this command.
    void OnRecord() override;
    void Do() override;
    void Undo() override;

private:
    TSrcVar* mpSource;
    int32_t mSlot;
    int32_t mBank;
    // Per source (the XY's second source at index 1): the slot's value before and after the store.
    std::array<float, 2> mPrevious{};
    std::array<float, 2> mStored{};
};

class DeleteModSnapCommand : public BaseCommand {
public:
    DeleteModSnapCommand(TSrcVar* source, int32_t bank, int32_t slot);
    void Do() override;
    void Undo() override;

private:
    TSrcVar* mpSource;
    int32_t mSlot;
    int32_t mBank;
    std::array<float, 2> mPrevious{};
    // Which sources had an array to mark.
    std::array<bool, 2> mMarked{};
};

class CopySnapCommand : public BaseCommand {
public:
    CopySnapCommand(TSrcVar* source, int32_t sourceBank, int32_t sourceSlot, int32_t targetBank,
                    int32_t targetSlot);
    void Do() override;
    void Undo() override;

private:
    TSrcVar* mpSource;
    int32_t mSourceSlot;
    int32_t mTargetSlot;
    int32_t mSourceBank;
    int32_t mTargetBank;
};

class StoreInstrSnapCommand : public BaseCommand {
public:
    StoreInstrSnapCommand(TInstr* instrument, int32_t slot, const TStr& name);
    void Do() override;
    void Undo() override;

private:
    TInstr* mpInstrument;
    int32_t mSlot;
    // The bank row that was current at construction.
    int32_t mBank;
    bool mPreviousUsed = false;
    TStr mName;
    TStr mPreviousName;
    SnapSlotSettings mPrevious;
    SnapSlotSettings mNew;
};

class RenameSnapCommand : public BaseCommand {
public:
    RenameSnapCommand(TInstr* instrument, int32_t slot, const TStr& name);
    void Do() override;
    void Undo() override;

private:
    TInstr* mpInstrument;
    int32_t mSlot;
    TStr mName;
    TStr mPreviousName;
};

class CopyInstrSnapCommand : public BaseCommand {
public:
    CopyInstrSnapCommand(TInstr* instrument, int32_t sourceBank, int32_t sourceSlot, int32_t targetBank,
                         int32_t targetSlot);
    void Do() override;
    void Undo() override;

private:
    TInstr* mpInstrument;
    int32_t mSourceBank;
    int32_t mTargetBank;
    int32_t mSourceSlot;
    int32_t mTargetSlot;
};

class DeleteSnapCommand : public BaseCommand {
public:
    DeleteSnapCommand(TInstr* instrument, int32_t bank, int32_t slot);
    void Do() override;
    void Undo() override;

private:
    TInstr* mpInstrument;
    int32_t mSlot;
    int32_t mBank;
    bool mSaved = false;
    bool mPreviousUsed = false;
    TStr mPreviousName;
    SnapSlotSettings mPrevious;
};

class ParentRecallsCommand : public BaseCommand {
public:
    ParentRecallsCommand(TInstr* instrument, int32_t parentBank, int32_t recalledBank, int32_t parentSlot,
                         int32_t recalledSlot);
    void Do() override;
    void Undo() override;

private:
    TInstr* mpInstrument;
    int32_t mRecalledSlot;
    int32_t mParentBank;
    int32_t mRecalledBank;
    int32_t mParentSlot;
    int32_t mPreviousEntry = -1;
};

class DeleteParentRecallsCommand : public BaseCommand {
public:
    DeleteParentRecallsCommand(TInstr* instrument, int32_t bank, int32_t slot);
    ~DeleteParentRecallsCommand() override;
    void Do() override;
    void Undo() override;

private:
    TInstr* mpInstrument;
    int32_t mSlot;
    int32_t mBank;
    std::unique_ptr<SavedParentRecalls> mpSaved;
};

class DeleteParentBankRecallsCommand : public BaseCommand {
public:
    DeleteParentBankRecallsCommand(TInstr* instrument, int32_t bank);
    ~DeleteParentBankRecallsCommand() override;
    void Do() override;
    void Undo() override;

private:
    TInstr* mpInstrument;
    int32_t mBank;
    std::unique_ptr<SavedParentRecalls> mpSaved;
};

class SnapMasterCommand : public BaseCommand {
public:
    explicit SnapMasterCommand(TInstr* instrument);
    void Do() override;
    void Undo() override;

private:
    // Makes the instrument the main controller's target; the host hears of it when the target's
    // module changed.
    void SetMaster(TInstr* instrument);

    TEnsemble* mpEnsemble;
    TInstr* mpInstrument;
    TInstr* mpPrevious;
};

class CreateSnapBankCommand : public BaseCommand {
public:
    CreateSnapBankCommand(TInstr* instrument, int32_t bank);
    void Do() override;
    void Undo() override;

private:
    TInstr* mpInstrument;
    int32_t mBank;
};

class DeleteSnapBankCommand : public BaseCommand {
public:
    DeleteSnapBankCommand(TInstr* instrument, int32_t bank);
    ~DeleteSnapBankCommand() override;
    void Do() override;
    void Undo() override;

private:
    TInstr* mpInstrument;
    int32_t mBank;
    std::unique_ptr<TSnapBank> mpSaved;
};

class SelectBankCommand : public BaseCommand {
public:
    SelectBankCommand(TInstr* instrument, int32_t bank);
    void Do() override;
    void Undo() override;

private:
    TInstr* mpInstrument;
    int32_t mBank;
    int32_t mPreviousBank = 0;
};

class AddSnapArrayCommand : public BaseCommand {
public:
    AddSnapArrayCommand(TSrcVar* source, int32_t bank);
    void Do() override;
    void Undo() override;

private:
    TSrcVar* mpSource;
    int32_t mBank;
};

class DelSnapArrayCommand : public BaseCommand {
public:
    DelSnapArrayCommand(TSrcVar* source, int32_t bank);
    ~DelSnapArrayCommand() override;
    void Do() override;
    void Undo() override;

private:
    TSrcVar* mpSource;
    int32_t mBank;
    std::unique_ptr<float[]> mpSaved;
    // Whether the array was the source's current array (it is again after the undo).
    bool mWasCurrent = false;
};

class SelectSnapArrayCommand : public BaseCommand {
public:
    SelectSnapArrayCommand(TSrcVar* source, int32_t bank, int32_t previousBank);
    void Do() override;
    void Undo() override;

private:
    TSrcVar* mpSource;
    int32_t mBank;
    int32_t mPreviousBank;
};
