// AIFF and AIFF-C files from other writers (sox, libsndfile, python's struct module; written by
// testdata/make_aiff_fixtures.py before the tests run) read through the openers, files the program
// writes read back by those programs, and damaged files.
#include "AudioFileInterface.h"
#include "TAudioBuf.h"
#include "TFileName.h"
#include "AudioFileChecks_test.h"
#include "TestFolders_test.h"

#include "Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, not an error, which is why several tests
// check that the expected values are not empty before they compare.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Takes the bytes as values in the host's byte order; bytes at the end that do not fill a value
// are dropped, so 10 bytes read as int32_t give 2 values.
template <class T> std::vector<T> ReadValues(const fs::path& path) {
    const std::string bytes = ReadAll(path);
    std::vector<T> values(bytes.size() / sizeof(T));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

// Gives each test a scratch folder and the fixtures, and opens files the way the program does,
// through OpenAudioFileForReading. The fixtures are only read; tests that damage or write a file
// put it in folder_, except the mutant test, which prefers a memory file system.
class AIFFFileTest : public testfolders::ScratchFolderTest {
protected:
    AIFFFileTest() : ScratchFolderTest("toolslib_aiff_") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        // A failed ASSERT in the base's SetUp returns from that function only, so without this
        // check the set-up would go on after it.
        if (HasFatalFailure()) return;
        fixtures_ = testfolders::FromEnv("TESSORN_AIFF_FIXTURES");
        if (fixtures_.empty())
            GTEST_FAIL() << "TESSORN_AIFF_FIXTURES is not set: run the tests through ctest, which writes the "
                            "files with src/ToolsLib/testdata/make_aiff_fixtures.py first";
        ASSERT_TRUE(fs::exists(fixtures_ / "loop.aif")) << fixtures_;
    }

    // The default block of 65536 frames is large enough for ReadFrames(0) to fetch a whole fixture
    // at once; tests that want samples to cross block ends pass a small block.
    static IAudioFile* Open(const fs::path& path, int32_t blockFrames = 1 << 16) {
        return OpenAudioFileForReading(QX::GP::FileName(path.string()), blockFrames, 0);
    }
    // The message with which opening and loading the file fails; empty when it loads.
    static std::string Failure(const fs::path& path) {
        // Only std::logic_error is caught, the type the openers promise; another exception leaves
        // this function and fails the test.
        try {
            EPtr<IAudioFile> file(Open(path, 64));
            TAudioBuf buffer(1, 1, 32, file->GetNumChannels(), file->GetSampleRate(),
                             file->GetNumFileFrames(), 0);
            file->Load(buffer);
        } catch (const std::logic_error& error) {
            return error.what();
        }
        return "";
    }

    fs::path fixtures_;
};

// Checks each file twice against sox's reading of it: once as words in the block buffer, which
// must match exactly, and once loaded into float channels, which may differ by about one step. The
// .s32 files hold each sample in the top bits of a 32-bit word.
TEST_F(AIFFFileTest, FilesOfOtherWritersLoadToTheSamplesSoxReads) {
    struct Case {
        const char* stem;
        int32_t bits;
        int32_t channels;
        int32_t rate;
    };
    const Case cases[] = {
        {"sox8_1ch", 8, 1, 44100},
        {"sox16_1ch", 16, 1, 44100},
        {"sox16_2ch", 16, 2, 44100},
        {"sox24_1ch", 24, 1, 44100},
        {"sox24_2ch", 24, 2, 44100},
        {"sox32_2ch", 32, 2, 44100},
        {"aifc16_2ch", 16, 2, 48000},
        {"aifc24_1ch", 24, 1, 48000},
        {"sowt16_2ch", 16, 2, 44100},
        // python struct: "SSND" before "COMM", samples 8 bytes after the offset field.
        {"sound_first", 16, 2, 44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        const std::vector<int32_t> sox = ReadValues<int32_t>(fixtures_ / (std::string(c.stem) + ".s32"));
        ASSERT_FALSE(sox.empty());
        EPtr<IAudioFile> file(Open(fixtures_ / (std::string(c.stem) + ".aif")));
        EXPECT_EQ(file->GetBitsPerSample(), c.bits);
        EXPECT_EQ(file->GetNumChannels(), c.channels);
        EXPECT_EQ(file->GetSampleRate(), c.rate);
        EXPECT_FALSE(file->IsFloat());
        const int32_t frames = static_cast<int32_t>(sox.size()) / c.channels;
        ASSERT_EQ(file->GetNumFileFrames(), frames);
        EXPECT_EQ(file->GetLoopOn(), 0);
        EXPECT_EQ(file->GetLoopEnd(), frames);
        EXPECT_EQ(file->GetRootKey(), 60);

        ASSERT_EQ(file->ReadFrames(0), frames);
        const std::vector<int32_t> words = SampleWords(*file, 0, frames);
        // Brings sox's 32-bit values down to the width of the file: for 16 bits the shift is 16,
        // and 0x12340000 becomes 0x1234.
        const int shift = 32 - c.bits;
        int mismatches = 0;
        for (size_t i = 0; i < sox.size(); ++i)
            mismatches += words[i] != (sox[i] >> shift);
        EXPECT_EQ(mismatches, 0);

        // Loading converts block by block (blocks of 100 frames) into float samples.
        EPtr<IAudioFile> small(Open(fixtures_ / (std::string(c.stem) + ".aif"), 100));
        TAudioBuf buffer(1, 0, 32, c.channels, c.rate, frames, 0);
        ASSERT_EQ(small->Load(buffer), frames);
        // One step of the word, or of the float for 32-bit words.
        const double step = std::ldexp(1.0, 1 - std::min(c.bits, 25));
        double worst = 0;
        // Scaling by 2 to the power -31 puts sox's values in -1.0 .. 1.0: -2147483648 is -1.0 and
        // 1073741824 is 0.5.
        for (int32_t f = 0; f < frames; ++f)
            for (int32_t ch = 0; ch < c.channels; ++ch)
                worst = std::max(worst,
                                 std::fabs(buffer.GetSample(f, ch) -
                                           std::ldexp(sox[static_cast<size_t>(f) * c.channels + ch], -31)));
        EXPECT_LE(worst, 1.01 * step) << "largest difference from sox's values";
    }
}

TEST_F(AIFFFileTest, FloatFilesLoadToTheFloatsSoxReads) {
    const std::vector<float> sox = ReadValues<float>(fixtures_ / "fl32_2ch.f32");
    ASSERT_FALSE(sox.empty());
    EPtr<IAudioFile> file(Open(fixtures_ / "fl32_2ch.aif"));
    EXPECT_TRUE(file->IsFloat());
    EXPECT_EQ(file->GetBitsPerSample(), 32);
    const int32_t frames = static_cast<int32_t>(sox.size()) / 2;
    ASSERT_EQ(file->GetNumFileFrames(), frames);
    TAudioBuf buffer(1, 1, 32, 2, 44100, frames, 0);
    ASSERT_EQ(file->Load(buffer), frames);
    // The buffer is interleaved like sox's values, so one memcmp covers all frames and channels;
    // it demands equal bits, not just close values.
    EXPECT_EQ(std::memcmp(buffer.GetSampleAddress(0, 0), sox.data(), sox.size() * sizeof(float)), 0);
}

// sox's files under the ".aiff" name open as AIFF files, keep their name, and load to the samples
// sox reads from them.
TEST_F(AIFFFileTest, FilesUnderTheAiffNameOpenAsAIFF) {
    for (const char* stem : {"aiffname16_2ch", "aiffname32_1ch"}) {
        SCOPED_TRACE(stem);
        const std::vector<int32_t> sox = ReadValues<int32_t>(fixtures_ / (std::string(stem) + ".s32"));
        ASSERT_FALSE(sox.empty());
        const fs::path path = fixtures_ / (std::string(stem) + ".aiff");
        EPtr<IAudioFile> file(Open(path));
        EXPECT_EQ(std::string(file->GetFileName()->GetPath().GetText()),
                  QX::GP::FileName(path.string()).path());
        const int32_t channels = file->GetNumChannels();
        ASSERT_GT(channels, 0);
        const int32_t frames = static_cast<int32_t>(sox.size()) / channels;
        ASSERT_EQ(file->GetNumFileFrames(), frames);
        TAudioBuf words(0, 0, 32, channels, file->GetSampleRate(), frames, 2);
        ASSERT_EQ(file->Load(words), frames);
        int mismatches = 0;
        for (int32_t f = 0; f < frames; ++f)
            for (int32_t ch = 0; ch < channels; ++ch) {
                int32_t word = 0;
                std::memcpy(&word, words.GetSampleAddress(f, ch), sizeof word);
                // No shift is needed: a 32-bit integer buffer holds the file's words in the top
                // bits, as sox's values do.
                mismatches += word != sox[static_cast<size_t>(f) * channels + ch];
            }
        EXPECT_EQ(mismatches, 0);
    }
}

// A buffer of 32-bit integers takes an integer file's words unchanged, in their top bits: a mono
// file in both channels of a stereo buffer, a stereo file as the mean of its channels in a mono
// buffer. A float file has no integer words to give it and is refused with the file's path.
TEST_F(AIFFFileTest, ThirtyTwoBitIntegerBuffersTakeTheFilesWordsUnchanged) {
    struct Case {
        const char* stem;
        int32_t fileChannels;
        int32_t bufferChannels;
    };
    const Case cases[] = {
        {"sox8_1ch", 1, 1},  {"sox16_1ch", 1, 2}, {"sox24_2ch", 2, 2},
        {"sox32_2ch", 2, 2}, {"sox32_2ch", 2, 1}, {"sowt16_2ch", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stem) + " into " + std::to_string(c.bufferChannels));
        const std::vector<int32_t> sox = ReadValues<int32_t>(fixtures_ / (std::string(c.stem) + ".s32"));
        ASSERT_FALSE(sox.empty());
        const int32_t frames = static_cast<int32_t>(sox.size()) / c.fileChannels;
        // Blocks of 100 frames: the words cross block ends.
        EPtr<IAudioFile> file(Open(fixtures_ / (std::string(c.stem) + ".aif"), 100));
        ASSERT_EQ(file->GetNumChannels(), c.fileChannels);
        for (int32_t interleaved : {0, 1}) {
            TAudioBuf words(0, interleaved, 32, c.bufferChannels, 44100, frames, 3);
            ASSERT_EQ(file->Load(words), frames);
            int mismatches = 0;
            for (int32_t f = 0; f < frames; ++f) {
                const int32_t* frame = &sox[static_cast<size_t>(f) * c.fileChannels];
                for (int32_t ch = 0; ch < c.bufferChannels; ++ch) {
                    // Equal channel counts compare channel by channel, and a mono file is expected
                    // in both channels. For the mean the sum is taken in 64 bits, as two large
                    // words overflow 32: 2147483647 and 2147483645 add up to 4294967292 and give
                    // 2147483646. The shift rounds down, so a sum of -3 gives -2.
                    const int32_t expected = c.fileChannels == c.bufferChannels ? frame[ch]
                                             : c.fileChannels == 1
                                                 ? frame[0]
                                                 : static_cast<int32_t>((int64_t{frame[0]} + frame[1]) >> 1);
                    int32_t word = 0;
                    std::memcpy(&word, words.GetSampleAddress(f, ch), sizeof word);
                    mismatches += word != expected;
                }
            }
            EXPECT_EQ(mismatches, 0) << "interleaved " << interleaved;
        }
    }

    const fs::path floats = fixtures_ / "fl32_2ch.aif";
    EPtr<IAudioFile> file(Open(floats));
    TAudioBuf words(0, 0, 32, 2, 44100, file->GetNumFileFrames(), 0);
    try {
        file->Load(words);
        ADD_FAILURE() << "a float file loaded into integer words";
    } catch (const std::logic_error& error) {
        EXPECT_EQ(std::string(error.what()), "The format of " + QX::GP::FileName(floats.string()).path() +
                                                 " is currently not supported.");
    }
}

TEST_F(AIFFFileTest, CompressedSamplesAreRefused) {
    for (const char* stem : {"ulaw", "alaw", "lpcm24le"}) {
        SCOPED_TRACE(stem);
        const std::string message = Failure(fixtures_ / (std::string(stem) + ".aif"));
        // The message must hold both phrases: neither contains the other, since the first has
        // "currently" between "is" and "not".
        EXPECT_NE(message.find("is currently not supported."), std::string::npos) << message;
        EXPECT_NE(message.find("is not supported."), std::string::npos) << message;
    }
}

// "twos" is big-endian two's-complement PCM, as "NONE": the same file under either name reads the
// same words.
TEST_F(AIFFFileTest, TwosReadsAsUncompressedWords) {
    std::string bytes = ReadAll(fixtures_ / "aifc16_2ch.aif");
    const size_t comm = bytes.find("COMM");
    ASSERT_NE(comm, std::string::npos);
    // The compression type follows the chunk's id and size (8 bytes) and 18 bytes of channels (2),
    // frames (4), bits (2) and rate (10). The new name is as long as the old one, so no size or
    // offset in the file changes.
    ASSERT_EQ(bytes.substr(comm + 8 + 18, 4), "NONE");
    bytes.replace(comm + 8 + 18, 4, "twos");
    const fs::path path = folder_ / "twos.aif";
    WriteAll(path, bytes);
    const std::vector<int32_t> sox = ReadValues<int32_t>(fixtures_ / "aifc16_2ch.s32");
    EPtr<IAudioFile> file(Open(path));
    const int32_t frames = static_cast<int32_t>(sox.size()) / 2;
    ASSERT_EQ(file->ReadFrames(0), frames);
    const std::vector<int32_t> words = SampleWords(*file, 0, frames);
    for (size_t i = 0; i < sox.size(); ++i)
        ASSERT_EQ(words[i], sox[i] >> 16) << i;
}

// The loop's start and end come from markers that the instrument chunk names by id, and the loop
// mode and root key from the instrument chunk itself. An end marker that cannot be found gives
// 10000, the file's frame count.
TEST_F(AIFFFileTest, MarkersAndInstrumentGiveTheLoop) {
    struct Case {
        const char* stem;
        int32_t loopOn;
        int32_t alternating;
        int32_t start;
        int32_t end;
        int32_t rootKey;
    };
    const Case cases[] = {
        // sustain mode 2 from marker 1 ("abc") to marker 2 ("loop", even length: padded).
        {"loop", 2, 1, 1000, 5000, 48},
        // the end marker id 7 is missing: the loop ends with the file.
        {"loop_missing_end", 1, 0, 1000, 10000, 50},
        {"loop_forward", 1, 0, 1000, 5000, 60},
        // sox's copy announces one marker and names the end marker 3: the loop ends with the file.
        {"loop_sox", 1, 0, 1000, 10000, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        EPtr<IAudioFile> file(Open(fixtures_ / (std::string(c.stem) + ".aif")));
        EXPECT_EQ(file->GetNumFileFrames(), 10000);
        EXPECT_EQ(file->GetLoopOn(), c.loopOn);
        EXPECT_EQ(file->GetLoopAlternating(), c.alternating);
        EXPECT_EQ(file->GetLoopStart(), c.start);
        EXPECT_EQ(file->GetLoopEnd(), c.end);
        EXPECT_EQ(file->GetRootKey(), c.rootKey);
    }
    // The samples of sox's copy are those sox reads.
    const std::vector<int32_t> sox = ReadValues<int32_t>(fixtures_ / "loop_sox.s32");
    EPtr<IAudioFile> file(Open(fixtures_ / "loop_sox.aif"));
    ASSERT_EQ(file->GetNumChannels(), 2);
    ASSERT_EQ(file->ReadFrames(0), 10000);
    const std::vector<int32_t> words = SampleWords(*file, 0, 10000);
    ASSERT_EQ(words.size(), sox.size());
    for (size_t i = 0; i < sox.size(); ++i)
        ASSERT_EQ(words[i], sox[i] >> 16) << i;
}

TEST_F(AIFFFileTest, DamagedHeadersAreTrimmedOrRefused) {
    const std::string good = ReadAll(fixtures_ / "sox16_2ch.aif");
    const std::vector<int32_t> sox = ReadValues<int32_t>(fixtures_ / "sox16_2ch.s32");
    const size_t comm = good.find("COMM");
    ASSERT_NE(comm, std::string::npos);
    // The rate stands after the chunk's id and size (8 bytes) and the channels, frames and bits (2
    // + 4 + 2 bytes).
    const size_t rate = comm + 8 + 8;
    auto withRate = [&](std::initializer_list<uint8_t> bytes) {
        std::string damaged = good;
        size_t i = rate;
        for (uint8_t b : bytes)
            damaged[i++] = static_cast<char>(b);
        return damaged;
    };
    const fs::path path = folder_ / "damaged.aif";

    // An "SSND" chunk longer than the file: the frames the file holds, whole.
    const size_t cut = 1001;
    WriteAll(path, good.substr(0, good.size() - cut));
    {
        EPtr<IAudioFile> file(Open(path));
        // 1001 bytes are 250 frames of 4 bytes and one byte more, so the cut file ends inside a
        // frame, which the division drops. The samples begin 16 bytes after the start of "SSND":
        // id, size, offset and block size take 4 bytes each.
        const int32_t frames = static_cast<int32_t>((good.size() - cut - (good.find("SSND") + 16)) / 4);
        ASSERT_EQ(file->GetNumFileFrames(), frames);
        ASSERT_EQ(file->ReadFrames(0), frames);
        const std::vector<int32_t> words = SampleWords(*file, 0, frames);
        for (int32_t i = 0; i < frames * 2; ++i)
            ASSERT_EQ(words[i], sox[i] >> 16) << i;
    }

    // A rate of 22254.54 Hz is taken as 22254; rates of 0 and 0.5 Hz are refused.
    WriteAll(path, withRate({0x40, 0x0D, 0xAD, 0xDD, 0x14, 0x7A, 0xE1, 0x47, 0xB0, 0x00}));
    // 22254 and not 22255 shows that the fraction is cut off, not rounded. Cut the same way, 0.5
    // Hz is 0, so both rates refused below leave no whole hertz.
    EXPECT_EQ(EPtr<IAudioFile>(Open(path))->GetSampleRate(), 22254);
    for (const std::string& damaged :
         {withRate({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), withRate({0x3F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0})}) {
        WriteAll(path, damaged);
        EXPECT_NE(Failure(path).find("seems to be corrupt !"), std::string::npos) << Failure(path);
    }
}

TEST_F(AIFFFileTest, WAVDataUnderAnAIFFNameHasNoSoundChunk) {
    const fs::path path = folder_ / "wave.aif";
    fs::copy_file(fixtures_ / "wave.wav", path);
    // Opening stands outside the try block because it has to succeed: the missing chunk is
    // reported by the first read, when the place of the samples is needed
    // (TAIFFFile::GetDataOffset).
    EPtr<IAudioFile> file(Open(path));
    try {
        file->ReadFrames(0);
        ADD_FAILURE() << "read";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Corrupt - no SSND Chunk found.");
    }
}

// Writes each case through the program, checks fixed places in its bytes, has the other programs
// report on it and at last opens it with the program again. An error that the program's own writer
// and reader share would cancel out in the last step, but shows up in the other readers.
TEST_F(AIFFFileTest, WrittenFilesReadBackInOtherReaders) {
#if defined(_WIN32)
    GTEST_SKIP() << "sox and libsndfile run on the host only";
#else
    ASSERT_NE(std::getenv("TESSORN_AIFF_READ_BACK"), nullptr) << "run the tests through ctest";
    struct Case {
        const char* name;
        int32_t channels;
        int32_t loopOn;
        int32_t alternating;
        // sndfile-info's word for the sustain loop mode (it calls the forward and backward mode 2
        // "backward").
        const char* mode;
        bool recorded; // written block by block after a header of 0 frames, then UpdateSizes
    };
    const Case cases[] = {
        {"stereo_forward.aif", 2, 1, 0, "forward", false},
        {"mono_alternating.aif", 1, 1, 1, "backward", false},
        {"stereo_off.aif", 2, 0, 0, "none", false},
        {"mono_recorded.aif", 1, 1, 0, "forward", true},
    };
    const int32_t frames = 3000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAudioBuf source(0, 1, 16, c.channels, 44100, frames, 0);
        auto* samples = static_cast<int16_t*>(source.GetSampleAddress(0, 0));
        std::vector<int32_t> expected;
        for (int32_t i = 0; i < frames * c.channels; ++i) {
            // Spreads the samples over the 16-bit range: i = 0 gives -32768 and i = 1 gives 7919 -
            // 32768 = -24849. The largest product, 5999 * 7919, is about 47.5 million and fits an
            // int.
            samples[i] = static_cast<int16_t>((i * 7919) % 65536 - 32768);
            expected.push_back(samples[i]);
        }
        const fs::path path = folder_ / c.name;
        {
            QX::GP::FileName name(path.string());
            name.setFileType(QX::GP::FileTypeManager::getStandardType(QX::GP::kStandardTypeAiff));
            // The recorded case announces 0 frames, so the header's sizes do not match the samples
            // until UpdateSizes corrects them.
            EPtr<IAudioFile> file(OpenAudioFileForWriting(name, 0, 1, 16, c.channels, 44100, 1024,
                                                          c.recorded ? 0 : frames, c.loopOn, c.alternating, 1,
                                                          1000, 2500, 64, nullptr, 0));
            file->Cancel();
            if (c.recorded) {
                // Blocks of 1000 frames, each after the last.
                auto* block = static_cast<int16_t*>(file->GetSampleAddress(0, 0));
                for (int32_t done = 0; done < frames; done += 1000) {
                    std::memcpy(block, samples + done * c.channels, sizeof(int16_t) * 1000 * c.channels);
                    // The first block goes to frame 0; -1 writes the next ones at the position
                    // where the block before ended.
                    file->WriteFrames(done == 0 ? 0 : -1, 1000);
                }
                // WriteFrames has raised the file's frames from 0 to 3000 by now, and UpdateSizes
                // works from that count.
                EXPECT_EQ(file->GetNumFileFrames(), frames);
                EXPECT_EQ(file->UpdateSizes(), 0);
            } else {
                file->Save(source);
            }
            file->Close();
        }
        const std::string bytes = ReadAll(path);
        // Stereo gives 108 + 2 * 3000 * 2 = 12108 bytes and mono 6108. The 108 is the start of
        // "SSND" at 92 plus the 16 bytes in front of its samples.
        ASSERT_EQ(bytes.size(), 108u + sizeof(int16_t) * frames * c.channels);
        EXPECT_EQ(bytes.substr(92, 4), "SSND");
        // The rate field begins at 28: 12 bytes of "FORM", size and "AIFF", 8 of the "COMM" id and
        // size, and 8 in front of the rate. The length of 10 is given because the literal holds
        // zero bytes, which would end the string early.
        EXPECT_EQ(bytes.substr(28, 10), std::string("\x40\x0E\xAC\x44\0\0\0\0\0\0", 10)) << "44100 Hz";
        // The high byte comes first in a big-endian file: the first sample, -32768, is 0x8000, so
        // this byte is 0x80.
        EXPECT_EQ(static_cast<uint8_t>(bytes[108]), static_cast<uint16_t>(expected[0]) >> 8)
            << "first sample";

        const ReadBack other = ReadBackOf(path);
        ASSERT_EQ(other.lines.count("soundfile"), 1u) << "the read-back script failed";
        EXPECT_EQ(other.Numbers("soundfile"), (std::vector<int32_t>{frames, c.channels, 44100}));
        EXPECT_EQ(other.Numbers("soundfile-samples"), expected);
        EXPECT_EQ(other.Numbers("sox-samples"), expected);
        ASSERT_EQ(other.lines.count("loop"), 1u);
        EXPECT_EQ(other.lines.at("loop"), (std::vector<std::string>{c.mode, "1000", "2500"}));
        EXPECT_EQ(other.Numbers("base"), std::vector<int32_t>{64});

        // And by the program itself.
        EPtr<IAudioFile> file(Open(path));
        EXPECT_EQ(file->GetNumFileFrames(), frames);
        // Compared as on or off, not by value: a file with an alternating loop can answer 2, as
        // "loop" does in the marker test, while 1 was passed in here.
        EXPECT_EQ(file->GetLoopOn() != 0, c.loopOn != 0);
        EXPECT_EQ(file->GetLoopAlternating() != 0, c.alternating != 0);
        EXPECT_EQ(file->GetLoopStart(), 1000);
        EXPECT_EQ(file->GetLoopEnd(), 2500);
        EXPECT_EQ(file->GetRootKey(), 64);
        ASSERT_EQ(file->ReadFrames(0), frames);
        EXPECT_EQ(SampleWords(*file, 0, frames), expected);
    }
#endif
}

// Every mutant of small AIFF and AIFF-C files (cut short at every length; every byte replaced by
// five other values) either loads or fails with the reader's std::logic_error; a file never
// announces more frames than its bytes hold.
TEST_F(AIFFFileTest, MutantsLoadOrFailWithAMessage) {
    // In memory where the host has a memory file system: thousands of files are written.
    const fs::path path =
        (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : folder_) /
        ("toolslib_mutant_" + std::to_string(std::hash<std::string>{}(fixtures_.string())) + ".aif");
    // The file may lie outside the scratch folder, so it has its own remover, which also runs when
    // a failed ASSERT returns early. With the error_code form of remove, a file that cannot be
    // removed does not throw out of the destructor.
    struct Remove {
        fs::path path;
        ~Remove() {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    } removeAtEnd{path};
    // Keeps the shared sample heap between the mutants.
    TAudioBuf keepHeap;
    int mutants = 0;
    int loaded = 0;
    // An ASSERT or FAIL in here returns from the lambda only, and the loops go on with the next
    // mutant; the check of HasFatalFailure after each seed ends the test.
    auto tryMutant = [&](const std::string& bytes) {
        ++mutants;
        WriteAll(path, bytes);
        try {
            EPtr<IAudioFile> file(Open(path, 16));
            const int64_t frameBytes = int64_t{file->GetNumChannels()} * file->GetBytesPerSample();
            ASSERT_LE(file->GetNumFileFrames() * frameBytes, static_cast<int64_t>(bytes.size()));
            TAudioBuf buffer(1, 1, 32, file->GetNumChannels(), 44100, file->GetNumFileFrames(), 0);
            ASSERT_EQ(file->Load(buffer), file->GetNumFileFrames());
            ++loaded;
        } catch (const std::logic_error&) {
        } catch (const std::exception& error) {
            // This catches, for example, a std::bad_alloc from a huge frame count: the reader has
            // to refuse damage with its own logic_error. The number finds the mutant again, as
            // they are made in a fixed order.
            FAIL() << "mutant " << mutants << ": " << typeid(error).name() << " " << error.what();
        }
    };
    for (const char* seed : {"loop_small", "aifc16_2ch_small", "sowt16_2ch_small", "fl32_1ch_small"}) {
        SCOPED_TRACE(seed);
        const std::string good = ReadAll(fixtures_ / (std::string(seed) + ".aif"));
        ASSERT_GT(good.size(), 100u);
        for (size_t length = 0; length < good.size(); ++length)
            tryMutant(good.substr(0, length));
        for (size_t i = 0; i < good.size(); ++i) {
            const uint8_t original = static_cast<uint8_t>(good[i]);
            // All bits flipped, the lowest bit, the highest bit (the sign in a big-endian word's
            // first byte), 0 and 255. A byte of 0 skips its own value and gets 255 twice.
            for (uint8_t value : {uint8_t(original ^ 0xFF), uint8_t(original ^ 0x01),
                                  uint8_t(original ^ 0x80), uint8_t{0}, uint8_t{0xFF}}) {
                if (value == original) continue;
                std::string mutant = good;
                mutant[i] = static_cast<char>(value);
                tryMutant(mutant);
            }
        }
        if (HasFatalFailure()) return;
    }
    // Each seed byte gives one cut and four or five replacements, so a little over 1000 seed bytes
    // in all are enough for this count, which guards against loops that end early.
    EXPECT_GT(mutants, 5000);
    // Most mutants touch samples only and load.
    EXPECT_GT(loaded, mutants / 2);
}

} // namespace
