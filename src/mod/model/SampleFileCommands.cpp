/*
 * Carries out the file commands of sample players and tape decks. The commands that open a dialog
 * check the module type first, ask for a file and hand it to a loader, which can also be called
 * directly with a name. The loaders for sample maps suspend the module before they touch its map
 * and call EndSampleLoad once the try block is done, whether it succeeded or threw, and they turn
 * a std::exception into a message box and a false result. They also remember the file's folder, in
 * a static string shared by all modules and in the settings, where the next dialog starts.
 */
#include "SampleFileCommands.h"

#include "FileChooser.h"
#include "ModuleTypeId.h"
#include "SampleImportManager.h"
#include "Settings.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "THDStreaming.h"
#include "TRecordBuffer.h"
#include "TapeDeck.h"
#include "TSrcVar.h"
#include "TEnsemble.h"
#include "TMessageText.h"
#include "TSModul.h"
#include "TStr.h"
#include "DocumentObserver.h"

#include "Files/FileTypeManager_GP.h"

#include <exception>
#include <string>

namespace samplefiles {
namespace {

// Message text numbers. Loading a sample or a map passes the path and the reason, while the other
// three pass only the reason, so the arguments in a text have to match the way Report is called
// for it.
enum SampleFileMessage : unsigned {
    kMsgLoadSample = 21082,
    kMsgReplaceSample = 21083,
    kMsgLoadMap = 21084,
    kMsgReload = 21085,
    kMsgExportFailed = 21246,
};

constexpr const char* kFolderSetting = "AudioWorkDir";

// Relies on the type numbers from MT_Sampler to MT_Lookup being one unbroken run: a type inserted
// between them becomes a sample player for each command here.
bool IsSamplePlayer(int type) {
    return type >= MT_Sampler && type <= MT_Lookup;
}

bool IsTapeDeck(int type) {
    return IsTapeDeckType(type);
}

// The folder as set in this run (the settings store may keep nothing, as in a test program).
std::string& CurrentFolder() {
    static std::string folder;
    return folder;
}

// Both places are written because SampleFolder reads the string first and turns to the setting
// only while the string is empty.
void SetSampleFolder(const QX::GP::FileName& name) {
    CurrentFolder() = name.getDirectoryPath();
    SetSettingString(TStr(kFolderSetting), TStr(CurrentFolder().c_str()));
}

// With a path, argument 1 is the path and argument 2 the reason; with an empty path the reason
// moves up to argument 1. A map that fails to load thus reads "Couldn't load map", the path, and
// the reason on the next line.
void Report(unsigned id, const std::string& path, const char* what) {
    TMessageText message(id);
    if (path.empty()) {
        message.SetArg(1, TStr(what));
    } else {
        message.SetArg(1, TStr(path.c_str()));
        message.SetArg(2, TStr(what));
    }
    MessageOkMsg(message);
}

// Returns false when the user cancels, and the callers then leave without using the chosen name.
// The start folder is looked up anew for each dialog, so it follows the last remembered file.
bool AskForFile(const char* title, QX::GP::FileTypeGroupHandle group, QX::GP::FileName& chosen) {
    FileChoice choice;
    choice.kind = FileChoice::kOpen;
    choice.title = title;
    choice.folder = SampleFolder();
    choice.group = group;
    return ChooseFile(choice, chosen);
}

// The entry becomes the map's one selected entry and its selected index.
void SelectEntry(TAudioFileMap& map, TAudioFileMapEntry* entry) {
    // Clearing comes first, or entries selected earlier would stay selected beside the new one.
    // The index is then found by searching for the pointer.
    map.ClearSelection();
    entry->SetSelected(1);
    for (int32_t i = 0; i < map.GetNumEntries(); ++i)
        if (map.GetEntryAt(i) == entry) map.SetSelectedIndex(i);
    map.SetModified(1);
}

// A module outside an ensemble, or an ensemble without an observer, still gets its panel views
// updated; only the properties are skipped.
void RefreshViews(TSModul& module) {
    module.UpdatePanelViews(-1);
    if (module.mpEnsemble != nullptr && module.mpEnsemble->mpObserver != nullptr)
        module.mpEnsemble->mpObserver->RefreshProperties(&module);
}

} // namespace

// Recording counts in memory mode and disk mode alike, whereas a busy stream counts only in disk
// mode. Without a record buffer the disk part is false, so the answer rests on recording alone.
bool TapeJobPending(const TSModul& module) {
    const bool disk = module.mpRecordBuffer != nullptr && module.mpRecordBuffer->IsDiskMode();
    return TapeDeck::IsRecording(module) ||
           (disk && module.mpDeckStream != nullptr && module.mpDeckStream->IsBusy());
}

void RememberSampleFolder(const QX::GP::FileName& name) {
    SetSampleFolder(name);
}

std::string SampleFolder() {
    if (!CurrentFolder().empty()) return CurrentFolder();
    return GetSettingString(TStr(kFolderSetting), TStr("")).GetText();
}

// The type is tested before the dialog opens, so an unsuitable module never asks for a file. This
// test is narrower than IsSamplePlayer: a Lookup is refused here although LoadSampleMap accepts
// it.
bool OpenSampleMapFile(TSModul& module, bool ignoreRootKey) {
    const int type = module.mType;
    if (!OpensSampleMapFile(type)) return false;
    QX::GP::FileName chosen;
    if (!AskForFile("Open Map File", QX::GP::FileTypeGroupHandle(), chosen)) return false;
    return LoadSampleMap(module, chosen, ignoreRootKey);
}

bool OpenAudioFile(TSModul& module, bool replace) {
    // Decks are handled first because the sample player test below would turn them away. They have
    // no map entries, so replace has no effect on them.
    if (IsTapeDeck(module.mType)) {
        QX::GP::FileName chosen;
        if (!AskForFile("Open Audio File", QX::GP::FileTypeManager::getGroup(QX::GP::kStandardGroupAudio),
                        chosen))
            return false;
        return LoadTapeFile(module, chosen);
    }
    if (!IsSamplePlayer(module.mType)) return false;
    const bool lookup = module.mType == MT_Lookup;
    TAudioFileMapEntry* current = module.mpSampleEntry;
    // Decides just the dialog's title; the branches after the dialog choose the action from the
    // same values. A Sampler asked to replace without a current entry gets "Add Sample File" and
    // then adds, while a Lookup gets "Replace Sample File" even when replace is false.
    const bool replacing = (replace && current != nullptr) || lookup;
    QX::GP::FileName chosen;
    if (!AskForFile(replacing ? "Replace Sample File" : "Add Sample File",
                    QX::GP::FileTypeManager::getGroup(QX::GP::kStandardGroupAudio), chosen))
        return false;
    if (lookup) return LoadSampleMap(module, chosen);
    if (replace && current != nullptr) return ReplaceSample(module, chosen, current);
    return AddSampleFile(module, chosen);
}

bool AddSampleFile(TSModul& module, const QX::GP::FileName& name) {
    TAudioFileMap* map = module.mpSampleMap;
    if (!IsSamplePlayer(module.mType) || map == nullptr) return false;
    // From here each path must reach EndSampleLoad, which is why the checks that return early
    // stand above this call.
    module.SuspendForSampleLoad();
    bool result = true;
    TAudioFileMapEntry* added = nullptr;
    try {
        added = map->AddSampleFiles(name);
    } catch (const std::exception& e) {
        Report(kMsgLoadSample, name.path(), e.what());
        result = false;
    }
    SetSampleFolder(name);
    // Still null when the load threw, so a failed add leaves the selection and the editor as they
    // were.
    if (added != nullptr) {
        SelectEntry(*map, added);
        module.UpdateMapEditor();
    }
    module.EndSampleLoad();
    return result;
}

bool ReplaceSample(TSModul& module, const QX::GP::FileName& name, TAudioFileMapEntry* entry) {
    TAudioFileMap* map = module.mpSampleMap;
    if (entry == nullptr || !IsSamplePlayer(module.mType) || map == nullptr) return false;
    module.SuspendForSampleLoad();
    bool result = true;
    try {
        // The file is loaded into the existing entry, so the map keeps its number of entries. If
        // this throws, the two steps after it are skipped and the selection stays unchanged.
        entry->LoadFromFile(name);
        SelectEntry(*map, entry);
        module.UpdateMapEditor();
    } catch (const std::exception& e) {
        Report(kMsgReplaceSample, std::string(), e.what());
        result = false;
    }
    module.EndSampleLoad();
    SetSampleFolder(name);
    return result;
}

bool LoadSampleMap(TSModul& module, const QX::GP::FileName& name, bool ignoreRootKey) {
    TAudioFileMap* map = module.mpSampleMap;
    if (!IsSamplePlayer(module.mType) || map == nullptr) return false;
    module.SuspendForSampleLoad();
    bool result = true;
    try {
        map->LoadFromFile(name, ignoreRootKey);
    } catch (const std::exception& e) {
        Report(kMsgLoadMap, name.path(), e.what());
        result = false;
    }
    module.EndSampleLoad();
    // Runs after the module has been released and on failure too, so the views show whatever the
    // map holds now.
    RefreshViews(module);
    SetSampleFolder(name);
    return result;
}

void ImportSamples(TSModul& module) {
    if (!IsSamplePlayer(module.mType)) return;
    DocumentObserver* controller = module.mpEnsemble != nullptr ? module.mpEnsemble->mpObserver : nullptr;
    // The manager lives on the stack and lasts just as long as the call that runs the dialog. Its
    // controller is null for a module without an ensemble or observer.
    SampleImportManager manager(controller, &module);
    RunSampleImport(manager, "Import");
    module.UpdateMapEditor();
}

void ReloadAudioData(TSModul& module) {
    if (IsTapeDeck(module.mType)) {
        if (module.mpRecordBuffer == nullptr) return;
        try {
            module.mpRecordBuffer->EnsureLoaded();
        } catch (const std::exception& e) {
            Report(kMsgReload, std::string(), e.what());
        }
        return;
    }
    TAudioFileMap* map = module.mpSampleMap;
    // Tested before the suspend, so a Grain Cloud keeps its mode untouched.
    if (!IsSamplePlayer(module.mType) || module.mType == MT_GrainCloud || map == nullptr) return;
    module.SuspendForSampleLoad();
    try {
        map->ReloadAll();
    } catch (const std::exception& e) {
        Report(kMsgReload, std::string(), e.what());
    }
    module.EndSampleLoad();
}

bool LoadTapeFile(TSModul& module, const QX::GP::FileName& name) {
    TRecordBuffer* tape = module.mpRecordBuffer;
    if (!IsTapeDeck(module.mType) || tape == nullptr) return false;
    const QX::GP::FileName file = TapeFileName(name);
    bool result = true;
    try {
        tape->Load(file);
        // The length comes in milliseconds and the range is in seconds: 2500 ms gives an upper end
        // of 2.5.
        if (module.mpSrcVar != nullptr)
            module.mpSrcVar->mRangeHigh = static_cast<float>(tape->GetLengthMs()) * 0.001f;
    } catch (const std::exception& e) {
        MessageOk(e.what());
        if (module.mpSrcVar != nullptr) module.mpSrcVar->mRangeHigh = 0.0f;
        result = false;
    }
    RefreshViews(module);
    return result;
}

void SaveModuleAudioFile(TSModul& module) {
    TRecordBuffer* tape = module.mpRecordBuffer;
    // A deck that records or whose tape is changing has a job pending: nothing is saved then.
    if (!IsTapeDeck(module.mType) || tape == nullptr || TapeJobPending(module)) return;
    FileChoice choice;
    choice.kind = FileChoice::kSave;
    choice.title = "Save Audio File";
    choice.file = tape->GetFileName();
    choice.folder = SampleFolder();
    choice.group = QX::GP::FileTypeManager::getGroup(QX::GP::kStandardGroupAudio);
    QX::GP::FileName chosen;
    if (!ChooseFile(choice, chosen)) return;
    try {
        tape->Save(chosen);
        // Reached only when Save did not throw, so a failed export leaves the module with its old
        // file name.
        if (module.mFileName.Get() != nullptr) module.mFileName->SetFileName(chosen);
    } catch (const std::exception& e) {
        Report(kMsgExportFailed, std::string(), e.what());
    }
    RefreshViews(module);
}

bool OverwriteTapeFile(TSModul& module) {
    TRecordBuffer* tape = module.mpRecordBuffer;
    if (!IsTapeDeck(module.mType) || tape == nullptr || TapeJobPending(module)) return false;
    bool written = false;
    try {
        // A result of 0 means that nothing was written and no exception came, so the caller gets
        // false without a message.
        written = tape->SaveToOwnFile() != 0;
    } catch (const std::exception& e) {
        Report(kMsgExportFailed, std::string(), e.what());
        written = false;
    }
    RefreshViews(module);
    return written;
}

} // namespace samplefiles
