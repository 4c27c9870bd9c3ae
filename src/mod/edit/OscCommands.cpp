/*
 * Makes OSC connections and the learn selection undoable. Connections go through the table of a
 * module's value source, which is created when first needed; a source connection also enters the
 * module as a member of a named connection in the ensemble's TEnsCom. Connecting to a source
 * records the earlier state while it runs, so its Undo relies on a preceding Do. The learning
 * commands edit the mode and the selection list of TEnsCom in place.
 */
#include "OscCommands.h"

#include "TConnect.h"
#include "TEnsCom.h"
#include "TEnsemble.h"
#include "TSModul.h"
#include "TSrcVar.h"

#include <algorithm>

namespace {

// Answers null without a module or value source. With make false it only looks, so disconnecting
// never creates an empty table; a table made here belongs to the value source.
TConnect* TableOf(TSModul* module, bool make) {
    TSrcVar* source = module != nullptr ? module->mpSrcVar : nullptr;
    if (source == nullptr) return nullptr;
    if (source->mpOscTable == nullptr && make) source->mpOscTable = std::make_unique<TConnect>(source);
    return source->mpOscTable.get();
}

// Null for a module outside an ensemble, so callers have to check the result.
TEnsCom* ComOf(TSModul* module) {
    return module != nullptr && module->mpEnsemble != nullptr ? module->mpEnsemble->GetEnsCom() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Targets

ConnectOscTargetCommand::ConnectOscTargetCommand(TSModul* module, OscPort* target, bool connect)
    : mpModule(module), mpTarget(target), mConnect(connect) {
    SetName(connect ? "Connect to OSC Target" : "Disconnect OSC Target");
}

DisconnectOscTargetCommand::DisconnectOscTargetCommand(TSModul* module, OscPort* target)
    : ConnectOscTargetCommand(module, target, false) {}

void ConnectOscTargetCommand::Apply(bool connect) {
    if (connect) {
        TConnect* table = TableOf(mpModule, true);
        if (table == nullptr) return;
        table->Add(mpTarget);
        table->mSendsToOsc = true;
    } else if (TConnect* table = TableOf(mpModule, false)) {
        table->Remove(mpTarget);
        // The flag stands for the whole table: with two targets, removing one leaves it set, and
        // removing the second clears it.
        if (table->GetCount() == 0) table->mSendsToOsc = false;
    }
}

void ConnectOscTargetCommand::Do() {
    Apply(mConnect);
}

void ConnectOscTargetCommand::Undo() {
    Apply(!mConnect);
}

// ---------------------------------------------------------------------------------------------
// Sources

ConnectOscSourceCommand::ConnectOscSourceCommand(TSModul* module, const TStr& name, bool connect)
    : mpModule(module), mName(name), mConnect(connect) {
    SetName(connect ? "Connect to OSC Source" : "Disconnect OSC Source");
}

DisconnectOscSourceCommand::DisconnectOscSourceCommand(TSModul* module, const TStr& name)
    : ConnectOscSourceCommand(module, name, false) {}

void ConnectOscSourceCommand::Join() {
    TConnect* before = TableOf(mpModule, false);
    TEnsCom* com = ComOf(mpModule);
    const OscConnection* existing = com != nullptr ? com->FindConnection(mName) : nullptr;
    // These three records must be taken before the table and the connection are created below;
    // afterwards both would seem to have been there already. Undo of a connect reads them.
    mHadTable = before != nullptr;
    mWasReceiving = before != nullptr && before->mReceivesFromOsc;
    mWasMember = existing != nullptr && existing->HasMember(mpModule);
    TConnect* table = TableOf(mpModule, true);
    if (table == nullptr) return;
    table->mReceivesFromOsc = true;
    // Without a TEnsCom the table is still marked as receiving; only the membership is left out.
    if (com == nullptr) return;
    if (OscConnection* connection = com->EnsureConnection(mName, 1)) connection->AddMember(mpModule);
}

void ConnectOscSourceCommand::Leave() {
    TConnect* table = TableOf(mpModule, false);
    if (table == nullptr) return;
    table->mReceivesFromOsc = false;
    // Looks the name up without creating it, so leaving an unknown connection adds nothing.
    if (TEnsCom* com = ComOf(mpModule))
        if (OscConnection* connection = com->FindConnection(mName)) connection->RemoveMember(mpModule);
}

void ConnectOscSourceCommand::Do() {
    if (mConnect) {
        Join();
        return;
    }
    Leave();
}

void ConnectOscSourceCommand::Undo() {
    if (!mConnect) {
        Join();
        return;
    }
    // Back to the state before the connection: the table keeps what it held before.
    TConnect* table = TableOf(mpModule, false);
    if (table == nullptr) return;
    // A module that was a member before Do stays one; only a membership added by Join is taken
    // back.
    if (!mWasMember) Leave();
    // Must follow Leave, which clears this flag whatever it was before.
    table->mReceivesFromOsc = mWasReceiving;
    // Comes last because it destroys the table that the local pointer refers to.
    if (!mHadTable) mpModule->mpSrcVar->mpOscTable.reset();
}

// ---------------------------------------------------------------------------------------------
// Learning

SetLearnModusCommand::SetLearnModusCommand(TEnsCom& com, int32_t mode)
    : EnsComBaseCommand(com), mBefore(com.GetLearnMode()), mMode(mode) {
    SetName("Set Learn Modus");
}

void SetLearnModusCommand::Do() {
    mCom.SetLearnModeRaw(mMode);
}

void SetLearnModusCommand::Undo() {
    mCom.SetLearnModeRaw(mBefore);
}

ResetLearningCommand::ResetLearningCommand(TEnsCom& com) : SetLearnModusCommand(com, 0) {
    SetName("Reset Learning");
    // Copies the list of bare pointers, not the sources, so these must still exist when Undo puts
    // the list back.
    if (mBefore != 0) mSelection = com.GetLearnSelection();
}

void ResetLearningCommand::Do() {
    mCom.SetLearnModeRaw(0);
    mCom.SelectionForCommands().clear();
}

void ResetLearningCommand::Undo() {
    mCom.SetLearnModeRaw(mBefore);
    mCom.SelectionForCommands() = mSelection;
}

// The position starts at the end of the list as it is now, so a first insertion appends.
AddLearningCommand::AddLearningCommand(TEnsCom& com, TSrcVar* source, bool add)
    : EnsComBaseCommand(com), mpSource(source), mPosition(com.GetLearnSelection().size()), mAdd(add) {
    SetName(add ? "Add Learning" : "Remove Learning");
}

RemoveLearningCommand::RemoveLearningCommand(TEnsCom& com, TSrcVar* source)
    : AddLearningCommand(com, source, false) {}

void AddLearningCommand::Insert() {
    std::vector<TSrcVar*>& selection = mCom.SelectionForCommands();
    // The list may have become shorter since the position was stored, and inserting past its end
    // is undefined. Position 3 in a list of 2 therefore becomes 2, the end.
    selection.insert(selection.begin() + static_cast<std::ptrdiff_t>(std::min(mPosition, selection.size())),
                     mpSource);
}

void AddLearningCommand::Erase() {
    std::vector<TSrcVar*>& selection = mCom.SelectionForCommands();
    const auto found = std::find(selection.begin(), selection.end(), mpSource);
    if (found == selection.end()) return;
    // Remembered so that a later Insert restores the order: removing b from a, b, c stores 1, and
    // Undo puts b back between a and c.
    mPosition = static_cast<size_t>(found - selection.begin());
    selection.erase(found);
}

void AddLearningCommand::Do() {
    if (mAdd)
        Insert();
    else
        Erase();
}

void AddLearningCommand::Undo() {
    if (mAdd)
        Erase();
    else
        Insert();
}
