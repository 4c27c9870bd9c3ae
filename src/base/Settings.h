// The program's settings by name, in the application's branch of the platform library's settings
// store. Settings never fail: a missing or unreadable value gives the caller's default, a refused
// write is ignored; without a store every read gives the default and writes do nothing.
#pragma once

#include "TArea.h"
#include "TStr.h"

// The user's value, else the machine-wide value, else the default.
TStr GetSettingString(const TStr& name, const TStr& defaultValue);
int GetSettingInt(const TStr& name, int defaultValue);
// A point stored as the text "x y" (each decimal, 0x hexadecimal or 0 octal); the default when the
// text is missing, empty or does not hold two integers.
TPoint GetSettingPoint(const TStr& name, TPoint defaultValue);

// Writes go to the user's branch.
void SetSettingString(const TStr& name, const TStr& value);
void SetSettingInt(const TStr& name, int value);
// Stored as the text "%i %i" (x, then y).
void SetSettingPoint(const TStr& name, TPoint value);
// Removes the user's value (nothing when there is none).
void DeleteSetting(const TStr& name);

// Reads "x y" as GetSettingPoint does: two integers, each as "%i" reads it, separated by optional
// white space. Answers false (point unchanged) unless both are read and fit in 32 bits.
bool ParseSettingPoint(const char* text, TPoint* point);
