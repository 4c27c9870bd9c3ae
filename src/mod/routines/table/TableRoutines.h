// Routines of the table modules: the Audio Table's audio routines (type 208) and the Event Table's
// read and write event inputs (ids 146 "R" and 147 "In").
//
//   Audio Table 208, inputs: 0 read X, 1 read Y, 2 write X, 3 write Y, 4 value to write, 5 write
//   enable (above 0.0 writes). Slot 2: the value read. Per voice, in voice order: the value at the
//   read position (times the table's X and Y scales) is read, then, when enabled, the write value
//   is stored at the write position, bits unchanged, and the table marked modified. Eight routines
//   per form by the clip flag and the interpolation (none, X, Y, X and Y); a table of one row reads
//   along X only with X interpolation, otherwise without.
//
//   Both table modules, "XO", "XR", "YO" and "YR" (ids 149 to 152): the offset and range of the
//   columns and of the rows that the module's panel view shows, given in the table's axis units.
//   They change the view parameters only (the panel views are told through the ensemble's timer):
//   the axis leaves auto fit and takes the value limited to its bounds; a row range not above 0
//   puts the rows into auto fit. Nothing without a table or view parameters; the voice is ignored.
//
//   Event Table 421: "R" reads the element at (RX, RY) (input slots 0 and 1), forwards it on "Out"
//   (list 2) and then stores it in slot 2; "In" stores its value, limited to the table's value
//   range, at (WX, WY) (input slots 2 and 3). Both do nothing without a module or table, or while
//   the table is busy.
//
// Positions follow the rules of TableIndex.h in every form: a read and a write at the same position
// meet the same element, and no position (NaN, infinities, beyond the 32-bit range) reaches
// outside the table.
#pragma once

#include "ModuleRoutineTable.h"
#include "RoutineTypes.h"

#include <cstdint>
#include <span>

class TSModul;

// The row of the Audio Table (208): both forms picked by the module's table and settings.
std::span<const TypeRoutines> TableTypeRows();
// The rows of ids 146, 147 and 149 to 152.
std::span<const EventRoutines> TableEventRows();

// The Audio Table's routine: none without a table or with a size below 1; the empty routine while
// the table is busy or the module's table is being changed; otherwise one of the eight.
// (TablePicks.cpp)
AudioRoutine PickPolyTableRoutine(const TSModul& module);
AudioRoutine PickMonoTableRoutine(const TSModul& module);
// One of the eight routines of a form: by interpolation (TableIndex.h; another value reads
// without), clip flag and one-row table (X interpolation or none).
AudioRoutine TableRoutineOf(int mode, bool oneRow, bool clip, bool poly);

void TableReadEvent(TModuleMem* mem, std::int32_t voice, float value);
void TableWriteEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoTableReadEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoTableWriteEvent(TModuleMem* mem, std::int32_t voice, float value);
void TableViewOffsetXEvent(TModuleMem* mem, std::int32_t voice, float value);
void TableViewOffsetYEvent(TModuleMem* mem, std::int32_t voice, float value);
void TableViewRangeYEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoTableViewXOffsetEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoTableViewXRangeEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoTableViewYOffsetEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoTableViewYRangeEvent(TModuleMem* mem, std::int32_t voice, float value);
