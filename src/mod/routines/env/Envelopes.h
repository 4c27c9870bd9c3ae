// The audio routines of the envelopes (module types 262 to 279), monophonic and polyphonic around
// one per-voice step:
//   - trigger envelopes H, HR, D, AD (262, 263, 264, 269) watch their Trig input for a rising edge
//     and scale their curve by A;
//   - gated stage envelopes DR, DSR, DBDR, DBDSR, AR, ADR, ADSR, ADBDR, ADBDSR, AHDSR, AHDBDR
//     (265 to 268, 270 to 276) run the stage that their gate's event routine set;
//   - ramp envelopes 4-Ramp, 5-Ramp, 6-Ramp (277 to 279) run from target to target and send the new
//     stage number on their St output at each target.
// Times and levels come from the event routines of the time and level inputs (EnvelopeEvents.h).
#pragma once

#include "EnvelopeState.h"
#include "ModuleRoutineTable.h"

#include <span>

// The rows of the envelope types 262 to 279, ascending.
std::span<const TypeRoutines> EnvelopeTypeRows();
