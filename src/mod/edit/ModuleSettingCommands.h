// The named setting commands of one module that the properties pages and the panel and structure
// menus build: on/off switches whose setter does more than store a value, values whose setter needs
// a rebuild, the button modes, and the module's name and info text. Mute, solo and mono are in
// SwitchCommands.h, the remote switches in InstrMidiCommands.h, the curve, Wrap and "No Stereo" in
// ModeCommands.h. Switch commands ask for the processing to be rebuilt where the list below says so;
// every command reloads the properties window.
#pragma once

#include "SettingCommand.h"
#include "TStr.h"

#include <cstdint>

class TSModul;

// --- Switches (named by the caption, a blank and "on" or "off") ---

// "Snap Isolate": the value source leaves the instrument's snapshot list while isolated.
class SetSnapIsolateCmd : public SwitchSettingCmd<TSModul> {
public:
    SetSnapIsolateCmd(TSModul* module, bool state);

private:
    void Apply(bool state) override;
};

// "Random Isolate": the value source keeps its value when the instrument randomizes.
class SetRandIsolateCmd : public SwitchSettingCmd<TSModul> {
public:
    SetRandIsolateCmd(TSModul* module, bool state);

private:
    void Apply(bool state) override;
};

// "Disable Automation": the value source is no host automation parameter while set.
class setAutomationDisabledCmd : public SwitchSettingCmd<TSModul> {
public:
    setAutomationDisabledCmd(TSModul* module, bool state);

private:
    void Apply(bool state) override;
};

// "Oscillator Mode": the samplers' oscillator-mode bit; a sampler updates its playback.
class SetOscillatorModeCmd : public SwitchSettingCmd<TSModul> {
public:
    SetOscillatorModeCmd(TSModul* module, bool state);

private:
    void Apply(bool state) override;
};

// "Store Sample(s) With Ensemble": the module's store-samples flag (mode bit 5), nothing further.
class SamplerSetStoreAudioCmd : public SwitchSettingCmd<TSModul> {
public:
    SamplerSetStoreAudioCmd(TSModul* module, bool state);

private:
    void Apply(bool state) override;
};

// "Filter Distorted": mode bit 2 of a filter; the engine chooses the module's routine again.
class SetFilterDistortedCmd : public SwitchSettingCmd<TSModul> {
public:
    SetFilterDistortedCmd(TSModul* module, bool state);

private:
    void Apply(bool state) override;
};

// "Automatic Voice Reduction" of an instrument module.
class SetAutoVoiceReductionCmd : public SwitchSettingCmd<TSModul> {
public:
    SetAutoVoiceReductionCmd(TSModul* module, bool state);

private:
    void Apply(bool state) override;
};

// "Limited Speed" of an Iteration's value source; the processing is rebuilt after the step.
class SetLimSpeed : public SwitchSettingCmd<TSModul> {
public:
    SetLimSpeed(TSModul* module, bool state);

private:
    void Apply(bool state) override;
};

// "Event Thru": the value source's event-thru word (0: events pass through, the "Events Thru"
// switch on); the processing is rebuilt after the step. A module without value source is left.
class SetEventThruCmd : public SwitchSettingCmd<TSModul> {
public:
    SetEventThruCmd(TSModul* module, bool state);

private:
    void Apply(bool state) override;
};

// "Enable Event Loops": the state is the event-loops-off flag of the module and of every module
// below it, the opposite of the pages' "Enable" switch; named " on" when the flag is clear (loops
// enabled) and " off" when it is set. The processing is rebuilt after the step.
class SetEnableEventLoopsCmd : public SwitchSettingCmd<TSModul> {
public:
    SetEnableEventLoopsCmd(TSModul* module, bool loopsOff);

private:
    void Apply(bool loopsOff) override;
};

// The button modes of a Button, one command per mode switch: Do sets the command's own mode
// whatever the clicked switch's state; Undo puts back the mode the button had when the command was
// made (not the fixed mode again).
class SetButtonModeCmd : public BaseCommand {
public:
    void Do() override;
    void Undo() override;
    bool GetState() const { return mState; }

protected:
    SetButtonModeCmd(TSModul* module, bool state, int32_t mode, const char* caption);

private:
    TSModul* mpModule;
    bool mState;
    int32_t mMode;
    int32_t mOldMode;
};

// "Trigger Mode": mode 1.
class SetButtonTriggerModeCmd : public SetButtonModeCmd {
public:
    SetButtonTriggerModeCmd(TSModul* module, bool state);
};

// "Gate Mode": mode 2.
class SetButtonGateModeCmd : public SetButtonModeCmd {
public:
    SetButtonGateModeCmd(TSModul* module, bool state);
};

// "Toggle Mode": mode 3.
class SetButtonToggleModeCmd : public SetButtonModeCmd {
public:
    SetButtonToggleModeCmd(TSModul* module, bool state);
};

// --- Values (target, value read by the page, new value) ---

// "Always Active": the module's always-active word; a change rebuilds the processing lists.
class SetAlwaysActiveCmd : public ValueSettingCmd<TSModul, int32_t> {
public:
    SetAlwaysActiveCmd(TSModul* module, int32_t oldValue, int32_t newValue);

private:
    void Apply(int32_t value) override;
};

// "Remote Type": 0 controller, 1 key pressure, 2 note; a control whose remote input is on enters
// its instrument's tables again by it.
class SetRemoteTypeCmd : public ValueSettingCmd<TSModul, int32_t> {
public:
    SetRemoteTypeCmd(TSModul* module, int32_t oldValue, int32_t newValue);

private:
    void Apply(int32_t value) override;
};

// "Set Quality" of a sample or delay module: mode bits 0 and 1 (interpolation quality).
class SetInterpolTypeCmd : public ValueSettingCmd<TSModul, int32_t> {
public:
    SetInterpolTypeCmd(TSModul* module, int32_t oldValue, int32_t newValue);

private:
    void Apply(int32_t value) override;
};

// "Set Quality" of a filter: mode bits 0 and 1; the engine chooses the routine again.
class SetQualityTypeCmd : public ValueSettingCmd<TSModul, int32_t> {
public:
    SetQualityTypeCmd(TSModul* module, int32_t oldValue, int32_t newValue);

private:
    void Apply(int32_t value) override;
};

// "Growing Block Minimum": Do keeps the value within 1 and the type's maximum number of blocks;
// Undo stores the value read before as it was (a new module's 0 too), so the module is written as
// before the step.
class SetGrowMinCmd : public ValueSettingCmd<TSModul, int32_t> {
public:
    SetGrowMinCmd(TSModul* module, int32_t oldValue, int32_t newValue);
    void Undo() override;

private:
    void Apply(int32_t value) override;
};

// "Iterations Per Second" of an Iteration.
class SetPerSecond : public ValueSettingCmd<TSModul, int32_t> {
public:
    SetPerSecond(TSModul* module, int32_t oldValue, int32_t newValue);

private:
    void Apply(int32_t value) override;
};

// "Set PJ Static": the grain settings' pitch-jitter-static switch (Grain Cloud, Cloud Delay); a
// module without grain settings is left.
class SetPJStaticCmd : public ValueSettingCmd<TSModul, int32_t> {
public:
    SetPJStaticCmd(TSModul* module, int32_t oldValue, int32_t newValue);

private:
    void Apply(int32_t value) override;
};

// "Set Grain Correction": the grain settings' gain-correction switch.
class SetGrainCorrectionCmd : public ValueSettingCmd<TSModul, int32_t> {
public:
    SetGrainCorrectionCmd(TSModul* module, int32_t oldValue, int32_t newValue);

private:
    void Apply(int32_t value) override;
};

// "Note": the value source's note (controller) number, the value cut toward zero (60.7 gives 60;
// NaN and values beyond the integer range give the helper's marker, which the note keeps).
class SetNoteNrCmd : public ValueSettingCmd<TSModul, float> {
public:
    SetNoteNrCmd(TSModul* module, float oldValue, float newValue);

private:
    void Apply(float value) override;
};

// "Output Value" of a clock: the value source's value (its range minimum); the views are told.
class SetClockOutputCmd : public ValueSettingCmd<TSModul, float> {
public:
    SetClockOutputCmd(TSModul* module, float oldValue, float newValue);

private:
    void Apply(float value) override;
};

// "SyncRate": the MIDI sync clock's rate in clock ticks.
class SetMidiSyncCmd : public ValueSettingCmd<TSModul, int32_t> {
public:
    SetMidiSyncCmd(TSModul* module, int32_t oldValue, int32_t newValue);

private:
    void Apply(int32_t value) override;
};

// "Sync Duration": the MIDI sync clock's note duration in clock ticks.
class SetSyncDurationCmd : public ValueSettingCmd<TSModul, int32_t> {
public:
    SetSyncDurationCmd(TSModul* module, int32_t oldValue, int32_t newValue);

private:
    void Apply(int32_t value) override;
};

// --- Texts ---

// "Label": the module's name (TSModul::Rename: its box and panel views show it at once).
class SetLabelCmd : public ValueSettingCmd<TSModul, TStr> {
public:
    SetLabelCmd(TSModul* module, const TStr& oldName, const TStr& newName);

private:
    void Apply(TStr name) override;
};

// "Set Info": the module's info text.
class SetInfoCmd : public ValueSettingCmd<TSModul, TStr> {
public:
    SetInfoCmd(TSModul* module, const TStr& oldInfo, const TStr& newInfo);

private:
    void Apply(TStr info) override;
};
