/*
 * Loads and saves module files and looks after the backup of an overwritten file. A load brackets
 * its reading with the ensemble's stream pass and turns exceptions into a report and false. A save
 * goes through SaveFileWithBackup, which writes first, then renames the old file to its backup
 * name, and lets the new file take its place. The steps share gBackupMade: CreateBackupFile sets
 * it, the failure path uses it to put the old file back, and RemoveBackupFile uses it to decide
 * whether there is a backup to delete.
 */
#include "ModuleFiles.h"

#include "Common/Message_GP.h"
#include "Files/FileManager_GP.h"
#include "Files/FileTypeManager_GP.h"
#include "ModuleTreeIO.h"
#include "ModuleTreeStream.h"
#include "SafeFileSave.h"
#include "Settings.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TInOut.h"
#include "TInPort.h"
#include "TMessageText.h"
#include "TSModul.h"
#include "DocumentObserver.h"

#include <exception>
#include <stdexcept>
#include <string>

namespace {

constexpr unsigned kMsgNotValidFile = 20003;
constexpr unsigned kMsgErrorReading = 20073;
constexpr unsigned kMsgErrorWriting = 20074;

// Set by the last CreateBackupFile when it renamed the file; RemoveBackupFile looks at it.
bool gBackupMade = false;

std::string MessageWithPath(unsigned id, const std::string& path) {
    TMessageText message(id);
    message.SetArg(1, TStr(path.c_str()));
    return message.Compose().GetText();
}

// Null when the module has no ensemble or the ensemble has no observer; InBatchJob and
// ReportReadFailure then act as for an interactive job.
DocumentObserver* ControllerOf(const TSModul& module) {
    return module.mpEnsemble != nullptr ? module.mpEnsemble->mpObserver : nullptr;
}

bool InBatchJob(const TSModul& module) {
    const DocumentObserver* controller = ControllerOf(module);
    return controller != nullptr && controller->IsBatchMode();
}

// The module is inserted later where the user wants it: its own inputs take no source along.
void DisconnectOwnInputs(TSModul& module) {
    // The array and single ports may be null. The source indices are reset even on a port without
    // a source, since the file may have filled them in.
    for (int i = 0; module.mppInPort != nullptr && i < module.mNumInPorts; ++i) {
        TInPort* port = module.mppInPort[i];
        if (port == nullptr) continue;
        if (port->mpSource != nullptr) port->Disconnect(port->mpSource);
        port->mSourceChild = -1;
        port->mSourceOutput = -1;
    }
}

void ReportReadFailure(const TSModul& module, const std::string& path, const char* cause) {
    DocumentObserver* controller = ControllerOf(module);
    if (controller != nullptr && controller->IsBatchMode()) {
        controller->ReportBatchError((path + " read error!").c_str());
        return;
    }
    MessageOk(MessageWithPath(kMsgErrorReading, path) + "\n" + cause);
}

} // namespace

void RegisterModuleFileTypes() {
    using FTM = QX::GP::FileTypeManager;
    FTM::addType("Ensemble", "Ensembles", FileKindExtension(kFileKindEns), "QxEn");
    FTM::addType("Instrument", "Instruments", FileKindExtension(kFileKindIsm), "QxIs");
    FTM::addType("Macro", "Macros", FileKindExtension(kFileKindMdl), "QxMd");
}

bool LoadModuleFile(TSModul& module, IFileName& file) {
    const QX::GP::FileName name = file.GetFileName();
    TEnsemble* ensemble = module.mpEnsemble;
    // Begun before the file is opened, so the EndStreamPass after the catch has a pass to end even
    // when opening fails.
    if (ensemble != nullptr) ensemble->SetStreamStarted();
    bool loaded = false;
    TFile stream;
    try {
        stream.OpenForReading(name);
        // A short or different head throws here, before the module has read anything from the
        // stream.
        ReadExpectedBytes(stream, ModuleTreeStreamHead.data(),
                          static_cast<int32_t>(ModuleTreeStreamHead.size()));
        module.ReadModuleTree(stream, true, true, false, 0, 0);
        DisconnectOwnInputs(module);
        // Without a record header nothing of the module was read.
        if (ensemble != nullptr && !ensemble->IsStreamPassAtFirstRecord()) {
            TMessageText message(kMsgNotValidFile);
            message.SetArg(1, VersionText(module.mFileVersion));
            ThrowLogicError(message.Compose().GetText());
        }
        module.ArrangeIfReadFromOldFile(false);
        loaded = true;
    } catch (const std::exception& failure) {
        ReportReadFailure(module, name.path(), failure.what());
    }
    // A read file is only read from: its close cannot lose anything.
    try {
        stream.Close();
    } catch (const std::exception&) {
    }
    if (ensemble != nullptr) ensemble->EndStreamPass();
    return loaded;
}

void SaveFileWithBackup(const QX::GP::FileName& target, const std::function<void(TFile&)>& writer,
                        bool batchJob) {
    // Cleared first: if writing fails before the backup step, a flag left by an earlier save would
    // make the catch block act on a backup that this save did not make.
    gBackupMade = false;
    try {
        SaveStreamSafely(target, writer, [&] { TSModul::CreateBackupFile(target, batchJob); });
    } catch (...) {
        // The new file could not take the target's place after the target became the backup: the
        // backup is the previous file and takes its name again.
        namespace FM = QX::GP::FileManager;
        // Both conditions matter. If Bass.ism became "Backup of Bass.ism" and the new file then
        // failed to arrive, Bass.ism is missing and the backup is moved back. If the target
        // exists, it is left alone.
        if (gBackupMade && !FM::exists(target)) FM::move(TSModul::BackupFileName(target), target);
        gBackupMade = false;
        throw;
    }
    TSModul::RemoveBackupFile(target);
}

bool SaveModuleFile(TSModul& module, IFileName& file) {
    // Audio data that the file would not carry: the user may have its modules store it, save
    // without it, or cancel, which writes nothing and leaves the file as it was.
    if (module.mpEnsemble != nullptr && !module.mpEnsemble->CheckStoreMapWithModule(&module)) return false;
    const QX::GP::FileName name = file.GetFileName();
    try {
        SaveFileWithBackup(
            name, [&](TFile& stream) { WriteModuleTreeToStream(module, stream, TreeWriteMode::Whole); },
            InBatchJob(module));
    } catch (const std::exception& failure) {
        // The original exception type is lost here; callers see a std::logic_error whose text
        // holds the path and the cause.
        ThrowLogicError(MessageWithPath(kMsgErrorWriting, name.path()) + "\n\n" + failure.what());
    }
    return true;
}

void SaveModuleFileSettings() {
    SetSettingInt(TStr("CreateBackups"), TSModul::GetCreateBackups());
    SetSettingInt(TStr("ReloadLastEns"), TSModul::GetReloadLastEns());
}

void InstallModuleFileLoader() {
    ModuleTreeIO io = GetModuleTreeIO();
    io.loadFile = &LoadModuleFile;
    SetModuleTreeIO(io);
}

// --- Backup copies ---

QX::GP::FileName TSModul::BackupFileName(const QX::GP::FileName& name) {
    QX::GP::FileName backup(name);
    // The folder and extension stay: Bass.ism gives "Backup of Bass.ism" beside it.
    backup.setBaseName("Backup of " + name.baseName());
    return backup;
}

void TSModul::CreateBackupFile(const QX::GP::FileName& name, bool batchJob) {
    namespace FM = QX::GP::FileManager;
    gBackupMade = false;
    // With no file to back up the flag stays false, so RemoveBackupFile later spares an older
    // backup of that name.
    if (!FM::exists(name)) return;
    const QX::GP::FileName backup = BackupFileName(name);
    // The old backup must go first to free the name for the rename. If it cannot be deleted, the
    // function returns without throwing, and the save goes on without a new backup.
    if (FM::exists(backup) && !FM::remove(backup)) {
        if (!batchJob)
            MessageBoxText("Couldn't create backup-file \"" + backup.path() +
                               "\" because it already exists and cannot be deleted!\n",
                           QX::GP::kButtonsOk);
        return;
    }
    // The file is renamed, not copied, so nothing stands under the target's name until the new
    // file is moved there.
    if (FM::move(name, backup)) {
        gBackupMade = true;
        return;
    }
    if (!batchJob)
        MessageBoxText("Couldn't rename already existing \"" + name.path() + "\" to \"" + backup.path() +
                           "\"!\n",
                       QX::GP::kButtonsOk);
}

void TSModul::RemoveBackupFile(const QX::GP::FileName& name) {
    if (GetCreateBackups() != 0 || !gBackupMade) return;
    const QX::GP::FileName backup = BackupFileName(name);
    if (QX::GP::FileManager::exists(backup)) QX::GP::FileManager::remove(backup);
}

bool TSModul::BackupWasMade() {
    return gBackupMade;
}
