// The undoable commands that create and delete a wire, and the deletion of wires with the growing
// ports they leave unused. A wire from a Voice Spreader stands for a wire from what feeds the
// spreader: the commands record that output, so that undo and redo never depend on a spreader,
// which the next processing update inserts or dissolves as it needs.
#pragma once

#include "BaseCommand.h"

class TEnsemble;
class TInPort;
class TOutPort;

class WireCreateCommand : public BaseCommand {
public:
    // Name "New Wire"; update flags 11.
    WireCreateCommand(TInPort* input, TOutPort* output);

    void Do() override { Connect(); }
    void Undo() override { DisconnectAndRestore(); }

    TInPort* GetInput() const { return mpInput; }
    TOutPort* GetOutput() const { return mpOutput; }
    TOutPort* GetPreviousSource() const { return mpPreviousSource; }

protected:
    // The input connects from the output (a former source is replaced). An output that refuses
    // the input throws std::logic_error, so that the edit is reported and reverted.
    void Connect();
    // The input disconnects; a spreader left without connections loses its input too; the former
    // source, when one was recorded, is connected again.
    void DisconnectAndRestore();

    TInPort* mpInput;
    TOutPort* mpPreviousSource = nullptr;
    TOutPort* mpOutput;
};

class WireDeleteCommand : public WireCreateCommand {
public:
    // Name "Delete Wire"; no previous source.
    WireDeleteCommand(TInPort* input, TOutPort* output);

    void Do() override { DisconnectAndRestore(); }
    void Undo() override { Connect(); }
};

// Deletes one wire, following Voice Spreaders: a spreader's input takes the wires of the spreader's
// consumers with it. Undoable: through the ensemble's history; otherwise at once.
void DeleteWireCommands(TEnsemble* ensemble, TInPort* input, TOutPort* output, bool undoable);
// DeleteWireCommands, then the growing ports that the wire leaves unused (not those of structures).
void DeleteWireAndFreePorts(TEnsemble* ensemble, TInPort* input, TOutPort* output, bool undoable);
