// The ensembles of tests/data, built as the program's controller builds them (modules made and
// inserted, ports and wires added through the undoable commands) and written by the program's own
// ensemble writer. make_test_ensembles writes them into this folder; the test data test checks
// that the committed files are what the builder writes and that they read and write back unchanged.
#pragma once

#include <string>
#include <vector>

class TTessorn;

namespace testensembles {

// "sine-note.ens": the instrument "Sine" (one voice) in the top structure, whose voice plays a
// sine at the MIDI note's pitch (Note Pitch into the sine's pitch) shaped by an ADSR envelope that
// the note's gate opens (Gate into the envelope, the envelope into the sine's amplitude; four
// panel faders set its attack, decay, sustain and release); its one output feeds both channels of
// the Audio Out.
inline constexpr const char* kSineNote = "sine-note.ens";

// The file names of every test ensemble, in the order the builder writes them.
std::vector<std::string> Names();

// Builds the ensemble of the name in the controller's ensemble (a new one, made by the controller)
// and saves it under path. An empty text, or what went wrong.
std::string Write(TTessorn& controller, const std::string& name, const std::string& path);

// Every test ensemble written into the folder, each by a controller of its own; the platform
// library and a settings store of the builder's own are started for the span when nothing has
// started them. An empty text, or what went wrong.
std::string WriteAll(const std::string& folder);

} // namespace testensembles
