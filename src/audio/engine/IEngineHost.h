// IEngineHost: what the audio engine asks of the program around it while it processes blocks: the
// routing of device channels to the 16 instrument channels, the MIDI input due at a frame, the
// engine's CPU load and the overload guard, processor and user switches, and the MIDI realtime
// output of the clock.
//
// The main controller implements it in the program; tests and benchmarks use OfflineEngineHost,
// which drives TAudioIO::ProcessBlock directly with blocks of any size and MIDI events at chosen
// frames. Every operation may be called on the audio thread: none may allocate, lock or wait.
#pragma once

#include <cstdint>

// One MIDI message of the input queue: the message bytes and the input port it came from.
struct EngineMidiEvent {
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::int32_t port = 0;
};

class IEngineHost {
public:
    // Instrument channels per direction.
    static constexpr int kChannels = 16;

    IEngineHost() = default;
    IEngineHost(const IEngineHost&) = delete;
    IEngineHost& operator=(const IEngineHost&) = delete;
    virtual ~IEngineHost() = default;

    // Whether blocks are being processed (the device runs and processing is switched on).
    virtual bool IsAudioRunning() const = 0;

    // The device buffers as the 16 instrument channels: an array of kChannels entries, null where a
    // channel is not routed. The arrays stay valid until the next call.
    virtual float* const* RouteInputs(float* const* deviceInputs, int count) = 0;
    virtual float* const* RouteOutputs(float* const* deviceOutputs, int count) = 0;

    // The next queued MIDI event due at or before the block frame: true with the event copied into
    // event. nextFrame receives the block frame of the next queued event (-1 when none is queued in
    // this block).
    virtual bool NextMidiEvent(int frame, EngineMidiEvent& event, int& nextFrame) = 0;

    // The engine's CPU load in percent as the device measures it.
    virtual double GetEngineCpuLoad() const { return 0.0; }
    // The overload guard: told about every overload check; true when it switched processing off.
    virtual bool CountAudioOverloads(bool overloaded) {
        (void)overloaded;
        return false;
    }

    // The processor runs the vector kernels (on x64 always) and the user allows them: without
    // this the engine chooses no kernel, lays voice memories out in groups of one voice and never
    // sets flush-to-zero.
    virtual bool HasSseSupport() const { return true; }
    virtual bool IsOptimizationOn() const { return false; }

    // A one-byte MIDI realtime message to one MIDI output port (-1: all ports) and the same byte as
    // an OSC realtime message (sent only when OSC is active).
    virtual void SendMidiRealtime(int port, std::uint8_t status) { (void)port, (void)status; }
    virtual void SendOscRealtime(std::uint8_t status) { (void)status; }

    // The tempo taken from the network changed: the toolbox shows it.
    virtual void UpdateToolbox() {}
};
