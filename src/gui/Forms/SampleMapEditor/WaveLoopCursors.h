// The pointer shapes of the wave view: the program's platform gives the wave view its system
// cursors (the arrow, the horizontal resize arrows, the hand); the host build gives none.
#pragma once

// Hands the wave view its cursor source (WaveLoopControl::SetCursorSource).
void InstallWaveLoopCursors();
