// What the views ask of a module before they offer the tape and sample commands: a tape deck's
// tape free or busy, with or without data and a file of its own; a sampler's map empty or not; a
// module of another type. Then the tape's overwrite of its own file, and the module handed to the
// properties window.
#include "TSModul.h"

#include "EnsembleTestSupport_test.h"
#include "EventRoutineChoice.h"
#include "IAudioBuf.h"
#include "ModuleTypeId.h"
#include "ProcessingTestSupport_test.h"
#include "SampleFileCommands.h"
#include "TRecordBuffer.h"
#include "TapeDeck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folder of the WAV fixtures (sox), empty when the test runs without them.
std::string SoxWavs() {
    const char* folder = std::getenv("TESSORN_TABLE_WAVS");
    return folder != nullptr ? folder : "";
}

// A tape's name of the path, typed as the tape's open dialog types it.
QX::GP::FileName NameOf(const fs::path& path) {
    return TapeFileName(QX::GP::FileName(path.string().c_str()));
}

struct Answers {
    bool a, b, c;
};

bool operator==(const Answers& x, const Answers& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c;
}

std::ostream& operator<<(std::ostream& out, const Answers& x) {
    return out << "A " << x.a << ", B " << x.b << ", C " << x.c;
}

Answers Ask(const TSModul& module) {
    return {module.CanEditTapeA(), module.CanEditTapeB(), module.CanEditTapeC()};
}

class ViewQueries : public enstest::PlatformSuite {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / "tessorn_view_queries";
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // A deck of the ensemble with its engine, as the program makes it.
    TSModul* Deck(int type = MT_Tapedeck1Ch) {
        TSModul* deck = modtest::CreateThroughHistory(tree.ensemble, tree.top.get(), type);
        EXPECT_NE(deck, nullptr);
        EXPECT_NE(deck != nullptr ? deck->mpRecordBuffer : nullptr, nullptr);
        // Heard by an output, the deck takes part in the processing, whose update lays its memory
        // out and binds it to its tape.
        TSModul* output = modtest::CreateThroughHistory(tree.ensemble, tree.top.get(), MT_AudioOut);
        modtest::WireThroughHistory(tree.ensemble, deck, 0, output, 0);
        tree.Update();
        return deck;
    }
    // The deck's Rec input, as its wire delivers it.
    static void Rec(TSModul& deck, float value) {
        GetEventFkt(deck, 1, TapeDeckState::kRecId)(deck.mpMem, 0, value);
    }

    proctest::Structure tree;
    fs::path folder;
};

TEST_F(ViewQueries, ADecksTapeCommandsFollowItsTapeAndWhetherItRecords) {
    struct Case {
        const char* name;
        bool data;
        bool file;
        bool recording;
        Answers expected;
    } cases[] = {
        {"a new tape", false, false, false, {true, false, false}},
        {"data, no file", true, false, false, {true, true, false}},
        {"a file, no data", false, true, false, {true, false, false}},
        {"data and a file", true, true, false, {true, true, true}},
        {"recording", true, true, true, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSModul* deck = Deck();
        if (deck == nullptr || deck->mpRecordBuffer == nullptr) return;
        TRecordBuffer& tape = *deck->mpRecordBuffer;
        if (c.data) tape.SetDataFrames(100);
        // A new tape is named "untitled"; the name goes, or becomes a file of the test's.
        tape.SetFileName(c.file ? NameOf(folder / "tape.wav") : QX::GP::FileName());
        if (c.recording) {
            Rec(*deck, 1.0f);
            ASSERT_TRUE(TapeDeck::IsRecording(*deck));
        }
        EXPECT_EQ(Ask(*deck), c.expected);
        if (c.recording) {
            // The recording ends: the tape is free again.
            Rec(*deck, 0.0f);
            EXPECT_TRUE(deck->CanEditTapeA());
        }
    }
}

TEST_F(ViewQueries, ADeckWithoutATapeAndModulesWithoutSamplesOfferNothing) {
    modtest::Tree alone; // no engine: its decks get no tape
    TSModul* bare = modtest::CreateThroughHistory(alone.ensemble, alone.top.get(), MT_Tapedeck2Ch);
    ASSERT_NE(bare, nullptr);
    ASSERT_EQ(bare->mpRecordBuffer, nullptr);
    EXPECT_EQ(Ask(*bare), (Answers{false, false, false}));
    EXPECT_FALSE(bare->CallDeckSlot5());
    alone.top->QueueVoiceMemoryRelease();
    alone.ensemble.ReleasePendingObjects();

    for (int type : {MT_Constant, MT_Knob, MT_Sampler, MT_Lookup}) {
        TSModul* module = modtest::CreateThroughHistory(tree.ensemble, tree.top.get(), type);
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(Ask(*module), (Answers{false, false, false})) << type;
        EXPECT_FALSE(module->CallDeckSlot5()) << type;
    }
}

TEST_F(ViewQueries, TheDisplayedPositionsOfDecksSamplersAndOthers) {
    struct Positions {
        float read;
        float write;
        bool loop;
    };
    auto ask = [](const TSModul& module) {
        float start = 5.0f;
        float end = 5.0f;
        const bool loop = module.GetLoopRange(start, end);
        if (!loop) {
            EXPECT_EQ(start, 0.0f);
            EXPECT_EQ(end, 0.0f);
        }
        return Positions{module.GetReadPosition(), module.GetWritePosition(), loop};
    };
    // Modules without a player or a tape, and a sampler without a sample.
    for (int type : {MT_Constant, MT_Knob, MT_Sampler}) {
        TSModul* module = modtest::CreateThroughHistory(tree.ensemble, tree.top.get(), type);
        ASSERT_NE(module, nullptr);
        const Positions p = ask(*module);
        EXPECT_EQ(p.read, -1.0f) << type;
        EXPECT_EQ(p.write, -1.0f) << type;
        EXPECT_FALSE(p.loop) << type;
    }
    // A deck marks its play position; its recording position only while it records.
    TSModul* deck = Deck();
    if (deck == nullptr || deck->mpRecordBuffer == nullptr) return;
    deck->mpRecordBuffer->SetDataFrames(100);
    Positions p = ask(*deck);
    EXPECT_EQ(p.read, static_cast<float>(TapeDeck::PlayPosition(*deck)));
    EXPECT_GE(p.read, 0.0f);
    EXPECT_EQ(p.write, -1.0f);
    EXPECT_FALSE(p.loop);
    Rec(*deck, 1.0f);
    ASSERT_TRUE(TapeDeck::IsRecording(*deck));
    p = ask(*deck);
    EXPECT_EQ(p.write, static_cast<float>(TapeDeck::RecordPosition(*deck)));
    EXPECT_GE(p.write, 0.0f);
    Rec(*deck, 0.0f);
    EXPECT_EQ(deck->GetWritePosition(), -1.0f);
}

TEST_F(ViewQueries, ASamplerOffersItsSampleCommandsOnceItsMapHoldsASample) {
    if (SoxWavs().empty()) GTEST_SKIP() << "TESSORN_TABLE_WAVS is not set";
    enstest::RecordingController controller;
    TEnsemble ensemble{&controller};
    for (int type : {MT_Sampler, MT_Lookup}) {
        TSModul* sampler = ensemble.mpTopModule->InsertIntoParent(ensemble.mpTopModule->CreateModule(type));
        ASSERT_NE(sampler, nullptr);
        EXPECT_EQ(Ask(*sampler), (Answers{false, false, false})) << type;
        const fs::path wav = fs::path(SoxWavs()) / "stereo16.wav";
        ASSERT_TRUE(samplefiles::LoadSampleMap(*sampler, QX::GP::FileName(wav.string().c_str())));
        EXPECT_EQ(Ask(*sampler), (Answers{true, true, true})) << type;
    }
}

TEST_F(ViewQueries, OverwritingWritesTheDataIntoTheTapesOwnFileOnlyWhenItMay) {
    TSModul* deck = Deck();
    if (deck == nullptr || deck->mpRecordBuffer == nullptr) return;
    TRecordBuffer& tape = *deck->mpRecordBuffer;
    const fs::path own = folder / "own.wav";
    // No data yet, then data without a name: nothing is written.
    tape.SetFileName(NameOf(own));
    EXPECT_FALSE(deck->CallDeckSlot5());
    EXPECT_FALSE(fs::exists(own));
    tape.SetDataFrames(441);
    tape.SetFileName(QX::GP::FileName());
    EXPECT_FALSE(deck->CallDeckSlot5());
    tape.SetFileName(NameOf(own));
    // While the deck records the tape is not complete.
    Rec(*deck, 1.0f);
    EXPECT_FALSE(deck->CallDeckSlot5());
    EXPECT_FALSE(fs::exists(own));
    Rec(*deck, 0.0f);
    // A recording of 441 frames.
    tape.SetDataFrames(441);
    tape.SetModified();
    const int32_t frames = tape.GetDataFrames();
    ASSERT_EQ(frames, 441);

    ASSERT_TRUE(deck->CallDeckSlot5());
    ASSERT_TRUE(fs::exists(own));
    EXPECT_EQ(tape.IsModified(), 0);
    // A second deck loads what the first wrote: the same number of frames.
    TSModul* other = Deck();
    if (other == nullptr || other->mpRecordBuffer == nullptr) return;
    other->mpRecordBuffer->Load(NameOf(own));
    EXPECT_EQ(other->mpRecordBuffer->GetDataFrames(), frames);
}

struct SelectingObserver : modtest::RecordingObserver {
    void SelectObject(TSModul* module, bool show) override { selected.emplace_back(module, show); }
    std::vector<std::pair<TSModul*, bool>> selected;
};

TEST_F(ViewQueries, SelectAsObjectHandsTheModuleToTheController) {
    TSModul* module = modtest::CreateThroughHistory(tree.ensemble, tree.top.get(), MT_Constant);
    ASSERT_NE(module, nullptr);
    SelectingObserver observer;
    tree.ensemble.mpObserver = &observer;
    module->SelectAsObject(true);
    tree.top->SelectAsObject(false);
    const std::vector<std::pair<TSModul*, bool>> expected = {{module, true}, {tree.top.get(), false}};
    EXPECT_EQ(observer.selected, expected);
    tree.ensemble.mpObserver = &tree.controller;
    // Without a controller nothing happens (and nothing breaks).
    tree.ensemble.mpObserver = nullptr;
    module->SelectAsObject(true);
    tree.ensemble.mpObserver = &tree.controller;
    EXPECT_EQ(observer.selected.size(), 2u);
}

} // namespace
