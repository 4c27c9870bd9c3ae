/*
 * Does nothing here, so the wave view gets no cursor source.
 */
#include "WaveLoopCursors.h"

void InstallWaveLoopCursors() {}
