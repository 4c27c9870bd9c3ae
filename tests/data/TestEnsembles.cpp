#include "TestEnsembles.h"

#include "CtrlData.h"
#include "CtrlViewData.h"
#include "ModuleCommands.h"
#include "ModuleTypeId.h"
#include "PortBlockCommands.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "TStr.h"
#include "TTessorn.h"
#include "TessornController.h"
#include "UndoManager.h"

#include "Common/Init_GP.h"
#include "System/Registry_GP.h"
#include "WireCommands.h"

#include <exception>
#include <memory>

namespace testensembles {

namespace {

// What the controller does for a module chosen from the Insert Module menu: made for the structure
// and put there by the undoable command.
TSModul* Insert(TEnsemble& ensemble, TSModul* structure, int type) {
    TSModul* module = structure->CreateModule(type);
    ensemble.GetUndoManager().Execute(std::make_unique<ModulCreateCommand>(module));
    return module;
}

// A wire drawn from an output to an input, as the structure window's drag makes it.
void Wire(TEnsemble& ensemble, TSModul* from, int output, TSModul* to, int input) {
    ensemble.GetUndoManager().Execute(
        std::make_unique<WireCreateCommand>(to->mppInPort[input], from->mppOutPort[output]));
}

// A panel fader over 0..high at the 7-bit position (as the panel or a MIDI controller moves it),
// wired to the input; the file keeps its range and value.
void Fader(TEnsemble& ensemble, TSModul* structure, float high, int position, TSModul* to, int input) {
    TSModul* fader = Insert(ensemble, structure, MT_Fader);
    fader->SetRangeMin(0.0f);
    fader->SetRangeMax(high);
    fader->SetNumSteps(127);
    fader->SetControlStep(position, false, false);
    Wire(ensemble, fader, 0, to, input);
}

void BuildSineNote(TEnsemble& ensemble) {
    TSModul* top = ensemble.mpTopModule;
    TSModul* sine = Insert(ensemble, top, MT_Instrument);
    sine->Rename(TStr("Sine"));
    sine->mpInstr->SetVoiceNumbers(1, -1, -1);
    // The instrument's output: a port on the instrument and the Out terminal inside that feeds it.
    ensemble.GetUndoManager().Execute(std::make_unique<PortBlockCreateCommand>(sine, 0, 0, 0, 1));
    TSModul* terminal = sine->CreateModule(MT_Out);
    terminal->mTerminalIndex = 0;
    ensemble.GetUndoManager().Execute(std::make_unique<ModulCreateCommand>(terminal));

    TSModul* pitch = Insert(ensemble, sine, MT_NotePitch);
    TSModul* gate = Insert(ensemble, sine, MT_Gate);
    TSModul* envelope = Insert(ensemble, sine, MT_ADSREnv);
    TSModul* oscillator = Insert(ensemble, sine, MT_Sine);
    TSModul* voices = Insert(ensemble, sine, MT_AudioVoiceCombiner);
    Wire(ensemble, pitch, 0, oscillator, 0);    // P
    Wire(ensemble, gate, 0, envelope, 0);       // G
    Wire(ensemble, envelope, 0, oscillator, 1); // A
    Wire(ensemble, oscillator, 0, voices, 0);
    Wire(ensemble, voices, 0, terminal, 0);
    // The envelope: attack 10 ms (20 dB of milliseconds), decay 100 ms, sustain 0.7, release 50 ms.
    Fader(ensemble, sine, 127.0f, 20, envelope, 1);
    Fader(ensemble, sine, 127.0f, 40, envelope, 2);
    Fader(ensemble, sine, 1.0f, 89, envelope, 3);
    Fader(ensemble, sine, 127.0f, 34, envelope, 4);

    TSModul* out = Insert(ensemble, top, MT_AudioOut);
    Wire(ensemble, sine, 0, out, 0);
    Wire(ensemble, sine, 0, out, 1);
}

// A knob over low..high at the 7-bit position, wired to the input and placed on panel A of its
// instrument at the point.
TSModul* Knob(TEnsemble& ensemble, TSModul* structure, const char* name, float low, float high, int position,
              TSModul* to, int input, TPoint at) {
    TSModul* knob = Insert(ensemble, structure, MT_Knob);
    knob->Rename(TStr(name));
    knob->SetRangeMin(low);
    knob->SetRangeMax(high);
    knob->SetNumSteps(127);
    knob->SetControlStep(position, false, false);
    Wire(ensemble, knob, 0, to, input);
    // Where the panel's drop puts a control: its record of panel A, the knob's size from there.
    constexpr int kKnobWidth = 48;
    constexpr int kKnobHeight = 64;
    knob->mpCtrlData->GetData(1)->SetGeometry(TArea(at.x, at.y, at.x + kKnobWidth, at.y + kKnobHeight), true);
    return knob;
}

void BuildKnobPanel(TEnsemble& ensemble) {
    TSModul* top = ensemble.mpTopModule;
    TSModul* instrument = Insert(ensemble, top, MT_Instrument);
    instrument->Rename(TStr("Knobs"));
    instrument->mpInstr->SetVoiceNumbers(1, -1, -1);
    ensemble.GetUndoManager().Execute(std::make_unique<PortBlockCreateCommand>(instrument, 0, 0, 0, 1));
    TSModul* terminal = instrument->CreateModule(MT_Out);
    terminal->mTerminalIndex = 0;
    ensemble.GetUndoManager().Execute(std::make_unique<ModulCreateCommand>(terminal));

    TSModul* pitch = Insert(ensemble, instrument, MT_NotePitch);
    TSModul* gate = Insert(ensemble, instrument, MT_Gate);
    TSModul* envelope = Insert(ensemble, instrument, MT_AREnv);
    TSModul* oscillator = Insert(ensemble, instrument, MT_Sine);
    TSModul* amplifier = Insert(ensemble, instrument, MT_Mixer);
    TSModul* voices = Insert(ensemble, instrument, MT_AudioVoiceCombiner);
    Wire(ensemble, pitch, 0, oscillator, 0);     // P
    Wire(ensemble, gate, 0, envelope, 0);        // G
    Wire(ensemble, envelope, 0, oscillator, 1);  // A
    Wire(ensemble, oscillator, 0, amplifier, 1); // In
    Wire(ensemble, amplifier, 0, voices, 0);
    Wire(ensemble, voices, 0, terminal, 0);
    // Side by side on the 4-pixel grid, below the box's header: level -12 dB (one step a dB; the
    // amplifier is silent at -127 dB), attack 10 ms (20 dB of milliseconds), release 50 ms.
    Knob(ensemble, instrument, "Level", -127.0f, 0.0f, 115, amplifier, 0, TPoint(8, 28));
    Knob(ensemble, instrument, "Attack", 0.0f, 127.0f, 20, envelope, 1, TPoint(64, 28));
    Knob(ensemble, instrument, "Release", 0.0f, 127.0f, 34, envelope, 2, TPoint(120, 28));

    TSModul* out = Insert(ensemble, top, MT_AudioOut);
    Wire(ensemble, instrument, 0, out, 0);
    Wire(ensemble, instrument, 0, out, 1);

    // The instrument's panel window is open when the file is saved.
    TSModul::OpenPanel(*instrument, 0);
}

} // namespace

int32_t OpenWindows::OpeningStamp(TSModul& module, ModuleWindowKind kind) const {
    const auto found = mOpen.find({&module, static_cast<int>(kind)});
    return found != mOpen.end() ? found->second.stamp : 0;
}

void OpenWindows::Open(TSModul& module, ModuleWindowKind kind, int32_t slot) {
    Window& window = mOpen[{&module, static_cast<int>(kind)}];
    if (window.stamp == 0) window.stamp = mNextStamp++;
    if (const TWndProperty* placement = OpeningPlacement(module, kind, slot)) {
        window.showMode = placement->GetShowMode();
        window.rect = placement->GetRect();
        window.position = placement->GetPosition();
    }
}

void OpenWindows::Close(TSModul& module, ModuleWindowKind kind) {
    mOpen.erase({&module, static_cast<int>(kind)});
}

void OpenWindows::BringToFront(TSModul& module, ModuleWindowKind kind) {
    const auto found = mOpen.find({&module, static_cast<int>(kind)});
    if (found != mOpen.end()) found->second.stamp = mNextStamp++;
}

void OpenWindows::StorePlacement(TSModul& module, ModuleWindowKind kind, TWndProperty& record) {
    const auto found = mOpen.find({&module, static_cast<int>(kind)});
    if (found == mOpen.end()) return;
    record.SetShowMode(found->second.showMode);
    record.SetRect(found->second.rect);
    record.SetPosition(found->second.position);
}

void OpenWindows::ApplyPlacement(TSModul& module, ModuleWindowKind kind, const TWndProperty& record,
                                 bool flag) {
    (void)flag;
    const auto found = mOpen.find({&module, static_cast<int>(kind)});
    if (found == mOpen.end()) return;
    found->second.showMode = record.GetShowMode();
    found->second.rect = record.GetRect();
    found->second.position = record.GetPosition();
}

std::vector<std::string> Names() {
    return {kSineNote, kKnobPanel};
}

std::string Write(TTessorn& controller, const std::string& name, const std::string& path) {
    if (!controller.CreateEnsemble()) return "the controller made no ensemble";
    TEnsemble* ensemble = controller.GetAttachedEnsemble();
    // The windows a builder opens are saved as open.
    OpenWindows windows;
    struct Detach {
        TTessorn& controller;
        ~Detach() { controller.SetModuleWindows(nullptr); }
    } detach{controller};
    controller.SetModuleWindows(&windows);
    try {
        if (name == kSineNote)
            BuildSineNote(*ensemble);
        else if (name == kKnobPanel)
            BuildKnobPanel(*ensemble);
        else
            return "no test ensemble is named " + name;
    } catch (const std::exception& e) {
        return name + ": an edit was refused: " + e.what();
    }
    TFileName file;
    file.SetPath(TStr(path.c_str()));
    if (!controller.SaveEnsembleFile(file.GetFileName())) return "the ensemble writer failed on " + path;
    return {};
}

std::string WriteAll(const std::string& folder) {
    const bool startedLibrary = !QX::GP::isStarted();
    if (startedLibrary && !QX::GP::init(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild))
        return "the platform library did not start";
    const bool ownStore = QX::GP::Registry::instance() == nullptr;
    std::string failure;
    if (ownStore && !QX::GP::Registry::create("Tessorn 4 Test Ensembles", "Tsn4"))
        failure = "no settings store";
    for (const std::string& name : Names()) {
        if (!failure.empty()) break;
        TessornController controller;
        failure = Write(controller, name, folder + "/" + name);
    }
    if (ownStore && QX::GP::Registry::instance() != nullptr) QX::GP::Registry::destroy();
    if (startedLibrary) QX::GP::exit();
    return failure;
}

} // namespace testensembles
