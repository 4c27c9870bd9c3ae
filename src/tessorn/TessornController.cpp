/*
 * Connects the controller to the engine's MIDI file player, the structure windows and the main
 * window. Each call looks up what it needs and returns quietly if it is absent.
 */
#include "TessornController.h"

#include "MidiFileTarget.h"
#include "ModuleWindows.h"
#include "TAudioIO.h"
#include "TEnsemble.h"
#include "TSModul.h"
#include "WindowBase_UIA.h"

// Also null when the ensemble's engine is of another type, since the cast is checked.
TAudioIO* TessornController::Audio() const {
    TEnsemble* ensemble = GetAttachedEnsemble();
    return ensemble != nullptr ? dynamic_cast<TAudioIO*>(ensemble->GetEngine()) : nullptr;
}

void TessornController::StartMidiFilePlayback() {
    TAudioIO* audio = Audio();
    EnsembleMidiFileTarget* target = audio != nullptr ? audio->GetMidiFileTarget() : nullptr;
    if (target == nullptr || target->IsPlaybackOn()) return;
    // The clock is stopped before the position moves to 0, and the player is switched on last,
    // once the clock runs from the start.
    audio->ClockStop();
    audio->SetSongPosition(0, true);
    audio->ClockStart(0, true, true);
    target->SetPlayback(true);
}

void TessornController::ShowModuleInStructure(TSModul* module) {
    if (module == nullptr) return;
    module->mSelected = 1;
    TSModul::OpenStructure(*module, 0);
}

void TessornController::UpdateMainWindowTitle() {
    if (QX::UIA::WindowBase* window = GetMainWindow()) window->setTitle(MainWindowTitleText().c_str());
}
