// Tape-deck edits: what Copy takes into its new buffer (zeros past the deck's length), what Cut
// leaves and how far it shortens the deck, how Paste repeats a shorter clip within the deck's
// length and the channels both have, modules without a deck, and that the frames change only while
// the blocks are held off.
#include "TapeDeckEdits.h"

#include "IAudioBuf.h"
#include "ModTestSupport_test.h"
#include "ModuleTypeId.h"
#include "ProcessingTestSupport_test.h"
#include "TAudioBuf.h"
#include "TRecordBuffer.h"
#include "TSModul.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

struct BufferDeleter {
    void operator()(IAudioBuf* buffer) const {
        if (buffer != nullptr) buffer->Destroy();
    }
};
using Buffer = std::unique_ptr<IAudioBuf, BufferDeleter>;

// A controller that notes the deck's recorded length whenever the blocks are held off and let go.
class HoldWatch : public proctest::TestController {
public:
    explicit HoldWatch(TEnsemble& ensemble) : TestController(ensemble) {}
    bool HoldBlocks() override {
        if (depth++ == 0 && deck != nullptr) heldAt.push_back(deck->mpRecordBuffer->GetDataFrames());
        return true;
    }
    void ReleaseBlocks() override {
        if (--depth == 0 && deck != nullptr) releasedAt.push_back(deck->mpRecordBuffer->GetDataFrames());
    }
    TSModul* deck = nullptr;
    int depth = 0;
    std::vector<int32_t> heldAt;
    std::vector<int32_t> releasedAt;
};

// Samples in sixteenths, which the deck's 16-bit samples hold exactly.
constexpr float kUnit = 1.0f / 16.0f;

// A deck whose first `length` frames hold 0, 1, 2, ... units (the second channel the same, negated).
struct Deck {
    explicit Deck(int type = MT_Tapedeck1Ch, int32_t length = 10) {
        module = modtest::CreateThroughHistory(s.ensemble, s.top.get(), type);
        IAudioBuf& buffer = module->mpRecordBuffer->GetBuffer();
        for (int32_t i = 0; i < length; ++i) {
            buffer.SetSample(i, static_cast<float>(i) * kUnit, 0);
            if (buffer.GetNumChannels() > 1) buffer.SetSample(i, -static_cast<float>(i) * kUnit, 1);
        }
        module->mpRecordBuffer->SetDataFrames(length);
    }
    std::vector<float> Frames(int32_t channel = 0) const {
        std::vector<float> out;
        IAudioBuf& buffer = module->mpRecordBuffer->GetBuffer();
        for (int32_t i = 0; i < TapeDeckLength(*module); ++i)
            out.push_back(std::round(buffer.GetSample(i, channel) / kUnit));
        return out;
    }
    static std::vector<float> Frames(IAudioBuf& buffer, int32_t channel = 0) {
        std::vector<float> out;
        for (int32_t i = 0; i < buffer.GetNumFrames(); ++i)
            out.push_back(std::round(buffer.GetSample(i, channel) / kUnit));
        return out;
    }

    proctest::Structure s;
    TSModul* module = nullptr;
};

TEST(TapeDeckEdits, CopyTakesTheSelectionAndLeavesZerosPastTheDecksLength) {
    const struct Case {
        int32_t start, length;
        std::vector<float> copied;
    } cases[] = {
        {2, 3, {2, 3, 4}},
        {0, 1, {0}},
        // Beyond the data: the frames past its end are not copied into.
        {8, 5, {8, 9, 0, 0, 0}},
        // At or past the end, or before the start: a buffer of the selection's length, nothing in it.
        {10, 4, {0, 0, 0, 0}},
        {25, 2, {0, 0}},
        {-1, 2, {0, 0}},
        {3, 0, {}},
    };
    Deck deck(MT_Tapedeck2Ch);
    IAudioBuf& source = *TapeDeckBuffer(*deck.module);
    for (const Case& c : cases) {
        Buffer copy(CopyTapeFrames(*deck.module, c.start, c.length));
        ASSERT_NE(copy, nullptr) << c.start;
        EXPECT_EQ(copy->GetNumFrames(), c.length);
        EXPECT_EQ(copy->GetGuardFrames(), 10);
        EXPECT_EQ(copy->GetNumChannels(), 2);
        EXPECT_EQ(copy->GetSampleRate(), source.GetSampleRate());
        EXPECT_EQ(copy->IsFloat(), source.IsFloat());
        EXPECT_EQ(Deck::Frames(*copy), c.copied) << c.start << "+" << c.length;
        std::vector<float> negated;
        for (float v : c.copied)
            negated.push_back(-v);
        EXPECT_EQ(Deck::Frames(*copy, 1), negated) << c.start << "+" << c.length;
    }
    // The deck is as it was.
    EXPECT_EQ(deck.Frames(), (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(CopyTapeFrames(*deck.module, 0, -1), nullptr);
}

TEST(TapeDeckEdits, CutMovesTheRestDownAndShortensTheDeck) {
    const struct Case {
        int32_t start, length;
        int32_t removed;
        std::vector<float> left;
    } cases[] = {
        {2, 3, 3, {0, 1, 5, 6, 7, 8, 9}},
        {0, 1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        // Reaching the end: the rest goes.
        {7, 10, 3, {0, 1, 2, 3, 4, 5, 6}},
        {0, 10, 10, {}},
        // At or past the end, or nothing selected: nothing changes.
        {10, 2, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {4, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {-2, 3, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        Deck deck(MT_Tapedeck2Ch);
        EXPECT_EQ(RemoveTapeFrames(*deck.module, c.start, c.length), c.removed) << c.start;
        EXPECT_EQ(deck.Frames(), c.left) << c.start << "+" << c.length;
        std::vector<float> negated;
        for (float v : c.left)
            negated.push_back(-v);
        EXPECT_EQ(deck.Frames(1), negated) << c.start << "+" << c.length;
        EXPECT_EQ(deck.module->mpRecordBuffer->GetDataFrames(), static_cast<int32_t>(c.left.size()));
    }
}

TEST(TapeDeckEdits, PasteRepeatsAShorterClipWithinTheDecksLength) {
    // A mono clip of two frames (7 and 8 units).
    Buffer clip(TAudioBuf::Create(1, 0, 32, 1, 44100, 2, 10));
    ASSERT_NE(clip, nullptr);
    clip->SetSample(0, 7.0f * kUnit, 0);
    clip->SetSample(1, 8.0f * kUnit, 0);
    const struct Case {
        int32_t start, length;
        int32_t written;
        std::vector<float> frames;
    } cases[] = {
        {1, 5, 5, {0, 7, 8, 7, 8, 7, 6, 7, 8, 9}},
        {0, 1, 1, {7, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        // Beyond the data: only the frames up to its end are written; the length stays.
        {8, 5, 2, {0, 1, 2, 3, 4, 5, 6, 7, 7, 8}},
        {10, 3, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {-1, 3, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        Deck deck(MT_Tapedeck2Ch);
        EXPECT_EQ(PasteTapeFrames(*deck.module, *clip, c.start, c.length), c.written) << c.start;
        EXPECT_EQ(deck.Frames(), c.frames) << c.start << "+" << c.length;
        // The deck's second channel has no partner in the clip.
        EXPECT_EQ(deck.Frames(1), (std::vector<float>{0, -1, -2, -3, -4, -5, -6, -7, -8, -9})) << c.start;
    }
    // A clip without frames writes nothing.
    Deck deck;
    Buffer empty(TAudioBuf::Create(1, 0, 32, 1, 44100, 0, 10));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(PasteTapeFrames(*deck.module, *empty, 0, 4), 0);
    EXPECT_EQ(deck.Frames(), (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(TapeDeckEdits, AModuleWithoutADeckHasNothingToEdit) {
    proctest::Structure s;
    TSModul* fader = modtest::CreateThroughHistory(s.ensemble, s.top.get(), MT_Fader);
    Buffer clip(TAudioBuf::Create(1, 0, 32, 1, 44100, 4, 10));
    EXPECT_EQ(TapeDeckLength(*fader), 0);
    EXPECT_EQ(TapeDeckBuffer(*fader), nullptr);
    EXPECT_EQ(CopyTapeFrames(*fader, 0, 4), nullptr);
    EXPECT_EQ(RemoveTapeFrames(*fader, 0, 4), 0);
    EXPECT_EQ(PasteTapeFrames(*fader, *clip, 0, 4), 0);
}

TEST(TapeDeckEdits, TheFramesChangeWhileTheBlocksAreHeldOff) {
    Deck deck;
    HoldWatch watch(deck.s.ensemble);
    watch.deck = deck.module;
    ASSERT_EQ(RemoveTapeFrames(*deck.module, 2, 3), 3);
    // One hold saw the old length when it began and the new one when it ended: the change fell
    // within it, between blocks.
    ASSERT_EQ(watch.heldAt.size(), watch.releasedAt.size());
    bool within = false;
    for (size_t i = 0; i < watch.heldAt.size(); ++i)
        within = within || (watch.heldAt[i] == 10 && watch.releasedAt[i] == 7);
    EXPECT_TRUE(within);
    EXPECT_EQ(watch.depth, 0);
    // The deck plays again afterwards (the sample mode the suspension saved is back).
    EXPECT_EQ(deck.module->mBusy, 0);
}

} // namespace
