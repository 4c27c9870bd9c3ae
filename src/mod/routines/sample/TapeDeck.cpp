/*
 * Runs a tape deck one frame per call from the cells of its record, which the event inputs, the
 * audio routine and the binding functions share. The event functions change the deck state and
 * flags and give the disk stream its jobs; TapeDeckAudio then acts on them in Record or PlayStep
 * and sends each status output only when it changes. Memory mode works on the tape's samples
 * directly, disk mode through blocks and samples of the stream. BindDeck must fill the record
 * before the deck can record or play, and ReleaseDeck ends a running recording while the old links
 * still hold.
 */
#include "TapeDeck.h"

#include "EventForwarding.h"
#include "Files/FileManager_GP.h"
#include "IAudioBuf.h"
#include "ModuleTypeId.h"
#include "SampleReading.h"
#include "SampleVoice.h"
#include "TFloatBuf.h"
#include "THDStreaming.h"
#include "TModuleMem.h"
#include "TRecordBuffer.h"
#include "VoiceAccess.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace TapeDeck {

namespace {

using S = TapeDeckState;

// The state cells of a deck's one-voice memory.
struct Deck {
    // Null marks an invalid deck, so a caller tests Valid() before it touches any cell.
    float* c;
    TModuleMem* mem;

    // The deck's memory when it holds the whole record; otherwise an invalid deck.
    static Deck Of(TModuleMem* m) {
        if (m == nullptr || m->mpOut == nullptr || m->mNumOut < S::kSlots) return {nullptr, m};
        return {m->mpOut, m};
    }
    bool Valid() const { return c != nullptr; }

    std::int32_t I(int slot) const { return IntOf(c[slot]); }
    void SetI(int slot, std::int32_t value) const { SetInt(c[slot], value); }
    template <class T> T* Ref(int slot) const {
        const MonoCellsRef v{c};
        return samplervoice::RefOf<T>(v, slot);
    }
    template <class T> void SetRefTo(int slot, T* ref) const {
        const MonoCellsRef v{c};
        samplervoice::SetRef(v, slot, ref);
    }
    // The double spans two float cells and is copied bytewise, because a float array guarantees
    // neither the alignment nor the type for reading it in place.
    double Pos() const {
        double pos;
        std::memcpy(&pos, &c[S::mPlayPos], sizeof pos);
        return pos;
    }
    void SetPos(double pos) const { std::memcpy(&c[S::mPlayPos], &pos, sizeof pos); }
    // Stores the value of an event output and sends it to every voice of every target of the
    // deck's own memory.
    void Send(int slot, int list, float value) const {
        // The cell is written first because its address, not the value, is handed to the targets.
        // Before the deck is bound its own reference is null, and the memory the call came with
        // serves instead.
        c[slot] = value;
        TModuleMem* own = Ref<TModuleMem>(S::mMem);
        ForwardEventAllVoices(own != nullptr ? own : mem, list, &c[slot]);
    }

    TRecordBuffer* Tape() const { return Ref<TRecordBuffer>(S::mRecordBuffer); }
    IAudioBuf* Audio() const { return Ref<IAudioBuf>(S::mAudioBuf); }
    THDStreaming* Stream() const { return Ref<THDStreaming>(S::mStreaming); }
    TFloatBuf* Block() const { return Ref<TFloatBuf>(S::mBlockBuffer); }
    bool InMemory() const { return I(S::mInMemory) != 0; }

    // Gives the raw cells the indexing that the sample voice's reference helpers expect of a
    // voice.
    struct MonoCellsRef {
        float* cells;
        float& operator[](int slot) const { return cells[slot]; }
    };
};

// Clears a shown flag and sends 0 on its output.
void Unshow(const Deck& d, int shown, int slot, int list) {
    // The audio routine calls this on every frame, and the flag lets only the first call after a
    // Show send an event.
    if (d.I(shown) == 0) return;
    d.SetI(shown, 0);
    d.Send(slot, list, 0.0f);
}

// Sends 1 on the output once, and stays quiet until Unshow has cleared the flag.
void Show(const Deck& d, int shown, int slot, int list) {
    if (d.I(shown) != 0) return;
    d.SetI(shown, 1);
    d.Send(slot, list, 1.0f);
}

// The tape length in whole ms: memory mode from the recorded frames and the tape's rate, disk mode
// from the stream's file; false when there is nothing to measure.
bool TapeLengthMs(const Deck& d, std::int32_t& ms) {
    // The cast drops the fraction: 66150 frames at 44100 Hz give 1500 ms, and 100 frames give 2 ms
    // rather than 2.27. A rate below 1 is refused because it is the divisor.
    if (d.InMemory()) {
        const IAudioBuf* audio = d.Audio();
        const TRecordBuffer* tape = d.Tape();
        if (audio == nullptr || tape == nullptr || audio->GetSampleRate() < 1) return false;
        ms = static_cast<std::int32_t>(static_cast<double>(tape->GetDataFrames()) * 1000.0 /
                                       audio->GetSampleRate());
        return true;
    }
    const THDStreaming* stream = d.Stream();
    if (stream == nullptr || !stream->HasFile()) return false;
    ms = static_cast<std::int32_t>(stream->GetLengthMs());
    return true;
}

// Sends the tape length on Len when it differs from the length last sent.
void SendChangedLength(const Deck& d) {
    // Comparing whole milliseconds means that a change of length below one millisecond may send
    // nothing. When nothing can be measured, the length last sent stays in force.
    std::int32_t ms = 0;
    if (!TapeLengthMs(d, ms) || ms == d.I(S::mLastLenMs)) return;
    d.SetI(S::mLastLenMs, ms);
    d.Send(S::mLen, S::kLenList, static_cast<float>(ms));
}

// Ends a recording and fixes its length on the tape. The length is marked stale even when no
// recording runs, so the audio routine measures it again in either case.
void StopRecording(const Deck& d) {
    d.SetI(S::mLenStale, 1);
    if (d.I(S::mDeckState) != S::kRecording) return;
    d.SetI(S::mDeckState, S::kIdle);
    // In memory mode this is the whole recorded length, in disk mode only the fill of the current
    // block. With 1536 frames already streamed and 100 in the block, the disk length becomes 1636.
    std::int32_t recorded = d.I(S::mWritePos);
    if (!d.InMemory()) {
        THDStreaming* stream = d.Stream();
        TFloatBuf* block = d.Block();
        const std::int32_t count = std::max(recorded, 0);
        if (stream != nullptr && block != nullptr) {
            // The last partial block goes as it is: the 16-bit writer saturates it.
            stream->WriteBlock(count, *block, 0);
            // The stream is stopped only after the rest of the block was handed over, or the end
            // of the recording would be missing.
            stream->StopRecording(false);
        }
        recorded = d.I(S::mStreamedFrames) + count;
        d.SetI(S::mStreamedFrames, recorded);
    }
    d.SetI(S::mRecordedFrames, recorded);
    if (TRecordBuffer* tape = d.Tape()) {
        tape->SetDataFrames(recorded);
        if (d.InMemory()) tape->SetModified();
    }
}

// Prepares the tape for a new recording at the ensemble's rate. Without a tape, or in disk mode
// without a stream, it returns before the state changes and nothing is recorded.
void StartRecording(const Deck& d, std::int32_t channels) {
    if (d.I(S::mDeckState) == S::kRecording) return;
    TRecordBuffer* tape = d.Tape();
    if (tape == nullptr) return;
    const std::int32_t rate = static_cast<std::int32_t>(d.c[S::mSampleRate]);
    if (!d.InMemory()) {
        THDStreaming* stream = d.Stream();
        if (stream == nullptr) return;
        stream->QueueRecording(tape->GetFileName(), 16, channels, rate, false);
    }
    tape->SetSampleRate(rate);
    if (TFloatBuf* block = d.Block()) block->SetSampleRate(rate);
    if (!d.InMemory()) {
    } else if (const IAudioBuf* audio = d.Audio(); audio != nullptr && d.c[S::mSampleRate] > 0.0f) {
        // The ratio is taken again after the tape's rate was set, because one from an earlier
        // recording or file would play the new one at the wrong pitch.
        d.c[S::mRateRatio] = static_cast<float>(audio->GetSampleRate()) / d.c[S::mSampleRate];
        d.c[S::mIncrement] = d.c[S::mRateRatio] * d.c[S::mSpeed];
    }
    d.SetI(S::mDeckState, S::kRecording);
    d.SetI(S::mWritePos, 0);
    d.SetI(S::mStreamedFrames, 0);
}

// Takes one input frame, into the tape's buffer in memory mode or into the block buffer in disk
// mode, where a full block goes to the stream.
template <int Channels> void Record(const Deck& d, const float (&in)[2]) {
    const std::int32_t write = d.I(S::mWritePos);
    // The write position restarts with each disk block, so the frames already streamed are added:
    // 1536 + 100 frames at 44100 Hz show as about 37.1 ms.
    const float frames = static_cast<float>(d.InMemory() ? write : d.I(S::mStreamedFrames) + write);
    d.c[S::mPosMs] = d.c[S::mSampleRate] > 0.0f ? frames * 1000.0f / d.c[S::mSampleRate] : 0.0f;
    THDStreaming* stream = d.Stream();
    // The recording was only queued, so input frames are dropped until the stream has entered its
    // recording mode. The Rec output is sent after this test and so tells when recording really
    // runs.
    if (!d.InMemory() && (stream == nullptr || stream->GetMode() != THDStreaming::kModeRecording)) return;
    Show(d, S::mRecShown, S::mRecOut, S::kRecList);
    Unshow(d, S::mPlayShown, S::mPlayOut, S::kPlayList);
    if (d.InMemory()) {
        IAudioBuf* audio = d.Audio();
        if (audio != nullptr && write >= 0 && write < d.I(S::mEndFrame)) {
            const std::int32_t tapeChannels = audio->GetNumChannels();
            for (int ch = 0; ch < Channels && ch < tapeChannels; ++ch)
                audio->SetSample(
                    write, std::clamp(in[ch], -THDStreaming::kRecordLimit, THDStreaming::kRecordLimit), ch);
        }
        // The position is stored before the end test because StopRecording takes the recorded
        // length from it. On a tape of 1000 frames, writing frame 999 stores 1000 and ends the
        // recording.
        d.SetI(S::mWritePos, write + 1);
        if (write + 1 >= d.I(S::mEndFrame)) StopRecording(d);
        return;
    }
    TFloatBuf* block = d.Block();
    if (block == nullptr) return;
    if (write >= 0 && write < block->Frames()) {
        for (int ch = 0; ch < Channels && ch < block->ChannelCount(); ++ch)
            block->Channel(ch)[write] = in[ch];
    }
    // The block size is held within the buffer that is filled. The clamp needs a block buffer of
    // at least kMinBlockFrames frames, since its lower limit must not exceed the upper.
    const std::int32_t blockFrames = std::clamp(d.I(S::mBlockFrames), S::kMinBlockFrames, block->Frames());
    // With blocks of 512 frames, writing frame 510 only moves the position to 511; writing frame
    // 511 completes the block and falls through to the hand-over.
    if (write + 1 < blockFrames) {
        d.SetI(S::mWritePos, write + 1);
        return;
    }
    float* left = block->Channel(0);
    // A block buffer with one channel serves as both sides.
    float* right = block->ChannelCount() > 1 ? block->Channel(1) : left;
    stream->WriteFrames(blockFrames, left, right, 0);
    d.SetI(S::mStreamedFrames, d.I(S::mStreamedFrames) + blockFrames);
    d.SetI(S::mWritePos, 0);
    // A waiting block size is taken here, where the write position is back at 0, so that a partly
    // filled block keeps the size it was begun with.
    if (d.I(S::mBlockChange) != 0) {
        d.SetI(S::mBlockChange, 0);
        d.SetI(S::mBlockFrames, d.I(S::mNextBlockFrames));
    }
}

// Rewinds to the start position. The Play output is not cleared here; the audio routine does that
// on its next frame, when it finds the deck idle.
void StopPlaying(const Deck& d) {
    d.SetI(S::mDeckState, S::kIdle);
    d.SetPos(d.c[S::mStartPos]);
    d.c[S::mPosMs] = d.c[S::mStartMs];
}

// Produces one output frame and then moves the position on by the increment, so the frame at the
// start position is heard first.
template <int Channels> void PlayStep(const Deck& d) {
    THDStreaming* stream = d.Stream();
    const bool inMemory = d.InMemory();
    // Until the queued playback runs, the outputs keep the input that TapeDeckAudio put there and
    // the position does not move.
    if (!inMemory && (stream == nullptr || stream->GetMode() != THDStreaming::kModePlayback)) return;
    Unshow(d, S::mRecShown, S::mRecOut, S::kRecList);
    if (d.I(S::mPlayShown) == 0) {
        Show(d, S::mPlayShown, S::mPlayOut, S::kPlayList);
        // The file's length and rate are read once, on the first frame played, because the stream
        // has the file open for playback only by then. The increment depends on the ratio and
        // follows it.
        if (!inMemory && d.c[S::mSampleRate] > 0.0f) {
            d.SetI(S::mEndFrame, stream->GetFileFrames());
            d.c[S::mRateRatio] = static_cast<float>(stream->GetFileSampleRate() / d.c[S::mSampleRate]);
            d.c[S::mIncrement] = d.c[S::mRateRatio] * d.c[S::mSpeed];
        }
    }
    double pos = d.Pos();
    if (!inMemory) {
        // The stream may move the position when it loops, and the old value is kept to detect
        // that. The right channel reads with a copy, so that its call cannot move the position a
        // second time.
        const double before = pos;
        const bool got = stream->NextPlaybackSample(d.c[S::mOutL], pos, 0);
        if (got && Channels == 2) {
            double same = pos;
            stream->NextPlaybackSample(d.c[S::mOutR], same, 1);
        }
        if (!got) {
            stream->StopPlayback(false);
            StopPlaying(d);
            return;
        }
        // Only a jump back by more than two frames counts as a wrap: from 1000.4 to 0.4 sends the
        // event, from 1000.4 to 999 does not.
        if (pos + 2.0 < before) d.Send(S::mWrapOut, S::kWrapList, 1.0f);
    } else {
        IAudioBuf* audio = d.Audio();
        const std::int32_t recorded = d.I(S::mRecordedFrames);
        // A position before the tape (or not a number) plays from its start.
        if (!(pos >= 0.0)) pos = 0.0;
        // Playback runs one frame past the recorded end before it stops or wraps. With 1000
        // recorded frames, 1000.9 still plays, while 1001.5 wraps to 1.5. An empty tape stops
        // here, which also keeps 0 out of the division below.
        if (pos >= recorded + 1.0) {
            if (d.I(S::mLoop) == 0 || recorded <= 0) {
                StopPlaying(d);
                return;
            }
            pos = std::fmod(pos, static_cast<double>(recorded));
            // An endless position (an endless speed) has no place on the tape: the start.
            if (!(pos >= 0.0)) pos = 0.0;
            d.Send(S::mWrapOut, S::kWrapList, 1.0f);
        }
        if (audio == nullptr) {
            StopPlaying(d);
            return;
        }
        // Linear interpolation between two frames: position 10.25 gives frame 10 and fraction
        // 0.25, so the output is three quarters of frame 10 and one quarter of frame 11.
        const auto i = static_cast<std::int32_t>(pos);
        const auto f = static_cast<float>(pos - i);
        d.SetI(S::mWritePos, i);
        const std::int32_t tapeChannels = audio->GetNumChannels();
        for (int ch = 0; ch < Channels; ++ch) {
            // A tape with fewer channels than the deck plays its first channel on the remaining
            // output.
            const int from = ch < tapeChannels ? ch : 0;
            // Frame i + 1 is at most one past the recorded frames, inside the back guard.
            const float a = audio->GetSampleWrapped(i, from);
            const float b = audio->GetSample(i + 1, from);
            d.c[ch == 0 ? S::mOutL : S::mOutR] = a + (b - a) * f;
        }
    }
    // The product is the tape's own rate, so the position counts in tape time whatever the speed:
    // an ensemble at 44100 Hz and ratio 0.5 give 22050 Hz, and frame 11025 shows as 500 ms.
    const float tapeRate = d.c[S::mSampleRate] * d.c[S::mRateRatio];
    d.c[S::mPosMs] = tapeRate > 0.0f ? static_cast<float>(1000.0 * pos / tapeRate) : 0.0f;
    d.SetPos(pos + d.c[S::mIncrement]);
}

// The audio routine for one frame. It needs valid input pointers for its channel count, and
// settles pause, recording and playback in that order.
template <int Channels> void TapeDeckAudio(TModuleMem* mem) {
    const Deck d = Deck::Of(mem);
    if (!d.Valid()) return;
    if (!d.InMemory()) {
        const THDStreaming* stream = d.Stream();
        // While the stream is busy the whole frame is skipped, and outputs, flags and positions
        // keep their last values.
        if (stream != nullptr && stream->IsBusy()) return;
    }
    const std::int32_t state = d.I(S::mDeckState);
    if (state == S::kIdle) {
        Unshow(d, S::mRecShown, S::mRecOut, S::kRecList);
        Unshow(d, S::mPlayShown, S::mPlayOut, S::kPlayList);
        d.c[S::mPosMs] = 0.0f;
        d.SetI(S::mStreamedFrames, 0);
    }
    const float in[2] = {*mem->mppInputs[0], Channels == 2 ? *mem->mppInputs[1] : 0.0f};
    // Pause is tested ahead of recording and playback, so neither position advances and both go on
    // where they stood. A paused playback is silent; otherwise the input passes through.
    if (d.I(S::mPause) != 0) {
        Show(d, S::mPauseShown, S::mPauseOut, S::kPauseList);
        const bool playing = state == S::kPlaying;
        d.c[S::mOutL] = playing ? 0.0f : in[0];
        d.c[S::mOutR] = playing ? 0.0f : in[1];
        return;
    }
    Unshow(d, S::mPauseShown, S::mPauseOut, S::kPauseList);
    // The input is passed on first, so it is heard while idle or recording; PlayStep overwrites it
    // once it has samples.
    d.c[S::mOutL] = in[0];
    d.c[S::mOutR] = in[1];
    if (state == S::kRecording) {
        Record<Channels>(d, in);
        return;
    }
    // Reached only when the deck is neither paused nor recording, so the length of a finished
    // recording goes out on the next such frame. The flag is cleared first, and a request made
    // during the sending is kept.
    if (d.I(S::mLenStale) != 0) {
        d.SetI(S::mLenStale, 0);
        SendChangedLength(d);
    }
    if (state == S::kPlaying) PlayStep<Channels>(d);
}

// The deck of an event that the deck takes only while its module is there and no structure
// update runs.
Deck GuardedDeck(TModuleMem* mem) {
    if (!samplereading::SamplesReachable(mem)) return {nullptr, mem};
    return Deck::Of(mem);
}

void OnTapeSpeed(TModuleMem* mem, std::int32_t /*voice*/, float value) {
    const Deck d = GuardedDeck(mem);
    if (!d.Valid()) return;
    // Negative speeds and NaN become 0, which holds the position still; the deck does not play
    // backwards.
    d.c[S::mSpeed] = value > 0.0f ? value : 0.0f;
    d.c[S::mIncrement] = d.c[S::mSpeed] * d.c[S::mRateRatio];
}

void OnTapePosition(TModuleMem* mem, std::int32_t /*voice*/, float value) {
    const Deck d = GuardedDeck(mem);
    if (!d.Valid()) return;
    d.c[S::mStartMs] = value;
    // From ms to tape frames: 500 ms at 44100 Hz and ratio 0.5 are 11025 frames. The result is
    // also where Play starts and where a stop returns to.
    d.c[S::mStartPos] = value * d.c[S::mSampleRate] * d.c[S::mRateRatio] * 0.001f;
    if (d.InMemory()) {
        // In memory mode the jump takes effect at once, even during playback.
        d.SetPos(d.c[S::mStartPos]);
    } else if (THDStreaming* stream = d.Stream()) {
        // A frame the stream can take: none before the start, none beyond the int range.
        const double frame = std::clamp(static_cast<double>(d.c[S::mStartPos]), 0.0, 2147483647.0);
        // The clamp lets NaN through, and casting NaN to an integer is undefined, so the
        // self-comparison turns it into frame 0.
        stream->SetPlayPosition(static_cast<std::int32_t>(frame == frame ? frame : 0.0));
    }
}

void OnTapePause(TModuleMem* mem, std::int32_t /*voice*/, float value) {
    const Deck d = Deck::Of(mem);
    if (d.Valid()) d.SetI(S::mPause, value > 0.0f ? 1 : 0);
}

void OnTapeLoop(TModuleMem* mem, std::int32_t /*voice*/, float value) {
    const Deck d = Deck::Of(mem);
    if (!d.Valid()) return;
    d.SetI(S::mLoop, value > 0.0f ? 1 : 0);
    // The stream does its own wrapping in disk mode and must be told; memory playback reads the
    // flag in PlayStep.
    if (THDStreaming* stream = d.Stream()) stream->SetLoop(value > 0.0f);
}

// A positive value starts playback, anything else stops it and rewinds. While the deck records,
// both are ignored.
void OnTapePlay(TModuleMem* mem, std::int32_t /*voice*/, float value) {
    const Deck d = GuardedDeck(mem);
    if (!d.Valid()) return;
    const std::int32_t state = d.I(S::mDeckState);
    if (state == S::kRecording) return;
    THDStreaming* stream = d.Stream();
    if (!(value > 0.0f)) {
        d.SetPos(d.c[S::mStartPos]);
        d.c[S::mPosMs] = d.c[S::mStartMs];
        d.SetI(S::mDeckState, S::kIdle);
        if (!d.InMemory() && stream != nullptr) stream->StopPlayback(false);
        return;
    }
    // A repeated Play is ignored in disk mode, but in memory mode it starts the tape again from
    // the start position.
    if (!d.InMemory() && state == S::kPlaying) return;
    d.SetPos(d.c[S::mStartPos]);
    d.SetI(S::mLenStale, 1);
    TRecordBuffer* tape = d.Tape();
    if (d.InMemory()) {
        if (tape == nullptr || !tape->HasData()) return;
    } else {
        if (stream == nullptr || tape == nullptr) return;
        // The mode is read once, before queuing, so the test below judges the stream as it was
        // found: idle or already in playback goes on, any other mode leaves the deck state
        // unchanged.
        const std::int32_t mode = stream->GetMode();
        if (mode == THDStreaming::kModeIdle)
            stream->QueuePlayback(tape->GetFileName(), d.I(S::mNumChannels), d.I(S::mLoop) != 0, false);
        if (mode != THDStreaming::kModeIdle && mode != THDStreaming::kModePlayback) return;
        stream->ResumePlayback(d.I(S::mLoop) != 0);
    }
    // Set last, after every refusal. In disk mode the stream may not be playing yet, and PlayStep
    // waits for it.
    d.SetI(S::mDeckState, S::kPlaying);
}

void OnTapeRec(TModuleMem* mem, std::int32_t /*voice*/, float value) {
    const Deck d = GuardedDeck(mem);
    if (!d.Valid()) return;
    const bool recording = d.I(S::mDeckState) == S::kRecording;
    if (value > 0.0f) {
        if (recording) return;
        // Playback ends and the stream's jobs are stopped before the recording is queued, since
        // both use the same stream and tape.
        d.SetI(S::mDeckState, S::kIdle);
        if (THDStreaming* stream = d.Stream()) stream->StopJobs(false);
        const IAudioBuf* audio = d.Audio();
        StartRecording(d, audio != nullptr ? audio->GetNumChannels() : d.I(S::mNumChannels));
        return;
    }
    if (!recording) return;
    StopRecording(d);
    THDStreaming* stream = d.Stream();
    TRecordBuffer* tape = d.Tape();
    // The new file is queued for playback straight away, so that the stream can prepare it; the
    // deck itself stays idle until Play.
    if (!d.InMemory() && stream != nullptr && tape != nullptr)
        stream->QueuePlayback(tape->GetFileName(), d.I(S::mNumChannels), d.I(S::mLoop) != 0, false);
}

} // namespace

// Fills the record from the links. The start position, loop and pause cells and the deck state
// keep their values, while rates, block sizes and mode are derived anew.
void BindDeck(TModuleMem* mem, const TapeDeckLinks& links) {
    const Deck d = Deck::Of(mem);
    if (!d.Valid()) return;
    d.SetRefTo(S::mMem, mem);
    const float speed = d.c[S::mSpeed];
    // A speed outside 0 to 10, the 0 of a cleared record or NaN becomes normal speed. A speed of 0
    // set through the input therefore also turns into 1 here.
    if (!(speed > 0.0f && speed <= 10.0f)) d.c[S::mSpeed] = 1.0f;
    d.SetI(S::mNumChannels, mem->mType == MT_Tapedeck2Ch ? 2 : 1);
    TRecordBuffer* tape = links.tape;
    IAudioBuf* audio = tape != nullptr ? &tape->GetBuffer() : nullptr;
    THDStreaming* stream = links.stream;
    d.SetRefTo(S::mRecordBuffer, tape);
    d.SetRefTo(S::mAudioBuf, audio);
    d.SetRefTo(S::mBlockBuffer, links.blockBuffer);
    d.SetRefTo(S::mStreaming, stream);
    const std::int32_t ensembleRate = links.ensembleRate;
    const float rate = static_cast<float>(ensembleRate >= 1 ? ensembleRate : 44100);
    d.c[S::mSampleRate] = rate;
    const std::int32_t blockFrames =
        std::clamp(links.deviceBlockFrames, S::kMinBlockFrames, S::kMaxBlockFrames);
    d.SetI(S::mBlockFrames, blockFrames);
    d.SetI(S::mNextBlockFrames, blockFrames);
    d.SetI(S::mBlockChange, 0);
    const bool disk = tape != nullptr && tape->IsDiskMode();
    // A deck without a tape counts as memory mode with no frames, and Play and Rec then refuse to
    // start.
    d.SetI(S::mInMemory, disk ? 0 : 1);
    if (disk)
        d.c[S::mRateRatio] =
            stream != nullptr ? static_cast<float>(stream->GetFileSampleRate() / rate) : 1.0f;
    else
        d.c[S::mRateRatio] = audio != nullptr ? static_cast<float>(audio->GetSampleRate()) / rate : 1.0f;
    // Depends on the speed and ratio settled above: a 22050 Hz tape in a 44100 Hz ensemble
    // advances half a frame per output frame at speed 1.
    d.c[S::mIncrement] = d.c[S::mRateRatio] * d.c[S::mSpeed];
    d.SetI(S::mLenStale, 1);
    if (disk) {
        // Only an idle stream is given the file, so a job already under way is left alone. The
        // start position is set before the file is queued.
        if (stream != nullptr && stream->GetMode() == THDStreaming::kModeIdle && tape->HasFileName() &&
            QX::GP::FileManager::exists(tape->GetFileName())) {
            const double frame = std::clamp(static_cast<double>(d.c[S::mStartPos]), 0.0, 2147483647.0);
            stream->SetPlayPosition(static_cast<std::int32_t>(frame));
            stream->QueuePlayback(tape->GetFileName(), d.I(S::mNumChannels), d.I(S::mLoop) != 0, true);
        }
    } else {
        // The deck never records or plays beyond the frames the buffer has.
        const std::int32_t frames = audio != nullptr ? audio->GetNumFrames() : 0;
        d.SetI(S::mEndFrame, frames);
        d.SetI(S::mRecordedFrames, tape != nullptr ? std::clamp(tape->GetDataFrames(), 0, frames) : 0);
    }
    // Sends at once if the length is known by now. The stale flag makes the audio routine measure
    // again later, and an unchanged length is not sent twice.
    SendChangedLength(d);
}

void RebindDeck(TModuleMem* mem, const TapeDeckLinks& links) {
    const Deck d = Deck::Of(mem);
    if (!d.Valid()) return;
    TRecordBuffer* tape = links.tape;
    d.SetRefTo(S::mRecordBuffer, tape);
    d.SetI(S::mInMemory, tape != nullptr && tape->IsDiskMode() ? 0 : 1);
    BindDeck(mem, links);
}

void ReleaseDeck(TModuleMem* mem) {
    const Deck d = Deck::Of(mem);
    if (!d.Valid()) return;
    // The recording is ended first, because StopRecording still needs the links, the write
    // position and the streamed count that are cleared below.
    if (d.I(S::mDeckState) == S::kRecording) StopRecording(d);
    if (!d.InMemory())
        if (THDStreaming* stream = d.Stream()) stream->StopJobs(false);
    d.SetI(S::mDeckState, S::kIdle);
    d.SetPos(0.0);
    d.c[S::mStartMs] = 0.0f;
    d.SetI(S::mStreamedFrames, 0);
    d.SetI(S::mWritePos, 0);
    // Until the deck is bound again it neither records nor plays any frame of the old buffer.
    d.SetI(S::mEndFrame, 0);
    d.SetI(S::mRecordedFrames, 0);
}

// There is no polyphonic form, so the result is null for it. A channel count other than 2 gets the
// one-channel routine.
AudioRoutine PickTapeDeckForm(int channels, bool poly) {
    if (poly) return nullptr;
    return channels == 2 ? &TapeDeckAudio<2> : &TapeDeckAudio<1>;
}

namespace {

constexpr EventRoutines kTapeDeckEventRows[] = {
    {S::kRecId, kSamplingListed, &OnTapeRec, &OnTapeRec},
    {S::kPlayId, kSamplingListed, &OnTapePlay, &OnTapePlay},
    {S::kLoopId, kSamplingListed, &OnTapeLoop, &OnTapeLoop},
    {S::kPauseId, kSamplingListed, &OnTapePause, &OnTapePause},
    {S::kPosId, kSamplingListed, &OnTapePosition, &OnTapePosition},
    {S::kSpdId, kSamplingListed, &OnTapeSpeed, &OnTapeSpeed},
};

} // namespace

std::span<const EventRoutines> TapeDeckEventRows() {
    return kTapeDeckEventRows;
}

double DeckRecordPosition(TModuleMem* mem) {
    const Deck d = Deck::Of(mem);
    if (!d.Valid()) return -1.0;
    if (d.I(S::mDeckState) != S::kRecording) return 0.0;
    // The sum is formed in double, so that a long disk recording cannot overflow the 32-bit
    // counts.
    return d.InMemory() ? d.I(S::mWritePos)
                        : static_cast<double>(d.I(S::mStreamedFrames)) + d.I(S::mWritePos);
}

bool DeckIsRecording(TModuleMem* mem) {
    const Deck d = Deck::Of(mem);
    return d.Valid() && d.I(S::mDeckState) == S::kRecording;
}

double DeckPlayPosition(TModuleMem* mem) {
    const Deck d = Deck::Of(mem);
    return d.Valid() ? d.Pos() : -1.0;
}

} // namespace TapeDeck
