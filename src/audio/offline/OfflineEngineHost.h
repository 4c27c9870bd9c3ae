// OfflineEngineHost: drives an audio controller without a device. It plays the main controller's
// part for TAudioIO::ProcessBlock: device channel k is instrument channel k, MIDI events wait in a
// list for the frame they were queued for, and the rendered output is kept per channel so that it
// can be compared, measured or written to a WAV file. Tests and benchmarks use it.
//
// The host attaches itself to the controller while it exists. Render runs the blocks on the
// calling thread; RenderBlock may be called from another thread (a simulated audio thread).
#pragma once

#include "IEngineHost.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class TAudioIO;

class OfflineEngineHost : public IEngineHost {
public:
    // A host with the given device channel counts (each at most kChannels).
    OfflineEngineHost(TAudioIO& audio, int inputChannels = 2, int outputChannels = 2);
    ~OfflineEngineHost() override;

    // --- Set-up ---

    // Whether the host reports processing as running (a structure update then runs against the
    // blocks). Off at construction.
    void SetRunning(bool running) { mRunning = running; }
    // Queues a MIDI message for an absolute frame (counted from the first rendered frame); events
    // of one frame keep their order.
    void QueueMidi(std::int64_t frame, std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                   std::int32_t port = 0);
    // The signal of a device input channel (frames beyond its end read 0).
    void SetInput(int channel, std::vector<float> samples);
    void SetOptimization(bool on) { mOptimization = on; }
    // Whether the host reports SSE kernels as usable (on at construction); set before the modules
    // are laid out: off, the engine lays them out in groups of one voice and chooses no kernel.
    void SetSseSupport(bool on) { mSse = on; }
    void SetEngineLoad(double percent) { mLoad = percent; }

    // --- Rendering ---

    // Renders frames in blocks of blockSize frames (the last block may be shorter).
    void Render(std::int64_t frames, int blockSize);
    // Renders frames in blocks whose sizes follow the list in turn.
    void Render(std::int64_t frames, std::span<const int> blockSizes);
    // One block of frames (at most kMaxBlock), appended to the output.
    void RenderBlock(int frames);
    static constexpr int kMaxBlock = 8192;

    // --- Results ---

    const std::vector<float>& Output(int channel) const { return mOutput[static_cast<std::size_t>(channel)]; }
    std::int64_t RenderedFrames() const { return mPosition; }
    int OutputChannels() const { return mOutputChannels; }
    // Writes the output channels (one or two) as a 16-bit WAV file at the sample rate, through the
    // program's WAV writer; a failure is false with its message in error, and no file stays.
    bool WriteWav(const std::string& path, std::int32_t sampleRate, std::string* error = nullptr) const;
    // The MIDI realtime bytes the clock sent (port, status) and the OSC realtime bytes.
    const std::vector<std::pair<int, std::uint8_t>>& SentMidi() const { return mSentMidi; }
    const std::vector<std::uint8_t>& SentOsc() const { return mSentOsc; }
    // How often the overload guard was told of an overload.
    int OverloadChecks() const { return mOverloadChecks; }

    // --- IEngineHost ---

    bool IsAudioRunning() const override { return mRunning; }
    float* const* RouteInputs(float* const* deviceInputs, int count) override;
    float* const* RouteOutputs(float* const* deviceOutputs, int count) override;
    bool NextMidiEvent(int frame, EngineMidiEvent& event, int& nextFrame) override;
    double GetEngineCpuLoad() const override { return mLoad; }
    bool CountAudioOverloads(bool overloaded) override;
    bool HasSseSupport() const override { return mSse; }
    bool IsOptimizationOn() const override { return mOptimization; }
    void SendMidiRealtime(int port, std::uint8_t status) override { mSentMidi.emplace_back(port, status); }
    void SendOscRealtime(std::uint8_t status) override { mSentOsc.push_back(status); }

private:
    struct QueuedEvent {
        std::int64_t frame;
        EngineMidiEvent event;
    };

    TAudioIO& mAudio;
    int mInputChannels;
    int mOutputChannels;
    bool mRunning = false;
    bool mOptimization = false;
    bool mSse = true;
    double mLoad = 0.0;
    int mOverloadChecks = 0;
    std::vector<QueuedEvent> mEvents;
    std::size_t mNextEvent = 0;
    std::int64_t mPosition = 0; // absolute frame of the block being rendered
    int mBlockFrames = 0;
    std::vector<std::vector<float>> mInput;
    std::vector<std::vector<float>> mOutput;
    std::vector<std::vector<float>> mInBlock;
    std::vector<std::vector<float>> mOutBlock;
    float* mDeviceIn[kChannels] = {};
    float* mDeviceOut[kChannels] = {};
    float* mRoutedIn[kChannels] = {};
    float* mRoutedOut[kChannels] = {};
    std::vector<std::pair<int, std::uint8_t>> mSentMidi;
    std::vector<std::uint8_t> mSentOsc;
};
