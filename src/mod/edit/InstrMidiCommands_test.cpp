/*
 * Tests the group submission on an ensemble with one instrument and a few faders. Each test puts
 * the controls into a mixed state, submits one setting for all of them, then checks the
 * instrument's field, the controls and the group's name, and checks the first two again after one
 * undo. The first test covers Midi In Active, where table membership counts too; the second runs
 * the other four settings through one table.
 */
#include "InstrMidiCommands.h"

#include "EnsembleTestSupport_test.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

namespace {

using enstest::AddChild;

class InstrMidiCommandsTest : public enstest::PlatformSuite {
protected:
    void SetUp() override {
        instrModule = AddChild(ensemble, ensemble.mpTopModule, MT_Instrument);
        instr = instrModule->mpInstr;
    }
    // Builds a control that the code under test can find. The voice memory must exist before mpMem
    // is used, and its mpInstr is what the Midi In Active setter looks up. The flag and number are
    // set before AddMidiInAssignment, so the control is entered with its final state.
    TSModul* Fader(bool remote, int number) {
        TSModul* m = AddChild(ensemble, instrModule, MT_Fader);
        m->AllocVoiceMemory();
        m->mpMem->mpInstr = instr;
        if (remote) {
            m->mFlags0 = static_cast<uint8_t>(m->mFlags0 | TSModul::kF0Remote);
        }
        m->SetNoteNr(number);
        instr->AddMidiInAssignment(m);
        return m;
    }
    static bool RemoteOn(const TSModul* m) { return (m->mFlags0 & TSModul::kF0Remote) != 0; }
    // Matches by the module's memory record, since that is what a table entry points to.
    bool InControllerTable(const TSModul* m) const {
        for (const TMidiTableEntry& e : instr->GetMidiTables().Get(TMidiInTables::Controller).entries) {
            if (e.record == m->mpMem) {
                return true;
            }
        }
        return false;
    }

    enstest::RecordingController controller;
    TEnsemble ensemble{&controller};
    TSModul* instrModule = nullptr;
    TInstr* instr = nullptr;
};

TEST_F(InstrMidiCommandsTest, NoneMidiInActiveSwitchesEverythingOffInOneUndoableStep) {
    TSModul* a = Fader(true, 7);
    TSModul* b = Fader(true, 8);
    // Already off, so the submission makes no command for it and the undo must leave it off.
    TSModul* c = Fader(false, 9);
    ASSERT_TRUE(InControllerTable(a) && InControllerTable(b));

    SubmitSetMidiInActive(instr, 0);
    EXPECT_EQ(instr->mMidiInActive, 0);
    for (TSModul* m : {a, b, c}) {
        EXPECT_FALSE(RemoteOn(m));
        EXPECT_FALSE(InControllerTable(m));
    }
    EXPECT_EQ(ensemble.GetUndoManager().GetUndoName(), "None Midi In Active");

    ensemble.Undo();
    EXPECT_EQ(instr->mMidiInActive, 1);
    EXPECT_TRUE(RemoteOn(a) && RemoteOn(b));
    EXPECT_FALSE(RemoteOn(c));
    EXPECT_TRUE(InControllerTable(a) && InControllerTable(b));
    EXPECT_FALSE(InControllerTable(c));
    // One undo has emptied the history, so the field and both controls were a single step and the
    // fixture's own setup left nothing behind.
    EXPECT_FALSE(ensemble.CanUndo());
}

TEST_F(InstrMidiCommandsTest, EachMemberSetsItsOwnFieldAndUndoRestoresTheControlsBefore) {
    struct Member {
        RemoteSetting setting;
        // The submit function and the field pointer are listed side by side, so a wrapper wired to
        // the wrong setting fails on its own row.
        void (*submit)(TInstr*, int32_t);
        int32_t TInstr::*field;
        const char* groupName;
    };
    const Member members[] = {
        {RemoteSetting::Incremental, &SubmitSetIncremental, &TInstr::mIncremental, "All Incremental"},
        {RemoteSetting::PanelToMidi, &SubmitSetPanelToMidi, &TInstr::mPanelToMidi, "All Panel to Midi"},
        {RemoteSetting::RemoteToMidi, &SubmitSetRemoteToMidi, &TInstr::mRemoteToMidi, "All Remote to Midi"},
        {RemoteSetting::SoftTakeover, &SubmitSetSoftTakeover, &TInstr::mSoftTakeover, "All SoftTakeover"},
    };
    TSModul* set = Fader(false, 1);
    TSModul* unset = Fader(false, 2);
    for (const Member& m : members) {
        SCOPED_TRACE(m.groupName);
        // Set directly and not by a command, so the preparation adds no undo step and the one Undo
        // below takes back the submission alone.
        SetModuleRemoteSetting(*set, m.setting, true);
        SetModuleRemoteSetting(*unset, m.setting, false);
        m.submit(instr, 1);
        EXPECT_EQ(instr->*m.field, 1);
        EXPECT_TRUE(GetModuleRemoteSetting(*set, m.setting));
        EXPECT_TRUE(GetModuleRemoteSetting(*unset, m.setting));
        EXPECT_EQ(ensemble.GetUndoManager().GetUndoName(), m.groupName);
        ensemble.Undo();
        EXPECT_EQ(instr->*m.field, 0);
        EXPECT_TRUE(GetModuleRemoteSetting(*set, m.setting)); // it was on before: left alone
        EXPECT_FALSE(GetModuleRemoteSetting(*unset, m.setting));
    }
}

} // namespace
