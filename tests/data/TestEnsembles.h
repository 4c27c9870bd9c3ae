// The ensembles of tests/data, built as the program's controller builds them (modules made and
// inserted, ports and wires added through the undoable commands) and written by the program's own
// ensemble writer. make_test_ensembles writes them into this folder; the test data test checks
// that the committed files are what the builder writes and that they read and write back unchanged.
#pragma once

#include "ModuleWindows.h"
#include "TArea.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class TTessorn;

namespace testensembles {

// "sine-note.ens": the instrument "Sine" (one voice) in the top structure, whose voice plays a
// sine at the MIDI note's pitch (Note Pitch into the sine's pitch) shaped by an ADSR envelope that
// the note's gate opens (Gate into the envelope, the envelope into the sine's amplitude; four
// panel faders set its attack, decay, sustain and release); its one output feeds both channels of
// the Audio Out.
inline constexpr const char* kSineNote = "sine-note.ens";

// "knob-panel.ens": the instrument "Knobs" (one voice) in the top structure: a sine at the MIDI
// note's pitch shaped by an AR envelope that the note's gate opens, through an amplifier, into both
// channels of the Audio Out. Its panel A holds three knobs side by side: "Level" (the amplifier's
// level, -127 to 0 dB, at -12: silence at -127), "Attack" and "Release" (the envelope's); its panel window is
// open in the arrangement saved with the file (screen-set slot 0).
inline constexpr const char* kKnobPanel = "knob-panel.ens";

// "instrument-header.ens": "knob-panel.ens" with the instrument named "Header" and its box 520
// pixels wide, so that its header bar shows every group (the voice and unison counts among them).
inline constexpr const char* kInstrumentHeader = "instrument-header.ens";

// "panel-controls.ens": six instruments (one voice each) in the top structure, each with its panel
// window open in the saved arrangement and its controls on panel A:
//   "Button": the toggle button "Toggle";
//   "Switch": the switch "Route" of three inputs in the buttons style;
//   "Lists": the lists "Buttons" and "Menu" (three numbered entries each) in the buttons and the
//     menu style;
//   "List Box": the lists "List" and "Spin" in the list-box and the spin style;
//   "Meter": a sine at the note's pitch shaped by an AR envelope that the note's gate opens, into both
//     channels of the Audio Out, with the lamp "Lamp" lit by the gate, the level meter "Level"
//     (-60 to 0 dB) fed by the sine and the Multi Text "Text" of the texts "First", "Second" and
//     "Third", which the note's pitch chooses;
//   "Receive": the Sends "Left" and "Right" and the Receive "Source" that lists both, in the list-box
//     style.
inline constexpr const char* kPanelControls = "panel-controls.ens";

// "ensemble-panel.ens": the instruments "Bass" and "Lead" (one voice each, no sound of their own),
// each with one knob ("Cutoff", "Detune") on both panels; with the ensemble's automatic layout on,
// their boxes stand side by side in the first row (places (0, 0) and (1, 0)). The ensemble panel is
// open in the arrangement saved with the file.
inline constexpr const char* kEnsemblePanel = "ensemble-panel.ens";

// "macro-panel.ens": the instrument "Macro" (one voice, no sound of its own), its panel window open
// in the saved arrangement, with on panel A: the macro "Filter" in a framed box holding the toggle
// button "Bypass"; the knob "Level" (0 to 127); and the snapshot selector "Snaps" in the buttons
// style over the three snapshots stored in slots 1, 5 and 9 of the first bank, with Level at 10, 64
// and 120. Slot 9 was stored last, so it is the current snapshot; Level stands at 64.
inline constexpr const char* kMacroPanel = "macro-panel.ens";
// "display-views.ens": the display controls of five instruments (one voice each), each with its
// panel window open in the saved arrangement: "Table" (the Event Table "Values", one row of 64
// values, in its table view with the draw tool), "Envelope" (the ADSR envelope "ADSR" in its graph),
// "XY" (the XY field "Field", which plots a sine against a cosine at audio rate: a circle) and
// "Sampler" (the Sampler "Wave" of the sample kSample, stored with it, in its wave view); and "Tape"
// (the empty tape decks "Plain" and "Snapped", each in its wave view).
inline constexpr const char* kDisplayViews = "display-views.ens";
// "classic-voice.ens": the instrument "Classic" (eight voices) in the top structure, whose voice is
// the classic subtractive voice: a sawtooth at the MIDI note's pitch, its amplitude an ADSR envelope
// that the note's gate opens, through a 2-pole multimode filter (its low-pass output; cutoff at key
// 120 and little resonance from two panel faders), an amplifier (a Multiply by the gate, which
// reaches 0.25) and the Audio Voice Combiner into the instrument's output, which feeds both
// channels of the Audio Out. Four panel faders set the envelope: attack 10 ms, decay 100 ms,
// sustain 0.7, release 50 ms.
inline constexpr const char* kClassicVoice = "classic-voice.ens";
// "deck-bars.ens": the player's way to the sound card: the outputs 1 and 2 of an Audio In module
// (which plays what the player bar plays) wired to the inputs 1 and 2 of the Audio Out.
inline constexpr const char* kDeckBars = "deck-bars.ens";
// "map-editor.ens": the instrument "Sampler" (one voice, its panel window open in the saved
// arrangement) whose Sampler "Keys" plays its map, empty until the user fills it, at the MIDI
// note's pitch (P from a Note Pitch), started by the note's gate (Trig) and at the gate's level (A),
// through the Audio Voice Combiner into the instrument's output, which feeds both channels of the
// Audio Out; the sampler is shown in its wave view on the panel.
inline constexpr const char* kMapEditor = "map-editor.ens";
// "picture-panel.ens": the instrument "Picture" (one voice, its panel window open in the saved
// arrangement) with the Picture control "Picture" on panel A, 32 by 32 without label or value text
// and without a picture until the user chooses one.
inline constexpr const char* kPicturePanel = "picture-panel.ens";
// The sample of display-views.ens, a committed input of the builder (made by sox, see the builder).
inline constexpr const char* kSample = "display-views.wav";

// The library files of this folder, each one module tree as "Save Instrument As..." and "Save
// Macro As..." write it; the structure tests put them into the program's instrument and macro
// library folders, where the Insert menus list them:
// "voice.ism": the instrument "Voice" of one voice, empty (no module, no port), as a user starts one.
inline constexpr const char* kVoiceInstrument = "voice.ism";
// "filter.mdl": the macro "Filter": its input port ("In") through a 1-pole low pass into its output
// port ("Out").
inline constexpr const char* kFilterMacro = "filter.mdl";

// The window layer as far as the module tree's screen sets see it, without windows: a module's
// panel or structure window is open from Open to Close, with the activation number of its opening
// (1, 2, ... in order) and the placement it opened at or was given. The builder opens the windows
// that a test ensemble saves as open; a test that reads the file back recalls them through it.
class OpenWindows : public IModuleWindows {
public:
    int32_t OpeningStamp(TSModul& module, ModuleWindowKind kind) const override;
    void Open(TSModul& module, ModuleWindowKind kind, int32_t slot) override;
    void Close(TSModul& module, ModuleWindowKind kind) override;
    void BringToFront(TSModul& module, ModuleWindowKind kind) override;
    void StorePlacement(TSModul& module, ModuleWindowKind kind, TWndProperty& record) override;
    void ApplyPlacement(TSModul& module, ModuleWindowKind kind, const TWndProperty& record,
                        bool flag) override;

private:
    struct Window {
        int32_t stamp = 0;
        int32_t showMode = 0;
        TArea rect;
        TPoint position;
    };
    std::map<std::pair<const TSModul*, int>, Window> mOpen;
    int32_t mNextStamp = 1;
};

// The file names of every test ensemble, in the order the builder writes them.
std::vector<std::string> Names();

// The file names of the library files, in the order the builder writes them.
std::vector<std::string> LibraryNames();

// Builds the ensemble of the name in the controller's ensemble (a new one, made by the controller)
// and saves it under path; the builder's inputs (kSample) are read from the folder inputs. An empty
// text, or what went wrong.
std::string Write(TTessorn& controller, const std::string& name, const std::string& path,
                  const std::string& inputs);

// Builds the library file of the name in the controller's ensemble (a new one) and saves its module
// under path with the program's module file writer; an empty text, or what went wrong.
std::string WriteLibraryFile(TTessorn& controller, const std::string& name, const std::string& path);

// Every test ensemble and library file written into the folder, each by a controller of its own, its inputs
// read from the folder inputs (empty: the folder itself); the platform library and a settings store of the
// builder's own are started for the span when nothing has started them. An empty text, or what went wrong.
std::string WriteAll(const std::string& folder, const std::string& inputs = {});

} // namespace testensembles
