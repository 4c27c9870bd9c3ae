/*
 * Turns single settings of a module into undoable commands. A constructor hands the module, the
 * state or the old and new value, and a caption to its base class, and Apply then writes the value
 * it is given into the module. As Apply takes that value as an argument, the same body can set the
 * new value and put back the old one. The button modes stand apart: they carry their own Do and
 * Undo and remember the earlier mode themselves. The growing block minimum replaces Undo alone,
 * because its setter would alter some old values.
 */
#include "ModuleSettingCommands.h"

#include "FloatToInt.h"
#include "GrainSettings.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "TSrcVar.h"

#include <algorithm>
#include <string>

// The blank belongs to the suffix, so captions are passed without one: "Event Thru" with true
// gives "Event Thru on". The caption must not be null, as a std::string is built from it.
std::string SwitchCommandName(const char* caption, bool state) {
    return std::string(caption) + (state ? " on" : " off");
}

// --- Switches ---

SetSnapIsolateCmd::SetSnapIsolateCmd(TSModul* module, bool state)
    : SwitchSettingCmd(module, state, "Snap Isolate") {}
void SetSnapIsolateCmd::Apply(bool state) {
    mpTarget->SetSnapIsolate(state);
}

SetRandIsolateCmd::SetRandIsolateCmd(TSModul* module, bool state)
    : SwitchSettingCmd(module, state, "Random Isolate") {}
void SetRandIsolateCmd::Apply(bool state) {
    mpTarget->SetRandIsolate(state);
}

setAutomationDisabledCmd::setAutomationDisabledCmd(TSModul* module, bool state)
    : SwitchSettingCmd(module, state, "Disable Automation") {}
void setAutomationDisabledCmd::Apply(bool state) {
    mpTarget->SetAutomationDisabled(state);
}

SetOscillatorModeCmd::SetOscillatorModeCmd(TSModul* module, bool state)
    : SwitchSettingCmd(module, state, "Oscillator Mode") {}
void SetOscillatorModeCmd::Apply(bool state) {
    mpTarget->SetOscillatorMode(state);
}

SamplerSetStoreAudioCmd::SamplerSetStoreAudioCmd(TSModul* module, bool state)
    : SwitchSettingCmd(module, state, "Store Sample(s) With Ensemble") {}
void SamplerSetStoreAudioCmd::Apply(bool state) {
    // A reference, so that the assignment below changes the module's own byte and not a copy.
    uint8_t& flags = mpTarget->mFlags1;
    // Only the store-samples bit changes. The operators work on int, where ~ also sets the bits
    // above the byte, hence the cast back to uint8_t. With bit 5 (0x20) as the mask, 0x23 becomes
    // 0x03 when switched off, and 0x03 becomes 0x23 when switched on.
    flags = static_cast<uint8_t>(state ? (flags | TSModul::kF1StoreSamples)
                                       : (flags & ~TSModul::kF1StoreSamples));
}

SetFilterDistortedCmd::SetFilterDistortedCmd(TSModul* module, bool state)
    : SwitchSettingCmd(module, state, "Filter Distorted") {}
void SetFilterDistortedCmd::Apply(bool state) {
    mpTarget->SetFilterDistorted(state);
}

SetAutoVoiceReductionCmd::SetAutoVoiceReductionCmd(TSModul* module, bool state)
    : SwitchSettingCmd(module, state, "Automatic Voice Reduction") {}
void SetAutoVoiceReductionCmd::Apply(bool state) {
    mpTarget->SetAutoVoiceReduction(state);
}

// The additional UpdateFlag::Processing argument is what requests the rebuild of the processing;
// the switches above pass none.
SetLimSpeed::SetLimSpeed(TSModul* module, bool state)
    : SwitchSettingCmd(module, state, "Limited Speed", UpdateFlag::Processing) {}
void SetLimSpeed::Apply(bool state) {
    mpTarget->SetLimitedSpeed(state);
}

SetEventThruCmd::SetEventThruCmd(TSModul* module, bool state)
    : SwitchSettingCmd(module, state, "Event Thru", UpdateFlag::Processing) {}
void SetEventThruCmd::Apply(bool state) {
    // The word's place in the value-source record was first used by the Snap Value, whose
    // older records hold 1 there (events not passed through).
    if (mpTarget->mpSrcVar != nullptr) mpTarget->mpSrcVar->mSnapValueLegacy = state ? 1 : 0;
}

SetEnableEventLoopsCmd::SetEnableEventLoopsCmd(TSModul* module, bool loopsOff)
    : SwitchSettingCmd(module, loopsOff, "Enable Event Loops", UpdateFlag::Processing) {
    // Named after the switch the user sees: " on" while loops are enabled (the flag clear).
    SetName(SwitchCommandName("Enable Event Loops", !loopsOff));
}
// The flag is passed on as it is; only the command's name is inverted. With loopsOff true the
// command is called "Enable Event Loops off" and sets the flag.
void SetEnableEventLoopsCmd::Apply(bool loopsOff) {
    mpTarget->SetEventLoopsOff(loopsOff);
}

// The old mode is read here and not in Do, so the command has to be built before the mode changes,
// and the module must not be null. For a button in mode 2, a "Toggle Mode" command sets 3 in Do
// and 2 again in Undo.
SetButtonModeCmd::SetButtonModeCmd(TSModul* module, bool state, int32_t mode, const char* caption)
    : mpModule(module), mState(state), mMode(mode), mOldMode(module->GetButtonMode()) {
    // The state goes into the name and GetState; neither Do nor Undo looks at it.
    SetName(SwitchCommandName(caption, state));
}

void SetButtonModeCmd::Do() {
    mpModule->SetButtonMode(mMode);
}

void SetButtonModeCmd::Undo() {
    mpModule->SetButtonMode(mOldMode);
}

SetButtonTriggerModeCmd::SetButtonTriggerModeCmd(TSModul* module, bool state)
    : SetButtonModeCmd(module, state, 1, "Trigger Mode") {}
SetButtonGateModeCmd::SetButtonGateModeCmd(TSModul* module, bool state)
    : SetButtonModeCmd(module, state, 2, "Gate Mode") {}
SetButtonToggleModeCmd::SetButtonToggleModeCmd(TSModul* module, bool state)
    : SetButtonModeCmd(module, state, 3, "Toggle Mode") {}

// --- Values ---

SetAlwaysActiveCmd::SetAlwaysActiveCmd(TSModul* module, int32_t oldValue, int32_t newValue)
    : ValueSettingCmd(module, oldValue, newValue, "Always Active") {}
void SetAlwaysActiveCmd::Apply(int32_t value) {
    mpTarget->SetAlwaysActive(value);
}

SetRemoteTypeCmd::SetRemoteTypeCmd(TSModul* module, int32_t oldValue, int32_t newValue)
    : ValueSettingCmd(module, oldValue, newValue, "Remote Type") {}
void SetRemoteTypeCmd::Apply(int32_t value) {
    // The setter takes number and type together. Passing the module's present number changes the
    // type alone, and reading it at this moment keeps a number that was changed after the command
    // was built.
    mpTarget->SetRemoteType(mpTarget->GetNoteNr(), value);
}

SetInterpolTypeCmd::SetInterpolTypeCmd(TSModul* module, int32_t oldValue, int32_t newValue)
    : ValueSettingCmd(module, oldValue, newValue, "Set Quality") {}
void SetInterpolTypeCmd::Apply(int32_t value) {
    mpTarget->SetSampleMode(value);
}

// Has the same caption as SetInterpolTypeCmd, so the two look alike by name; the difference is the
// setter, and the class must fit the kind of module.
SetQualityTypeCmd::SetQualityTypeCmd(TSModul* module, int32_t oldValue, int32_t newValue)
    : ValueSettingCmd(module, oldValue, newValue, "Set Quality") {}
void SetQualityTypeCmd::Apply(int32_t value) {
    mpTarget->SetQualityType(value);
}

SetGrowMinCmd::SetGrowMinCmd(TSModul* module, int32_t oldValue, int32_t newValue)
    : ValueSettingCmd(module, oldValue, newValue, "Growing Block Minimum") {}
void SetGrowMinCmd::Apply(int32_t value) {
    mpTarget->SetGrowMin(value);
}
// Writes the field directly, because SetGrowMin would force the old value into its range: a former
// 0 comes back as 0 here, while the setter would make it 1.
void SetGrowMinCmd::Undo() {
    mpTarget->mNumPortGroups = mOld;
}

SetPerSecond::SetPerSecond(TSModul* module, int32_t oldValue, int32_t newValue)
    : ValueSettingCmd(module, oldValue, newValue, "Iterations Per Second") {}
void SetPerSecond::Apply(int32_t value) {
    mpTarget->SetIterationsPerSecond(value);
}

SetPJStaticCmd::SetPJStaticCmd(TSModul* module, int32_t oldValue, int32_t newValue)
    : ValueSettingCmd(module, oldValue, newValue, "Set PJ Static") {}
void SetPJStaticCmd::Apply(int32_t value) {
    // The grain settings hang on a pointer that may be null; the command then changes nothing, in
    // either direction.
    if (mpTarget->mpVoiceAux != nullptr) mpTarget->mpVoiceAux->pjStatic = value;
}

SetGrainCorrectionCmd::SetGrainCorrectionCmd(TSModul* module, int32_t oldValue, int32_t newValue)
    : ValueSettingCmd(module, oldValue, newValue, "Set Grain Correction") {}
void SetGrainCorrectionCmd::Apply(int32_t value) {
    // Needs the same null check as the PJ Static switch, since both values live in the same
    // optional record. The number is stored without a range check.
    if (mpTarget->mpVoiceAux != nullptr) mpTarget->mpVoiceAux->correction = value;
}

SetNoteNrCmd::SetNoteNrCmd(TSModul* module, float oldValue, float newValue)
    : ValueSettingCmd(module, oldValue, newValue, "Note") {}
void SetNoteNrCmd::Apply(float value) {
    // The number picks entries of the instrument's MIDI tables: NaN and values beyond the MIDI
    // range never reach them.
    const int32_t number = TruncToInt(value);
    // INT32_MIN is the marker for a number that can't be converted. This test must come before the
    // clamp, which would otherwise turn the marker into note 0; returning leaves the present note
    // as it is.
    if (number == INT32_MIN) return;
    // Values that convert but lie outside the range go to the nearest end: 60.7 gives 60, 130.2
    // gives 127 and -3.5 gives 0.
    mpTarget->SetNoteNr(std::clamp(number, 0, 127));
}

SetClockOutputCmd::SetClockOutputCmd(TSModul* module, float oldValue, float newValue)
    : ValueSettingCmd(module, oldValue, newValue, "Output Value") {}
void SetClockOutputCmd::Apply(float value) {
    mpTarget->SetRangeMin(value);
}

SetMidiSyncCmd::SetMidiSyncCmd(TSModul* module, int32_t oldValue, int32_t newValue)
    : ValueSettingCmd(module, oldValue, newValue, "SyncRate") {}
void SetMidiSyncCmd::Apply(int32_t value) {
    mpTarget->mSyncClockParam1 = value;
    // Comes after the assignment, so that the memory object finds the new rate in its owner.
    // Without such an object the value is just stored in the module.
    if (mpTarget->mpMem != nullptr) mpTarget->mpMem->CopyOwnerValues();
}

SetSyncDurationCmd::SetSyncDurationCmd(TSModul* module, int32_t oldValue, int32_t newValue)
    : ValueSettingCmd(module, oldValue, newValue, "Sync Duration") {}
void SetSyncDurationCmd::Apply(int32_t value) {
    mpTarget->mSyncClockParam2 = value;
    // The same order as for the sync rate: first the module's field, then the memory object that
    // reads from it.
    if (mpTarget->mpMem != nullptr) mpTarget->mpMem->CopyOwnerValues();
}

// --- Texts ---

SetLabelCmd::SetLabelCmd(TSModul* module, const TStr& oldName, const TStr& newName)
    : ValueSettingCmd(module, oldName, newName, "Label") {}
void SetLabelCmd::Apply(TStr name) {
    mpTarget->Rename(name);
}

SetInfoCmd::SetInfoCmd(TSModul* module, const TStr& oldInfo, const TStr& newInfo)
    : ValueSettingCmd(module, oldInfo, newInfo, "Set Info") {}
// The text is handed on unchanged; an empty one is not treated specially here.
void SetInfoCmd::Apply(TStr info) {
    mpTarget->SetInfo(info);
}
