// The document as the views meet it. A view (a window of the program, a form, a panel or structure
// view) holds its module and
// - reads the document through the accessors below, never through the public fields of TSModul
//   (tools/check-layers.sh refuses such reads in the view folders);
// - changes it only through the undoable commands of this folder (ModuleCommands.h,
//   WireCommands.h, ViewCommands.h and the others), executed by the ensemble's UndoManager, so
//   that every drag, drop and menu item is one undo step;
// - learns of the changes through the view hooks that the commands call (ModuleViewHooks,
//   ViewCommands.h), which the view layer installs once.
// A view that needs more of the document adds its accessor here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DocumentObserver;
class IBmp;
class IAudioBuf;
class ICtrlData;
class TEnsemble;
class TInPort;
class TOutPort;
class TArrayModParams;
class TArrayViewParams;
class TAudioFileMap;
class TAudioFileMapEntry;
class TInstr;
class TStr;
struct TModuleMem;
class TRealArray;
class TRecordBuffer;
class TSModul;
class TSrcVar;
class OscPort;
class TWaveformViewParams;
class TXYViewParams;
class TBitmapCtrlViewParams;
class Wire;

// The module's name as titles and lists show it.
std::string ModuleName(const TSModul& module);
// The ensemble that holds the module; null for a module of no ensemble.
TEnsemble* EnsembleOf(const TSModul& module);
// The ensemble's top structure; null before the ensemble has one.
TSModul* TopStructure(const TEnsemble& ensemble);
// The module's number, unique in its ensemble (what windows store to find it again).
int32_t ModuleNumberOf(const TSModul& module);
// Whether the module holds data kept in a named file (its table's file).
bool HoldsNamedDataFile(const TSModul& module);
// Whether the module holds an audio buffer of its own (a delay's buffer, which it can save).
bool HoldsAudioBuffer(const TSModul& module);
// Delays and the Scope: the length of the delay buffer in milliseconds. Muted (or without a
// buffer) the stored buffer-size setting; otherwise the length the buffer has.
int32_t DelayBufferLength(const TSModul& module);
// Asks the buffer for the length (limited to 0 to kMaxDelayBufferLength) and stores the length
// when the buffer took it; a module without a buffer only stores it.
void SetDelayBufferLength(TSModul& module, int32_t ms);
// The same for a Single Delay on events: a count of events, each two words of the buffer.
int32_t EventDelayBufferLength(const TSModul& module);
void SetEventDelayBufferLength(TSModul& module, int32_t events);
inline constexpr int32_t kMaxDelayBufferLength = 1000000;
// The voice (from 1) of the delay buffer that the module's display follows and its audio file
// saves; 0 without a buffer or while it has no voices. Setting takes a voice of the buffer only.
int32_t DelaySaveVoice(const TSModul& module);
void SetDelaySaveVoice(TSModul& module, int32_t voice);

// The program that runs the ensemble (the main controller); null without one.
DocumentObserver* ObserverOf(const TEnsemble& ensemble);

// --- Panel controls ---

// The module's info text (hints).
std::string ModuleInfo(const TSModul& module);

// The module's type id.
int32_t ModuleTypeOf(const TSModul& module);
// The instrument modules of the tree below the structure, each before those inside it, appended.
void CollectInstruments(TSModul& structure, std::vector<TSModul*>& out);
// The structure that holds the module; null for the top structure.
TSModul* ParentOf(const TSModul& module);
// The instrument whose panel shows the module's control; null without one.
TInstr* OwningInstrument(const TSModul& module);
// The name of the instrument's snapshot bank at a row; "" for a row without bank.
std::string SnapBankName(const TInstr& instrument, int32_t row);
// The module's panel-control holder; null for a module without a panel control.
ICtrlData* ControlDataOf(const TSModul& module);
// A table module's table, its table display record and its table settings; null when it has none.
TRealArray* TableOf(const TSModul& module);
TArrayViewParams* TableViewParamsOf(const TSModul& module);
const TArrayModParams* TableSettingsOf(const TSModul& module);
// A tape deck's tape; null for other modules or a deck without one.
TRecordBuffer* TapeDeckOf(const TSModul& module);
// The number of the module's outputs.
int32_t OutputCountOf(const TSModul& module);
// The panel-control kind of the module's type (0 none).
int32_t ControlKindOf(const TSModul& module);
// The panel-control kind of a module type (0 none, also for an unknown type).
int32_t ControlKindOfType(int32_t type);
// The top structure's panel lock for the ensemble's top module, the lock of the module's instrument
// for every other module (unlocked without one).
bool IsPanelLockedFor(const TSModul& module);
// The module's selection flag, shared by its panel controls and its structure box.
bool IsModuleSelected(const TSModul& module);
// Sets or clears the flag; a change redraws the module's panel views and structure box (code 256).
void SetModuleSelected(TSModul& module, bool selected);
// Deselects every module of the ensemble's tree (TSModul::DeselectAll of the top structure): the
// flags are cleared, those that were selected redrawn, and the wires of the shown boxes deselected.
void DeselectAllModules(TEnsemble& ensemble);
// The module's mute flag.
bool IsModuleMuted(const TSModul& module);
// Whether the module has a (first) value source.
bool HasValueSource(const TSModul& module);
// The module's (first) value source; null without one.
TSrcVar* ValueSourceOf(const TSModul& module);
// The second value source (an XY's Y); null without one.
TSrcVar* SecondValueSourceOf(const TSModul& module);
// One link of a value source with another: the leader and the follower, the module at the other
// end and which of its value sources the link uses (0 the first, 1 the second).
struct ValueSourceLink {
    TSrcVar* leader;
    TSrcVar* follower;
    TSModul* other;
    int32_t otherSource;
};
// The links of the module's value source: first the sources that follow it, then those it follows,
// each list in its order.
std::vector<ValueSourceLink> ValueSourceLinksOf(const TSModul& module);
// The OSC targets the module's value source sends to, in table order.
std::vector<OscPort*> OscTargetsOf(const TSModul& module);
// The position a step of delta from the current one gives (not applied); 0 without a value source.
int32_t SteppedControlPosition(const TSModul& module, int32_t delta);
// The same for the second value source (an XY's Y); 0 without one.
int32_t SteppedControlPosition2(const TSModul& module, int32_t delta);
// The normalised value (0 to 1) of the first or second value source; 0 without one.
float NormalisedControlValue(const TSModul& module, bool second);
// The voices of the module's memory (1 for mono-only types); 0 without memory.
int32_t VoiceCountOf(const TSModul& module);
// Whether the module's samples are being replaced (suspended for a load or an edit).
bool IsModuleBusy(const TSModul& module);
// The audio of the sample map entry the sampler plays; null without one.
IAudioBuf* PlayedSampleData(const TSModul& module);
// The module's sample map; null for a module without one.
TAudioFileMap* SampleMapOf(const TSModul& module);
// The map entry the sampler started last (the audio thread's mark); null before any.
TAudioFileMapEntry* PlayedMapEntry(const TSModul& module);
// The module's number, as TSModul::FindById searches it.
int32_t ModuleIdOf(const TSModul& module);
// The sampler's info line: its map's summary, " - ", and with more than one entry the name of the
// entry it plays; empty without a map.
std::string SampleMapInfo(const TSModul& module);
// The file of the module's sample map as the map describes it; empty without a map.
std::string SampleMapFileInfo(const TSModul& module);
// The tape deck's info line: the name of its tape's file, or "No buffer!" without a tape.
std::string TapeDeckInfo(const TSModul& module);
// The highest position of the control: the mouse resolution of a fader or knob, the entry count
// of a list, switch or receive; 0 without a value source.
int32_t ControlPositionCount(const TSModul& module);
// The entries a list-like control selects from (a Switch's inputs, a List's entries, a Receive's
// Sends, the used snapshots); 0 for other controls and without a value source.
int32_t ControlEntryCount(const TSModul& module);
// Whether the control may stand at position 0 ("Off").
bool AllowsOffPosition(const TSModul& module);
// The position of a normalised value in the first (second) value source's integer form; 0
// without that source.
int32_t ControlPositionOfValue(const TSModul& module, float value, bool second);

// --- Graph displays ---

// Whether the module has its voice memory (it runs, or ran since the last structure change).
bool HasVoiceMemory(const TSModul& module);
// Fills one curve height per column (pixels above the bottom of an area `height` high) through
// the module's graph routine, leaving columns the routine does not write; false, writing
// nothing, when the module hands out no routine (none for its type, muted, inactive, no voice
// memory).
bool FillGraphColumns(const TSModul& module, float* columns, int32_t count, int32_t height);
// The Scope's zero level in the units of its trace (-1 bottom, 1 top); 0.0 for other modules.
float ScopeLevelOf(const TSModul& module);

// The number of the module's inputs and the name of input i (empty out of range).
int32_t InputCountOf(const TSModul& module);
std::string InputName(const TSModul& module, int32_t i);
// The module's waveform display record (its slot); null when it has none.
TWaveformViewParams* WaveformParamsOf(const TSModul& module);
// An XY field's display record (object, cursor, fade, labels); null for other modules.
TXYViewParams* XYViewParamsOf(const TSModul& module);
// A Picture's or Multi Picture's picture record (picture, frame index, mouse mode); null for
// other modules.
TBitmapCtrlViewParams* PictureParamsOf(const TSModul& module);
// Whether a display style change asks the module's displays to rebuild their pictures; the request
// is taken (cleared).
bool TakeDisplayRebuild(TSModul& module);

// --- Structures ---

// The number of the structure's children and child i in child order (null out of range).
int32_t ChildCountOf(const TSModul& structure);
TSModul* ChildOf(const TSModul& structure, int32_t i);
// The module's mono flag (one voice), and whether its type lets the user switch it.
bool IsModuleMono(const TSModul& module);
bool IsMonoSwitchable(const TSModul& module);
// The ports of the wire into input i of the module when that wire is selected; false (the ports
// untouched) when input i has no wire or an unselected one.
bool SelectedInputWire(const TSModul& module, int32_t i, TInPort*& input, TOutPort*& output);

// --- Structure wiring (port boxes and wires) ---

// The module's input or output at the index; null out of range.
TInPort* InputOf(const TSModul& module, int32_t i);
TOutPort* OutputOf(const TSModul& module, int32_t i);
// The index of an In or Out terminal among its structure's terminals of that kind.
int32_t TerminalIndexOf(const TSModul& module);
// The module's voice memory; null without one.
TModuleMem* VoiceMemoryOf(const TSModul& module);
// A port's name and info text (the port box's label and hint).
const TStr& PortNameOf(const TInPort& port);
const TStr& PortNameOf(const TOutPort& port);
const TStr& PortInfoOf(const TInPort& port);
const TStr& PortInfoOf(const TOutPort& port);

// --- Structure boxes ---

// Every wire at the module's inputs, then at its outputs (each output's in connection order).
std::vector<Wire*> WiresAt(const TSModul& module);
// The module's measured processing load (TSModul::SumCpuLoad).
float ProcessingLoadOf(const TSModul& module);
// Whether the activity analysis found an active module inside the instrument or macro.
bool ContainsActiveModule(const TSModul& module);
// An instrument's or macro's own picture (its box picture); null without one.
IBmp* StructurePictureOf(const TSModul& module);
// The frame of that picture its structure-view data selects; 0 without the data.
int32_t StructurePictureFrameOf(const TSModul& module);

// --- Function pages ---

// Sync Clock's rate and note duration in MIDI clock ticks.
int32_t SyncRateOf(const TSModul& module);
int32_t SyncDurationOf(const TSModul& module);
// An instrument's, macro's or ensemble's file name with its extension; empty without one.
std::string StructureFileName(const TSModul& module);
// Whether event loops are cut at the module (its event-loops-off flag).
bool AreEventLoopsOff(const TSModul& module);
// Whether the module reduces its voices automatically (flag byte 3, bit 2).
bool HasAutoVoiceReduction(const TSModul& module);
