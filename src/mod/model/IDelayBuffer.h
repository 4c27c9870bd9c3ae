// IDelayBuffer: the sample memory of a module that records its own input and reads it back (the
// delays and the Scope): one mono float ring per voice, all of one length (the module's maximum
// delay), at the ensemble's sample rate. The module model sees only this interface; the buffer is
// made by the audio engine (IAudioProcessing::CreateDelayBuffer) and destroyed through IBase.
//
// Every operation runs on the UI thread. The audio thread reads and writes the rings through the
// state records that the module binds to them (TSModul::UpdateDelayVoiceStates).
#pragma once

#include "IBase.h"

#include "Files/FileName_GP.h"

#include <cstdint>

class IAudioBuf;

class IDelayBuffer : public virtual IBase {
public:
    // The largest voice count; entries at and above the voice count are null.
    static constexpr int32_t kMaxVoices = 1024;
    // Guard frames before and after every ring, for readers that interpolate across the wrap.
    static constexpr int32_t kGuardFrames = 3;

    virtual int32_t GetNumVoices() const = 0;
    // The count rounded up to whole voice groups when above 1; reallocates only when it changes.
    // When that fails every ring is released (voice count 0, save voice 0) and the failure passes on.
    virtual void SetNumVoices(int32_t voices) = 0;
    // The length in whole milliseconds (truncated).
    virtual int32_t GetMaxDelayTime() const = 0;
    virtual int32_t GetMaxDelayFrames() const = 0;
    // SetMaxDelayFrames(ceil(ms x rate x 0.001)).
    virtual void SetMaxDelayTime(int32_t ms) = 0;
    // New rings of that length (the contents are lost). When they cannot be made the old length
    // and rings stay and "Couldn't change maximum Delay Time!" is shown.
    virtual void SetMaxDelayFrames(int32_t frames) = 0;
    // The ring of a voice below the voice count (not checked in the program).
    virtual IAudioBuf* GetVoiceBuffer(int32_t voice) = 0;
    // Writes the save voice's ring as a 16-bit mono file (root key 60, no loop); a failure is
    // reported in a message box.
    virtual void SaveToFile(const QX::GP::FileName& name) = 0;
    // The voice (from 1) that SaveToFile writes; 0 while the buffer has no voices.
    virtual int32_t GetSaveVoice() const = 0;
    // Sets it when 1 <= voice <= the voice count; otherwise nothing.
    virtual void SetSaveVoice(int32_t voice) = 0;
    // Follows the ensemble's sample rate, keeping the length in whole milliseconds; throws
    // std::logic_error when the new rings cannot be made (rate and length then stay).
    virtual void UpdateSampleRate() = 0;

protected:
    ~IDelayBuffer() override = default;
};

// Frames of a time: ceil(ms x rate x 0.001).
int32_t DelayMsToFrames(double ms, int32_t rate);
// Milliseconds of a length, truncated: frames / rate x 1000.
int32_t DelayFramesToMs(int32_t frames, int32_t rate);
