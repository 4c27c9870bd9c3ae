/*
 * Turns file choices and button presses into commands for the ensemble's audio controller. A
 * chosen file passes through SetFile, which takes over its folder, rescans it and gives the
 * matching index to SelectFile, which loads the entry. All commands share the one mCommand record,
 * so its file and loop values stay in place from one command to the next. Its active field is only
 * read here, to decide on resuming, on settling at the end and on the output names.
 */
#include "TPlayDeck.h"

#include "DeckPortNames.h"
#include "FileChooser.h"
#include "ModuleTypeId.h"
#include "SampleFileCommands.h"
#include "Settings.h"
#include "TSModul.h"

#include "Common/CString_GP.h"
#include "Files/FileManager_GP.h"
#include "Files/FileSearch_GP.h"
#include "Files/FileTypeManager_GP.h"
#include "Threading/Thread_GP.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace {

constexpr const char* kFolderSetting = "PlayDeckDirectory";
constexpr const char* kLastFileSetting = "PlayDeckLastFileName";
constexpr int32_t kRedrawAll = 0x7FFFFFFF;
// After the player stopped, the device's last blocks die out before the deck goes.
constexpr int kStopSettleMs = 500;

// An empty path gives an empty name, which ScanDirectory and ChooseFile test for with isEmpty.
QX::GP::FileName FolderName(const std::string& path) {
    QX::GP::FileName folder;
    if (!path.empty()) folder.setParentDirectory(path);
    return folder;
}

} // namespace

TPlayDeck::TPlayDeck(TEnsemble* ensemble) : mEnsemble(ensemble) {
    const std::string folder = GetSettingString(TStr(kFolderSetting), TStr("")).GetText();
    if (!folder.empty()) mFolder = FolderName(folder);
}

TPlayDeck::~TPlayDeck() {
    // A player without a file has nothing to stop.
    TAudioIO* audio = Controller();
    if (audio == nullptr || !audio->IsPlayerLoaded()) return;
    // Read before Stop, because Stop passes mCommand to the controller and active may differ
    // afterwards.
    const bool wasActive = mCommand.active != 0;
    Stop();
    if (wasActive) QX::GP::sleep(kStopSettleMs);
}

TAudioIO* TPlayDeck::Controller() const {
    return mEnsemble != nullptr ? TAudioIO::Of(*mEnsemble) : nullptr;
}

void TPlayDeck::Execute(int32_t code) {
    // The code is stored even when there is no controller to run it.
    mCommand.code = code;
    if (TAudioIO* audio = Controller()) audio->ExecuteDeckCommand(mCommand);
}

void TPlayDeck::Update() {
    // The status comes first, so that the display and the output names work from the refreshed
    // mCommand.
    Execute(DeckCommand::kUpdateStatus);
    if (mForm != nullptr) mForm->UpdateDisplay(*this, IPlayerboxDisplay::kStatusChanged, 0);
    NameInputOutputs();
}

void TPlayDeck::NameInputOutputs() {
    TSModul* input = mEnsemble != nullptr ? mEnsemble->GetPlayerModule() : nullptr;
    if (input == nullptr || input->mType != MT_AudioIn) return;
    decknames::NameOutputs(*input, mCommand.active != 0, {"Pl L", "Pl R"});
}

void TPlayDeck::SetFile(const QX::GP::FileName& file) {
    mFolder = FolderName(file.getDirectoryPath());
    // The name is copied before the scan, which clears mFiles: the caller's reference may point to
    // an entry of that list.
    const std::string wanted = file.fileName();
    ScanDirectory();
    if (mFiles.empty()) {
        SelectFile(-1);
    } else {
        for (std::size_t i = 0; i < mFiles.size(); ++i) {
            // The first match wins. If the list has files but none of this name, nothing is
            // selected and the player's file stays as it was.
            if (QX::GP::compareText(mFiles[i].fileName().c_str(), wanted.c_str(), false) == 0) {
                SelectFile(static_cast<int>(i));
                break;
            }
        }
    }
    if (WritesSettings()) SetSettingString(TStr(kFolderSetting), TStr(mFolder.getDirectoryPath().c_str()));
}

bool TPlayDeck::WritesSettings() const {
    // A batch job writes no settings.
    return mEnsemble == nullptr || !mEnsemble->IsBatchMode();
}

void TPlayDeck::ScanDirectory() {
    mFiles.clear();
    if (!mFolder.isEmpty()) {
        for (const int type : {QX::GP::kStandardTypeAiff, QX::GP::kStandardTypeWav}) {
            QX::GP::FileSearch search(QX::GP::FileTypeManager::getStandardType(type), mFolder, false);
            QX::GP::FileName found;
            // Start of this type's entries, so that the sort below leaves the earlier type alone.
            // With 3 AIFF files found, first is 3 for the WAV pass and only the entries from index
            // 3 on are sorted.
            const std::size_t first = mFiles.size();
            while (search.next(found))
                if (found.kind() == QX::GP::kKindFile) mFiles.push_back(found);
            // By name, as the system lists a folder: the same order on every file system.
            std::sort(mFiles.begin() + static_cast<std::ptrdiff_t>(first), mFiles.end(),
                      [](const QX::GP::FileName& a, const QX::GP::FileName& b) {
                          return QX::GP::compareText(a.fileName().c_str(), b.fileName().c_str(), false) < 0;
                      });
        }
    }
    if (mForm != nullptr) mForm->UpdateDisplay(*this, IPlayerboxDisplay::kListChanged, 0);
}

void TPlayDeck::SelectFile(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= mFiles.size()) {
        mCommand.file.clear();
        Execute(DeckCommand::kNoPlayFile);
    } else {
        // Kept from before the choose command, since it decides below whether the new file starts
        // playing.
        const bool wasActive = mCommand.active != 0;
        const QX::GP::FileName& entry = mFiles[static_cast<std::size_t>(index)];
        mCommand.file = entry;
        if (WritesSettings()) SetSettingString(TStr(kLastFileSetting), TStr(entry.fileName().c_str()));
        Execute(DeckCommand::kChoosePlayFile);
        // A controller that reports no loaded file after the choice means the load failed, so the
        // name is dropped and GetFileName returns an empty text. Without a controller the name is
        // kept.
        if (TAudioIO* audio = Controller(); audio != nullptr && !audio->IsPlayerLoaded())
            mCommand.file.clear();
        if (wasActive) Execute(DeckCommand::kPlay);
    }
    if (mEnsemble != nullptr && mEnsemble->mpTopModule != nullptr)
        if (TSModul* input = mEnsemble->mpTopModule->FindByType(MT_AudioIn))
            input->UpdateStructureView(kRedrawAll);
    // The index goes out as it came in, so the display also receives -1 or another index outside
    // the list.
    if (mForm != nullptr) mForm->UpdateDisplay(*this, IPlayerboxDisplay::kSelectionChanged, index);
}

void TPlayDeck::SelectRecentFile(int index) {
    // Unlike SelectFile, which would close the player's file for such an index.
    if (index < 0 || static_cast<std::size_t>(index) >= mFiles.size()) return;
    SelectFile(index);
}

void TPlayDeck::ChooseFile() {
    if (mEnsemble == nullptr) return;
    // A deck folder that is unset or no longer exists is replaced by the general sample folder
    // before the dialog opens.
    if (mFolder.isEmpty() || !QX::GP::FileManager::directoryExists(mFolder))
        mFolder = FolderName(samplefiles::SampleFolder());
    FileChoice choice;
    choice.kind = FileChoice::kOpen;
    choice.title = "Select an Audio File...";
    choice.folder = mFolder.getDirectoryPath();
    choice.group = QX::GP::FileTypeManager::getGroup(QX::GP::kStandardGroupAudio);
    QX::GP::FileName chosen;
    // The leading :: is needed because the member function of the same name hides the global one.
    if (::ChooseFile(choice, chosen)) SetFile(chosen);
}

void TPlayDeck::SetFileFromEnsemble(const QX::GP::FileName& file, const QX::GP::FileName& ensembleFile) {
    if (file.isEmpty()) return;
    // The file itself, then its name beside the ensemble's file, then in the deck's folder.
    for (const QX::GP::FileName* place :
         {&file, &ensembleFile, static_cast<const QX::GP::FileName*>(&mFolder)}) {
        // For file /a/x.wav, ensemble /b/e and deck folder /c, the candidates are /a/x.wav,
        // /b/x.wav and /c/x.wav. The first one whose folder exists is taken, whether or not the
        // file is in it. Comparing addresses tells the file's own entry, which already has the
        // right name, from the other two.
        if (place->isEmpty()) continue;
        QX::GP::FileName candidate = *place;
        if (place != &file) candidate.setFileName(file.fileName());
        if (QX::GP::FileManager::directoryExists(candidate)) {
            SetFile(candidate);
            return;
        }
    }
}

TStr TPlayDeck::GetFileName() const {
    return TStr(mCommand.file.path().c_str());
}

void TPlayDeck::Play() {
    Execute(DeckCommand::kPlay);
}

void TPlayDeck::Pause() {
    Execute(DeckCommand::kPause);
}

void TPlayDeck::Stop() {
    Execute(DeckCommand::kStop);
}

void TPlayDeck::SetLoop(bool loop) {
    // Stored in the shared record, so later commands carry the loop choice too.
    mCommand.loop = loop ? 1 : 0;
    Execute(DeckCommand::kSetLoop);
}
