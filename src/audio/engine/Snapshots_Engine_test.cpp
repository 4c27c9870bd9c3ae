// Snapshots driven by device MIDI through the engine: the offline host renders blocks and hands
// the engine its events on the audio thread, as a device does; program change, bank select and
// the morph controller reach the instrument from there.
#include "EnsembleTestSupport_test.h"
#include "OfflineEngineHost.h"
#include "PanelValues.h"
#include "TAudioIO.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Records what the host hears.
class HostController : public enstest::RecordingController {
public:
    void NotifyHostProgramChange() override { ++programNotices; }
    int programNotices = 0;
};

class SnapshotEngineTest : public enstest::PlatformSuite {
protected:
    void SetUp() override {
        TAudioIO::AttachNew(ensemble);
        TSModul* top = ensemble.mpTopModule;
        instrModule = top->InsertIntoParent(top->CreateModule(MT_Instrument));
        ASSERT_NE(instrModule, nullptr);
        instr = instrModule->mpInstr;
        fader = instrModule->InsertIntoParent(instrModule->CreateModule(MT_Fader));
        ASSERT_NE(fader, nullptr);
    }
    // Stores the fader at a position into a slot of the current bank, as the snapshot window does.
    void StoreAt(int32_t slot, int32_t position) {
        SetModuleSourceValue(fader->mpMem, fader->mpSrcVar->MidiToValue(position), kSourceUpdateAll, false);
        ASSERT_EQ(instr->StoreSnapshot(slot, TStr("s"), true, 0), slot);
    }
    int32_t Position() const { return fader->mpSrcVar->ValueToMidi(fader->mpSrcVar->mValue); }

    HostController controller;
    TEnsemble ensemble{&controller};
    TSModul* instrModule = nullptr;
    TInstr* instr = nullptr;
    TSModul* fader = nullptr;
};

TEST_F(SnapshotEngineTest, ProgramChangeBankSelectAndTheMorphControllerComeThroughTheEngine) {
    StoreAt(5, 40);
    StoreAt(6, 90);
    ASSERT_EQ(instr->AddSnapBank(true), 1);
    ASSERT_EQ(instr->AddSnapBank(true), 2);
    ASSERT_EQ(instr->AddSnapBank(true), 3);
    const int32_t steps = ensemble.GetUndoManager().GetStepCount();
    instr->mRecallByMidi = 1;
    instr->mMorphController = 1;
    OfflineEngineHost host(*TAudioIO::Of(ensemble));

    host.QueueMidi(10, 0xC0, 5, 0); // program change 5 on channel 1
    host.Render(64, 64);
    EXPECT_EQ(Position(), 40);
    EXPECT_EQ(instr->GetCurrentSnapshotSlot(), 5);

    host.QueueMidi(70, 0xB0, 32, 3); // bank select
    host.Render(64, 64);
    EXPECT_EQ(instr->GetCurrentBankRow(), 3);
    EXPECT_EQ(ensemble.GetUndoManager().GetStepCount(), steps) << "bank select takes no undo step";

    host.QueueMidi(140, 0xB0, 1, 127); // the morph controller
    host.Render(64, 64);
    EXPECT_EQ(instr->mMorphTarget, 127.0f * 0.007874f);
    EXPECT_EQ(instr->mMorphPosition, 127.0f * 0.007874f) << "audio stopped: no glide";

    // With the panel sending MIDI, a recalled program goes out and the host hears of it at the
    // timer's tick.
    instr->mPanelToMidi = 1;
    host.QueueMidi(200, 0xB0, 32, 0); // back to the bank of the snapshots
    host.QueueMidi(200, 0xC0, 6, 0);
    host.Render(64, 64);
    EXPECT_EQ(Position(), 90);
    EXPECT_EQ(controller.programNotices, 0);
    EXPECT_NE(instr->mSnapshotWindowMarks.load(), 0) << "left for the timer";
    ensemble.OnTimer();
    EXPECT_EQ(controller.programNotices, 1);
    EXPECT_EQ(instr->mSnapshotWindowMarks.load(), 0);
    instr->mPanelToMidi = 0;

    instr->mRecallByMidi = 0;
    host.QueueMidi(270, 0xC0, 5, 0);
    host.Render(64, 64);
    EXPECT_EQ(instr->GetCurrentSnapshotSlot(), 6) << "Recall By Midi off";
}

TEST_F(SnapshotEngineTest, TheRootInstrumentsSnapshotsCarryTheTempo) {
    TInstr* root = ensemble.mpTopModule->mpInstr;
    TAudioIO* audio = TAudioIO::Of(ensemble);
    audio->SetTempo(90.0f);
    root->StoreSnapshot(0, TStr("slow"), true, 0);
    audio->SetTempo(140.0f);
    root->StoreSnapshot(1, TStr("fast"), true, 0);
    ASSERT_TRUE(root->GetCurrentBank()->HasTempo());
    EXPECT_EQ((*root->GetCurrentBank()->mpTempo)[0], 90.0f);
    EXPECT_EQ((*root->GetCurrentBank()->mpTempo)[1], 140.0f);
    EXPECT_FALSE(instr->GetCurrentBank()->HasTempo()) << "only the root's banks keep tempos";

    root->RecallSnapshot(0);
    EXPECT_EQ(audio->GetTempo(), 140.0f) << "the ensemble does not take tempos from snapshots";
    ensemble.SetBpmBySnapshot(1);
    root->RecallSnapshot(1);
    root->RecallSnapshot(0);
    EXPECT_EQ(audio->GetTempo(), 90.0f);
    controller.calls.clear();
    ensemble.OnTimer();
    EXPECT_NE(std::find(controller.calls.begin(), controller.calls.end(), "UpdateToolbox"),
              controller.calls.end());

    // Undoing the store of slot 1 while the ensemble takes tempos from snapshots gives the tempo
    // the slot held before (none: the tempo stays).
    ensemble.GetUndoManager().Undo();
    EXPECT_EQ(audio->GetTempo(), 90.0f);
    ensemble.GetUndoManager().Redo();
    EXPECT_EQ(audio->GetTempo(), 140.0f) << "a redone store sets its tempo again";
}

} // namespace
