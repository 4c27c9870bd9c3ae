// The MIDI input tables of an instrument follow the module tree: modules enter them when they are
// inserted and leave them before their voice memory is released, through the program's own edits
// (creation and deletion commands, undo and redo, the processing update, structure files and the
// clipboard).
#include "TInstr.h"

#include "EditTestSupport_test.h"
#include "MidiRoutines.h"
#include "ModuleTreeIO.h"
#include "TFileName.h"
#include "TModuleMem.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

using edittest::EditStructure;

namespace {

using Kind = TMidiInTables::Kind;

class MidiInputTables : public ::testing::Test {
protected:
    // The records of the instrument's table of the kind, in order.
    static std::vector<TModuleMem*> Records(const TInstr* instr, Kind kind) {
        std::vector<TModuleMem*> records;
        for (const TMidiTableEntry& entry : instr->GetMidiTables().Get(kind).entries)
            records.push_back(entry.record);
        return records;
    }
    std::vector<TModuleMem*> Records(Kind kind) const { return Records(instr, kind); }
    // The voice memories of the modules, in order.
    static std::vector<TModuleMem*> Mems(std::initializer_list<TSModul*> modules) {
        std::vector<TModuleMem*> mems;
        for (TSModul* module : modules)
            mems.push_back(module->mpMem);
        return mems;
    }
    // Every table of the instrument, kind by kind.
    std::vector<std::vector<TModuleMem*>> AllTables(const TInstr* of) const {
        std::vector<std::vector<TModuleMem*>> tables;
        for (int32_t k = 0; k < TMidiInTables::kKinds; ++k)
            tables.push_back(Records(of, static_cast<Kind>(k)));
        return tables;
    }
    // A note played and released: every entry's routine runs on its record.
    void PlayNote() {
        instr->NoteOn(60, 1.0f);
        instr->NoteOff(60, 0.0f);
    }

    EditStructure s;
    TSModul* instrument = s.Create(MT_Instrument);
    TInstr* instr = instrument->mpInstr;
};

TEST_F(MidiInputTables, CreatedModulesEnterTheirInstrumentsTablesByTheirKind) {
    TSModul* gate = s.Create(instrument, MT_Gate);
    TSModul* pitch = s.Create(instrument, 50);
    TSModul* controller = s.Create(instrument, 57);
    TSModul* fader = s.Create(instrument, MT_Fader);
    TSModul* bend = s.Create(instrument, 51);

    struct Case {
        Kind kind;
        std::vector<TModuleMem*> expected;
    };
    const Case cases[] = {
        {TMidiInTables::NoteOn, Mems({pitch, gate})}, // Note Pitch goes first
        {TMidiInTables::NoteOff, Mems({gate})},
        {TMidiInTables::PolyPressure, {}},
        {TMidiInTables::Pitchbend, Mems({bend})},
        {TMidiInTables::Controller, Mems({controller})},
        {TMidiInTables::ChannelPressure, {}},
        {TMidiInTables::ProgramChange, {}},
        {TMidiInTables::PanelElements, Mems({controller, fader})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Records(c.kind), c.expected) << "table " << c.kind;
    const std::vector<TMidiTableEntry>& noteOn = instr->GetMidiTables().Get(TMidiInTables::NoteOn).entries;
    ASSERT_EQ(noteOn.size(), 2u);
    EXPECT_EQ(noteOn[0].routine, &NotePitchRoutine);
    EXPECT_EQ(noteOn[1].routine, &GateRoutine);
    // The modules went to their own instrument, not to the one of the structure around it.
    EXPECT_EQ(AllTables(s.top->mpInstr), std::vector<std::vector<TModuleMem*>>(TMidiInTables::kKinds));

    // A fader whose remote input is switched on joins the controller table. Neither the processing
    // update nor the controller's insert step, which enters a new panel control once more after
    // its creation command, lists anybody twice.
    ASSERT_TRUE(instr->SetControlRemote(fader, true));
    instr->AddMidiInAssignment(fader);
    s.Process();
    EXPECT_EQ(Records(TMidiInTables::Controller), Mems({controller, fader}));
    EXPECT_EQ(Records(TMidiInTables::NoteOn), Mems({pitch, gate}));
    EXPECT_EQ(Records(TMidiInTables::PanelElements), Mems({controller, fader}));
}

TEST_F(MidiInputTables, ADeletedModuleLeavesBeforeItsMemoryGoesAndUndoAndRedoFollow) {
    TSModul* pitch = s.Create(instrument, 50);
    TSModul* gate = s.Create(instrument, MT_Gate);
    TSModul* fader = s.Create(instrument, MT_Fader);
    ASSERT_TRUE(instr->SetControlRemote(fader, true));
    ASSERT_EQ(Records(TMidiInTables::NoteOn), Mems({pitch, gate}));

    ModulDeleteCommand::doDelete(&s.ensemble, gate, true);
    ModulDeleteCommand::doDelete(&s.ensemble, fader, true);
    EXPECT_EQ(gate->mpMem, nullptr);
    s.Process(); // frees the memories of the deleted modules
    EXPECT_EQ(s.ensemble.CountPendingObjects(), 0u);
    EXPECT_EQ(Records(TMidiInTables::NoteOn), Mems({pitch}));
    EXPECT_EQ(Records(TMidiInTables::NoteOff), Mems({}));
    EXPECT_EQ(Records(TMidiInTables::Controller), Mems({}));
    EXPECT_EQ(Records(TMidiInTables::PanelElements), Mems({}));
    PlayNote(); // reaches no released memory (the sanitizer watches)

    // Undo: each module comes back with a new memory, listed once.
    s.undo().Undo();
    s.undo().Undo();
    ASSERT_NE(gate->mpMem, nullptr);
    s.Process();
    EXPECT_EQ(Records(TMidiInTables::NoteOn), Mems({pitch, gate}));
    EXPECT_EQ(Records(TMidiInTables::NoteOff), Mems({gate}));
    EXPECT_EQ(Records(TMidiInTables::Controller), Mems({fader}));
    EXPECT_EQ(Records(TMidiInTables::PanelElements), Mems({fader}));
    PlayNote();

    // Redo: out again.
    s.undo().Redo();
    s.undo().Redo();
    s.Process();
    EXPECT_EQ(Records(TMidiInTables::NoteOn), Mems({pitch}));
    EXPECT_EQ(Records(TMidiInTables::Controller), Mems({}));
    PlayNote();
}

TEST_F(MidiInputTables, DeletingAStructureTakesOutEveryModuleInsideAndOneUndoBringsThemBack) {
    TSModul* macro = s.Create(instrument, MT_Macro);
    TSModul* gate = s.Create(macro, MT_Gate);
    TSModul* inner = s.Create(macro, MT_Macro);
    TSModul* pitch = s.Create(inner, 50);
    TSModul* inside = s.Create(instrument, MT_Instrument);
    TSModul* ownGate = s.Create(inside, MT_Gate);
    ASSERT_EQ(Records(TMidiInTables::NoteOn), Mems({pitch, gate}));
    ASSERT_EQ(Records(inside->mpInstr, TMidiInTables::NoteOn), Mems({ownGate}));

    {
        UndoGroup group(s.undo(), "Delete");
        ModulDeleteCommand::doDelete(&s.ensemble, macro, true);
        ModulDeleteCommand::doDelete(&s.ensemble, inside, true);
    }
    s.Process();
    EXPECT_EQ(AllTables(instr), std::vector<std::vector<TModuleMem*>>(TMidiInTables::kKinds));
    PlayNote();

    s.undo().Undo();
    s.Process();
    EXPECT_EQ(Records(TMidiInTables::NoteOn), Mems({pitch, gate}));
    EXPECT_EQ(Records(TMidiInTables::NoteOff), Mems({gate}));
    EXPECT_EQ(Records(inside->mpInstr, TMidiInTables::NoteOn), Mems({ownGate}));
    PlayNote();
}

TEST_F(MidiInputTables, AModuleThatGoesInactiveLeavesAndComesBackOnce) {
    TSModul* gate = s.Create(instrument, MT_Gate);
    TSModul* out = s.Create(instrument, MT_AudioOut);
    s.Wire(gate, 0, out, 0);
    ASSERT_FALSE(gate->IsInactive()) << "the Audio Out makes the gate active";
    EXPECT_EQ(Records(TMidiInTables::NoteOn), Mems({gate}));

    // Without a consumer the gate goes inactive: its arrays are freed and it hears no note.
    s.undo().Undo();
    ASSERT_TRUE(gate->IsInactive());
    EXPECT_EQ(Records(TMidiInTables::NoteOn), Mems({}));
    EXPECT_EQ(Records(TMidiInTables::NoteOff), Mems({}));
    PlayNote();

    s.undo().Redo();
    ASSERT_FALSE(gate->IsInactive());
    EXPECT_EQ(Records(TMidiInTables::NoteOn), Mems({gate}));
    EXPECT_EQ(Records(TMidiInTables::NoteOff), Mems({gate}));

    // A new voice count (audio stopped) frees the arrays and lays them out again at the update.
    instr->SetVoiceNumbers(4, -1, -1);
    s.Process();
    ASSERT_FALSE(gate->IsInactive());
    ASSERT_EQ(gate->mpMem->mNumVoices, 4);
    EXPECT_EQ(Records(TMidiInTables::NoteOn), Mems({gate}));
    EXPECT_EQ(Records(TMidiInTables::NoteOff), Mems({gate}));
    PlayNote();
}

// A structure-file loader for the tests: the module becomes a macro holding a Gate, made and
// inserted as the module-file reader inserts what it reads; the answer is sLoads.
bool sLoads = true;
TSModul* sLoadedGate = nullptr;
bool LoadMacroWithGate(TSModul& module, IFileName&) {
    module.mType = MT_Macro;
    module.AllocatePortArrays();
    module.InitFromTypeData(module.GetModDat());
    sLoadedGate = module.CreateModule(MT_Gate);
    module.InsertIntoParent(sLoadedGate);
    return sLoads;
}

// A clipboard reader for the tests: the stream holds the type of one module.
void ReadTypeFromStream(TSModul& module, TInOut& stream, int, int, int, int, int) {
    int32_t type = 0;
    stream >> type;
    module.mType = type;
    module.AllocatePortArrays();
    module.InitFromTypeData(module.GetModDat());
    if (module.NeedsVoiceMemory()) module.AllocVoiceMemory();
}

class ScopedTreeIO {
public:
    ScopedTreeIO() {
        ModuleTreeIO io;
        io.loadFile = &LoadMacroWithGate;
        io.readTree = &ReadTypeFromStream;
        mBefore = SetModuleTreeIO(io);
    }
    ~ScopedTreeIO() { SetModuleTreeIO(mBefore); }
    ScopedTreeIO(const ScopedTreeIO&) = delete;
    ScopedTreeIO& operator=(const ScopedTreeIO&) = delete;

private:
    ModuleTreeIO mBefore;
};

TEST_F(MidiInputTables, ModulesReadFromAFileOrTheClipboardAreListedAndAFailedReadLeavesNothing) {
    ScopedTreeIO io;
    TFileName file;

    // A file that fails to load half way: what was inserted leaves again with the module.
    sLoads = false;
    EXPECT_EQ(instrument->InsertStructureFile(file, 1), nullptr);
    s.Process();
    EXPECT_EQ(AllTables(instr), std::vector<std::vector<TModuleMem*>>(TMidiInTables::kKinds));
    PlayNote();

    sLoads = true;
    TSModul* macro = instrument->InsertStructureFile(file, 1);
    ASSERT_NE(macro, nullptr);
    ASSERT_EQ(sLoadedGate->mpParent, macro);
    s.Process();
    EXPECT_EQ(Records(TMidiInTables::NoteOn), Mems({sLoadedGate}));
    EXPECT_EQ(Records(TMidiInTables::NoteOff), Mems({sLoadedGate}));

    s.ensemble.ClearClipboard();
    s.ensemble.GetClipboardStream() << int32_t{50};
    TSModul* pitch = instrument->NewModuleFromClipboard(s.ensemble.GetClipboardStream());
    ASSERT_NE(pitch, nullptr);
    EXPECT_EQ(Records(TMidiInTables::NoteOn), Mems({pitch, sLoadedGate}));

    instrument->RemoveChild(-1, pitch);
    instrument->RemoveChild(-1, macro);
    s.Process();
    EXPECT_EQ(AllTables(instr), std::vector<std::vector<TModuleMem*>>(TMidiInTables::kKinds));
    PlayNote();
}

} // namespace
