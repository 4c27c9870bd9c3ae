// Audio routines that move a signal between voices or into a module's state, in the polyphonic
// library (a memory of several voices) and the monophonic one (one voice). The voice number is the
// V input of voice 0 truncated toward zero (numbers count from 1); NaN, infinities and values
// outside the 32-bit range give no voice. Values are copied as 32-bit patterns.
//
//   To Voice (450): in 0 V, in 1 the signal. Entry 0 of voice trunc(V) - 1 takes the signal of
//   voice 0, every other voice 0.0 (a V outside 1 .. voices: 0.0 everywhere).
//   From Voice (451): in 0 V, in 1 the signal per voice. Entry 0 of voice 0 takes the signal of
//   voice trunc(V) - 1, or 0.0 for a V outside 1 .. voices; the other voices are not written.
//   Router 1, 2 (163) in audio form: in 0 Ctl. Entry 1 of every voice takes Ctl of that voice,
//   where the module's event routines read it.
// With one voice To Voice and From Voice compute the same: MonoVoiceTransfer passes the signal to
// entry 0 only for a V from 1 to below 2, else 0.0.
#pragma once

#include "RoutineTypes.h"

void PolyToVoice(TModuleMem* mem);
void PolyFromVoice(TModuleMem* mem);
void MonoVoiceTransfer(TModuleMem* mem);
void PolyRouterControl(TModuleMem* mem);
void MonoRouterControl(TModuleMem* mem);
