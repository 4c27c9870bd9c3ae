// Streaming WAV and AIFF files: playback blocks of files made by sox and libsndfile (compared with
// the samples sox decodes), the loop through the wrap cache, cues, the counters, recordings read
// back, and lengths and positions outside the file.
#include "AudioFileChecks_test.h"
#include "AudioFileInterface.h"
#include "TAudioBuf.h"
#include "TestFolders_test.h"

#include "Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace streamtest {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Stores integer words of memory form into a buffer from frame 0.
void SetWords(IAudioBuf& buffer, const std::vector<int32_t>& words) {
    const int32_t bytes = buffer.GetBytesPerSample();
    auto* p = static_cast<uint8_t*>(buffer.GetSampleAddress(0, 0));
    for (int32_t word : words) {
        std::memcpy(p, &word, static_cast<size_t>(bytes)); // little-endian: the low bytes
        p += bytes;
    }
}

struct Fixture {
    const char* variable; // the folder's environment variable
    const char* file;
    const char* decoded; // sox's reading beside it: raw native 32-bit integers or floats
};

const Fixture kFormats[] = {
    {"TESSORN_WAV_FIXTURES", "u8_mono.wav", "u8_mono.s32"},
    {"TESSORN_WAV_FIXTURES", "s16_mono.wav", "s16_mono.s32"},
    {"TESSORN_WAV_FIXTURES", "s16_stereo.wav", "s16_stereo.s32"},
    {"TESSORN_WAV_FIXTURES", "s24_stereo.wav", "s24_stereo.s32"},
    {"TESSORN_WAV_FIXTURES", "s32_stereo.wav", "s32_stereo.s32"},
    {"TESSORN_WAV_FIXTURES", "f32_stereo.wav", "f32_stereo.f32"},
    {"TESSORN_AIFF_FIXTURES", "sox8_1ch.aif", "sox8_1ch.s32"},
    {"TESSORN_AIFF_FIXTURES", "sox16_2ch.aif", "sox16_2ch.s32"},
    {"TESSORN_AIFF_FIXTURES", "sox24_2ch.aif", "sox24_2ch.s32"},
    {"TESSORN_AIFF_FIXTURES", "sox32_2ch.aif", "sox32_2ch.s32"},
    {"TESSORN_AIFF_FIXTURES", "aifc24_1ch.aif", "aifc24_1ch.s32"},
    {"TESSORN_AIFF_FIXTURES", "fl32_2ch.aif", "fl32_2ch.f32"},
    {"TESSORN_AIFF_FIXTURES", "sowt16_2ch.aif", "sowt16_2ch.s32"},
};

class AudioFileStreamTest : public testfolders::ScratchFolderTest {
protected:
    AudioFileStreamTest() : ScratchFolderTest("toolslib_stream_") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        if (HasFatalFailure()) return;
        if (testfolders::FromEnv("TESSORN_WAV_FIXTURES").empty() ||
            testfolders::FromEnv("TESSORN_AIFF_FIXTURES").empty())
            GTEST_FAIL() << "run the tests through ctest, which writes the WAV and AIFF fixtures first";
    }

    static fs::path At(const char* variable, const char* file) {
        return fs::path(testfolders::FromEnv(variable)) / file;
    }
    static fs::path Aiff(const char* file) { return At("TESSORN_AIFF_FIXTURES", file); }

    static EPtr<IAudioFile> Open(const fs::path& path, int32_t blockFrames) {
        return EPtr<IAudioFile>(OpenAudioFileForReading(QX::GP::FileName(path.string()), blockFrames, 0));
    }

    // The words of the memory form of sox's samples (a float file's as float bits).
    static std::vector<int32_t> Decoded(const Fixture& fixture, int32_t bytesPerSample) {
        const std::string raw = ReadAll(At(fixture.variable, fixture.decoded));
        std::vector<int32_t> words(raw.size() / 4);
        std::memcpy(words.data(), raw.data(), words.size() * 4);
        for (int32_t& word : words)
            word >>= 32 - 8 * bytesPerSample;
        return words;
    }

    // Checks that a block holds the file's frames from `first` on, wrapping at the file's end.
    static void ExpectFrames(IAudioBuf& block, int32_t frames, int32_t first,
                             const std::vector<int32_t>& file, int32_t fileFrames) {
        const int32_t channels = block.GetNumChannels();
        const std::vector<int32_t> words = SampleWords(block, 0, frames);
        int32_t wrong = 0;
        for (int32_t f = 0; f < frames; ++f) {
            for (int32_t c = 0; c < channels; ++c) {
                if (words[f * channels + c] == file[((first + f) % fileFrames) * channels + c]) continue;
                if (wrong++ == 0) ADD_FAILURE() << "frame " << f << " of the block from " << first;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
};

// With the loop off every frame is handed out once, in file order, the last partial block too.
TEST_F(AudioFileStreamTest, PlaybackHandsOutEveryFrameOnceWithItsLastPartialBlock) {
    for (const Fixture& fixture : kFormats) {
        SCOPED_TRACE(fixture.file);
        EPtr<IAudioFile> probe = Open(At(fixture.variable, fixture.file), 16);
        const int32_t frames = probe->GetNumFileFrames();
        const int32_t block = frames / 4 + 3;
        ASSERT_NE(frames % block, 0);
        EPtr<IAudioFile> file = Open(At(fixture.variable, fixture.file), 2 * block);
        const std::vector<int32_t> decoded = Decoded(fixture, file->GetBytesPerSample());
        ASSERT_EQ(decoded.size(), static_cast<size_t>(frames) * file->GetNumChannels());

        ASSERT_EQ(file->StartStream(block, 0), 0);
        int32_t handed = 0;
        std::vector<int32_t> results;
        IAudioBuf* out = nullptr;
        for (int32_t n; (n = file->ReadStreamBlock(out)) > 0;) {
            ASSERT_NE(out, nullptr);
            results.push_back(n);
            EXPECT_EQ(out->GetSourcePosition(), handed);
            EXPECT_EQ(out->GetNumFrames(), block);
            file->ConvertStreamSamples(*out, n, 0);
            ExpectFrames(*out, n, handed, decoded, frames);
            handed += n;
            ASSERT_LE(handed, frames);
        }
        EXPECT_EQ(handed, frames);
        EXPECT_EQ(results.back(), frames % block);
        EXPECT_EQ(file->ReadStreamBlock(out), 0) << "after the end";
        EXPECT_EQ(file->GetStreamCounters()->reads.load(), static_cast<int32_t>(results.size()));
    }
}

// With the loop on every block is whole; the one that meets the end goes on with the first frames.
TEST_F(AudioFileStreamTest, LoopedPlaybackRunsOnThroughTheFileStart) {
    for (const Fixture& fixture : kFormats) {
        SCOPED_TRACE(fixture.file);
        EPtr<IAudioFile> probe = Open(At(fixture.variable, fixture.file), 16);
        const int32_t frames = probe->GetNumFileFrames();
        const int32_t block = frames / 3 - 5;
        EPtr<IAudioFile> file = Open(At(fixture.variable, fixture.file), 2 * block);
        const std::vector<int32_t> decoded = Decoded(fixture, file->GetBytesPerSample());

        file->SetStreamLoop(1);
        ASSERT_EQ(file->StartStream(block, 0), 0);
        int32_t handed = 0;
        IAudioBuf* out = nullptr;
        while (handed < 3 * frames) {
            ASSERT_EQ(file->ReadStreamBlock(out), block);
            EXPECT_EQ(out->GetSourcePosition(), handed % frames);
            file->ConvertStreamSamples(*out, block, 0);
            ExpectFrames(*out, block, handed % frames, decoded, frames);
            if (HasFailure()) return;
            handed += block;
        }
    }
}

// A file of 10000 frames in blocks of 4096: which blocks come from the cache and which from disk.
TEST_F(AudioFileStreamTest, BlocksAcrossTheEndComeFromTheCacheOrFromDisk) {
    const Fixture fixture = {"TESSORN_AIFF_FIXTURES", "loop.aif", "loop.s32"};
    struct Step {
        int32_t result;
        int32_t sourcePosition;
        int32_t reads;        // counted after the call
        int32_t readPosition; // after the call
    };
    struct Case {
        int32_t loop;
        bool cue; // CueStream(0) after the start
        std::vector<Step> steps;
    };
    const Case cases[] = {
        // Looping from a cue to 0: the first block is the cache's, the third holds 8192 .. 9999 and
        // 0 .. 2287 out of the cache, the fourth comes from disk again.
        {1, true, {{4096, 0, 1, 8192}, {4096, 4096, 1, 2288}, {4096, 8192, 2, 6384}, {4096, 2288, 2, 480}}},
        // Without the loop the last 1808 frames are read with the call that hands out 4096 ..
        // 8191, and handed out by the next one.
        {0, false, {{4096, 0, 2, 8192}, {4096, 4096, 3, 12288}, {1808, 8192, 3, 12288}, {0, -1, 3, 12288}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loop);
        EPtr<IAudioFile> file = Open(Aiff(fixture.file), 8192);
        ASSERT_EQ(file->GetNumFileFrames(), 10000);
        const std::vector<int32_t> decoded = Decoded(fixture, 2);
        file->SetStreamLoop(c.loop);
        ASSERT_EQ(file->StartStream(4096, 0), 0);
        const TStreamCounters* counters = file->GetStreamCounters();
        EXPECT_EQ(counters->reads.load(), 1);
        EXPECT_EQ(counters->readPosition.load(), 4096);
        if (c.cue) {
            ASSERT_EQ(file->CueStream(0), 0);
            EXPECT_EQ(counters->reads.load(), 0);
            EXPECT_EQ(counters->readPosition.load(), 4096);
        }
        for (const Step& step : c.steps) {
            IAudioBuf* out = nullptr;
            ASSERT_EQ(file->ReadStreamBlock(out), step.result);
            EXPECT_EQ(counters->reads.load(), step.reads);
            EXPECT_EQ(counters->readPosition.load(), step.readPosition);
            if (step.result == 0) continue;
            EXPECT_EQ(out->GetSourcePosition(), step.sourcePosition);
            file->ConvertStreamSamples(*out, step.result, 0);
            ExpectFrames(*out, step.result, step.sourcePosition, decoded, 10000);
        }
    }
}

// A cue inside the file reads from there; 0 and frames outside the file restart from the start.
TEST_F(AudioFileStreamTest, CuesReadFromTheFrameOrRestart) {
    const Fixture fixture = {"TESSORN_AIFF_FIXTURES", "loop.aif", "loop.s32"};
    struct Case {
        int32_t frame;
        int32_t loop;
        int32_t firstPosition, firstResult, nextPosition, nextResult;
    };
    const Case cases[] = {
        {5000, 1, 5000, 4096, 9096, 4096}, {5000, 0, 5000, 4096, 9096, 904},
        {20000, 1, 0, 4096, 4096, 4096},   {-3, 0, 0, 4096, 4096, 4096},
        {10000, 1, 0, 4096, 4096, 4096},   {INT_MIN, 1, 0, 4096, 4096, 4096},
        {9990, 1, 9990, 4096, 4086, 4096}, {9990, 0, 9990, 10, -1, 0},
    };
    const std::vector<int32_t> decoded = Decoded(fixture, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frame) + " loop " + std::to_string(c.loop));
        EPtr<IAudioFile> file = Open(Aiff(fixture.file), 8192);
        file->SetStreamLoop(c.loop);
        ASSERT_EQ(file->StartStream(4096, 3000), 0);
        // Blocks read before the cue are dropped.
        IAudioBuf* out = nullptr;
        file->ReadStreamBlock(out);
        ASSERT_EQ(file->CueStream(c.frame), 0);
        const int32_t positions[2] = {c.firstPosition, c.nextPosition};
        const int32_t results[2] = {c.firstResult, c.nextResult};
        for (int32_t k = 0; k < 2; ++k) {
            ASSERT_EQ(file->ReadStreamBlock(out), results[k]) << "block " << k;
            if (results[k] == 0) continue;
            EXPECT_EQ(out->GetSourcePosition(), positions[k]) << "block " << k;
            file->ConvertStreamSamples(*out, results[k], 0);
            ExpectFrames(*out, results[k], positions[k], decoded, 10000);
        }
    }
}

// A start frame inside the file is the first frame handed out.
TEST_F(AudioFileStreamTest, StartFrameIsTheFirstFrameHandedOut) {
    const Fixture fixture = {"TESSORN_AIFF_FIXTURES", "loop.aif", "loop.s32"};
    const std::vector<int32_t> decoded = Decoded(fixture, 2);
    for (const int32_t start : {1, 7777, 9999, 10000, -1}) {
        SCOPED_TRACE(start);
        EPtr<IAudioFile> file = Open(Aiff(fixture.file), 2000);
        file->SetStreamLoop(1);
        ASSERT_EQ(file->StartStream(1000, start), 0);
        const int32_t first = start > 0 && start < 10000 ? start : 0;
        for (int32_t k = 0; k < 3; ++k) {
            IAudioBuf* out = nullptr;
            ASSERT_EQ(file->ReadStreamBlock(out), 1000);
            EXPECT_EQ(out->GetSourcePosition(), (first + 1000 * k) % 10000);
            file->ConvertStreamSamples(*out, 1000, 0);
            ExpectFrames(*out, 1000, first + 1000 * k, decoded, 10000);
        }
    }
}

// A file shorter than two blocks is read whole into the block buffer, which must hold it.
TEST_F(AudioFileStreamTest, ShortFileIsReadWholeIntoTheBlockBuffer) {
    const Fixture fixture = kFormats[2]; // s16_stereo.wav, 441 frames
    const fs::path path = At(fixture.variable, fixture.file);
    EPtr<IAudioFile> file = Open(path, 8192);
    ASSERT_EQ(file->StartStream(4096, 0), 1);
    EXPECT_EQ(SampleWords(*file, 0, 441), Decoded(fixture, 2));
    IAudioBuf* out = nullptr;
    EXPECT_EQ(file->ReadStreamBlock(out), 0);
    EXPECT_NE(out, nullptr);
    EXPECT_EQ(file->CueStream(100), 1);

    EPtr<IAudioFile> small = Open(path, 100);
    try {
        small->StartStream(4096, 0);
        ADD_FAILURE() << "started";
    } catch (const std::logic_error& error) {
        EXPECT_EQ(std::string(error.what()), "The file " + QX::GP::FileName(path.string()).path() +
                                                 " is longer than the buffer it is to be read into.");
    }
}

// Block lengths that are no length, or that no buffer holds, are refused; the operations that
// need a started stream do nothing before it.
TEST_F(AudioFileStreamTest, BadLengthsAreRefusedAndUnstartedStreamsDoNothing) {
    const fs::path path = Aiff("loop_forward.aif");
    EPtr<IAudioFile> file = Open(path, 2000);
    const std::string refused = "The file " + QX::GP::FileName(path.string()).path() +
                                " cannot be streamed in blocks of that length.";
    for (const int32_t length : {0, -1, INT_MIN, INT_MAX / 4, INT_MAX}) {
        SCOPED_TRACE(length);
        try {
            file->StartStream(length, 0);
            ADD_FAILURE() << "playback started";
        } catch (const std::logic_error& error) {
            EXPECT_EQ(error.what(), refused);
        }
        try {
            file->StartRecording(length);
            ADD_FAILURE() << "recording started";
        } catch (const std::logic_error& error) {
            EXPECT_EQ(error.what(), refused);
        }
    }
    IAudioBuf* out = file.Get();
    EXPECT_EQ(file->ReadStreamBlock(out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(file->CueStream(100), 0);
    EXPECT_EQ(file->WriteStreamBlock(10), nullptr);
    EXPECT_EQ(file->EndRecording(), 0);
    EXPECT_EQ(file->GetNumFileFrames(), 10000);
}

// The conversion of each kind of file, and only inside the buffer's frames.
TEST_F(AudioFileStreamTest, ConversionFollowsTheFileKindWithinTheBuffer) {
    struct Case {
        fs::path file;
        int32_t bits;
        std::vector<uint8_t> before, after; // two samples
    };
    const fs::path wav = testfolders::FromEnv("TESSORN_WAV_FIXTURES");
    const Case cases[] = {
        {wav / "u8_mono.wav", 8, {0, 128}, {128, 0}},
        {wav / "s16_mono.wav", 16, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {wav / "s24_stereo.wav", 24, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
        {Aiff("sox8_1ch.aif"), 8, {0, 128}, {0, 128}},
        {Aiff("sox16_2ch.aif"), 16, {1, 2, 3, 4}, {2, 1, 4, 3}},
        {Aiff("sox24_2ch.aif"), 24, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}},
        {Aiff("sox32_2ch.aif"), 32, {1, 2, 3, 4, 5, 6, 7, 8}, {4, 3, 2, 1, 8, 7, 6, 5}},
        {Aiff("fl32_2ch.aif"), 32, {1, 2, 3, 4, 5, 6, 7, 8}, {4, 3, 2, 1, 8, 7, 6, 5}},
        {Aiff("sowt16_2ch.aif"), 16, {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        EPtr<IAudioFile> file = Open(c.file, 16);
        // Four frames of one channel between two guard frames on each side; frames 1 and 2 hold
        // the samples, the rest are marked.
        TAudioBuf buffer(0, 1, c.bits, 1, 44100, 4, 2);
        const size_t bytes = c.before.size() / 2;
        auto* all = static_cast<uint8_t*>(buffer.GetSampleAddress(-2, 0));
        std::memset(all, 0xA5, 8 * bytes);
        std::memcpy(buffer.GetSampleAddress(1, 0), c.before.data(), c.before.size());
        file->ConvertSamples(buffer, 2, 1);
        EXPECT_EQ(std::vector<uint8_t>(all + 3 * bytes, all + 5 * bytes), c.after);
        // Twice gives the file form back; frames outside the buffer stay as they are.
        file->ConvertSamples(buffer, 2, 1);
        file->ConvertSamples(buffer, 5, -1);
        file->ConvertSamples(buffer, 3, 4);
        file->ConvertSamples(buffer, 0, 0);
        EXPECT_EQ(std::vector<uint8_t>(all + 3 * bytes, all + 5 * bytes), c.before);
        file->ConvertSamples(buffer, 1000, 3); // only the last frame
        for (size_t i = 0; i < 8 * bytes; ++i) {
            if (i >= 5 * bytes && i < 6 * bytes) continue;
            EXPECT_EQ(all[i], i >= 3 * bytes && i < 5 * bytes ? c.before[i - 3 * bytes] : 0xA5) << i;
        }
    }
}

// Three blocks of 1024 frames and one of 100 are recorded into a file of 3172 frames that the
// program (and sox and libsndfile for 16-bit files) read back.
TEST_F(AudioFileStreamTest, RecordedBlocksReadBackAsWritten) {
    struct Case {
        const char* name;
        QX::GP::StandardFileType type;
        int32_t bits;
        int32_t channels;
    };
    const Case cases[] = {
        {"rec16.wav", QX::GP::kStandardTypeWav, 16, 2}, {"rec16.aif", QX::GP::kStandardTypeAiff, 16, 2},
        {"rec8.wav", QX::GP::kStandardTypeWav, 8, 1},   {"rec8.aif", QX::GP::kStandardTypeAiff, 8, 1},
        {"rec24.wav", QX::GP::kStandardTypeWav, 24, 1}, {"rec24.aif", QX::GP::kStandardTypeAiff, 24, 2},
    };
    // Block lengths as given: 0 and more than a block write a whole block.
    const int32_t lengths[] = {0, 1024, 5000, 100};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder_ / c.name;
        QX::GP::FileName name(path.string());
        name.setFileType(QX::GP::FileTypeManager::getStandardType(c.type));
        const int32_t range = 1 << (c.bits - 1);
        std::vector<int32_t> expected;
        {
            EPtr<IAudioFile> file(OpenAudioFileForWriting(name, 0, 1, c.bits, c.channels, 48000, 1024, 0, 0,
                                                          0, 1, 0, 0, 60, nullptr, 0));
            IAudioBuf* buffer = file->StartRecording(1024);
            ASSERT_NE(buffer, nullptr);
            ASSERT_EQ(buffer->GetNumFrames(), 1024);
            for (const int32_t length : lengths) {
                const int32_t frames = length == 100 ? 100 : 1024;
                std::vector<int32_t> words;
                const int64_t base = static_cast<int64_t>(expected.size());
                for (int32_t i = 0; i < 1024 * c.channels; ++i) {
                    const int32_t word = static_cast<int32_t>((base + i) * 7919 % (2 * range)) - range;
                    words.push_back(word);
                    if (i < frames * c.channels) expected.push_back(word);
                }
                SetWords(*buffer, words);
                file->ConvertSamples(*buffer, frames, 0);
                IAudioBuf* next = file->WriteStreamBlock(length);
                ASSERT_NE(next, nullptr);
                EXPECT_NE(next, buffer) << "the buffers alternate";
                buffer = next;
            }
            const TStreamCounters* counters = file->GetStreamCounters();
            EXPECT_EQ(counters->framesRecorded.load(), 3172);
            EXPECT_EQ(counters->writes.load(), 4);
            EXPECT_EQ(file->EndRecording(), 3172);
            EXPECT_EQ(file->GetNumFileFrames(), 3172);
            file->Close();
        }
        EPtr<IAudioFile> file = Open(path, 4096);
        ASSERT_EQ(file->GetNumFileFrames(), 3172);
        EXPECT_EQ(file->GetNumChannels(), c.channels);
        EXPECT_EQ(file->GetSampleRate(), 48000);
        ASSERT_EQ(file->ReadFrames(0), 3172);
        EXPECT_EQ(SampleWords(*file, 0, 3172), expected);
#if !defined(_WIN32)
        if (c.bits == 16) {
            const ReadBack other = ReadBackOf(path);
            ASSERT_EQ(other.lines.count("soundfile"), 1u) << "the read-back script failed";
            EXPECT_EQ(other.Numbers("soundfile"), (std::vector<int32_t>{3172, c.channels, 48000}));
            EXPECT_EQ(other.Numbers("soundfile-samples"), expected);
            EXPECT_EQ(other.Numbers("sox-samples"), expected);
        }
#endif
    }
}

// A file cut short after its header was read streams the frames it still holds and silence for
// the rest.
TEST_F(AudioFileStreamTest, FileCutShortStreamsSilenceForTheMissingFrames) {
    const Fixture fixture = {"TESSORN_AIFF_FIXTURES", "loop.aif", "loop.s32"};
    const std::vector<int32_t> decoded = Decoded(fixture, 2);
    const fs::path path = folder_ / "cut.aif";
    for (const int32_t loop : {0, 1}) {
        SCOPED_TRACE(loop);
        fs::copy_file(Aiff(fixture.file), path, fs::copy_options::overwrite_existing);
        EPtr<IAudioFile> file = Open(path, 2048);
        ASSERT_EQ(file->GetNumFileFrames(), 10000);
        // 6000.5 of the 10000 frames the header announces stay.
        std::error_code error;
        fs::resize_file(path, fs::file_size(path) - 2 * 4000 + 1, error);
        if (error) GTEST_SKIP() << "this system does not cut an open file: " << error.message();
        file->SetStreamLoop(loop);
        ASSERT_EQ(file->StartStream(1000, 0), 0);
        IAudioBuf* out = nullptr;
        for (int32_t k = 0; k < (loop != 0 ? 12 : 10); ++k) {
            ASSERT_EQ(file->ReadStreamBlock(out), 1000);
            file->ConvertStreamSamples(*out, 1000, 0);
            const std::vector<int32_t> words = SampleWords(*out, 0, 1000);
            for (int32_t f = 0; f < 1000; ++f) {
                const int32_t frame = (1000 * k + f) % 10000;
                if (frame != 6000) {
                    ASSERT_EQ(words[f], frame < 6000 ? decoded[frame] : 0) << frame;
                }
            }
        }
        if (loop == 0) {
            EXPECT_EQ(file->ReadStreamBlock(out), 0);
        }
    }
}

} // namespace streamtest
