/*
 * Changes the automation numbering of instruments in both directions. The commands that set a
 * value hold the old and the new one from construction on, so Do and Undo differ only in which of
 * the two they apply; the swap is its own reverse. RunAutomationCommand decides whether a command
 * enters the ensemble's undo history or is run once and dropped. The instrument and module
 * pointers are not owned.
 */
#include "AutomationCommands.h"

#include "TEnsemble.h"
#include "TInstr.h"
#include "TSModul.h"

SetLastAutomationIdCmd::SetLastAutomationIdCmd(TSModul* instrumentModule, int32_t oldValue, int32_t newValue)
    : mpModule(instrumentModule), mOldValue(oldValue), mNewValue(newValue) {
    SetName("Set Highest Used Automation Id");
}

void SetLastAutomationIdCmd::Apply(int32_t value) {
    if (mpModule != nullptr && mpModule->mpInstr != nullptr) mpModule->mpInstr->mLastAutomationId = value;
}

void SetLastAutomationIdCmd::Do() {
    Apply(mNewValue);
}

void SetLastAutomationIdCmd::Undo() {
    Apply(mOldValue);
}

// The old base is read here and not in Do, so build the command while the instrument still has the
// base that Undo shall bring back. The instrument must not be null.
SetBaseAutomationIdCmd::SetBaseAutomationIdCmd(TInstr* instrument, int32_t newBase, const std::string& name)
    : mpInstrument(instrument), mNewBase(newBase), mOldBase(instrument->GetBaseAutomationId()) {
    SetName(name);
}

void SetBaseAutomationIdCmd::Apply(int32_t base) {
    mpInstrument->SetBaseAutomationId(base);
    // The renumbering starts from the base just set, so it has to come second.
    if (mpInstrument->mpEnsemble != nullptr)
        mpInstrument->mpEnsemble->RenumberAutomationRanges(mpInstrument, true);
}

void SetBaseAutomationIdCmd::Do() {
    Apply(mNewBase);
}

void SetBaseAutomationIdCmd::Undo() {
    Apply(mOldBase);
}

SwapAutomationInstrCmd::SwapAutomationInstrCmd(TInstr* a, TInstr* b, const std::string& name)
    : mpA(a), mpB(b) {
    SetName(name);
}

void SwapAutomationInstrCmd::Do() {
    if (mpA->mpEnsemble != nullptr) mpA->mpEnsemble->SwapAutomationInstruments(mpA, mpB);
}

SetMaxNumAutomationParametersCmd::SetMaxNumAutomationParametersCmd(TInstr* instrument, int32_t oldValue,
                                                                   int32_t newValue)
    : mpInstrument(instrument), mOldValue(oldValue), mNewValue(newValue) {
    SetName("Max Automation Parameter Id");
}

void SetMaxNumAutomationParametersCmd::Do() {
    mpInstrument->SetMaxAutomationParameters(mNewValue);
}

void SetMaxNumAutomationParametersCmd::Undo() {
    mpInstrument->SetMaxAutomationParameters(mOldValue);
}

// The direct branch calls Do without OnRecord, which suits commands that take their old values in
// the constructor, as those above do.
void RunAutomationCommand(TEnsemble* ensemble, std::unique_ptr<BaseCommand> command, bool undoable) {
    if (undoable && ensemble != nullptr) {
        ensemble->GetUndoManager().Execute(std::move(command));
    } else {
        command->Do();
    }
}
