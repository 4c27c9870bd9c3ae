// The undoable edits of one port of a module that the structure editor's port and box menus make:
// muting and unmuting a port, renaming it, and renumbering the numbered labels of a module's ports
// in one step.
#pragma once

#include "BaseCommand.h"
#include "TStr.h"

class TInPort;
class TOutPort;
class TSModul;

// Mutes (mute true) or unmutes the port; undo does the opposite. Named by the text, a blank and
// "on" or "off" ("Mute Inport on"); the audio processing is rebuilt after the step.
template <class Port> class MutePortCmd : public BaseCommand {
public:
    MutePortCmd(Port* port, bool mute, const std::string& text);
    void Do() override;
    void Undo() override;

private:
    Port* mpPort;
    bool mMute;
};
extern template class MutePortCmd<TInPort>;
extern template class MutePortCmd<TOutPort>;

// "Rename Port": the input's or the output's name becomes the new name (the terminal that stands
// for the port inside a structure follows it); undo puts back the name the port had when the
// command was done. A Switch's panel views, which show the names of its inputs, are told.
class PortLabelCmd : public BaseCommand {
public:
    PortLabelCmd(TInPort* input, const TStr& name);
    PortLabelCmd(TOutPort* output, const TStr& name);
    void Do() override;
    void Undo() override;

private:
    void Apply(const TStr& name);

    TInPort* mpInPort = nullptr;
    TOutPort* mpOutPort = nullptr;
    TStr mOldName;
    TStr mNewName;
};

// "Renumber Port-Labels": the numbered ports of a Selector or Router M->1 (inputs from the second),
// a Distributor or Router 1->M (all outputs) or a Crossfade (inputs from the second, then all
// outputs) take their default numbered labels, one "Rename Port" command per port inside one
// group of the module's history; the box is redrawn. Nothing for other modules. A step that fails
// is rolled back and nothing is reported.
void RenumberPortLabels(TSModul& module);
