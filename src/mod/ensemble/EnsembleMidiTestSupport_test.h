// Support of the ensemble's MIDI tests: an ensemble whose main controller records the MIDI it
// sends, instruments whose input tables report what they hear, and the modules of an instrument's
// MIDI input tables.
#pragma once

#include "EnsembleTestSupport_test.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TModuleMem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace enstest {

// One call of an input routine, compared by value: the number is a key or a controller number, and
// the float must match exactly, without a tolerance.
struct Heard {
    std::string what;
    int32_t number;
    float value;
    bool operator==(const Heard&) const = default;
};
// The input routines are plain functions without a test object at hand, so they all append here,
// in call order. An entry does not tell which instrument heard it.
inline std::vector<Heard> gHeard;

inline void HearOn(TModuleMem*, int32_t key, float velocity, int32_t, int32_t) {
    gHeard.push_back({"on", key, velocity});
}
inline void HearOff(TModuleMem*, int32_t key, float velocity, int32_t, int32_t) {
    gHeard.push_back({"off", key, velocity});
}
inline void HearPressure(TModuleMem*, int32_t key, float value, int32_t, int32_t) {
    gHeard.push_back({"pp", key, value});
}
inline void HearController(TModuleMem*, int32_t number, float value, int32_t, int32_t) {
    gHeard.push_back({"cc", number, value});
}

class MidiController : public enstest::RecordingController {
public:
    // Keeps a copy, so a test can read the message after the call has ended.
    void SendMidiToBridge(const MidiOutMessage& m) override { sent.push_back(m); }
    std::vector<MidiOutMessage> sent;
};

class EnsembleMidiTest : public enstest::PlatformSuite {
protected:
    void SetUp() override { gHeard.clear(); }

    // An instrument on the channel (1..16) whose tables report what they hear.
    TInstr* Listener(int32_t channel = 1) {
        TSModul* module = AddChild(ensemble, ensemble.mpTopModule, MT_Instrument);
        TInstr* instr = module->mpInstr;
        instr->SetReceiveChannel(channel);
        instr->SetVoiceNumbers(4, 1, 1);
        auto mem = std::make_unique<TModuleMem>();
        mem->mpModule = module;
        TMidiInTables& t = instr->GetMidiTables();
        // The entries get only the raw address of the record; the records member owns it, and
        // growth of that vector moves the owning pointers, not the records.
        t.Add(TMidiInTables::NoteOn, {mem.get(), &HearOn, false}, false);
        t.Add(TMidiInTables::NoteOff, {mem.get(), &HearOff, false}, false);
        t.Add(TMidiInTables::PolyPressure, {mem.get(), &HearPressure, false}, false);
        t.Add(TMidiInTables::Controller, {mem.get(), &HearController, false}, false);
        records.push_back(std::move(mem));
        return instr;
    }

    // Declared before the ensemble, which is built with its address and is therefore destroyed
    // first.
    MidiController controller;
    TEnsemble ensemble{&controller};
    std::vector<std::unique_ptr<TModuleMem>> records;
};

class MidiTablesTest : public EnsembleMidiTest {
protected:
    // The base call empties gHeard; without it a test would start with what an earlier one heard.
    void SetUp() override {
        EnsembleMidiTest::SetUp();
        instrModule = AddChild(ensemble, ensemble.mpTopModule, MT_Instrument);
        instr = instrModule->mpInstr;
    }
    // Fills one macro up to 100 children and then starts another, so the 101st module goes into a
    // second macro.
    TSModul* Add(int type, const char* name = nullptr) {
        // A structure holds at most 128 modules: the many-module tests fill macros.
        if (parent == nullptr || parent->mNumChildren >= 100) {
            parent = AddChild(ensemble, instrModule, MT_Macro);
        }
        TSModul* m = AddChild(ensemble, parent, type, name);
        m->AllocVoiceMemory();
        return m;
    }
    TSModul* Remote(int type, int remoteType, int number, const char* name) {
        TSModul* m = Add(type, name);
        // The remote type goes into bits 6 and 7, so type 2 sets 0x80. Bits are only added, which
        // suits a newly made module.
        m->mFlags0 = static_cast<uint8_t>(m->mFlags0 | TSModul::kF0Remote | (remoteType << 6));
        m->SetNoteNr(number);
        instr->AddMidiInAssignment(m);
        return m;
    }
    int32_t Count(TMidiInTables::Kind kind) const { return instr->GetMidiTables().Get(kind).Count(); }
    bool Listed(TMidiInTables::Kind kind, const TSModul* m) const {
        for (const TMidiTableEntry& e : instr->GetMidiTables().Get(kind).entries) {
            // The record's address identifies the module, whichever routine the entry calls.
            if (e.record == m->mpMem) {
                return true;
            }
        }
        return false;
    }

    TSModul* instrModule = nullptr;
    TSModul* parent = nullptr;
    TInstr* instr = nullptr;
};

} // namespace enstest
