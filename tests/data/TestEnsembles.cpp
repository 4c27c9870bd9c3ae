#include "TestEnsembles.h"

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

} // namespace

std::vector<std::string> Names() {
    return {kSineNote};
}

std::string Write(TTessorn& controller, const std::string& name, const std::string& path) {
    if (!controller.CreateEnsemble()) return "the controller made no ensemble";
    TEnsemble* ensemble = controller.GetAttachedEnsemble();
    try {
        if (name == kSineNote)
            BuildSineNote(*ensemble);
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
