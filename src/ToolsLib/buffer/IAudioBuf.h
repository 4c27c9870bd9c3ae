// IAudioBuf: the interface of every piece of sampled audio in memory (samples of a sampler, the
// block buffer of an open audio file, the mark table of a sound analysis, record buffers).
//
// A buffer holds a number of frames of one or two channels in one sample format (32-bit float or
// signed integers of 1 to 4 bytes, interleaved or one block per channel), a sample rate, and G
// guard frames before frame 0 and after the last frame, so that an interpolating reader may run a
// little past either end. Frame f (-G .. frames + G - 1) of channel c lies at byte
// B * (c + channels * (G + f)) of the one block when interleaved, at B * (G + f) of channel c's
// block otherwise (B = bytes per sample).
#pragma once

#include "IBase.h"
#include "TProgressWorker.h"

#include <cstdint>

class TInOut;

class IAudioBuf : public virtual IBase, public virtual IProgressWorker {
public:
    // Releases every block held, stores the seven values and prepares the buffer: scale, blocks
    // for the frames, cleared. More than two channels need an interleaved buffer (std::logic_error).
    virtual void SetFormat(int32_t isFloat, int32_t interleaved, int32_t bits, int32_t channels, int32_t rate,
                           int32_t frames, int32_t guardFrames) = 0;
    virtual int32_t GetNumFrames() const = 0;
    virtual int32_t GetNumChannels() const = 0;
    virtual int32_t GetSampleRate() const = 0;
    virtual int32_t IsInterleaved() const = 0;
    virtual int32_t GetBitsPerSample() const = 0;
    // (bits + 7) / 8.
    virtual int32_t GetBytesPerSample() const = 0;
    virtual int32_t IsFloat() const = 0;
    // frames * 1000 / sample rate.
    virtual double GetLengthMs() const = 0;
    virtual int32_t GetGuardFrames() const = 0;
    // A frame number the owner keeps with the buffer; the buffer never uses it.
    virtual int32_t GetSourcePosition() const = 0;
    virtual void SetSourcePosition(int32_t position) = 0;
    // Stores the rate; the samples stay.
    virtual void SetSampleRate(int32_t rate) = 0;
    // New, uncleared blocks for that many frames. 0 changes nothing; a negative count, or blocks
    // beyond what one allocation can address, throw std::bad_alloc ("bad allocation"). When a block
    // cannot be had the old blocks stay and the failure passes on.
    virtual void Allocate(int32_t frames) = 0;
    // Changes the channel count; samples are not copied, new blocks not cleared.
    virtual void SetNumChannels(int32_t channels) = 0;
    // The address of one sample; no range check.
    virtual void* GetSampleAddress(int32_t frame, int32_t channel) = 0;
    // The two block pointers (interleaved: entry 0 only), for the owner to read or replace.
    virtual void** GetChannelBlocks() = 0;
    // GetSampleAddress(frames, channel): where the back guard begins.
    virtual void* GetChannelEnd(int32_t channel) = 0;
    // The sample at frame modulo frames (-1 is the last frame); channel -1 gives the mean of all
    // channels. 0.0 for a buffer without frames or channels.
    virtual float GetSampleWrapped(int32_t frame, int32_t channel) = 0;
    // The sample converted to float (integer samples times the scale; 24-bit samples read 0.0).
    virtual float GetSample(int32_t frame, int32_t channel) = 0;
    // Stores a float in the sample format, saturating integers at their largest magnitude; frames
    // outside -G .. frames + G - 1 are ignored; channel -1 stores into every channel.
    virtual void SetSample(int32_t frame, float value, int32_t channel) = 0;
    // Zeroes every block, guard frames included.
    virtual void Clear() = 0;
    // The back guard continues with the first G frames; the front guard gets the G frames that
    // end one frame before the last frame.
    virtual void FillGuardFrames() = 0;
    // The stream form: frames, channels, rate, interleaved, bits, float as int32, then each
    // channel's samples in the stream's byte order. Only buffers with one block per channel and
    // 1, 2 or 4 bytes per sample have one; others, and a stream form that does not fit its
    // stream, throw std::logic_error.
    virtual TInOut& ReadFromStream(TInOut& stream, int32_t reserved) = 0;
    virtual TInOut& WriteToStream(TInOut& stream) = 0;
    // B * frames * channels, guard frames not counted.
    virtual int32_t GetDataSizeBytes() const = 0;
    // GetDataSizeBytes() + 24.
    virtual int32_t GetStreamSize() const = 0;

protected:
    ~IAudioBuf() override = default;
};

// The object's audio buffer interface, or null.
IAudioBuf* AsAudioBuf(IBase* object);
