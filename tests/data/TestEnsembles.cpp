#include "TestEnsembles.h"

#include "CtrlData.h"
#include "CtrlViewData.h"
#include "CtrlViewDataCommands.h"
#include "ModuleCommands.h"
#include "ModViewData.h"
#include "ModuleTypeId.h"
#include "PortBlockCommands.h"
#include "SendTerminalCommands.h"
#include "SampleFileCommands.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TArrayModParams.h"
#include "ModuleFiles.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TRealArray.h"
#include "TableCommands.h"
#include "ViewParams.h"
#include "ViewParamsCommands.h"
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
#include <stdexcept>
#include <string>
#include <memory>
#include <utility>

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
    if (input >= to->mNumInPorts || output >= from->mNumOutPorts)
        throw std::out_of_range(std::string("no such port to wire: ") + from->mName.GetText() + " to " +
                                to->mName.GetText());
    ensemble.GetUndoManager().Execute(
        std::make_unique<WireCreateCommand>(to->mppInPort[input], from->mppOutPort[output]));
}

// A panel fader over 0..high at the 7-bit position (as the panel or a MIDI controller moves it),
// wired to the input; the file keeps its range and value.
TSModul* Fader(TEnsemble& ensemble, TSModul* structure, float high, int position, TSModul* to, int input) {
    TSModul* fader = Insert(ensemble, structure, MT_Fader);
    fader->SetRangeMin(0.0f);
    fader->SetRangeMax(high);
    fader->SetNumSteps(127);
    fader->SetControlStep(position, false, false);
    Wire(ensemble, fader, 0, to, input);
    return fader;
}

// The module's box at the point of its structure window (the top-left corner its view data keeps).
void Place(TSModul* module, int x, int y) {
    if (ModViewData* data = module->GetModViewData()) data->SetArea(TArea(x, y, x + 88, y + 56), false);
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
    // The boxes side by side in both structures, in the order the signal flows.
    Place(sine, 16, 16);
    Place(out, 160, 16);
    const struct {
        TSModul* module;
        int x, y;
    } inside[] = {{pitch, 16, 16},       {gate, 16, 48},    {envelope, 128, 48},
                  {oscillator, 240, 16}, {voices, 352, 16}, {terminal, 352, 96}};
    for (const auto& place : inside)
        Place(place.module, place.x, place.y);
    for (int i = 0, row = 0; i < sine->mNumChildren; ++i) {
        TSModul* child = sine->mppChild[i];
        if (child != nullptr && child->mType == MT_Fader) Place(child, 16, 112 + 32 * row++);
    }
    // The ensemble's structure window is saved open, so that loading the file shows it.
    TSModul::OpenStructure(*top, 0);
}

void BuildDeckBars(TEnsemble& ensemble) {
    TSModul* top = ensemble.mpTopModule;
    // The Audio In module that a new ensemble gets, which the loading program hands the player, and
    // the Audio Out that feeds the sound card (and the recorder).
    TSModul* input = Insert(ensemble, top, MT_AudioIn);
    TSModul* out = Insert(ensemble, top, MT_AudioOut);
    Wire(ensemble, input, 0, out, 0);
    Wire(ensemble, input, 1, out, 1);
}

void BuildClassicVoice(TEnsemble& ensemble) {
    TSModul* top = ensemble.mpTopModule;
    TSModul* classic = Insert(ensemble, top, MT_Instrument);
    classic->Rename(TStr("Classic"));
    classic->mpInstr->SetVoiceNumbers(8, -1, -1);
    ensemble.GetUndoManager().Execute(std::make_unique<PortBlockCreateCommand>(classic, 0, 0, 0, 1));
    TSModul* terminal = classic->CreateModule(MT_Out);
    terminal->mTerminalIndex = 0;
    ensemble.GetUndoManager().Execute(std::make_unique<ModulCreateCommand>(terminal));

    TSModul* pitch = Insert(ensemble, classic, MT_NotePitch);
    TSModul* gate = Insert(ensemble, classic, MT_Gate);
    TSModul* saw = Insert(ensemble, classic, MT_Sawtooth);
    TSModul* filter = Insert(ensemble, classic, MT_TwoPoleFilter);
    TSModul* envelope = Insert(ensemble, classic, MT_ADSREnv);
    TSModul* amplifier = Insert(ensemble, classic, MT_Multiply);
    amplifier->SetGrowMin(2);
    amplifier->ApplyGrowMin();
    TSModul* voices = Insert(ensemble, classic, MT_AudioVoiceCombiner);
    // The envelope peaks at the gate: eight voices stay below full scale.
    gate->SetRangeMax(0.25f);
    Wire(ensemble, pitch, 0, saw, 0);        // P
    Wire(ensemble, gate, 0, envelope, 0);    // G
    Wire(ensemble, envelope, 0, saw, 1);     // A
    Wire(ensemble, saw, 0, filter, 2);       // In
    Wire(ensemble, filter, 2, amplifier, 0); // LP
    Wire(ensemble, gate, 0, amplifier, 1);
    Wire(ensemble, amplifier, 0, voices, 0);
    Wire(ensemble, voices, 0, terminal, 0);
    // Filter: cutoff at key 120 (about 8.4 kHz), little resonance. Envelope: attack 10 ms
    // (20 dB of milliseconds), decay 100 ms, sustain 0.7, release 50 ms.
    Fader(ensemble, classic, 127.0f, 120, filter, 0);
    Fader(ensemble, classic, 1.0f, 13, filter, 1);
    Fader(ensemble, classic, 127.0f, 20, envelope, 1);
    Fader(ensemble, classic, 127.0f, 40, envelope, 2);
    Fader(ensemble, classic, 1.0f, 89, envelope, 3);
    Fader(ensemble, classic, 127.0f, 34, envelope, 4);

    TSModul* out = Insert(ensemble, top, MT_AudioOut);
    Wire(ensemble, classic, 0, out, 0);
    Wire(ensemble, classic, 0, out, 1);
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

void BuildInstrumentHeader(TEnsemble& ensemble) {
    BuildKnobPanel(ensemble);
    TSModul* top = ensemble.mpTopModule;
    for (int32_t i = 0; i < top->mNumChildren; ++i) {
        TSModul* instrument = top->mppChild[i];
        if (instrument->mType != MT_Instrument) continue;
        instrument->Rename(TStr("Header"));
        instrument->mpCtrlData->GetData(1)->SetGeometry(TArea(0, 0, 520, 100), true);
    }
}

// An instrument of one voice in the top structure with its output port and the Out terminal inside
// that feeds it (into *terminal when asked for). Its box on the panel has a stored size that holds
// its controls.
TSModul* Instrument(TEnsemble& ensemble, const char* name, TSModul** terminal = nullptr) {
    TSModul* instrument = Insert(ensemble, ensemble.mpTopModule, MT_Instrument);
    instrument->Rename(TStr(name));
    instrument->mpInstr->SetVoiceNumbers(1, -1, -1);
    ensemble.GetUndoManager().Execute(std::make_unique<PortBlockCreateCommand>(instrument, 0, 0, 0, 1));
    TSModul* out = instrument->CreateModule(MT_Out);
    out->mTerminalIndex = 0;
    ensemble.GetUndoManager().Execute(std::make_unique<ModulCreateCommand>(out));
    if (terminal != nullptr) *terminal = out;
    instrument->mpCtrlData->GetData(1)->SetGeometry(TArea(0, 0, 240, 152), true);
    return instrument;
}

// The control's look on both panels: every flag word and size given here, so that the file does not
// follow the defaults of new records; placed at the rectangle (the views lay themselves out from
// its top-left corner and the size).
void Place(TSModul* control, int32_t flags, TPoint size, const TArea& area) {
    for (int32_t panel : {1, 2}) {
        CtrlViewData* data = control->mpCtrlData->GetData(panel);
        data->SetFlags(flags | (data->GetFlags() & CtrlViewData::kHidden));
        data->SetCtrlSize(size);
        data->SetGeometry(area, true);
    }
}

// Flag words of the panel controls: the value text hidden; the display styles of switches and lists.
constexpr int32_t kNoValueText = CtrlViewData::kNoValue;
constexpr int32_t kButtonsStyle = 0;
constexpr int32_t kMenuStyle = 0x10000;
constexpr int32_t kListStyle = 0x20000;
constexpr int32_t kSpinStyle = 0x40000;
// Lamps and meters: framed, in the green scheme with its colours.
constexpr int32_t kFramedLamp = 8;
constexpr int32_t kGreenScheme = 0x10000;
constexpr uint32_t kGreenOn = 0xff46f032u;
constexpr uint32_t kGreenOff = 0xff1e441du;
// Texts: a raised field, centred.
constexpr int32_t kRaisedCentredText = 8 | 0x10000;

// A List of three numbered entries ("Entry 1" to "Entry 3") in the display style, at the point.
TSModul* List(TEnsemble& ensemble, TSModul* structure, const char* name, int32_t style, TPoint at) {
    TSModul* list = Insert(ensemble, structure, MT_List);
    list->Rename(TStr(name));
    dynamic_cast<ListCtrlData&>(*list->mpCtrlData).SetCount(3);
    Place(list, style | kNoValueText, TPoint(96, 64), TArea(at.x, at.y, at.x + 96, at.y + 64));
    return list;
}

void BuildPanelControls(TTessorn& controller, TEnsemble& ensemble) {
    TSModul* top = ensemble.mpTopModule;
    TSModul* out = Insert(ensemble, top, MT_AudioOut);

    // A toggle button.
    TSModul* button = Instrument(ensemble, "Button");
    TSModul* toggle = Insert(ensemble, button, MT_Button);
    toggle->Rename(TStr("Toggle"));
    toggle->SetButtonMode(3);
    Place(toggle, kNoValueText, TPoint(0, 0), TArea(8, 28, 40, 60));

    // A switch of three inputs in the buttons style.
    TSModul* switches = Instrument(ensemble, "Switch");
    TSModul* selector = Insert(ensemble, switches, MT_Switch);
    selector->Rename(TStr("Route"));
    // The number of inputs, as the module's properties set it.
    selector->SetGrowMin(3);
    selector->ApplyGrowMin();
    Place(selector, kButtonsStyle | kNoValueText, TPoint(96, 64), TArea(8, 28, 104, 92));

    // Lists in the buttons and menu styles, ...
    TSModul* lists = Instrument(ensemble, "Lists");
    List(ensemble, lists, "Buttons", kButtonsStyle, TPoint(8, 28));
    List(ensemble, lists, "Menu", kMenuStyle, TPoint(120, 28));

    // ... in the list-box and spin styles.
    TSModul* boxes = Instrument(ensemble, "List Box");
    List(ensemble, boxes, "List", kListStyle, TPoint(8, 28));
    List(ensemble, boxes, "Spin", kSpinStyle, TPoint(120, 28));

    // A sine at the note's pitch, opened by the note's gate through an AR envelope, heard on both
    // channels; the envelope lights a lamp, the voices heard feed a level meter of 51 segments from
    // -60 to 0 dB.
    TSModul* meterOut = nullptr;
    TSModul* meter = Instrument(ensemble, "Meter", &meterOut);
    TSModul* pitch = Insert(ensemble, meter, MT_NotePitch);
    TSModul* gate = Insert(ensemble, meter, MT_Gate);
    TSModul* envelope = Insert(ensemble, meter, MT_AREnv);
    TSModul* oscillator = Insert(ensemble, meter, MT_Sine);
    TSModul* voices = Insert(ensemble, meter, MT_AudioVoiceCombiner);
    Wire(ensemble, pitch, 0, oscillator, 0);    // P
    Wire(ensemble, gate, 0, envelope, 0);       // G
    Wire(ensemble, envelope, 0, oscillator, 1); // A
    Wire(ensemble, oscillator, 0, voices, 0);
    Wire(ensemble, voices, 0, meterOut, 0);
    // Attack 10 ms and release 50 ms, set once: the faders are not on the panel.
    for (TSModul* fader :
         {Fader(ensemble, meter, 127.0f, 20, envelope, 1), Fader(ensemble, meter, 127.0f, 34, envelope, 2)})
        for (int32_t panel : {1, 2})
            fader->mpCtrlData->GetData(panel)->SetVisible(false);
    TSModul* lamp = Insert(ensemble, meter, MT_Lamp);
    lamp->Rename(TStr("Lamp"));
    for (int32_t panel : {1, 2}) {
        auto* colours = dynamic_cast<LampBiViewData*>(lamp->mpCtrlData->GetData(panel));
        colours->mOnColour = kGreenOn;
        colours->mOffColour = kGreenOff;
    }
    Place(lamp, kFramedLamp | kGreenScheme | kNoValueText, TPoint(15, 15), TArea(8, 28, 23, 43));
    TSModul* level = Insert(ensemble, meter, MT_MeterLevel);
    level->Rename(TStr("Level"));
    level->SetRangeMin(-60.0f);
    level->SetRangeMax(0.0f);
    for (int32_t panel : {1, 2}) {
        auto* segments = dynamic_cast<MeterViewData*>(level->mpCtrlData->GetData(panel));
        segments->mOnColour = kGreenOn;
        segments->mOffColour = kGreenOff;
        segments->mMeterSize = MeterViewData::kNewMeterSize;
    }
    Place(level, kFramedLamp | kGreenScheme | kNoValueText, TPoint(2, 10), TArea(40, 28, 50, 132));
    // The lamp shows the envelope of the first voice (on above 0.01: the release's tail ends off),
    // the meter the level of the voices heard.
    lamp->SetRangeMin(0.01f);
    Wire(ensemble, envelope, 0, lamp, 0);
    Wire(ensemble, voices, 0, level, 0);
    // The Multi Text shows the text of the note pitch's index: the first before any note, the last
    // for a played one.
    TSModul* text = Insert(ensemble, meter, MT_MultiText);
    text->Rename(TStr("Text"));
    auto& texts = dynamic_cast<TextCtrlData&>(*text->mpCtrlData);
    for (const char* line : {"First", "Second", "Third"})
        texts.SetEntry(texts.AppendEntry(), TStr(line));
    Place(text, kRaisedCentredText, TPoint(128, 12), TArea(64, 28, 192, 40));
    Wire(ensemble, pitch, 0, text, 0);
    Wire(ensemble, meter, 0, out, 0);
    Wire(ensemble, meter, 0, out, 1);

    // A Receive that lists two Sends, each switched on, made from the Insert Module menu as the
    // controller makes them (it enters the Sends into the instrument's Receives).
    TSModul* receive = Instrument(ensemble, "Receive");
    auto menuInsert = [&](int type) {
        controller.InsertModule(type, receive, 0);
        return receive->mppChild[receive->mNumChildren - 1];
    };
    TSModul* terminal = menuInsert(MT_Receive);
    terminal->Rename(TStr("Source"));
    for (const char* name : {"Left", "Right"}) {
        TSModul* send = menuInsert(MT_Send);
        ensemble.GetUndoManager().Execute(std::make_unique<RenameSendTerminalLabelCommand>(send, name));
    }
    Place(terminal, kListStyle | kNoValueText, TPoint(50, 50), TArea(8, 28, 58, 78));

    // Every panel window is open when the file is saved.
    for (TSModul* instrument : {button, switches, lists, boxes, meter, receive})
        TSModul::OpenPanel(*instrument, 0);
}

// An instrument of one voice with one knob on the panel its ensemble box shows (B), its box given
// the place (column, row) of the ensemble panel's automatic layout.
TSModul* BoxedInstrument(TEnsemble& ensemble, const char* name, const char* knobName, TPoint place) {
    TSModul* instrument = Instrument(ensemble, name);
    TSModul* knob = Insert(ensemble, instrument, MT_Knob);
    knob->Rename(TStr(knobName));
    knob->SetRangeMin(0.0f);
    knob->SetRangeMax(127.0f);
    knob->SetNumSteps(127);
    knob->SetControlStep(64, false, false);
    // The knob's size (48 by 64) below the box's header on both panels.
    for (int32_t panel : {1, 2})
        knob->mpCtrlData->GetData(panel)->SetGeometry(TArea(8, 28, 56, 92), true);
    auto& holder = dynamic_cast<InstrData&>(*instrument->mpCtrlData);
    holder.mColumn = place.x;
    holder.mRow = place.y;
    return instrument;
}

void BuildEnsemblePanel(TEnsemble& ensemble) {
    ensemble.SetAutomaticLayout(true);
    BoxedInstrument(ensemble, "Bass", "Cutoff", TPoint(0, 0));
    BoxedInstrument(ensemble, "Lead", "Detune", TPoint(1, 0));
    // The ensemble panel is open when the file is saved.
    TSModul::OpenPanel(*ensemble.mpTopModule, 0);
}

void BuildMacroPanel(TEnsemble& ensemble) {
    TSModul* instrument = Instrument(ensemble, "Macro");
    // A framed macro box with a toggle button inside, placed in the box's coordinates below its label.
    TSModul* macro = Insert(ensemble, instrument, MT_Macro);
    macro->Rename(TStr("Filter"));
    Place(macro, kNoValueText, TPoint(80, 64), TArea(8, 28, 88, 92));
    TSModul* toggle = Insert(ensemble, macro, MT_Button);
    toggle->Rename(TStr("Bypass"));
    toggle->SetButtonMode(3);
    Place(toggle, kNoValueText, TPoint(0, 0), TArea(8, 16, 40, 48));

    TSModul* level = Insert(ensemble, instrument, MT_Knob);
    level->Rename(TStr("Level"));
    level->SetRangeMin(0.0f);
    level->SetRangeMax(127.0f);
    level->SetNumSteps(127);
    level->mpCtrlData->GetData(1)->SetGeometry(TArea(96, 28, 144, 92), true);

    TSModul* snaps = Insert(ensemble, instrument, MT_Snapshot);
    snaps->Rename(TStr("Snaps"));
    Place(snaps, kButtonsStyle | kNoValueText, TPoint(80, 64), TArea(152, 28, 232, 92));
    // Three snapshots, as the snapshot window stores them into empty slots.
    for (const auto& [slot, position] : {std::pair{0, 10}, std::pair{4, 64}, std::pair{8, 120}}) {
        level->SetControlStep(position, false, false);
        instrument->mpInstr->StoreSnapshotDirect(slot);
    }
    level->SetControlStep(64, false, false);

    TSModul::OpenPanel(*instrument, 0);
}

// The display controls, each on panel A of an instrument of its own with its panel window open:
//   "Table": an Event Table of one row of 64 values from -1 to 1, all 0, stored with the module, in
//     its table view with the draw tool (mouse mode 1);
//   "Envelope": an ADSR envelope opened by the note's gate, in its graph;
//   "XY": an XY field that plots at audio rate (object type 8, the trace kept: fade 100, no
//     cross-hair) the points of two Sine Sync oscillators of one pitch started a quarter cycle apart
//     (a sine and a cosine), each mixed to 0.5 + 0.4 x the wave, so that the field of 0 to 1 on both
//     axes shows a circle of radius 0.4 about its middle; the two waves are also heard on the left
//     and the right channel of the Audio Out;
//   "Sampler": a Sampler of the committed sample kSample (the sample stored with the module, under
//     its file name in the root folder of drive C), in its wave view; its X zoom, once out of auto
//     fit, shows samples 0 to 2000 over the view's 200 pixels (10 samples a pixel).
// The sample was made by sox (tools/setup.sh installs it), with neither dither nor randomness:
//   sox -R -D -n -r 44100 -b 16 -c 1 display-views.wav synth 0.5 sine 441 gain -6
void BuildDisplayViews(TEnsemble& ensemble, const std::string& inputs) {
    TSModul* top = ensemble.mpTopModule;
    TSModul* out = Insert(ensemble, top, MT_AudioOut);
    // Each panel window is as large as its control needs.
    auto instrument = [&](const char* name, TSModul** terminal, int width, int height) {
        TSModul* made = Instrument(ensemble, name, terminal);
        made->mpCtrlData->GetData(1)->SetGeometry(TArea(0, 0, width, height), true);
        return made;
    };

    // The table: one row of 64 values, drawn with the mouse.
    TSModul* table = instrument("Table", nullptr, 280, 200);
    TSModul* events = Insert(ensemble, table, MT_EventTable);
    events->Rename(TStr("Values"));
    auto* values = new TRealArray(&ensemble);
    values->SetMinimum(-1.0f);
    values->SetMaximum(1.0f);
    if (values->SetSize(64, 1) != 0) throw std::runtime_error("the table was not sized");
    events->SetTable(values);
    ensemble.GetUndoManager().Execute(std::make_unique<SetBackupDataCmd>(events, 1));
    auto& tableView = dynamic_cast<EventArrayViewData&>(*events->mpCtrlData->GetData(1));
    tableView.Params()->SetMouseMode(1);
    Place(events, 0, TPoint(200, 100), TArea(8, 28, 240, 168));

    // The envelope's graph.
    TSModul* envelopeBox = instrument("Envelope", nullptr, 240, 152);
    TSModul* gate = Insert(ensemble, envelopeBox, MT_Gate);
    TSModul* envelope = Insert(ensemble, envelopeBox, MT_ADSREnv);
    envelope->Rename(TStr("ADSR"));
    // Its output feeds nothing: kept active, as its properties set it, so that it has its curve.
    envelope->SetAlwaysActive(1);
    Wire(ensemble, gate, 0, envelope, 0);
    // An envelope's graph starts hidden: shown on both panels as the panel's menu shows it.
    ensemble.GetUndoManager().Execute(
        std::make_unique<CtrlViewDataVisibleCmd>(envelope, CtrlPanelMask::Both, true, "Show Control"));
    Place(envelope, 0, TPoint(128, 64), TArea(8, 28, 140, 104));

    // The XY field fed by a sine and a cosine at audio rate, heard on both channels.
    TSModul* terminals[2] = {};
    TSModul* xyBox = instrument("XY", &terminals[0], 240, 220);
    // The second output: a port after the first and the Out terminal that feeds it.
    ensemble.GetUndoManager().Execute(std::make_unique<PortBlockCreateCommand>(xyBox, 0, 0, 1, 1));
    terminals[1] = xyBox->CreateModule(MT_Out);
    terminals[1]->mTerminalIndex = 1;
    ensemble.GetUndoManager().Execute(std::make_unique<ModulCreateCommand>(terminals[1]));
    auto constant = [&](float value) {
        TSModul* made = Insert(ensemble, xyBox, MT_Constant);
        made->SetRangeMin(value);
        return made;
    };
    TSModul* level = constant(0.4f);
    TSModul* sync = constant(1.0f);
    TSModul* middle = constant(0.5f);
    TSModul* field = Insert(ensemble, xyBox, MT_XY);
    field->Rename(TStr("Field"));
    for (int axis = 0; axis < 2; ++axis) {
        TSModul* wave = Insert(ensemble, xyBox, MT_SineSync);
        Wire(ensemble, level, 0, wave, 2); // A
        Wire(ensemble, sync, 0, wave, 3);  // Snc: one restart at the start
        // Ph: the cosine starts a quarter cycle on (0.5 of the two-sided phase's 2.0).
        if (axis == 1) Wire(ensemble, constant(0.5f), 0, wave, 4);
        TSModul* mixer = Insert(ensemble, xyBox, MT_Mixer);
        mixer->SetGrowMin(2);
        mixer->ApplyGrowMin();
        Wire(ensemble, wave, 0, mixer, 1);
        Wire(ensemble, middle, 0, mixer, 3);
        TSModul* voices = Insert(ensemble, xyBox, MT_AudioVoiceCombiner);
        Wire(ensemble, mixer, 0, voices, 0);
        Wire(ensemble, mixer, 0, field, axis);
        Wire(ensemble, voices, 0, terminals[axis], 0);
    }
    Wire(ensemble, xyBox, 0, out, 0);
    Wire(ensemble, xyBox, 1, out, 1);
    ensemble.GetUndoManager().Execute(std::make_unique<SetXYObjectTypeCmd>(field, 8));
    ensemble.GetUndoManager().Execute(std::make_unique<SetXYCursorTypeCmd>(field, 0));
    ensemble.GetUndoManager().Execute(std::make_unique<SetXYFadeTimeCmd>(field, 100));
    Place(field, 0, TPoint(150, 150), TArea(8, 28, 162, 194));

    // The sampler of the committed sample.
    TSModul* samplerBox = instrument("Sampler", nullptr, 260, 200);
    TSModul* sampler = Insert(ensemble, samplerBox, MT_Sampler);
    sampler->Rename(TStr("Wave"));
    TFileName sample;
    sample.SetPath(TStr((inputs + "/" + kSample).c_str()));
    if (!samplefiles::AddSampleFile(*sampler, sample.GetFileName()) || sampler->mpSampleMap == nullptr ||
        sampler->mpSampleMap->GetNumEntries() != 1)
        throw std::runtime_error("the sample did not load: " + inputs + "/" + kSample);
    TAudioFileBuf* data = sampler->mpSampleMap->GetEntryAt(0)->GetAudioData();
    if (data == nullptr) throw std::runtime_error("the sample has no data");
    // The module carries the sample; the name it keeps names no folder of the machine that built the
    // file, so that the file is the same wherever it is built.
    data->SetFileName(QX::GP::FileName(std::string("C:\\") + kSample));
    sampler->SetBackupSamples();
    TWaveformViewParams* wave = dynamic_cast<SamplerViewData&>(*sampler->mpCtrlData->GetData(1)).Params();
    TZoomParams& zoom = wave->GetXZoom();
    zoom.SetAutoFit(0);
    zoom.PlacePosition(0.0f);
    zoom.PlaceSpan(2000.0f);
    Place(sampler, 0, TPoint(200, 104), TArea(8, 28, 212, 160));

    // Two tape decks, empty until the user loads audio into them (the program test loads the sample),
    // each in its wave view (200 x 40, one above the other) with the select tool and a zoom that, once
    // out of auto fit, shows samples 0 to 2500 over the view's 200 pixels (12.5 samples a pixel; at 44100 Hz
    // the 10 ms grid level is the finest visible one). "Plain" has its X grid off, so its selections do not
    // snap; "Snapped" keeps the grid.
    TSModul* tapeBox = instrument("Tape", nullptr, 260, 240);
    auto deck = [&](const char* name, int top, bool grid) {
        TSModul* made = Insert(ensemble, tapeBox, MT_Tapedeck1Ch);
        made->Rename(TStr(name));
        TWaveformViewParams* view = dynamic_cast<TapedeckViewData&>(*made->mpCtrlData->GetData(1)).Params();
        view->GetXGrid().SetEnabled(grid ? 1 : 0);
        TZoomParams& deckZoom = view->GetXZoom();
        deckZoom.SetAutoFit(0);
        // The position is the view's left edge.
        deckZoom.SetAlign(0.0f);
        deckZoom.PlacePosition(0.0f);
        deckZoom.PlaceSpan(2500.0f);
        Place(made, 0, TPoint(200, 40), TArea(8, top, 212, top + 68));
        return made;
    };
    deck("Plain", 8, false);
    deck("Snapped", 136, true);

    for (TSModul* box : {table, envelopeBox, xyBox, samplerBox, tapeBox})
        TSModul::OpenPanel(*box, 0);
}

// The played sampler whose map the map editor fills (kMapEditor).
void BuildMapEditor(TEnsemble& ensemble) {
    TSModul* terminal = nullptr;
    TSModul* box = Instrument(ensemble, "Sampler", &terminal);
    box->mpCtrlData->GetData(1)->SetGeometry(TArea(0, 0, 260, 200), true);
    TSModul* pitch = Insert(ensemble, box, MT_NotePitch);
    TSModul* gate = Insert(ensemble, box, MT_Gate);
    TSModul* sampler = Insert(ensemble, box, MT_Sampler);
    sampler->Rename(TStr("Keys"));
    TSModul* voices = Insert(ensemble, box, MT_AudioVoiceCombiner);
    Wire(ensemble, pitch, 0, sampler, 0); // P
    Wire(ensemble, gate, 0, sampler, 1);  // Trig
    Wire(ensemble, gate, 0, sampler, 2);  // A
    Wire(ensemble, sampler, 0, voices, 0);
    Wire(ensemble, voices, 0, terminal, 0);
    Place(sampler, 0, TPoint(200, 104), TArea(8, 28, 212, 160));
    TSModul* out = Insert(ensemble, ensemble.mpTopModule, MT_AudioOut);
    Wire(ensemble, box, 0, out, 0);
    Wire(ensemble, box, 0, out, 1);
    TSModul::OpenPanel(*box, 0);
}

// A Picture control without a picture (kPicturePanel).
void BuildPicturePanel(TEnsemble& ensemble) {
    TSModul* box = Instrument(ensemble, "Picture");
    TSModul* picture = Insert(ensemble, box, MT_Picture);
    picture->Rename(TStr("Picture"));
    Place(picture, kNoValueText | CtrlViewData::kNoLabel, TPoint(32, 32), TArea(8, 28, 40, 60));
    TSModul::OpenPanel(*box, 0);
}

// The empty instrument of a user's start: one voice, no module and no port.
TSModul* BuildVoiceInstrument(TEnsemble& ensemble) {
    TSModul* voice = Insert(ensemble, ensemble.mpTopModule, MT_Instrument);
    voice->Rename(TStr("Voice"));
    voice->mpInstr->SetVoiceNumbers(1, -1, -1);
    return voice;
}

// A macro in an instrument: In terminal, 1-pole low pass, Out terminal.
TSModul* BuildFilterMacro(TEnsemble& ensemble) {
    TSModul* instrument = Insert(ensemble, ensemble.mpTopModule, MT_Instrument);
    TSModul* macro = Insert(ensemble, instrument, MT_Macro);
    macro->Rename(TStr("Filter"));
    ensemble.GetUndoManager().Execute(std::make_unique<PortBlockCreateCommand>(macro, 0, 1, 0, 1));
    TSModul* in = macro->CreateModule(MT_In);
    in->mTerminalIndex = 0;
    ensemble.GetUndoManager().Execute(std::make_unique<ModulCreateCommand>(in));
    TSModul* out = macro->CreateModule(MT_Out);
    out->mTerminalIndex = 0;
    ensemble.GetUndoManager().Execute(std::make_unique<ModulCreateCommand>(out));
    TSModul* lowPass = Insert(ensemble, macro, MT_OnePoleFilter);
    Wire(ensemble, in, 0, lowPass, 1);
    Wire(ensemble, lowPass, 1, out, 0);
    return macro;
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
    return {kSineNote,     kKnobPanel, kPanelControls, kEnsemblePanel,    kMacroPanel,  kDisplayViews,
            kClassicVoice, kDeckBars,  kMapEditor,     kInstrumentHeader, kPicturePanel};
}

std::vector<std::string> LibraryNames() {
    return {kVoiceInstrument, kFilterMacro};
}

std::string WriteLibraryFile(TTessorn& controller, const std::string& name, const std::string& path) {
    if (!controller.CreateEnsemble()) return "the controller made no ensemble";
    TEnsemble* ensemble = controller.GetAttachedEnsemble();
    TSModul* module = nullptr;
    try {
        if (name == kVoiceInstrument)
            module = BuildVoiceInstrument(*ensemble);
        else if (name == kFilterMacro)
            module = BuildFilterMacro(*ensemble);
        else
            return "no library file is named " + name;
    } catch (const std::exception& e) {
        return name + ": an edit was refused: " + e.what();
    }
    TFileName file;
    file.SetPath(TStr(path.c_str()));
    try {
        if (!SaveModuleFile(*module, file)) return "the module writer declined " + path;
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

std::string Write(TTessorn& controller, const std::string& name, const std::string& path,
                  const std::string& inputs) {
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
        else if (name == kInstrumentHeader)
            BuildInstrumentHeader(*ensemble);
        else if (name == kPanelControls)
            BuildPanelControls(controller, *ensemble);
        else if (name == kEnsemblePanel)
            BuildEnsemblePanel(*ensemble);
        else if (name == kMacroPanel)
            BuildMacroPanel(*ensemble);
        else if (name == kDisplayViews)
            BuildDisplayViews(*ensemble, inputs);
        else if (name == kClassicVoice)
            BuildClassicVoice(*ensemble);
        else if (name == kDeckBars)
            BuildDeckBars(*ensemble);
        else if (name == kMapEditor)
            BuildMapEditor(*ensemble);
        else if (name == kPicturePanel)
            BuildPicturePanel(*ensemble);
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

std::string WriteAll(const std::string& folder, const std::string& inputs) {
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
        failure = Write(controller, name, folder + "/" + name, inputs.empty() ? folder : inputs);
    }
    for (const std::string& name : LibraryNames()) {
        if (!failure.empty()) break;
        TessornController controller;
        failure = WriteLibraryFile(controller, name, folder + "/" + name);
    }
    if (ownStore && QX::GP::Registry::instance() != nullptr) QX::GP::Registry::destroy();
    if (startedLibrary) QX::GP::exit();
    return failure;
}

} // namespace testensembles
