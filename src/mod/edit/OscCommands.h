// The undoable commands of a module's OSC connections and of the connection-learn state. The
// connection commands act on the OSC table (TConnect) of the module's first value source, which a
// step that needs it makes when the source has none.
#pragma once

#include "BaseCommand.h"
#include "TStr.h"

#include <cstdint>
#include <memory>
#include <vector>

class OscPort;
class TConnect;
class TEnsCom;
class TSModul;
class TSrcVar;

// "Connect to OSC Target" / "Disconnect OSC Target": the table's target list gains (loses) the
// entry and the sends-to-OSC flag follows whether a target remains.
class ConnectOscTargetCommand : public BaseCommand {
public:
    ConnectOscTargetCommand(TSModul* module, OscPort* target, bool connect = true);
    void Do() override;
    void Undo() override;

private:
    void Apply(bool connect);
    TSModul* mpModule;
    OscPort* mpTarget;
    bool mConnect;
};

class DisconnectOscTargetCommand : public ConnectOscTargetCommand {
public:
    DisconnectOscTargetCommand(TSModul* module, OscPort* target);
};

// "Connect to OSC Source" / "Disconnect OSC Source": the receives-from-OSC flag and the module's
// membership of the OSC source of that name (made when missing). Undoing a connection leaves the
// table as it was before: a table the command made is deleted, one that held targets is kept.
class ConnectOscSourceCommand : public BaseCommand {
public:
    ConnectOscSourceCommand(TSModul* module, const TStr& name, bool connect = true);
    void Do() override;
    void Undo() override;

private:
    void Join();
    void Leave();
    TSModul* mpModule;
    TStr mName;
    bool mConnect;
    // The state before the connecting step.
    bool mHadTable = false;
    bool mWasReceiving = false;
    bool mWasMember = false;
};

class DisconnectOscSourceCommand : public ConnectOscSourceCommand {
public:
    DisconnectOscSourceCommand(TSModul* module, const TStr& name);
};

// The learn commands' base: the ensemble's communication object.
class EnsComBaseCommand : public BaseCommand {
public:
    explicit EnsComBaseCommand(TEnsCom& com) : mCom(com) {}

protected:
    TEnsCom& mCom;
};

// "Set Learn Modus": the mode; undo restores the mode before (taken at construction).
class SetLearnModusCommand : public EnsComBaseCommand {
public:
    SetLearnModusCommand(TEnsCom& com, int32_t mode);
    void Do() override;
    void Undo() override;

protected:
    int32_t mBefore;
    int32_t mMode;
};

// "Reset Learning": mode 0 and an empty selection; undo restores both.
class ResetLearningCommand : public SetLearnModusCommand {
public:
    explicit ResetLearningCommand(TEnsCom& com);
    void Do() override;
    void Undo() override;

private:
    std::vector<TSrcVar*> mSelection;
};

// "Add Learning" / "Remove Learning": the value source enters the selection at the position it
// had (the selection's length at construction for an addition).
class AddLearningCommand : public EnsComBaseCommand {
public:
    AddLearningCommand(TEnsCom& com, TSrcVar* source, bool add = true);
    void Do() override;
    void Undo() override;

private:
    void Insert();
    void Erase();
    TSrcVar* mpSource;
    size_t mPosition;
    bool mAdd;
};

class RemoveLearningCommand : public AddLearningCommand {
public:
    RemoveLearningCommand(TEnsCom& com, TSrcVar* source);
};
