// The undoable commands that bring a module into a structure and take it out again, and those
// that mark where a module enters or leaves audio processing. ModulDeleteCommand::doDelete is the
// one operation through which a module is deleted with everything that hangs on it: its children,
// its wires and the port that a terminal gives its parent, through the undo history or at once.
//
// A module made for a structure (TSModul::CreateModule) knows its parent but is not yet among its
// children; executing a ModulCreateCommand for it puts it there. While a module is out of the tree
// the command that took it out owns it and deletes it when the command is discarded; a module in
// the tree is never deleted by a command.
#pragma once

#include "BaseCommand.h"

class TEnsemble;
class TSModul;

// Runs a command's work without history: record hook, Do, discard hook. When Do fails the command
// is reverted and discarded as the undo manager would, and the failure is passed on.
template <class Command> void RunAtOnce(Command& command) {
    command.OnRecord();
    try {
        command.Do();
    } catch (...) {
        try {
            command.Undo();
        } catch (...) {
        }
        command.OnDiscard();
        throw;
    }
    command.OnDiscard();
}

class ModulCreateCommand : public BaseCommand {
public:
    // Name "New Modul"; update flags 9 (13 for an instrument).
    explicit ModulCreateCommand(TSModul* module);
    // A module still owned (a command destroyed without being discarded) is released here.
    ~ModulCreateCommand() override;

    void Do() override { Insert(); }
    void Undo() override { TakeOut(); }
    void OnDiscard() override { ReleaseModule(); }

    TSModul* GetModule() const { return mpModule; }
    bool OwnsModule() const { return mOwnsModule; }

protected:
    // The parent takes the module among its children (TSModul::InsertIntoParent); a full
    // structure throws std::logic_error with message 20040 and leaves the module to the command.
    void Insert();
    // The parent detaches the module (TSModul::DetachChild), which belongs to the command from now
    // on and is marked inactive.
    void TakeOut();
    // Deletes a module that the command owns (an instrument's data object goes to the ensemble's
    // deferred-release list first); nothing for a module in the tree.
    void ReleaseModule();

private:
    TSModul* mpModule;
    bool mOwnsModule = false;
};

class ModulDeleteCommand : public ModulCreateCommand {
public:
    // Name "Delete Modul".
    explicit ModulDeleteCommand(TSModul* module);

    void Do() override { TakeOut(); }
    void Undo() override { Insert(); }

    // Deletes the module and everything attached to it: children (last first, each the same way),
    // wires of the inputs and outputs, the module itself, then the parent's port that a terminal
    // stood for. Undoable: every step is a command of the ensemble's history, in one group (a Voice
    // Spreader itself is still deleted at once); otherwise nothing enters the history. Answers 1
    // when the module was deleted, 0 for no module or one that is no child of a structure.
    static int doDelete(TEnsemble* ensemble, TSModul* module, bool undoable);
};

// Marks that a module enters processing; the processing update that its flag 2 starts puts it
// there. Undo takes the module and its subtree out of the process lists.
class ModulAudioEnQueueCommand : public BaseCommand {
public:
    // Name "Audio Function EnQueue"; update flags 11.
    ModulAudioEnQueueCommand(TSModul* module, bool requestRebuild);
    void Do() override {}
    void Undo() override { Dequeue(); }

protected:
    // The module and all below it leave the process lists; with the rebuild request the last
    // removal asks the controller to rebuild the chain.
    void Dequeue();

private:
    TSModul* mpModule;
    bool mRequestRebuild;
};

// Deletes a module that is in no structure, with its tree: nothing of the ensemble keeps the
// modules, they leave their instruments' lists, and their voice memories and instrument data objects
// wait in the ensemble's deferred-release lists. Nothing for null.
void ReleaseDetachedModule(TSModul* module);

class ModulAudioDeQueueCommand : public ModulAudioEnQueueCommand {
public:
    // Name "Audio Function DeQueue".
    ModulAudioDeQueueCommand(TSModul* module, bool requestRebuild);
    void Do() override { Dequeue(); }
    void Undo() override {}
};
