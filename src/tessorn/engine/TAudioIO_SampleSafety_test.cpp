// The engine's answer to the ensemble's save check of the samples: which shared buffers a file of
// the ensemble would not carry, and the question the save asks about them.
#include "TAudioIO.h"

#include "TestFileName_test.h"
#include "AnsweringChooser_test.h"
#include "EnsembleTestSupport_test.h"
#include "MessageRecorder.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TSModul.h"
#include "TTessorn.h"

#include "Common/Message_GP.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace samplesafetytest {

namespace fs = std::filesystem;

TSModul* Make(TSModul* parent, int type) {
    return parent->InsertIntoParent(parent->CreateModule(type));
}

// A mono WAV of the frames, written through the shared buffer's own writer.
void WriteWav(const fs::path& path, int32_t frames) {
    TAudioFileBufList scratch;
    TAudioFileBuf maker(nullptr, TestFileName(path), &scratch);
    maker.GetAudioBuf()->SetFormat(1, 0, 32, 1, 44100, frames, 4);
    for (int32_t f = 0; f < frames; ++f)
        maker.GetAudioBuf()->SetSample(f, static_cast<float>(f) / 32.0f, 0);
    maker.SetSource(kSourceFile);
    maker.Save(TestFileName(path));
}

std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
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
        enstest::RecordingOf<TTessorn> controller;
        TEnsemble ensemble(&controller);
        TAudioIO::AttachNew(ensemble);
        TSModul* synth = Make(ensemble.mpTopModule, MT_Instrument);
        TSModul* gone = Make(synth, MT_Sampler);
        TSModul* kept = Make(synth, MT_Sampler);
        ASSERT_NE(gone->mpSampleMap->AddSamples(TestFileName(folder / "gone.wav"), 0, 127, 0, 127, 60),
                  nullptr);
        ASSERT_NE(kept->mpSampleMap->AddSamples(TestFileName(folder / "kept.wav"), 0, 127, 0, 127, 60),
                  nullptr);

        const fs::path song = folder / "Song.ens";
        fs::remove(song);
        // Every file is there: nothing to ask.
        ASSERT_TRUE(controller.SaveEnsembleFile(TestFileName(song)));
        EXPECT_TRUE(tessorn::testing::recordedMessages().empty());
        fs::remove(song);

        fs::remove(folder / "gone.wav");
        tessorn::testing::answerNextMessage(c.answer);
        EXPECT_EQ(controller.SaveEnsembleFile(TestFileName(song)), c.saved);
        ASSERT_EQ(tessorn::testing::recordedMessages().size(), 1u);
        EXPECT_NE(tessorn::testing::recordedMessages()[0].text.find("\"Store Map With Module\""),
                  std::string::npos);
        EXPECT_EQ(fs::exists(song), c.saved);
        EXPECT_EQ(gone->GetBackupSamples(), c.marked);
        EXPECT_FALSE(kept->GetBackupSamples());
        if (!c.saved) continue;

        enstest::RecordingOf<TTessorn> other;
        TEnsemble loaded(&other);
        TAudioIO::AttachNew(loaded);
        ASSERT_TRUE(other.LoadEnsembleFile(TestFileName(song)));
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

// An instrument or a macro saved into a file of its own (Save Instrument / Save Macro through the
// controller's file dialog) asks the same question with its own word. Saving over the file that
// an earlier save wrote: Cancel leaves that file byte for byte and makes no backup; No writes the
// changed structure without its samples; Yes writes it with them.
TEST_F(SampleSafetyTest, SavingAnInstrumentOrMacroAsksWithItsWordAndCancelKeepsThePreviousFile) {
    struct Case {
        const char* word;
        int answer;
        bool saved;
        bool marked;
    };
    const Case cases[] = {
        {"Instrument", QX::GP::kResultCancel, false, false}, {"Instrument", QX::GP::kResultNo, true, false},
        {"Instrument", QX::GP::kResultYes, true, true},      {"Macro", QX::GP::kResultCancel, false, false},
        {"Macro", QX::GP::kResultNo, true, false},           {"Macro", QX::GP::kResultYes, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " " + std::to_string(c.answer));
        const bool macro = std::string(c.word) == "Macro";
        WriteWav(folder / "gone.wav", 16);
        enstest::RecordingOf<TTessorn> controller;
        TEnsemble ensemble(&controller);
        TAudioIO::AttachNew(ensemble);
        TSModul* synth = Make(ensemble.mpTopModule, MT_Instrument);
        TSModul* saved = macro ? Make(synth, MT_Macro) : synth;
        TSModul* sampler = Make(saved, MT_Sampler);
        ASSERT_NE(sampler->mpSampleMap->AddSamples(TestFileName(folder / "gone.wav"), 0, 127, 0, 127, 60),
                  nullptr);
        const fs::path file = folder / (macro ? "Pad.mdl" : "Pad.ism");
        const fs::path backup = folder / (macro ? "Backup of Pad.mdl" : "Backup of Pad.ism");
        fs::remove(file);

        choosertest::AnsweringChooser chooser;
        chooser.answers = {file, file};
        tessorn::testing::clearRecordedMessages();
        SaveStructureAs(&controller, saved);
        ASSERT_TRUE(fs::exists(file));
        EXPECT_TRUE(tessorn::testing::recordedMessages().empty()) << "every file is there: nothing to ask";
        const std::string before = Contents(file);

        fs::remove(folder / "gone.wav");
        sampler->mName = "Changed";
        tessorn::testing::answerNextMessage(c.answer);
        SaveStructureAs(&controller, saved);
        ASSERT_EQ(chooser.asked.size(), 2u);
        EXPECT_EQ(chooser.asked[1].title, macro ? "Save Macro" : "Save Instrument");
        ASSERT_EQ(tessorn::testing::recordedMessages().size(), 1u);
        const auto& question = tessorn::testing::recordedMessages()[0];
        EXPECT_EQ(question.buttons, QX::GP::kButtonsYesNoCancel);
        EXPECT_NE(question.text.find(std::string("Warning: Some audio data used in this ") + c.word +
                                     "\nmay be unavailable when you load\nthe " + c.word + " again."),
                  std::string::npos)
            << question.text;
        EXPECT_EQ(sampler->GetBackupSamples(), c.marked);
        EXPECT_FALSE(fs::exists(backup));
        if (!c.saved) {
            EXPECT_EQ(Contents(file), before);
            continue;
        }
        EXPECT_NE(Contents(file), before);

        // Read back into another ensemble: the samples come with the file only after Yes.
        enstest::RecordingOf<TTessorn> other;
        TEnsemble loaded(&other);
        TAudioIO::AttachNew(loaded);
        TSModul* host = macro ? Make(loaded.mpTopModule, MT_Instrument) : loaded.mpTopModule;
        tessorn::testing::clearRecordedMessages();
        TSModul* opened = other.OpenStructureFile(host, TestFileName(file), 1);
        ASSERT_NE(opened, nullptr);
        ASSERT_EQ(opened->mNumChildren, 1);
        TSModul* loadedSampler = opened->mppChild[0];
        EXPECT_STREQ(loadedSampler->mName.GetText(), "Changed");
        TAudioFileMapEntry* entry = loadedSampler->mpSampleMap->GetEntryAt(0);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->HasData(), c.marked);
    }
}

// The count and the marks follow the structure: a macro outside the sampler counts nothing and
// marks nothing; the instrument around it counts the buffer once for its two users.
TEST_F(SampleSafetyTest, TheEngineCountsAndMarksTheBuffersOfTheStructure) {
    WriteWav(folder / "shared.wav", 8);
    enstest::RecordingOf<TTessorn> controller;
    TEnsemble ensemble(&controller);
    TAudioIO& engine = TAudioIO::AttachNew(ensemble);
    TSModul* synth = Make(ensemble.mpTopModule, MT_Instrument);
    TSModul* first = Make(synth, MT_Sampler);
    TSModul* second = Make(synth, MT_Sampler);
    TSModul* outside = Make(ensemble.mpTopModule, MT_Macro);
    ASSERT_NE(first->mpSampleMap->AddSamples(TestFileName(folder / "shared.wav"), 0, 127, 0, 127, 60),
              nullptr);
    ASSERT_NE(second->mpSampleMap->AddSamples(TestFileName(folder / "shared.wav"), 0, 127, 0, 127, 60),
              nullptr);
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

} // namespace samplesafetytest
