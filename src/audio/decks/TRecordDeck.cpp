/*
 * Turns each recorder action into a code in one command record, runs it through the ensemble's
 * audio controller and shows the result in the recorder window. The record carries requests in and
 * results back, so a field such as the target file or the new name must be filled in before
 * Execute. A file from the dialog or from an ensemble goes through SetFile, which gets the length
 * before the window is told. The functions at the end build both decks and hand them to the
 * ensemble.
 */
#include "TRecordDeck.h"

#include "DeckPortNames.h"
#include "FileChooser.h"
#include "ModuleTypeId.h"
#include "SampleFileCommands.h"
#include "TMessageText.h"
#include "TPlayDeck.h"
#include "TSModul.h"

#include "Files/FileManager_GP.h"
#include "Files/FileTypeManager_GP.h"
#include "Streams/FileStream_GP.h"
#include "Streams/Storage_GP.h"

#include <memory>

namespace {

enum RecordDeckMessage : unsigned {
    kMsgCannotSetUp = 21400,
};

constexpr const char* kUntitled = "untitled Audiofile";

QX::GP::FileTypeHandle WavType() {
    return QX::GP::FileTypeManager::getStandardType(QX::GP::kStandardTypeWav);
}

// The name when its folder exists; otherwise the "AudioWorkDir" folder.
QX::GP::FileName InWorkFolder(const QX::GP::FileName& file) {
    // The file itself need not exist, just its folder. The fallback carries no file name, and it
    // is empty when there is no work folder either.
    if (!file.isEmpty() && QX::GP::FileManager::directoryExists(file)) return file;
    QX::GP::FileName folder;
    const std::string work = samplefiles::SampleFolder();
    if (!work.empty()) folder.setParentDirectory(work);
    return folder;
}

} // namespace

TRecordDeck::TRecordDeck(TEnsemble* ensemble) : mEnsemble(ensemble) {
    mCommand.timeValid = 1;
    const std::string work = samplefiles::SampleFolder();
    if (!work.empty()) mCommand.file.setParentDirectory(work);
    // The type has to be set before addTypeExtension, which takes the extension from it: the name
    // becomes "untitled Audiofile.wav".
    mCommand.file.setFileType(WavType());
    mCommand.file.setFileName(kUntitled);
    mCommand.file.addTypeExtension();
}

TAudioIO* TRecordDeck::Controller() const {
    return mEnsemble != nullptr ? TAudioIO::Of(*mEnsemble) : nullptr;
}

void TRecordDeck::Execute(int32_t code) {
    mCommand.code = code;
    if (TAudioIO* audio = Controller()) audio->ExecuteRecorderCommand(mCommand);
}

void TRecordDeck::Display(int reason) {
    // Unlike the status updates in Update, these reach a window that is not open as well.
    if (mForm != nullptr) mForm->UpdateDisplay(*this, reason);
}

void TRecordDeck::Update() {
    // Runs first, because the window and the port names below both use the playing flag it
    // refreshes.
    Execute(RecorderFileSpec::kUpdateRecStatus);
    if (mForm != nullptr && mForm->IsOpen()) mForm->UpdateDisplay(*this, IRecorderboxDisplay::kStatusChanged);
    NameOutputInputs();
}

void TRecordDeck::NameOutputInputs() {
    TSModul* output = mEnsemble != nullptr ? mEnsemble->GetOutputModule() : nullptr;
    if (output == nullptr || output->mType != MT_AudioOut) return;
    decknames::NameInputs(*output, mCommand.playing != 0, {"1+R", "2+R"});
}

void TRecordDeck::ChooseFile() {
    // Relies on the flags of the last command run.
    if (mCommand.recording != 0 || mCommand.playing != 0) return;
    mFile = InWorkFolder(mFile);
    FileChoice choice;
    choice.kind = FileChoice::kSave;
    choice.title = "Create Audio File to record to...";
    choice.file = mFile;
    choice.folder = mFile.getDirectoryPath();
    if (const QX::GP::FileType* wav = WavType().get()) choice.group = wav->group();
    QX::GP::FileName chosen;
    // The :: is needed, since the member function of the same name hides the free one.
    if (!::ChooseFile(choice, chosen)) return;
    if (QX::GP::FileManager::exists(chosen)) {
        // The file must be writable, or the recording could not replace it.
        QX::GP::FileStream stream;
        const bool writable = stream.open(chosen, QX::GP::kModeReadWrite);
        // Closed before SetFile, so the deck does not hold the file when the controller looks at
        // it.
        stream.close();
        if (!writable) {
            TMessageText message(kMsgCannotSetUp);
            message.SetArg(1, TStr(chosen.path().c_str()));
            MessageOkMsg(message);
            return;
        }
    }
    SetFile(chosen);
}

void TRecordDeck::SetFile(const QX::GP::FileName& file) {
    mFile = file;
    // Set before Execute, which measures the file named here.
    mCommand.file = file;
    Execute(RecorderFileSpec::kRecordLength);
    Display(IRecorderboxDisplay::kFileChanged);
}

void TRecordDeck::Arm() {
    Execute(RecorderFileSpec::kRecordArm);
}

void TRecordDeck::Pause() {
    Execute(RecorderFileSpec::kRecordPause);
}

void TRecordDeck::Play() {
    Execute(RecorderFileSpec::kRecordPlay);
}

void TRecordDeck::Stop() {
    Execute(RecorderFileSpec::kRecordStop);
    Display(IRecorderboxDisplay::kFileChanged);
}

void TRecordDeck::NewFile() {
    Execute(RecorderFileSpec::kRecordNewFile);
    Display(IRecorderboxDisplay::kFileChanged);
}

void TRecordDeck::Rename(const std::string& name) {
    mCommand.newName = name;
    Execute(RecorderFileSpec::kRecordRename);
    Display(IRecorderboxDisplay::kFileChanged);
}

void TRecordDeck::SetLoop(bool loop) {
    mCommand.loop = loop ? 1 : 0;
    if (TAudioIO* audio = Controller()) audio->SetRecorderLoop(loop);
}

TStr TRecordDeck::GetFileName() const {
    return TStr(mCommand.file.path().c_str());
}

void TRecordDeck::SetFileFromEnsemble(const QX::GP::FileName& file,
                                      const QX::GP::FileName& /*ensembleFile*/) {
    // The extension includes its dot, so a size below 2 means no letters follow it; ".wav" is
    // looked up as "wav".
    if (file.isEmpty() || file.extension().size() < 2 || !QX::GP::FileManager::directoryExists(file)) return;
    const QX::GP::FileTypeHandle type =
        QX::GP::FileTypeManager::findUniqueTypeByExtension(file.extension().substr(1));
    if (!type || type == QX::GP::FileTypeManager::getStandardType(QX::GP::kStandardTypeUnknown)) return;
    QX::GP::FileName target = file;
    target.setFileType(type);
    SetFile(target);
}

void CreateDecks(std::unique_ptr<IDeckStatus>& player, std::unique_ptr<IDeckStatus>& recorder,
                 TEnsemble& ensemble) {
    recorder = std::make_unique<TRecordDeck>(&ensemble);
    player = std::make_unique<TPlayDeck>(&ensemble);
}

void CreateEnsembleDecks(TEnsemble& ensemble) {
    std::unique_ptr<IDeckStatus> player;
    std::unique_ptr<IDeckStatus> recorder;
    CreateDecks(player, recorder, ensemble);
    // SetDecks takes the recorder first and CreateDecks the player first. Both pointers have the
    // same type, so the compiler would accept a swap.
    ensemble.SetDecks(std::move(recorder), std::move(player));
}
