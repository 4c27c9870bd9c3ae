// The undoable on/off switches of a module that its panel and structure menus set. A switch
// command keeps no state before it: Do sets the switch to the command's state and Undo to the
// opposite one.
#pragma once

#include "BaseCommand.h"

class TSModul;

// "Solo on" / "Solo off": the module's solo state (TSModul::SetMonitor: on solos the module, off
// clears the solo state from the ensemble's top structure down); the audio processing is rebuilt
// after the step.
class SetSoloCmd : public BaseCommand {
public:
    SetSoloCmd(TSModul* module, bool solo);
    void Do() override;
    void Undo() override;

private:
    TSModul* mpModule;
    bool mSolo;
};

// "Mono on" / "Mono off": on, the module becomes monophonic (TSModul::ApplyMonoSetting; a Voice
// Spreader stays as it is); off, polyphonic again with its instrument's voices
// (TSModul::ApplyPolySetting). The audio processing is rebuilt after the step.
class SetMonoCmd : public BaseCommand {
public:
    SetMonoCmd(TSModul* module, bool mono);
    void Do() override { Apply(mMono); }
    void Undo() override { Apply(!mMono); }

private:
    void Apply(bool mono);
    TSModul* mpModule;
    bool mMono;
};

// "Mute on" / "Mute off": the module's mute flag (TSModul::SetMute); the audio processing is
// rebuilt after the step.
class SetMuteCmd : public BaseCommand {
public:
    SetMuteCmd(TSModul* module, bool mute);
    void Do() override;
    void Undo() override;

private:
    TSModul* mpModule;
    bool mMute;
};
