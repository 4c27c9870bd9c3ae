// The controller between the bridge's device side and the program: audio channels routed to the
// device, the MIDI ports switched on and their names, the ensemble's MIDI output list, the
// instrument's channels, the tempo steps and the tool-window switches.
#include "TTessorn.h"

#include "AudioProcessingLink.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TSModul.h"

#include <algorithm>

namespace {

// The controller handles at most this many MIDI ports per direction; higher ones are ignored.
constexpr int32_t kMaxMidiPorts = 32;
constexpr int32_t kMaxInstrumentChannels = 32;
constexpr float kMaxTempo = 500.0f;

// A device that reports 40 ports is handled as having 32, one that reports 4 as having 4. The
// device comes by reference, so callers test for null first.
int32_t HandledMidiPorts(const IDeviceSide& device, int direction) {
    return std::min(device.MidiPortCount(direction), kMaxMidiPorts);
}

// Direction 0 is input and 1 is output throughout this code. A route counts only while its target
// exists: channel 2 routed to device channel 6 answers false on a device with 4 channels, even
// though the route itself is set.
bool IsChannelRouted(const IDeviceSide* device, int direction, int32_t channel) {
    if (device == nullptr || channel < 0 || channel >= kMaxInstrumentChannels) return false;
    const int32_t routed = device->RoutedDeviceChannel(direction, channel);
    return routed != -1 && routed < device->AudioPortCount(direction);
}

// The null test has to stay ahead of HandledMidiPorts, which dereferences the device. A missing
// device, a port out of range and a port switched off all give the same "invalid" text.
std::string EnabledPortName(const IDeviceSide* device, int direction, int32_t port) {
    if (device != nullptr && port >= 0 && port < HandledMidiPorts(*device, direction) &&
        device->IsMidiPortEnabled(direction, port))
        return device->MidiPortName(direction, port);
    return "invalid";
}

} // namespace

void TTessorn::CallBridgeDevice(int32_t direction, int32_t channel, int32_t free) {
    // The last argument works the other way round from SetChannelActive: 0 makes the channel
    // active, anything else makes it inactive.
    if (mDevice != nullptr) mDevice->SetChannelActive(direction, channel, free == 0);
}

void TTessorn::OnAudioMidiSettings() {
    // The refreshes below run without a device too; the ensemble then gets an empty list of output
    // ports.
    if (mDevice != nullptr) mDevice->ShowSetupDialog();
    RefreshAudioTerminals();
    UpdateMidiOutPorts();
    RefreshProperties(mSelectedObject);
}

void TTessorn::RefreshAudioTerminals() {
    IAudioProcessing* engine = mpAttachedEnsemble != nullptr ? mpAttachedEnsemble->GetEngine() : nullptr;
    if (engine != nullptr) engine->RefreshAudioTerminals();
}

bool TTessorn::IsAudioChannelEnabled(int32_t channel) const {
    return IsChannelRouted(mDevice, 0, channel);
}

bool TTessorn::IsAudioOutputChannelEnabled(int32_t channel) const {
    return IsChannelRouted(mDevice, 1, channel);
}

void TTessorn::GetInputChannelNames(std::map<std::string, int32_t>& inputs,
                                    std::map<std::string, int32_t>& outputs) const {
    // The maps are never cleared here, so without a device they come back just as the caller
    // passed them.
    if (mDevice == nullptr) return;
    for (int direction : {0, 1}) {
        std::map<std::string, int32_t>& names = direction == 0 ? inputs : outputs;
        for (int32_t port = 0; port < HandledMidiPorts(*mDevice, direction); ++port) {
            // emplace keeps an entry that is already there: if ports 1 and 3 have the same name,
            // the map holds port 1.
            if (mDevice->IsMidiPortEnabled(direction, port))
                names.emplace(mDevice->MidiPortName(direction, port), port);
        }
    }
}

std::string TTessorn::GetMidiInputPortName(int32_t port) const {
    return EnabledPortName(mDevice, 0, port);
}

std::string TTessorn::GetMidiOutputPortName(int32_t port) const {
    return EnabledPortName(mDevice, 1, port);
}

void TTessorn::UpdateMidiOutPorts() {
    if (mpAttachedEnsemble == nullptr) return;
    std::vector<int32_t> ports;
    if (mDevice != nullptr) {
        for (int32_t port = 0; port < HandledMidiPorts(*mDevice, 1); ++port) {
            if (mDevice->IsMidiPortEnabled(1, port)) ports.push_back(port);
        }
    }
    mpAttachedEnsemble->SetOutputPorts(ports);
}

void TTessorn::SetTempoChecked(float tempo) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well. 0
    // is refused and 500 is accepted.
    if (!(tempo > 0.0f && tempo <= kMaxTempo) || mpAttachedEnsemble == nullptr) return;
    IAudioProcessing* engine = mpAttachedEnsemble->GetEngine();
    if (engine == nullptr) return;
    engine->SetTempo(tempo);
    UpdateToolbox();
    TSModul* top = mpAttachedEnsemble->mpTopModule;
    if (top != nullptr && top->mpInstr != nullptr) top->mpInstr->CaptureCurrentValues();
}

void TTessorn::TempoUp() {
    // A step out of range is dropped rather than clamped: from 499.5 the new tempo would be 500.5,
    // so the tempo stays at 499.5.
    if (mpAttachedEnsemble != nullptr && mpAttachedEnsemble->GetEngine() != nullptr)
        SetTempoChecked(mpAttachedEnsemble->GetEngine()->GetTempo() + 1.0f);
}

void TTessorn::TempoDown() {
    // At a tempo of 1 the step would give 0, which SetTempoChecked refuses, so the tempo stays at
    // 1.
    if (mpAttachedEnsemble != nullptr && mpAttachedEnsemble->GetEngine() != nullptr)
        SetTempoChecked(mpAttachedEnsemble->GetEngine()->GetTempo() - 1.0f);
}

bool TTessorn::IsPlayerWindowOpen() const {
    return IsOpen(mPlayerbox);
}

bool TTessorn::IsRecorderWindowOpen() const {
    return IsOpen(mRecorderbox);
}

namespace {

void ShowIfAny(IToolWindow* window, bool show) {
    if (window != nullptr) window->Show(show);
}

} // namespace

void TTessorn::TogglePlayer() {
    ShowIfAny(mPlayerbox, !IsPlayerWindowOpen());
}

void TTessorn::ToggleRecorder() {
    ShowIfAny(mRecorderbox, !IsRecorderWindowOpen());
}

void TTessorn::ShowBrowser() {
    if (mBrowser != nullptr) mBrowser->ShowWindow();
}

void TTessorn::HideBrowserWindow() {
    ShowIfAny(mBrowser, false);
}

void TTessorn::ShowSnapshotWindow() {
    if (mSnapshots != nullptr) mSnapshots->ShowWindow(0);
}

void TTessorn::HideSnapshotWindow() {
    ShowIfAny(mSnapshots, false);
}

void TTessorn::HideOscWindow() {
    if (IsOpen(mOscWindow)) mOscWindow->Show(false);
}

void TTessorn::OnShowMapEditor() {
    // Acts as a toggle: an open editor is hidden whatever it shows, a closed one opens for the
    // selected object.
    if (IsOpen(mMapEditor))
        mMapEditor->Show(false);
    else
        ShowMapEditorFor(mSelectedObject);
}

void TTessorn::ShowMapEditorFor(TSModul* module) {
    if (mMapEditor == nullptr) return;
    // The editor still opens for a module that is not a sampler, but with no module set in it.
    if (module != nullptr && !module->IsSampler()) module = nullptr;
    mMapEditor->Show(true);
    mMapEditor->SetModule(module);
}
