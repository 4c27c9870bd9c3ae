// Setting the value of a panel control (or of a MIDI module with a value source) as the panel
// views, MIDI learn, snapshots and the properties pages do it: the value is stored in the module's
// value source, passed on through the value source's update, and written to the module's output.
#pragma once

#include <cstdint>

struct TModuleMem;

// Update flags of the value source (TSrcVar::UpdateAfterChange): send on the module's output,
// pass to connected value sources, OSC, host automation, MIDI out.
inline constexpr uint32_t kSourceUpdateAll = 31;

// For the module of the memory with a first value source. Nothing when the value has the current
// position and force is false. The value is stored quantised to the control's positions (a Snap
// Value keeps it as it is), the value source's update runs with the flags, then by type: a Receive
// listens to the Send of its new position, a Switch passes the input of its new position, a Fader,
// Button, List, XY, Multi Picture, Controller or SelPolyAT writes its module value to output slot 0.
void SetModuleSourceValue(TModuleMem* mem, float value, uint32_t flags, bool force);
// The same for the second value source (the Y of an XY, the second value of a Multi Picture), whose
// module value goes to output slot 1. A Multi Picture takes every value, changed or not.
void SetModuleSourceValue2(TModuleMem* mem, float value, uint32_t flags);
