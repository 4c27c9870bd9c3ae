// TessornAudioBridge: the program's audio bridge. It owns the main controller and tells the bridge
// library about this instrument: 16 input and 16 output channels with their names, every sample
// rate accepted, the instrument interface, and the block processing, which hands each device block
// to the audio controller's TAudioIO::ProcessBlock. The audio controller asks the bridge back, as
// its engine host, for the routed channels and the MIDI input due at each frame (and sends its
// MIDI clock and transport), and the controller, through IAudioBridgeLink, for the run switch, the
// device's rate and its load, and hands it its MIDI output.
#pragma once

#include "AudioBridgeLink.h"
#include "IEngineHost.h"
#include "ImpKSA.h"
#include "TessornInstrument.h"

#include <memory>

class TAudioIO;
class TTessorn;

class TessornAudioBridge : public QX::AB::ImpKSA, public IEngineHost, public IAudioBridgeLink {
public:
    // The bridge takes the controller and runs the audio controller's blocks; it makes its own
    // device interface unless one is given. Conversion is allowed and clipping on.
    TessornAudioBridge(std::unique_ptr<TTessorn> controller, TAudioIO& audio,
                       QX::AB::InterfaceKSA* deviceInterface = nullptr);
    ~TessornAudioBridge() override;

    // Starts the device library and opens the stored device: true when one was opened.
    bool open(std::int32_t systemHandle) override;
    void close() override;
    void process(float* const* inputs, float* const* outputs, int nIn, int nOut, int frames) override;
    bool isSampleRateSupported(float) override { return true; }
    void inputChannelName(int index, std::string& text) override;
    void outputChannelName(int index, std::string& text) override;
    std::int32_t numInputs() override { return kChannels; }
    std::int32_t numOutputs() override { return kChannels; }
    void setSampleRate(float rate) override;
    QX::AB::IInstrument* getInstrument() override { return mpInstrument.get(); }

    TTessorn* controller() const { return mpTessorn.get(); }
    // Deletes the controller (and the instrument interface over it).
    void releaseController();

    // --- IEngineHost (audio thread) ---
    bool IsAudioRunning() const override { return isProcessing(); }
    float* const* RouteInputs(float* const* deviceInputs, int count) override {
        return routeInputs(deviceInputs, count);
    }
    float* const* RouteOutputs(float* const* deviceOutputs, int count) override {
        return routeOutputs(deviceOutputs, count);
    }
    bool NextMidiEvent(int frame, EngineMidiEvent& event, int& nextFrame) override;
    double GetEngineCpuLoad() const override { return getCpuLoad(); }
    void SendMidiRealtime(int port, std::uint8_t status) override;
    // The controller's overload rule; the check after a chain change does not count.
    bool CountAudioOverloads(bool overloaded) override;
    bool IsOptimizationOn() const override;
    // The controller's start-up check: the processor's SSE, or the "OptimizationOverride" setting.
    bool HasSseSupport() const override;

    // --- IAudioBridgeLink ---
    std::int32_t GetDeviceBaseRate() const override { return getDeviceSampleRate(); }
    bool SetDeviceRateRatio(std::int32_t den, std::int32_t num) override {
        return setRateRatio(true, den, num);
    }
    void SetProcessingSuspended(bool suspended) override { setProcessingSuspended(suspended); }
    bool IsProcessing() const override { return isProcessing(); }
    void SuspendFromBlock() override { suspendProcessingFromBlock(); }
    double GetCpuLoad() const override { return getCpuLoad(); }
    // The controller's MIDI output: to the device interface, which hands it to the MIDI device.
    void SendMidiOut(const BridgeMidiEvent& message) override;

private:
    // The engine of the controller's own ensemble goes with that ensemble, which the controller's
    // exit deletes before the bridge goes; an engine of its own outlives the bridge.
    bool EngineOfControllersEnsemble() const;
    bool IsEngineAlive() const;

    std::unique_ptr<TTessorn> mpTessorn;
    std::unique_ptr<TessornInstrument> mpInstrument;
    TAudioIO& mAudio;
    const bool mEngineOfControllersEnsemble;
};
