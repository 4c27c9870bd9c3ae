// The named setting commands as the properties pages build them (a changed value; a switch for the
// opposite of the present state): each does, undoes and redoes its change through the ensemble's
// history under its name, asks for the follow-ups its kind needs, and leaves the ensemble's saved
// bytes (the program's own file writer) as they were before and after the step. Then the cases
// where a command must not simply set a value: the button modes' undo, the limits of the note,
// block minimum and alignments, the ensemble-wide panel lock, the device choice as one step, and
// the panel records' display-flag accessors.
#include "InstrSettingCommands.h"
#include "ModuleSettingCommands.h"

#include "AutomationCommands.h"
#include "CtrlData.h"
#include "CtrlEntryCommands.h"
#include "CtrlViewDataCommands.h"
#include "CtrlViewData.h"
#include "EditTestSupport_test.h"
#include "EnsembleTestSupport_test.h"
#include "GrainSettings.h"
#include "InstrMidiCommands.h"
#include "ModeCommands.h"
#include "ModuleTreeIO.h"
#include "ModuleTreeStream.h"
#include "ModuleTypeId.h"
#include "SwitchCommands.h"
#include "TArrayModParams.h"
#include "TAudioFileMap.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "TableCommands.h"
#include "ViewParams.h"
#include "ViewParamsCommands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace settingcommands_test {

using Bytes = std::vector<uint8_t>;

// Counts the follow-ups of each step and carries out the processing update as the audio
// controller does (run-time marks such as the ports' changed flags are cleared there).
struct UpdatingListener : edittest::CountingListener {
    // Keeps a reference, not a copy, so the ensemble must outlive the listener. Fixture ensures
    // this by declaring its ensemble before its listener.
    explicit UpdatingListener(TEnsemble& e) : ensemble(e) {}
    // The count is kept up by hand because this override replaces the counting version, and the
    // tests compare Counts() exactly. The processing update runs from the top module first, then
    // pending objects are applied and after that released; keep this order. As the function is
    // noexcept, an exception leaving one of these calls ends the test program instead of failing
    // one test.
    void UpdateProcessing() noexcept override {
        ++processing;
        RunProcessingUpdate(*ensemble.mpTopModule, &engine.list);
        ensemble.ApplyPendingObjects();
        ensemble.ReleasePendingObjects();
    }
    // Must stay declared before engine: members are initialised in declaration order, and engine
    // is built from this reference.
    TEnsemble& ensemble;
    proctest::TestController engine{ensemble};
};

// An ensemble (with its own top structure, as the program makes it) whose instrument holds the
// module of the type a page sets up, made through the history (a macro gets a child, the growing
// types their blocks).
struct Fixture {
    // Builds the tree from the top down: the instrument goes into the top module, the tested
    // module into the instrument. The listener is set before the first creation so that the
    // creating steps already report to it. For MT_Instrument no second module is made, and module
    // and instrument point to the same object.
    explicit Fixture(int type = MT_Fader) {
        undo().SetListener(&listener);
        instrument = modtest::CreateThroughHistory(ensemble, ensemble.mpTopModule, MT_Instrument);
        instrument->Rename(TStr("Inst"));
        if (type == MT_Instrument) {
            // The instrument itself is the module under test here, so a row of this type reaches
            // its TInstr through module->mpInstr.
            module = instrument;
        } else {
            module = modtest::CreateThroughHistory(ensemble, instrument, type);
        }
        // Fetched once before ports are added; the loop below asks it for the definition that
        // belongs to the index of the port just added.
        const ModuleDefinition* definition = module->GetDefinition();
        // Structures are left out even if they report growing inputs; their ports are not filled
        // in from a definition here.
        if (module->HasGrowingInputs() && !module->IsStructure()) {
            // Tops the inputs up to three: a module that starts with one gets two more, and one
            // that already has three or more is left alone. These ports are added directly and not
            // through the history.
            while (module->mNumInPorts < 3) {
                TInPort* input = module->AddInPort();
                // A port added by AddInPort still needs its definition, which is looked up by the
                // index the port has received, so this call has to follow the adding.
                input->InitFromDefinition(definition->GetInPortDefinition(input->GetIndex()));
            }
        }
        // The child gives the event loop row a module below the macro to probe. For other types
        // macroChild stays null.
        if (type == MT_Macro) macroChild = modtest::CreateThroughHistory(ensemble, module, MT_Sine);
        // Runs one processing update by hand, so that marks left by the creation are dealt with
        // before a test saves its first bytes. Otherwise a later update could change the file
        // without the tested command having done so.
        listener.UpdateProcessing();
        // Drops the creating steps. Tests rely on an empty history at the start: after one step
        // and one undo, CanUndo() has to be false.
        undo().Clear();
    }
    // The history belongs to the ensemble, which is destroyed after the listener, because members
    // go in reverse order of declaration. The history is therefore emptied while the listener
    // still exists and then pointed back to the ensemble, so that it does not keep a pointer to a
    // destroyed listener.
    ~Fixture() {
        undo().Clear();
        undo().SetListener(&ensemble);
    }

    // Returns the ensemble's own history, the same one CreateThroughHistory and the commands work
    // on, so undo() after an Execute() takes back exactly that step.
    UndoManager& undo() { return ensemble.GetUndoManager(); }

    // The whole ensemble file as the program writes it.
    Bytes Saved() {
        // Writes into memory and copies the bytes out before the file object goes away at the end
        // of the function. The copy is what lets a test hold several states side by side.
        MemoryFile file;
        file.create(3, 0, 1 << 16);
        // EXPECT_TRUE reports a failed write but does not stop, so the function still returns
        // whatever was written up to then. A module type the writer refuses must be kept away from
        // here, which the File value of a row does.
        EXPECT_TRUE(WriteEnsembleFile(file, ensemble));
        const auto* block = static_cast<const uint8_t*>(file.getBlock());
        // The position after writing serves as the length, so nothing may move it between the
        // write and this line. The block itself can be larger than the file in it.
        return Bytes(block, block + file.getPosition());
    }

    // Declaration order matters for these three: the ensemble takes the controller's address and
    // the listener refers to the ensemble. Destruction runs the other way round, so nobody
    // outlives what it points to.
    enstest::RecordingController controller;
    TEnsemble ensemble{&controller};
    UpdatingListener listener{ensemble};
    TSModul* instrument = nullptr;
    TSModul* module = nullptr;
    TSModul* macroChild = nullptr;
};

// Where two files first differ (for the failure message), or "equal".
std::string FirstDifference(const Bytes& a, const Bytes& b) {
    // Compares the common length first and the sizes only if that part is equal. {1, 2} against
    // {1, 3} gives "byte 1: 2 vs 3", counted from zero; {1} against {1, 2} gives "sizes 1 vs 2".
    // Two empty vectors give "equal", which the rows without a file comparison depend on.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            return "byte " + std::to_string(i) + ": " + std::to_string(a[i]) + " vs " + std::to_string(b[i]);
    return a.size() == b.size() ? "equal"
                                : "sizes " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
}

// "%g" keeps six significant digits and drops trailing zeros, so 0.25f reads "0.25" and 1.5f reads
// "1.5". Two values that differ only beyond the sixth digit give the same text, so a row has to
// change its value by more than that.
std::string Str(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}
// A mask of several bits gives "1" as soon as one of them is set: flags 0x18 with bit 0x10 gives
// "1", flags 0x08 gives "0".
std::string Bit(int flags, int bit) {
    return (flags & bit) != 0 ? "1" : "0";
}
// Joins the entries in their stored order, such as "High=1;" for one entry labelled High with the
// value 1, so a change of label, value, order or count shows up in the text. An empty list gives
// an empty text. The module must be one whose control data is a ListCtrlData.
std::string ListEntries(TSModul* m) {
    std::string text;
    for (const ListCtrlData::Entry& e : dynamic_cast<ListCtrlData*>(m->mpCtrlData)->mEntries)
        text += std::string(e.label.GetText()) + "=" + Str(e.value) + ";";
    return text;
}

using Build = std::function<std::unique_ptr<BaseCommand>(Fixture&, TSModul*)>;
using Probe = std::function<std::string(Fixture&, TSModul*)>;

// What the ensemble file makes of a setting.
enum class File {
    Holds,       // written: the bytes change with the step
    Ignores,     // not written (run-time state): the bytes stay
    CannotWrite, // the writer refuses the module type so far (the grain clouds)
    // Not written, but the step marks other modules' inputs (solo: the modules around the
    // monitored one) for the next processing update, and inactive modules keep that mark in the
    // file: the bytes are not compared.
    MarksOthers
};

// One command as a page builds it. The probe reads the setting through the model.
struct Case {
    const char* name; // the name the step shows
    int type;         // the module the page shows
    // Builds the command from the state the module has at that moment. Some rows first set a start
    // state by direct calls outside the history, so the test has to call this before it probes or
    // saves.
    Build build;
    Probe probe;
    uint32_t flags;
    File file = File::Holds;
};

// For MT_Instrument rows, where the module shown on the page is the instrument's module; its
// settings live in the TInstr behind it.
TInstr* Instr(TSModul* m) {
    return m->mpInstr;
}

// The table is built on the first call and then shared. It holds no module: the lambdas receive
// the fixture and the module of the running case, so rows do not affect one another. The name also
// pins the start state: a switch row ending in "on" requires a fresh module with the setting off,
// one ending in "off" requires it on.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        // Switches of a module: the opposite of the present state.
        // Mute and solo mark the module's inputs for the next processing update, which an inactive
        // module (as here) never clears, and the file keeps that mark: a module without inputs shows
        // what the commands themselves leave in the file.
        {"Mute on", MT_Fader,
         [](Fixture&, TSModul* m) { return std::make_unique<SetMuteCmd>(m, !m->IsMuted()); },
         [](Fixture&, TSModul* m) { return std::to_string(m->IsMuted()); }, 3},
        {"Solo on", MT_Fader,
         [](Fixture&, TSModul* m) { return std::make_unique<SetSoloCmd>(m, !m->IsMonitored()); },
         [](Fixture&, TSModul* m) { return std::to_string(m->IsMonitored()); }, 3, File::MarksOthers},
        {"Mono on", MT_Sine,
         [](Fixture&, TSModul* m) { return std::make_unique<SetMonoCmd>(m, !m->IsForcedMono()); },
         [](Fixture&, TSModul* m) { return std::to_string(m->IsForcedMono()); }, 3},
        {"Remote on", MT_Fader,
         [](Fixture&, TSModul* m) {
             // The state passed is the negation of the present one. That matters for undo, which
             // applies the opposite of the command's state: with the setting off, Do applies true
             // and Undo false, which is where it began. Had the setting been on already, Undo
             // would still end at off.
             return std::make_unique<SetRemoteCmd>(m,
                                                   !GetModuleRemoteSetting(*m, RemoteSetting::MidiInActive));
         },
         [](Fixture&, TSModul* m) {
             return std::to_string(GetModuleRemoteSetting(*m, RemoteSetting::MidiInActive));
         },
         1},
        {"Incremental on", MT_Fader,
         [](Fixture&, TSModul* m) {
             // Reads the same RemoteSetting that the probe reads. If the two named different
             // settings, the row would test the change of one by looking at the other.
             return std::make_unique<SetIncrementalCmd>(
                 m, !GetModuleRemoteSetting(*m, RemoteSetting::Incremental));
         },
         [](Fixture&, TSModul* m) {
             return std::to_string(GetModuleRemoteSetting(*m, RemoteSetting::Incremental));
         },
         1},
        {"Remote to Midi on", MT_Fader,
         [](Fixture&, TSModul* m) {
             return std::make_unique<SetRemoteToMidiCmd>(
                 m, !GetModuleRemoteSetting(*m, RemoteSetting::RemoteToMidi));
         },
         [](Fixture&, TSModul* m) {
             return std::to_string(GetModuleRemoteSetting(*m, RemoteSetting::RemoteToMidi));
         },
         1},
        {"Panel to Midi on", MT_Fader,
         [](Fixture&, TSModul* m) {
             return std::make_unique<SetPanelToMidiCmd>(
                 m, !GetModuleRemoteSetting(*m, RemoteSetting::PanelToMidi));
         },
         [](Fixture&, TSModul* m) {
             return std::to_string(GetModuleRemoteSetting(*m, RemoteSetting::PanelToMidi));
         },
         1},
        {"SoftTakeover on", MT_Fader,
         [](Fixture&, TSModul* m) { return std::make_unique<SetSoftTakeoverCmd>(m, !m->GetSoftTakeover()); },
         [](Fixture&, TSModul* m) { return std::to_string(m->GetSoftTakeover()); }, 1},
        {"Snap Isolate on", MT_Fader,
         [](Fixture&, TSModul* m) { return std::make_unique<SetSnapIsolateCmd>(m, !m->GetSnapIsolate()); },
         [](Fixture&, TSModul* m) { return std::to_string(m->GetSnapIsolate()); }, 1},
        {"Random Isolate on", MT_Fader,
         [](Fixture&, TSModul* m) { return std::make_unique<SetRandIsolateCmd>(m, !m->GetRandIsolate()); },
         [](Fixture&, TSModul* m) { return std::to_string(m->GetRandIsolate()); }, 1},
        {"Disable Automation on", MT_Fader,
         [](Fixture&, TSModul* m) {
             return std::make_unique<setAutomationDisabledCmd>(m, !m->GetAutomationDisabled());
         },
         [](Fixture&, TSModul* m) { return std::to_string(m->GetAutomationDisabled()); }, 1},
        {"Oscillator Mode on", MT_Sampler,
         [](Fixture&, TSModul* m) {
             // The flag test comes before the negation: with the bit clear, the masked value is 0,
             // the comparison gives true and the step is named "on".
             return std::make_unique<SetOscillatorModeCmd>(m, (m->mFlags1 & TSModul::kF1OscillatorMode) == 0);
         },
         [](Fixture&, TSModul* m) { return Bit(m->mFlags1, TSModul::kF1OscillatorMode); }, 1},
        {"Store Sample(s) With Ensemble on", MT_Sampler,
         [](Fixture&, TSModul* m) {
             return std::make_unique<SamplerSetStoreAudioCmd>(m,
                                                              (m->mFlags1 & TSModul::kF1StoreSamples) == 0);
         },
         [](Fixture&, TSModul* m) { return Bit(m->mFlags1, TSModul::kF1StoreSamples); }, 1},
        {"Set Stereo As Mono  on", MT_Sampler,
         [](Fixture&, TSModul* m) {
             // The expected name has two blanks before "on" because the caption ends with one
             // itself. Names are compared exactly, so tidying the blank away on one side fails the
             // row.
             return std::make_unique<SetStereoAsMonoCmd>(m, m->mpSampleMap->GetStereoAsMono() == 0);
         },
         [](Fixture&, TSModul* m) { return std::to_string(m->mpSampleMap->GetStereoAsMono()); }, 1},
        {"Filter Distorted off", MT_LadderFilter,
         [](Fixture&, TSModul* m) {
             // The row expects "off", so a newly made ladder filter must have this flag set; Do
             // then clears it and the probe goes from "1" to "0".
             return std::make_unique<SetFilterDistortedCmd>(m, (m->mFlags1 & TSModul::kF1Variant) == 0);
         },
         [](Fixture&, TSModul* m) { return Bit(m->mFlags1, TSModul::kF1Variant); }, 1},
        {"Automatic Voice Reduction on", MT_Instrument,
         [](Fixture&, TSModul* m) {
             // This flag is read from mFlags2, not from mFlags1 as in the rows above; build and
             // probe have to use the same word.
             return std::make_unique<SetAutoVoiceReductionCmd>(
                 m, (m->mFlags2 & TSModul::kF2AutoVoiceReduction) == 0);
         },
         [](Fixture&, TSModul* m) { return Bit(m->mFlags2, TSModul::kF2AutoVoiceReduction); }, 1},
        {"Limited Speed on", MT_Iteration,
         [](Fixture&, TSModul* m) { return std::make_unique<SetLimSpeed>(m, !m->GetLimitedSpeed()); },
         [](Fixture&, TSModul* m) { return std::to_string(m->GetLimitedSpeed()); }, 3},
        {"Event Thru on", MT_SnapValue,
         [](Fixture&, TSModul* m) {
             // mSnapValueLegacy is a number and not a bool, so it is compared with 0 to get the
             // state. The row's flags are 3, so one processing update is expected as well.
             return std::make_unique<SetEventThruCmd>(m, m->mpSrcVar->mSnapValueLegacy == 0);
         },
         [](Fixture&, TSModul* m) { return std::to_string(m->mpSrcVar->mSnapValueLegacy); }, 3},
        // The pages' "Enable" switch turned on (a new macro's loops are off): the loops-off flag cleared
        // in the macro and below it, the step named " on".
        {"Enable Event Loops on", MT_Macro,
         [](Fixture&, TSModul* m) {
             // Zero means the loops are off, so the comparison yields true for a new macro and the
             // step gets the name ending in "on".
             return std::make_unique<SetEnableEventLoopsCmd>(m, m->mEventLoops == 0);
         },
         [](Fixture& f, TSModul* m) {
             // Puts the macro's digit and its child's digit side by side, so two modules in the
             // zero state read "00". After undo the whole text must match again, and a child left
             // behind would fail the row. Needs the fixture's macro child and so the type
             // MT_Macro.
             return std::to_string(m->mEventLoops) + std::to_string(f.macroChild->mEventLoops);
         },
         3, File::Ignores},
        {"Gate Mode on", MT_Button,
         [](Fixture&, TSModul* m) { return std::make_unique<SetButtonGateModeCmd>(m, true); },
         [](Fixture&, TSModul* m) { return std::to_string(m->GetButtonMode()); }, 1},
        {"Trigger Mode on", MT_Button,
         [](Fixture&, TSModul* m) {
             // Trigger mode is stored as 1, so the button is first put into mode 3 to make the
             // change visible. This is a direct call, outside the history, and it happens before
             // the test reads its value before the step.
             m->SetButtonMode(3);
             return std::make_unique<SetButtonTriggerModeCmd>(m, true);
         },
         [](Fixture&, TSModul* m) { return std::to_string(m->GetButtonMode()); }, 1},
        {"Toggle Mode on", MT_Button,
         [](Fixture&, TSModul* m) {
             // Toggle mode is stored as 3; starting from 1 makes sure that the step changes
             // something, whatever mode a new button has.
             m->SetButtonMode(1);
             return std::make_unique<SetButtonToggleModeCmd>(m, true);
         },
         [](Fixture&, TSModul* m) { return std::to_string(m->GetButtonMode()); }, 1},

        // Values of a module: the value read now and a new one.
        {"Always Active", MT_Sine,
         [](Fixture&, TSModul* m) {
             // Turns 0 into 1 and anything else into 0, so the new value differs from the old one
             // whatever a new module starts with. The old value is passed too, since undo of a
             // value command writes it back.
             return std::make_unique<SetAlwaysActiveCmd>(m, m->mAlwaysActive, m->mAlwaysActive == 0 ? 1 : 0);
         },
         [](Fixture&, TSModul* m) { return std::to_string(m->mAlwaysActive); }, 1},
        {"Remote Type", MT_Fader,
         [](Fixture&, TSModul* m) {
             // The type is a bit field that starts at bit 6: a field holding 0x80 gives 0x80 >> 6
             // = 2. The command works with the shifted number, so build and probe both shift. The
             // new value is 1 if the old one is 2, otherwise 2, and is therefore different in
             // either case.
             const int old = (m->mFlags0 & TSModul::kF0RemoteTypeMask) >> 6;
             return std::make_unique<SetRemoteTypeCmd>(m, old, old == 2 ? 1 : 2);
         },
         [](Fixture&, TSModul* m) { return std::to_string((m->mFlags0 & TSModul::kF0RemoteTypeMask) >> 6); },
         1},
        {"Set Quality", MT_Sampler,
         [](Fixture&, TSModul* m) {
             return std::make_unique<SetInterpolTypeCmd>(m, m->GetMode(), m->GetMode() == 2 ? 1 : 2);
         },
         [](Fixture&, TSModul* m) { return std::to_string(m->GetMode()); }, 1},
        {"Set Quality", MT_LadderFilter,
         [](Fixture&, TSModul* m) {
             // Another command class with the same step name as the sampler row above. The failure
             // trace shows just the name, so look at the module type to tell the two rows apart.
             return std::make_unique<SetQualityTypeCmd>(m, m->GetMode(), m->GetMode() == 2 ? 1 : 2);
         },
         [](Fixture&, TSModul* m) { return std::to_string(m->GetMode()); }, 1},
        {"Crossfade Curve Type", MT_Crossfade,
         [](Fixture&, TSModul* m) {
             // No old value is handed over here, yet undo has to bring back the mode that was
             // probed before, so the command has to find the old mode by itself.
             return std::make_unique<SetXFadeCurveCmd>(m, m->GetMode() == 0 ? 1 : 0);
         },
         [](Fixture&, TSModul* m) { return std::to_string(m->GetMode()); }, 1},
        {"Growing Block Minimum", MT_Adder,
         [](Fixture&, TSModul* m) {
             // Goes one up and not down, which keeps the row clear of the lower limit of 1 that
             // has its own test below.
             return std::make_unique<SetGrowMinCmd>(m, m->mNumPortGroups, m->mNumPortGroups + 1);
         },
         [](Fixture&, TSModul* m) { return std::to_string(m->mNumPortGroups); }, 1},
        {"Iterations Per Second", MT_Iteration,
         [](Fixture&, TSModul* m) {
             return std::make_unique<SetPerSecond>(m, m->GetPerSecond(), m->GetPerSecond() + 250);
         },
         [](Fixture&, TSModul* m) { return std::to_string(m->GetPerSecond()); }, 1},
        {"Set PJ Static", MT_GrainCloud,
         [](Fixture&, TSModul* m) {
             // The setting is kept in the module's mpVoiceAux. With no bytes to compare for this
             // type, the probe is the only check on undo and redo.
             const int old = m->mpVoiceAux->pjStatic;
             return std::make_unique<SetPJStaticCmd>(m, old, old == 0 ? 1 : 0);
         },
         [](Fixture&, TSModul* m) { return std::to_string(m->mpVoiceAux->pjStatic); }, 1, File::CannotWrite},
        {"Set Grain Correction", MT_GrainCloud,
         [](Fixture&, TSModul* m) {
             const int old = m->mpVoiceAux->correction;
             return std::make_unique<SetGrainCorrectionCmd>(m, old, old == 0 ? 1 : 0);
         },
         [](Fixture&, TSModul* m) { return std::to_string(m->mpVoiceAux->correction); }, 1,
         File::CannotWrite},
        {"Note", MT_Fader,
         [](Fixture&, TSModul* m) {
             // The command takes floats while the stored note is an integer: 60.7f is stored as
             // 60. A new fader must therefore not have the note 60 already, or the row would see
             // no change.
             return std::make_unique<SetNoteNrCmd>(m, static_cast<float>(m->GetNoteNr()), 60.7f);
         },
         [](Fixture&, TSModul* m) { return std::to_string(m->GetNoteNr()); }, 1},
        {"Output Value", MT_ClockOut,
         [](Fixture&, TSModul* m) { return std::make_unique<SetClockOutputCmd>(m, m->GetRangeMin(), 0.25f); },
         [](Fixture&, TSModul* m) { return Str(m->GetRangeMin()); }, 1},
        {"SyncRate", MT_SyncClock,
         [](Fixture&, TSModul* m) {
             // Doubling changes the value only if it is not zero, so the row relies on a new sync
             // clock having a non-zero first parameter.
             return std::make_unique<SetMidiSyncCmd>(m, m->mSyncClockParam1, m->mSyncClockParam1 * 2);
         },
         [](Fixture&, TSModul* m) { return std::to_string(m->mSyncClockParam1); }, 1},
        {"Sync Duration", MT_SyncClock,
         [](Fixture&, TSModul* m) {
             // Adding 3 gives a different value from any start, zero included, unlike the doubling
             // in the row above.
             return std::make_unique<SetSyncDurationCmd>(m, m->mSyncClockParam2, m->mSyncClockParam2 + 3);
         },
         [](Fixture&, TSModul* m) { return std::to_string(m->mSyncClockParam2); }, 1},
        {"Label", MT_Fader,
         [](Fixture&, TSModul* m) { return std::make_unique<SetLabelCmd>(m, m->mName, TStr("Cutoff")); },
         [](Fixture&, TSModul* m) { return std::string(m->mName.GetText()); }, 1},
        {"Set Info", MT_Fader,
         [](Fixture&, TSModul* m) {
             // The old text is taken from the module at build time, so undo writes back whatever
             // info a new fader carries.
             return std::make_unique<SetInfoCmd>(m, m->mInfo, TStr("turns the cutoff"));
         },
         [](Fixture&, TSModul* m) { return std::string(m->mInfo.GetText()); }, 1},
        // The entries of the panel controls that keep a list.
        {"Add List entry", MT_List,
         [](Fixture&, TSModul* m) { return std::make_unique<ListCommand>(m, ListCommand::kAdd, 0); },
         [](Fixture&, TSModul* m) { return ListEntries(m); }, 1},
        {"Change List entry label", MT_List,
         [](Fixture&, TSModul* m) {
             // Makes two entries directly, so that index 1, the second one, exists before its
             // label is changed. The call is outside the history: undo takes back the label and
             // leaves both entries in place.
             dynamic_cast<ListCtrlData*>(m->mpCtrlData)->SetCount(2);
             return std::make_unique<ListCommand>(m, 1, TStr("High"));
         },
         [](Fixture&, TSModul* m) { return ListEntries(m); }, 1},
        {"Add Multi Text string", MT_MultiText,
         [](Fixture&, TSModul* m) {
             return std::make_unique<MultiTextCommand>(m, MultiTextCommand::kAdd, 0, nullptr);
         },
         [](Fixture&, TSModul* m) {
             // Looks at the number of texts and not at what they say; a change in the content
             // would show up in the saved bytes alone.
             return std::to_string(dynamic_cast<TextCtrlData*>(m->mpCtrlData)->mTexts.size());
         },
         1},
        {"One Toggle Button", MT_List,
         [](Fixture&, TSModul* m) {
             // The state is the opposite of bit 0x10 in the flags of the control's data record 1,
             // the record the probe reads too. The expected name has no "on" or "off", unlike the
             // switches named by SwitchCommandName.
             return std::make_unique<ListOneToggleCmd>(m, 2147483647,
                                                       (m->mpCtrlData->GetData(1)->GetFlags() & 0x10) == 0);
         },
         [](Fixture&, TSModul* m) { return Bit(m->mpCtrlData->GetData(1)->GetFlags(), 0x10); }, 1},

        // The instrument and the ensemble.
        {"Lock Panel off", MT_Instrument,
         [](Fixture&, TSModul* m) {
             // A new instrument has to be locked for the step to be named "off". The probe sees
             // the change because the ensemble's own lock is not set in a new fixture; with that
             // lock set, the instrument would go on reporting itself as locked.
             return std::make_unique<SetPanelLockedCmd>(Instr(m), !Instr(m)->IsPanelLocked());
         },
         [](Fixture&, TSModul* m) { return std::to_string(Instr(m)->IsPanelLocked()); }, 1, File::Ignores},
        {"Only If Changed on", MT_Instrument,
         [](Fixture&, TSModul* m) {
             return std::make_unique<SetSnapChangedCmd>(Instr(m), Instr(m)->mSnapOnlyIfChanged == 0);
         },
         [](Fixture&, TSModul* m) { return std::to_string(Instr(m)->mSnapOnlyIfChanged); }, 1},
        {"Recall By Parent  on", MT_Instrument,
         [](Fixture&, TSModul* m) {
             // This caption ends with a blank as well, hence the two blanks before "on" in the
             // expected name.
             return std::make_unique<SetSnapRecallByParentCmd>(Instr(m), Instr(m)->mRecallByParent == 0);
         },
         [](Fixture&, TSModul* m) { return std::to_string(Instr(m)->mRecallByParent); }, 1},
        {"Hide Name In Automation off", MT_Instrument,
         [](Fixture&, TSModul* m) {
             // Expects "off", so a new instrument hides its name and the step clears that.
             return std::make_unique<HideInstrNameInAutomation>(Instr(m),
                                                                Instr(m)->mHideNameInAutomation == 0);
         },
         [](Fixture&, TSModul* m) { return std::to_string(Instr(m)->mHideNameInAutomation); }, 1},
        {"Store By Parent", MT_Instrument,
         [](Fixture&, TSModul* m) {
             // Stored as a number and changed through a value command with old and new, so the
             // step name carries no "on" or "off" although the row switches between 0 and 1.
             const int old = Instr(m)->mStoreByParent;
             return std::make_unique<SetStoreByParentCmd>(Instr(m), old, old == 0 ? 1 : 0);
         },
         [](Fixture&, TSModul* m) { return std::to_string(Instr(m)->mStoreByParent); }, 1},
        {"Recall By Midi", MT_Instrument,
         [](Fixture&, TSModul* m) {
             const int old = Instr(m)->mRecallByMidi;
             return std::make_unique<SetRecallByMidiCmd>(Instr(m), old, old == 0 ? 1 : 0);
         },
         [](Fixture&, TSModul* m) { return std::to_string(Instr(m)->mRecallByMidi); }, 1},
        {"Voice Assign Mode", MT_Instrument,
         [](Fixture&, TSModul* m) {
             // The new mode is fixed instead of derived from the old one; a new instrument must
             // therefore start with a mode other than kAssignNearest.
             return std::make_unique<SetVoiceAssignCmd>(Instr(m), Instr(m)->mVoiceAssignMode,
                                                        TInstr::kAssignNearest);
         },
         [](Fixture&, TSModul* m) { return std::to_string(Instr(m)->mVoiceAssignMode); }, 1},
        {"Midi In Active", MT_Instrument,
         [](Fixture&, TSModul* m) {
             const int old = Instr(m)->mMidiInActive;
             return std::make_unique<SetMidiInActiveCmd>(Instr(m), old, old == 0 ? 1 : 0);
         },
         [](Fixture&, TSModul* m) { return std::to_string(Instr(m)->mMidiInActive); }, 1},
        {"MIDI In Device", MT_Instrument,
         [](Fixture&, TSModul* m) {
             // A fixed port number, which must differ from the port of a new instrument. This
             // command changes the port alone; the choice that also sets the all-ports switch is
             // tested separately below.
             return std::make_unique<SetMidiInPortCmd>(Instr(m), Instr(m)->mMidiInPort, 2);
         },
         [](Fixture&, TSModul* m) { return std::to_string(Instr(m)->mMidiInPort); }, 1},
        {"All MidiIn Devices", MT_Instrument,
         [](Fixture&, TSModul* m) {
             const int old = Instr(m)->mAllMidiInputs;
             return std::make_unique<SetAllMidiInPortsCmd>(Instr(m), old, old == 0 ? 1 : 0);
         },
         [](Fixture&, TSModul* m) { return std::to_string(Instr(m)->mAllMidiInputs); }, 1},
        {"Midi Out Active", MT_Instrument,
         [](Fixture&, TSModul* m) {
             const int old = Instr(m)->mMidiOutActive;
             return std::make_unique<SetMidiOutActiveCmd>(Instr(m), old, old == 0 ? 1 : 0);
         },
         [](Fixture&, TSModul* m) { return std::to_string(Instr(m)->mMidiOutActive); }, 1},
        {"MIDI Out Device", MT_Instrument,
         [](Fixture&, TSModul* m) {
             return std::make_unique<SetMidiOutPortCmd>(Instr(m), Instr(m)->mMidiOutPort, 3);
         },
         [](Fixture&, TSModul* m) { return std::to_string(Instr(m)->mMidiOutPort); }, 1},
        {"All MidiOut Devices", MT_Instrument,
         [](Fixture&, TSModul* m) {
             const int old = Instr(m)->mAllMidiOutputs;
             return std::make_unique<SetAllMidiOutPortsCmd>(Instr(m), old, old == 0 ? 1 : 0);
         },
         [](Fixture&, TSModul* m) { return std::to_string(Instr(m)->mAllMidiOutputs); }, 1},
        {"Morph Control", MT_Instrument,
         [](Fixture&, TSModul* m) {
             return std::make_unique<SetMorphCtrlCmd>(Instr(m), Instr(m)->GetMorphController(), 1);
         },
         [](Fixture&, TSModul* m) { return std::to_string(Instr(m)->GetMorphController()); }, 1},
        {"Hold Control", MT_Instrument,
         [](Fixture&, TSModul* m) {
             // The value is -65, so this row takes a negative number through the setter, the file
             // and the redo.
             return std::make_unique<SetHoldCtrlCmd>(Instr(m), Instr(m)->GetHoldController(), -(64 + 1));
         },
         [](Fixture&, TSModul* m) { return std::to_string(Instr(m)->GetHoldController()); }, 1},
        {"Sustain Control", MT_Instrument,
         [](Fixture&, TSModul* m) {
             return std::make_unique<SetSustainCtrlCmd>(Instr(m), Instr(m)->GetSustainController(), 67);
         },
         [](Fixture&, TSModul* m) { return std::to_string(Instr(m)->GetSustainController()); }, 1},
        {"Max Automation Parameter Id", MT_Instrument,
         [](Fixture&, TSModul* m) {
             // Counts up from the present maximum, so the row does not depend on what a new
             // instrument starts with.
             const int old = Instr(m)->GetMaxAutomationParameters();
             return std::make_unique<SetMaxNumAutomationParametersCmd>(Instr(m), old, old + 20);
         },
         [](Fixture&, TSModul* m) { return std::to_string(Instr(m)->GetMaxAutomationParameters()); }, 1},
        {"Set BPM by Snapshot", MT_Instrument,
         [](Fixture& f, TSModul*) {
             // The target is the ensemble and not the module, which is why these two lambdas use
             // the fixture and ignore their second argument. The instrument type merely satisfies
             // the fixture. The change still appears in the saved bytes, because the whole
             // ensemble is written.
             const int old = f.ensemble.GetBpmBySnapshot();
             return std::make_unique<SetSetBPMBySnapshot>(&f.ensemble, old, old == 0 ? 1 : 0);
         },
         [](Fixture& f, TSModul*) { return std::to_string(f.ensemble.GetBpmBySnapshot()); }, 1},

        // Tables, grids, XY and display.
        {"Table Interpolation", MT_EventTable,
         [](Fixture&, TSModul* m) {
             // Only the new value is passed, as in the other table rows that follow; the command
             // has to get the old one itself for undo. The value alternates between 3 and 1, so it
             // differs from the present one in either case.
             return std::make_unique<SetArrayInterpolTypeCmd>(m,
                                                              m->mpArrayParams->mInterpolation == 3 ? 1 : 3);
         },
         [](Fixture&, TSModul* m) { return std::to_string(m->mpArrayParams->mInterpolation); }, 1},
        {"Table ClipWrap", MT_EventTable,
         [](Fixture&, TSModul* m) {
             return std::make_unique<SetClipWrapCmd>(m, m->mpArrayParams->mClip == 0 ? 1 : 0);
         },
         [](Fixture&, TSModul* m) { return std::to_string(m->mpArrayParams->mClip); }, 1},
        {"Backup Data", MT_EventTable,
         [](Fixture&, TSModul* m) {
             return std::make_unique<SetBackupDataCmd>(m, m->mpArrayParams->mBackupData == 0 ? 1 : 0);
         },
         [](Fixture&, TSModul* m) { return std::to_string(m->mpArrayParams->mBackupData); }, 1},
        {"Table X Align", MT_EventTable,
         [](Fixture&, TSModul* m) { return std::make_unique<XAlignCmd>(m, 0.25f); },
         [](Fixture&, TSModul* m) { return Str(m->mpArrayViewParams->GetXZoom().GetAlign()); }, 1},
        {"Table > Align", MT_EventTable,
         [](Fixture&, TSModul* m) { return std::make_unique<YAlignCmd>(m, 1.5f); },
         [](Fixture&, TSModul* m) { return Str(m->mpArrayViewParams->GetRowZoom().GetAlign()); }, 1},
        {"Table X Zoom Auto Fit off", MT_EventTable,
         [](Fixture&, TSModul* m) {
             // The table view keeps separate zooms for X, rows and values. This row and the next
             // two each probe the one their command changes, and all three expect auto fit to be
             // on in a new table.
             return std::make_unique<XAutoFitCmd>(m, m->mpArrayViewParams->GetXZoom().IsAutoFit() == 0);
         },
         [](Fixture&, TSModul* m) { return std::to_string(m->mpArrayViewParams->GetXZoom().IsAutoFit()); },
         1},
        {"Table Y Zoom Auto Fit off", MT_EventTable,
         [](Fixture&, TSModul* m) {
             // The command and its step name say Y, while the view parameters call the same axis
             // the row zoom.
             return std::make_unique<YAutoFitCmd>(m, m->mpArrayViewParams->GetRowZoom().IsAutoFit() == 0);
         },
         [](Fixture&, TSModul* m) { return std::to_string(m->mpArrayViewParams->GetRowZoom().IsAutoFit()); },
         1},
        {"Table Value Zoom Auto Fit off", MT_EventTable,
         [](Fixture&, TSModul* m) {
             return std::make_unique<ValueAutoFitCmd>(m,
                                                      m->mpArrayViewParams->GetValueZoom().IsAutoFit() == 0);
         },
         [](Fixture&, TSModul* m) {
             return std::to_string(m->mpArrayViewParams->GetValueZoom().IsAutoFit());
         },
         1},
        {"Table Horizontal Scrollbar off", MT_EventTable,
         [](Fixture&, TSModul* m) {
             // Expects the scroll bar to be visible in a new table, since the step has to be named
             // "off".
             return std::make_unique<HScrollVisibleCmd>(m, m->mpArrayViewParams->GetHScrollVisible() == 0);
         },
         [](Fixture&, TSModul* m) { return std::to_string(m->mpArrayViewParams->GetHScrollVisible()); }, 1},
        {"Table Vertical Scrollbar off", MT_EventTable,
         [](Fixture&, TSModul* m) {
             return std::make_unique<VScrollVisibleCmd>(m, m->mpArrayViewParams->GetVScrollVisible() == 0);
         },
         [](Fixture&, TSModul* m) { return std::to_string(m->mpArrayViewParams->GetVScrollVisible()); }, 1},
        {"Table Graph Mode", MT_EventTable,
         [](Fixture&, TSModul* m) { return std::make_unique<ArrayGraphCmd>(m, 5); },
         [](Fixture&, TSModul* m) { return std::to_string(m->mpArrayViewParams->GetDisplayStyle()); }, 1},
        {"X Grid On/Off", MT_EventTable,
         [](Fixture&, TSModul* m) {
             // The new state goes in as 0 or 1, and the step has the same fixed name in both
             // directions, so the name does not tell which way it went.
             return std::make_unique<EnableGridCmd>(
                 m, DisplayGrid::X, m->mpArrayViewParams->GetXGrid().IsEnabled() == 0 ? 1 : 0);
         },
         [](Fixture&, TSModul* m) { return std::to_string(m->mpArrayViewParams->GetXGrid().IsEnabled()); },
         1},
        {"Grid Step", MT_EventTable,
         [](Fixture&, TSModul* m) {
             // 0.125 has an exact binary form and few digits, so the text made by the probe shows
             // it without rounding.
             return std::make_unique<SetGridBasisCmd>(m, DisplayGrid::Value, 0.125f);
         },
         [](Fixture&, TSModul* m) { return Str(m->mpArrayViewParams->GetValueAxisGrid().GetStep()); }, 1},
        {"Grid Size", MT_EventTable,
         [](Fixture&, TSModul* m) { return std::make_unique<SetGridCmd>(m, DisplayGrid::Y, 7, 2); },
         [](Fixture&, TSModul* m) { return std::to_string(m->mpArrayViewParams->GetRowGrid().GetLevel(2)); },
         1},
        {"Set XY Object Type", MT_XY,
         [](Fixture&, TSModul* m) { return std::make_unique<SetXYObjectTypeCmd>(m, 11); },
         [](Fixture&, TSModul* m) { return std::to_string(m->mpXYViewParams->GetObjectType()); }, 1},
        {"Set XY Cursor Type", MT_XY,
         [](Fixture&, TSModul* m) { return std::make_unique<SetXYCursorTypeCmd>(m, 4); },
         [](Fixture&, TSModul* m) {
             // Joins the cursor type and the X arm with a blank, so undo and redo have to give
             // back both; a command that restored the type and left a changed arm would fail here.
             return std::to_string(m->mpXYViewParams->GetCursorType()) + " " +
                    std::to_string(m->mpXYViewParams->GetCursorArmX());
         },
         1},
        {"Set XY Fade Time", MT_XY,
         [](Fixture&, TSModul* m) { return std::make_unique<SetXYFadeTimeCmd>(m, 40); },
         [](Fixture&, TSModul* m) { return std::to_string(m->mpXYViewParams->GetFade()); }, 1},
        {"Set XY Label", MT_XY,
         [](Fixture&, TSModul* m) { return std::make_unique<XYLabelCmd>(m, TStr("Cutoff"), false); },
         [](Fixture&, TSModul* m) {
             // The bar keeps the two labels apart: "Cutoff|" and "|Cutoff" are different texts, so
             // a label that ended up on the other axis after a redo would be noticed.
             return std::string(m->mpXYViewParams->GetXLabel().GetText()) + "|" +
                    m->mpXYViewParams->GetYLabel().GetText();
         },
         1},
    };
    return cases;
}

} // namespace settingcommands_test

using namespace settingcommands_test;

// Adds nothing to the platform suite. The tests that need an ensemble make a Fixture in their own
// body and take it down there.
class SettingCommands : public enstest::PlatformSuite {};

// Runs each row through do, undo and redo on a new ensemble. The probe compares the one setting,
// the saved bytes compare the rest of the ensemble, so a command that also disturbs something
// else, or restores its setting incompletely, fails on the bytes even if the probe is satisfied.
TEST_F(SettingCommands, EachStepChangesItsSettingAndUndoAndRedoGiveBackTheSavedBytes) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Fixture f(c.type);
        TSModul* module = f.module;
        // Comes before the first probe and the first save, since building may put the module into
        // a start state. With the order reversed, the value before would be one that undo cannot
        // bring back.
        std::unique_ptr<BaseCommand> command = c.build(f, module);
        const std::string valueBefore = c.probe(f, module);
        // False for the two kinds whose bytes must not be compared. Their byte vectors stay empty,
        // and the writer is not called for them at all.
        const bool writes = c.file != File::CannotWrite && c.file != File::MarksOthers;
        const Bytes before = writes ? f.Saved() : Bytes{};
        // Name and flags are read while the test still holds the command; Execute takes it over
        // and leaves this pointer null.
        EXPECT_EQ(command->GetName(), c.name);
        EXPECT_EQ(command->GetUpdateFlags(), c.flags);

        // Clears the counts that the fixture's creating steps and its own processing update left
        // behind, so that the comparison below sees this one step.
        f.listener.Reset();
        f.undo().Execute(std::move(command));
        EXPECT_EQ(f.undo().GetUndoName(), c.name);
        // Flags of 3 must lead to one processing update in addition to the first follow-up, flags
        // of 1 to the first one alone. The counts are exact, so a follow-up that runs twice fails
        // too.
        EXPECT_EQ(f.listener.Counts(), c.flags == 3 ? "1/1/0/0" : "1/0/0/0");
        const std::string valueAfter = c.probe(f, module);
        // Guards the row itself: if the new value equalled the one a new module has, undo and redo
        // would pass without testing anything.
        EXPECT_NE(valueAfter, valueBefore);
        const Bytes after = writes ? f.Saved() : Bytes{};
        // Rows that are stored must change the bytes, rows with File::Ignores must leave them as
        // they are. For the two kinds without bytes, both vectors are empty, so the other branch
        // compares nothing with nothing and passes.
        if (c.file == File::Holds) {
            EXPECT_NE(after, before) << "the file does not hold the change";
        } else {
            EXPECT_EQ(FirstDifference(after, before), "equal");
        }

        // Checks against the state before the command, both in the probe and in the file. The
        // fixture's update listener also runs during the undo, so marks the step has set can be
        // cleared before saving.
        f.undo().Undo();
        EXPECT_EQ(c.probe(f, module), valueBefore);
        if (writes) {
            EXPECT_EQ(FirstDifference(f.Saved(), before), "equal") << "after undo";
        }
        // Redo has to reach the same value and bytes as the first Do. This catches a command that
        // reads its target again on redo or changes its stored values during undo.
        f.undo().Redo();
        EXPECT_EQ(c.probe(f, module), valueAfter);
        if (writes) {
            EXPECT_EQ(FirstDifference(f.Saved(), after), "equal") << "after redo";
        }
    }
}

// A switch command does not record the state before: undo writes the opposite of its state, so
// undoing "Mute on" on a muted module unmutes it. The button modes are the exception: their undo
// puts back the mode the button had, not the command's own mode once more.
TEST_F(SettingCommands, SwitchesUndoToTheOppositeButtonModesToTheModeBefore) {
    // The module is muted directly before "Mute on" is executed, so Do changes nothing. Undo then
    // applies the opposite of true, and the module ends unmuted although it was muted at the
    // start.
    Fixture sine(MT_Sine);
    sine.module->SetMute(true);
    sine.undo().Execute(std::make_unique<SetMuteCmd>(sine.module, true));
    sine.undo().Undo();
    EXPECT_FALSE(sine.module->IsMuted());

    Fixture f(MT_Button);

    // Mode before, command, mode afterwards: gate is 2, trigger 1 and toggle 3. The trigger row
    // passes false and still expects mode 1, so the state does not decide which mode is set. In
    // each row the two modes differ, which makes both undo and redo visible.
    const struct {
        int before;
        std::function<std::unique_ptr<BaseCommand>(TSModul*)> make;
        int mode;
    } modes[] = {
        {3, [](TSModul* m) { return std::make_unique<SetButtonGateModeCmd>(m, true); }, 2},
        {2, [](TSModul* m) { return std::make_unique<SetButtonTriggerModeCmd>(m, false); }, 1},
        {1, [](TSModul* m) { return std::make_unique<SetButtonToggleModeCmd>(m, true); }, 3},
    };
    for (const auto& c : modes) {
        // Set directly, so this start mode is not a step. It also overrides the mode left by the
        // redo of the row before; that older command stays in the history, but Undo reaches just
        // the newest one.
        f.module->SetButtonMode(c.before);
        f.undo().Execute(c.make(f.module));
        EXPECT_EQ(f.module->GetButtonMode(), c.mode);
        f.undo().Undo();
        EXPECT_EQ(f.module->GetButtonMode(), c.before);
        f.undo().Redo();
        EXPECT_EQ(f.module->GetButtonMode(), c.mode);
    }
}

// Values a setter limits: the limit holds on Do, and Undo gives back exactly what the page read.
TEST_F(SettingCommands, LimitedValuesAndTheValueReadBefore) {
    Fixture f(MT_Fader);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Fractions are cut off towards zero: 60.7 gives 60, -0.9 gives 0 and 127.9 gives 127. Whole
    // values outside 0 to 127 go to the nearer limit, so 300 gives 127 and -5 gives 0. NaN, the
    // infinities and 3.0e9, which is beyond the largest 32-bit integer 2147483647, leave the note
    // alone.
    const struct {
        float value;
        int note; // -1: the note as it was
    } notes[] = {{60.7f, 60}, {-0.9f, 0}, {127.9f, 127}, {300.0f, 127}, {-5.0f, 0},
                 {nan, -1},   {inf, -1},  {-inf, -1},    {3.0e9f, -1}};
    for (const auto& c : notes) {
        SCOPED_TRACE(c.value);
        // Starts each value from 33, which is none of the expected results, so an ignored value
        // and an applied one can be told apart.
        f.module->SetNoteNr(33);
        f.undo().Execute(std::make_unique<SetNoteNrCmd>(f.module, 33.0f, c.value));
        // A negative expectation stands for "unchanged" and is turned into the start note 33 here.
        EXPECT_EQ(f.module->GetNoteNr(), c.note < 0 ? 33 : c.note);
        f.undo().Undo();
        EXPECT_EQ(f.module->GetNoteNr(), 33);
    }

    // Asks for a minimum of 0 from two start values. Do stores 1 both times. From 2, undo gives 2
    // again; from 0, undo gives 0, so the old value comes back even though the limit would not
    // accept it as a new one.
    Fixture adder(MT_Adder);
    for (const int before : {0, 2}) {
        // Written straight into the field, which is how the test gets a 0 in there.
        adder.module->mNumPortGroups = before;
        adder.undo().Execute(std::make_unique<SetGrowMinCmd>(adder.module, before, 0));
        EXPECT_EQ(adder.module->mNumPortGroups, 1);
        adder.undo().Undo();
        EXPECT_EQ(adder.module->mNumPortGroups, before);
    }

    // Undo writes the old value the command was given, without looking at the module. The two
    // steps are undone in reverse order: the first undo gives "Cutoff", the old value of the
    // second command, and the next one gives the old value of the first.
    f.undo().Execute(std::make_unique<SetLabelCmd>(f.module, TStr(""), TStr("Cutoff")));
    f.undo().Execute(std::make_unique<SetLabelCmd>(f.module, TStr("Cutoff"), TStr("")));
    EXPECT_STREQ(f.module->mName.GetText(), "");
    f.undo().Undo();
    EXPECT_STREQ(f.module->mName.GetText(), "Cutoff");
    f.undo().Undo();
    EXPECT_STREQ(f.module->mName.GetText(), "");
}

// While the ensemble's panel lock is set, "Lock Panel" off leaves the instrument locked, and so
// does its undo.
TEST_F(SettingCommands, TheEnsembleLockKeepsThePanelLocked) {
    Fixture f(MT_Instrument);
    TInstr* instrument = f.instrument->mpInstr;
    // Set directly on the ensemble, so it is not a step, and the undo below takes back the
    // instrument's command alone.
    f.ensemble.SetPanelLocked(true);
    f.undo().Execute(std::make_unique<SetPanelLockedCmd>(instrument, false));
    EXPECT_EQ(f.undo().GetUndoName(), "Lock Panel off");
    // The command has run and is in the history, yet the instrument still reports locked, because
    // the ensemble's lock outweighs its own setting.
    EXPECT_TRUE(instrument->IsPanelLocked());
    f.undo().Undo();
    EXPECT_TRUE(instrument->IsPanelLocked());
    // With the ensemble's lock gone, the instrument's own setting counts again. The redo applies
    // false once more and this time the result can be seen, which shows that the step was kept
    // although it had no visible effect before.
    f.ensemble.SetPanelLocked(false);
    f.undo().Redo();
    EXPECT_FALSE(instrument->IsPanelLocked());
}

// Choosing a MIDI device sets the all-ports switch and the port in one step; its undo gives back
// both settings the instrument had.
TEST_F(SettingCommands, ADeviceChoiceIsOneStepOverPortAndAllPorts) {
    // Device -1 stands for all ports: the switch becomes 1 and the port -1. A device number from 0
    // up turns the switch off and becomes the port, so device 2 gives all 0 and port 2. Device 0
    // is included because it is a real choice and must not be taken for "none".
    const struct {
        bool input;
        int device;
        int all;
        int port;
        const char* name;
    } cases[] = {
        {true, -1, 1, -1, "MIDI In Device"},
        {true, 2, 0, 2, "MIDI In Device"},
        {false, -1, 1, -1, "MIDI Out Device"},
        {false, 0, 0, 0, "MIDI Out Device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + std::to_string(c.device));
        Fixture f(MT_Instrument);
        TInstr* instrument = f.instrument->mpInstr;
        // References into the instrument and not copies, so the checks below see the present
        // values after each step. The direction picks the input pair or the output pair.
        int32_t& all = c.input ? instrument->mAllMidiInputs : instrument->mAllMidiOutputs;
        int32_t& port = c.input ? instrument->mMidiInPort : instrument->mMidiOutPort;
        // Starts from the opposite switch state and from port 5, which no row chooses. Both
        // settings therefore have to change on the choice and both have to come back on undo.
        all = 1 - c.all;
        port = 5;
        // Saved after the two direct assignments, so these bytes describe the state that undo has
        // to restore.
        const Bytes before = f.Saved();
        // Builds the command and puts it into the history by itself; the test passes no history
        // and reads the step from the ensemble's.
        SubmitMidiDeviceChoice(instrument, c.input, c.device);
        EXPECT_EQ(f.undo().GetUndoName(), c.name);
        EXPECT_EQ(all, c.all);
        EXPECT_EQ(port, c.port);
        f.undo().Undo();
        EXPECT_EQ(all, 1 - c.all);
        EXPECT_EQ(port, 5);
        EXPECT_EQ(f.Saved(), before);
        // One undo has emptied the history, so the choice was a single step. Two separate steps
        // for switch and port would leave one behind here.
        EXPECT_FALSE(f.undo().CanUndo());
    }
}

// The display-flag accessors of a panel record: each changes only its own bits, a value already
// stored refreshes nothing, and a change refreshes with the flags' mask.
TEST_F(SettingCommands, DisplayFlagAccessorsStoreTheirBitsAndRefreshOnChange) {
    // Collects the masks instead of refreshing a view, so the accessors can be tested without a
    // panel. The order and the number of the calls are kept.
    struct Recording : CtrlViewData {
        void Refresh(int32_t mask) override { masks.push_back(mask); }
        std::vector<int32_t> masks;
    };
    // Two rows traced: SetStyle(0x7FFFF) on 0x10001 stores just the part inside 0x70000 and keeps
    // the low bit, giving 0x70001. SetFrameStyle(0x20) on 0x8 replaces the whole group 0x38, so
    // the old 0x8 disappears and 0x20 remains.
    const struct {
        const char* what;
        int32_t flags;
        // Called once per row on a record whose flags were preset; it takes the base type, so the
        // accessor reaches Recording through the virtual Refresh.
        std::function<void(CtrlViewData&)> set;
        std::function<int32_t(const CtrlViewData&)> get;
        // The whole flag word, not just the field that was set, so a setter that touches foreign
        // bits fails: clearing 0x100 in 0x1FF must leave 0xFF.
        int32_t flagsAfter;
        // Switch getters give 1 or 0, even where 256 was passed in, whereas field getters give the
        // bits in place, such as 0x20000 for the style and not a shifted 2.
        int32_t got;
        // The mask names the whole field that was changed, which can be wider than the changed
        // bits: option bit 3 alters 0x8 but refreshes with 0x38, the group it shares with the
        // frame style. An empty list means that Refresh must not be called.
        std::vector<int32_t> masks;
    } cases[] = {
        {"style unchanged",
         0x20000 | 0x8,
         [](CtrlViewData& d) { d.SetStyle(0x20000); },
         [](const CtrlViewData& d) { return d.GetStyle(); },
         0x20008,
         0x20000,
         {}},
        {"style keeps its field",
         0x10001,
         [](CtrlViewData& d) { d.SetStyle(0x7FFFF); },
         [](const CtrlViewData& d) { return d.GetStyle(); },
         0x70001,
         0x70000,
         {0x70000}},
        {"option bit 3 on",
         0x30,
         [](CtrlViewData& d) { d.SetOptionBit3(1); },
         [](const CtrlViewData& d) { return d.GetOptionBit3(); },
         0x38,
         1,
         {0x38}},
        {"option bit 3 any non-zero",
         0x8,
         [](CtrlViewData& d) { d.SetOptionBit3(256); },
         [](const CtrlViewData& d) { return d.GetOptionBit3(); },
         0x8,
         1,
         {}},
        {"picture hidden",
         0x0,
         [](CtrlViewData& d) { d.SetPictureHidden(1); },
         [](const CtrlViewData& d) { return d.IsPictureHidden(); },
         0x200,
         1,
         {0x200}},
        {"value shown again",
         0x1FF,
         [](CtrlViewData& d) { d.SetValueHidden(0); },
         [](const CtrlViewData& d) { return d.IsValueHidden(); },
         0xFF,
         0,
         {0x100}},
        {"label hidden",
         0x100,
         [](CtrlViewData& d) { d.SetLabelHidden(1); },
         [](const CtrlViewData& d) { return d.IsLabelHidden(); },
         0x180,
         1,
         {0x80}},
        {"vertical",
         0x0,
         [](CtrlViewData& d) { d.SetOrientation(0x40); },
         [](const CtrlViewData& d) { return d.GetOrientation(); },
         0x40,
         0x40,
         {0x40}},
        {"frame style",
         0x8,
         [](CtrlViewData& d) { d.SetFrameStyle(0x20); },
         [](const CtrlViewData& d) { return d.GetFrameStyle(); },
         0x20,
         0x20,
         {0x38}},
        {"size style",
         0x1,
         [](CtrlViewData& d) { d.SetSizeStyle(0x4); },
         [](const CtrlViewData& d) { return d.GetSizeStyle(); },
         0x5,
         0x4,
         {0x6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Recording data;
        // Assigned directly and not through a setter, so presetting the flags records no mask.
        data.mFlags = c.flags;
        c.set(data);
        EXPECT_EQ(data.mFlags, c.flagsAfter);
        EXPECT_EQ(c.get(data), c.got);
        // Compares the complete list, so a second refresh for the same change fails just like a
        // missing one.
        EXPECT_EQ(data.masks, c.masks);
    }
}
