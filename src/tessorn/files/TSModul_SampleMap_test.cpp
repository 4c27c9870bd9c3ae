// The samplers' maps and the table modules' settings inside module records: a whole ensemble file
// with a sampler and an Event Table, which of the records carry the samples, shared tables, the
// save check of the samples, and damaged records.
#include "TSModul.h"

#include "EnsembleTestSupport_test.h"
#include "MessageRecorder.h"
#include "ModuleCommands.h"
#include "ModuleTreeIO.h"
#include "ModuleTreeStream.h"
#include "RecordMutation_test.h"
#include "SampleFileCommands.h"
#include "TArrayModParams.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TInOut.h"
#include "TMessageText.h"
#include "TRealArray.h"
#include "TTessorn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace samplemaprecordtest {

namespace fs = std::filesystem;

// The folder of the WAV files that sox made before the test program ran.
std::string SoxWavs() {
    const char* folder = std::getenv("TESSORN_TABLE_WAVS");
    return folder != nullptr ? folder : "";
}

QX::GP::FileName NameOf(const fs::path& path) {
    TFileName name;
    name.SetPath(TStr(path.string().c_str()));
    return name.GetFileName();
}

std::vector<char> FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> Bytes(MemoryFile& file) {
    const int size = file.getPosition();
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    if (size > 0) std::memcpy(bytes.data(), file.getBlock(), static_cast<std::size_t>(size));
    return bytes;
}

TSModul* Make(TSModul* parent, int type) {
    TSModul* module = parent->CreateModule(type);
    return parent->InsertIntoParent(module);
}

// The samples of an entry, channel by channel.
std::vector<float> SamplesOf(TAudioFileMapEntry* entry) {
    std::vector<float> samples;
    IAudioBuf* audio = entry->GetAudioData()->GetAudioBuf();
    for (int32_t c = 0; c < audio->GetNumChannels(); ++c)
        for (int32_t f = 0; f < audio->GetNumFrames(); ++f)
            samples.push_back(audio->GetSample(f, c));
    return samples;
}

std::vector<float> ValuesOf(const TRealArray& table) {
    std::vector<float> values;
    for (int32_t y = 0; y < table.mY; ++y)
        for (int32_t x = 0; x < table.mX; ++x)
            values.push_back(table.At(x, y));
    return values;
}

// A scratch folder of its own, removed again.
struct Folder {
    explicit Folder(const char* name) : path(fs::temp_directory_path() / name) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    fs::path path;
};

// A text table file of the values.
fs::path TextTable(const Folder& folder, const char* file, const char* text) {
    const fs::path path = folder.path / file;
    std::ofstream(path) << text;
    return path;
}

// A mono WAV of the frames (frame f is 0.25 f), written through the shared buffer's own writer.
void WriteWav(const fs::path& path, int32_t frames) {
    TAudioFileBufList scratch;
    TAudioFileBuf maker(nullptr, NameOf(path), &scratch);
    maker.GetAudioBuf()->SetFormat(1, 0, 32, 1, 44100, frames, 4);
    for (int32_t f = 0; f < frames; ++f)
        maker.GetAudioBuf()->SetSample(f, 0.25f * static_cast<float>(f), 0);
    maker.SetSource(kSourceFile);
    maker.Save(NameOf(path));
}

class SampleMapRecords : public enstest::PlatformSuite {
protected:
    void SetUp() override { tessorn::testing::clearRecordedMessages(); }
    static std::string LastMessage() {
        const auto& messages = tessorn::testing::recordedMessages();
        return messages.empty() ? std::string() : messages.back().text;
    }
};

TEST_F(SampleMapRecords, AnEnsembleWithASamplerAndAnEventTableSavesAndLoadsWhole) {
    if (SoxWavs().empty()) GTEST_SKIP() << "TESSORN_TABLE_WAVS is not set";
    Folder folder("tessorn_sampler_ensemble_test");
    // Copies of the sox files, removed before the load: the samples must come from the file.
    fs::copy_file(fs::path(SoxWavs()) / "stereo16.wav", folder.path / "low.wav");
    fs::copy_file(fs::path(SoxWavs()) / "mono24.wav", folder.path / "high.wav");

    enstest::RecordingOf<TTessorn> controller;
    TEnsemble ensemble(&controller);
    TSModul* synth = Make(ensemble.mpTopModule, MT_Instrument);
    TSModul* sampler = Make(synth, MT_Sampler);
    ASSERT_NE(sampler->mpSampleMap, nullptr);
    sampler->SetBackupSamples();
    ASSERT_NE(sampler->mpSampleMap->AddSamples(NameOf(folder.path / "low.wav"), 0, 59, 0, 127, 48), nullptr);
    ASSERT_NE(sampler->mpSampleMap->AddSamples(NameOf(folder.path / "high.wav"), 60, 127, 0, 127, 72),
              nullptr);
    TSModul* events = Make(synth, MT_EventTable);
    const fs::path tablePath = TextTable(folder, "steps.txt", "0.5 2 -1");
    ASSERT_NE(TRealArray::LoadFile(NameOf(tablePath), events), nullptr);
    ASSERT_NE(events->mpTable, nullptr);
    events->mpArrayParams->mClip = 1;
    events->mpArrayParams->mInterpolation = 1;

    const fs::path first = folder.path / "Song.ens";
    ASSERT_TRUE(controller.SaveEnsembleFile(NameOf(first))) << LastMessage();
    fs::remove(folder.path / "low.wav");
    fs::remove(folder.path / "high.wav");
    fs::remove(tablePath);

    enstest::RecordingOf<TTessorn> other;
    TEnsemble loaded(&other);
    ASSERT_TRUE(other.LoadEnsembleFile(NameOf(first))) << LastMessage();
    TSModul* loadedSynth = loaded.mpTopModule->mppChild[0];
    ASSERT_EQ(loadedSynth->mNumChildren, 2);
    TSModul* loadedSampler = loadedSynth->mppChild[0];
    TSModul* loadedEvents = loadedSynth->mppChild[1];
    ASSERT_EQ(loadedSampler->mType, MT_Sampler);
    ASSERT_NE(loadedSampler->mpSampleMap, nullptr);
    EXPECT_TRUE(loadedSampler->GetBackupSamples());
    const TAudioFileMap& map = *sampler->mpSampleMap;
    const TAudioFileMap& loadedMap = *loadedSampler->mpSampleMap;
    ASSERT_EQ(loadedMap.GetNumEntries(), 2);
    for (int32_t n = 0; n < 2; ++n) {
        TAudioFileMapEntry* was = map.GetEntryAt(n);
        TAudioFileMapEntry* is = loadedMap.GetEntryAt(n);
        EXPECT_EQ(is->GetLowKey(), was->GetLowKey()) << n;
        EXPECT_EQ(is->GetHighKey(), was->GetHighKey()) << n;
        EXPECT_EQ(is->GetRootKey(), was->GetRootKey()) << n;
        ASSERT_TRUE(is->HasData()) << n;
        EXPECT_EQ(is->GetAudioData()->GetSource(), 2) << n; // held in the ensemble file
        EXPECT_EQ(is->GetAudioData()->GetAudioBuf()->GetSampleRate(),
                  was->GetAudioData()->GetAudioBuf()->GetSampleRate());
        // The samples are stored as 16-bit words.
        const std::vector<float> expected = SamplesOf(was);
        const std::vector<float> actual = SamplesOf(is);
        ASSERT_EQ(actual.size(), expected.size()) << n;
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], 1.0 / 32768) << n << " " << i;
    }
    EXPECT_EQ(loadedMap.FindEntry(30, 64), loadedMap.GetEntryAt(0));
    EXPECT_EQ(loadedMap.FindEntry(100, 64), loadedMap.GetEntryAt(1));
    // The two buffers are the loaded ensemble's own.
    EXPECT_EQ(loaded.GetAudioFileBufs().size(), 2u);

    ASSERT_EQ(loadedEvents->mType, MT_EventTable);
    ASSERT_NE(loadedEvents->mpTable, nullptr);
    EXPECT_EQ(loadedEvents->mpTable->mX, 3);
    EXPECT_EQ(loadedEvents->mpTable->mY, 1);
    EXPECT_EQ(ValuesOf(*loadedEvents->mpTable), (std::vector<float>{0.5f, 2.0f, -1.0f}));
    EXPECT_EQ(loadedEvents->mpTable->GetPath(), events->mpTable->GetPath());
    EXPECT_EQ(loadedEvents->mpArrayParams->mClip, 1);
    EXPECT_EQ(loadedEvents->mpArrayParams->mInterpolation, 1);

    // From the first load on, the file stays the same.
    const fs::path second = folder.path / "Again.ens";
    const fs::path third = folder.path / "Third.ens";
    ASSERT_TRUE(other.SaveEnsembleFile(NameOf(second))) << LastMessage();
    enstest::RecordingOf<TTessorn> last;
    TEnsemble again(&last);
    ASSERT_TRUE(last.LoadEnsembleFile(NameOf(second))) << LastMessage();
    ASSERT_TRUE(last.SaveEnsembleFile(NameOf(third))) << LastMessage();
    EXPECT_FALSE(FileBytes(second).empty());
    EXPECT_EQ(FileBytes(third), FileBytes(second));
}

// Two samplers that play the same sample and both keep it with them share one buffer: a save
// writes its samples once, with the first sampler, and every save writes them again.
TEST_F(SampleMapRecords, ASampleSharedByTwoSamplersIsWrittenOnceInEverySave) {
    Folder folder("tessorn_shared_sample_test");
    const fs::path wav = folder.path / "pad.wav";
    constexpr int32_t kFrames = 4000; // 8000 bytes as 16-bit words in the file
    WriteWav(wav, kFrames);
    enstest::RecordingOf<TTessorn> controller;
    TEnsemble ensemble(&controller);
    TSModul* synth = Make(ensemble.mpTopModule, MT_Instrument);
    TSModul* first = Make(synth, MT_Sampler);
    TSModul* second = Make(synth, MT_SamplerLoop);
    for (TSModul* sampler : {first, second})
        ASSERT_NE(sampler->mpSampleMap->AddSamples(NameOf(wav), 0, 127, 0, 127, 60), nullptr);
    ASSERT_EQ(ensemble.GetAudioFileBufs().size(), 1u);

    const fs::path plain = folder.path / "Plain.ens";
    ASSERT_TRUE(controller.SaveEnsembleFile(NameOf(plain))) << LastMessage();
    first->SetBackupSamples();
    const fs::path firstOnly = folder.path / "First.ens";
    ASSERT_TRUE(controller.SaveEnsembleFile(NameOf(firstOnly))) << LastMessage();
    second->SetBackupSamples();
    const fs::path once = folder.path / "Once.ens";
    const fs::path again = folder.path / "Again.ens";
    ASSERT_TRUE(controller.SaveEnsembleFile(NameOf(once))) << LastMessage();
    ASSERT_TRUE(controller.SaveEnsembleFile(NameOf(again))) << LastMessage();
    // One copy of the samples; the second sampler adds no more than a reference to it.
    const std::size_t oneCopy = FileBytes(firstOnly).size() - FileBytes(plain).size();
    EXPECT_GE(oneCopy, static_cast<std::size_t>(2 * kFrames));
    EXPECT_LT(FileBytes(once).size() - FileBytes(firstOnly).size(), static_cast<std::size_t>(kFrames));
    EXPECT_EQ(FileBytes(again), FileBytes(once));

    // Without the file, both samplers play the one copy read from the ensemble.
    fs::remove(wav);
    enstest::RecordingOf<TTessorn> other;
    TEnsemble loaded(&other);
    ASSERT_TRUE(other.LoadEnsembleFile(NameOf(again))) << LastMessage();
    ASSERT_EQ(loaded.GetAudioFileBufs().size(), 1u);
    TSModul* loadedSynth = loaded.mpTopModule->mppChild[0];
    ASSERT_EQ(loadedSynth->mNumChildren, 2);
    for (int i = 0; i < 2; ++i) {
        const TAudioFileMap* map = loadedSynth->mppChild[i]->mpSampleMap;
        ASSERT_NE(map, nullptr) << i;
        ASSERT_EQ(map->GetNumEntries(), 1) << i;
        TAudioFileMapEntry* entry = map->GetEntryAt(0);
        ASSERT_TRUE(entry->HasData()) << i;
        EXPECT_EQ(entry->GetAudioData(), loaded.GetAudioFileBufs()[0]) << i;
        EXPECT_NEAR(SamplesOf(entry).at(3), 0.75f, 1e-4f) << i;
    }
}

// Writes the structure's tree as a copy to the clipboard does.
std::vector<uint8_t> WriteTree(TSModul& structure) {
    MemoryFile file;
    file.create(3, 0, 4096);
    WriteModuleTreeToStream(structure, file, TreeWriteMode::Whole);
    return Bytes(file);
}

// Reads the tree into a new module that the structure takes, as a module file is read.
TSModul* ReadTree(TSModul* structure, const std::vector<uint8_t>& bytes) {
    MemoryFile file;
    recordmutation::Load(file, bytes);
    auto* module = new TSModul(structure->mpEnsemble, structure);
    try {
        GetModuleTreeIO().readTree(*module, file, 0, 1, 0, 0, 0);
    } catch (...) {
        ReleaseDetachedModule(module);
        throw;
    }
    return structure->InsertIntoParent(module);
}

TEST_F(SampleMapRecords, TheRecordCarriesTheSamplesOnlyWhenStoredWithTheModuleOutsideUndoAndCopies) {
    Folder folder("tessorn_sampler_store_test");
    struct Case {
        bool store;
        bool copy;
        bool undo;
        bool carries;
    } cases[] = {
        {true, false, false, true},
        {false, false, false, false},
        {true, true, false, false},
        {true, false, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        enstest::RecordingOf<TTessorn> controller;
        TEnsemble ensemble(&controller);
        TSModul* macro = Make(ensemble.mpTopModule, MT_Macro);
        TSModul* sampler = Make(macro, MT_SamplerLoop);
        const fs::path wav = folder.path / ("s" + std::to_string(n++) + ".wav");
        WriteWav(wav, 4);
        ASSERT_NE(sampler->mpSampleMap->AddSamples(NameOf(wav), 0, 127, 0, 127, 60), nullptr);
        if (c.store) sampler->SetBackupSamples();
        ensemble.SetCopyInProgress(c.copy);
        ensemble.mUndoRunning = c.undo ? 1 : 0;
        const std::vector<uint8_t> bytes = WriteTree(*macro);
        ensemble.SetCopyInProgress(false);
        ensemble.mUndoRunning = 0;
        fs::remove(wav);

        enstest::RecordingOf<TTessorn> other;
        TEnsemble fresh(&other);
        TSModul* read = ReadTree(fresh.mpTopModule, bytes);
        ASSERT_EQ(read->mNumChildren, 1);
        const TAudioFileMap* map = read->mppChild[0]->mpSampleMap;
        ASSERT_NE(map, nullptr);
        ASSERT_EQ(map->GetNumEntries(), 1);
        TAudioFileMapEntry* entry = map->GetEntryAt(0);
        EXPECT_EQ(entry->HasData(), c.carries) << n;
        EXPECT_EQ(entry->GetAudioData()->GetFileName().path(), NameOf(wav).path()) << n;
        if (c.carries) {
            EXPECT_NEAR(SamplesOf(entry).at(3), 0.75f, 1e-4f);
        }
    }
}

TEST_F(SampleMapRecords, SharedTablesComeBackWithTheirValues) {
    Folder folder("tessorn_shared_table_test");
    for (const bool named : {false, true}) {
        enstest::RecordingOf<TTessorn> controller;
        TEnsemble ensemble(&controller);
        TSModul* macro = Make(ensemble.mpTopModule, MT_Macro);
        TSModul* first = Make(macro, MT_EventTable);
        TSModul* second = Make(macro, MT_AudioTable);
        // A table file that is not there gives an empty table without a name; a text file gives
        // a named one.
        const fs::path path =
            named ? TextTable(folder, "shared.txt", "1 2 3 4") : folder.path / "missing.qtf";
        ASSERT_NE(TRealArray::LoadFile(NameOf(path), first), nullptr);
        ASSERT_NE(first->mpTable, nullptr);
        EXPECT_EQ(first->mpTable->GetPath().empty(), !named);
        second->SetTable(first->mpTable);
        ASSERT_EQ(first->mpTable->SetSize(2, 2), 0);
        first->mpTable->FillRegion(0.75f, 0, 2, 0, 2);
        first->mpTable->FillRegion(-0.5f, 1, 1, 1, 1);
        const std::vector<float> values = ValuesOf(*first->mpTable);

        const std::vector<uint8_t> bytes = WriteTree(*macro);
        // A second write finds no stale marks: it is the same.
        EXPECT_EQ(WriteTree(*macro), bytes);
        if (named) fs::remove(path);

        enstest::RecordingOf<TTessorn> other;
        TEnsemble fresh(&other);
        TSModul* read = ReadTree(fresh.mpTopModule, bytes);
        ASSERT_EQ(read->mNumChildren, 2);
        for (int i = 0; i < 2; ++i) {
            const TRealArray* table = read->mppChild[i]->mpTable;
            ASSERT_NE(table, nullptr) << named << i;
            EXPECT_EQ(ValuesOf(*table), values) << named << i;
        }
        // A named table is stored once and shared again.
        if (named) {
            EXPECT_EQ(read->mppChild[0]->mpTable, read->mppChild[1]->mpTable);
        }
    }
}

// The modules of the structure that play a shared buffer's samples decide whether they will be
// found again: stored with a module, or the file still there.
TEST_F(SampleMapRecords, TheSaveCheckLooksAtTheSamplersInsideTheStructure) {
    Folder folder("tessorn_sample_safety_test");
    enstest::RecordingOf<TTessorn> controller;
    TEnsemble ensemble(&controller);
    TSModul* synth = Make(ensemble.mpTopModule, MT_Instrument);
    TSModul* macro = Make(synth, MT_Macro);
    TSModul* sampler = Make(macro, MT_Sampler);
    TSModul* outside = Make(synth, MT_Macro);
    const fs::path wav = folder.path / "kick.wav";
    WriteWav(wav, 8);
    TAudioFileMapEntry* entry = sampler->mpSampleMap->AddSamples(NameOf(wav), 0, 127, 0, 127, 60);
    ASSERT_NE(entry, nullptr);
    TAudioFileBuf* buffer = entry->GetAudioData();
    ASSERT_EQ(ensemble.GetAudioFileBufs().size(), 1u);
    EXPECT_EQ(ensemble.GetAudioFileBufs()[0], buffer);

    EXPECT_TRUE(buffer->IsDataSafe(0, nullptr)); // the file is there
    fs::remove(wav);
    struct Case {
        const TSModul* structure;
        bool safe;
    } cases[] = {{nullptr, false}, {synth, false}, {macro, false}, {outside, true}, {sampler, true}};
    for (const Case& c : cases)
        EXPECT_EQ(buffer->IsDataSafe(0, c.structure), c.safe) << (c.structure ? c.structure->mType : -1);

    buffer->MarkBackup(0, outside);
    EXPECT_FALSE(sampler->GetBackupSamples());
    buffer->MarkBackup(0, synth);
    EXPECT_TRUE(sampler->GetBackupSamples());
    EXPECT_TRUE(buffer->IsDataSafe(0, nullptr));
}

// Reads the tree as a paste does; the map's and the table's readers end in their own messages,
// which count as the refusal.
void ReadAndRelease(TSModul* structure, TInOut& stream) {
    auto* module = new TSModul(structure->mpEnsemble, structure);
    try {
        GetModuleTreeIO().readTree(*module, stream, 0, 1, 0, 0, 0);
    } catch (const std::logic_error& error) {
        ReleaseDetachedModule(module);
        const std::string text = error.what();
        if (text.rfind("Not a valid", 0) == 0 || text.rfind("This file was saved with a newer", 0) == 0 ||
            text == TMessageText(20175).Compose().GetText() || text == SampleMapCorruptText() ||
            text.rfind("Sample-Map contains Groups", 0) == 0 || text.rfind("The audio data", 0) == 0)
            ThrowMessageId(20003);
        throw;
    }
    ReleaseDetachedModule(module);
}

TEST_F(SampleMapRecords, DamagedMapAndTableRecordsReadOrFailWithTheReadersMessage) {
    Folder folder("tessorn_sampler_sweep_test");
    enstest::RecordingOf<TTessorn> controller;
    TEnsemble ensemble(&controller);
    TSModul* macro = Make(ensemble.mpTopModule, MT_Macro);
    TSModul* sampler = Make(macro, MT_Sampler);
    TSModul* table = Make(macro, MT_AudioTable);
    const fs::path wav = folder.path / "w.wav";
    WriteWav(wav, 6);
    ASSERT_NE(sampler->mpSampleMap->AddSamples(NameOf(wav), 0, 127, 0, 127, 60), nullptr);
    sampler->SetBackupSamples();
    ASSERT_NE(TRealArray::LoadFile(NameOf(TextTable(folder, "t.txt", "1 2 3")), table), nullptr);
    const std::vector<uint8_t> good = WriteTree(*macro);
    fs::remove_all(folder.path);
    fs::create_directories(folder.path);

    tessorn::testing::clearRecordedMessages();
    const recordmutation::SweepCount count = recordmutation::Sweep(
        good, [&](MemoryFile& file) { ReadAndRelease(ensemble.mpTopModule, file); }, {0x01, 0x80, 0xFF});
    EXPECT_GT(count.read, 0);
    EXPECT_GT(count.refused, static_cast<int>(good.size()));
    // Every buffer a mutant made went with its module.
    EXPECT_EQ(ensemble.GetAudioFileBufs().size(), 1u);
}

// Whether the text is the end of a map read: the map's own refusals and those of the audio data
// it carries.
bool IsMapReaderText(const std::string& text) {
    return text == SampleMapCorruptText() || text.rfind("Sample-Map contains Groups", 0) == 0 ||
           text == TMessageText(20175).Compose().GetText() ||
           text == "The audio data of the stream is corrupt." ||
           text == "The audio data in the stream is corrupt.";
}

// Damaged map files opened into a Sampler Loop as the user opens them (the module's Load Map):
// each loads, or ends in "Couldn't load map" with the reader's text; whatever loads saves as a map
// file that loads again and saves the same bytes.
TEST_F(SampleMapRecords, DamagedMapFilesOpenIntoTheSamplerOrAreRefusedAndWhatOpensSavesStable) {
    Folder folder("tessorn_map_file_sweep_test");
    enstest::RecordingOf<TTessorn> controller;
    TEnsemble ensemble(&controller);
    TSModul* synth = Make(ensemble.mpTopModule, MT_Instrument);
    TSModul* sampler = Make(synth, MT_SamplerLoop);
    WriteWav(folder.path / "low.wav", 5);
    WriteWav(folder.path / "high.wav", 7);
    TAudioFileMap& map = *sampler->mpSampleMap;
    ASSERT_NE(map.AddSamples(NameOf(folder.path / "low.wav"), 0, 59, 0, 100, 48), nullptr);
    TAudioFileMapEntry* high = map.AddSamples(NameOf(folder.path / "high.wav"), 60, 127, 20, 127, 72);
    ASSERT_NE(high, nullptr);
    high->SetLoop(1, 4);
    high->SetTune(0.25f);
    const QX::GP::FileName file = NameOf(folder.path / "set.map");
    map.SaveToFile(file, 1);
    const std::vector<char> saved = FileBytes(folder.path / "set.map");
    const std::vector<uint8_t> good(saved.begin(), saved.end());
    ASSERT_GT(good.size(), 100u);
    // The samples come from the map file only.
    fs::remove(folder.path / "low.wav");
    fs::remove(folder.path / "high.wav");

    auto rewrite = [&](MemoryFile& in, MemoryFile& out) {
        const std::vector<uint8_t> bytes = recordmutation::BytesOf(in);
        std::ofstream(folder.path / "set.map", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        tessorn::testing::clearRecordedMessages();
        if (!samplefiles::LoadSampleMap(*sampler, file)) {
            const std::string text = LastMessage();
            const std::string head = "Couldn't load map " + file.path() + ".\n";
            if (text.rfind(head, 0) == 0 && IsMapReaderText(text.substr(head.size()))) ThrowMessageId(20003);
            throw std::runtime_error("the load ended in: " + text);
        }
        sampler->mpSampleMap->SaveToFile(file, 1);
        const std::vector<char> written = FileBytes(folder.path / "set.map");
        if (!written.empty()) out.RawWrite(written.data(), static_cast<int32_t>(written.size()));
    };
    const auto start = std::chrono::steady_clock::now();
    const recordmutation::SweepCount count = recordmutation::SweepRewrite(good, rewrite, 2500);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("map file sweep: %d read, %d refused in %.1f s\n", count.read, count.refused, seconds);
    EXPECT_GT(count.read, 0);
    EXPECT_GT(count.refused, 0);
    // The module plays again after every load, and the map's buffers went with their entries.
    EXPECT_EQ(sampler->mBusy, 0);
    EXPECT_LE(ensemble.GetAudioFileBufs().size(), 2u);
}

} // namespace samplemaprecordtest
