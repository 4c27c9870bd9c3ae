// The instrument header's three setting commands: the voice count ("Voice Number"), the unison
// voice count ("Unison Voice Number") and the MIDI receive channel ("Receive Channel"). Each keeps
// the instrument, the value before and the new value; Do sets the new one, Undo the old one, both
// through the instrument's own setters, which keep the values in range (voices 1..1024, unison
// 1..voices, channels 1..16). Only the properties window is reloaded after a step. UI thread only.
#pragma once

#include "SettingCommand.h"

#include <cstdint>

class TInstr;

// TInstr::SetVoiceNumbers(value, -1, -1): a lower count also limits the unison counts.
class SetNumVoicesUndoCmd : public ValueSettingCmd<TInstr, int32_t> {
public:
    SetNumVoicesUndoCmd(TInstr* instrument, int32_t oldValue, int32_t newValue);

private:
    void Apply(int32_t value) override;
};

// TInstr::SetVoiceNumbers(-1, value, -1).
class SetNumUnisonUndoCmd : public ValueSettingCmd<TInstr, int32_t> {
public:
    SetNumUnisonUndoCmd(TInstr* instrument, int32_t oldValue, int32_t newValue);

private:
    void Apply(int32_t value) override;
};

// TInstr::SetReceiveChannel with a channel 1..16 (the instrument stores it 0-based).
class SetReceiveChannelCmd : public ValueSettingCmd<TInstr, int32_t> {
public:
    SetReceiveChannelCmd(TInstr* instrument, int32_t oldValue, int32_t newValue);

private:
    void Apply(int32_t value) override;
};
