/*
 * Passes a song's messages and tempos straight on to the ensemble; a tempo is dropped while no
 * engine is attached.
 */
#include "MidiFileTarget.h"

#include "AudioProcessingLink.h"
#include "TEnsemble.h"

void EnsembleMidiFileTarget::SendMidiEvent(int32_t kind, int32_t channel, int32_t data1, int32_t data2) {
    mEnsemble.DispatchMidiEvent(0, kind, channel, data1, data2);
}

void EnsembleMidiFileTarget::SetTempo(float bpm) {
    if (IAudioProcessing* engine = mEnsemble.GetEngine()) engine->SetTempo(bpm);
}
