#include "SwitchCommands.h"

#include "TSModul.h"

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
