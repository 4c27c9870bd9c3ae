/*
 * Runs the mute, rename and renumber edits as commands for the undo history. Renumbering is built
 * on renaming: RenumberPortLabels picks the sides by module type, works out each port's default
 * label and executes one PortLabelCmd per port between BeginGroup and EndGroup. The commands keep
 * plain pointers to ports they do not own, so a port must outlive them.
 */
#include "PortCommands.h"

#include "BaseException.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "UndoManager.h"

#include <type_traits>
#include <memory>
#include <new>

template <class Port>
MutePortCmd<Port>::MutePortCmd(Port* port, bool mute, const std::string& text) : mpPort(port), mMute(mute) {
    SetName(text + (mute ? " on" : " off"));
    AddUpdateFlags(UpdateFlag::Processing);
}

template <class Port> void MutePortCmd<Port>::Do() {
    if (mMute)
        mpPort->Mute();
    else
        mpPort->Unmute();
}

template <class Port> void MutePortCmd<Port>::Undo() {
    if (mMute)
        mpPort->Unmute();
    else
        mpPort->Mute();
}

// The member definitions are visible only in this source file and the header declares both
// instantiations extern, so a further port class needs a line in each place.
template class MutePortCmd<TInPort>;
template class MutePortCmd<TOutPort>;

PortLabelCmd::PortLabelCmd(TInPort* input, const TStr& name) : mpInPort(input), mNewName(name) {
    SetName("Rename Port");
}

PortLabelCmd::PortLabelCmd(TOutPort* output, const TStr& name) : mpOutPort(output), mNewName(name) {
    SetName("Rename Port");
}

void PortLabelCmd::Do() {
    // Read at each Do, not at construction, so undo returns to the name the latest Do found. Each
    // constructor sets just one of the two pointers, and the null test picks the side.
    mOldName = mpInPort != nullptr ? mpInPort->mName : mpOutPort->mName;
    Apply(mNewName);
}

void PortLabelCmd::Undo() {
    Apply(mOldName);
}

void PortLabelCmd::Apply(const TStr& name) {
    constexpr int32_t kPanelValueChanged = static_cast<int32_t>(0x80000000u);
    if (mpInPort != nullptr) {
        mpInPort->SetName(name);
        if (mpInPort->mpMod->mType == MT_Switch) mpInPort->mpMod->UpdatePanelViews(kPanelValueChanged);
    } else {
        mpOutPort->SetName(name);
    }
}

namespace {

// The default label of the port, computed on the port and then taken back off it.
template <class Port> TStr DefaultLabel(Port& port) {
    const TStr old = port.mName;
    if constexpr (std::is_same_v<Port, TInPort>)
        port.SetDefaultLabel();
    else
        port.MakeDefaultLabel();
    TStr label = port.mName;
    // Put back before Relabel executes its command: PortLabelCmd::Do takes mName as the old name,
    // so a default label left here would become what undo restores.
    port.mName = old;
    return label;
}

template <class Port> void Relabel(UndoManager& undo, Port& port) {
    undo.Execute(std::make_unique<PortLabelCmd>(&port, DefaultLabel(port)));
}

// Which sides of the module carry numbered labels: inputs from the second, outputs from the first.
struct NumberedSides {
    bool inputs = false;
    bool outputs = false;
};

NumberedSides NumberedSidesOf(const TSModul& module) {
    switch (module.mType) {
    case MT_Selector:
    case MT_RouterMTo1:
        return {true, false};
    case MT_Distributor:
    case MT_Router1ToM:
        return {false, true};
    case MT_Crossfade:
        return {true, true};
    default:
        return {};
    }
}

} // namespace

void RenumberPortLabels(TSModul& module) {
    const NumberedSides sides = NumberedSidesOf(module);
    if ((!sides.inputs && !sides.outputs) || module.mpEnsemble == nullptr) return;
    UndoManager& undo = module.mpEnsemble->GetUndoManager();
    constexpr int32_t kRedrawBox = 0x7FFFFFFF;
    undo.BeginGroup("Renumber Port-Labels");
    try {
        // Input 0 is left out: a Selector with four inputs relabels 1, 2 and 3. Empty port slots
        // are skipped.
        if (sides.inputs)
            for (int i = 1; i < module.mNumInPorts; ++i)
                if (TInPort* input = module.mppInPort[i]) Relabel(undo, *input);
        if (sides.outputs)
            for (int i = 0; i < module.mNumOutPorts; ++i)
                if (TOutPort* output = module.mppOutPort[i]) Relabel(undo, *output);
    } catch (const BaseException&) {
        // EndGroup still follows a rollback, so the group is closed on this path too.
        undo.RollbackGroup();
    } catch (const std::bad_alloc&) {
        undo.RollbackGroup();
    }
    undo.EndGroup();
    module.UpdateStructureView(kRedrawBox);
}
