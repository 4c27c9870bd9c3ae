/*
 * Keeps the samples, loop, root key and analysis of a sound file in a buffer that several clients
 * share. The lookup functions reuse a registered buffer of the same path that has data, or create
 * one and fill it from its file, its temporary copy or a stream. state_ and source_ record how
 * that went, and later steps decide by them whether to load, analyse or save. Clients are
 * suspended while shared samples are replaced and refreshed before they resume. The release that
 * leaves no client deletes the buffer, so its pointer must not be used after ReleaseClient.
 */
#include "TAudioFileBuf.h"

#include "AudioFileInterface.h"
#include "TAudioBuf.h"
#include "TInOut.h"
#include "TFileName.h"
#include "TMessageText.h"
#include "SafeFileSave.h"
#include "SampleMapOwner.h"
#include "Settings.h"

#include "Common/Message_GP.h"
#include "Files/FileManager_GP.h"
#include "Files/FileTypeManager_GP.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

namespace FM = QX::GP::FileManager;

constexpr int32_t kReadBlockFrames = 262144;
constexpr int32_t kWriteBlockFrames = 1024;

IAudioBuf* MakeTAudioBuf() {
    return CreateAudioBuf();
}

TAudioFileBuf::AudioBufMaker audioBufMaker = &MakeTAudioBuf;

const char* const kTextCouldNotLoad = "Couldn't load Audio Data from file!";
const char* const kTextTooManyChannels = "More than 2 channels are not supported.";
const char* const kTextSd2 =
    "Saving calculated Analysis data into SDII Files isn't possible. Please try to use "
    "AIFF or WAVE files next time if you want to store the Analysis data.";
const char* const kTextAskSaveAnalysis =
    "Your sound has been analysed. Analysis data can be saved into AIFF or WAV files by overwriting the "
    "soundfile to avoid waiting times when re-loading the file.\n\nWARNING: Header data written by other "
    "programs may be discarded when saving soundfiles. Make sure you have backups of important soundfiles "
    "before saving them.\n\nWould you like to save the analysis data into the file now?";
const char* const kTextStreamCorrupt = "The audio data of the stream is corrupt.";

bool IsSd2Name(const QX::GP::FileName& name) {
    // The null check keeps a file of unknown type from counting as SD2 when no such type is
    // registered.
    const QX::GP::FileTypeHandle sd2 = QX::GP::FileTypeManager::getStandardType(QX::GP::kStandardTypeSd2);
    return !sd2.isNull() && name.fileType() == sd2;
}

// A name beside the file that no file has yet, with the file's extension (the writer picks the
// format by it).
QX::GP::FileName TemporaryNameBeside(const QX::GP::FileName& file) {
    QX::GP::FileName name(file);
    for (int number = 0; number < 1000; ++number) {
        // The first try has no number: for kick.wav the names are kick.tmp.wav, kick.tmp1.wav,
        // kick.tmp2.wav and so on.
        name.setBaseName(file.baseName() + ".tmp" + (number > 0 ? std::to_string(number) : std::string()));
        if (!FM::exists(name)) break;
    }
    return name;
}

// Reads and drops bytes of the stream.
void SkipBytes(TInOut& stream, int32_t bytes) {
    char scratch[4096];
    while (bytes > 0) {
        // A skip of 10000 bytes reads 4096, 4096 and 1808; a short read means that the stream ends
        // inside the block.
        const int32_t step = std::min<int32_t>(bytes, static_cast<int32_t>(sizeof scratch));
        if (stream.ReadBytes(scratch, step) != step) throw std::logic_error(kTextStreamCorrupt);
        bytes -= step;
    }
}

} // namespace

// Affects only buffers constructed afterwards. Null selects the default maker again, and the
// former maker is returned so that the caller can put it back.
TAudioFileBuf::AudioBufMaker TAudioFileBuf::SetAudioBufMaker(AudioBufMaker maker) {
    const AudioBufMaker before = audioBufMaker;
    audioBufMaker = maker != nullptr ? maker : &MakeTAudioBuf;
    return before;
}

// Only remembers the registry: FindOrAdd enters the buffer and ReleaseClient takes it out, so a
// buffer constructed directly is in no list.
TAudioFileBuf::TAudioFileBuf(IAudioFileBufClient* entry, const QX::GP::FileName& name,
                             TAudioFileBufList* registry)
    : registry_(registry), fileName_(name), audio_(audioBufMaker()) {
    if (!audio_) throw std::bad_alloc();
    audio_->SetFormat(1, 0, 32, 2, 44100, 100, kLoadedFileGuardFrames);
    audio_->Clear();
    AddClient(entry);
}

TAudioFileBuf::~TAudioFileBuf() {
    ReplaceAnalysis(nullptr);
    // The temporary copy was written by EditExternally and belongs to this buffer, so it goes with
    // it.
    if (temporaryCopy_.kind() == QX::GP::kKindFile && FM::exists(temporaryCopy_)) FM::remove(temporaryCopy_);
}

// Takes ownership of the new analysis; null just drops the current one. The pointer is exchanged
// before the old object is destroyed, so a later read of analysis_ cannot yield the destroyed one.
// Passing the analysis already held would destroy it while it stays in place.
void TAudioFileBuf::ReplaceAnalysis(IAudioAnalysis* analysis) {
    IAudioAnalysis* old = analysis_.exchange(analysis, std::memory_order_acq_rel);
    if (old != nullptr) old->Destroy();
}

void TAudioFileBuf::ClampLoop() {
    // The start is corrected first because the end is measured against it: -5 and -2 become 0 and
    // 0.
    if (loopStart_ < 0) loopStart_ = 0;
    if (loopEnd_ < loopStart_) loopEnd_ = loopStart_;
}

void TAudioFileBuf::SetLoop(int32_t start, int32_t length) {
    // Summed in 64 bits, since start plus length can pass the int32 range; the result is then
    // clamped to it. The end uses the start as given: start -5 with length 20 gives a loop from 0
    // to 15.
    const int64_t end = static_cast<int64_t>(start) + length;
    // A length of 10 frames or less switches the loop off, though its bounds are still stored.
    loopOn_ = length > 10 ? 1 : 0;
    loopAlternating_ = 0;
    option_ = 0;
    loopStart_ = std::max(start, 0);
    loopEnd_ = static_cast<int32_t>(std::clamp<int64_t>(end, loopStart_, INT32_MAX));
}

// Fills the buffer from its own file, or from the temporary copy when that file is gone. Opening
// and allocation failures are thrown after state_ and source_ have been set, so callers may
// swallow the exception and look at the state instead.
void TAudioFileBuf::Load() {
    const bool exists = FM::exists(fileName_);
    const bool copyPresent =
        temporaryCopy_.kind() != QX::GP::kKindNothing && !temporaryCopy_.fileName().empty();
    EPtr<IAudioFile> file;
    try {
        if (!copyPresent || exists) {
            if (!exists) {
                state_ = kBufNotFound;
                source_ = kSourceNone;
            } else {
                file.Reset(OpenAudioFileForReading(fileName_, kReadBlockFrames, 0));
                state_ = kBufLoaded;
                source_ = kSourceFile;
            }
        } else {
            // The state stays "not found" even when the copy can be read: source_ then says that
            // there are samples, while state_ says that the named file is missing. Analyse relies
            // on this to leave the disk alone.
            state_ = kBufNotFound;
            source_ = kSourceNone;
            if (FM::exists(temporaryCopy_)) {
                file.Reset(OpenAudioFileForReading(temporaryCopy_, kReadBlockFrames, 0));
                source_ = kSourceTemporaryCopy;
            }
        }
        // The samples are kept one block per channel, which holds two channels at most.
        if (file && file->GetNumChannels() > 2) throw std::logic_error(kTextTooManyChannels);
    } catch (...) {
        // Every failure to open counts as corrupt, and so does a file with more than two channels.
        state_ = kBufCorrupt;
        source_ = kSourceNone;
        throw;
    }
    // Thrown outside the block above, whose handler would turn "not found" into "corrupt". The
    // samples held before are still untouched here.
    if (source_ == kSourceNone) throw std::logic_error(kTextCouldNotLoad);

    try {
        // Cut down to ten frames before the format changes, so the old sound's length is not
        // carried into the new channel count. From here on the old samples are lost, which is why
        // a failure sets the source to none.
        audio_->Allocate(10);
        audio_->SetSampleRate(file->GetSampleRate());
        audio_->SetNumChannels(file->GetNumChannels());
        audio_->Allocate(file->GetNumFileFrames());
    } catch (...) {
        source_ = kSourceNone;
        state_ = kBufMemory;
        throw;
    }

    DelegateRange(file.Get(), 0, 100);
    file->Load(*audio_);
    file->EndProgress();
    audio_->FillGuardFrames();

    loopOn_ = file->GetLoopOn();
    loopAlternating_ = file->GetLoopAlternating();
    option_ = file->GetOption();
    loopStart_ = file->GetLoopStart();
    loopEnd_ = file->GetLoopEnd();
    rootKey_ = file->GetRootKey();
    ClampLoop();

    // Ownership passes to this method. An analysis that does not match the frame count and sample
    // rate just loaded is destroyed, and null then replaces the previous sound's analysis too.
    IAudioAnalysis* analysis = file->TakeAnalysis();
    if (analysis != nullptr &&
        !AnalysisFitsSound(*analysis, audio_->GetNumFrames(), audio_->GetSampleRate())) {
        analysis->Destroy();
        analysis = nullptr;
    }
    ReplaceAnalysis(analysis);

    // With a temporary copy on record the branches above have already set the right state; setting
    // it here would hide that the named file is missing.
    if (!copyPresent) state_ = kBufLoaded;
    EndProgress();
}

void TAudioFileBuf::Save(const QX::GP::FileName& name) {
    if (IsSd2Name(name)) {
        IAudioFileBufClient* client = FirstClient();
        // Nothing is written for SD2. The notice appears once per remembered answer, and on every
        // call when there is no client to remember it.
        if (client == nullptr || client->GetLoadAnswer() == 0) {
            if (client != nullptr) client->SetLoadAnswer(1);
            MessageBoxText(kTextSd2, 0);
        }
        return;
    }
    // The sound is written under a temporary name first, so an existing file keeps its content
    // until the new one is complete.
    const QX::GP::FileName temporary = TemporaryNameBeside(name);
    EPtr<IAudioFile> file;
    try {
        file.Reset(OpenAudioFileForWriting(temporary, 0, 1, 16, audio_->GetNumChannels(),
                                           audio_->GetSampleRate(), kWriteBlockFrames, audio_->GetNumFrames(),
                                           loopOn_, loopAlternating_, option_, loopStart_, loopEnd_, rootKey_,
                                           GetAnalysisIfAny(), 0));
        if (IsCancelled()) file->Cancel();
        file->Save(*audio_, -1);
        file->Close();
        // The writer is dropped before the swap, because Windows can refuse to move a file that is
        // still open.
        file.Reset();
        ReplaceFile(temporary, name);
    } catch (...) {
        // Determined before the writer is dropped. It covers a failure while writing as well as
        // one in ReplaceFile, where the writer is gone but the temporary file may remain.
        const bool written = file || FM::exists(temporary);
        file.Reset();
        if (written) FM::remove(temporary);
        throw;
    }
    // From now on WriteToStream stores only the name, because the samples can be read from the
    // file.
    stored_ = 1;
}

void TAudioFileBuf::SaveAs(const QX::GP::FileName& name) {
    Save(name);
    fileName_ = name;
    state_ = kBufLoaded;
}

IAudioAnalysis* TAudioFileBuf::GetAnalysis() {
    // Analysing on demand can also ask the user and write the sound file, as it is not the quiet
    // form.
    if (!HasAnalysis()) Analyse(0);
    return GetAnalysisIfAny();
}

// Returns 1 only when saving the analysis failed; a declined or skipped save gives 0. A remembered
// answer of 1 saves and 2 does not. An answer of 0 leads to the question, but saves unasked when
// quiet is set or there is no client.
int32_t TAudioFileBuf::Analyse(int32_t quiet) {
    ReplaceAnalysis(nullptr);
    ReplaceAnalysis(AnalyseAudio(*audio_, this));
    IAudioFileBufClient* client = FirstClient();
    int32_t answer = client != nullptr ? client->GetAnalysisSaveAnswer() : 0;
    // Without a loaded file, as with samples from a temporary copy, the analysis stays in memory
    // only.
    if (state_ != kBufLoaded) return 0;
    try {
        // The question is asked only when a map can remember the answer.
        if (answer == 0 && quiet == 0 && client != nullptr) {
            const int result = MessageBoxText(kTextAskSaveAnalysis, QX::GP::kButtonsYesNo);
            answer = result == QX::GP::kResultYes ? 1 : 2;
            client->SetAnalysisSaveAnswer(answer);
        }
        if (answer == 0 || answer == 1) {
            // A Save made while the cancel mark is set passes it on to the writer. The mark is
            // reset on both ways out so that it does not affect later work.
            Cancel();
            try {
                SaveToOwnFile();
            } catch (...) {
                ResetCancel();
                throw;
            }
            ResetCancel();
        }
    } catch (const std::exception& e) {
        if (quiet == 0)
            MessageBoxText("FATAL ERROR! Couldn't save analysis data to Audiofile " + fileName_.path() +
                               "!\n" + "The Audiofile might be damaged now!\n" + e.what(),
                           0);
        return 1;
    }
    return 0;
}

// Runs the job with every client except one suspended, and resumes them whether it returns or
// throws. Null for the exception leaves nobody out, since AddClient never stores null.
void TAudioFileBuf::WithClientsSuspended(IAudioFileBufClient* except, const std::function<void()>& job) {
    // A copy: a client may leave while it is refreshed.
    std::vector<IAudioFileBufClient*> clients = clients_;
    clients.erase(std::remove(clients.begin(), clients.end(), except), clients.end());
    for (IAudioFileBufClient* client : clients)
        client->SuspendForSampleLoad();
    const auto resume = [&clients] {
        for (IAudioFileBufClient* client : clients) {
            // Refresh comes before the resume, so that a module does not start again with pointers
            // to the replaced samples.
            client->Refresh();
            client->EndSampleLoad();
        }
    };
    try {
        job();
    } catch (...) {
        resume();
        throw;
    }
    resume();
}

void TAudioFileBuf::LoadForClients(IAudioFileBufClient* except) {
    WithClientsSuspended(except, [this] { Load(); });
}

// Reports a failed load in a message instead of throwing. All clients stay suspended until the
// analysis is done as well.
void TAudioFileBuf::Reload() {
    WithClientsSuspended(nullptr, [this] {
        // Noted beforehand, because Load replaces the analysis by whatever the file carries, which
        // may be none.
        const bool hadAnalysis = HasAnalysis();
        const int32_t source = source_;
        try {
            Load();
        } catch (const std::exception& e) {
            MessageOk(std::string("Reloading failed!\n") + e.what());
            // A file no longer found leaves the samples held before in place.
            if (state_ == kBufNotFound) source_ = source;
            return;
        }
        if (hadAnalysis && !HasAnalysis()) Analyse(0);
    });
}

void TAudioFileBuf::RefreshClients() {
    const std::vector<IAudioFileBufClient*> clients = clients_;
    for (IAudioFileBufClient* client : clients)
        client->Refresh();
}

// Duplicates are not filtered: a client added twice is refreshed twice, while a single release
// removes both entries.
void TAudioFileBuf::AddClient(IAudioFileBufClient* entry) {
    if (entry != nullptr) clients_.push_back(entry);
}

// Deletes the buffer once no client is left, so it must have been created with new. A null entry
// removes nobody but still deletes a buffer without clients, which is how the creating functions
// clean up after a failure when they were given no entry.
void TAudioFileBuf::ReleaseClient(IAudioFileBufClient* entry) {
    if (entry != nullptr)
        clients_.erase(std::remove(clients_.begin(), clients_.end(), entry), clients_.end());
    if (!clients_.empty()) return;
    if (registry_ != nullptr)
        registry_->erase(std::remove(registry_->begin(), registry_->end(), this), registry_->end());
    delete this;
}

// Reads what WriteToStream puts after the size: the audio block, loop start, loop end, root key,
// analysis size and analysis. The order must stay the same in both.
TInOut& TAudioFileBuf::ReadFromStream(TInOut& stream, int32_t analyseIfNone, int32_t version) {
    DelegateRange(audio_.Get(), 0, 100);
    audio_->ReadFromStream(stream, 0);
    audio_->EndProgress();
    int32_t start = 0;
    int32_t end = 0;
    int32_t root = 0;
    stream >> start >> end >> root;
    int32_t analysisSize = 0;
    stream >> analysisSize;
    // Checked before the fields are assigned, so values from a broken stream do not reach the loop
    // or the root key.
    if (stream.IsFailed()) throw std::logic_error(kTextStreamCorrupt);
    loopStart_ = start;
    loopEnd_ = end;
    rootKey_ = root;
    ClampLoop();
    audio_->FillGuardFrames();
    // The size serves only as a flag here; the analysis finds its own end, and the caller checks
    // the bytes used in total.
    if (analysisSize != 0) {
        EPtr<IAudioAnalysis> analysis(CreateAudioAnalysis());
        analysis->ReadFromStream(stream, version);
        ReplaceAnalysis(analysis.Release());
    } else if (analyseIfNone != 0) {
        source_ = kSourceStream;
        Analyse(0);
    }
    source_ = kSourceStream;
    return stream;
}

TInOut& TAudioFileBuf::WriteToStream(TInOut& stream, int32_t withData) {
    TFileName name;
    name.SetFileName(fileName_);
    name.Write(stream);
    // A size of 0 tells the reader that only the name follows. That applies when no data is
    // wanted, when there are no samples, and when they were stored before, so a buffer shared by
    // several entries is written once.
    if (withData == 0 || stored_ != 0 || source_ == kSourceNone) {
        stream << 0;
        return stream;
    }
    IAudioAnalysis* analysis = GetAnalysisIfAny();
    const int32_t analysisSize = analysis != nullptr ? analysis->GetStreamSize() : 0;
    // The 16 bytes are the four 32-bit values after the audio block. With 1000 bytes of audio and
    // 200 of analysis the size is 1216, and the reader rejects a block that uses any other amount.
    stream << static_cast<int>(audio_->GetStreamSize() + 16 + analysisSize);
    audio_->WriteToStream(stream);
    stream << loopStart_ << loopEnd_ << rootKey_ << analysisSize;
    if (analysis != nullptr) analysis->WriteToStream(stream);
    stored_ = 1;
    return stream;
}

// A buffer without data is passed over even if its path matches, so repeated requests for a
// missing file can put several buffers of the same name into the registry.
TAudioFileBuf* TAudioFileBuf::FindInstance(const QX::GP::FileName& name, const TAudioFileBufList* registry) {
    if (name.kind() == QX::GP::kKindNothing || registry == nullptr) return nullptr;
    for (TAudioFileBuf* buffer : *registry)
        if (buffer->fileName_.comparePath(name.path()) == 0 && buffer->HasData()) return buffer;
    return nullptr;
}

namespace {

// The registered buffer of the name with the entry as a client, or a new one in the registry.
TAudioFileBuf* FindOrAdd(IAudioFileBufClient* entry, const QX::GP::FileName& name,
                         TAudioFileBufList* registry, bool& created) {
    TAudioFileBuf* buffer = TAudioFileBuf::FindInstance(name, registry);
    created = buffer == nullptr;
    if (buffer != nullptr) {
        buffer->AddClient(entry);
        return buffer;
    }
    buffer = new TAudioFileBuf(entry, name, registry);
    // A buffer created without an entry is neither registered nor given a progress range; the
    // caller alone holds it.
    if (entry != nullptr) {
        if (registry != nullptr) {
            try {
                registry->push_back(buffer);
            } catch (...) {
                delete buffer;
                throw;
            }
        }
        if (IProgressWorker* worker = entry->GetProgressWorker()) worker->DelegateRange(buffer, 0, 100);
    }
    return buffer;
}

} // namespace

// Load failures are not thrown: the caller gets the buffer and must look at its state. A failing
// analysis does throw, after the entry has been released again.
TAudioFileBuf* GetOrCreateAudioFileBuf(IAudioFileBufClient* entry, const QX::GP::FileName& name,
                                       TAudioFileBufList* registry, int32_t analyse) {
    bool created = false;
    TAudioFileBuf* buffer = FindOrAdd(entry, name, registry, created);
    try {
        if (buffer->GetState() == kBufNotFound || buffer->GetState() == kBufNeverLoaded) {
            // A registered buffer may be playing for its other clients.
            try {
                // The entry is left out of the suspension and the refresh because it has not
                // received the buffer yet.
                buffer->LoadForClients(entry);
            } catch (const std::exception&) {
                // The load state tells what happened.
            }
        }
        if (analyse != 0 && !buffer->HasAnalysis() && buffer->HasData()) buffer->Analyse(0);
    } catch (...) {
        buffer->ReleaseClient(entry);
        throw;
    }
    return buffer;
}

TAudioFileBuf* GetOrCreateAudioFileBufNoLoad(IAudioFileBufClient* entry, const QX::GP::FileName& name,
                                             TAudioFileBufList* registry) {
    bool created = false;
    return FindOrAdd(entry, name, registry, created);
}

TAudioFileBuf* TAudioFileBuf::GetOrCreateInstanceWithDataLoading(IAudioFileBufClient* entry, TInOut& stream,
                                                                 TAudioFileBufList* registry, int32_t analyse,
                                                                 int32_t version) {
    // Set to 0 first and to 1 only if this call creates the buffer, so of several entries sharing
    // a sound just the first is marked as carrying its data.
    if (entry != nullptr) entry->SetDataInline(0);
    TFileName storedName;
    storedName.Read(stream);
    int32_t dataSize = 0;
    stream >> dataSize;
    // The size is tested against the stream before a buffer exists, so a corrupt size leaves
    // nothing to undo.
    if (stream.IsFailed() || !stream.CanHold(dataSize, 1)) throw std::logic_error(kTextStreamCorrupt);
    const QX::GP::FileName name = storedName.GetFileName();

    bool created = false;
    TAudioFileBuf* buffer = FindOrAdd(entry, name, registry, created);
    if (created && entry != nullptr) entry->SetDataInline(1);
    try {
        if (buffer->HasData()) {
            // Another entry has brought the samples already; the bytes must still be consumed so
            // that the stream stands at the next item.
            SkipBytes(stream, dataSize);
        } else if (dataSize != 0) {
            const int64_t before = stream.RemainingBytes();
            buffer->ReadFromStream(stream, analyse, version);
            // A negative count of remaining bytes turns the length check off; the stream's failed
            // flag is then the only test.
            if (stream.IsFailed() || (before >= 0 && before - stream.RemainingBytes() != dataSize))
                throw std::logic_error(kTextStreamCorrupt);
        } else {
            if (entry != nullptr)
                if (IProgressWorker* worker = entry->GetProgressWorker())
                    worker->DelegateRange(buffer, 0, 100);
            try {
                // Plain Load is enough: a buffer without data cannot have come from FindInstance,
                // so it is new and has no other client to suspend.
                buffer->Load();
            } catch (const std::exception&) {
                // LoadStructureSampleFiles looks for this mark later; the wish for an analysis is
                // kept until the file has been located.
                buffer->SetFailed(1);
                buffer->SetAnalyseWhenLocated(analyse);
            }
        }
        if (!buffer->HasData()) buffer->SetFailed(1);
        if (analyse != 0 && !buffer->HasAnalysis() && buffer->HasData()) buffer->Analyse(0);
        buffer->EndProgress();
    } catch (...) {
        buffer->ReleaseClient(entry);
        throw;
    }
    return buffer;
}

// False only if a client inside the structure uses the samples and none of those clients has a
// reason to rely on: backup switched on, an unmodified map file as the source, or a sound file
// that exists. One such reason is enough.
bool TAudioFileBuf::IsDataSafe(int32_t /*reserved*/, const TSModul* structure) const {
    if (source_ == kSourceNone) return true;
    bool inside = false;
    // -1 means not looked up yet, so the disk is asked at most once however many clients there
    // are.
    int32_t fileFound = -1;
    for (IAudioFileBufClient* client : clients_) {
        const ISampleMapOwner* owner = client->GetMapOwner();
        if (owner == nullptr || !owner->LiesInside(structure)) continue;
        inside = true;
        if (owner->GetBackupSamples()) return true;
        if (source_ == kSourceMapFile && !client->IsMapModified()) return true;
        if (fileFound < 0) fileFound = QX::GP::FileManager::exists(fileName_) ? 1 : 0;
        if (fileFound == 1) return true;
    }
    return !inside;
}

void TAudioFileBuf::MarkBackup(int32_t /*reserved*/, const TSModul* structure) {
    if (source_ == kSourceNone) return;
    for (IAudioFileBufClient* client : clients_) {
        ISampleMapOwner* owner = client->GetMapOwner();
        if (owner != nullptr && owner->LiesInside(structure)) owner->SetBackupSamples();
    }
}

// Clears the stored marks, not the clients. Without this, WriteToStream would give only the name
// of a buffer that was written or saved earlier.
void ClearMapUsers(TAudioFileBufList& list) {
    for (TAudioFileBuf* buffer : list)
        buffer->SetStored(0);
}

void PrepareAudioFileAnalysis(const QX::GP::FileName& source, const QX::GP::FileName& target) {
    TAudioFileBufList privateList;
    // Lives on the stack without a client, so ReleaseClient must not be called on it: that would
    // delete it.
    TAudioFileBuf buffer(nullptr, source, &privateList);
    try {
        buffer.Load();
    } catch (const std::exception&) {
        throw std::logic_error("Couldn't load Audio Data from file!");
    }
    if (!buffer.IsLoaded() || buffer.GetAudioBuf() == nullptr)
        throw std::logic_error("Couldn't load Audio Data from file!");
    // Renamed after loading, so that the save within Analyse goes to the target and not over the
    // source.
    buffer.SetFileName(target);
    const std::string failed = "FATAL ERROR! Couldn't save analysis data to Audiofile " + target.path();
    if (!buffer.HasAnalysis()) {
        // Quiet and without a client, the answer is 0, which saves without asking; 1 reports that
        // the save failed.
        if (buffer.Analyse(1) == 1) throw std::logic_error(failed);
        return;
    }
    // A source that carries its analysis already is written with it, so that the destination tree
    // holds every converted file.
    try {
        buffer.SaveAs(target);
    } catch (const std::exception&) {
        throw std::logic_error(failed);
    }
}

namespace {

ExternalEditorStarter editorStarter = &StartExternalEditor;

} // namespace

bool SampleEditorExists() {
    const std::string editor = GetSettingString(TStr("EditorPath"), TStr("")).GetText();
    return !editor.empty() && FM::exists(QX::GP::FileName(editor));
}

std::string QuoteCommandLineArgument(const std::string& argument) {
    std::string quoted = "\"";
    // Backslashes are held back until the next character decides how many to write: one before a
    // quote becomes 2 * 1 + 1 = 3, one before a letter stays one.
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and the quote escaped; elsewhere they stand.
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    // Backslashes at the end stand before the closing quote and are doubled, or the last would
    // escape it and the argument would run on.
    quoted.append(2 * backslashes, '\\');
    quoted += '"';
    return quoted;
}

ExternalEditorStarter SetExternalEditorStarter(ExternalEditorStarter starter) {
    const ExternalEditorStarter before = editorStarter;
    editorStarter = starter != nullptr ? starter : &StartExternalEditor;
    return before;
}

// Opens the sound's own file if it exists, else a WAV copy of the samples in memory. Any failure
// up to there ends in a message, and no editor is started.
void TAudioFileBuf::EditExternally(void* ownerWindow) {
    std::string path;
    try {
        if (FM::exists(fileName_)) {
            path = fileName_.path();
        } else {
            std::string folder = GetSettingString(TStr("TmpDir"), TStr("")).GetText();
            // An unset or vanished folder setting falls back to the system's temporary folder.
            if (folder.empty() || !FM::exists(QX::GP::FileName(folder))) {
                QX::GP::FileName temp;
                if (!FM::getTempDirectory(temp))
                    throw std::logic_error("No folder for a temporary copy of " + fileName_.path() + "!");
                folder = temp.getDirectoryPath();
            }
            QX::GP::FileName copy;
            copy.setParentDirectory(folder);
            copy.setBaseName(fileName_.baseName());
            copy.setFileType(QX::GP::FileTypeManager::getStandardType(QX::GP::kStandardTypeWav));
            copy.addTypeExtension();
            Save(copy);
            // Recorded only after the save succeeded. Load then reads the edited copy while the
            // original is missing, and the destructor removes it.
            temporaryCopy_ = copy;
            path = copy.path();
        }
    } catch (const std::exception& e) {
        QX::GP::messageBox(e.what(), QX::GP::kButtonsOk, QX::GP::kResultOk);
        return;
    }
    editorStarter(GetSettingString(TStr("EditorPath"), TStr("")).GetText(), path, ownerWindow);
}
