// The program's twelve folders and file paths (where the libraries live, where each kind of file
// was last worked on, the temporary folder, the external sample editor, tables, Akai imports and
// images) and the standard colours, set up once at start before the controller exists and torn
// down at exit after it ended. Every folder is read from and written to the settings store.
#pragma once

#include "Files/FileName_GP.h"

#include <cstdint>

namespace QX::GP {
class Registry;
}

enum DirectoryId : int {
    kInstrDir,
    kMacroDir,
    kEnsWorkDir,
    kInstrWorkDir,
    kMacroWorkDir,
    kSnapShotFilesWorkDir,
    kAudioWorkDir,
    kTmpDir,
    kEditorPath, // a file: the external sample editor
    kTablePath,
    kAkaiPath,
    kImagePath,
    kDirectoryCount
};

// The setting's name ("InstrDir", ...).
const char* DirectorySettingName(DirectoryId id);
// The folder (for kEditorPath the program file); null outside load and save. Users may replace its
// value; the value at exit is what is stored.
QX::GP::FileName* Directory(DirectoryId id);

constexpr int kStandardColorCount = 27;
// Standard colour n (0 to 26), 32-bit ARGB; null outside load and save.
const uint32_t* StandardColor(int index);

// Reads the folders from the store (null: the process's), the user's values before the machine's;
// an absent or empty value takes its default: the program's folder, the instrument (macro) folder
// for the instrument (macro) work folder, the system's temporary folder for "TmpDir", nothing for
// the snapshot folder and the editor. Sets up the ensemble's shared buffers
// (TEnsemble::InitStatics) and makes the standard colours. Once: later calls do nothing until the
// save.
void LoadDirectorySettings(QX::GP::Registry* store = nullptr);
// Writes all twelve to the user's values (an empty one as empty text); nothing without a load.
void WriteDirectorySettings(QX::GP::Registry* store = nullptr);
// Writes them as WriteDirectorySettings does and frees what the load made: the folders, the
// colours, last the ensemble's shared buffers (TEnsemble::ExitStatics).
void SaveDirectorySettings(QX::GP::Registry* store = nullptr);
bool AreDirectorySettingsLoaded();
