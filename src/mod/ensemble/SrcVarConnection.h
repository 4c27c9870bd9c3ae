// SrcVarConnection: one direction of the links of a value source: the sources that follow it, or
// the sources it follows. A link between a leader and a follower is entered in both lists. While
// the ensemble is open the list holds pointers; in files it holds the connection ids of the
// sources, which are resolved after the whole stream is read.
//
// The commands AddConnectionCommand, RemoveConnectionCommand and ResetConnectionCommand change one
// list; the list's Add, Remove and Reset run them through the ensemble's undo manager or at once.
#pragma once

#include "BaseCommand.h"

#include <cstdint>
#include <memory>
#include <vector>

class TInOut;
class TSrcVar;
struct ConnectIdList;

class SrcVarConnection {
public:
    static constexpr int32_t kVersion = 1;

    explicit SrcVarConnection(TSrcVar* owner) : mpOwner(owner) {}
    // Empty connections holding the ids of an older record's id list, in order.
    SrcVarConnection(TSrcVar* owner, const ConnectIdList& ids);
    SrcVarConnection(const SrcVarConnection&) = delete;
    SrcVarConnection& operator=(const SrcVarConnection&) = delete;
    ~SrcVarConnection() { Clear(); }

    // Empties the connections and the ids.
    void Clear();
    // Undoable: through the ensemble's undo manager; otherwise at once, leaving no undo step.
    void Add(TSrcVar* source, bool undoable);
    void Remove(TSrcVar* source, bool undoable);
    void Reset(bool undoable);

    void WriteConnections(TInOut& out) const;
    // Refuses a count that the remaining bytes cannot hold (message 20003).
    void ReadConnections(TInOut& in);
    // Connects every endpoint whose connection id is a stored id (as leader) with the owner (as
    // follower), id by id. The ids are kept.
    void ResolveIds(const std::vector<TSrcVar*>& endpoints, bool undoable);

    TSrcVar* GetOwner() const { return mpOwner; }
    bool IsEmpty() const { return mConnections.empty(); }
    int32_t Count() const { return static_cast<int32_t>(mConnections.size()); }
    TSrcVar* Get(int32_t index) const { return mConnections[static_cast<size_t>(index)]; }
    const std::vector<TSrcVar*>& Connections() const { return mConnections; }
    const std::vector<int32_t>& Ids() const { return mIds; }
    int32_t GetListVersion() const { return mListVersion; }

private:
    friend class AddConnectionCommand;
    friend class RemoveConnectionCommand;
    friend class ResetConnectionCommand;

    void Run(std::unique_ptr<BaseCommand> command, bool undoable);
    void InsertAt(TSrcVar* source, int32_t position);
    // Removes the first entry equal to the source; answers its index (-1: not listed).
    int32_t RemoveFirst(const TSrcVar* source);

    TSrcVar* mpOwner;
    std::vector<TSrcVar*> mConnections;
    std::vector<int32_t> mIds;
    int32_t mListVersion = 0;
};

// The command base of the connection lists: it holds the list it works on.
class SrcVarConnectionBaseCommand : public BaseCommand {
public:
    explicit SrcVarConnectionBaseCommand(SrcVarConnection* list) : mpList(list) {}

protected:
    SrcVarConnection* mpList;
};

// "Add Connection": inserts the source at the list's length when made; undo removes it again.
class AddConnectionCommand : public SrcVarConnectionBaseCommand {
public:
    AddConnectionCommand(SrcVarConnection* list, TSrcVar* source);
    void Do() override;
    void Undo() override;

private:
    TSrcVar* mpSource;
    int32_t mPosition;
};

// "Remove Connection": removes the first entry equal to the source; undo puts it back there.
class RemoveConnectionCommand : public SrcVarConnectionBaseCommand {
public:
    RemoveConnectionCommand(SrcVarConnection* list, TSrcVar* source);
    void Do() override;
    void Undo() override;

private:
    TSrcVar* mpSource;
    int32_t mPosition;
    bool mRemoved = false;
};

// "Reset Connection": empties the list; undo restores its connections in their order.
class ResetConnectionCommand : public SrcVarConnectionBaseCommand {
public:
    explicit ResetConnectionCommand(SrcVarConnection* list);
    void Do() override;
    void Undo() override;

private:
    std::vector<TSrcVar*> mSaved;
};
