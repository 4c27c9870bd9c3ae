#include "AudioFileInterface.h"
#include "TAnalysisChunk.h"
#include "TestFolders_test.h"
#include "TAudioAnalysis.h"

#include "Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Named: the test files are compiled in batches, where another file's helpers may share a name.
namespace analysischunktest {

namespace fs = std::filesystem;

constexpr int32_t kFrames = 1000;
// A mono 16-bit WAV as the program writes it: the samples at 112, the "Anal" chunk after them.
constexpr size_t kAnalTag = 112 + 2 * kFrames;
constexpr size_t kAnalBody = kAnalTag + 8;

EPtr<IAudioBuf> PulseSound(int32_t rate, int32_t frames, int32_t period) {
    EPtr<IAudioBuf> source(TAudioBuf::Create(1, 0, 32, 1, rate, frames, 0));
    for (int32_t f = 0; f < frames; f += period)
        source->SetSample(f, 0.5f, 0);
    return source;
}

std::vector<int32_t> EntriesOf(IAudioAnalysis& analysis) {
    const int32_t* table = analysis.GetMarkTable();
    return std::vector<int32_t>(table, table + analysis.GetNumFrames());
}

uint32_t WordAt(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[offset + static_cast<size_t>(i)]);
    return value;
}

void SetWord(std::string& bytes, size_t offset, uint32_t value) {
    for (size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

// Sound files in a fresh folder for each test, with the file-type registry that writing needs.
class AnalysisChunkTest : public testfolders::ScratchFolderTest {
protected:
    AnalysisChunkTest() : ScratchFolderTest("toolslib_anal_") {}

    QX::GP::FileName Name(const std::string& file) const {
        QX::GP::FileName name((folder_ / file).string());
        name.setFileType(QX::GP::FileTypeManager::getStandardType(QX::GP::kStandardTypeUnknown));
        return name;
    }

    // Writes the sound as a 16-bit file with the analysis; answers the file's bytes.
    std::string Write(const std::string& file, IAudioBuf& sound, IAudioAnalysis* analysis) {
        const int32_t frames = sound.GetNumFrames();
        EPtr<IAudioFile> out(OpenAudioFileForWriting(Name(file), 0, 1, 16, 1, sound.GetSampleRate(), 0,
                                                     frames, 0, 0, 1, 0, frames, 60, analysis, 0));
        out->Save(sound, frames);
        out->Close();
        std::ifstream in(folder_ / file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void Put(const std::string& file, const std::string& bytes) {
        std::ofstream out(folder_ / file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    EPtr<IAudioFile> Read(const std::string& file) {
        return EPtr<IAudioFile>(OpenAudioFileForReading(Name(file), 0x40000, 0));
    }
};

TEST_F(AnalysisChunkTest, TheTableSurvivesAWavRoundTripLittleEndian) {
    EPtr<IAudioBuf> sound = PulseSound(44100, kFrames, 700);
    EPtr<IAudioAnalysis> analysis(AnalyseAudio(*sound, nullptr));
    // Marks at 0 and 700, then a mark W after 700, where nothing correlates any more.
    const std::vector<int32_t> table = {0, 0, 0, 700, 920, 1000};
    ASSERT_EQ(EntriesOf(*analysis), table);
    const std::string bytes = Write("impulses.wav", *sound, analysis.Get());

    // W = 220, E = 6: a body of 24 + 4 * 6 = 48 bytes after the samples, every word little-endian.
    ASSERT_EQ(bytes.size(), kAnalBody + 48);
    EXPECT_EQ(bytes.substr(kAnalTag, 4), "Anal");
    EXPECT_EQ(WordAt(bytes, kAnalTag + 4), 48u);
    const uint32_t header[6] = {6, 1, 220, 0, 32, 1};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(WordAt(bytes, kAnalBody + 4 * i), header[i]) << "header word " << i;
    for (size_t k = 0; k < 6; ++k)
        EXPECT_EQ(WordAt(bytes, kAnalBody + 24 + 4 * k), static_cast<uint32_t>(table[k])) << "entry " << k;
    EXPECT_EQ(WordAt(bytes, 4), bytes.size() - 8); // the RIFF size counts the chunk

    // Read back, the file owns the analysis until it hands it over.
    EPtr<IAudioAnalysis> taken;
    {
        EPtr<IAudioFile> file = Read("impulses.wav");
        ASSERT_NE(file->GetAnalysis(), nullptr);
        EXPECT_EQ(EntriesOf(*file->GetAnalysis()), table);
        EXPECT_EQ(file->GetAnalysis()->GetBlockLength(), 220);
        taken.Reset(file->TakeAnalysis());
        EXPECT_EQ(file->GetAnalysis(), nullptr);
    }
    ASSERT_TRUE(taken);
    EXPECT_EQ(EntriesOf(*taken), table);
    int32_t frame = 800;
    float period = 10.0f;
    EXPECT_EQ(taken->GetMarkAndPeriod(frame, period), 3);
    EXPECT_EQ(frame, 700);
    EXPECT_EQ(period, 220.0f);

    // A file without analysis has none; one destroyed with its analysis leaks nothing.
    Write("plain.wav", *sound, nullptr);
    EXPECT_EQ(Read("plain.wav")->GetAnalysis(), nullptr);
    EXPECT_NE(Read("impulses.wav")->GetAnalysis(), nullptr);
}

TEST_F(AnalysisChunkTest, StaleAndForgedTablesAreDroppedAndTheSoundStillLoads) {
    EPtr<IAudioBuf> sound = PulseSound(44100, kFrames, 700);
    EPtr<IAudioAnalysis> analysis(AnalyseAudio(*sound, nullptr));
    const std::string good = Write("good.wav", *sound, analysis.Get());
    ASSERT_EQ(good.size(), kAnalBody + 48);

    struct Patch {
        const char* what;
        size_t offset; // from the start of the body; the chunk's size word is at -4
        uint32_t value;
    };
    const size_t entry = 24;
    const Patch patches[] = {
        {"block length 0", 8, 0},
        {"block length of 48000 Hz", 8, 240},
        {"entry count past the chunk", 0, 7},
        {"entry count 2^31 - 1", 0, 0x7fffffff},
        {"negative entry count", 0, 0x80000000u},
        {"entry count too small for the sound", 0, 5},
        {"two channels", 4, 2},
        {"16 bits", 16, 16},
        {"interleaved", 12, 1},
        {"falling entries", entry + 16, 500},
        {"entry past the end", entry + 16, 1200},
        {"last entry not the end", entry + 20, 999},
        {"negative entry", entry + 4, 0xffffffffu},
        {"first entry not 0", entry, 5},
        {"chunk shorter than the header", static_cast<size_t>(-4), 20},
    };
    for (const Patch& p : patches) {
        SCOPED_TRACE(p.what);
        std::string bytes = good;
        SetWord(bytes, kAnalBody + p.offset, p.value);
        Put("forged.wav", bytes);
        EPtr<IAudioFile> file = Read("forged.wav");
        EXPECT_EQ(file->GetNumFileFrames(), kFrames);
        EXPECT_EQ(file->GetAnalysis(), nullptr);
    }

    // The table of another sound (2000 frames), and the table of this sound at another rate.
    EPtr<IAudioBuf> longer = PulseSound(44100, 2000, 700);
    EPtr<IAudioAnalysis> longerAnalysis(AnalyseAudio(*longer, nullptr));
    Write("stale.wav", *sound, longerAnalysis.Get());
    EXPECT_EQ(Read("stale.wav")->GetAnalysis(), nullptr);
    EPtr<IAudioBuf> faster = PulseSound(48000, kFrames, 700);
    Write("rate.wav", *faster, analysis.Get());
    EXPECT_EQ(Read("rate.wav")->GetAnalysis(), nullptr);

    // Two chunks: the file keeps the first and destroys the second. A first chunk whose entries would
    // run into the second is dropped, and the second is read.
    std::string twice = good + good.substr(kAnalTag);
    SetWord(twice, 4, static_cast<uint32_t>(twice.size() - 8));
    for (uint32_t firstCount : {6u, 7u}) {
        SCOPED_TRACE("first entry count " + std::to_string(firstCount));
        SetWord(twice, kAnalBody, firstCount);
        Put("twice.wav", twice);
        EPtr<IAudioFile> file = Read("twice.wav");
        ASSERT_NE(file->GetAnalysis(), nullptr);
        EXPECT_EQ(EntriesOf(*file->GetAnalysis()), EntriesOf(*analysis));
    }
}

} // namespace analysischunktest
