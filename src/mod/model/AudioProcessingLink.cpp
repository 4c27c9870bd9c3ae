/*
 * Keeps a map from ensembles to their attached audio controllers and answers the module model's
 * questions through it. The query functions look the controller up, then forward the call or give
 * a fixed fallback. Ensemble pointers serve just as keys: they are not dereferenced, and neither
 * side is owned.
 */
#include "AudioProcessingLink.h"

#include "TSModul.h"

#include <map>

namespace {

// Attachments are made and dropped on the UI thread while audio is stopped (when a controller is
// created or destroyed); lookups happen on both threads, so they take no lock.
std::map<const TEnsemble*, IAudioProcessing*>& Links() {
    static std::map<const TEnsemble*, IAudioProcessing*> links;
    return links;
}

} // namespace

// The controller is looked up once, here, so the destructor releases the same controller that was
// held even if the link changes meanwhile.
TBlockHold::TBlockHold(const TEnsemble* ensemble) : TBlockHold(GetAudioProcessing(ensemble)) {}

IAudioProcessing* GetAudioProcessing(const TEnsemble* ensemble) {
    if (ensemble == nullptr) return nullptr;
    // Uses find, since operator[] would insert a null entry for an unknown ensemble and so change
    // the map under lookups on the other thread.
    const auto found = Links().find(ensemble);
    return found != Links().end() ? found->second : nullptr;
}

void SetAudioProcessing(const TEnsemble* ensemble, IAudioProcessing* controller) {
    if (ensemble == nullptr) return;
    if (controller != nullptr)
        Links()[ensemble] = controller;
    else
        Links().erase(ensemble);
}

IDelayBuffer* CreateDelayBuffer(TSModul& module, int32_t voices, int32_t size, bool sizeInMs) {
    IAudioProcessing* controller = GetAudioProcessing(module.mpEnsemble);
    return controller != nullptr ? controller->CreateDelayBuffer(module, voices, size, sizeInMs) : nullptr;
}

int32_t VoiceGroupWidth(const TEnsemble* ensemble) {
    const IAudioProcessing* controller = GetAudioProcessing(ensemble);
    return controller != nullptr ? controller->GetVoiceGroupWidth() : 4;
}

bool IsAudioRunning(const TEnsemble* ensemble) {
    const IAudioProcessing* controller = GetAudioProcessing(ensemble);
    return controller != nullptr && controller->IsAudioRunning();
}

bool IsDeviceChannelEnabled(const TEnsemble* ensemble, int direction, int channel) {
    const IAudioProcessing* controller = GetAudioProcessing(ensemble);
    return controller == nullptr || controller->IsDeviceChannelEnabled(direction, channel);
}
