/*
 * Moves a tape's audio between its buffer and its file and keeps the recorded length, the file
 * name and the storage mode matching each other. Load, Save and Rename wrap ReadFile, WriteFile
 * and RenameOnDisk, which do the work and throw on failure; Load re-binds the deck and passes the
 * failure on, while Save, Rename and OpenFile turn it into a message. mDiskMode decides what
 * mDataFrames counts: frames held in the buffer in memory mode, frames of the file in disk mode.
 * Code that replaces the buffer calls BeforeChange first and re-binds the deck afterwards, so that
 * the audio routine does not keep reading the old buffer.
 */
#include "TRecordBufferImpl.h"

#include "AudioFileInterface.h"
#include "AudioProcessingLink.h"
#include "FileChooser.h"
#include "Files/FileManager_GP.h"
#include "Files/FileTypeManager_GP.h"
#include "IAudioBuf.h"
#include "IAudioFile.h"
#include "Common/Message_GP.h"
#include "Settings.h"
#include "TAudioBuf.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "THDStreaming.h"
#include "TMessageText.h"
#include "TProgressWorker.h"
#include "TSModul.h"
#include "DocumentObserver.h"
#include "TapeDeck.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <string>

namespace FM = QX::GP::FileManager;

namespace {

// The arguments differ by message: the save and load failures take the file and then the reason,
// kMsgCouldNotRename the old and the new path. kMsgCouldNotRename and kMsgNameHoldsFolder become
// the text of an exception, which Rename then passes as argument 1 of kMsgRenameFailed.
enum RecordBufferMessage : unsigned {
    kMsgDropRecording = 20083,
    kMsgSaveFailed = 21240,
    kMsgReplaceFile = 21241,
    kMsgRenameFailed = 21242,
    kMsgCouldNotRename = 21243,
    kMsgNameHoldsFolder = 21244,
    kMsgLoadFailed = 21245,
};

// The composed text is held in a local, so its characters stay valid while the result is copied
// from them.
std::string Composed(TMessageText message) {
    const TStr text = message.Compose();
    return std::string(text.GetText(), static_cast<std::size_t>(text.GetLength()));
}

// Frames of the file's block while it is read.
constexpr int32_t kReadBlockFrames = 65536;

// Falls back to 44100 without an ensemble or when its rate is below 1, so the result is at least
// 1.
int32_t EnsembleRate(const TSModul& module) {
    const int32_t rate = module.mpEnsemble != nullptr ? module.mpEnsemble->GetSampleRate() : 0;
    return rate >= 1 ? rate : 44100;
}

// The program's own folder.
std::string ProgramFolder() {
    const IFileName* program = GetApplicationFileName();
    return program != nullptr ? program->GetFileName().getDirectoryPath() : std::string();
}

bool FolderExists(const std::string& folder) {
    return !folder.empty() && FM::exists(QX::GP::FileName(folder));
}

// The "TmpDir" folder, else the system's temporary folder, else the program's own folder.
std::string TmpFolder() {
    // The text is copied into a std::string within this statement, so nothing depends on how long
    // the returned setting lives.
    std::string folder = GetSettingString(TStr("TmpDir"), TStr("")).GetText();
    if (FolderExists(folder)) return folder;
    QX::GP::FileName temp;
    if (FM::getTempDirectory(temp) && FolderExists(temp.getDirectoryPath())) return temp.getDirectoryPath();
    return ProgramFolder();
}

// Frames of `ms` at `rate`, as the tape counts them (0.001 as a 32-bit float).
int32_t FramesOfMs(int32_t ms, int32_t rate) {
    // The float factor lies slightly above 0.001, so truncation does not lose a frame of a whole
    // result: 1000 ms at 44100 Hz gives 44100.002 and thus 44100. The excess shows on long tapes:
    // one hour at 44100 Hz gives 158760007 frames, not 158760000.
    const double frames = std::trunc(static_cast<double>(ms) * static_cast<double>(0.001f) * rate);
    return frames > 0.0 ? static_cast<int32_t>(frames) : 0;
}

// A 16-bit file of 1024 silent frames at 44100 Hz, for a tape that records to disk; an existing
// file stays as it is.
void CreateEmptyAudioFile(const QX::GP::FileName& name, int32_t channels) {
    CreateSilentAudioFile(name, channels);
}

} // namespace

// The buffer starts with no frames, and a channel count other than 2 gives a mono tape.
TRecordBufferImpl::TRecordBufferImpl(TSModul& module, int32_t channels) : mModule(module) {
    mpBuffer = TAudioBuf::Create(0, 1, 16, channels == 2 ? 2 : 1, EnsembleRate(module), 0, kGuardFrames);
    if (mpBuffer == nullptr) throw std::bad_alloc();
    try {
        MakeNewFileName();
    } catch (...) {
        // The destructor does not run when a constructor throws, so the buffer has to be destroyed
        // here.
        mpBuffer->Destroy();
        throw;
    }
}

TRecordBufferImpl::~TRecordBufferImpl() {
    if (mpBuffer != nullptr) mpBuffer->Destroy();
}

void TRecordBufferImpl::BeforeChange() {
    mModule.ReleaseTapeState();
}

void TRecordBufferImpl::AfterChange() {
    mModule.UpdateTapeDeckState(false);
}

// The 1 after Load means that loading did not throw; a failure leaves this method as an exception.
int32_t TRecordBufferImpl::EnsureLoaded() {
    if (mDiskMode != 0) return 1;
    if (!HasFileName()) return 0;
    Load(mFileName);
    return 1;
}

// The name is taken only after the read has succeeded, so a failed load leaves the tape with its
// former name. The deck is re-bound on both paths.
void TRecordBufferImpl::Load(const QX::GP::FileName& name) {
    BeforeChange();
    try {
        ReadFile(name);
    } catch (...) {
        AfterChange();
        throw;
    }
    mFileName = name;
    AfterChange();
    RefreshProperties();
}

void TRecordBufferImpl::ReadFile(const QX::GP::FileName& name) {
    EPtr<IAudioFile> file(OpenAudioFileForReading(name, kReadBlockFrames, 0));
    // Nothing has been changed yet: a file that cannot be opened leaves buffer and length as they
    // were.
    if (!file) throw std::logic_error("Couldn't open " + name.path());
    const int32_t frames = std::max<int32_t>(file->GetNumFileFrames(), 0);
    // An empty file still gets a buffer of one frame. In disk mode only the window is allocated,
    // however long the file is.
    mpBuffer->Allocate(mDiskMode != 0 ? kDiskWindowFrames : std::max<int32_t>(frames, 1));
    mpBuffer->SetSampleRate(file->GetSampleRate());
    mpBuffer->Clear();
    // The buffer has the frames it was given: the recorded length never lies beyond them.
    mDataFrames = 0;
    if (mDiskMode == 0) {
        file->Load(*mpBuffer);
        mModified = 0;
        mDataFrames = std::min(frames, mpBuffer->GetNumFrames());
    } else {
        // The length of the whole file, normally far more than the window holds, so it is not
        // limited to the buffer.
        mDataFrames = frames;
    }
    mpBuffer->FillGuardFrames();
    file->Close();
}

void TRecordBufferImpl::Save(const QX::GP::FileName& name) {
    try {
        WriteFile(name, mpBuffer->GetSampleRate());
        RefreshProperties();
    } catch (const std::exception& e) {
        TMessageText message(kMsgSaveFailed);
        message.SetArg(1, TStr(name.fileName().c_str()));
        message.SetArg(2, TStr(e.what()));
        MessageOkMsg(message);
    }
}

// 1 means that there was a name to save to, not that the file was written: Save shows a failure
// itself and returns normally.
int32_t TRecordBufferImpl::SaveToOwnFile() {
    if (!HasFileName()) return 0;
    Save(mFileName);
    return 1;
}

void TRecordBufferImpl::WriteFile(const QX::GP::FileName& name, int32_t rate) {
    // A tape being recorded is not complete: it is written once the recording has ended.
    if (mDiskMode != 0 || !HasData() || TapeDeck::IsRecording(mModule)) return;
    const int32_t frames = std::min(mDataFrames, mpBuffer->GetNumFrames());
    EPtr<IAudioFile> file(OpenAudioFileForWriting(name, 0, 1, 16, mpBuffer->GetNumChannels(), rate, 0, frames,
                                                  0, 0, 0, 0, frames - 1, 60, nullptr, 0));
    if (!file) return;
    file->Save(*mpBuffer, frames);
    file->Close();
    // Name and modified mark change only once the file is closed, so an exception before this
    // point leaves the tape marked as unsaved under its old name.
    mFileName = name;
    mModule.UpdateTapeDeckState(true);
    mModified = 0;
}

int32_t TRecordBufferImpl::GetLengthMs() const {
    return static_cast<int32_t>(mpBuffer->GetLengthMs());
}

void TRecordBufferImpl::SetLengthMs(int32_t ms) {
    ms = std::clamp(ms, 0, kMaxLengthMs);
    BeforeChange();
    try {
        // The length is counted at the buffer's present rate; a length of 0 still allocates one
        // frame.
        mpBuffer->Allocate(std::max(FramesOfMs(ms, mpBuffer->GetSampleRate()), 1));
        mpBuffer->Clear();
    } catch (const std::exception&) {
        // The old buffer stays; the deck re-reads it below.
    }
    // The recorded audio never lies beyond the buffer in memory mode.
    if (mDiskMode == 0) mDataFrames = std::min(mDataFrames, mpBuffer->GetNumFrames());
    AfterChange();
    RefreshProperties();
}

// The folder of the present name is kept while it exists. The number is raised until a name is
// free: with untitled.wav and untitled1.wav taken, the result is untitled2.wav. Only the name is
// chosen here; no file is made.
void TRecordBufferImpl::MakeNewFileName() {
    std::string folder = mFileName.kind() == 1 ? mFileName.getDirectoryPath() : std::string();
    if (folder.empty() || !FM::directoryExists(QX::GP::FileName(folder))) folder = TmpFolder();
    QX::GP::FileName name;
    name.setParentDirectory(folder);
    name.setBaseName("untitled");
    name.setFileType(QX::GP::FileTypeManager::getStandardType(QX::GP::kStandardTypeWav));
    name.addTypeExtension();
    for (int n = 1; FM::exists(name); ++n)
        name.setBaseName("untitled" + std::to_string(n));
    mFileName = name;
}

// In memory mode 500 frames asked of a 300-frame buffer become 300; in disk mode the count refers
// to the file and stays 500.
void TRecordBufferImpl::SetDataFrames(int32_t frames) {
    frames = std::max(frames, 0);
    mDataFrames = mDiskMode == 0 ? std::min(frames, mpBuffer->GetNumFrames()) : frames;
}

// A rate below 1 is ignored and the old one stays.
void TRecordBufferImpl::SetSampleRate(int32_t rate) {
    if (rate >= 1) mpBuffer->SetSampleRate(rate);
}

int32_t TRecordBufferImpl::SetDiskMode(bool on) {
    if (on == (mDiskMode != 0)) return 1;
    if (!on) {
        BeforeChange();
        // Must precede ReadFile, which looks at the mode to decide between loading the whole file
        // and allocating only the window.
        mDiskMode = 0;
        try {
            if (!HasFileName()) throw std::logic_error("no file");
            ReadFile(mFileName);
        } catch (const std::exception&) {
            try {
                // Without a readable file the tape becomes a cleared buffer of one second, since
                // the rate is also the number of frames in a second.
                mpBuffer->Allocate(mpBuffer->GetSampleRate());
                mpBuffer->Clear();
                mDataFrames = std::min<int32_t>(24, mpBuffer->GetNumFrames());
            } catch (const std::bad_alloc&) {
                mDataFrames = 0;
                // The deck is re-bound before the throw, because the common re-binding at the end
                // is skipped; the tape remains in memory mode.
                AfterChange();
                throw std::logic_error("Memory is getting low! Please save your work.");
            }
        }
    } else {
        // Asked before anything is touched, so a refusal leaves the deck and the recording as they
        // are. Without unsaved data there is no question.
        if (HasData() && mModified != 0 &&
            MessageBoxMsg(TMessageText(kMsgDropRecording), QX::GP::kButtonsYesNo) != QX::GP::kResultYes)
            return 0;
        mModified = 0;
        BeforeChange();
        // CreateFile assigns mFileName and may change its folder, so it is given a copy rather
        // than a reference to the member itself.
        if (!FM::exists(mFileName)) CreateFile(QX::GP::FileName(mFileName));
        mDiskMode = 1;
        try {
            // About 20 ms, some 882 frames at 44100 Hz. If the allocation fails, the switch to
            // disk mode still goes through.
            mpBuffer->Allocate(std::max(static_cast<int32_t>(mpBuffer->GetSampleRate() * 0.02f), 1));
            mpBuffer->Clear();
        } catch (const std::exception&) {
        }
    }
    mModule.RebindTapeState();
    RefreshProperties();
    return 1;
}

// In memory mode only the name changes; the recorded audio stays in the buffer.
int32_t TRecordBufferImpl::NewFile() {
    if (mDiskMode != 0) BeforeChange();
    MakeNewFileName();
    if (mDiskMode != 0) CreateFile(QX::GP::FileName(mFileName));
    OnFileChanged();
    return 0;
}

int32_t TRecordBufferImpl::CreateFile(const QX::GP::FileName& name) {
    mFileName = name;
    std::string folder = mFileName.getDirectoryPath();
    // Only the folder is replaced; the file keeps its own name.
    if (!FolderExists(folder)) mFileName.setParentDirectory(TmpFolder());
    CreateEmptyAudioFile(mFileName, mpBuffer->GetNumChannels());
    return 0;
}

int32_t TRecordBufferImpl::Rename(TStr name) {
    if (mDiskMode == 0) return 1;
    BeforeChange();
    // The stream works on the file about to be moved, so its jobs are stopped first.
    if (THDStreaming* stream = mModule.mpDeckStream) stream->StopJobs(true);
    try {
        return RenameOnDisk(std::string(name.GetText(), static_cast<std::size_t>(name.GetLength())));
    } catch (const std::exception& e) {
        TMessageText message(kMsgRenameFailed);
        message.SetArg(1, TStr(e.what()));
        MessageOkMsg(message);
    }
    return 0;
}

// Answers 0 when the user declines to replace a file and throws when the name is refused or the
// move fails. The colon is refused along with the slashes because it can introduce a drive.
int32_t TRecordBufferImpl::RenameOnDisk(const std::string& text) {
    // The new name stays in the file's folder: a name with a folder in it would move the file
    // elsewhere.
    if (text.empty() || text == "." || text == ".." || text.find_first_of("\\/:") != std::string::npos) {
        TMessageText message(kMsgNameHoldsFolder);
        message.SetArg(1, TStr(text.c_str()));
        throw std::logic_error(Composed(message));
    }
    const QX::GP::FileName old = mFileName;
    QX::GP::FileName renamed = mFileName;
    renamed.setFileName(text);
    // For a WAV tape "take2" becomes "take2.wav", while a name that brings an extension keeps it.
    if (renamed.extension().empty()) renamed.addTypeExtension();
    if (FM::exists(renamed)) {
        TMessageText question(kMsgReplaceFile);
        question.SetArg(1, TStr(renamed.path().c_str()));
        if (MessageBoxMsg(question, QX::GP::kButtonsYesNo) != QX::GP::kResultYes) return 0;
        FM::remove(renamed);
    }
    if (!FM::move(old, renamed)) {
        TMessageText message(kMsgCouldNotRename);
        message.SetArg(1, TStr(old.path().c_str()));
        message.SetArg(2, TStr(renamed.path().c_str()));
        throw std::logic_error(Composed(message));
    }
    // Taken only after the move, so a failed rename leaves the tape pointing at the old file.
    mFileName = renamed;
    OnFileChanged();
    return 1;
}

void TRecordBufferImpl::ChooseFile() {
    FileChoice choice;
    choice.kind = FileChoice::kOpen;
    choice.title = mDiskMode != 0 ? "Create a new Audio File..." : "Open Audio File...";
    choice.folder = TmpFolder();
    choice.group = QX::GP::FileTypeManager::getGroup(QX::GP::kStandardGroupAudio);
    QX::GP::FileName chosen;
    // The leading :: selects the global dialog function; without it the name would find this
    // method.
    if (::ChooseFile(choice, chosen)) OpenFile(chosen);
    RefreshProperties();
}

void TRecordBufferImpl::OpenFile(const QX::GP::FileName& name) {
    if (name.kind() == 0) return;
    // The type is settled first, so that creating and loading work with the same typed name.
    const QX::GP::FileName file = TapeFileName(name);
    try {
        if (mDiskMode != 0 && !FM::exists(file)) CreateFile(file);
        Load(file);
    } catch (const std::exception& e) {
        TMessageText message(kMsgLoadFailed);
        message.SetArg(1, TStr(file.path().c_str()));
        message.SetArg(2, TStr(e.what()));
        MessageOkMsg(message);
    }
}

void TRecordBufferImpl::RefreshProperties() {
    if (mModule.mpEnsemble != nullptr && mModule.mpEnsemble->mpObserver != nullptr)
        mModule.mpEnsemble->mpObserver->RefreshProperties(&mModule);
}

// Answers null when the ensemble has no audio processing or construction fails, so the caller has
// to allow for a deck without a tape.
TRecordBuffer* MakeRecordBuffer(TSModul& module, int32_t channels) {
    if (GetAudioProcessing(module.mpEnsemble) == nullptr) return nullptr;
    try {
        return new TRecordBufferImpl(module, channels);
    } catch (const std::exception&) {
        return nullptr;
    }
}
