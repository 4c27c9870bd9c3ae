/*
 * Checks the WAV reader and writer through the IAudioFile interface against fixture files, headers
 * built by hand with WavBytes, and files the tests write themselves. The helpers take a path from
 * bytes to reader: WriteBytes or the writer makes the file, Open reads it, and ReadFailure turns a
 * refusal into its message so that cases can stand in a table. The WavFiles fixture has the
 * platform's file types running around each test. Tests that need the fixture folder skip without
 * it, while the others make their files in a TempFolder.
 */
#include "AudioFileInterface.h"
#include "TAudioBuf.h"
#include "TAudioFile.h"

#include "TFileName.h"
#include "Files/FileTypeManager_GP.h"
#include "src/base/TestFolders_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace wavfiletest {

// A folder of its own under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder() {
        std::filesystem::path base = std::filesystem::temp_directory_path();
#if !defined(_WIN32)
        // Memory-backed where the host has it: the sweep over mutated files writes thousands.
        if (std::filesystem::is_directory("/dev/shm")) base = "/dev/shm";
#endif
        path_ = base / ("toolslib_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // With an error code remove_all reports a failure instead of throwing, which a destructor
        // must not do. The tests declare their folder before their files, so the files, destroyed
        // in reverse order, are released before the folder goes.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string operator/(const std::string& name) const {
        return (path_ / name).string();
    }

private:
    std::filesystem::path path_;
};

// The platform's name of the file, as the program's file names give it (with the file type of its
// extension, which writing needs).
QX::GP::FileName NameOf(const std::string& path) {
    TFileName name;
    name.SetPath(TStr(path.c_str()));
    return name.GetFileName();
}

std::string ReadBytes(const std::string& path) {
    // A file that cannot be opened gives an empty string, just as an empty file does, so a caller
    // that needs data must check the size.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a reader opens the path.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Fixture(const std::string& file) {
    const std::string folder = testfolders::FromEnv("TESSORN_WAV_FIXTURES");
    // With no folder, any name gives an empty string. With one, even Fixture("") is not empty,
    // being the folder itself, and that is what REQUIRE_FIXTURES asks.
    return folder.empty() ? std::string() : (std::filesystem::path(folder) / file).string();
}

#define REQUIRE_FIXTURES()                                                                                   \
    if (Fixture("").empty()) GTEST_SKIP() << "TESSORN_WAV_FIXTURES is not set (run through ctest)"

EPtr<IAudioFile> Open(const std::string& path, int32_t blockFrames = 0x40000) {
    return EPtr<IAudioFile>(OpenAudioFileForReading(NameOf(path), blockFrames, 0));
}

// The message of the reader's failure on the file, or "" when it reads and loads.
std::string ReadFailure(const std::string& path) {
    // Loading is part of the check, since a file may open and still fail when its samples are
    // read. Only std::logic_error becomes a message; another exception leaves this function and
    // fails the test.
    try {
        EPtr<IAudioFile> file = Open(path);
        EPtr<IAudioBuf> samples(TAudioBuf::Create(1, 0, 32, file->GetNumChannels(), file->GetSampleRate(),
                                                  file->GetNumFileFrames(), 0));
        file->Load(*samples);
        return "";
    } catch (const std::logic_error& e) {
        return e.what();
    }
}

template <class T> std::vector<T> RawValues(const std::string& path) {
    const std::string bytes = ReadBytes(path);
    // Whole values only: 10 bytes read as int32_t give 2 values and the last 2 bytes are dropped.
    std::vector<T> values(bytes.size() / sizeof(T));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

// Little-endian bytes of a hand-made file.
struct WavBytes {
    std::string data;
    WavBytes& Tag(const char* tag) {
        data.append(tag, 4);
        return *this;
    }
    WavBytes& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<char>(v >> (8 * i)));
        return *this;
    }
    WavBytes& U16(uint16_t v) {
        data.push_back(static_cast<char>(v));
        data.push_back(static_cast<char>(v >> 8));
        return *this;
    }
    WavBytes& Fill(size_t n) {
        data.append(n, '\x11');
        return *this;
    }
    // A negative declared size stands for the real size of the body; any other goes into the
    // header as it is, so that a chunk can claim more than it holds. No pad byte follows an odd
    // body, so bodies need an even length to stay valid RIFF.
    WavBytes& Chunk(const char* tag, const WavBytes& body, int64_t declared = -1) {
        Tag(tag).U32(declared < 0 ? static_cast<uint32_t>(body.data.size())
                                  : static_cast<uint32_t>(declared));
        data += body.data;
        return *this;
    }
};

WavBytes Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    // Bits are rounded up to whole bytes: 2 channels of 16 bits give a frame of 4 bytes and, at
    // 44100, 176400 bytes per second. The product wraps in 32 bits, so the rate 0x80000000 with
    // that frame writes 0.
    const uint16_t align = static_cast<uint16_t>(channels * ((bits + 7) / 8));
    return WavBytes().U16(tag).U16(channels).U32(rate).U32(rate * align).U16(align).U16(bits);
}

WavBytes Smpl(uint32_t note, std::vector<std::vector<uint32_t>> loops) {
    // Nine words come first, 36 bytes, with the note at offset 12 and the number of loops at
    // offset 28. Each loop then adds its six words: identifier, type, first frame, last frame,
    // fraction and play count.
    WavBytes b = WavBytes()
                     .U32(0)
                     .U32(0)
                     .U32(0)
                     .U32(note)
                     .U32(0)
                     .U32(0)
                     .U32(0)
                     .U32(static_cast<uint32_t>(loops.size()))
                     .U32(0);
    for (const auto& loop : loops)
        for (uint32_t v : loop)
            b.U32(v);
    return b;
}

WavBytes Wave(const WavBytes& chunks, int64_t declared = -1) {
    // "WAVE" belongs to the body and so to the size: 100 stereo 16-bit frames give 4 + 24 + 408 =
    // 436, the data size plus 36.
    WavBytes body = WavBytes().Tag("WAVE");
    body.data += chunks.data;
    return WavBytes().Chunk("RIFF", body, declared);
}

// The platform's file types are started for the tests, as the program starts them.
class WavFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Only a test that started the types ends them, so a program that has them running already
        // keeps them. When init fails, the assertion returns before the flag is set and TearDown
        // leaves them alone.
        if (!QX::GP::FileTypeManager::isStarted()) {
            ASSERT_TRUE(QX::GP::FileTypeManager::init());
            startedTypes_ = true;
        }
    }
    void TearDown() override {
        if (startedTypes_) QX::GP::FileTypeManager::exit();
    }

private:
    bool startedTypes_ = false;
};

} // namespace wavfiletest

using namespace wavfiletest;

// Each name stands for a .wav and for what sox decoded from it, in .f32 for the float file and in
// .s32 for the others. Samples must match exactly, without a tolerance, both as floats and in the
// file's own integer word.
TEST_F(WavFiles, SoxFilesLoadToTheSamplesSoxDecodes) {
    REQUIRE_FIXTURES();
    struct Case {
        const char* name;
        int32_t channels;
        int32_t bits;
        bool isFloat;
    };
    const Case cases[] = {
        {"u8_mono", 1, 8, false},     {"s16_mono", 1, 16, false},   {"s16_stereo", 2, 16, false},
        {"s24_stereo", 2, 24, false}, {"s32_stereo", 2, 32, false}, {"f32_stereo", 2, 32, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EPtr<IAudioFile> file = Open(Fixture(std::string(c.name) + ".wav"));
        EXPECT_EQ(file->GetNumChannels(), c.channels);
        EXPECT_EQ(file->GetBitsPerSample(), c.bits);
        EXPECT_EQ(file->IsFloat(), c.isFloat ? 1 : 0);
        EXPECT_EQ(file->GetSampleRate(), 44100);
        EXPECT_EQ(file->GetLoopOn(), 0);
        EXPECT_EQ(file->GetRootKey(), 60);

        // As floats: sox's 32-bit integer times 2^-31, or sox's float itself.
        std::vector<float> expected;
        if (c.isFloat) {
            expected = RawValues<float>(Fixture(std::string(c.name) + ".f32"));
        } else {
            for (int32_t v : RawValues<int32_t>(Fixture(std::string(c.name) + ".s32")))
                expected.push_back(static_cast<float>(v) * 0x1p-31f);
        }
        const int32_t frames = static_cast<int32_t>(expected.size()) / c.channels;
        // A missing reference reads as no values and stops the test here, since the comparisons
        // below would have nothing to compare.
        ASSERT_GT(frames, 400);
        EXPECT_EQ(file->GetNumFileFrames(), frames);
        EPtr<IAudioBuf> floats(TAudioBuf::Create(1, 0, 32, c.channels, 44100, frames, 3));
        ASSERT_EQ(file->Load(*floats), frames);
        int mismatches = 0;
        for (int f = 0; f < frames; ++f)
            for (int ch = 0; ch < c.channels; ++ch)
                mismatches += floats->GetSample(f, ch) != expected[f * c.channels + ch];
        EXPECT_EQ(mismatches, 0);
        EXPECT_EQ(floats->GetSample(-1, 0), 0.0f);
        EXPECT_EQ(floats->GetSample(frames, c.channels - 1), 0.0f);

        // In the file's own integer word: sox's value shifted to B bytes (a 32-bit integer buffer
        // takes the words unchanged).
        if (!c.isFloat) {
            const int32_t bytes = c.bits / 8;
            EPtr<IAudioBuf> words(TAudioBuf::Create(0, 1, c.bits, c.channels, 44100, frames, 0));
            ASSERT_EQ(file->Load(*words), frames);
            const std::vector<int32_t> s32 = RawValues<int32_t>(Fixture(std::string(c.name) + ".s32"));
            const auto* p = static_cast<const uint8_t*>(words->GetSampleAddress(0, 0));
            int wrong = 0;
            for (size_t i = 0; i < s32.size(); ++i) {
                uint32_t word = 0;
                std::memcpy(&word, p + i * bytes, static_cast<size_t>(bytes));
                // Sign-extends a word of B bytes by moving it to the top and back: the 24-bit word
                // 0xFFFFFF becomes 0xFFFFFF00 and then -1. The copy above fills the low bytes only
                // on a little-endian host. For 8 bits this asks for signed words, although a WAV
                // file stores them unsigned, so the file's byte 0x80 has to load as 0.
                const int32_t value = static_cast<int32_t>(word << (32 - 8 * bytes)) >> (32 - 8 * bytes);
                wrong += value != s32[i] >> (32 - 8 * bytes);
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST_F(WavFiles, NonPcmDataAndMoreThanTwoChannelsAreRefused) {
    REQUIRE_FIXTURES();
    const std::pair<const char*, std::string> cases[] = {
        {"s16_quad.wav", "More than 2 channels are not supported."},
        {"ulaw.wav", "The format of " + NameOf(Fixture("ulaw.wav")).path() + " is currently not supported."},
        {"alaw.wav", "The format of " + NameOf(Fixture("alaw.wav")).path() + " is currently not supported."},
        {"adpcm.wav",
         "The format of " + NameOf(Fixture("adpcm.wav")).path() + " is currently not supported."},
    };
    for (const auto& [file, message] : cases) {
        SCOPED_TRACE(file);
        EXPECT_EQ(ReadFailure(Fixture(file)), message);
    }
    const std::string missing = Fixture("missing.wav");
    EXPECT_EQ(ReadFailure(missing), "Can not open file '" + NameOf(missing).path() + "' for reading!");
    TFileName other;
    other.SetPath("C:\\Sounds\\kick.mdl");
    EXPECT_THROW(CreateAudioFileForName(&other), std::logic_error);
    // The second call only compares the text; that something is thrown at all is checked by the
    // EXPECT_THROW above.
    try {
        CreateAudioFileForName(&other);
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()), "C:\\Sounds\\kick.mdl is no WAV, AIFF or SD2 file!");
    }
}

TEST_F(WavFiles, SamplerLoopsOfLibsndfileLoadAsWritten) {
    REQUIRE_FIXTURES();
    // A backward loop is expected as an ordinary one, switched on but not alternating.
    const std::pair<const char*, bool> cases[] = {
        {"loop_forward.wav", false}, {"loop_alternating.wav", true}, {"loop_backward.wav", false}};
    for (const auto& [name, alternating] : cases) {
        SCOPED_TRACE(name);
        EPtr<IAudioFile> file = Open(Fixture(name));
        EXPECT_EQ(file->GetRootKey(), 64);
        EXPECT_EQ(file->GetLoopOn(), 1);
        EXPECT_EQ(file->GetLoopAlternating(), alternating ? 1 : 0);
        EXPECT_EQ(file->GetLoopStart(), 1000);
        EXPECT_EQ(file->GetLoopEnd(), 5000);
        // The end is the frame after the loop's last one, so the length is 5000 - 1000 = 4000.
        EXPECT_EQ(file->GetLoopLength(), 4000);
        EXPECT_DOUBLE_EQ(file->GetFileLengthMs(), 8000 * 1000.0 / 44100);
        EPtr<IAudioBuf> words(TAudioBuf::Create(0, 0, 16, 1, 44100, 8000, 0));
        ASSERT_EQ(file->Load(*words), 8000);
        const auto* p = static_cast<const int16_t*>(words->GetSampleAddress(0, 0));
        int wrong = 0;
        // The fixtures hold a ramp of 100 frames over and over: frame 0 is -15000, frame 99 is
        // 14700 and frame 100 is -15000 again.
        for (int i = 0; i < 8000; ++i)
            wrong += p[i] != (i % 100) * 300 - 15000;
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(WavFiles, HandMadeHeadersReadOrFailAsTheFormatSays) {
    TempFolder folder;
    const std::string path = folder / "case.wav";
    const std::string corrupt = "The file " + NameOf(path).path() + " seems to be corrupt !";
    const WavBytes pcm = Fmt(1, 2, 44100, 16);
    const WavBytes samples = WavBytes().Fill(400);
    // An empty message means that the file must read and that the numbers are checked; with a
    // message they are not looked at, and the rows fill them with 0.
    struct Case {
        const char* what;
        WavBytes file;
        std::string message;
        int32_t frames;
        int32_t loopOn, loopStart, loopEnd, rootKey;
    };
    // The 400 data bytes make 100 frames of 4 bytes. A loop's end is its last frame in the file
    // but one past it in the reader, so 19 is expected as 20. A start of 0xFFFFFFFB, -5 as a
    // signed number, becomes 0, and an end of 5000 becomes the frame count 100. An end before its
    // start, 9 against 50, also becomes 100. With type 255 the loop is off but keeps its points.
    std::vector<Case> cases = {
        {"100 stereo 16-bit frames", Wave(WavBytes().Chunk("fmt ", pcm).Chunk("data", samples)), "", 100, 0,
         0, 0, 60},
        {"fmt of 18 bytes", Wave(WavBytes().Chunk("fmt ", WavBytes(pcm).U16(0)).Chunk("data", samples)), "",
         100, 0, 0, 0, 60},
        {"data longer than the file: trimmed",
         Wave(WavBytes().Chunk("fmt ", pcm).Chunk("data", samples, 400000), 400000 + 36), "", 100, 0, 0, 0,
         60},
        {"no loops: loop off, the unity note",
         Wave(WavBytes().Chunk("fmt ", pcm).Chunk("smpl", Smpl(72, {})).Chunk("data", samples)), "", 100, 0,
         0, 0, 72},
        {"loop type 255 is off",
         Wave(WavBytes()
                  .Chunk("fmt ", pcm)
                  .Chunk("smpl", Smpl(60, {{0, 255, 10, 19, 0, 0}}))
                  .Chunk("data", samples)),
         "", 100, 0, 10, 20, 60},
        {"loop start before 0 and end beyond the file",
         Wave(WavBytes()
                  .Chunk("fmt ", pcm)
                  .Chunk("smpl", Smpl(60, {{0, 0, 0xFFFFFFFB, 5000, 0, 0}}))
                  .Chunk("data", samples)),
         "", 100, 1, 0, 100, 60},
        {"loop end before its start",
         Wave(WavBytes()
                  .Chunk("fmt ", pcm)
                  .Chunk("smpl", Smpl(60, {{0, 0, 50, 9, 0, 0}}))
                  .Chunk("data", samples)),
         "", 100, 1, 50, 100, 60},
        {"six channels without samples",
         Wave(WavBytes().Chunk("fmt ", Fmt(1, 6, 44100, 16)).Chunk("data", WavBytes())),
         "More than 2 channels are not supported.", 0, 0, 0, 0, 0},
        {"empty data", Wave(WavBytes().Chunk("fmt ", pcm).Chunk("data", WavBytes())),
         "The Audio-File doesn't contain any data.", 0, 0, 0, 0, 0},
        {"data before fmt", Wave(WavBytes().Chunk("data", samples).Chunk("fmt ", pcm)),
         "The Audio-File doesn't contain any data.", 0, 0, 0, 0, 0},
        {"48 bits", Wave(WavBytes().Chunk("fmt ", Fmt(1, 1, 44100, 48)).Chunk("data", samples)),
         "The Audio-File has more than 32 Bit resolution.", 0, 0, 0, 0, 0},
        {"no fmt", Wave(WavBytes().Chunk("data", samples)),
         NameOf(path).path() + " is not a valid wavefile !", 0, 0, 0, 0, 0},
        {"sample rate 0", Wave(WavBytes().Chunk("fmt ", Fmt(1, 2, 0, 16)).Chunk("data", samples)), corrupt, 0,
         0, 0, 0, 0},
        {"negative sample rate",
         Wave(WavBytes().Chunk("fmt ", Fmt(1, 2, 0x80000000u, 16)).Chunk("data", samples)), corrupt, 0, 0, 0,
         0, 0},
        {"64-bit floats", Wave(WavBytes().Chunk("fmt ", Fmt(3, 1, 44100, 64)).Chunk("data", samples)),
         "The format of " + NameOf(path).path() + " is currently not supported.", 0, 0, 0, 0, 0},
        {"no RIFF", WavBytes().Chunk("fmt ", pcm).Chunk("data", samples), corrupt, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(path, c.file.data);
        // Some rows give two grounds for refusal and so fix which one is told: six channels
        // without samples reports the channels, and 64-bit floats report the format, not the
        // resolution.
        EXPECT_EQ(ReadFailure(path), c.message);
        if (!c.message.empty()) continue;
        EPtr<IAudioFile> file = Open(path);
        EXPECT_EQ(file->GetNumFileFrames(), c.frames);
        EXPECT_EQ(file->GetLoopOn(), c.loopOn);
        EXPECT_EQ(file->GetLoopStart(), c.loopStart);
        EXPECT_EQ(file->GetLoopEnd(), c.loopEnd);
        EXPECT_EQ(file->GetRootKey(), c.rootKey);
    }
}

TEST_F(WavFiles, WrittenFilesHoldTheirLayoutAndReadBack) {
    TempFolder folder;
    const std::string path = folder / "written.wav";
    const float specials[][2] = {{1.5f, -1.5f}, {0.5f, -0.5f}, {1.0f, -1.0f}, {0.0f, 0.25f}};
    // The scale is 32767 in both directions, cut toward zero after limiting to +-1: 0.5 gives
    // 16383.5 and is stored as 16383, 0.25 gives 8191.75 and is stored as 8191, and 1.5 is stored
    // like 1.0.
    const int16_t stored[][2] = {{32767, -32767}, {16383, -16383}, {32767, -32767}, {0, 8191}};
    const int32_t frames = 10000;
    EPtr<IAudioBuf> source(TAudioBuf::Create(1, 0, 32, 2, 48000, frames, 0));
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < 2; ++c)
            source->SetSample(f, f < 4 ? specials[f][c] : ((f * (c + 3)) % 2000 - 1000) / 1000.0f, c);
    {
        // The writer lives in a block of its own, so that it is closed and released before the
        // bytes are read back.
        EPtr<IAudioFile> file(OpenAudioFileForWriting(NameOf(path), 0, 1, 16, 2, 48000, 1024, frames, 1, 1, 1,
                                                      100, 900, 67, nullptr, 0));
        ASSERT_EQ(file->GetNumFrames(), 262144);
        file->Save(*source);
        file->Close();
    }
    const std::string bytes = ReadBytes(path);
    // 12 bytes of RIFF header, 8 + 16 of "fmt ", 8 + 60 of "smpl" and 8 of "data" make 112. This
    // is an assertion because the checks below copy from fixed offsets and need the bytes to be
    // there.
    ASSERT_EQ(bytes.size(), 112u + frames * 4);
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(u32(4), 104u + frames * 4);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(bytes.substr(36, 4), "smpl");
    // 36 bytes of fixed fields and one loop of 24. The body starts at 44, so the loop starts at
    // 80, with its type at 84 and its end at 92.
    EXPECT_EQ(u32(40), 60u);
    EXPECT_EQ(u32(44 + 12), 67u);       // unity note
    EXPECT_EQ(u32(44 + 36 + 4), 1u);    // alternating
    EXPECT_EQ(u32(44 + 36 + 12), 899u); // last frame of the loop
    EXPECT_EQ(bytes.substr(104, 4), "data");
    EXPECT_EQ(u32(108), frames * 4u);
    for (int f = 0; f < 4; ++f)
        for (int c = 0; c < 2; ++c) {
            int16_t v;
            std::memcpy(&v, bytes.data() + 112 + 4 * f + 2 * c, 2);
            EXPECT_EQ(v, stored[f][c]) << f << "," << c;
        }

    // Our reader, in blocks of 4096 frames.
    EPtr<IAudioFile> back = Open(path, 4096);
    EXPECT_EQ(back->GetRootKey(), 67);
    EXPECT_EQ(back->GetLoopOn(), 1);
    EXPECT_EQ(back->GetLoopAlternating(), 1);
    EXPECT_EQ(back->GetLoopStart(), 100);
    EXPECT_EQ(back->GetLoopEnd(), 900);
    // The last block is short: from frame 8192 only 1808 of the 4096 frames are left. A start
    // below 0 reads nothing.
    EXPECT_EQ(back->ReadFrames(8192), 10000 - 8192);
    EXPECT_EQ(back->ReadFrames(-1), 0);
    EPtr<IAudioBuf> words(TAudioBuf::Create(0, 1, 16, 2, 48000, frames, 0));
    // Load gives the whole file from frame 0, although ReadFrames has read elsewhere in it before.
    ASSERT_EQ(back->Load(*words), frames);
    EXPECT_EQ(std::memcmp(words->GetSampleAddress(0, 0), bytes.data() + 112, frames * 4), 0);
    // A buffer one frame too short is refused; the samples are not cut to fit.
    EPtr<IAudioBuf> small(TAudioBuf::Create(0, 1, 16, 2, 48000, frames - 1, 0));
    EXPECT_THROW(back->Load(*small), std::logic_error);

    // For the check after the test program: the samples the other readers must see.
    const std::string writes = testfolders::FromEnv("TESSORN_TOOLSLIB_WRITES");
    if (!writes.empty()) {
        std::filesystem::create_directories(writes);
        std::filesystem::copy_file(path, std::filesystem::path(writes) / "written_stereo.wav",
                                   std::filesystem::copy_options::overwrite_existing);
        std::ofstream expected(std::filesystem::path(writes) / "written_stereo.txt");
        expected << "channels 2\nrate 48000\nroot 67\nloop 100 900 alternating\nsamples";
        const auto* p = static_cast<const int16_t*>(words->GetSampleAddress(0, 0));
        for (int i = 0; i < frames * 2; ++i)
            expected << ' ' << p[i];
        expected << '\n';
    }
}

TEST_F(WavFiles, SizesAreUpdatedAfterWriting) {
    TempFolder folder;
    const std::string path = folder / "recorded.wav";
    EPtr<IAudioBuf> source(TAudioBuf::Create(0, 1, 16, 2, 44100, 88200, 0));
    EPtr<IAudioFile> file(OpenAudioFileForWriting(NameOf(path), 0, 1, 16, 2, 44100, 1024, 88200, 0, 0, 1, 0,
                                                  0, 60, nullptr, 0));
    file->Save(*source);
    // Has to come while the file is still open, since it writes into it. 88200 frames of 4 bytes
    // make 352800, and the RIFF size leaves out its own tag and size field: 112 + 352800 - 8 =
    // 352904.
    EXPECT_EQ(file->UpdateSizes(), 0);
    file->Close();
    const std::string bytes = ReadBytes(path);
    uint32_t riff, data;
    std::memcpy(&riff, bytes.data() + 4, 4);
    std::memcpy(&data, bytes.data() + 108, 4);
    EXPECT_EQ(data, 352800u);
    EXPECT_EQ(riff, 352904u);

    // Writing in another word than 16 bits is refused before anything is written.
    const std::string wide = folder / "wide.wav";
    // Opening with 24 bits is expected to succeed; it is Save that refuses.
    EPtr<IAudioFile> w24(
        OpenAudioFileForWriting(NameOf(wide), 0, 1, 24, 1, 44100, 1024, 10, 0, 0, 1, 0, 0, 60, nullptr, 0));
    try {
        w24->Save(*source, 10);
        ADD_FAILURE() << "saved";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The format of " + NameOf(wide).path() +
                      " is currently not supported.\nYou can only save 16Bit Audio-Files at "
                      "this time.");
    }
}

TEST_F(WavFiles, ASilentFileIsMadeOnce) {
    TempFolder folder;
    const std::string path = folder / "silence.wav";
    EXPECT_EQ(CreateSilentAudioFile(NameOf(path), 2), 0);
    EPtr<IAudioFile> file = Open(path);
    EXPECT_EQ(file->GetNumChannels(), 2);
    EXPECT_EQ(file->GetBitsPerSample(), 16);
    EXPECT_EQ(file->GetNumFileFrames(), 1024);
    EXPECT_EQ(file->GetLoopOn(), 0);
    EXPECT_EQ(file->GetLoopStart(), 0);
    EXPECT_EQ(file->GetLoopEnd(), 1023);
    EXPECT_EQ(file->GetRootKey(), 60);
    const std::string bytes = ReadBytes(path);
    // 1024 frames of two 16-bit channels are 4096 bytes, all zero for silence.
    EXPECT_EQ(bytes.substr(112), std::string(4096, '\0'));
    // The reader has to let go of the file before the same path is written again.
    file.Reset();

    WriteBytes(path, "keep");
    // A file that exists counts as success and keeps its content, even when that is no audio at
    // all. A path in a folder that does not exist gives -1.
    EXPECT_EQ(CreateSilentAudioFile(NameOf(path), 1), 0);
    EXPECT_EQ(ReadBytes(path), "keep");
    EXPECT_EQ(CreateSilentAudioFile(NameOf(folder / "no folder/x.wav"), 1), -1);
}

TEST_F(WavFiles, MutatedFilesReadOrFailWithTheReadersMessage) {
    REQUIRE_FIXTURES();
    TempFolder folder;
    const std::string path = folder / "mutant.wav";
    // A fixed seed gives the same mutants on every run, so that a failure can be repeated.
    std::mt19937 random(22);
    int mutants = 0, read = 0;
    // Keeps the buffers' shared heap alive over the sweep rather than making one per mutant.
    TAudioBuf keepHeap;
    // A mutant passes when it loads completely or is refused with std::logic_error; another
    // exception leaves the lambda and fails the test. The assertion inside returns from the lambda
    // only, so the sweep goes on with the next mutant.
    auto check = [&](const std::string& bytes) {
        WriteBytes(path, bytes);
        ++mutants;
        try {
            EPtr<IAudioFile> file = Open(path, 4096);
            // The frames can never be more than the file's bytes hold.
            const int64_t frameBytes = int64_t{file->GetNumChannels()} * file->GetBytesPerSample();
            ASSERT_LE(int64_t{file->GetNumFileFrames()} * frameBytes, static_cast<int64_t>(bytes.size()));
            EPtr<IAudioBuf> samples(
                TAudioBuf::Create(1, 0, 32, file->GetNumChannels(), 44100, file->GetNumFileFrames(), 0));
            EXPECT_EQ(file->Load(*samples), file->GetNumFileFrames());
            ++read;
        } catch (const std::logic_error&) {
        }
    };
    for (const char* name :
         {"s16_stereo.wav", "f32_stereo.wav", "s24_stereo.wav", "u8_mono.wav", "loop_alternating.wav"}) {
        SCOPED_TRACE(name);
        const std::string original = ReadBytes(Fixture(name));
        ASSERT_FALSE(original.empty());
        const size_t header = std::min<size_t>(original.size(), 160);
        // Cuts the file at every length within the header and then at each 37th: 160 is followed
        // by 197 and 234.
        for (size_t n = 0; n < original.size(); n += n < header ? 1 : 37)
            check(original.substr(0, n));
        // Each header byte is set to 0, set to 0xFF, given a flipped top bit, and raised by one,
        // where 0xFF wraps to 0. That makes 640 mutants for a header of 160 bytes.
        for (size_t i = 0; i < header; ++i)
            for (int kind = 0; kind < 4; ++kind) {
                std::string b = original;
                const unsigned char v = static_cast<unsigned char>(b[i]);
                b[i] = static_cast<char>(kind == 0 ? 0 : kind == 1 ? 0xFF : kind == 2 ? v ^ 0x80 : v + 1);
                check(b);
            }
        // Overwrites one to four header bytes at random; the same place may be hit twice.
        for (int k = 0; k < 400; ++k) {
            std::string b = original;
            for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips)
                b[random() % header] = static_cast<char>(random());
            check(b);
        }
    }
    // Five files of at least 160 bytes give 160 cuts, 640 single bytes and 400 random mutants
    // each, so 6000 or more. The bounds on read catch a reader that refuses nearly everything and
    // one that accepts everything.
    EXPECT_GT(mutants, 5000);
    EXPECT_GT(read, 100);
    EXPECT_LT(read, mutants);
}
