// The undoable commands that enter a Send's label into a Receive's list and take it out again,
// the ones that switch an entry on and off and move it, and the one that renames a Send together
// with every Receive entry showing its label. A Receive whose value selects among its entries gets
// back its value and snapshot values when a removed or switched-off entry returns.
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

class ReceiveTerminalUseCommand : public SnapShotHelperCommand {
public:
    // Name "Change Use Send Terminal value": switches the Receive's entry at the index on (1) or
    // off (0), the Receive's position and snapshot positions kept on their Sends. The entry's
    // state before (0 for an index out of range) is noted here.
    ReceiveTerminalUseCommand(TSModul* receive, int32_t index, int32_t use);

    void Do() override;
    // Puts the old state back; an entry that was on gets back the position and snapshot values
    // the Receive had before, also where switching it off had selected "Off".
    void Undo() override;

    int32_t GetOldUse() const { return mOldUse; }

private:
    void Apply(int32_t use);

    int32_t mIndex;
    int32_t mUse;
    int32_t mOldUse;
};

class ReceiveTerminalUpDownCommand : public BaseCommand {
public:
    // Direction 0 "Move Entry Up" exchanges the Receive's entries index and index - 1, direction 1
    // "Move Entry Down" index and index + 1 (indices out of range change nothing). An exchange
    // undoes itself.
    ReceiveTerminalUpDownCommand(TSModul* receive, int32_t direction, int32_t index);

    void Do() override;
    void Undo() override { Do(); }

private:
    TSModul* mpModule;
    int32_t mDirection;
    int32_t mIndex;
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
