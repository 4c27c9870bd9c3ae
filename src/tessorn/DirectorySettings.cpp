#include "DirectorySettings.h"

#include "InstrumentLibrary.h"
#include "System/Registry_GP.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TStr.h"

#include <array>
#include <memory>
#include <string>

namespace {

constexpr const char* kNames[kDirectoryCount] = {
    "InstrDir",     "MacroDir", "EnsWorkDir", "InstrWorkDir", "MacroWorkDir", "SnapShotFilesWorkDir",
    "AudioWorkDir", "TmpDir",   "EditorPath", "TablePath",    "AkaiPath",     "ImagePath"};

// Written in this order at exit.
constexpr DirectoryId kSaveOrder[kDirectoryCount] = {
    kInstrDir,     kMacroDir, kSnapShotFilesWorkDir, kEnsWorkDir, kInstrWorkDir, kMacroWorkDir,
    kAudioWorkDir, kTmpDir,   kEditorPath,           kTablePath,  kImagePath,    kAkaiPath};

constexpr uint32_t kColors[kStandardColorCount] = {
    0xFF000000, 0xFFFFFFFF, 0xFF808080, 0xFFC0C0C0, 0xFF800000, 0xFFFF0000, 0xFF008000,
    0xFF00C000, 0xFF00FF00, 0xFF000080, 0xFF0000FF, 0xFF808000, 0xFFFFFF00, 0xFF800080,
    0xFFFF00FF, 0xFF008080, 0xFF00FFFF, 0xFF000000, 0xFFBDBCB5, 0xFFFFA000, 0xFFFFD535,
    0xFFAF7F2E, 0xFF4C4C4C, 0xFF0A0046, 0xFFFF0000, 0xFF303030, 0xFF939393};

bool gLoaded = false;
// What the store held of each folder at the load or at our last write: a value that differs at the
// exit was written by the program during the run.
std::array<std::string, kDirectoryCount> gStoredText;

// The folders the program moves in the store itself as files are opened and saved.
constexpr DirectoryId kMovedInStore[] = {kEnsWorkDir, kInstrWorkDir, kMacroWorkDir, kAudioWorkDir};

std::string StoredText(QX::GP::Registry* store, DirectoryId id) {
    std::string value;
    if (store != nullptr) store->readString(kNames[id], "", &value, QX::GP::kScopeUserThenMachine);
    return value;
}
std::array<std::unique_ptr<QX::GP::FileName>, kDirectoryCount> gFolders;
std::array<std::unique_ptr<uint32_t>, kStandardColorCount> gColors;

QX::GP::Registry* StoreOr(QX::GP::Registry* store) {
    return store != nullptr ? store : QX::GP::Registry::instance();
}

std::string FolderText(const IFileName* name) {
    return name != nullptr ? std::string(name->GetDirectory().GetText()) : std::string();
}

// The default text of a setting, from the values read before it.
std::string DefaultOf(DirectoryId id, const std::array<std::string, kDirectoryCount>& read) {
    switch (id) {
    case kInstrWorkDir:
        return read[kInstrDir];
    case kMacroWorkDir:
        return read[kMacroDir];
    case kTmpDir:
        return FolderText(GetTempFolderName());
    case kSnapShotFilesWorkDir:
    case kEditorPath:
        return {};
    default:
        return FolderText(GetApplicationFileName());
    }
}

} // namespace

const char* DirectorySettingName(DirectoryId id) {
    return id >= 0 && id < kDirectoryCount ? kNames[id] : "";
}

QX::GP::FileName* Directory(DirectoryId id) {
    return id >= 0 && id < kDirectoryCount ? gFolders[static_cast<size_t>(id)].get() : nullptr;
}

const uint32_t* StandardColor(int index) {
    return index >= 0 && index < kStandardColorCount ? gColors[static_cast<size_t>(index)].get() : nullptr;
}

bool AreDirectorySettingsLoaded() {
    return gLoaded;
}

void LoadDirectorySettings(QX::GP::Registry* store) {
    if (gLoaded) return;
    TEnsemble::InitStatics();
    for (int i = 0; i < kStandardColorCount; ++i)
        gColors[static_cast<size_t>(i)] = std::make_unique<uint32_t>(kColors[i]);
    for (auto& folder : gFolders)
        folder = std::make_unique<QX::GP::FileName>();
    store = StoreOr(store);
    std::array<std::string, kDirectoryCount> read;
    for (int i = 0; i < kDirectoryCount; ++i) {
        const auto id = static_cast<DirectoryId>(i);
        std::string value = StoredText(store, id);
        gStoredText[static_cast<size_t>(i)] = value;
        if (value.empty()) value = DefaultOf(id, read);
        read[static_cast<size_t>(i)] = value;
        if (value.empty()) continue;
        if (id == kEditorPath)
            *gFolders[static_cast<size_t>(i)] = QX::GP::FileName(value);
        else
            gFolders[static_cast<size_t>(i)]->setDirectory(value);
    }
    // The Insert menus' instrument and macro libraries.
    RebuildInstrumentLibrary(gFolders[kInstrDir]->getDirectoryPath());
    RebuildMacroLibrary(gFolders[kMacroDir]->getDirectoryPath());
    gLoaded = true;
}

void WriteDirectorySettings(QX::GP::Registry* store) {
    if (!gLoaded) return;
    store = StoreOr(store);
    if (store == nullptr) return;
    for (DirectoryId id : kSaveOrder) {
        const QX::GP::FileName& name = *gFolders[static_cast<size_t>(id)];
        const std::string text = id == kEditorPath ? name.path() : name.getDirectoryPath();
        store->writeString(kNames[id], text, false);
        gStoredText[static_cast<size_t>(id)] = text;
    }
}

void SaveDirectorySettings(QX::GP::Registry* store) {
    if (!gLoaded) return;
    // A work folder that the program moved in the store during the run (the last ensemble's,
    // instrument's, macro's or sample's folder) is newer than the one read at the start.
    for (DirectoryId id : kMovedInStore) {
        const std::string now = StoredText(StoreOr(store), id);
        if (now.empty() || now == gStoredText[static_cast<size_t>(id)]) continue;
        QX::GP::FileName folder;
        folder.setDirectory(now);
        *gFolders[static_cast<size_t>(id)] = folder;
    }
    WriteDirectorySettings(store);
    for (auto& folder : gFolders)
        folder.reset();
    for (auto& color : gColors)
        color.reset();
    InstrumentLibraryRoot().DeleteChildren();
    MacroLibraryRoot().DeleteChildren();
    TEnsemble::ExitStatics();
    gLoaded = false;
}
