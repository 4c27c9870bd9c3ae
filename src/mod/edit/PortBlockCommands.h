// The undoable commands that add and remove a block of growing ports on a module. A panel control
// whose value is an index into its port list (a Switch over its inputs) keeps its value and its
// snapshot values as they were when the command was recorded, and gets them back when a removed
// block returns.
//
// While a block is in the module its port objects are the module's; while it is out they belong to
// the command, which deletes them when it is discarded.
#pragma once

#include "BaseCommand.h"
#include "TSrcVar.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TInPort;
class TOutPort;
class TSModul;

class SnapShotHelperCommand : public BaseCommand {
public:
    // Name "SnapShot Helper"; the values are kept only for a panel control with a value source.
    explicit SnapShotHelperCommand(TSModul* module);

    void Do() override { RestoreValues(); }
    void Undo() override {}
    void OnRecord() override { SaveValues(); }
    void OnDiscard() override { FreeValues(); }

protected:
    // Notes the control's position and a copy of each snapshot array of its value source.
    void SaveValues();
    // Sets the noted position (sent) and writes the copies back into the value source's arrays.
    void RestoreValues();
    void FreeValues();

    TSModul* mpModule;

private:
    int32_t mSavedValue = -1;
    std::array<std::unique_ptr<float[]>, TSrcVar::kRows> mSavedBanks;
    bool mSaved = false;
    bool mHasValues;
};

class PortBlockCreateCommand : public SnapShotHelperCommand {
public:
    // Name "Create PortBlock": `inputs` inputs at input index inPosition and `outputs` outputs at
    // output index outPosition (a count of 0 or less: no ports on that side).
    PortBlockCreateCommand(TSModul* module, int32_t inPosition, int32_t inputs, int32_t outPosition,
                           int32_t outputs);
    ~PortBlockCreateCommand() override;

    // A creation of ports that the module has already: a read module tree made them. Recorded,
    // it takes the module's ports at the block's place as its block (OnRecord throws
    // std::out_of_range when the module has no such ports); its undo takes them out and its redo
    // puts the same ports back.
    static std::unique_ptr<PortBlockCreateCommand> ForPresentPorts(TSModul* module, int32_t inPosition,
                                                                   int32_t inputs, int32_t outPosition,
                                                                   int32_t outputs);

    void Do() override { InsertBlock(); }
    void Undo() override { RemoveBlock(); }
    void OnRecord() override;
    void OnDiscard() override { ReleasePorts(); }

    bool OwnsPorts() const { return mOwnsPorts; }
    const std::vector<TInPort*>& GetInPorts() const { return mInPorts; }
    const std::vector<TOutPort*>& GetOutPorts() const { return mOutPorts; }

protected:
    // Puts the block's ports into the module. The first time the ports are made from the
    // definition's block templates (std::out_of_range past the templates). A side that has no
    // room for the block throws BadDoCmdException: nothing changes and the ports stay the
    // command's.
    void InsertBlock();
    // Takes the block's ports out of the module. A block that cannot be removed (a port of it is
    // connected, the range is not the module's, the side does not grow) throws BadDoCmdException
    // with nothing changed. Nothing when the ports are out already.
    void RemoveBlock();
    // Deletes the ports the command owns.
    void ReleasePorts();

private:
    void CreatePorts();
    // Takes the module's ports of the block's range (ForPresentPorts).
    void AdoptPorts();

    std::vector<TInPort*> mInPorts;
    int32_t mInPosition;
    int32_t mInCount;
    std::vector<TOutPort*> mOutPorts;
    int32_t mOutPosition;
    int32_t mOutCount;
    // The port objects are out of the module and belong to the command.
    bool mOwnsPorts = false;
    // The ports exist (made by the first insertion or taken by the first removal).
    bool mHasPorts = false;
    // The block's ports are the module's present ones (ForPresentPorts).
    bool mAdoptsPorts = false;

protected:
    // A creation makes its ports at its first insertion; a deletion only ever inserts the ports it
    // took out.
    bool mMakesPorts = true;
};

class PortBlockDeleteCommand : public PortBlockCreateCommand {
public:
    // Name "Delete PortBlock"; works on the module's existing ports.
    PortBlockDeleteCommand(TSModul* module, int32_t inPosition, int32_t inputs, int32_t outPosition,
                           int32_t outputs);

    void Do() override { RemoveBlock(); }
    void Undo() override { InsertBlock(); }
};
