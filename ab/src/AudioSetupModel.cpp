/*
 * Holds the choices of the audio setup dialog between the form and the bridge's audio interface.
 * begin loads the current state into the model, the editing methods change it, and changed has the
 * view redraw from it. Routing and MIDI edits stay in the model until ok applies them, while
 * device, sample rate, capture device and latency choices reach the interface at once. cancel
 * therefore deselects the device and loads the saved settings again.
 */
#include "AudioSetupModel.h"

#include "ImpKSA.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace QX::AB {

const char* driverTypeName(std::int32_t type) {
    switch (type) {
    case 1:
        return "ASIO";
    case 2:
        return "MultiMedia";
    case 3:
        return "DirectSound";
    case 4:
        return "SoundManager";
    case 5:
        return "CoreAudio";
    case 9:
        return "Alsa";
    case 10:
        return "aRts";
    case 11:
        return "OSS";
    case 12:
        return "Jack";
    default:
        return "hu?";
    }
}

namespace {
// The sample rate the dialog showed when it last closed: one value for the whole process, shown
// again by the next dialog until a device tells its own.
double gLastShownRate = 44100.0;
} // namespace

AudioSetupModel::AudioSetupModel(ImpKSA& bridge, ISetupView* view)
    : mBridge(bridge), mInterface(*bridge.getInterfaceKSA()), mpView(view), mShownRate(gLastShownRate) {
    // -1 marks a row with no device channel.
    std::fill(std::begin(mOutputs), std::end(mOutputs), -1);
    std::fill(std::begin(mInputs), std::end(mInputs), -1);
}

AudioSetupModel::~AudioSetupModel() {
    // Runs after ok and cancel alike, so the rate is remembered however the dialog ended.
    gLastShownRate = mShownRate;
}

void AudioSetupModel::changed() {
    // A model without a view is allowed and simply refreshes nothing.
    if (mpView) mpView->refresh(*this);
}

void AudioSetupModel::begin() {
    mSelected = mInterface.audioDevice();
    mMidiDevice = mInterface.midiDevice();
    std::copy_n(mInterface.midiPorts(0), kMaxChannels, mMidiIn);
    std::copy_n(mInterface.midiPorts(1), kMaxChannels, mMidiOut);
    if (mSelected != -1) {
        std::copy_n(mInterface.routing(1), kMaxChannels, mOutputs);
        std::copy_n(mInterface.routing(0), kMaxChannels, mInputs);
        mShownRate = mInterface.getDeviceSampleRate(mSelected);
        mShownOutLatency = mInterface.getLatencySetting();
        mShownInLatency = mInterface.getInputLatency(mSelected);
    } else {
        // With no device in use the default one is selected right away, with default routing. The
        // shown rate then stays the one remembered from the last dialog.
        const std::int32_t fallback = mInterface.getDefaultDevice();
        if (fallback >= 0) selectDevice(fallback);
    }
    fillFields();
    updateControls(false);
    changed();
}

void AudioSetupModel::ok() {
    // The device is deselected while the MIDI ports are applied, then selected again, routed and
    // only then started. The settings are saved last, so they follow all of these steps.
    if (mSelected != -1) mInterface.selectDevice(mSelected, false);
    if (mMidiDevice != -1) {
        mInterface.applyMidiPorts(mMidiDevice, mMidiIn, kMaxChannels, 0);
        mInterface.applyMidiPorts(mMidiDevice, mMidiOut, kMaxChannels, 1);
    }
    if (mSelected == -1) return;
    mInterface.selectDevice(mSelected, true);
    mInterface.applyRouting(mSelected, mOutputs, kMaxChannels, 1);
    mInterface.applyRouting(mSelected, mInputs, kMaxChannels, 0);
    mInterface.startDevice(mSelected, true);
    mInterface.saveSettings();
}

void AudioSetupModel::cancel() {
    // Deselecting comes first, so the saved settings are loaded with the dialog's device already
    // let go.
    if (mSelected != -1) mInterface.selectDevice(mSelected, false);
    mInterface.loadSettings();
}

void AudioSetupModel::defaultRouting() {
    const std::int32_t outs = mInterface.countPorts(mSelected, 1);
    const std::int32_t ins = mInterface.countPorts(mSelected, 0);
    const std::int32_t instrumentOuts = mBridge.numOutputs();
    const std::int32_t instrumentIns = mBridge.numInputs();
    // Row i gets channel i as long as both the device and the instrument have it. With 2 device
    // outputs and 8 instrument outputs the rows become 0, 1, -1, -1 and so on.
    for (int i = 0; i < kMaxChannels; ++i) {
        mOutputs[i] = i < outs && i < instrumentOuts ? i : -1;
        mInputs[i] = i < ins && i < instrumentIns ? i : -1;
    }
}

void AudioSetupModel::selectDevice(std::int32_t id) {
    // The old device is stopped and released before the new one is selected, so the two are not
    // held together.
    if (mSelected != -1) {
        mInterface.startDevice(mSelected, false);
        mInterface.selectDevice(mSelected, false);
    }
    mSelected = id;
    if (!mInterface.selectDevice(id, true)) return;
    defaultRouting();
}

void AudioSetupModel::chooseDevice(std::int32_t id) {
    // Selecting the same device again would stop it and reset its routing to the default, so only
    // the fields are refreshed.
    if (id != mSelected) selectDevice(id);
    fillFields();
    updateControls(false);
    changed();
}

void AudioSetupModel::fillFields() {
    if (mSelected == -1) return;
    mDriverType = mInterface.getDriverType(mSelected);
    mShownOutLatency = mInterface.getLatencySetting();
    // Called for what it writes to mCaptureListRead; the list itself is not used here.
    const auto list = mInterface.getInputDeviceList(mSelected, &mCaptureListRead);
    (void)list;
    KSA::KSAInDeviceEntry entry{};
    // Without an active input device the capture name and the input latency keep their earlier
    // values.
    if (mInterface.getActiveInputDevice(mSelected, &entry)) {
        mCaptureName = entry.name;
        mShownInLatency = mInterface.getInputLatency(mSelected);
    }
}

void AudioSetupModel::updateControls(bool apply) {
    if (mSelected == -1) return;
    // Only the latency slider passes true. The other callers just refresh what is shown and do not
    // write a latency to the device.
    if (apply) {
        mInterface.setLatency(mSelected, mShownOutLatency);
        mInterface.setInputLatency(mSelected, mShownInLatency);
    }
    bool settable = false;
    mLatencySettable = mInterface.isLatencySettable(mSelected, &settable) && settable;
    if (!mLatencySettable) return;
    // Starting bounds of 0 to 400, which the range queries below may replace.
    mOutRange[0] = mInRange[0] = 0;
    mOutRange[1] = mInRange[1] = 400;
    // A shown latency outside the device's range takes the nearest end of it, which the slider
    // shows and the device gets.
    auto fit = [this, apply](std::int32_t* range, std::int32_t& shown, bool ok, bool output) {
        if (!ok) return;
        if (shown >= range[0] && shown <= range[1]) return;
        // With a range of 10 to 200, a shown 400 becomes 200. When applying, that value is sent
        // again, because the device was given 400 above.
        shown = std::clamp(shown, range[0], range[1]);
        if (!apply) return;
        if (output)
            mInterface.setLatency(mSelected, shown);
        else
            mInterface.setInputLatency(mSelected, shown);
    };
    // The range query runs while the arguments are evaluated. fit takes the range by pointer, so
    // it already sees the new bounds.
    fit(mOutRange, mShownOutLatency, mInterface.getLatencyRange(mSelected, &mOutRange[0], &mOutRange[1]),
        true);
    fit(mInRange, mShownInLatency, mInterface.getInputLatencyRange(mSelected, &mInRange[0], &mInRange[1]),
        false);
}

void AudioSetupModel::chooseDriverType(std::int32_t type) {
    if (type == mDriverType || !mBridge.isDriverTypeEnabled(type)) return;
    mDriverType = type;
    for (std::int32_t id : mInterface.audioDevices())
        if (mInterface.getDriverType(id) == type) selectDevice(id);
    fillFields();
    updateControls(false);
    changed();
}

void AudioSetupModel::chooseSampleRate(std::int32_t rate) {
    if (mSelected == -1 || rate <= 0) return;
    mShownRate = rate;
    mInterface.setSampleRate(mSelected, rate);
    changed();
}

void AudioSetupModel::chooseCaptureDevice(const KSA::KSAInDeviceEntry& entry) {
    if (mSelected == -1) return;
    mInterface.setInputDevice(mSelected, entry);
    // The device is deselected and selected again after its input changed. This goes straight to
    // the interface, since the model's selectDevice would replace the routing with the default.
    mInterface.selectDevice(mSelected, false);
    mInterface.selectDevice(mSelected, true);
    fillFields();
    updateControls(false);
    changed();
}

void AudioSetupModel::setLatencySlider(int direction, double value) {
    // NaN and infinities become 0. Clamping comes before the cast because converting a double
    // outside the integer's range is undefined.
    const std::int32_t ms =
        std::isfinite(value) ? static_cast<std::int32_t>(std::clamp(value, 0.0, 100000.0)) : 0;
    (direction == 1 ? mShownOutLatency : mShownInLatency) = ms;
    updateControls(true);
    changed();
}

void AudioSetupModel::openControlPanel() {
    if (mSelected == -1) return;
    mInterface.openControlPanel(mSelected);
    // The panel may have changed the device's latency settings, so the ranges are asked for again.
    updateControls(false);
    changed();
}

std::vector<std::int32_t> AudioSetupModel::devicesOfSelectedType() const {
    std::vector<std::int32_t> ids;
    for (std::int32_t id : mInterface.audioDevices())
        if (mInterface.getDriverType(id) == mDriverType) ids.push_back(id);
    return ids;
}

std::vector<std::int32_t> AudioSetupModel::offeredDriverTypes() const {
    std::vector<std::int32_t> types;
    for (std::int32_t id : mInterface.audioDevices()) {
        const std::int32_t type = mInterface.getDriverType(id);
        // The search keeps each type once, in the order in which the devices first show it.
        if (mBridge.isDriverTypeEnabled(type) && std::find(types.begin(), types.end(), type) == types.end())
            types.push_back(type);
    }
    return types;
}

std::vector<std::int32_t> AudioSetupModel::sampleRates() const {
    return mSelected == -1 ? std::vector<std::int32_t>{} : mInterface.getSampleRateList(mSelected);
}

int AudioSetupModel::rows(int direction) const {
    // Limited to kMaxChannels, the size of the routing arrays, however many channels the
    // instrument has.
    return std::clamp(direction == 1 ? mBridge.numOutputs() : mBridge.numInputs(), 0, kMaxChannels);
}

void AudioSetupModel::route(int direction, int row, int item) {
    if (row < 0 || row >= rows(direction) || item < 0) return;
    std::int32_t* entries = direction == 1 ? mOutputs : mInputs;
    // Item 0 means not connected and gives -1; item n gives channel n - 1.
    const std::int32_t channel = item - 1;
    if (channel >= std::min<std::int32_t>(kMaxChannels, mInterface.countPorts(mSelected, direction))) return;
    // A device channel serves one row at a time, so it is first taken from the row that had it.
    // With default routing, giving row 1 item 1 moves channel 0 there and leaves row 0 at -1.
    if (channel >= 0)
        for (int i = 0; i < kMaxChannels; ++i)
            if (entries[i] == channel) entries[i] = -1;
    entries[row] = channel;
    changed();
}

std::int32_t AudioSetupModel::routingEntry(int direction, int row) const {
    // Checked against the array size, not rows, so a row beyond the instrument's channels can be
    // asked for too.
    if (row < 0 || row >= kMaxChannels) return -1;
    return direction == 1 ? mOutputs[row] : mInputs[row];
}

std::string AudioSetupModel::deviceChannelName(int direction, std::int32_t channel) const {
    if (channel < 0 || mSelected == -1 || channel >= mInterface.countPorts(mSelected, direction))
        return kNotConnected;
    // Channels count from 0 but are shown from 1, so channel 0 reads "1: " and the port's name.
    return std::to_string(channel + 1) + ": " + mInterface.getPortName(mSelected, channel, direction);
}

void AudioSetupModel::toggleMidiPort(int direction, int port) {
    if (port < 0 || port >= kMaxChannels) return;
    std::int32_t* flags = direction == 1 ? mMidiOut : mMidiIn;
    flags[port] = flags[port] != 0 ? 0 : 1;
    changed();
}

bool AudioSetupModel::midiPort(int direction, int port) const {
    if (port < 0 || port >= kMaxChannels) return false;
    return (direction == 1 ? mMidiOut : mMidiIn)[port] != 0;
}

std::string AudioSetupModel::latencyLabel(int direction) const {
    if (mSelected == -1) return "--";
    char text[32];
    const std::int32_t deviceLatency =
        direction == 1 ? mInterface.getLatency(mSelected) : mInterface.getInputLatency(mSelected);
    bool settable = false;
    if (mInterface.isLatencySettable(mSelected, &settable)) {
        // A negative latency is shown as 0, since the unsigned cast would turn it into a huge
        // number.
        std::snprintf(text, sizeof text, "%u ms", static_cast<unsigned>(std::max(0, deviceLatency)));
        return text;
    }
    const std::int32_t buffer = mInterface.getBufferSize(mSelected);
    // Both values must be positive, which also keeps the division below from dividing by zero.
    if (!mInterface.hasBufferSize(mSelected) || buffer <= 0 || mShownRate <= 0) return "--";
    // A buffer of 512 at a rate of 44100 gives 11.6, and the cast cuts it to 11 ms.
    std::snprintf(text, sizeof text, "%u ms", static_cast<unsigned>(buffer * 1000.0 / mShownRate));
    return text;
}

std::string AudioSetupModel::deviceName() const {
    return mSelected == -1 ? "- not selected -" : mInterface.getDeviceName(mSelected);
}

} // namespace QX::AB
