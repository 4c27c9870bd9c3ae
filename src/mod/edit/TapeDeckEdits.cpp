/*
 * Copies, cuts and overwrites frames of the audio a tape-deck module has recorded. All three edits
 * trim the requested range to the deck's length, and a cut or paste that would change nothing
 * returns before playing is disturbed. Otherwise these two open a TapeEdit scope, write the
 * samples channel by channel and mark the tape modified; leaving the scope hands the tape back to
 * the module. Copying only reads the tape and opens no such scope.
 */
#include "TapeDeckEdits.h"

#include "AudioProcessingLink.h"
#include "IAudioBuf.h"
#include "ModuleTypeTable.h"
#include "TAudioBuf.h"
#include "TRecordBuffer.h"
#include "TSModul.h"

#include <algorithm>

namespace {

constexpr int32_t kClipGuardFrames = 10;

TRecordBuffer* TapeOf(const TSModul& module) {
    return IsTapeDeckType(module.mType) ? module.mpRecordBuffer : nullptr;
}

// The frames an edit from `start` of up to `length` frames covers within the deck's length.
int32_t CoveredFrames(const TSModul& module, int32_t start, int32_t length) {
    const int32_t total = TapeDeckLength(module);
    // A range that starts outside the tape counts as empty and is not shifted into it. Ten
    // recorded frames with start 8 and length 5 give min(5, 10 - 8) = 2; comparing with total -
    // start avoids the overflow that start + length could hit.
    if (start < 0 || start >= total || length <= 0) return 0;
    return std::min(length, total - start);
}

// Holds the deck's sample playing off and the blocks back while the tape changes; then the deck
// takes the tape anew.
class TapeEdit {
public:
    // Members are built in declaration order: playing is suspended first, then the blocks are
    // held. Destruction runs backwards, so the deck's state is updated after this hold is
    // released.
    explicit TapeEdit(TSModul& module) : mSuspension(module), mHold(module.mpEnsemble) {}

private:
    struct Suspension {
        explicit Suspension(TSModul& module) : mModule(module) { mModule.SuspendForSampleLoad(); }
        ~Suspension() {
            mModule.EndSampleLoad();
            mModule.UpdateTapeDeckState(false);
        }
        Suspension(const Suspension&) = delete;
        Suspension& operator=(const Suspension&) = delete;
        TSModul& mModule;
    };
    // Released before the suspension ends.
    Suspension mSuspension;
    TBlockHold mHold;
};

} // namespace

int32_t TapeDeckLength(const TSModul& module) {
    TRecordBuffer* tape = TapeOf(module);
    if (tape == nullptr) return 0;
    const int32_t frames = tape->GetBuffer().GetNumFrames();
    return std::clamp(tape->GetDataFrames(), 0, std::max(frames, 0));
}

IAudioBuf* TapeDeckBuffer(const TSModul& module) {
    TRecordBuffer* tape = TapeOf(module);
    return tape != nullptr ? &tape->GetBuffer() : nullptr;
}

IAudioBuf* CopyTapeFrames(const TSModul& module, int32_t start, int32_t length) {
    IAudioBuf* deck = TapeDeckBuffer(module);
    if (deck == nullptr || length < 0) return nullptr;
    IAudioBuf* copy =
        TAudioBuf::Create(deck->IsFloat(), deck->IsInterleaved(), deck->GetBitsPerSample(),
                          deck->GetNumChannels(), deck->GetSampleRate(), length, kClipGuardFrames);
    if (copy == nullptr) return nullptr;
    const int32_t count = CoveredFrames(module, start, length);
    const int32_t channels = std::min(deck->GetNumChannels(), copy->GetNumChannels());
    for (int32_t ch = 0; ch < channels; ++ch)
        for (int32_t j = 0; j < count; ++j)
            copy->SetSample(j, deck->GetSampleWrapped(start + j, ch), ch);
    return copy;
}

int32_t RemoveTapeFrames(TSModul& module, int32_t start, int32_t length) {
    const int32_t count = CoveredFrames(module, start, length);
    if (count == 0) return 0;
    TRecordBuffer* tape = TapeOf(module);
    {
        TapeEdit edit(module);
        IAudioBuf& deck = tape->GetBuffer();
        const int32_t total = TapeDeckLength(module);
        // Ascending order matters because source and target overlap: each frame is read before it
        // is overwritten. Cutting 3 frames at 2 from 10 moves frames 5 to 9 down to 2 to 6 and
        // leaves a length of 7.
        for (int32_t ch = 0; ch < deck.GetNumChannels(); ++ch)
            for (int32_t j = 0; j < total - start - count; ++j)
                deck.SetSample(start + j, deck.GetSampleWrapped(start + count + j, ch), ch);
        tape->SetDataFrames(total - count);
        tape->SetModified();
    }
    return count;
}

int32_t PasteTapeFrames(TSModul& module, IAudioBuf& clip, int32_t start, int32_t length) {
    const int32_t count = CoveredFrames(module, start, length);
    if (count == 0 || clip.GetNumFrames() <= 0) return 0;
    TRecordBuffer* tape = TapeOf(module);
    {
        TapeEdit edit(module);
        IAudioBuf& deck = tape->GetBuffer();
        const int32_t channels = std::min(deck.GetNumChannels(), clip.GetNumChannels());
        // The wrapped read repeats the clip: two clip frames pasted over five are read as 0, 1, 0,
        // 1, 0.
        for (int32_t ch = 0; ch < channels; ++ch)
            for (int32_t j = 0; j < count; ++j)
                deck.SetSample(start + j, clip.GetSampleWrapped(j, ch), ch);
        tape->SetModified();
    }
    return count;
}
