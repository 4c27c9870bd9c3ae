// The host parameters and programs of the main controller: what the instrument interface of the
// audio bridge asks of the controller, answered from the controller's ensemble (parameters by
// ensemble-wide index, TEnsemble's automation list) and its target instrument (programs are its
// snapshots).
#pragma once

#include <cstdint>
#include <string>

class TTessorn;

namespace TessornAutomation {

// The current snapshot slot of the target instrument; -1 without one.
int32_t GetProgram(const TTessorn& tessorn);
// Recalls the snapshot of the target instrument unless it is the current one.
void SetProgram(TTessorn& tessorn, int32_t index);
// The normalised value of the parameter; 0.0 for an index no instrument owns.
float GetParameter(const TTessorn& tessorn, int32_t index);
void SetParameter(TTessorn& tessorn, int32_t index, float value);
// In naming mode 1 the control's name; otherwise "P0001"... after index + 1 (with a count below
// 5, its last count characters). Writes at most count characters and the terminator.
void GetParameterName(const TTessorn& tessorn, int32_t index, char* buffer, int32_t count);
// The control's output value for its current value, formatted with "%G"; "0.0" without one.
void GetParameterDisplay(const TTessorn& tessorn, int32_t index, std::string& text);
// The same for a normalised value.
void GetParameterDisplayFor(const TTessorn& tessorn, int32_t index, float value, std::string& text);
// Reads a number from the start of the text (blanks skipped) as an output value and gives its
// normalised value; false, with the value untouched, when no number can be read or no control
// has the index.
bool ParseParameterDisplay(const TTessorn& tessorn, int32_t index, const char* text, float& value);
// The host's index is the ensemble-wide index, on no channel (-1).
void MapParameterIndex(const TTessorn& tessorn, int32_t index, int32_t& mappedIndex, int32_t& channel);

} // namespace TessornAutomation
