/*
 * Passes voice counts and the receive channel to the instrument's setters, for a new value and an
 * old one alike. A null instrument makes a step do nothing.
 */
#include "InstrVoiceCommands.h"

#include "TInstr.h"

SetNumVoicesUndoCmd::SetNumVoicesUndoCmd(TInstr* instrument, int32_t oldValue, int32_t newValue)
    : ValueSettingCmd(instrument, oldValue, newValue, "Voice Number") {}

void SetNumVoicesUndoCmd::Apply(int32_t value) {
    // A negative count would mean "keep" to the instrument: the least count is 0 (which gives 1).
    if (mpTarget != nullptr) mpTarget->SetVoiceNumbers(value < 0 ? 0 : value, -1, -1);
}

SetNumUnisonUndoCmd::SetNumUnisonUndoCmd(TInstr* instrument, int32_t oldValue, int32_t newValue)
    : ValueSettingCmd(instrument, oldValue, newValue, "Unison Voice Number") {}

void SetNumUnisonUndoCmd::Apply(int32_t value) {
    // The -1 arguments leave the other counts alone, so a negative unison value is raised to 0
    // first: -3 is passed as 0.
    if (mpTarget != nullptr) mpTarget->SetVoiceNumbers(-1, value < 0 ? 0 : value, -1);
}

SetReceiveChannelCmd::SetReceiveChannelCmd(TInstr* instrument, int32_t oldValue, int32_t newValue)
    : ValueSettingCmd(instrument, oldValue, newValue, "Receive Channel") {}

void SetReceiveChannelCmd::Apply(int32_t value) {
    // Passed on unchanged, counted from 1; range and offset are the setter's work.
    if (mpTarget != nullptr) mpTarget->SetReceiveChannel(value);
}
