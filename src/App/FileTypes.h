// The program's document file types and the groups that the file dialogs and the browser offer,
// registered at the module start in one scope of the file-type manager and removed at exit. Until
// the registration (and after the removal) every handle is the null handle.
#pragma once

#include "Files/FileTypeHandle_GP.h"

namespace FileTypes {

// Standard types of the platform.
extern QX::GP::FileTypeHandle Unknown, Directory, Wave, Aiff, Sd2, Midi, Executable, Library, Bitmap;
// The program's own types.
extern QX::GP::FileTypeHandle Ensemble, Instrument, Macro, SampleMap, Snapshot, Table, Tga, Text, Html;

extern QX::GP::FileTypeGroupHandle EnsembleGroup, SampleMapGroup, AudioGroup, AiffGroup, WaveGroup, AllGroup,
    FolderGroup, ApplicationGroup, ImageGroup, TableGroup;

} // namespace FileTypes

// Registers the types and groups in one scope; false when the manager refused the scope (not
// started, or another scope open), and then nothing is registered.
bool RegisterFileTypes();
// Removes what RegisterFileTypes registered and resets every handle.
void UnregisterFileTypes();
