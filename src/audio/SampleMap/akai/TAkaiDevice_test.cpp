// The tree over an Akai medium and the import of a program into a sample map, on images written by
// the tests in the sampler's layout (AkaiTestImage_test.h) and read through the Akai library.
#include "AkaiTestImage_test.h"
#include "TAkaiDevice.h"
#include "TAkaiKeyGroup.h"

#include "Akai2Map.h"
#include "IAudioBuf.h"
#include "MessageRecorder.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"

#include "Common/Init_GP.h"
#include "Common/Message_GP.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace akaitreetest {

using namespace akaitest;
using tessorn::testing::answerNextMessage;
using tessorn::testing::clearRecordedMessages;
using tessorn::testing::recordedMessages;
namespace fs = std::filesystem;

// A volume of plain samples: "PNO C3", the pair "BELL-L"/"BELL-R", and one program.
Volume Browsing() {
    Volume volume;
    volume.name = "SOUNDS";
    volume.samples = {{"PNO C3", Ramp(100)}, {"BELL-L", Ramp(80)}, {"BELL-R", Ramp(60)}};
    volume.programs = {{"PIANO", {{36, 48, 0, 0, {{"PNO C3"}}}}}};
    return volume;
}

// The text of the runtime_error that the call throws, or "" when it throws none.
template <class F> std::string ErrorOf(F&& call) {
    try {
        call();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

TEST(TAkaiDevice, TheImageDriveIsSelectedAndItsPartitionAndVolumesListed) {
    Volume empty;
    empty.name = "EMPTY";
    const Medium medium({Browsing(), empty});
    TAkaiDevice device;
    ASSERT_EQ(device.RefreshDevices(-1), 0);
    EXPECT_EQ(device.GetDriveCount(), 1);
    EXPECT_EQ(device.GetCurrentDrive(), 0);
    EXPECT_TRUE(device.WasReady());
    EXPECT_TRUE(device.IsReady());
    EXPECT_EQ(device.GetDeviceName(0), "CD TESSORN AKAI CD IMAGE");
    EXPECT_EQ(device.GetDeviceName(1), "-");
    EXPECT_EQ(device.GetDeviceName(-1), "-");
    ASSERT_EQ(device.GetPartitionCount(), 1);
    EXPECT_EQ(device.GetPartition(1), nullptr);
    EXPECT_EQ(device.GetPartition(-1), nullptr);
    TAkaiPartition* partition = device.GetPartition(0);
    ASSERT_NE(partition, nullptr);
    EXPECT_EQ(device.GetPartition(0), partition); // kept, not made again
    ASSERT_EQ(partition->GetVolumeCount(), 2);
    EXPECT_EQ(partition->GetBank(2), nullptr);
    const ALVolumeInfo& first = partition->GetBank(0)->GetInfo();
    EXPECT_STREQ(first.name, "SOUNDS");
    EXPECT_EQ(first.samples, 3);
    EXPECT_EQ(first.programs, 1);
    EXPECT_STREQ(partition->GetBank(1)->GetInfo().name, "EMPTY");
    // Emptied, the tree reads the medium again.
    device.Empty();
    EXPECT_EQ(device.GetPartitionCount(), 0);
    EXPECT_EQ(device.GetCurrentDrive(), -1);
    EXPECT_FALSE(device.IsReady());
    EXPECT_EQ(device.RefreshDevices(0), 0);
    EXPECT_TRUE(device.WasReady());
}

TEST(TAkaiDevice, AMediumWithoutTheSignatureLeavesTheTreeNotReady) {
    const Medium medium({Browsing()}, false);
    TAkaiDevice device;
    EXPECT_EQ(device.RefreshDevices(-1), kAkaiNotAkaiMedium);
    EXPECT_EQ(device.GetDriveCount(), 1);
    EXPECT_FALSE(device.WasReady());
    EXPECT_FALSE(device.IsReady());
    EXPECT_EQ(device.GetPartitionCount(), 0);
    EXPECT_EQ(device.GetPartition(0), nullptr);
    EXPECT_EQ(device.SelectDevice(0), kAkaiNotAkaiMedium);
    EXPECT_NE(device.SelectDevice(3), 0); // no such drive
    EXPECT_FALSE(device.WasReady());
}

TEST(TAkaiBank, SamplesProgramsAndStereoPairsComeFromTheVolume) {
    const Medium medium({Browsing()});
    TAkaiDevice device;
    ASSERT_EQ(device.RefreshDevices(-1), 0);
    TAkaiBank* bank = device.GetPartition(0)->GetBank(0);
    ASSERT_NE(bank, nullptr);
    TAkaiSample* piano = bank->GetSample(0);
    ASSERT_NE(piano, nullptr);
    EXPECT_STREQ(piano->GetName(), "PNO C3"); // the library's name for later calls
    EXPECT_EQ(piano->GetFileName(), "PNO_C3");
    EXPECT_EQ(piano->GetNumChannels(), 1);
    ASSERT_NE(piano->GetInfo(), nullptr);
    EXPECT_EQ(piano->GetInfo()->length, 100u);
    EXPECT_EQ(bank->GetSampleByName("PNO C3"), piano);
    EXPECT_EQ(bank->GetSampleByName("NOTHERE"), nullptr);
    EXPECT_EQ(bank->GetSample(3), nullptr);
    EXPECT_EQ(bank->GetSample(-1), nullptr);

    TAkaiStereoSample* bell = bank->GetStereoSampleByName("BELL-L");
    ASSERT_NE(bell, nullptr);
    EXPECT_EQ(bank->GetStereoSampleByName("BELL-R"), bell);
    EXPECT_STREQ(bell->GetName(), "BELL-L");
    EXPECT_STREQ(bell->GetRightName(), "BELL-R");
    EXPECT_EQ(bell->GetFileName(), "BELL");
    EXPECT_EQ(bell->GetNumChannels(), 2);
    EXPECT_EQ(bank->GetStereoSampleByName("PNO C3"), nullptr); // no pair

    TAkaiProgram* program = bank->GetProgram(0);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->GetName(), "PIANO");
    EXPECT_EQ(program->GetProgramIndex(), 0);
    EXPECT_EQ(bank->GetProgram(0), program);
    EXPECT_EQ(ErrorOf([&] { bank->GetProgram(1); }), "Couldn't access AKAI Program!");
    EXPECT_EQ(ErrorOf([&] { bank->GetProgram(-1); }), "Couldn't access AKAI Program!");
    EXPECT_FALSE(program->IsDataLoaded());
    EXPECT_EQ(program->TryLoadKeyGroupSamples(0), -1); // no data yet
    program->EnsureProgramData();
    ASSERT_EQ(program->GetNumKeyGroups(), 1);
    EXPECT_EQ(program->TryLoadKeyGroupSamples(0), 0);
    EXPECT_EQ(program->GetKeyGroup(0)->GetMonoSample(0), piano);
    EXPECT_EQ(program->TryLoadKeyGroupSamples(1), -1);
    // The device goes with its partitions, banks and the pair, which sits in two slots.
}

// A folder of the test's own for the imported WAV files.
struct Folder {
    Folder() : path(fs::temp_directory_path() / ("tessorn_akai_import_" + std::to_string(Count()++))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    static int& Count() {
        static int count = 0;
        return count;
    }
    std::string Dir() const { return path.string(); }
    fs::path path;
};

// The platform library (its file types name the WAV files) for the span of a test.
struct PlatformStarted {
    PlatformStarted()
        : started(!QX::GP::isStarted() && QX::GP::init(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild)) {}
    ~PlatformStarted() {
        if (started) QX::GP::exit();
    }
    bool started;
};

// The program of the medium's first volume, its map imported into map.
struct Imported {
    Imported(const std::vector<Volume>& volumes) : medium(volumes), map(nullptr, 0) {
        clearRecordedMessages();
        EXPECT_EQ(device.RefreshDevices(-1), 0);
        program = device.GetPartition(0)->GetBank(0)->GetProgram(0);
    }
    std::string Import() {
        const TSampleFilter all(0, 127, 0, 127, 0);
        return ErrorOf([&] { program->ImportIntoMap(map, folder.Dir(), all); });
    }
    PlatformStarted platform;
    Medium medium;
    Folder folder;
    TAkaiDevice device;
    TAudioFileMap map;
    TAkaiProgram* program = nullptr;
};

IAudioBuf* AudioOf(const TAudioFileMapEntry* entry) {
    return entry != nullptr && entry->GetAudioData() != nullptr ? entry->GetAudioData()->GetAudioBuf()
                                                                : nullptr;
}

// Sample k of the channel as the 16-bit word it came from.
int Word(IAudioBuf& audio, int32_t frame, int32_t channel) {
    return static_cast<int>(audio.GetSample(frame, channel) * 32768.0f +
                            (audio.GetSample(frame, channel) < 0 ? -0.5f : 0.5f));
}

TEST(TAkaiProgram, ZonesBecomeEntriesWithTheirAudioTuningLoopAndWavFiles) {
    Volume volume;
    volume.name = "GRAND";
    Sample left{"PIANO C3  -L", Ramp(3000, 0, 5)};
    Sample right{"PIANO C3  -R", Ramp(2500, -9000, 3)};
    Sample mono{"PNO C3 1", Ramp(4000, 100, 11)};
    mono.rate = 22050;
    mono.rootKey = 72;
    // The loop point 3008 lies on a 64-word step: the loop runs from 2009 for 1000 words.
    mono.loopPoint = 3008;
    mono.loopLength = 1000;
    mono.loopTime = 10;
    Sample shortLoop{"SHORT", Ramp(500)};
    shortLoop.loopPoint = 320;
    shortLoop.loopLength = 8;
    shortLoop.loopTime = 10;
    volume.samples = {left, right, mono, shortLoop};
    KeyGroup stereo{36, 48, 0, 0, {{"PIANO C3  -L"}, {"PIANO C3  -R"}}};
    KeyGroup single{49, 60, 0, 0, {}};
    Zone monoZone{"PNO C3 1"};
    monoZone.byteA = 1;
    monoZone.pan = -50;
    monoZone.fine = -127;
    Zone unused{"NOT THERE", 0, 0}; // highest velocity 0: not in use, never looked up
    single.zones = {monoZone, unused};
    KeyGroup loopless{61, 72, 0, 0, {{"SHORT", 10, 90, 0, 0, 25, 0, 0}}};
    volume.programs = {{"GRAND", {stereo, single, loopless}}};
    Imported run({volume});
    ASSERT_EQ(run.Import(), "");
    EXPECT_TRUE(recordedMessages().empty());
    ASSERT_EQ(run.map.GetNumEntries(), 3);

    const TAudioFileMapEntry* pair = run.map.GetEntryAt(0);
    IAudioBuf* pairAudio = AudioOf(pair);
    ASSERT_NE(pairAudio, nullptr);
    EXPECT_EQ(pairAudio->GetNumChannels(), 2);
    EXPECT_EQ(pairAudio->GetNumFrames(), 3000); // the longer channel
    EXPECT_EQ(pairAudio->GetSampleRate(), 44100);
    EXPECT_EQ(Word(*pairAudio, 2999, 0), left.data[2999]);
    EXPECT_EQ(Word(*pairAudio, 2499, 1), right.data[2499]);
    EXPECT_EQ(Word(*pairAudio, 2500, 1), 0);
    EXPECT_EQ(pair->GetLowKey(), 36);
    EXPECT_EQ(pair->GetHighKey(), 48);
    EXPECT_EQ(pair->GetRootKey(), 36); // byte A 0: the lowest key
    EXPECT_EQ(pair->GetPan(), 0.0f);
    EXPECT_EQ(pair->GetTranspose(), 0);
    EXPECT_EQ(pair->GetPlaybackOption(), 0); // no loop
    EXPECT_EQ(pair->GetAudioData()->GetFileName().fileName(), "PIANO_C3__.wav");
    EXPECT_TRUE(fs::exists(run.folder.path / "PIANO_C3__.wav"));

    const TAudioFileMapEntry* piano = run.map.GetEntryAt(1);
    IAudioBuf* pianoAudio = AudioOf(piano);
    ASSERT_NE(pianoAudio, nullptr);
    EXPECT_EQ(pianoAudio->GetNumChannels(), 1);
    EXPECT_EQ(pianoAudio->GetSampleRate(), 22050);
    EXPECT_EQ(Word(*pianoAudio, 1234, 0), mono.data[1234]);
    EXPECT_EQ(piano->GetRootKey(), 72);
    EXPECT_EQ(piano->GetTranspose(), 12); // 22050 Hz of the nominal 44100
    EXPECT_FLOAT_EQ(piano->GetTune(), -0.5f);
    EXPECT_FLOAT_EQ(piano->GetPan(), -1.0f);
    EXPECT_EQ(piano->GetLoopStart(), 2009);
    EXPECT_EQ(piano->GetLoopEnd(), 3009);
    EXPECT_EQ(piano->GetPlaybackOption(), 1);
    EXPECT_EQ(piano->GetOption(), 0);
    EXPECT_EQ(piano->GetLowVelocity(), 0);
    EXPECT_EQ(piano->GetHighVelocity(), 127);
    EXPECT_EQ(piano->GetTempo(), 85);

    const TAudioFileMapEntry* shortOne = run.map.GetEntryAt(2);
    EXPECT_EQ(shortOne->GetPlaybackOption(), 0); // a loop of 8 words stays off
    EXPECT_FLOAT_EQ(shortOne->GetPan(), 0.5f);
    EXPECT_EQ(shortOne->GetLowVelocity(), 10);
    EXPECT_EQ(shortOne->GetHighVelocity(), 90);

    // Each sample was written as a WAV file in the folder and reads back as it was imported (within
    // the rounding of the program's 16-bit writer).
    EXPECT_EQ(fs::exists(run.folder.path / "PNO_C3_1.wav"), true);
    EXPECT_EQ(fs::exists(run.folder.path / "SHORT.wav"), true);
    TAudioFileMap readBack(nullptr, 0);
    TAudioFileMapEntry* wav =
        readBack.AddSampleFiles(QX::GP::FileName((run.folder.path / "PIANO_C3__.wav").string()));
    ASSERT_NE(wav, nullptr);
    IAudioBuf* wavAudio = AudioOf(wav);
    ASSERT_NE(wavAudio, nullptr);
    EXPECT_EQ(wavAudio->GetNumChannels(), 2);
    EXPECT_EQ(wavAudio->GetNumFrames(), 3000);
    EXPECT_NEAR(Word(*wavAudio, 1500, 0), left.data[1500], 1);
    EXPECT_NEAR(Word(*wavAudio, 1500, 1), right.data[1500], 1);
    EXPECT_EQ(wavAudio->GetSampleRate(), 44100);

    // The entry's settings from a sample's information whatever its loop: a loop reaching beyond
    // the frames ends at the last one; one of fewer than 11 words stays off; byte A chooses the root
    // key.
    TAkaiKeyGroup* keygroup = run.program->GetKeyGroup(1);
    ASSERT_NE(keygroup, nullptr);
    TAudioFileMapEntry* entry = run.map.GetEntryAt(1);
    const int32_t frames = entry->GetNumFrames();
    ASSERT_EQ(frames, 4000);
    const struct {
        uint32_t loopStart, loopLength;
        uint8_t byteA;
        int32_t start, end, loopOn, rootKey;
    } fills[] = {
        {1000, 5000, 0, 1000, 4000, 1, 49},
        {4500, 100, 1, 4000, 4000, 1, 60},
        {0xFFFFFFF0u, 0x20, 1, 4000, 4000, 1, 60},
        {100, 8, 0, 100, 108, 0, 49},
        {100, 11, 0, 100, 111, 1, 49},
    };
    for (const auto& f : fills) {
        ALSampleInfo info = *run.program->GetBank()->GetSampleByName("PNO C3 1")->GetInfo();
        info.loopStart = f.loopStart;
        info.loopLength = f.loopLength;
        info.rootKey = 60;
        ALZone zone = keygroup->GetRecord().zones[0];
        zone.byteA = f.byteA;
        zone.pan = 25;
        keygroup->FillMapEntry(*entry, info, zone);
        EXPECT_EQ(entry->GetLoopStart(), f.start) << f.loopStart << "+" << f.loopLength;
        EXPECT_EQ(entry->GetLoopEnd(), f.end) << f.loopStart << "+" << f.loopLength;
        EXPECT_EQ(entry->GetPlaybackOption(), f.loopOn) << f.loopStart << "+" << f.loopLength;
        EXPECT_EQ(entry->GetRootKey(), f.rootKey);
        EXPECT_FLOAT_EQ(entry->GetPan(), 0.5f);
        EXPECT_EQ(entry->GetLowKey(), 49);
        EXPECT_EQ(entry->GetHighKey(), 60);
    }
}

// A program whose zones' samples are named in the order given, with "BAD" unreadable.
std::vector<Volume> WithBadSample(const std::vector<std::string>& zones) {
    Volume volume;
    volume.name = "MIXED";
    Sample bad{"BAD", Ramp(100)};
    bad.word26 = 0;
    volume.samples = {{"GOOD", Ramp(100)}, bad, {"GOOD2", Ramp(100)}};
    KeyGroup group{0, 127, 0, 0, {}};
    for (const std::string& name : zones)
        group.zones.push_back({name});
    volume.programs = {{"MIX", {group}}};
    return {volume};
}

TEST(TAkaiProgram, AnUnreadableSampleAsksAndCancelKeepsTheEntriesSoFar) {
    const struct {
        std::vector<std::string> zones;
        int answer;
        std::vector<std::string> entries;
    } cases[] = {
        {{"BAD", "GOOD"}, QX::GP::kResultOk, {"GOOD"}},
        {{"GOOD", "BAD", "GOOD2"}, QX::GP::kResultOk, {"GOOD", "GOOD2"}},
        {{"GOOD", "BAD", "GOOD2"}, QX::GP::kResultCancel, {"GOOD"}},
        {{"BAD", "GOOD"}, QX::GP::kResultCancel, {}},
    };
    for (const auto& c : cases) {
        Imported run(WithBadSample(c.zones));
        answerNextMessage(c.answer);
        EXPECT_EQ(run.Import(), "");
        ASSERT_EQ(recordedMessages().size(), 1u);
        EXPECT_EQ(
            recordedMessages()[0].text,
            "Failure while reading AKAI-Sample data of sample BAD.\nIf you want to continue reading the next "
            "sample, click Ok.\nOn cancel, the whole import-action will be aborted.");
        EXPECT_EQ(recordedMessages()[0].buttons, QX::GP::kButtonsOkCancel);
        ASSERT_EQ(run.map.GetNumEntries(), static_cast<int32_t>(c.entries.size()));
        for (std::size_t i = 0; i < c.entries.size(); ++i)
            EXPECT_EQ(run.map.GetEntryAt(static_cast<int32_t>(i))->GetAudioData()->GetFileName().baseName(),
                      c.entries[i]);
    }
}

TEST(TAkaiProgram, AMissingSampleOfAZoneInUseEndsTheImport) {
    Volume volume;
    volume.name = "HOLE";
    volume.samples = {{"THERE", Ramp(50)}};
    volume.programs = {{"HOLEY", {{0, 63, 0, 0, {{"THERE"}}}, {64, 127, 0, 0, {{"MISSING"}}}}}};
    Imported run({volume});
    EXPECT_EQ(run.Import(), "Couldn't access AKAI Sample!");
    // The first keygroup's entry was made before the second failed.
    EXPECT_EQ(run.map.GetNumEntries(), 1);
}

} // namespace akaitreetest
