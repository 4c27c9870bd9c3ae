// The event routines that hand a value to something outside the module's own values: settings of
// the module's instrument or of the ensemble's top-level instrument, the OSC Send terminal, the
// base values of a Multi Picture and the value of a panel control. None forwards an event; the
// voice argument is never read. Values become integers truncated towards zero (saturating; NaN 0).
//
//   Midi Channel "OCh" (246), "ICh" (245): the instrument's send and receive channel (1 .. 16).
//   Note Range "Lwr" (163), "Upr" (162), Tuning "Shft" (161): the instrument's info values 1, 2, 3
//     (lowest note, highest note, note shift). Tuning "Spr" (160), "Tun" (159): unison spread, tune.
//   Master "Lvl" (334), "Tun" (118): master level (dB) and tune of the ensemble's top-level
//     instrument, whichever instrument holds the module.
//   OSC Send "In" (364): word 0 = the value; the values of all inputs (at most 10) go out as one
//     OSC message to the module's OSC targets, from a buffer of the call.
//   Multi Picture "BX" (376), "BY" (377): the X (Y) value source's value = the value over its range,
//     above 1 as 1, below 0 or NaN as 0; nothing is sent.
//   Control value (240): the value source takes the value on its step grid (a Snap Value takes it
//     as it is); the panel views are updated by the ensemble's timer.
//   Instrument settings 1, 2, 3 (158, 167, 166): the info values 1, 2, 3; the ensemble is marked
//     modified.
#pragma once

#include "ModuleRoutineTable.h"
#include "RoutineTypes.h"

#include <cstdint>
#include <span>

struct TModuleMem;

// The event rows of these routines, ascending.
std::span<const EventRoutines> ValueEventRows();

void MonoSendChannelEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoReceiveChannelEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoNoteRangeLowEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoNoteRangeHighEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoNoteShiftEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoUnisonSpreadEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoTuneEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoMasterLevelEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoMasterTuneEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoOscSendEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoPictureBaseXEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoPictureBaseYEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoControlValueEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoInstrSetting1Event(TModuleMem* mem, std::int32_t voice, float value);
void MonoInstrSetting2Event(TModuleMem* mem, std::int32_t voice, float value);
void MonoInstrSetting3Event(TModuleMem* mem, std::int32_t voice, float value);
