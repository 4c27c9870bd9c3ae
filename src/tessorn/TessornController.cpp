#include "TessornController.h"

#include "MidiFileTarget.h"
#include "TAudioIO.h"
#include "TEnsemble.h"
#include "TMFPlayer.h"

TAudioIO* TessornController::Audio() const {
    TEnsemble* ensemble = GetAttachedEnsemble();
    return ensemble != nullptr ? dynamic_cast<TAudioIO*>(ensemble->GetEngine()) : nullptr;
}

void TessornController::AddRecentFile(const QX::GP::FileName& file) {
    if (mRecentFiles) mRecentFiles->Add(file);
}

const QX::GP::FileName* TessornController::GetRecentFile(int32_t index) const {
    if (!mRecentFiles || index < 0) return nullptr;
    return mRecentFiles->EntryOfCommand(RecentFileList::kFirstCommand + index);
}

bool TessornController::LoadMidiFile(const QX::GP::FileName& file) {
    TAudioIO* audio = Audio();
    TMFPlayer* player = audio != nullptr ? audio->GetMidiFilePlayer() : nullptr;
    return player != nullptr && player->Load(file) == 1;
}

void TessornController::StartMidiFilePlayback() {
    TAudioIO* audio = Audio();
    EnsembleMidiFileTarget* target = audio != nullptr ? audio->GetMidiFileTarget() : nullptr;
    if (target == nullptr || target->IsPlaybackOn()) return;
    audio->ClockStop();
    audio->SetSongPosition(0, true);
    audio->ClockStart(0, true, true);
    target->SetPlayback(true);
}
