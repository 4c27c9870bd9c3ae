// The file actions of sample-playing modules: open a sample map file, add or replace a sample, load
// a whole map, import samples, reload the samples from disk. Each asks for the file through the module
// library's file chooser, keeps the module off its sample data while the data changes (suspend, then the
// saved sample mode back on success and on failure), reports a failure in a message box and
// refreshes the module's views. None of them is undoable. UI thread.
//
// Modules of other types make every command do nothing (and answer false).
#pragma once

#include "Files/FileName_GP.h"

class TAudioFileMapEntry;
class TSModul;

namespace samplefiles {

// The open dialog "Open Map File" for map files, then LoadSampleMap (Sampler, Sampler FM, Sampler
// Loop, Resynth, Grain Cloud, Beat Loop).
bool OpenSampleMapFile(TSModul& module, bool ignoreRootKey = true);
// Tape decks: the open dialog "Open Audio File", then LoadTapeFile. Sample players: the open
// dialog for an audio file: "Replace Sample File" when replace is asked and the module
// has a current map entry, and always for a Lookup; otherwise "Add Sample File". A Lookup loads the
// file as its whole map, a replace goes into the current entry, anything else is added.
bool OpenAudioFile(TSModul& module, bool replace);
bool AddSampleFile(TSModul& module, const QX::GP::FileName& name);
// False when entry is null.
bool ReplaceSample(TSModul& module, const QX::GP::FileName& name, TAudioFileMapEntry* entry);
// A map file, or one audio file as a one-sample map. Unless ignoreRootKey, the entries play at the
// root keys their audio files name.
bool LoadSampleMap(TSModul& module, const QX::GP::FileName& name, bool ignoreRootKey = true);
// Sample players: the import dialog "Import" over the module's import manager (SampleImportManager),
// then the map editor shows the module's map anew. Other types: nothing.
void ImportSamples(TSModul& module);
// Every entry's audio data reloads its file (the sample players but Grain Cloud); a tape deck's
// tape reloads its own file.
void ReloadAudioData(TSModul& module);
// Tape decks: the tape loads the file (a name without a known type is taken as WAV) and the value
// source's range ends at the tape's length in seconds; a failure shows its text and the range
// ends at 0.
bool LoadTapeFile(TSModul& module, const QX::GP::FileName& name);
// Tape decks: the save dialog "Save Audio File", then the tape writes itself into the chosen file
// (nothing while the deck records).
void SaveModuleAudioFile(TSModul& module);

// Tape decks: the tape writes its data over its own file, unless a job is pending; a failure is
// shown. False when the tape was not asked (a deck that records, a tape without a file name) or
// the write threw.
bool OverwriteTapeFile(TSModul& module);
// Tape decks: the deck records, or in disk mode its stream has jobs to run.
bool TapeJobPending(const TSModul& module);

// The folder the dialogs start in: the "AudioWorkDir" setting, which every command that used a file
// sets to that file's folder.
std::string SampleFolder();
// The file's folder becomes that folder.
void RememberSampleFolder(const QX::GP::FileName& name);

} // namespace samplefiles
