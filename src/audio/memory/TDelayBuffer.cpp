/*
 * Keeps one audio ring per voice for a delay module and replaces the whole set when the voice
 * count, length or sample rate changes. Such a change stores the new size first and then runs
 * Reallocate, which makes cleared rings, has the module rebind to them and releases the old ones,
 * so recorded audio does not survive. If a ring can't be made, the old set returns and the caller
 * of Reallocate settles the sizes. One chosen voice can be saved to an audio file.
 */
#include "TDelayBuffer.h"

#include "AudioFileInterface.h"
#include "IAudioBuf.h"
#include "TAudioBuf.h"
#include "TEnsemble.h"
#include "TMessageText.h"
#include "TModuleMem.h"
#include "TProgressWorker.h"
#include "TSModul.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

namespace {

// Negative means no forced failure. With 2 and four voices, two rings are made and the third
// throws; the count then stays at 0, so later rings fail too.
int32_t gRingsBeforeFailure = -1;

int32_t RoundVoices(int32_t voices) {
    if (voices <= 1) return voices < 0 ? 0 : voices;
    const int32_t rounded = (voices + kVoiceGroupSize - 1) / kVoiceGroupSize * kVoiceGroupSize;
    return rounded > IDelayBuffer::kMaxVoices ? IDelayBuffer::kMaxVoices : rounded;
}

int32_t EnsembleRate(const TSModul& module) {
    return module.mpEnsemble != nullptr ? module.mpEnsemble->GetSampleRate() : 44100;
}

IAudioBuf* MakeRing(int32_t rate, int32_t frames) {
    if (gRingsBeforeFailure == 0) throw std::bad_alloc();
    if (gRingsBeforeFailure > 0) --gRingsBeforeFailure;
    IAudioBuf* ring = TAudioBuf::Create(1, 0, 32, 1, rate, frames, IDelayBuffer::kGuardFrames);
    if (ring == nullptr) throw std::bad_alloc();
    return ring;
}

} // namespace

// Rounds up so that the ring is not shorter than the time asked for: 1 ms at 44100 is 44.1 and
// gives 45 frames.
int32_t DelayMsToFrames(double ms, int32_t rate) {
    const double frames = std::ceil(ms * rate * 0.001);
    // Written as a negated test so that NaN also gives 0.
    if (!(frames > 0.0)) return 0;
    return frames >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(frames);
}

// Cuts the fraction off: 45 frames at 44100 are 1.02 ms and give 1.
int32_t DelayFramesToMs(int32_t frames, int32_t rate) {
    return rate > 0 ? static_cast<int32_t>(static_cast<double>(frames) / rate * 1000.0) : 0;
}

TDelayBuffer::TDelayBuffer(TSModul& module, int32_t voices, int32_t size, bool sizeInMs)
    : mModule(module), mSampleRate(EnsembleRate(module)) {
    mLength = sizeInMs ? DelayMsToFrames(size, mSampleRate) : (size < 0 ? 0 : size);
    mNumVoices = RoundVoices(voices);
    Reallocate();
}

TDelayBuffer::~TDelayBuffer() {
    ReleaseAll(mBuffers);
}

void TDelayBuffer::ReleaseAll(Table& table) {
    for (IAudioBuf*& ring : table) {
        if (ring != nullptr) ring->Destroy();
        ring = nullptr;
    }
}

void TDelayBuffer::FailRingsAfter(int32_t count) {
    gRingsBeforeFailure = count;
}

void TDelayBuffer::Reallocate() {
    // Only the pointers are copied, so the old rings stay alive until the new set is complete and
    // can be put back if one fails.
    Table saved = mBuffers;
    mBuffers.fill(nullptr);
    try {
        for (int32_t v = 0; v < mNumVoices; ++v) {
            mBuffers[static_cast<std::size_t>(v)] = MakeRing(mSampleRate, mLength);
            mBuffers[static_cast<std::size_t>(v)]->Clear();
        }
    } catch (const std::exception&) {
        ReleaseAll(mBuffers);
        mBuffers = saved;
        throw;
    }
    // The module rebinds its states to the new rings before the old ones go.
    if (mModule.mpBuffer == this) mModule.UpdateDelayVoiceStates(true);
    ReleaseAll(saved);
}

void TDelayBuffer::SetNumVoices(int32_t voices) {
    const int32_t rounded = RoundVoices(voices);
    // Without a change in the rounded count the rings keep their audio.
    if (rounded == mNumVoices) return;
    mNumVoices = rounded;
    try {
        Reallocate();
    } catch (const std::exception&) {
        ReleaseAll(mBuffers);
        // Unlike a failed length change, this leaves the buffer with no voices, and save voice 0
        // makes SaveToFile report that there is no audio.
        mNumVoices = 0;
        mSaveVoice = 0;
        throw;
    }
    // The save voice counts from 1; it also returns from 0 to 1 once there are voices again.
    if (mSaveVoice > mNumVoices) mSaveVoice = mNumVoices;
    if (mSaveVoice < 1 && mNumVoices > 0) mSaveVoice = 1;
}

int32_t TDelayBuffer::GetMaxDelayTime() const {
    return DelayFramesToMs(mLength, mSampleRate);
}

void TDelayBuffer::SetMaxDelayTime(int32_t ms) {
    SetMaxDelayFrames(DelayMsToFrames(ms, mSampleRate));
}

void TDelayBuffer::SetMaxDelayFrames(int32_t frames) {
    const int32_t old = mLength;
    mLength = frames < 0 ? 0 : frames;
    try {
        Reallocate();
    } catch (const std::exception& e) {
        // Reallocate has restored the old rings but not the length, which must match them.
        mLength = old;
        MessageOk(std::string("Couldn't change maximum Delay Time!\n") + e.what());
    }
}

IAudioBuf* TDelayBuffer::GetVoiceBuffer(int32_t voice) {
#if !defined(_WIN32)
    // Callers pass a voice below the voice count; the host build stops at once when one does not.
    if (voice < 0 || voice >= kMaxVoices) {
        std::fprintf(stderr, "TDelayBuffer::GetVoiceBuffer: voice %d outside the table\n", voice);
        std::abort();
    }
#endif
    // Counts from 0; an entry at or past the voice count is null.
    return mBuffers[static_cast<std::size_t>(voice)];
}

void TDelayBuffer::SetSaveVoice(int32_t voice) {
    if (voice >= 1 && voice <= mNumVoices) mSaveVoice = voice;
}

void TDelayBuffer::UpdateSampleRate() {
    const int32_t rate = EnsembleRate(mModule);
    if (rate == mSampleRate) return;
    // Must be read before mSampleRate changes, since it converts with that rate. 45 frames at
    // 44100 give 1 ms, which becomes 48 frames at 48000.
    const int32_t ms = GetMaxDelayTime();
    const int32_t oldRate = mSampleRate;
    const int32_t oldLength = mLength;
    mSampleRate = rate;
    mLength = DelayMsToFrames(ms, rate);
    try {
        Reallocate();
    } catch (const std::exception& e) {
        mSampleRate = oldRate;
        mLength = oldLength;
        throw std::logic_error(std::string("A DelayBuffer couldn't be adjusted to the new Samplerate. ") +
                               e.what());
    }
}

// Standard exceptions end in a message here and do not reach the caller.
void TDelayBuffer::SaveToFile(const QX::GP::FileName& name) {
    const std::string shown = name.fileName();
    try {
        // After a failed voice change there is no ring to write.
        if (mSaveVoice < 1 || mSaveVoice > mNumVoices ||
            mBuffers[static_cast<std::size_t>(mSaveVoice - 1)] == nullptr)
            throw std::logic_error("The delay buffer holds no audio.");
        EPtr<IProgress> progress(
            CreateProgress(TStr(("Saving buffer to File " + shown).c_str()), TStr(), 0, 100, 0));
        EPtr<IAudioFile> file(OpenAudioFileForWriting(name, 0, 1, 16, 1, mSampleRate, 0, mLength, 0, 0, 0, 0,
                                                      mLength - 1, 60, nullptr, 0));
        if (file) {
            file->SetParentRange(TProgressRange(progress.Get(), 0, 100));
            file->Save(*mBuffers[static_cast<std::size_t>(mSaveVoice - 1)], mLength);
            file->EndProgress();
            file->Close();
        }
    } catch (const std::exception& e) {
        MessageBoxText("Couldn't save audio data to file " + shown + "!\n" + e.what(), 0);
    }
}

// Returns null when the object itself gets no memory, so a caller has to expect both null and an
// exception.
IDelayBuffer* MakeDelayBuffer(TSModul& module, int32_t voices, int32_t size, bool sizeInMs) {
    // A failure while the rings are made passes on to the caller.
    return new (std::nothrow) TDelayBuffer(module, voices, size, sizeInMs);
}
