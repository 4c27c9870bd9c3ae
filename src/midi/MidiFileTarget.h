// What the MIDI file player plays into: the ensemble's MIDI handling (the file's events as if they
// came from MIDI input), the audio controller's tempo, and the main controller's switch that says
// whether playback is on.
//
// EnsembleMidiFileTarget is the program's target: events go to TEnsemble::DispatchMidiEvent from
// source 0 and tempos to the audio controller attached to the ensemble. Its playback switch is an
// atomic that the main controller sets on the user-interface thread and the audio thread reads.
#pragma once

#include <atomic>
#include <cstdint>

class TEnsemble;

class IMidiFileTarget {
public:
    IMidiFileTarget() = default;
    IMidiFileTarget(const IMidiFileTarget&) = delete;
    IMidiFileTarget& operator=(const IMidiFileTarget&) = delete;
    virtual ~IMidiFileTarget() = default;

    // One message of the file: kind = status bits 4 to 6, channel = status bits 0 to 3.
    virtual void SendMidiEvent(int32_t kind, int32_t channel, int32_t data1, int32_t data2) = 0;
    // A tempo change of the file, in beats per minute.
    virtual void SetTempo(float bpm) = 0;
    // Whether the main controller has playback of the MIDI file switched on.
    virtual bool IsPlaybackOn() const = 0;
};

class EnsembleMidiFileTarget : public IMidiFileTarget {
public:
    explicit EnsembleMidiFileTarget(TEnsemble& ensemble) : mEnsemble(ensemble) {}

    void SendMidiEvent(int32_t kind, int32_t channel, int32_t data1, int32_t data2) override;
    void SetTempo(float bpm) override;
    bool IsPlaybackOn() const override { return mPlayback.load(std::memory_order_acquire); }
    void SetPlayback(bool on) { mPlayback.store(on, std::memory_order_release); }

private:
    TEnsemble& mEnsemble;
    std::atomic<bool> mPlayback{false};
};
