// The audio routines of the XY control (25) with object types 8, 9 and 10: every frame, each
// voice's inputs X and Y (and the colour of input 2) go to the point operations of the control's
// panel-A and panel-B records (XYViewData), which queue them for the views that show them.
#pragma once

#include "ModuleTypeId.h"
#include "RoutineTypes.h"

#include <cstdint>
#include <span>

class TSModul;
struct TypeRoutines;

// The colour input: the value converted toward zero to an integer, its low 32 bits as 0xAARRGGBB;
// a value that no 64-bit integer holds (or no number) gives 0.
std::uint32_t XYColourOf(float value);

// The XY row of the routine table: by object type and wired inputs (8: X or Y wired, 9: one of
// inputs 0 to 2, 10: one of inputs 0 to 3), else none.
std::span<const TypeRoutines> XYPlotTypeRows();

// The plot routine of an object type (8, 9, 10); null for another type.
AudioRoutine XYPlotRoutine(int objectType, bool poly);
// The inputs of which one must be wired for the object type to plot (8: 2, 9: 3, 10: 4); 0 for
// another type.
int XYPlotInputs(int objectType);
// The routine of the module's object type when one of its inputs is wired (ControlPicks.cpp).
AudioRoutine PickMonoXY(const TSModul& module);
AudioRoutine PickPolyXY(const TSModul& module);
