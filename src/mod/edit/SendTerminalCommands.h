// The undoable commands that enter a Send's label into a Receive's list and take it out again,
// and the one that renames a Send together with every Receive entry showing its label. A Receive
// whose value selects among its entries gets back its value and snapshot values when a removed
// entry returns.
#pragma once

#include "PortBlockCommands.h"

#include <string>
#include <vector>

class TSModul;

class EnQueueSendTerminalCommand : public SnapShotHelperCommand {
public:
    // Name "EnQueue Send Terminal": the Send's label enters the Receive's list at the index with
    // the state (1: switched on).
    EnQueueSendTerminalCommand(TSModul* receive, TSModul* send, int32_t index, int32_t state);

    void Do() override { EnterLabel(); }
    void Undo() override { RemoveLabel(); }

    int32_t GetIndex() const { return mIndex; }
    int32_t GetEntryState() const { return mEntryState; }

protected:
    // Enters the label unless it is listed; a command that was done before (a removal undone)
    // writes the Receive's recorded values back.
    void EnterLabel();
    void RemoveLabel();

    TSModul* mpSend;
    int32_t mIndex;
    int32_t mEntryState;
};

class DeQueueSendTerminalCommand : public EnQueueSendTerminalCommand {
public:
    // Name "DeQueue Send Terminal": takes the Send's label out of the Receive's list; the entry's
    // index (-1 when the Receive does not list the Send) and state are noted here.
    DeQueueSendTerminalCommand(TSModul* receive, TSModul* send);

    void Do() override;
    void Undo() override;
};

class RenameSendTerminalLabelCommand : public BaseCommand {
public:
    // Name "Rename send-label": the Send's current name becomes `label`, in the Send and in the
    // entries of the instrument's Receive terminals.
    RenameSendTerminalLabelCommand(TSModul* send, const std::string& label);

    void Do() override { Rename(mOldLabel, mNewLabel); }
    void Undo() override { Rename(mNewLabel, mOldLabel); }

private:
    void Rename(const std::string& from, const std::string& to);

    std::string mOldLabel;
    std::string mNewLabel;
    TSModul* mpSend;
    // The instrument's Receive terminals at construction, in list order.
    std::vector<TSModul*> mReceives;
};
