// The player and recorder decks of the audio controller: the command engines that the decks call on
// the UI thread, and the per-frame and per-block deck service of the audio thread.
//
// Protocol between the threads: while audio may run, a command changes only flags, except after it
// has cleared the run flag of its deck and waited for the block in progress to end
// (WaitForDeckBlock); then no block touches that deck's stream and the stream's jobs run in their
// immediate form. The audio thread only copies samples and sets the end, punch and position values.
#include "TAudioIO.h"

#include "AudioFileInterface.h"
#include "FloatToInt.h"
#include "HiddenModuleValues.h"
#include "IBase.h"
#include "MidiFileTarget.h"
#include "TEnsemble.h"
#include "THDStreaming.h"
#include "TMFPlayer.h"
#include "TMessageText.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "TStr.h"

#include "Common/Message_GP.h"
#include "Files/FileManager_GP.h"
#include "Files/FileTypeManager_GP.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <thread>

namespace {

// String-table ids of the deck messages.
enum DeckMessage : unsigned {
    kMsgPlaybackInPlayer = 21070,
    kMsgSelectRecordFolder = 21071,
    kMsgRecordInPlayer = 21072,
    kMsgOverwrite = 21073,
    kMsgCannotOpen = 21074,
    kMsgChooseDirectory = 21075,
    kMsgRenameInUse = 21076,
    kMsgRenameOldInPlayer = 21077,
    kMsgRenameNewInPlayer = 21078,
    kMsgOverwriteExisting = 21079,
    kMsgCannotDelete = 21080,
    kMsgBadNewName = 21081,
};

constexpr const char* kUntitled = "untitled Audiofile";
constexpr std::uint32_t kIoModuleRedraw = 0x7FFFFFFF;

// The text goes into the message's argument 1, and the result is the button that closed the box,
// which callers compare with kResultOk before they overwrite a file.
int ShowDeckMessage(unsigned id, const std::string& arg, int buttons) {
    TMessageText message(id);
    message.SetArg(1, TStr(arg.c_str()));
    return MessageBoxMsg(message, buttons);
}

// A new name for a file in the same folder: a plain file name, no folder part.
bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find_first_of("/\\:") != std::string::npos) return false;
    // Two dots in a row are refused anywhere in the name, so "take..2" fails as well as "..",
    // while "Take 2" passes.
    return name.find("..") == std::string::npos;
}

} // namespace

// A stream ends through IBase's Destroy and not through delete, so the owning pointer needs this
// deleter.
void TAudioIO::StreamDeleter::operator()(THDStreaming* stream) const {
    if (stream != nullptr) static_cast<IBase*>(stream)->Destroy();
}

// Creates whichever stream does not exist yet and keeps one that does, so a call after a partial
// failure tries only for the missing one. Running out of memory or a logic_error from the factory
// gives false, and both command engines then return without touching the command. Other exceptions
// pass through to the caller.
bool TAudioIO::MakeDeckStreams() {
    try {
        if (!mPlayerStream) mPlayerStream.reset(MakeStreaming());
        if (!mRecorderStream) mRecorderStream.reset(MakeStreaming());
    } catch (const std::bad_alloc&) {
    } catch (const std::logic_error&) {
    }
    return mPlayerStream && mRecorderStream;
}

// Yields until mDoAudioMutex reads 0. The caller must clear the deck's run flag first, or the next
// block could take up the stream again right after the wait. Called from inside the engine's own
// block it returns at once, because a block that waits for its own end would hang. The line is
// printed at most once per wait, and only if there was something to wait for.
void TAudioIO::WaitForDeckBlock(const char* line) const {
    if (IsInOwnBlock()) return;
    bool told = false;
    while (mDoAudioMutex.load(std::memory_order_seq_cst) != 0) {
        if (!told) QX::GP::debugPrintf("%s", line);
        told = true;
        std::this_thread::yield();
    }
}

void TAudioIO::ClearInputMeters() {
    for (int k = 0; k < 2; ++k)
        mInMin[k] = mInMax[k] = 0.0f;
}

// ServeDecksBeforeChain writes these outputs only while the player plays or is paused. After a
// stop nothing there overwrites them, so without this the last sample would stand on the outputs
// as a constant level.
void TAudioIO::SilencePlayerOutputs() {
    TModuleMem* mem = mpInputModuleMem.load(std::memory_order_acquire);
    for (int k = 0; k < 2; ++k)
        if (float* slot = OutputSlot(mem, k)) *slot = 0.0f;
}

// True for a file open for playback, whether it runs, is paused or is stopped; mPlaying tells
// whether samples are being read.
bool TAudioIO::IsPlayerLoaded() const {
    return mPlayerStream && mPlayerStream->GetMode() == THDStreaming::kModePlayback;
}

// True from arming onwards, also while the recording is paused; mRecording tells whether frames
// are being written.
bool TAudioIO::IsRecording() const {
    return mRecorderStream && mRecorderStream->GetMode() == THDStreaming::kModeRecording;
}

// The choice is kept in mPlayerLoop even when there is no stream yet; StartPlayer and
// kChoosePlayFile hand it to the stream later.
void TAudioIO::SetPlayerLoop(bool loop) {
    if (mPlayerStream) mPlayerStream->SetLoop(loop);
    mPlayerLoop = loop ? 1 : 0;
}

void TAudioIO::SetRecorderLoop(bool loop) {
    if (mRecorderStream) mRecorderStream->SetLoop(loop);
    mRecorderLoop = loop ? 1 : 0;
}

IAudioProcessing::DeckSettings TAudioIO::GetDeckSettings() const {
    DeckSettings settings;
    settings.syncLength = TruncToInt(mDeckSyncLength);
    settings.syncStart = TruncToInt(mDeckSyncStart);
    settings.playerStartMode = mPlayerStartMode;
    settings.playerStopMode = mPlayerStopMode;
    settings.restart = mDeckRestart != 0 ? 1 : 0;
    settings.recorderLoop = mRecorderLoop;
    settings.playerLoop = mPlayerLoop;
    return settings;
}

// The loop flags go through their setters so that streams which already exist follow at once, and
// the restart flag is reduced to 0 or 1.
void TAudioIO::SetDeckSettings(const DeckSettings& settings) {
    mDeckSyncLength = static_cast<float>(settings.syncLength);
    mDeckSyncStart = static_cast<float>(settings.syncStart);
    mPlayerStartMode = settings.playerStartMode;
    mPlayerStopMode = settings.playerStopMode;
    mDeckRestart = settings.restart != 0 ? 1 : 0;
    SetRecorderLoop(settings.recorderLoop != 0);
    SetPlayerLoop(settings.playerLoop != 0);
}

// The recorder commands ask this before they write, play, rename or replace a file, so that they
// do not work on one the player has open. The stored name counts only while the stream is in
// playback mode.
bool TAudioIO::PlayerHolds(const QX::GP::FileName& file) const {
    return IsPlayerLoaded() && mPlayerFile == file;
}

void TAudioIO::RefreshIoModules() {
    if (mpPlayerModule != nullptr) mpPlayerModule->UpdateStructureView(static_cast<int32_t>(kIoModuleRedraw));
    if (mpOutputModule != nullptr) mpOutputModule->UpdateStructureView(static_cast<int32_t>(kIoModuleRedraw));
}

// ---------------------------------------------------------------------------------------------
// Player

// Starts the player from its beginning unless a deck already plays (on any thread: the stream is
// rewound whenever it is stopped).
void TAudioIO::StartPlayer() {
    if (!IsPlayerLoaded()) return;
    // File frames per engine frame: a 48000 Hz file in a 44100 Hz engine gives about 1.0884. It is
    // worked out on each start, so it follows the engine's current rate.
    mPlayerRateRatio = mPlayerStream->GetSampleRate() / SampleRate();
    if (mPlaying.Get() == 0 && mRecorderPlaying.Get() == 0) {
        mPlayerPos.store(0.0, std::memory_order_release);
        mPlayerStream->SetLoop(mPlayerLoop != 0);
        mPlayerPaused = 0;
        // Set last, because from here on the audio thread may read the stream and needs the
        // position, loop and pause values already in place.
        mPlaying = 1;
    }
}

// Needs an existing stream; the callers check that the player is loaded. The flag is cleared
// before the wait and the stream rewound after it, so no block reads the stream while it is being
// rewound.
void TAudioIO::StopPlayer() {
    mPlaying = 0;
    SilencePlayerOutputs();
    WaitForDeckBlock("PlayerStopAction waiting on mDoAudioMutex\n");
    mPlayerStream->Stop(true);
    mPlayerPos.store(0.0, std::memory_order_release);
    mPlayerPaused = 0;
}

void TAudioIO::ExecuteDeckCommand(DeckCommand& command) {
    if (!MakeDeckStreams()) return;
    THDStreaming& stream = *mPlayerStream;
    // Read once on entry. kChoosePlayFile changes the mode and kUpdateStatus may rewind, so both
    // ask the stream again afterwards.
    const bool loaded = stream.GetMode() == THDStreaming::kModePlayback;
    switch (command.code) {
    case DeckCommand::kPlay:
        // From the beginning again: a paused or played stream is rewound first (no block reads
        // it while neither deck plays).
        if (loaded && mPlaying.Get() == 0 && mRecorderPlaying.Get() == 0 &&
            (mPlayerPaused.Get() != 0 || mPlayerPos.load(std::memory_order_acquire) != 0.0)) {
            WaitForDeckBlock("PlayerStopAction waiting on mDoAudioMutex\n");
            stream.Stop(true);
        }
        StartPlayer();
        // A paused player counts as active. With nothing loaded StartPlayer returns early and the
        // result is 0.
        command.active = mPlaying.Get() != 0 || mPlayerPaused.Get() != 0;
        break;
    case DeckCommand::kPause:
        if (!loaded) break;
        // Pause toggles between playing and paused, and a stopped player matches neither branch.
        // The position is not touched, so the next pause plays on from it: 1000 engine frames into
        // a 48 kHz file at 44.1 kHz that is about file frame 1088.
        if (mPlaying.Get() != 0 && mPlayerPaused.Get() == 0) {
            mPlaying = 0;
            mPlayerPaused = 1;
            SilencePlayerOutputs();
        } else if (mPlayerPaused.Get() != 0 && mPlaying.Get() == 0) {
            mPlayerPaused = 0;
            mPlaying = 1;
        }
        break;
    case DeckCommand::kSetLoop:
        SetPlayerLoop(command.loop != 0);
        break;
    case DeckCommand::kStop:
        if (loaded) StopPlayer();
        break;
    case DeckCommand::kChoosePlayFile:
        mPlaying = 0;
        mPlayerFileReady = 0;
        WaitForDeckBlock("kChoosePlayFile waiting on mDoAudioMutex\n");
        stream.Close(true);
        // The held name is cleared before the new file is opened and set again only after success,
        // so a failed open leaves PlayerHolds false for every file.
        mPlayerFile.clear();
        mDeckFile = command.file;
        stream.BeginPlayback(mDeckFile, 2, mPlayerLoop != 0, true);
        mPlayerAtEnd = 0;
        mPlayerPos.store(0.0, std::memory_order_release);
        mPlayerPaused = 0;
        // Success is read from the stream's state. If the open failed, the length and sample rate
        // in the command keep the values the caller passed in.
        if (stream.GetMode() == THDStreaming::kModePlayback && stream.HasFile()) {
            mPlayerFile = mDeckFile;
            mPlayerFileReady = 1;
            // Milliseconds become seconds: 100003 frames at 48000 Hz are about 2083.4 ms, reported
            // as 2.0834.
            command.length = static_cast<float>(stream.GetLengthMs() * 0.001);
            command.sampleRate = static_cast<int32_t>(stream.GetSampleRate());
        }
        RefreshIoModules();
        break;
    case DeckCommand::kUpdateStatus: {
        const bool restart = TakePlayerRestart();
        if (mPlayerAtEnd.Get() != 0 || (restart && loaded)) {
            // The end of the file rewinds; a note's restart rewinds and plays on.
            const bool playOn = restart && mPlaying.Get() != 0;
            mPlaying = 0;
            WaitForDeckBlock("Player kUpdateStatus waiting on mDoAudioMutex\n");
            // Cleared only after the wait, since the block in progress may still set it; cleared
            // earlier, the old end could be seen again at the next status call and rewind the
            // player once more.
            mPlayerAtEnd = 0;
            stream.Stop(true);
            mPlayerPos.store(0.0, std::memory_order_release);
            mPlayerPaused = 0;
            if (playOn) mPlaying = 1;
        }
        if (stream.GetMode() == THDStreaming::kModePlayback) {
            const bool stopped = mPlaying.Get() == 0 && mPlayerPaused.Get() == 0;
            command.stopped = stopped ? 1 : 0;
            // The position counts file frames, so it is divided by the file's own rate and not the
            // engine's: frame 24000 of a 48 kHz file is 0.5 seconds.
            command.position =
                stopped
                    ? 0.0f
                    : static_cast<float>(mPlayerPos.load(std::memory_order_acquire) / stream.GetSampleRate());
        } else {
            command.position = 0.0f;
            command.stopped = 0;
        }
        command.active = mPlaying.Get() != 0 || mPlayerPaused.Get() != 0;
        command.paused = mPlayerPaused.Get() != 0 ? 1 : 0;
        break;
    }
    case DeckCommand::kNoPlayFile:
        mPlaying = 0;
        mPlayerFileReady = 0;
        WaitForDeckBlock("kChoosePlayFile waiting on mDoAudioMutex\n");
        command.length = 0.0f;
        stream.Close(true);
        mPlayerFile.clear();
        mPlayerPaused = 0;
        mPlayerAtEnd = 0;
        RefreshIoModules();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Recorder

void TAudioIO::PauseRecording() {
    // Only a running recording is paused; an idle or armed recorder stays as it is. The stream
    // remains open, so a later start continues the same file.
    if (mRecording.Get() != 0) {
        mRecording = 0;
        mRecorderPaused = 1;
    }
}

void TAudioIO::StartRecordingOnNote() {
    StartRecording(false);
}

// Without a count-in the present clock becomes the start of the take and the count-in is set to 0,
// so the punch-out is measured from now. With 24 ticks a beat, a start at tick 48 and a length of
// 4 beats, it falls at tick 48 + 96 = 144.
void TAudioIO::StartRecording(bool endOfCountIn) {
    if (!IsRecording()) return;
    if (!endOfCountIn) {
        mRecordStartClock = mClockPosition.Get();
        mCountInBeats = 0;
        mWaitCountIn = 0;
    }
    // Only an armed or paused recorder starts to write. The synchronized player is started before
    // mRecording is set, so no frame is recorded before the player has been told to run.
    if (mRecorderPaused.Get() != 0) {
        if (mSyncPlayer != 0 && IsPlayerLoaded()) StartPlayer();
        mRecording = 1;
        mRecorderPaused = 0;
    }
    // Set whatever the stop mode is; the audio thread acts on it only in stop mode 3.
    mWaitPunchOut = 1;
}

// The stream's own length comes first; if it is zero, the file on disk is opened and its frames
// divided by its rate, so 5000 frames at 44100 Hz give about 0.1134 seconds. A file that does not
// exist, or one with a rate of zero, gives 0. If opening fails, the user is told the reason and
// command.length is left alone.
void TAudioIO::ReportRecorderLength(RecorderFileSpec& command) {
    double length = mRecorderStream->GetLengthMs() * 0.001;
    if (length == 0.0) {
        mDeckFile = command.file;
        if (QX::GP::FileManager::exists(mDeckFile)) {
            try {
                EPtr<IAudioFile> file(OpenAudioFileForReading(mDeckFile, 262144, 0));
                const int32_t rate = file->GetSampleRate();
                length = rate > 0 ? static_cast<double>(file->GetNumFileFrames()) / rate : 0.0;
            } catch (const std::exception& e) {
                TMessageText message(kMsgCannotOpen);
                message.SetArg(1, TStr(mDeckFile.path().c_str()));
                message.SetArg(2, TStr(e.what()));
                MessageOkMsg(message);
                return;
            }
        }
    }
    command.length = static_cast<float>(length);
}

// Only picks a name; no file is created here, so the name is not reserved until something is
// recorded.
void TAudioIO::NewRecorderFile(RecorderFileSpec& command) {
    if (command.file.kind() == 0 || !QX::GP::FileManager::directoryExists(command.file)) {
        MessageOkMsg(TMessageText(kMsgChooseDirectory));
        return;
    }
    QX::GP::FileName name = command.file;
    name.setFileType(QX::GP::FileTypeManager::getStandardType(QX::GP::kStandardTypeWav));
    name.setFileName(kUntitled);
    name.addTypeExtension();
    // setFileName replaces the whole name, so the extension is kept here and appended to each
    // numbered candidate. With "untitled Audiofile.wav" and "untitled Audiofile1.wav" present, the
    // loop ends at "untitled Audiofile2.wav".
    const std::string extension = name.extension();
    for (int n = 1; QX::GP::FileManager::exists(name); ++n)
        name.setFileName(std::string(kUntitled) + std::to_string(n) + extension);
    mDeckFile = name;
    command.file = name;
}

void TAudioIO::RenameRecorderFile(RecorderFileSpec& command) {
    if (IsRecording() || mRecorderStream->GetMode() != THDStreaming::kModeIdle || mRecording.Get() != 0) {
        MessageOkMsg(TMessageText(kMsgRenameInUse));
        return;
    }
    // The new name stays in the folder of the old one.
    if (!IsPlainFileName(command.newName)) {
        ShowDeckMessage(kMsgBadNewName, command.newName, QX::GP::kButtonsOk);
        return;
    }
    mDeckFile = command.file;
    QX::GP::FileName renamed = command.file;
    renamed.setFileName(command.newName);
    renamed.addTypeExtension();
    // Nothing has been recorded under the old name yet, so there is no file to move and only the
    // name in the command changes.
    if (!QX::GP::FileManager::exists(mDeckFile)) {
        command.file = renamed;
        return;
    }
    mDeckNewFile = renamed;
    // The same path, also when it differs only in case, as "take.wav" and "TAKE.wav" do, ends
    // here. On a file system that ignores case the steps below would find the recording itself as
    // the existing target and delete it.
    if (mDeckFile.comparePath(mDeckNewFile.path()) == 0) return;
    if (PlayerHolds(mDeckFile)) {
        MessageOkMsg(TMessageText(kMsgRenameOldInPlayer));
        return;
    }
    if (PlayerHolds(mDeckNewFile)) {
        MessageOkMsg(TMessageText(kMsgRenameNewInPlayer));
        return;
    }
    if (QX::GP::FileManager::exists(mDeckNewFile)) {
        if (ShowDeckMessage(kMsgOverwriteExisting, mDeckNewFile.path(), QX::GP::kButtonsOkCancel) !=
            QX::GP::kResultOk)
            return;
        if (!QX::GP::FileManager::remove(mDeckNewFile)) {
            ShowDeckMessage(kMsgCannotDelete, mDeckNewFile.path(), QX::GP::kButtonsOk);
            return;
        }
    }
    // The command takes the new name only after the move succeeded, so after a failure the caller
    // still names the old file.
    if (QX::GP::FileManager::move(mDeckFile, mDeckNewFile)) command.file = mDeckNewFile;
}

void TAudioIO::ExecuteRecorderCommand(RecorderFileSpec& command) {
    if (!MakeDeckStreams()) return;
    THDStreaming& stream = *mRecorderStream;
    // The mode at entry decides which branch runs; code that changes it, such as arming, asks the
    // stream again.
    const int32_t mode = stream.GetMode();
    switch (command.code) {
    case RecorderFileSpec::kRecordArm:
        if (mRecorderPlaying.Get() != 0) break;
        if (command.file.kind() == 0 || !QX::GP::FileManager::directoryExists(command.file)) {
            MessageOkMsg(TMessageText(kMsgSelectRecordFolder));
            break;
        }
        if (mode != THDStreaming::kModeIdle) break;
        mDeckFile = command.file;
        if (QX::GP::FileManager::exists(mDeckFile)) {
            // Checked before the overwrite question, so the user is not asked to agree to
            // something that is then refused.
            if (PlayerHolds(mDeckFile)) {
                MessageOkMsg(TMessageText(kMsgRecordInPlayer));
                break;
            }
            if (ShowDeckMessage(kMsgOverwrite, mDeckFile.path(), QX::GP::kButtonsOkCancel) !=
                QX::GP::kResultOk)
                break;
        }
        stream.BeginRecording(mDeckFile, 16, 2, SampleRate(), true);
        if (stream.GetMode() == THDStreaming::kModeRecording) {
            RefreshIoModules();
            // Armed is the same state as paused: the file is open, but no frame is written until
            // the recording is started.
            mRecorderPaused = 1;
        }
        break;
    case RecorderFileSpec::kRecordPause:
        if (mode == THDStreaming::kModePlayback) {
            if (mRecorderPaused.Get() == 0) {
                mRecorderPlaying = 0;
                mRecorderPaused = 1;
            } else {
                mRecorderPaused = 0;
                mRecorderPlaying = 1;
            }
        } else if (mode == THDStreaming::kModeRecording) {
            if (mRecording.Get() != 0) {
                mRecording = 0;
                mRecorderPaused = 1;
            } else if (mRecorderPaused.Get() != 0) {
                mRecordStartClock = mClockPosition.Get();
                if (mRecordStartMode == 1) {
                    mWaitCountIn = 1;
                    // Both waits are set together, but the audio thread looks at the punch-out
                    // only once the count-in wait is cleared.
                    mWaitPunchOut = 1;
                } else {
                    StartRecording(false);
                }
            }
        } else {
            mRecorderPaused = 0;
        }
        break;
    case RecorderFileSpec::kRecordStop:
        if (mode == THDStreaming::kModePlayback) {
            mRecorderPlaying = 0;
            WaitForDeckBlock("kRecordStop Playback waiting on mDoAudioMutex\n");
            mRecorderPaused = 0;
            mRecorderAtEnd = 0;
            stream.Close(true);
        } else if (mode == THDStreaming::kModeRecording &&
                   (mRecording.Get() != 0 || mRecorderPaused.Get() != 0)) {
            mRecording = 0;
            WaitForDeckBlock("kRecordStop Recording waiting on mDoAudioMutex\n");
            mWaitCountIn = 0;
            mWaitPunchOut = 0;
            // The recording is finished before the stream is closed, and both come after the wait,
            // when no block can still be writing frames.
            stream.EndRecording(true);
            stream.Close(true);
            RefreshIoModules();
            mRecorderPaused = 0;
            if (mSyncPlayer != 0 && IsPlayerLoaded()) StopPlayer();
        }
        // Runs in every mode, so a stop on an idle recorder still answers with the length of the
        // file named in the command.
        ReportRecorderLength(command);
        break;
    case RecorderFileSpec::kRecordPlay:
        // A fresh start needs an idle recorder and a player that is not running. The one exception
        // is a paused playback, which play resumes from its position.
        if (mPlaying.Get() != 0 || mode != THDStreaming::kModeIdle) {
            if (mode == THDStreaming::kModePlayback && mRecorderPaused.Get() != 0) {
                mRecorderPaused = 0;
                mRecorderPlaying = 1;
            }
            break;
        }
        mDeckFile = command.file;
        if (!QX::GP::FileManager::exists(mDeckFile)) break;
        if (PlayerHolds(mDeckFile)) {
            MessageOkMsg(TMessageText(kMsgPlaybackInPlayer));
            break;
        }
        stream.BeginPlayback(mDeckFile, 2, mRecorderLoop != 0, true);
        mRecorderPos.store(0.0, std::memory_order_release);
        // File frames per engine frame, as for the player; the audio thread adds it to the
        // position after each frame.
        mRecorderRateRatio = stream.GetSampleRate() / SampleRate();
        stream.SetLoop(mRecorderLoop != 0);
        mRecorderAtEnd = 0;
        mRecorderPaused = 0;
        mRecorderPlaying = 1;
        break;
    case RecorderFileSpec::kRecordLength:
        ReportRecorderLength(command);
        break;
    case RecorderFileSpec::kRecordNewFile:
        if (mode == THDStreaming::kModeIdle) NewRecorderFile(command);
        break;
    case RecorderFileSpec::kUpdateRecStatus:
        // The audio thread only raises this flag at the end of the file; closing the stream is
        // left to this command.
        if (mRecorderAtEnd.Get() != 0) {
            mRecorderPlaying = 0;
            WaitForDeckBlock("kUpdateRecStatus waiting on mDoAudioMutex\n");
            mRecorderAtEnd = 0;
            mRecorderPaused = 0;
            stream.Close(true);
            command.timeValid = 0;
            break;
        }
        if (mode == THDStreaming::kModePlayback) {
            command.recording = 0;
            command.paused = mRecorderPaused.Get() != 0 ? 1 : 0;
            command.playing = 1;
            command.timeValid = 1;
            command.time =
                static_cast<float>(mRecorderPos.load(std::memory_order_acquire) / stream.GetSampleRate());
        } else {
            // An armed or paused recorder reports both recording and paused, which sets it apart
            // from an idle one.
            command.recording = mRecording.Get() != 0 || mRecorderPaused.Get() != 0 ? 1 : 0;
            command.playing = 0;
            command.paused = mRecorderPaused.Get() != 0 ? 1 : 0;
            if (mode == THDStreaming::kModeRecording) {
                const TStreamCounters* written = stream.GetWriteState();
                command.timeValid = 1;
                // The counter holds frames at the engine's rate, the rate the file was opened
                // with, so 22050 frames at 44100 Hz read as 0.5 seconds.
                command.time = static_cast<float>(
                    (written != nullptr ? written->framesRecorded.load(std::memory_order_acquire) : 0) /
                    static_cast<double>(SampleRate()));
            } else {
                command.timeValid = 0;
                command.time = static_cast<float>(stream.GetLengthMs() * 0.001);
            }
        }
        break;
    case RecorderFileSpec::kRecordRename:
        RenameRecorderFile(command);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Audio thread

void TAudioIO::ServeDecksBeforeChain(TModuleMem* inputMem, int frame, int& start, int& end) {
    // Count-in and punch-out.
    if ((mWaitCountIn.Get() != 0 || mWaitPunchOut.Get() != 0) && mRecorderStream &&
        mRecorderStream->GetMode() == THDStreaming::kModeRecording) {
        const float clock = mClockPosition.Get();
        if (mWaitCountIn.Get() != 0) {
            // The count-in ends at the first frame whose clock has reached the limit: 8 beats of
            // 24 ticks from a start at tick 0 end at tick 192. While the clock stands still the
            // wait goes on.
            if (mRecordStartMode == 1 && mClockRunning.Get() != 0 &&
                kTicksPerBeat * mCountInBeats + mRecordStartClock.Get() <= clock) {
                mWaitCountIn = 0;
                if (mRecorderPaused.Get() != 0) {
                    if (mSyncPlayer != 0 && IsPlayerLoaded()) StartPlayer();
                    mRecording = 1;
                    // WriteRecordedBlock starts at this frame, so the part of the block before the
                    // punch-in stays out of the file.
                    start = frame;
                    mRecorderPaused = 0;
                }
            }
        } else if (mRecordStopMode == 3 && mWaitPunchOut.Get() != 0 &&
                   kTicksPerBeat * (mCountInBeats + mRecordLengthBeats) + mRecordStartClock.Get() <= clock) {
            // The limit counts from the start of the count-in: 8 beats of count-in and 4 of
            // recording end at (8 + 4) * 24 = 288 ticks.
            mWaitPunchOut = 0;
            if (mRecording.Get() != 0) {
                mRecording = 0;
                end = frame;
                // mRecording is already 0 when the block is written, so this flag tells
                // WriteRecordedBlock that the frames up to the punch-out still belong to the take.
                mPunchedOut = true;
                mRecorderPaused = 1;
            }
        }
    }

    // Player into the hidden input module's first two outputs.
    if (inputMem == nullptr || !mPlayerStream) return;
    float* left = OutputSlot(inputMem, 0);
    float* right = OutputSlot(inputMem, 1);
    if (mPlaying.Get() != 0) {
        double position = mPlayerPos.load(std::memory_order_relaxed);
        float sample = 0.0f;
        // The first channel decides whether there is a frame at this position. False means the end
        // of the file, but also a stream that is busy with a job and cannot deliver.
        if (mPlayerStream->NextPlaybackSample(sample, position, 0)) {
            if (left != nullptr) *left = sample;
            mInMin[0] = std::min(mInMin[0], sample);
            mInMax[0] = std::max(mInMax[0], sample);
            mPlayerStream->NextPlaybackSample(sample, position, 1);
            if (right != nullptr) *right = sample;
            mInMin[1] = std::min(mInMin[1], sample);
            mInMax[1] = std::max(mInMax[1], sample);
            // Both channels are read at the same position before it moves on. It keeps its
            // fraction, so at a ratio of 1.0884 the third frame reads at about 2.177.
            mPlayerPos.store(position + mPlayerRateRatio, std::memory_order_release);
        } else {
            ClearInputMeters();
            if (left != nullptr) *left = 0.0f;
            if (right != nullptr) *right = 0.0f;
            // The audio thread stops the player itself but leaves the rewind to kUpdateStatus,
            // which sees the end flag.
            mPlaying = 0;
            mPlayerAtEnd = 1;
        }
    } else if (mPlayerPaused.Get() != 0) {
        ClearInputMeters();
        if (left != nullptr) *left = 0.0f;
        if (right != nullptr) *right = 0.0f;
    }
}

void TAudioIO::ServeDecksAfterChain(TModuleMem* outputMem, float* const* routedOut, int frame) {
    if (outputMem == nullptr || !mRecorderStream) return;
    // With neither device output routed there is no block buffer to record from, so the output
    // module's inputs are written one frame at a time. WriteRecordedBlock returns in that same
    // case, so no frame is written twice.
    if (mRecording.Get() != 0 && mRecorderPaused.Get() == 0 && routedOut[0] == nullptr &&
        routedOut[1] == nullptr) {
        float left = InputValue(outputMem, 0);
        float right = InputValue(outputMem, 1);
        mRecorderStream->WriteFrames(1, &left, &right, 0);
    }
    if (mRecorderPlaying.Get() != 0) {
        double position = mRecorderPos.load(std::memory_order_relaxed);
        float sample = 0.0f;
        if (mRecorderStream->NextPlaybackSample(sample, position, 0)) {
            // The playback is added to what the buffer already holds, so it sounds together with
            // the engine's output.
            if (routedOut[0] != nullptr) routedOut[0][frame] += sample;
            if (routedOut[1] != nullptr && mRecorderStream->NextPlaybackSample(sample, position, 1))
                routedOut[1][frame] += sample;
            mRecorderPos.store(position + mRecorderRateRatio, std::memory_order_release);
        } else {
            mRecorderPlaying = 0;
            mRecorderAtEnd = 1;
        }
    }
}

void TAudioIO::WriteRecordedBlock(float* const* routedOut, int start, int end) {
    // Taken and cleared before any early return, so a punch-out cannot carry over and write frames
    // of a later block.
    const bool punchedOut = mPunchedOut;
    mPunchedOut = false;
    if (!mRecorderStream || end < start) return;
    if (!punchedOut && !(mRecording.Get() != 0 && mRecorderPaused.Get() == 0)) return;
    // If only one device output is routed, its signal goes into both channels of the file.
    float* left = routedOut[0] != nullptr ? routedOut[0] : routedOut[1];
    float* right = routedOut[1] != nullptr ? routedOut[1] : routedOut[0];
    if (left == nullptr) return;
    // Both ends are included: a punch-in at frame 100 and a punch-out at frame 300 of one block
    // write 201 frames.
    mRecorderStream->WriteFrames(end - start + 1, left, right, start);
}
