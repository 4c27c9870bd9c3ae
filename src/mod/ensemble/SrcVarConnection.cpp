/*
 * Keeps an ordered list of linked sources and runs edits to it as command objects, so one piece of
 * code serves both undoable and direct changes. Add, Remove and Reset build a command and hand it
 * to Run; the command's Do and Undo call back into the list's private helpers. Loading takes two
 * steps: ReadConnections collects only ids, and ResolveIds turns them into links once the
 * endpoints exist.
 */
#include "SrcVarConnection.h"

#include "PortRecord.h"
#include "TConnect.h"
#include "TEnsemble.h"
#include "TInOut.h"
#include "TMessageText.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "UndoManager.h"

#include <algorithm>
#include <memory>

SrcVarConnection::SrcVarConnection(TSrcVar* owner, const ConnectIdList& ids) : mpOwner(owner) {
    // The count is clamped before it becomes an iterator offset: -1 copies nothing, 20 copies the
    // 16 ids the array holds.
    mIds.assign(ids.mIds.begin(), ids.mIds.begin() + std::clamp(ids.mCount, 0, ConnectIdList::kMaxIds));
}

void SrcVarConnection::Clear() {
    mConnections.clear();
    mIds.clear();
}

void SrcVarConnection::Run(std::unique_ptr<BaseCommand> command, bool undoable) {
    TEnsemble* ensemble =
        mpOwner != nullptr && mpOwner->mpModule != nullptr ? mpOwner->mpModule->mpEnsemble : nullptr;
    // Without a module or an ensemble there is no undo manager to reach, so even an undoable edit
    // runs directly.
    if (undoable && ensemble != nullptr) {
        ensemble->GetUndoManager().Execute(std::move(command));
        return;
    }
    // The direct path calls the command's hooks itself, in this order; the command is destroyed on
    // return, so nothing can undo it.
    command->OnRecord();
    command->Do();
    command->OnDiscard();
}

void SrcVarConnection::Add(TSrcVar* source, bool undoable) {
    Run(std::make_unique<AddConnectionCommand>(this, source), undoable);
}

void SrcVarConnection::Remove(TSrcVar* source, bool undoable) {
    Run(std::make_unique<RemoveConnectionCommand>(this, source), undoable);
}

void SrcVarConnection::Reset(bool undoable) {
    Run(std::make_unique<ResetConnectionCommand>(this), undoable);
}

void SrcVarConnection::InsertAt(TSrcVar* source, int32_t position) {
    // A remembered position may lie past the end if the list has shrunk since: position 3 in a
    // list of 2 appends at 2.
    const auto at = static_cast<size_t>(std::clamp<int32_t>(position, 0, Count()));
    mConnections.insert(mConnections.begin() + static_cast<std::ptrdiff_t>(at), source);
}

int32_t SrcVarConnection::RemoveFirst(const TSrcVar* source) {
    const auto found = std::find(mConnections.begin(), mConnections.end(), source);
    if (found == mConnections.end()) return -1;
    const auto index = static_cast<int32_t>(found - mConnections.begin());
    mConnections.erase(found);
    return index;
}

void SrcVarConnection::WriteConnections(TInOut& out) const {
    // Writes the ids of the live connections; ids still waiting in mIds are not written.
    out << kVersion << Count();
    for (const TSrcVar* source : mConnections)
        out << source->mConnectionId;
}

void SrcVarConnection::ReadConnections(TInOut& in) {
    Clear();
    mListVersion = portrecord::ReadInt(in);
    // Version 0 ends the record here: no count follows, and the list stays empty.
    if (mListVersion == 0) return;
    const int32_t count = portrecord::ReadInt(in);
    // Checked before the reserve below, so a damaged count cannot request a huge allocation.
    if (!in.CanHold(count, 4)) ThrowMessageId(portrecord::kMsgNotValidFile);
    const TEnsemble* ensemble =
        mpOwner != nullptr && mpOwner->mpModule != nullptr ? mpOwner->mpModule->mpEnsemble : nullptr;
    const bool raise = ensemble != nullptr && ensemble->ReadsForeignConnectionIds();
    mIds.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = portrecord::ReadInt(in);
        mIds.push_back(raise ? TConnect::RaiseId(id) : id);
    }
}

void SrcVarConnection::ResolveIds(const std::vector<TSrcVar*>& endpoints, bool undoable) {
    // A copy: connecting may add to this very list's vectors.
    const std::vector<int32_t> ids = mIds;
    // An id that no endpoint carries is skipped; one that several carry links them all.
    for (int32_t id : ids) {
        for (TSrcVar* source : endpoints)
            if (source->mConnectionId == id) TSrcVar::AddConnection(source, mpOwner, undoable);
    }
}

// ---------------------------------------------------------------------------------------------
// Commands

AddConnectionCommand::AddConnectionCommand(SrcVarConnection* list, TSrcVar* source)
    : SrcVarConnectionBaseCommand(list), mpSource(source), mPosition(list->Count()) {
    SetName("Add Connection");
}

void AddConnectionCommand::Do() {
    mpList->InsertAt(mpSource, mPosition);
}

void AddConnectionCommand::Undo() {
    const int32_t index = mpList->RemoveFirst(mpSource);
    // Redo inserts where this undo found the source.
    if (index >= 0) mPosition = index;
}

RemoveConnectionCommand::RemoveConnectionCommand(SrcVarConnection* list, TSrcVar* source)
    : SrcVarConnectionBaseCommand(list), mpSource(source), mPosition(list->Count()) {
    SetName("Remove Connection");
}

void RemoveConnectionCommand::Do() {
    const int32_t index = mpList->RemoveFirst(mpSource);
    // Set anew on each run, so undo always matches the latest Do.
    mRemoved = index >= 0;
    if (mRemoved) mPosition = index;
}

void RemoveConnectionCommand::Undo() {
    // Only what Do removed comes back: a source that was not listed is not added by the undo.
    if (mRemoved) mpList->InsertAt(mpSource, mPosition);
}

ResetConnectionCommand::ResetConnectionCommand(SrcVarConnection* list)
    : SrcVarConnectionBaseCommand(list), mSaved(list->Connections()) {
    SetName("Reset Connection");
}

void ResetConnectionCommand::Do() {
    mpList->Clear();
}

void ResetConnectionCommand::Undo() {
    // Replaces the connections with the copy taken when the command was made, so make it right
    // before running it.
    mpList->mConnections = mSaved;
}
