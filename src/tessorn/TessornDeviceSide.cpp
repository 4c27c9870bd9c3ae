/*
 * Answers port, routing and MIDI questions from the bridge's device interface, fetched again in
 * each query, so a change of device shows at the next call. A device index of -1 means none: port
 * counts are then 0, port names empty and MIDI ports off. The dialog seam is one function shared
 * by every instance, not a member.
 */
#include "TessornDeviceSide.h"

#include "ImpKSA.h"
#include "InterfaceKSA.h"

#include <utility>

namespace {

TessornDeviceSide::SetupDialogSeam& Seam() {
    static TessornDeviceSide::SetupDialogSeam seam;
    return seam;
}

// The routing and MIDI port tables are indexed directly, so an index has to pass here before the
// lookup.
bool InRange(int32_t index) {
    return index >= 0 && index < QX::AB::kMaxChannels;
}

} // namespace

TessornDeviceSide::SetupDialogSeam TessornDeviceSide::SetSetupDialogSeam(SetupDialogSeam seam) {
    return std::exchange(Seam(), std::move(seam));
}

bool TessornDeviceSide::LoadDeviceSettings() {
    return mBridge.loadDeviceSettings();
}

void TessornDeviceSide::ShowSetupDialog() {
    if (Seam())
        Seam()();
    else
        mBridge.showSetupDialog(mpParent, true, "Audio Setup");
}

int32_t TessornDeviceSide::AudioPortCount(int direction) const {
    const QX::AB::InterfaceKSA& ksa = *mBridge.getInterfaceKSA();
    return ksa.audioDevice() == -1 ? 0 : ksa.countPorts(ksa.audioDevice(), direction);
}

int32_t TessornDeviceSide::RoutedDeviceChannel(int direction, int32_t channel) const {
    return InRange(channel) ? mBridge.getInterfaceKSA()->routing(direction)[channel] : -1;
}

int32_t TessornDeviceSide::MidiPortCount(int direction) const {
    const QX::AB::InterfaceKSA& ksa = *mBridge.getInterfaceKSA();
    return ksa.midiDevice() == -1 ? 0 : ksa.countPorts(ksa.midiDevice(), direction);
}

std::string TessornDeviceSide::MidiPortName(int direction, int32_t port) const {
    const QX::AB::InterfaceKSA& ksa = *mBridge.getInterfaceKSA();
    return ksa.midiDevice() == -1 ? std::string() : ksa.getPortName(ksa.midiDevice(), port, direction);
}

bool TessornDeviceSide::IsMidiPortEnabled(int direction, int32_t port) const {
    const QX::AB::InterfaceKSA& ksa = *mBridge.getInterfaceKSA();
    return ksa.midiDevice() != -1 && InRange(port) && ksa.midiPorts(direction)[port] != 0;
}

void TessornDeviceSide::SetChannelActive(int direction, int32_t channel, bool active) {
    QX::AB::InterfaceKSA& ksa = *mBridge.getInterfaceKSA();
    // The interface stores the opposite sense, disabled, hence the negation. With no audio device
    // the request is dropped, not kept for later.
    if (ksa.audioDevice() != -1) ksa.setChannelDisabled(direction, channel, !active);
}
