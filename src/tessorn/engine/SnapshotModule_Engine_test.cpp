// A Snapshot module wired in an instrument stores, recalls and morphs the instrument's snapshots
// from events that MIDI Controller modules send while the engine renders blocks, and an ensemble
// file keeps the module with its wires.
#include "EnsembleTestSupport_test.h"
#include "MessageRecorder.h"
#include "OfflineEngineHost.h"
#include "PortBlockCommands.h"
#include "SnapshotEvents.h"
#include "TAudioIO.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "TSnapBank.h"
#include "TSrcVar.h"
#include "TTessorn.h"
#include "UndoManager.h"
#include "WireCommands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace snapshotenginetest {

// The Snapshot module's inputs.
enum SnapshotInput { kSnp, kBnk, kRecl, kSt, kA, kB, kMph };

// The controller number that drives each input: Snp and Bnk take the 7-bit value as a number, the
// others send 1.0 at 127.
constexpr int kNumbers[] = {20, 21, 22, 23, 24, 25, 1};
constexpr int kWiredInputs = 7;

std::string LastMessage() {
    const auto& messages = tessorn::testing::recordedMessages();
    return messages.empty() ? std::string() : messages.back().text;
}

TSModul* Insert(TSModul* structure, int type) {
    TSModul* module = structure->InsertIntoParent(structure->CreateModule(type));
    EXPECT_NE(module, nullptr) << "type " << type;
    return module;
}

// The program's ensemble with its engine and the offline host in place of the device.
struct Program {
    Program() { controller.batch = true; }

    TSModul* top() const { return ensemble.mpTopModule; }
    // A control change on channel 1, then one block.
    void Controller(int number, int value) {
        host.QueueMidi(frame, 0xB0, static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(value));
        host.Render(64, 64);
        frame += 64;
    }
    void Snp(int number) { Controller(kNumbers[kSnp], number); }
    // Moves the input's controller to 127 (from 0, so that the module sees a new value).
    void Trigger(SnapshotInput input) {
        Controller(kNumbers[input], 0);
        Controller(kNumbers[input], 127);
    }

    enstest::RecordingOf<TTessorn> controller;
    TEnsemble ensemble{&controller};
    TAudioIO& audio = TAudioIO::AttachNew(ensemble);
    OfflineEngineHost host{audio, 2, 2};
    std::int64_t frame = 0;
};

// The instrument "Snaps" of four voices holds a fader (the snapshot data) and a Snapshot module
// whose first seven inputs are fed by MIDI Controller modules. Its Recl output leaves the
// instrument for an Audio Out: a module whose effect lies outside the signal graph runs only where
// an active module feeds it, and the Audio Out makes the module and its sources active.
struct Built {
    TSModul* instrument = nullptr;
    TSModul* fader = nullptr;
    TSModul* snapshot = nullptr;
};

void Wire(Program& p, TSModul* from, int output, TSModul* to, int input) {
    p.ensemble.GetUndoManager().Execute(
        std::make_unique<WireCreateCommand>(to->mppInPort[input], from->mppOutPort[output]));
}

Built Build(Program& p) {
    Built b;
    b.instrument = Insert(p.top(), MT_Instrument);
    if (b.instrument == nullptr) return b;
    b.instrument->Rename(TStr("Snaps"));
    b.instrument->mpInstr->SetVoiceNumbers(4, -1, -1);
    p.ensemble.GetUndoManager().Execute(std::make_unique<PortBlockCreateCommand>(b.instrument, 0, 0, 0, 1));
    TSModul* terminal = b.instrument->CreateModule(MT_Out);
    terminal->mTerminalIndex = 0;
    terminal = b.instrument->InsertIntoParent(terminal);
    b.fader = Insert(b.instrument, MT_Fader);
    b.snapshot = Insert(b.instrument, MT_Snapshot);
    TSModul* out = Insert(p.top(), MT_AudioOut);
    if (terminal == nullptr || b.fader == nullptr || b.snapshot == nullptr || out == nullptr) return b;
    for (int input = 0; input < kWiredInputs; ++input) {
        TSModul* source = Insert(b.instrument, MT_Controller);
        if (source == nullptr) return b;
        source->SetNoteNr(kNumbers[input]);
        source->SetSnapIsolate(true); // the controllers' own values stay out of the snapshots
        source->SetRangeMin(0.0f);
        source->SetRangeMax(input == kSnp || input == kBnk ? 127.0f : 1.0f);
        Wire(p, source, 0, b.snapshot, input);
    }
    Wire(p, b.snapshot, kSnapWordRecall, terminal, 0);
    Wire(p, b.instrument, 0, out, 0);
    p.ensemble.UpdateProcessing();
    return b;
}

// The fader's 7-bit position.
int32_t Position(const TSModul* fader) {
    return fader->mpSrcVar->ValueToMidi(fader->mpSrcVar->mValue);
}

void MoveFader(TSModul* fader, int32_t position) {
    fader->SetControlStep(position, false, false);
}

// Value word w of the module's memory (NaN, and a failure, without it).
float Word(const TSModul* snapshot, int w) {
    const float* word = snapshot->mpMem != nullptr ? snapshot->mpMem->OutputValue(w, 0) : nullptr;
    if (word != nullptr) return *word;
    ADD_FAILURE() << "no value word " << w;
    return std::numeric_limits<float>::quiet_NaN();
}

class SnapshotModuleEngine : public enstest::PlatformSuite {};

TEST_F(SnapshotModuleEngine, ItsPortsComeFromTheTypeTable) {
    Program p;
    const Built b = Build(p);
    ASSERT_NE(b.snapshot, nullptr);
    const char* inputs[] = {"Snp", "Bnk", "Recl", "St", "A", "B", "Mph", "Sw", "MT", "Rnd", "Amt", "Mrg"};
    ASSERT_EQ(b.snapshot->mNumInPorts, 12);
    ASSERT_EQ(b.snapshot->mNumOutPorts, 12);
    for (int k = 0; k < 12; ++k) {
        EXPECT_STREQ(b.snapshot->mppInPort[k]->mName.GetText(), inputs[k]) << k;
        EXPECT_STREQ(b.snapshot->mppOutPort[k]->mName.GetText(), inputs[k]) << k;
    }
    ASSERT_NE(b.snapshot->mpMem, nullptr);
    EXPECT_EQ(b.snapshot->mpMem->mNumVoices, 1) << "one voice in an instrument of several";
    EXPECT_EQ(b.snapshot->mpMem->mNumOut, kSnapshotWords);
    EXPECT_EQ(b.snapshot->mpMem->mNumInputs, 2);
    EXPECT_EQ(b.instrument->mpInstr->mVoices, 4);
    EXPECT_FALSE(b.snapshot->IsInactive());
    EXPECT_NE(b.snapshot->mpMem->mpOut, nullptr);

    TSModul* setRandom = Insert(b.instrument, MT_SetRandom);
    ASSERT_NE(setRandom, nullptr);
    ASSERT_EQ(setRandom->mNumInPorts, 1);
    EXPECT_EQ(setRandom->mNumOutPorts, 0);
}

TEST_F(SnapshotModuleEngine, StoresRecallsAndMorphsFromEventsThroughTheEngine) {
    Program p;
    const Built b = Build(p);
    ASSERT_NE(b.snapshot, nullptr);
    if (HasFatalFailure()) return;
    TInstr& instr = *b.instrument->mpInstr;

    // St with Snp 5 stores the fader into slot 4 at the ensemble's next timer tick, then sends St.
    MoveFader(b.fader, 40);
    p.Snp(5);
    p.Trigger(kSt);
    EXPECT_EQ(Word(b.snapshot, kSnapWordSnp), 5.0f) << "Snp is sent first";
    p.ensemble.OnTimer();
    ASSERT_NE(instr.GetCurrentBank(), nullptr);
    EXPECT_NE(instr.GetCurrentBank()->mUsed[4], 0);
    EXPECT_EQ(Word(b.snapshot, kSnapWordStore), 1.0f);

    MoveFader(b.fader, 90);
    p.Snp(6);
    p.Trigger(kSt);
    p.ensemble.OnTimer();
    EXPECT_NE(instr.GetCurrentBank()->mUsed[5], 0);

    // Recl with Snp 5 brings the fader back at once, in the block.
    p.Snp(5);
    p.Trigger(kRecl);
    EXPECT_EQ(Position(b.fader), 40);
    EXPECT_EQ(Word(b.snapshot, kSnapWordRecall), 1.0f);
    EXPECT_EQ(instr.GetCurrentSnapshotSlot(), 4);

    // A and B name snapshots 5 and 6 of bank 1; Mph moves between them.
    p.Controller(kNumbers[kBnk], 1);
    p.Trigger(kA);
    p.Snp(6);
    p.Trigger(kB);
    EXPECT_EQ(Word(b.snapshot, kSnapWordMorphA), 5.0f);
    EXPECT_EQ(Word(b.snapshot, kSnapWordMorphB), 6.0f);
    p.Controller(kNumbers[kMph], 127);
    EXPECT_EQ(instr.mMorphPosition, 1.0f);
    EXPECT_EQ(Position(b.fader), 90);
    p.Controller(kNumbers[kMph], 64);
    EXPECT_EQ(instr.mMorphPosition, 64.0f / 127.0f);
    EXPECT_EQ(Position(b.fader), 65) << "between 40 and 90";
    p.Controller(kNumbers[kMph], 0);
    EXPECT_EQ(instr.mMorphPosition, 0.0f);
    EXPECT_EQ(Position(b.fader), 40);
    EXPECT_EQ(Word(b.snapshot, kSnapWordMorph), 0.0f);

    // Snp 0 names no snapshot: Recl recalls nothing.
    MoveFader(b.fader, 10);
    p.Snp(0);
    p.Trigger(kRecl);
    EXPECT_EQ(Position(b.fader), 10);
}

TEST_F(SnapshotModuleEngine, AnEnsembleFileKeepsTheModuleWithItsWires) {
    const auto folder = std::filesystem::temp_directory_path() / "tessorn_snapshot_module_test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto file = folder / "Snaps.ens";
    {
        Program p;
        const Built b = Build(p);
        ASSERT_NE(b.snapshot, nullptr);
        MoveFader(b.fader, 70);
        b.instrument->mpInstr->StoreSnapshot(2, TStr("kept"), false, 0);
        ASSERT_TRUE(p.controller.SaveEnsembleFile(enstest::PlatformNameOf(file))) << LastMessage();
    }

    Program p;
    ASSERT_TRUE(p.controller.LoadEnsembleFile(enstest::PlatformNameOf(file))) << LastMessage();
    TSModul* instrument = nullptr;
    for (int i = 0; i < p.top()->mNumChildren; ++i)
        if (p.top()->mppChild[i]->mType == MT_Instrument) instrument = p.top()->mppChild[i];
    ASSERT_NE(instrument, nullptr);
    EXPECT_STREQ(instrument->mName.GetText(), "Snaps");
    TSModul* snapshot = nullptr;
    TSModul* fader = nullptr;
    for (int i = 0; i < instrument->mNumChildren; ++i) {
        if (instrument->mppChild[i]->mType == MT_Snapshot) snapshot = instrument->mppChild[i];
        if (instrument->mppChild[i]->mType == MT_Fader) fader = instrument->mppChild[i];
    }
    ASSERT_NE(snapshot, nullptr);
    ASSERT_NE(fader, nullptr);
    ASSERT_EQ(snapshot->mNumInPorts, 12);
    for (int input = 0; input < kWiredInputs; ++input) {
        SCOPED_TRACE(input);
        const TOutPort* source = snapshot->mppInPort[input]->mpSource;
        ASSERT_NE(source, nullptr);
        ASSERT_EQ(source->mpMod->mType, MT_Controller);
        EXPECT_EQ(source->mpMod->mpSrcVar->mMidiController, kNumbers[input]);
    }
    for (int input = kWiredInputs; input < 12; ++input)
        EXPECT_EQ(snapshot->mppInPort[input]->mpSource, nullptr) << input;
    ASSERT_EQ(snapshot->mppOutPort[kSnapWordRecall]->GetNumConnections(), 1);
    EXPECT_EQ(snapshot->mppOutPort[kSnapWordRecall]->GetConnection(0)->mpMod->mType, MT_Out);

    // The loaded wires work: Recl with Snp 3 recalls the stored fader.
    p.ensemble.UpdateProcessing();
    MoveFader(fader, 0);
    p.Snp(3);
    p.Trigger(kRecl);
    EXPECT_EQ(Position(fader), 70);
    std::filesystem::remove_all(folder);
}

} // namespace snapshotenginetest
