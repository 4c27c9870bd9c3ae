/*
 * Checks audio buffers by their bytes as well as by their converted samples: layout, sample
 * scaling, wrapped reads, guard frames, reallocation and the stream form. The helpers make a
 * buffer at 44100 Hz, put its stream form into a memory stream and read stored values raw, so that
 * the tests can compare exact numbers. Failure cases also check that a refused call leaves the old
 * state. The count of living buffers and the heap are shared by all tests, so the last test needs
 * every buffer of the others to be gone.
 */
#include "TAudioBuf.h"

#include "THeap.h"
#include "TInOut.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

EPtr<IAudioBuf> MakeBuf(int32_t isFloat, int32_t interleaved, int32_t bits, int32_t channels, int32_t frames,
                        int32_t guard = 0) {
    return EPtr<IAudioBuf>(TAudioBuf::Create(isFloat, interleaved, bits, channels, 44100, frames, guard));
}

// A memory stream over exactly the given bytes, positioned at the start.
void LoadBytes(MemoryFile& m, std::vector<char>& bytes) {
    // ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper, not
    // the test that called it.
    ASSERT_TRUE(m.attach(QX::GP::kModeRead, bytes.data(), static_cast<int>(bytes.size())));
}

// The byte order has to be set before the write, as the numbers pass through it. The position
// after the write is the length of the form, and the bytes are copied out before the stream goes.
std::vector<char> StreamFormOf(IAudioBuf& buf, int32_t order) {
    MemoryFile m;
    EXPECT_TRUE(m.create(QX::GP::kModeReadWrite, 0, 4096));
    m.SetByteOrder(order);
    buf.WriteToStream(m);
    const char* block = static_cast<const char*>(m.getBlock());
    return std::vector<char>(block, block + m.getPosition());
}

// T must have the width of the stored sample; memcpy reads it without any demand on alignment or
// on the type behind the address.
template <class T> T Stored(IAudioBuf& buf, int32_t frame, int32_t channel) {
    T value;
    std::memcpy(&value, buf.GetSampleAddress(frame, channel), sizeof value);
    return value;
}

} // namespace

TEST(TAudioBuf, DefaultAndFormattedBuffersHoldTheirLayout) {
    TAudioBuf plain;
    EXPECT_EQ(plain.GetNumFrames(), 0);
    EXPECT_EQ(plain.GetNumChannels(), 2);
    EXPECT_EQ(plain.GetSampleRate(), 44100);
    EXPECT_EQ(plain.IsInterleaved(), 0);
    EXPECT_EQ(plain.GetBitsPerSample(), 32);
    EXPECT_EQ(plain.IsFloat(), 1);
    EXPECT_EQ(plain.GetGuardFrames(), 0);
    EXPECT_EQ(plain.GetChannelBlocks()[0], nullptr);
    EXPECT_EQ(plain.GetChannelBlocks()[1], nullptr);

    // Five channels are clamped to two blocks of 2 * (100 + 8) bytes, cleared.
    EPtr<IAudioBuf> buf = MakeBuf(0, 0, 16, 5, 100, 4);
    ASSERT_TRUE(buf);
    EXPECT_EQ(buf->GetNumChannels(), 2);
    EXPECT_EQ(buf->GetBytesPerSample(), 2);
    // 2 channels * 100 frames * 2 bytes are 400, without guard frames. The stream form adds only
    // its six header words of 4 bytes, which makes 424.
    EXPECT_EQ(buf->GetDataSizeBytes(), 400);
    EXPECT_EQ(buf->GetStreamSize(), 424);
    for (int c = 0; c < 2; ++c) {
        const char* block = static_cast<const char*>(buf->GetChannelBlocks()[c]);
        ASSERT_NE(block, nullptr);
        // Frame -4 is the first guard frame and so the start of the block. The channel end lies
        // after 4 guard and 100 data frames, before the 4 guard frames that follow.
        EXPECT_EQ(static_cast<char*>(buf->GetSampleAddress(-4, c)), block);
        EXPECT_EQ(static_cast<char*>(buf->GetChannelEnd(c)) - block, 2 * 104);
        EXPECT_EQ(std::vector<char>(block, block + 216), std::vector<char>(216, 0));
    }
    // Interleaved: channel after channel within a frame.
    EPtr<IAudioBuf> inter = MakeBuf(0, 1, 16, 2, 10, 1);
    // In samples: channel 1 + 2 channels * (1 guard frame + frame 3) = 9, which is 18 bytes into
    // the only block.
    EXPECT_EQ(static_cast<char*>(inter->GetSampleAddress(3, 1)) -
                  static_cast<char*>(inter->GetChannelBlocks()[0]),
              2 * (1 + 2 * (1 + 3)));
    EXPECT_DOUBLE_EQ(MakeBuf(1, 0, 32, 1, 44100)->GetLengthMs(), 1000.0);
}

TEST(TAudioBuf, IntegerSamplesConvertWithTheScaleAndSaturate) {
    struct Case {
        int32_t bits;
        float value;
        int32_t stored;
    };
    // The 16-bit scale is 32767 on both sides, so -1.0 gives -32767 and not -32768. Fractions are
    // cut towards zero: 0.99999 * 32767 is about 32766.67 and gives 32766, -0.5 * 127 is -63.5 and
    // gives -63.
    const Case cases[] = {
        {16, 1.0f, 32767},     {16, 0.99999f, 32766},  {16, 1.5f, 32767},      {16, -1.5f, -32767},
        {16, -1.0f, -32767},   {16, 1e30f, 32767},     {8, 1.0f, 127},         {8, 2.0f, 127},
        {8, -0.5f, -63},       {32, 0.5f, 1073741824}, {32, -1.0f, INT32_MIN}, {32, 1.0f, INT32_MAX},
        {32, 3.0f, INT32_MAX}, {12, 1.0f, 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.value));
        EPtr<IAudioBuf> buf = MakeBuf(0, 0, c.bits, 1, 4);
        buf->SetSample(1, c.value, 0);
        // The stored type follows the buffer's bytes per sample and not the bits asked for, since
        // 12-bit samples lie in two bytes with the 16-bit scale.
        const int32_t bytes = buf->GetBytesPerSample();
        const int32_t stored = bytes == 1   ? Stored<int8_t>(*buf, 1, 0)
                               : bytes == 2 ? Stored<int16_t>(*buf, 1, 0)
                                            : Stored<int32_t>(*buf, 1, 0);
        EXPECT_EQ(stored, c.stored);
    }
    EPtr<IAudioBuf> buf = MakeBuf(0, 0, 16, 1, 3);
    *static_cast<int16_t*>(buf->GetSampleAddress(0, 0)) = 32767;
    *static_cast<int16_t*>(buf->GetSampleAddress(1, 0)) = -32767;
    *static_cast<int16_t*>(buf->GetSampleAddress(2, 0)) = -32768;
    EXPECT_EQ(buf->GetSample(0, 0), 1.0f);
    EXPECT_EQ(buf->GetSample(1, 0), -1.0f);
    // Reading does not clamp: -32768 / 32767 lies a little below -1.
    EXPECT_FLOAT_EQ(buf->GetSample(2, 0), -1.0000305f);

    // 24-bit samples are neither converted nor written.
    EPtr<IAudioBuf> b24 = MakeBuf(0, 0, 24, 1, 2);
    // A nonzero pattern, so that the 0.0 read back can't come from a cleared block.
    std::memset(b24->GetSampleAddress(0, 0), 0x55, 3);
    EXPECT_EQ(b24->GetSample(0, 0), 0.0f);
    b24->SetSample(1, 0.5f, 0);
    EXPECT_EQ(Stored<uint8_t>(*b24, 1, 0), 0);
    EXPECT_THROW(StreamFormOf(*b24, 0), std::logic_error);
}

TEST(TAudioBuf, WrappedReadsMeansAndGuardFrames) {
    // Channel 0 holds f and channel 1 holds -f / 2, so the two channels and their mean, f / 4, can
    // be told apart.
    EPtr<IAudioBuf> buf = MakeBuf(1, 0, 32, 2, 100, 2);
    for (int f = 0; f < 100; ++f) {
        buf->SetSample(f, static_cast<float>(f), 0);
        buf->SetSample(f, -static_cast<float>(f) / 2, 1);
    }
    EXPECT_EQ(buf->GetSampleWrapped(-1, 0), 99.0f);
    EXPECT_EQ(buf->GetSampleWrapped(-100, 0), 0.0f);
    EXPECT_EQ(buf->GetSampleWrapped(250, 0), 50.0f);
    // INT32_MIN has no positive counterpart in 32 bits, so wrapping must not negate it. Its
    // remainder by 100 is -48, which wraps to frame 52.
    EXPECT_EQ(buf->GetSampleWrapped(INT32_MIN, 0), static_cast<float>((100 - 48) % 100));
    EXPECT_EQ(buf->GetSampleWrapped(40, -1), 10.0f); // (40 - 20) / 2

    // Writes reach the guard frames, never beyond them.
    buf->SetSample(-3, 7.0f, -1);
    // With two guard frames, -2 to 101 can be written; -3 and 102 are the first frames outside on
    // either side.
    buf->SetSample(102, 7.0f, -1);
    EXPECT_EQ(static_cast<float*>(buf->GetChannelBlocks()[0])[0], 0.0f);
    buf->SetSample(-2, 5.0f, 1);
    EXPECT_EQ(static_cast<float*>(buf->GetChannelBlocks()[1])[0], 5.0f);

    EPtr<IAudioBuf> ten = MakeBuf(1, 1, 32, 1, 10, 2);
    for (int f = 0; f < 10; ++f)
        ten->SetSample(f, static_cast<float>(f + 1), 0);
    ten->FillGuardFrames();
    // Frames 10 and 11 are the guard after the data and repeat frames 0 and 1, so a read across
    // the end goes on at the start.
    EXPECT_EQ(ten->GetSample(10, 0), 1.0f);
    EXPECT_EQ(ten->GetSample(11, 0), 2.0f);
    EXPECT_EQ(ten->GetSample(-2, 0), 8.0f);
    EXPECT_EQ(ten->GetSample(-1, 0), 9.0f);

    // With no frames there is no length to wrap by, and the blocks are null, so both calls must
    // return without touching samples.
    TAudioBuf empty;
    EXPECT_EQ(empty.GetSampleWrapped(5, -1), 0.0f);
    empty.FillGuardFrames();
}

TEST(TAudioBuf, AllocationKeepsOrReplacesBlocksAndRefusesBadCounts) {
    EPtr<IAudioBuf> buf = MakeBuf(1, 0, 32, 2, 8);
    void* before = buf->GetChannelBlocks()[0];
    // A count of 0 is no request to free: block and frame count stay.
    buf->Allocate(0);
    EXPECT_EQ(buf->GetChannelBlocks()[0], before);
    EXPECT_EQ(buf->GetNumFrames(), 8);
    // Both counts must be refused before the old block is given up; INT32_MAX frames of 4 bytes
    // are far beyond 32 bits.
    for (int32_t frames : {-1, INT32_MAX}) {
        try {
            buf->Allocate(frames);
            ADD_FAILURE() << frames;
        } catch (const std::bad_alloc& e) {
            EXPECT_STREQ(e.what(), "bad allocation");
        }
        EXPECT_EQ(buf->GetChannelBlocks()[0], before);
        EXPECT_EQ(buf->GetNumFrames(), 8);
    }
    buf->Allocate(20);
    EXPECT_EQ(buf->GetNumFrames(), 20);

    // Channels: blocks come and go with them; an interleaved block is made for the new count.
    buf->SetNumChannels(1);
    // Without interleaving each channel has a block of its own, so dropping to one channel leaves
    // the second pointer null.
    EXPECT_EQ(buf->GetChannelBlocks()[1], nullptr);
    buf->SetNumChannels(2);
    ASSERT_NE(buf->GetChannelBlocks()[1], nullptr);
    // The last frame is written to show that the new block was made for all 20 frames.
    buf->SetSample(19, 1.0f, 1);
    // Creation clamps five channels to two, but the setter throws when a buffer that is not
    // interleaved is asked for a third.
    EXPECT_THROW(buf->SetNumChannels(3), std::logic_error);
    EPtr<IAudioBuf> inter = MakeBuf(0, 1, 16, 2, 4);
    inter->SetNumChannels(6);
    inter->SetSample(3, 0.5f, 5);
    EXPECT_EQ(inter->GetNumChannels(), 6);
}

TEST(TAudioBuf, StreamFormRoundTripsInBothByteOrders) {
    // Mono float, little-endian: 3, 1, rate, 0, 32, 1, then the three floats.
    EPtr<IAudioBuf> mono = MakeBuf(1, 0, 32, 1, 3);
    const float values[] = {0.5f, -1.0f, 0.25f};
    for (int f = 0; f < 3; ++f)
        mono->SetSample(f, values[f], 0);
    std::vector<char> bytes = StreamFormOf(*mono, 0);
    ASSERT_EQ(bytes.size(), 36u);
    // The header is compared as native integers, so this check expects a little-endian machine.
    const int32_t header[] = {3, 1, 44100, 0, 32, 1};
    EXPECT_EQ(std::memcmp(bytes.data(), header, 24), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 24, values, 12), 0);

    // The target starts with another format and more frames. Reading replaces these but keeps the
    // guard of 4, which is not in the stream, and leaves the guard frames before the data at zero.
    TAudioBuf back(0, 0, 16, 1, 8000, 50, 4);
    MemoryFile in;
    LoadBytes(in, bytes);
    back.ReadFromStream(in, 0);
    EXPECT_EQ(back.GetNumFrames(), 3);
    EXPECT_EQ(back.IsFloat(), 1);
    EXPECT_EQ(back.GetGuardFrames(), 4);
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(back.GetSample(f, 0), values[f]);
    for (int f = -4; f < 0; ++f)
        EXPECT_EQ(back.GetSample(f, 0), 0.0f);

    // Stereo 16-bit and 8-bit, big-endian: the values survive the swap.
    for (int32_t bits : {8, 16}) {
        EPtr<IAudioBuf> stereo = MakeBuf(0, 0, bits, 2, 5);
        for (int f = 0; f < 5; ++f) {
            stereo->SetSample(f, 0.1f * f, 0);
            stereo->SetSample(f, -0.2f * f, 1);
        }
        std::vector<char> big = StreamFormOf(*stereo, TInOut::kBigEndian);
        // The frame count comes first; in big-endian order its low byte is the fourth.
        EXPECT_EQ(big[3], 5);
        MemoryFile m;
        LoadBytes(m, big);
        m.SetByteOrder(TInOut::kBigEndian);
        TAudioBuf copy;
        copy.ReadFromStream(m, 0);
        for (int c = 0; c < 2; ++c)
            for (int f = 0; f < 5; ++f)
                EXPECT_EQ(copy.GetSample(f, c), stereo->GetSample(f, c));
    }
}

TEST(TAudioBuf, AStreamFormThatDoesNotFitLeavesTheBufferAsItWas) {
    struct Case {
        const char* what;
        std::vector<int32_t> words;
    };
    // Each row breaks one rule. INT32_MAX frames * 2 channels * 4 bytes would wrap to -8 in 32
    // bits and slip past a size check. The last four rows hold enough sample bytes, so only their
    // format can be the reason for the refusal.
    const Case cases[] = {
        {"cut short header", {3, 1, 44100}},
        {"more frames than bytes", {1000, 1, 44100, 0, 16, 0, 1, 2}},
        {"frame count beyond 32 bits of bytes", {INT32_MAX, 2, 44100, 0, 32, 1, 0}},
        {"negative frames", {-1, 1, 44100, 0, 16, 0}},
        {"three channels", {1, 3, 44100, 0, 16, 0, 0, 0}},
        {"interleaved", {1, 1, 44100, 1, 16, 0, 0}},
        {"24 bits", {1, 1, 44100, 0, 24, 0, 0}},
        {"16-bit float", {1, 1, 44100, 0, 16, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> bytes(c.words.size() * 4);
        std::memcpy(bytes.data(), c.words.data(), bytes.size());
        MemoryFile m;
        LoadBytes(m, bytes);
        // Frame count, rate and sample differ from the headers above, so a header taken over
        // before the checks are done would show.
        TAudioBuf buf(1, 0, 32, 1, 22050, 2, 0);
        buf.SetSample(1, 0.75f, 0);
        EXPECT_THROW(buf.ReadFromStream(m, 0), std::logic_error);
        EXPECT_EQ(buf.GetNumFrames(), 2);
        EXPECT_EQ(buf.GetSampleRate(), 22050);
        EXPECT_EQ(buf.GetSample(1, 0), 0.75f);
    }
}

TEST(TAudioBuf, TheLastBufferDestroysTheSharedHeap) {
    ASSERT_EQ(TAudioBuf::LiveBuffers(), 0);
    EXPECT_EQ(TAudioBuf::SharedHeap(), nullptr);
    {
        EPtr<IAudioBuf> a(CreateAudioBuf());
        // A default buffer is enough to make the heap, though it has no blocks yet.
        EXPECT_NE(TAudioBuf::SharedHeap(), nullptr);
        EPtr<IAudioBuf> b = MakeBuf(0, 0, 16, 2, 10);
        EXPECT_EQ(TAudioBuf::LiveBuffers(), 2);
        EXPECT_EQ(AsAudioBuf(b.Get()), b.Get());
    }
    EXPECT_EQ(TAudioBuf::LiveBuffers(), 0);
    EXPECT_EQ(TAudioBuf::SharedHeap(), nullptr);
}
