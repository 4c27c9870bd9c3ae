// The main controller's OSC work: the network side it gives the ensemble's port manager, the
// audio-running flag that follows the run switch, the sync switches, the OSC window's roles and
// command, and the user-interface timer's share of OSC, which takes over what the audio thread
// only queued (peers that answered, addresses not yet known, notices for the user).

#include "TTessorn.h"

#include "TEnsCom.h"
#include "TEnsemble.h"
#include "TOSCPortManager.h"

namespace {

TOSCPortManager* PortsOf(const TEnsemble* ensemble) {
    return ensemble != nullptr ? ensemble->GetOSCPortManager() : nullptr;
}

} // namespace

void TTessorn::SetOscNetworkMaker(OscNetworkMaker maker) {
    mOscNetworkMaker = maker;
    AttachOscNetwork();
}

bool TTessorn::AttachOscNetwork() {
    TOSCPortManager* ports = PortsOf(mpAttachedEnsemble);
    if (ports == nullptr) return false;
    if (ports->GetNetwork() == nullptr && mOscNetworkMaker != nullptr) {
        ports->AttachNetwork(mOscNetworkMaker(*ports));
        ports->SetAudioRunning(IsAudioRunning());
    }
    return ports->GetNetwork() != nullptr;
}

void TTessorn::SetOscAudioRunning(bool running) {
    if (TOSCPortManager* ports = PortsOf(mpAttachedEnsemble)) ports->SetAudioRunning(running);
}

int32_t TTessorn::ServiceOsc() {
    TEnsemble* ensemble = mpAttachedEnsemble;
    TOSCPortManager* ports = PortsOf(ensemble);
    if (ports == nullptr) return 0;
    // A suspension from inside a block (the overload rule) stops OSC as well.
    if (mAudioBridge != nullptr) ports->SetAudioRunning(IsAudioRunning());
    int32_t entered = ports->ApplyPeerUpdates();
    if (TEnsCom* com = ensemble->GetEnsCom()) {
        const int32_t made = com->ProcessQueuedAddresses();
        if (made > 0) RefreshProperties(nullptr);
        entered += made;
    }
    if (IOscNetwork* network = ports->GetNetwork()) network->ShowPendingNotices();
    return entered;
}

void TTessorn::SetOscRealtimeMaster(bool on) {
    SetOscNetSyncState(3, on);
}

void TTessorn::SetOscTimeMaster(bool on) {
    SetOscNetSyncState(1, on);
}

void TTessorn::SetOscTimeSlave(bool on) {
    SetOscNetSyncState(2, on);
}

void TTessorn::SetOscRealtimeSlave(bool on) {
    SetOscNetSyncState(4, on);
}

void TTessorn::ShowOscWindow() {
    if (mOscWindow == nullptr) return;
    mOscWindow->Close();
    mOscWindow->Show(true);
}
