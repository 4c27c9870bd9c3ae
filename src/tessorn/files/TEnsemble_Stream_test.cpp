// The ensemble record: the independent writer's records (testdata/make_ensemble_records.py), the
// version branches, refused values, a damaged-record sweep that must leave the ensemble as it was,
// the pre-save check and the controller's silent load.
#include "TEnsemble.h"

#include "AudioProcessingLink.h"
#include "EnsembleTestSupport_test.h"
#include "MessageRecorder.h"
#include "ModuleTreeStream.h"
#include "EnsembleRecordFixtures_test.h"
#include "PanelRecordTestSupport_test.h"
#include "RecordMutation_test.h"
#include "TFileName.h"
#include "TInOut.h"
#include "ModuleDefinition.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "TMessageText.h"
#include "TSnapBank.h"
#include "TTessorn.h"

#include "Common/Message_GP.h"
#include "Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace ensemble_stream_test {

using panelrecordtest::ReadWith;
using panelrecordtest::WriteWith;

// An engine that keeps what the ensemble record hands it.
class RecordEngine : public IAudioProcessing {
public:
    // The engine attaches itself to the ensemble for its own lifetime, and the destructor detaches
    // it again. Declare the ensemble before the engine, as the tests here do: locals are destroyed
    // in reverse order, so the destructor still finds a live ensemble.
    explicit RecordEngine(TEnsemble& ensemble) : mEnsemble(ensemble) { SetAudioProcessing(&ensemble, this); }
    ~RecordEngine() override { SetAudioProcessing(&mEnsemble, nullptr); }

    bool IsAudioRunning() const override { return false; }
    void AddModule(TSModul&) override {}
    void RemoveModule(TModuleMem*, bool) override {}
    void UpdateModuleRoutines(TSModul&, bool) override {}
    void UpdateProcessing(TSModul*) override {}
    void SetPlayerModule(TSModul*) override {}
    void SetOutputModule(TSModul*) override {}
    void SendTempo() override {}
    float GetTempo() const override { return tempo; }
    void SetTempo(float bpm) override { tempo = bpm; }
    int32_t GetControlRate() const override { return controlRate; }
    // Keeps and returns the rate exactly as it was handed over, with no limits applied, so a
    // mended rate seen in a test was mended by the ensemble and not here.
    int32_t SetControlRate(int32_t hz) override { return controlRate = hz; }
    bool IsPlayerPlaying() const override { return false; }
    bool IsRecorderRecording() const override { return false; }
    bool IsDeviceChannelEnabled(int, int) const override { return true; }
    DeckSettings GetDeckSettings() const override { return decks; }
    void SetDeckSettings(const DeckSettings& settings) override { decks = settings; }
    // The answer is whatever the test put in unsafe; a count above 0 is what makes the pre-save
    // check ask its question.
    int32_t CountUnsafeAudioData(const TSModul*) const override { return unsafe; }
    // Keeps one entry per call, so the size of the list tells whether and how often marking was
    // asked for.
    void MarkUnsafeAudioData(const TSModul* structure) override { marked.push_back(structure); }

    float tempo = 120.0f;
    int32_t controlRate = 400;
    DeckSettings decks;
    int32_t unsafe = 0;
    std::vector<const TSModul*> marked;

private:
    TEnsemble& mEnsemble;
};

// The offsets of the fields in a record of version 357 with an empty deck file name pair.
constexpr size_t kSampleRateAt = 18 + 4 + 4 + 8;
// With the sample rate at 18 + 4 + 4 + 8 = 34, the control rate lies at 38 and the tempo at 46.
// These offsets fit the layout described above and must move with it.
constexpr size_t kControlRateAt = kSampleRateAt + 4;
constexpr size_t kTempoAt = kControlRateAt + 8;

// Overwrites four bytes in the machine's own byte order without a bounds check: at + 4 must not
// pass the end of the bytes. A float goes in through its bit pattern.
void PutInt(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
}

// The exception carries a composed text and no id, so the id is recognised by composing its
// message again and comparing the two texts.
bool IsMessage(const std::logic_error& error, unsigned id) {
    return std::string(error.what()) == TMessageText(id).Compose().GetText();
}

// Reads the bytes as an ensemble record; answers the message id of the refusal, 0 when it read.
unsigned ReadRecord(TEnsemble& ensemble, const std::vector<uint8_t>& bytes) {
    // A successful read leaves the stream pass started, and a second read in a started pass is
    // refused with 20003. Ending the pass first lets a test read several records into one
    // ensemble.
    ensemble.EndStreamPass();
    unsigned refusal = 0;
    ReadWith(bytes, [&](TInOut& m) {
        try {
            ensemble.ReadStream(m);
        } catch (const std::logic_error& error) {
            // Any other logic error becomes 1, so an unexpected refusal matches neither 0 nor the
            // two known ids. Exceptions of other types are not caught here.
            refusal = IsMessage(error, 20003) ? 20003 : IsMessage(error, 20004) ? 20004 : 1;
        }
    });
    return refusal;
}

class EnsembleRecordTest : public enstest::PlatformSuite {};

// Checks both directions against the same bytes: writing a new ensemble must give them, and
// reading them must turn a changed ensemble back into one that writes them. The first write runs
// without a RecordEngine attached, yet the record holds tempo 120 and control rate 400, as the
// read shows.
TEST_F(EnsembleRecordTest, EmptyEnsembleMatchesTheIndependentWriter) {
    TEnsemble ensemble;
    const auto expected = ensemblerecordtest::EnsembleRecordFixture("ensemble_empty.bin");
    EXPECT_EQ(WriteWith([&](TInOut& m) { WriteEnsemble(m, ensemble); }), expected);

    // Read back into an ensemble whose settings differ: every field comes from the record.
    TEnsemble other;
    // A new RecordEngine already holds 120 and 400, the values in the record. Without the
    // different values set next, the later checks would pass even if the read handed nothing to
    // the engine.
    RecordEngine engine(other);
    engine.tempo = 90.0f;
    engine.controlRate = 1000;
    other.SetPanelValue(3, 0.5f);
    other.SetAutomaticLayout(false);
    other.GetPlacements().main[4].SetStored(true);
    EXPECT_EQ(ReadRecord(other, expected), 0u);
    // The pass stays started after the read; the refusal at the end of this test depends on that.
    EXPECT_TRUE(other.IsStreamPassStarted());
    EXPECT_EQ(engine.tempo, 120.0f);
    EXPECT_EQ(engine.controlRate, 400);
    EXPECT_EQ(other.GetPanelValue(3), -1.0f);
    EXPECT_TRUE(other.GetAutomaticLayout());
    EXPECT_FALSE(other.GetPlacements().main[4].IsStored());
    // Writing the ensemble again compares the fields that have no check of their own above.
    EXPECT_EQ(WriteWith([&](TInOut& m) { WriteEnsemble(m, other); }), expected);

    // A second record in the same stream pass is refused.
    ReadWith(expected, [&](TInOut& m) {
        // Calls ReadStream directly because ReadRecord would end the pass first and the record
        // would then be accepted.
        try {
            other.ReadStream(m);
            // Without this line a read that threw nothing would skip the catch block and the test
            // would pass.
            ADD_FAILURE() << "a record inside a started pass was read";
        } catch (const std::logic_error& error) {
            EXPECT_TRUE(IsMessage(error, 20003)) << error.what();
        }
    });
}

// Gives the source settings that differ from a new ensemble, writes them, reads them into a fresh
// target and compares twice: by name for a selection of settings, then by bytes for all that the
// record holds.
TEST_F(EnsembleRecordTest, RecordRoundTripRestoresEverySetting) {
    TEnsemble source;
    RecordEngine sourceEngine(source);
    source.SetSampleRate(48000, false);
    sourceEngine.tempo = 133.5f;
    sourceEngine.controlRate = 1500;
    // The deck values differ from each other where possible, so that a mixed-up order shows: 16
    // must come back as the sync length and 2 as the player stop mode.
    sourceEngine.decks = {16, 4, 1, 2, 1, 1, 0};
    source.SetAutomaticLayout(false);
    source.SetPanelLock(1);
    source.SetPanelValue(0, 0.25f);
    // Value 0 has no check by name below; the comparison of bytes at the end covers it, while 127
    // is checked both ways.
    source.SetPanelValue(127, 0.75f);
    source.SetBpmBySnapshot(1);
    ScreenSetPlacements& placements = source.GetPlacements();
    placements.main[2].SetStored(true);
    // The tool windows use the different index pairs (3, 8), (1, 0) and (2, 5), so a reader that
    // swapped the two indexes or lost its place would put a value where the checks do not find it.
    placements.Tools(3, 8).browser.SetCurrentSwitch(5);
    placements.Tools(3, 8).browser.SetStored(true);
    placements.Tools(1, 0).properties.SetModuleId(42);
    placements.Tools(2, 5).snapView.SetInstrumentId(7);
    const auto bytes = WriteWith([&](TInOut& m) { WriteEnsemble(m, source); });

    TEnsemble target;
    RecordEngine engine(target);
    ASSERT_EQ(ReadRecord(target, bytes), 0u);
    EXPECT_EQ(target.GetSampleRate(), 48000);
    EXPECT_EQ(engine.tempo, 133.5f);
    EXPECT_EQ(engine.controlRate, 1500);
    EXPECT_EQ(engine.decks.syncLength, 16);
    EXPECT_EQ(engine.decks.playerStopMode, 2);
    EXPECT_EQ(engine.decks.recorderLoop, 1);
    EXPECT_FALSE(target.GetAutomaticLayout());
    EXPECT_TRUE(target.IsPanelLocked());
    EXPECT_EQ(target.GetPanelValue(127), 0.75f);
    EXPECT_EQ(target.GetBpmBySnapshot(), 1);
    ScreenSetPlacements& read = target.GetPlacements();
    EXPECT_TRUE(read.main[2].IsStored());
    EXPECT_EQ(read.Tools(3, 8).browser.GetCurrentSwitch(), 5);
    EXPECT_TRUE(read.Tools(3, 8).browser.IsStored());
    EXPECT_EQ(read.Tools(1, 0).properties.GetModuleId(), 42);
    EXPECT_EQ(read.Tools(2, 5).snapView.GetInstrumentId(), 7);
    // A setting that was written but not restored would make this second record differ from the
    // first.
    EXPECT_EQ(WriteWith([&](TInOut& m) { WriteEnsemble(m, target); }), bytes);
}

// Fields that an old record lacks are not all treated alike: automatic layout is switched on,
// while the panel values stay as they were in the ensemble. The ensemble therefore starts with
// values that make the two cases distinguishable.
TEST_F(EnsembleRecordTest, OldVersionsReadAsTheirLayouts) {
    // Version 120: the code 1008 plus 98 is the old code of 44100 Hz; no later field is present.
    TEnsemble ensemble;
    // Starts at 96000, so the 44100 expected below can only come from the read.
    ensemble.SetSampleRate(96000, false);
    ensemble.SetAutomaticLayout(false);
    ensemble.SetPanelValue(5, 0.5f);
    EXPECT_EQ(ReadRecord(ensemble, ensemblerecordtest::EnsembleRecordFixture("ensemble_v120.bin")), 0u);
    EXPECT_EQ(ensemble.GetSampleRate(), 44100);
    EXPECT_TRUE(ensemble.GetAutomaticLayout()) << "records before 335 have automatic layout";
    EXPECT_EQ(ensemble.GetPanelValue(5), 0.5f) << "records before 232 keep the panel values";

    // Other codes of version 120: a table entry, and a code outside the table taken as Hz.
    auto v120 = ensemblerecordtest::EnsembleRecordFixture("ensemble_v120.bin");
    // This is 34, the same place as in a version 357 record; the two layouts agree up to the
    // sample rate.
    const size_t rateAt = 18 + 4 + 4 + 8;
    // The 98 is added before the lookup: 1015 + 98 = 1113 is in the table and gives 22050, while
    // 47902 + 98 = 48000 is not and is taken as the rate itself.
    for (const auto& [code, rate] : std::vector<std::pair<int32_t, int32_t>>{{1015, 22050}, {47902, 48000}}) {
        PutInt(v120, rateAt, code);
        EXPECT_EQ(ReadRecord(ensemble, v120), 0u) << code;
        EXPECT_EQ(ensemble.GetSampleRate(), rate) << code;
    }

    // Version 99 with three instrument blocks: the first block's settings reach the top
    // structure's instrument, the other two are read past.
    enstest::RecordingOf<TTessorn> controller;
    TEnsemble withTop(&controller);
    ASSERT_EQ(ReadRecord(withTop, ensemblerecordtest::EnsembleRecordFixture("ensemble_v99.bin")), 0u);
    EXPECT_EQ(withTop.GetSampleRate(), 44100);
    TInstr* instrument = withTop.mpTopModule->mpInstr;
    ASSERT_NE(instrument, nullptr);
    EXPECT_EQ(instrument->GetReceiveChannel(), 4);
    // The low end of the range is fixed exactly, with 20 inside and 19 outside. For the high end,
    // 101 outside shows that the range stops at 100 or below.
    EXPECT_TRUE(instrument->InNoteRange(20));
    EXPECT_FALSE(instrument->InNoteRange(19));
    EXPECT_FALSE(instrument->InNoteRange(101));
    TSnapBank* bank = instrument->GetCurrentBank();
    ASSERT_NE(bank, nullptr);
    EXPECT_STREQ(bank->mSnapName[7].GetText(), "Seventh");
    EXPECT_EQ(bank->mUsed[7], 1);
    EXPECT_STREQ(bank->mSnapName[1].GetText(), "") << "the second block is dropped";
}

// Besides the settings, this follows the placements slot by slot. The second index of Tools is the
// slot, and the positions in the record differ between slots, so a reader that slipped by one slot
// would be noticed.
TEST_F(EnsembleRecordTest, Version345ReadsDecksAndTheOlderPlacementLayout) {
    TEnsemble ensemble;
    RecordEngine engine(ensemble);
    ASSERT_EQ(ReadRecord(ensemble, ensemblerecordtest::EnsembleRecordFixture("ensemble_v345.bin")), 0u);
    EXPECT_EQ(ensemble.GetSampleRate(), 48000);
    EXPECT_EQ(engine.controlRate, 800);
    EXPECT_EQ(engine.tempo, 99.5f);
    EXPECT_EQ(engine.decks.syncLength, 8);
    EXPECT_EQ(engine.decks.syncStart, 2);
    EXPECT_EQ(engine.decks.restart, 1);
    EXPECT_EQ(engine.decks.playerLoop, 1);
    EXPECT_STREQ(ensemble.GetStoredPlayerFile().GetText(), "player.wav");
    EXPECT_STREQ(ensemble.GetStoredRecorderFile().GetText(), "recorder.wav");
    EXPECT_FALSE(ensemble.GetAutomaticLayout());
    EXPECT_TRUE(ensemble.IsPanelLocked());
    EXPECT_EQ(ensemble.GetPanelValue(100), 0.5f);
    ScreenSetPlacements& p = ensemble.GetPlacements();
    EXPECT_EQ(p.main[3].GetExtraValue(), 3) << "the main window records are read slot by slot";
    EXPECT_TRUE(p.main[8].IsStored());
    // Slot 0 keeps its boxes; the other slots of records before 346 mark them not stored.
    EXPECT_TRUE(p.Tools(0, 0).playerBox.IsStored());
    EXPECT_EQ(p.Tools(0, 0).playerBox.GetPosition(), TPoint(81, 82));
    EXPECT_FALSE(p.Tools(0, 4).playerBox.IsStored());
    // The position is still read for a slot that is marked not stored; only the mark is cleared.
    // Slot 4 has 86 where slot 0 has 82, which shows that the box came from its own slot.
    EXPECT_EQ(p.Tools(0, 4).playerBox.GetPosition(), TPoint(81, 86));
    EXPECT_FALSE(p.Tools(0, 4).ctrlBox.IsStored());
    EXPECT_EQ(p.Tools(0, 4).recorderBox.GetPosition(), TPoint(120, 192));
    // The dropped tool records do not reach the properties window.
    EXPECT_EQ(p.Tools(0, 0).properties.GetPosition(), TPoint(160, 232));
}

// Damages one field at a time and expects one of two outcomes. A rate below 1 is replaced by its
// default and the rest of the record is read; a bad tempo, version or name refuses the whole
// record.
TEST_F(EnsembleRecordTest, BadValuesAreMendedOrRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A refusal of 0 means the record is read and the two rates are then expected. With any other
    // refusal the rates are not looked at, which is why those rows hold 0.
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
        unsigned refusal;
        int32_t sampleRate;
        int32_t controlRate;
    };
    // In the version word the lowest byte is the count, and the hex digits 165 above it are 357.
    // So 0x00216501 changes only the count, and 0x00216600 names version 358, which is refused as
    // newer with 20004. The integer 0 is also the bit pattern of the float 0, so it serves for the
    // tempo as well.
    const Case cases[] = {
        {"sample rate 0", kSampleRateAt, 0, 0, 44100, 400},
        {"negative sample rate", kSampleRateAt, -8000, 0, 44100, 400},
        {"control rate 0", kControlRateAt, 0, 0, 44100, 400},
        {"negative control rate", kControlRateAt, -1, 0, 44100, 400},
        {"tempo NaN", kTempoAt, std::bit_cast<int32_t>(nan), 20003, 0, 0},
        {"tempo infinite", kTempoAt, std::bit_cast<int32_t>(inf), 20003, 0, 0},
        {"tempo 0", kTempoAt, 0, 20003, 0, 0},
        {"negative tempo", kTempoAt, std::bit_cast<int32_t>(-120.0f), 20003, 0, 0},
        {"version word count 1", 18, 0x00216501, 20003, 0, 0},
        {"version 358", 18, 0x00216600, 20004, 0, 0},
        {"name", 18 + 4 + 4, 0x65736E46, 20003, 0, 0},
    };
    TEnsemble source;
    const auto good = WriteWith([&](TInOut& m) { WriteEnsemble(m, source); });
    for (const Case& c : cases) {
        TEnsemble ensemble;
        RecordEngine engine(ensemble);
        // Neither 96000 nor 1234 is a default or a value from the record. A mended rate can thus
        // be told from one that the read never touched.
        ensemble.SetSampleRate(96000, false);
        engine.controlRate = 1234;
        // Each case starts from an undamaged copy, so the outcome belongs to one changed field
        // alone.
        auto bytes = good;
        PutInt(bytes, c.at, c.value);
        const auto before = WriteWith([&](TInOut& m) { WriteEnsemble(m, ensemble); });
        EXPECT_EQ(ReadRecord(ensemble, bytes), c.refusal) << c.what;
        if (c.refusal != 0) {
            // The record also carries the engine's tempo and control rate, so equal bytes show
            // that a refused read passed nothing on to the engine either.
            EXPECT_EQ(WriteWith([&](TInOut& m) { WriteEnsemble(m, ensemble); }), before) << c.what;
            // A refused read must not leave the pass started, or the next record would be refused
            // for that reason alone.
            EXPECT_FALSE(ensemble.IsStreamPassStarted()) << c.what;
        } else {
            EXPECT_EQ(ensemble.GetSampleRate(), c.sampleRate) << c.what;
            EXPECT_EQ(engine.controlRate, c.controlRate) << c.what;
        }
    }

    // Version 120 records hold rate codes: one below 1 after the 98 is added reads as 44100.
    auto v120 = ensemblerecordtest::EnsembleRecordFixture("ensemble_v120.bin");
    // The lowest code that matters here: -98 + 98 = 0, which is below 1 and so falls back to
    // 44100.
    PutInt(v120, kSampleRateAt, -98);
    TEnsemble ensemble;
    ensemble.SetSampleRate(96000, false);
    EXPECT_EQ(ReadRecord(ensemble, v120), 0u);
    EXPECT_EQ(ensemble.GetSampleRate(), 44100);
}

// Runs many damaged forms of one record through the same ensemble. Each refusal must leave the
// ensemble writing the same bytes as just before that read, so no field may be applied before the
// whole record is accepted.
TEST_F(EnsembleRecordTest, DamagedRecordsLeaveTheEnsembleAsItWas) {
    TEnsemble source;
    // These settings make the record differ from what the ensemble holds, so a record applied only
    // in part would show in the bytes.
    source.SetPanelValue(1, 0.5f);
    source.GetPlacements().Tools(0, 3).browser.SetStored(true);
    source.GetPlacements().Tools(0, 3).properties.SetStored(true);
    const auto bytes = WriteWith([&](TInOut& m) { WriteEnsemble(m, source); });

    TEnsemble ensemble;
    RecordEngine engine(ensemble);
    ensemble.SetSampleRate(96000, false);
    int newer = 0;
    const auto count = recordmutation::Sweep(
        bytes,
        [&](TInOut& m) {
            ensemble.EndStreamPass();
            // Taken anew on each call, because a damaged record that still reads changes the
            // ensemble for the calls that follow.
            const auto before = WriteWith([&](TInOut& out) { WriteEnsemble(out, ensemble); });
            try {
                ensemble.ReadStream(m);
            } catch (const std::logic_error& error) {
                EXPECT_EQ(WriteWith([&](TInOut& out) { WriteEnsemble(out, ensemble); }), before);
                // Other refusals go on to the sweep. A damaged version that looks newer is counted
                // here instead, and the sweep then sees an ordinary return.
                if (!IsMessage(error, 20004)) throw;
                ++newer;
            }
        },
        {0x01, 0x10, 0x80, 0xFF});
    // The three counts must be above 0, because a sweep that never reached one of these outcomes
    // would prove nothing about it.
    EXPECT_GT(count.refused, 0);
    EXPECT_GT(count.read, 0);
    EXPECT_GT(newer, 0);
}

// The check answers whether the save may go on. It asks only when the engine counts unsafe audio
// data: Yes marks the structure and goes on, No goes on without marking, and Cancel stops the
// save.
TEST_F(EnsembleRecordTest, PreSaveCheckAsksWhenAudioDataWouldBeLost) {
    enstest::RecordingOf<TTessorn> controller;
    TEnsemble ensemble(&controller);
    RecordEngine engine(ensemble);
    tessorn::testing::clearRecordedMessages();
    EXPECT_TRUE(ensemble.CheckStoreMapWithModule(nullptr));
    EXPECT_TRUE(tessorn::testing::recordedMessages().empty()) << "nothing unsafe: no question";

    engine.unsafe = 2;
    struct Case {
        int answer;
        bool result;
        size_t marked;
    };
    for (const Case& c : {Case{QX::GP::kResultYes, true, 1}, Case{QX::GP::kResultNo, true, 0},
                          Case{QX::GP::kResultCancel, false, 0}}) {
        // Both lists are emptied for each case, so the sizes checked below count this case alone.
        engine.marked.clear();
        tessorn::testing::clearRecordedMessages();
        // The answer has to be waiting before the call, since the question is asked inside the
        // check.
        tessorn::testing::answerNextMessage(c.answer);
        EXPECT_EQ(ensemble.CheckStoreMapWithModule(ensemble.mpTopModule), c.result) << c.answer;
        EXPECT_EQ(engine.marked.size(), c.marked) << c.answer;
        // Must stop the test on failure, because the next line takes the first message.
        ASSERT_EQ(tessorn::testing::recordedMessages().size(), 1u);
        const auto& message = tessorn::testing::recordedMessages()[0];
        EXPECT_EQ(message.buttons, QX::GP::kButtonsYesNoCancel);
        // The top structure is an instrument module: the word "Instrument" appears twice.
        EXPECT_NE(message.text.find("used in this Instrument\nmay be unavailable when you load\nthe "
                                    "Instrument again."),
                  std::string::npos)
            << message.text;
    }
    // With no structure given, the question speaks of the Ensemble instead. The messages are not
    // cleared here, so the list still holds the one from the Cancel case and the new one has to be
    // taken from its end.
    tessorn::testing::answerNextMessage(QX::GP::kResultNo);
    ensemble.CheckStoreMapWithModule(nullptr);
    EXPECT_NE(tessorn::testing::recordedMessages().back().text.find("in this Ensemble\n"), std::string::npos);
}

// Three files that cannot be loaded must each give false, exactly one message, no job left running
// and an ensemble that writes the same bytes as before.
TEST_F(EnsembleRecordTest, SilentLoadRefusesBadFilesThroughTheMessageSink) {
    enstest::RecordingOf<TTessorn> controller;
    TEnsemble ensemble(&controller);
    // The record in the files holds 44100, so 96000 would be lost if any part of it were applied.
    ensemble.SetSampleRate(96000, false);
    const auto folder = std::filesystem::temp_directory_path() / "tessorn_ensemble_record_test";
    std::filesystem::create_directories(folder);
    TEnsemble source;
    const auto record = WriteWith([&](TInOut& m) { WriteEnsemble(m, source); });
    // The record behind this head is complete, so the head alone is the reason for the refusal.
    std::vector<uint8_t> badHead = {0x3A, 0x01, 0x01, 0x00};
    badHead.insert(badHead.end(), record.begin(), record.end());
    // The head is right but only 40 bytes of the record follow. The sample rate at 34 to 37 is
    // still complete and the control rate at 38 to 41 is cut in half, so the read fails after it
    // could already have taken the new sample rate.
    std::vector<uint8_t> badRecord(ModuleTreeStreamHead.begin(), ModuleTreeStreamHead.end());
    badRecord.insert(badRecord.end(), record.begin(), record.begin() + 40);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool write;
    };
    const Case cases[] = {
        {"missing file", {}, false},
        {"head of 4 bytes", badHead, true},
        {"record cut short", badRecord, true},
    };
    for (const Case& c : cases) {
        const auto path = folder / (std::string(c.what) + ".ens");
        // An earlier run that stopped halfway may have left its files behind; the missing file has
        // to be really missing.
        std::filesystem::remove(path);
        if (c.write) {
            // The stream closes at the end of this block, which puts the bytes in the file before
            // the load opens it.
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(c.bytes.data()),
                      static_cast<std::streamsize>(c.bytes.size()));
        }
        tessorn::testing::clearRecordedMessages();
        const auto before = WriteWith([&](TInOut& m) { WriteEnsemble(m, ensemble); });
        EXPECT_FALSE(controller.LoadEnsembleFile(QX::GP::FileName(path.string().c_str()))) << c.what;
        ASSERT_EQ(tessorn::testing::recordedMessages().size(), 1u) << c.what;
        // For the missing file only the number of messages is checked, not the text.
        if (c.write) {
            EXPECT_EQ(tessorn::testing::recordedMessages()[0].text, TMessageText(20003).Compose().GetText())
                << c.what;
        }
        EXPECT_EQ(GetFileJob(), FileJob::None) << c.what;
        EXPECT_FALSE(ensemble.IsLoadingWholeEnsemble()) << c.what;
        EXPECT_EQ(WriteWith([&](TInOut& m) { WriteEnsemble(m, ensemble); }), before) << c.what;
        EXPECT_EQ(ensemble.GetSampleRate(), 96000) << c.what;
    }
    std::filesystem::remove_all(folder);
}

// A whole file: the ensemble record and a tree with wires, a growing module, a panel control, a
// nested macro with terminals and a nested instrument, saved by the controller, loaded into another
// ensemble and saved again gives the same bytes; the old file is kept as its backup while saving.
TEST_F(EnsembleRecordTest, AnEnsembleFileSavesLoadsAndSavesAgainByteForByte) {
    const auto folder = std::filesystem::temp_directory_path() / "tessorn_ensemble_file_test";
    // Clears what a stopped run may have left, so the first save below creates its file and the
    // second one replaces it.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto first = folder / "Song.ens";
    const auto second = folder / "Again.ens";

    const auto nameOf = enstest::PlatformNameOf;

    enstest::RecordingOf<TTessorn> controller;
    TEnsemble ensemble(&controller);
    ensemble.SetSampleRate(48000, false);
    TSModul* top = ensemble.mpTopModule;
    ASSERT_NE(top, nullptr);
    // The new module is appended to its parent and returned. The order of the calls decides the
    // child index, which the checks on the loaded tree rely on: the adder is child 0 of the synth
    // and the fader child 1.
    const auto make = [](TSModul* parent, int type) {
        TSModul* module = parent->CreateModule(type);
        parent->InsertIntoParent(module);
        return module;
    };
    // The modules stand in an instrument of the top structure, as the current layout has them.
    TSModul* synth = make(top, MT_Instrument);
    TSModul* adder = make(synth, MT_Adder);
    // Brings the adder to two in ports whatever number it starts with. An added port is set up
    // from the definition that belongs to its own index.
    while (adder->mNumInPorts < 2) {
        TInPort* input = adder->AddInPort();
        input->InitFromDefinition(adder->GetDefinition()->GetInPortDefinition(input->GetIndex()));
    }
    TSModul* fader = make(synth, MT_Fader);
    fader->mName = "Cutoff";
    TSModul* saw = make(synth, 170);
    TSModul* macro = make(synth, MT_Macro);
    TSModul* inside = make(macro, MT_Adder);
    TSModul* instrument = make(synth, MT_Instrument);
    make(instrument, MT_Fader);
    // ConnectFrom answers 0 when the wire was made. The signal runs from the fader through the
    // adder to the module of type 170.
    ASSERT_EQ(adder->mppInPort[0]->ConnectFrom(fader->mppOutPort[0]), 0);
    ASSERT_EQ(saw->mppInPort[0]->ConnectFrom(adder->mppOutPort[0]), 0);
    ASSERT_NE(inside, nullptr);

    tessorn::testing::clearRecordedMessages();
    // The recorded messages are shared by the controllers in this test, so this also explains a
    // failure of the later ones. It gives an empty text when nothing was recorded.
    const auto lastMessage = [] {
        const auto& messages = tessorn::testing::recordedMessages();
        return messages.empty() ? std::string() : messages.back().text;
    };
    ASSERT_TRUE(controller.SaveEnsembleFile(nameOf(first))) << lastMessage();
    // Saving a second time takes the path where a file of that name already exists.
    ASSERT_TRUE(controller.SaveEnsembleFile(nameOf(first))) << lastMessage();
    EXPECT_TRUE(tessorn::testing::recordedMessages().empty());

    enstest::RecordingOf<TTessorn> other;
    TEnsemble loaded(&other);
    ASSERT_TRUE(other.LoadEnsembleFile(nameOf(first))) << lastMessage();
    EXPECT_EQ(loaded.GetSampleRate(), 48000);
    TSModul* loadedTop = loaded.mpTopModule;
    ASSERT_EQ(loadedTop->mNumChildren, top->mNumChildren);
    TSModul* loadedSynth = loadedTop->mppChild[0];
    ASSERT_EQ(loadedSynth->mNumChildren, synth->mNumChildren);
    for (int i = 0; i < synth->mNumChildren; ++i)
        EXPECT_EQ(loadedSynth->mppChild[i]->mType, synth->mppChild[i]->mType) << i;
    TSModul* loadedAdder = loadedSynth->mppChild[0];
    ASSERT_NE(loadedAdder->mppInPort[0]->mpSource, nullptr);
    // The wire must end at the fader of the loaded tree: the source is a port, and its mpMod is
    // the module that owns it.
    EXPECT_EQ(loadedAdder->mppInPort[0]->mpSource->mpMod, loadedSynth->mppChild[1]);
    ASSERT_TRUE(other.SaveEnsembleFile(nameOf(second))) << lastMessage();

    const auto bytes = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // A module that never ran is written with its inactive mark, which the reader sets on every
    // module it reads: from the first load on, the file stays the same.
    const auto third = folder / "Third.ens";
    enstest::RecordingOf<TTessorn> last;
    TEnsemble again(&last);
    ASSERT_TRUE(last.LoadEnsembleFile(nameOf(second))) << lastMessage();
    ASSERT_TRUE(last.SaveEnsembleFile(nameOf(third))) << lastMessage();
    // A file that cannot be opened gives an empty list here, and two empty lists would count as
    // equal in the next check.
    EXPECT_FALSE(bytes(second).empty());
    EXPECT_EQ(bytes(third), bytes(second));
    std::filesystem::remove_all(folder);
}

// A whole file behind an old record of version 99: the record's instrument block reaches the top
// instrument that the tree brings, although the load empties the ensemble after the record; and
// the file's old 2x2 switches become macros.
TEST_F(EnsembleRecordTest, AWholeFileLoadKeepsTheOldInstrumentBlockAndConvertsOldSwitches) {
    enstest::RecordingOf<TTessorn> controller;
    TEnsemble source(&controller);
    TSModul* synth = source.mpTopModule->CreateModule(MT_Instrument);
    ASSERT_NE(source.mpTopModule->InsertIntoParent(synth), nullptr);
    TSModul* old = synth->CreateModule(MT_Switch2x2);
    ASSERT_NE(synth->InsertIntoParent(old), nullptr);
    old->mName = "Old";
    // A failed ASSERT leaves only this lambda and not the test, so the size check below also
    // catches a file that was not written in full.
    const auto file = WriteWith([&](TInOut& m) { ASSERT_TRUE(WriteEnsembleFile(m, source)); });
    // Written alone only to learn its length, which tells where the record ends and the module
    // tree begins inside the file.
    const auto record = WriteWith([&](TInOut& m) { WriteEnsemble(m, source); });
    ASSERT_GT(file.size(), ModuleTreeStreamHead.size() + record.size());
    std::vector<uint8_t> v99(ModuleTreeStreamHead.begin(), ModuleTreeStreamHead.end());
    const auto oldRecord = ensemblerecordtest::EnsembleRecordFixture("ensemble_v99.bin");
    ASSERT_FALSE(oldRecord.empty());
    v99.insert(v99.end(), oldRecord.begin(), oldRecord.end());
    // The result is the current head, the old record and then the tree cut from the current file,
    // starting right after that file's own head and record.
    v99.insert(v99.end(),
               file.begin() + static_cast<std::ptrdiff_t>(ModuleTreeStreamHead.size() + record.size()),
               file.end());

    struct Case {
        const char* what;
        // A reference, so file and v99 must outlive the cases; both are locals of the test and do.
        const std::vector<uint8_t>& bytes;
        bool oldBlock;
    };
    for (const Case& c : {Case{"current record", file, false}, Case{"record of version 99", v99, true}}) {
        SCOPED_TRACE(c.what);
        enstest::RecordingOf<TTessorn> other;
        TEnsemble loaded(&other);
        EXPECT_EQ(ReadWith(c.bytes, [&](TInOut& m) { ReadEnsembleFile(m, loaded); }), 0);
        // Fetched after the load, because the load empties the ensemble and fills it again from
        // the tree.
        TSModul* top = loaded.mpTopModule;
        ASSERT_EQ(top->mNumChildren, 1);
        TSModul* loadedSynth = top->mppChild[0];
        ASSERT_EQ(loadedSynth->mNumChildren, 1);
        TSModul* converted = loadedSynth->mppChild[0];
        EXPECT_EQ(converted->mType, MT_Macro) << "the old switch is converted";
        EXPECT_STREQ(converted->mName.GetText(), "Old");
        TInstr* instrument = top->mpInstr;
        ASSERT_NE(instrument, nullptr);
        TSnapBank* bank = instrument->GetCurrentBank();
        ASSERT_NE(bank, nullptr);
        if (c.oldBlock) {
            EXPECT_EQ(instrument->GetReceiveChannel(), 4);
            EXPECT_TRUE(instrument->InNoteRange(20));
            EXPECT_FALSE(instrument->InNoteRange(19));
            EXPECT_STREQ(bank->mSnapName[7].GetText(), "Seventh");
            EXPECT_EQ(bank->mUsed[7], 1);
        } else {
            // Without an old block the instrument keeps what the source had. Note 19 is inside its
            // range here and outside in the old block, so the two cases cannot be mistaken for
            // each other.
            EXPECT_EQ(instrument->GetReceiveChannel(), source.mpTopModule->mpInstr->GetReceiveChannel());
            EXPECT_TRUE(instrument->InNoteRange(19));
            EXPECT_EQ(bank->mUsed[7], 0);
        }
    }
}

} // namespace ensemble_stream_test
