// AudioSetupModel: what the "Audio Setup" dialog shows and does, apart from its forms: the device
// list and driver types, the capture device, the sample rate, the output and input latencies with
// their slider ranges, the channel routing and the MIDI ports. The device choice takes effect at
// once (the chosen device stays acquired while the dialog runs); routing and MIDI ports on OK;
// Cancel restores the stored settings. A view shows the model and hands the user's choices to it.
#pragma once

#include "InterfaceKSA.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QX::AB {

class ImpKSA;
class AudioSetupModel;

// The dialog's forms: told to show the model anew after every change.
class ISetupView {
public:
    virtual ~ISetupView() = default;
    virtual void refresh(const AudioSetupModel& model) = 0;
};

// "ASIO", "MultiMedia", "DirectSound", ... by driver type; "hu?" for others.
const char* driverTypeName(std::int32_t type);

class AudioSetupModel {
public:
    static constexpr const char* kNotConnected = "- not connected -";

    AudioSetupModel(ImpKSA& bridge, ISetupView* view = nullptr);
    // The shown sample rate is kept for the next dialog of the process.
    ~AudioSetupModel();
    AudioSetupModel(const AudioSetupModel&) = delete;
    AudioSetupModel& operator=(const AudioSetupModel&) = delete;

    // The dialog opens: the model takes the interface's current device, routing, ports, rate and
    // latencies, and selects the default device when none is open.
    void begin();
    // OK: MIDI ports, the device, its routing and settings are applied, started and stored.
    void ok();
    // Cancel: the stored device and settings are loaded again.
    void cancel();

    // --- Sound card page ---
    // Releases the selected device, acquires the new one and gives it the default routing.
    void selectDevice(std::int32_t id);
    // The device menu's choice: a device other than the selected one is selected and shown.
    void chooseDevice(std::int32_t id);
    // Selects every listed device of the type in turn (the last stays selected).
    void chooseDriverType(std::int32_t type);
    void chooseSampleRate(std::int32_t rate);
    void chooseCaptureDevice(const KSA::KSAInDeviceEntry& entry);
    // A latency slider moved (direction 1 output, 0 input): the value is written to the device.
    void setLatencySlider(int direction, double value);
    void openControlPanel();

    // The devices of the selected driver type, and the driver types the dialog offers.
    std::vector<std::int32_t> devicesOfSelectedType() const;
    std::vector<std::int32_t> offeredDriverTypes() const;
    std::vector<std::int32_t> sampleRates() const;

    // --- Routing page ---
    // Menu item k of the row: 0 "- not connected -", else device channel k - 1, which leaves any
    // other row of the direction.
    void route(int direction, int row, int item);
    std::int32_t routingEntry(int direction, int row) const;
    // The text of a routed device channel: "- not connected -" or "<n>: <port name>".
    std::string deviceChannelName(int direction, std::int32_t channel) const;
    int rows(int direction) const;

    // --- MIDI page ---
    void toggleMidiPort(int direction, int port);
    bool midiPort(int direction, int port) const;

    // What the view shows.
    std::int32_t selectedDevice() const { return mSelected; }
    std::int32_t selectedDriverType() const { return mDriverType; }
    double shownSampleRate() const { return mShownRate; }
    std::int32_t shownLatency(int direction) const {
        return direction == 1 ? mShownOutLatency : mShownInLatency;
    }
    bool latencySettable() const { return mLatencySettable; }
    std::int32_t sliderMin(int direction) const { return direction == 1 ? mOutRange[0] : mInRange[0]; }
    std::int32_t sliderMax(int direction) const { return direction == 1 ? mOutRange[1] : mInRange[1]; }
    // The latency label: "%u ms" of the device's latency, or of its buffer, or "--".
    std::string latencyLabel(int direction) const;
    std::string deviceName() const;
    std::string captureDeviceName() const { return mCaptureName; }

private:
    void defaultRouting();
    void fillFields();
    void updateControls(bool apply);
    void changed();

    ImpKSA& mBridge;
    InterfaceKSA& mInterface;
    ISetupView* mpView;
    std::int32_t mSelected = -1;
    std::int32_t mDriverType = 0;
    double mShownRate;
    std::int32_t mShownOutLatency = 10;
    std::int32_t mShownInLatency = 10;
    bool mLatencySettable = false;
    std::int32_t mOutRange[2] = {0, 400};
    std::int32_t mInRange[2] = {0, 400};
    bool mCaptureListRead = false;
    std::string mCaptureName;
    std::int32_t mOutputs[kMaxChannels];
    std::int32_t mInputs[kMaxChannels];
    std::int32_t mMidiIn[kMaxChannels] = {};
    std::int32_t mMidiOut[kMaxChannels] = {};
    std::int32_t mMidiDevice = -1;
};

} // namespace QX::AB
