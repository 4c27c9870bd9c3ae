/*
 * Applies on/off switches to a module as undoable steps. Each constructor stores the target state,
 * picks the step's name from it and asks for a processing update; Do and Undo then apply the state
 * and its negation.
 */
#include "SwitchCommands.h"

#include "TSModul.h"

SetMonoCmd::SetMonoCmd(TSModul* module, bool mono) : mpModule(module), mMono(mono) {
    SetName(mono ? "Mono on" : "Mono off");
    AddUpdateFlags(UpdateFlag::Processing);
}

void SetMonoCmd::Apply(bool mono) {
    // Undo of "Mono on" arrives here with false, so it takes the poly branch.
    if (mono)
        mpModule->ApplyMonoSetting();
    else
        mpModule->ApplyPolySetting();
}

SetMuteCmd::SetMuteCmd(TSModul* module, bool mute) : mpModule(module), mMute(mute) {
    SetName(mute ? "Mute on" : "Mute off");
    AddUpdateFlags(UpdateFlag::Processing);
}

void SetMuteCmd::Do() {
    mpModule->SetMute(mMute);
}

void SetMuteCmd::Undo() {
    mpModule->SetMute(!mMute);
}

SetSoloCmd::SetSoloCmd(TSModul* module, bool solo) : mpModule(module), mSolo(solo) {
    SetName(solo ? "Solo on" : "Solo off");
    AddUpdateFlags(UpdateFlag::Processing);
}

void SetSoloCmd::Do() {
    mpModule->SetMonitor(mSolo);
}

void SetSoloCmd::Undo() {
    mpModule->SetMonitor(!mSolo);
}
