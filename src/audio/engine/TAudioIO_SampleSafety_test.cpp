// The engine's answer to the ensemble's save check of the samples: which shared buffers a file of
// the ensemble would not carry, and the question the save asks about them.
#include "TAudioIO.h"

#include "EnsembleTestSupport_test.h"
#include "MessageRecorder.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TSModul.h"

#include "Common/Message_GP.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

QX::GP::FileName NameOf(const fs::path& path) {
    TFileName name;
    name.SetPath(TStr(path.string().c_str()));
    return name.GetFileName();
}

TSModul* Make(TSModul* parent, int type) {
    return parent->InsertIntoParent(parent->CreateModule(type));
}

// A mono WAV of the frames, written through the shared buffer's own writer.
void WriteWav(const fs::path& path, int32_t frames) {
    TAudioFileBufList scratch;
    TAudioFileBuf maker(nullptr, NameOf(path), &scratch);
    maker.GetAudioBuf()->SetFormat(1, 0, 32, 1, 44100, frames, 4);
    for (int32_t f = 0; f < frames; ++f)
        maker.GetAudioBuf()->SetSample(f, static_cast<float>(f) / 32.0f, 0);
    maker.SetSource(kSourceFile);
    maker.Save(NameOf(path));
}

class SampleSafetyTest : public enstest::PlatformSuite {
protected:
    void SetUp() override {
        tessorn::testing::clearRecordedMessages();
        folder =
            fs::temp_directory_path() /
            ("tessorn_sample_safety_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

// Two samplers in one instrument: one plays a file that is gone, one a file that is there. The
// save asks once; Yes makes only the module of the missing file store its samples, and the file
// then brings them back; No saves without change; Cancel writes nothing.
TEST_F(SampleSafetyTest, TheSaveAsksAboutSamplesItWouldNotCarryAndStoresThemOnYes) {
    struct Case {
        int answer;
        bool saved;
        bool marked;
    } cases[] = {{QX::GP::kResultYes, true, true},
                 {QX::GP::kResultNo, true, false},
                 {QX::GP::kResultCancel, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        tessorn::testing::clearRecordedMessages();
        WriteWav(folder / "gone.wav", 16);
        WriteWav(folder / "kept.wav", 8);
        enstest::RecordingController controller;
        TEnsemble ensemble(&controller);
        TAudioIO::AttachNew(ensemble);
        TSModul* synth = Make(ensemble.mpTopModule, MT_Instrument);
        TSModul* gone = Make(synth, MT_Sampler);
        TSModul* kept = Make(synth, MT_Sampler);
        ASSERT_NE(gone->mpSampleMap->AddSamples(NameOf(folder / "gone.wav"), 0, 127, 0, 127, 60), nullptr);
        ASSERT_NE(kept->mpSampleMap->AddSamples(NameOf(folder / "kept.wav"), 0, 127, 0, 127, 60), nullptr);

        const fs::path song = folder / "Song.ens";
        fs::remove(song);
        // Every file is there: nothing to ask.
        ASSERT_TRUE(controller.SaveEnsembleFile(NameOf(song)));
        EXPECT_TRUE(tessorn::testing::recordedMessages().empty());
        fs::remove(song);

        fs::remove(folder / "gone.wav");
        tessorn::testing::answerNextMessage(c.answer);
        EXPECT_EQ(controller.SaveEnsembleFile(NameOf(song)), c.saved);
        ASSERT_EQ(tessorn::testing::recordedMessages().size(), 1u);
        EXPECT_NE(tessorn::testing::recordedMessages()[0].text.find("\"Store Map With Module\""),
                  std::string::npos);
        EXPECT_EQ(fs::exists(song), c.saved);
        EXPECT_EQ(gone->GetBackupSamples(), c.marked);
        EXPECT_FALSE(kept->GetBackupSamples());
        if (!c.saved) continue;

        enstest::RecordingController other;
        TEnsemble loaded(&other);
        TAudioIO::AttachNew(loaded);
        ASSERT_TRUE(other.LoadEnsembleFile(NameOf(song)));
        TSModul* loadedGone = loaded.mpTopModule->mppChild[0]->mppChild[0];
        TAudioFileMapEntry* entry = loadedGone->mpSampleMap->GetEntryAt(0);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->HasData(), c.marked);
        if (c.marked) {
            EXPECT_EQ(entry->GetNumFrames(), 16);
            // The file holds 16-bit words: within one step of them.
            EXPECT_NEAR(entry->GetAudioData()->GetAudioBuf()->GetSample(15, 0), 15.0f / 32.0f,
                        1.0f / 32768.0f);
        }
    }
}

// The count and the marks follow the structure: a macro outside the sampler counts nothing and
// marks nothing; the instrument around it counts the buffer once for its two users.
TEST_F(SampleSafetyTest, TheEngineCountsAndMarksTheBuffersOfTheStructure) {
    WriteWav(folder / "shared.wav", 8);
    enstest::RecordingController controller;
    TEnsemble ensemble(&controller);
    TAudioIO& engine = TAudioIO::AttachNew(ensemble);
    TSModul* synth = Make(ensemble.mpTopModule, MT_Instrument);
    TSModul* first = Make(synth, MT_Sampler);
    TSModul* second = Make(synth, MT_Sampler);
    TSModul* outside = Make(ensemble.mpTopModule, MT_Macro);
    ASSERT_NE(first->mpSampleMap->AddSamples(NameOf(folder / "shared.wav"), 0, 127, 0, 127, 60), nullptr);
    ASSERT_NE(second->mpSampleMap->AddSamples(NameOf(folder / "shared.wav"), 0, 127, 0, 127, 60), nullptr);
    ASSERT_EQ(ensemble.GetAudioFileBufs().size(), 1u);
    EXPECT_EQ(engine.CountUnsafeAudioData(nullptr), 0);

    fs::remove(folder / "shared.wav");
    EXPECT_EQ(engine.CountUnsafeAudioData(nullptr), 1);
    EXPECT_EQ(engine.CountUnsafeAudioData(synth), 1);
    EXPECT_EQ(engine.CountUnsafeAudioData(outside), 0);
    engine.MarkUnsafeAudioData(outside);
    EXPECT_FALSE(first->GetBackupSamples());
    engine.MarkUnsafeAudioData(synth);
    EXPECT_TRUE(first->GetBackupSamples());
    EXPECT_TRUE(second->GetBackupSamples());
    EXPECT_EQ(engine.CountUnsafeAudioData(nullptr), 0);
}

} // namespace
