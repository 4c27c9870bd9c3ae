// The undoable edits of the host parameter ranges: an instrument's highest used automation id, its
// base automation id and range size, and the order of two instruments in the ensemble's list.
#pragma once

#include "BaseCommand.h"

#include <cstdint>
#include <memory>
#include <string>

class TEnsemble;
class TInstr;
class TSModul;

// "Set Highest Used Automation Id": the last automation id of the module's instrument.
class SetLastAutomationIdCmd : public BaseCommand {
public:
    SetLastAutomationIdCmd(TSModul* instrumentModule, int32_t oldValue, int32_t newValue);
    void Do() override;
    void Undo() override;

private:
    void Apply(int32_t value);

    TSModul* mpModule;
    int32_t mOldValue;
    int32_t mNewValue;
};

// The instrument's base automation id becomes the new base and the ranges behind it are packed;
// undo restores the base it had when the command was made. Named by its maker.
class SetBaseAutomationIdCmd : public BaseCommand {
public:
    SetBaseAutomationIdCmd(TInstr* instrument, int32_t newBase, const std::string& name);
    void Do() override;
    void Undo() override;

private:
    void Apply(int32_t base);

    TInstr* mpInstrument;
    int32_t mNewBase;
    int32_t mOldBase;
};

// The two listed instruments exchange their places (TEnsemble::SwapAutomationInstruments); undo is
// the same exchange. Named by its maker.
class SwapAutomationInstrCmd : public BaseCommand {
public:
    SwapAutomationInstrCmd(TInstr* a, TInstr* b, const std::string& name);
    void Do() override;
    void Undo() override { Do(); }

private:
    TInstr* mpA;
    TInstr* mpB;
};

// "Max Automation Parameter Id": the size of the instrument's range (TInstr::SetMaxAutomationParameters).
class SetMaxNumAutomationParametersCmd : public BaseCommand {
public:
    SetMaxNumAutomationParametersCmd(TInstr* instrument, int32_t oldValue, int32_t newValue);
    void Do() override;
    void Undo() override;

private:
    TInstr* mpInstrument;
    int32_t mOldValue;
    int32_t mNewValue;
};

// Runs the command through the ensemble's history when undoable (and there is an ensemble), else
// does it at once and drops it.
void RunAutomationCommand(TEnsemble* ensemble, std::unique_ptr<BaseCommand> command, bool undoable);
