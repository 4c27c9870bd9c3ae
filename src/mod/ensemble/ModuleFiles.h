// Instrument (.ism) and macro (.mdl) files: one module tree each behind the stream head. Loading
// into a new module, saving a module with its tree, the backup copy kept beside a file that is
// overwritten, the file types and the preferences of backups and of reloading the last ensemble.
#pragma once

#include "Files/FileName_GP.h"

#include <functional>

class IFileName;
class TFile;
class TSModul;

// Registers the ensemble ("ens"), instrument ("ism") and macro ("mdl") file types with the
// platform's file-type manager (inside a registration scope).
void RegisterModuleFileTypes();

// Reads the module tree of an instrument or macro file into the freshly constructed module, whose
// own inputs are left unconnected. A failure is reported ("Error while reading <path> !", a line
// break and the failure's text, in a box; in a batch job the controller's log gets "<path> read
// error!") and answers false; the file is closed in either case.
bool LoadModuleFile(TSModul& module, IFileName& file);

// Writes the module with its whole tree into the file (SaveFileWithBackup) and answers true. First
// the ensemble's check asks about audio data that the file would not carry ("Store Map With
// Module", TEnsemble::CheckStoreMapWithModule): Cancel answers false and writes nothing. A failure
// throws std::logic_error "Error while writing <path> !", two line breaks and the failure's text;
// the previous file is left as it was.
bool SaveModuleFile(TSModul& module, IFileName& file);

// Saves a module or ensemble file: `writer` writes the whole file into a temporary file beside the
// target; only after a clean close is the target's backup copy made (TSModul::CreateBackupFile)
// and the target replaced; then the backup is removed unless backups are kept
// (TSModul::RemoveBackupFile). A failure throws the exception that reported it and leaves the
// target as it was. batchJob: no boxes about backup problems.
void SaveFileWithBackup(const QX::GP::FileName& target, const std::function<void(TFile&)>& writer,
                        bool batchJob);

// Writes the preferences "CreateBackups" and "ReloadLastEns" to the settings store.
void SaveModuleFileSettings();

// Installs LoadModuleFile as the module model's loader of module files (ModuleTreeIO::loadFile),
// keeping the tree reader and writer installed.
void InstallModuleFileLoader();
