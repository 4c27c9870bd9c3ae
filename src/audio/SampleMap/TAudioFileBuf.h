// TAudioFileBuf: the samples of one audio file as sample maps and samplers use them, shared by
// every user that names the same file (compared without regard to case). The buffer holds the
// file's samples as float (one block per channel, 4 guard frames), its loop and root key, its sound
// analysis and its name. The ensemble keeps all shared buffers in a registry; a user asks for the
// buffer of a file name, gets the registered one or a new one, and becomes one of its clients; the
// buffer deletes itself when its last client leaves.
//
// Load states: 4 never loaded, 0 loaded, 1 file not found, 2 failed while the samples were taken
// in (memory), 3 failed while the file was opened and read (corrupt). Sources: 0 nowhere, 1 to 5 a
// module record or map file, 6 the file, 7 the temporary copy, 8 an Akai CD.
#pragma once

#include "IAudioFileBufClient.h"

#include "IAudioAnalysis.h"
#include "IAudioBuf.h"
#include "IBase.h"
#include "TProgressWorker.h"

#include "Files/FileName_GP.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TInOut;
class TAudioFileBuf;
class TSModul;

// The guard frames around the samples of every loaded file.
inline constexpr int32_t kLoadedFileGuardFrames = 4;

// The registry: the list of shared buffers of an ensemble (or a private list).
using TAudioFileBufList = std::vector<TAudioFileBuf*>;

enum AudioFileBufState : int32_t {
    kBufLoaded = 0,
    kBufNotFound = 1,
    kBufMemory = 2,
    kBufCorrupt = 3,
    kBufNeverLoaded = 4,
};

enum AudioFileBufSource : int32_t {
    kSourceNone = 0,
    kSourceStream = 1,
    kSourceMapFile = 5,
    kSourceFile = 6,
    kSourceTemporaryCopy = 7,
    kSourceAkai = 8,
};

class TAudioFileBuf : public TProgressWorker {
public:
    // A new buffer (load state 4, source 0, a cleared 2-channel float buffer of 100 frames); the
    // entry, when given, becomes the first client. The buffer is not put into the registry.
    TAudioFileBuf(IAudioFileBufClient* entry, const QX::GP::FileName& name, TAudioFileBufList* registry);
    TAudioFileBuf(const TAudioFileBuf&) = delete;
    TAudioFileBuf& operator=(const TAudioFileBuf&) = delete;
    // Destroys the analysis and deletes the temporary copy's file.
    ~TAudioFileBuf() override;

    // Writes the samples (16-bit integer, interleaved, the kind of the name), loop, root key and
    // analysis into the file: under a temporary name beside it, every write and the close checked,
    // then the file is replaced. An SD2 name writes nothing (the user is told once per map).
    virtual void Save(const QX::GP::FileName& name);
    // (Re)loads the samples from the file, or from the temporary copy when the file is missing.
    // Failures throw after setting the load state (1, 2 or 3). The samples are replaced in place:
    // users that may be playing are reloaded through Reload.
    virtual void Load();
    virtual QX::GP::FileName& GetFileName() { return fileName_; }
    virtual void SetFileName(const QX::GP::FileName& name) { fileName_ = name; }
    // The audio buffer (still owned).
    virtual IAudioBuf* GetAudioBuf() { return audio_.Get(); }
    // The analysis; when there is none it is computed first (Analyse(0)). Never on the audio thread:
    // that reads GetAnalysisIfAny.
    virtual IAudioAnalysis* GetAnalysis();
    // The analysis or null; never computes (the accessor of the audio thread).
    IAudioAnalysis* GetAnalysisIfAny() const { return analysis_.load(std::memory_order_acquire); }
    virtual bool HasAnalysis() const { return GetAnalysisIfAny() != nullptr; }
    // Computes the analysis and offers to save it into the file (quiet: saves without asking unless
    // the map's answer is no); 1 when saving failed, else 0.
    virtual int32_t Analyse(int32_t quiet);
    virtual int32_t GetLoopOn() const { return loopOn_; }
    virtual int32_t GetLoopAlternating() const { return loopAlternating_; }
    virtual int32_t GetOption() const { return option_; }
    virtual int32_t GetLoopStart() const { return loopStart_; }
    virtual int32_t GetLoopLength() const { return loopEnd_ - loopStart_; }
    virtual int32_t GetLoopEnd() const { return loopEnd_; }
    virtual int32_t GetRootKey() const { return rootKey_; }
    virtual void SetLoopOn(int32_t on) { loopOn_ = on; }
    virtual void SetLoopAlternating(int32_t on) { loopAlternating_ = on; }
    virtual void SetOption(int32_t option) { option_ = option; }
    virtual void SetLoopStart(int32_t start) { loopStart_ = start; }
    virtual void SetLoopEnd(int32_t end) { loopEnd_ = end; }
    // Loop on when length > 10, not alternating, option 0; start max(start, 0), end
    // max(start + length, the new start) with start + length taken before the clamp.
    virtual void SetLoop(int32_t start, int32_t length);
    virtual int32_t GetState() const { return state_; }
    // The state of the file as the map editor names it: 0 exists, 1 missing, 2 too large, 3
    // corrupt, 4 not checked.
    int32_t GetFileState() const { return state_; }
    virtual bool IsLoaded() const { return state_ == kBufLoaded; }
    virtual void SetState(int32_t state) { state_ = state; }
    // Source != 0.
    virtual bool HasData() const { return source_ != kSourceNone; }
    // Reads the data part of the stream form: samples, loop, root key, analysis; source = 1.
    virtual TInOut& ReadFromStream(TInOut& stream, int32_t analyseIfNone, int32_t version);
    // Writes the name and, when withData, stored = 0 and the buffer holds data, the data (then
    // stored = 1); otherwise data size 0.
    virtual TInOut& WriteToStream(TInOut& stream, int32_t withData);
    // Save(name), then the name is the buffer's and the load state 0.
    virtual void SaveAs(const QX::GP::FileName& name);
    virtual void SaveToOwnFile() { Save(fileName_); }
    // Reloads the file for all clients: each client's module is suspended while the samples are
    // replaced, every client is refreshed and resumed afterwards. Failures are shown; a file no
    // longer found keeps the samples held before.
    virtual void Reload();
    virtual void RefreshClients();
    // Load with every client's module suspended (except the asking one, when given); the clients
    // are refreshed and resumed afterwards, also when the load fails (its exception passes on).
    void LoadForClients(IAudioFileBufClient* except = nullptr);
    // Appends a non-null entry (duplicates allowed).
    virtual void AddClient(IAudioFileBufClient* entry);
    // Removes every occurrence of a non-null entry; with no client left the buffer leaves its
    // registry and deletes itself.
    virtual void ReleaseClient(IAudioFileBufClient* entry);

    // The first buffer of the registry with that path (any case) that holds data; null for a name
    // of kind none.
    static TAudioFileBuf* FindInstance(const QX::GP::FileName& name, const TAudioFileBufList* registry);
    // Reads a stream form written by WriteToStream and answers the shared buffer with its data.
    static TAudioFileBuf* GetOrCreateInstanceWithDataLoading(IAudioFileBufClient* entry, TInOut& stream,
                                                             TAudioFileBufList* registry, int32_t analyse,
                                                             int32_t version);

    // Opens the samples in the program of the "EditorPath" setting: the file when it exists, else a
    // temporary copy written for it (into the "TmpDir" folder when that exists, else the system's
    // temporary folder), which loading falls back to and which is deleted with the buffer. A failure
    // to write the copy is shown and nothing is started.
    void EditExternally(void* ownerWindow);

    // Whether the samples will still be found when the structure's document (null: the whole
    // ensemble) is loaded again: they came from nowhere, or some module of the structure that plays
    // them stores them with its record, or they came from a map file whose map is unchanged, or the
    // file exists. True as well when no module of the structure plays them.
    bool IsDataSafe(int32_t reserved, const TSModul* structure) const;
    // Every module of the structure that plays the samples stores them with its record from now on
    // (nothing for samples that came from nowhere).
    void MarkBackup(int32_t reserved, const TSModul* structure);

    const std::vector<IAudioFileBufClient*>& Clients() const { return clients_; }
    TAudioFileBufList* Registry() const { return registry_; }
    const QX::GP::FileName& TemporaryCopy() const { return temporaryCopy_; }
    int32_t GetSource() const { return source_; }
    void SetSource(int32_t source) { source_ = source; }
    int32_t IsStored() const { return stored_; }
    void SetStored(int32_t stored) { stored_ = stored; }
    int32_t IsFailed() const { return failed_; }
    void SetFailed(int32_t failed) { failed_ = failed; }
    int32_t GetAnalyseWhenLocated() const { return analyseWhenLocated_; }
    void SetAnalyseWhenLocated(int32_t analyse) { analyseWhenLocated_ = analyse; }

    // Makes the audio buffer of every new shared buffer (null: a TAudioBuf); answers the maker used
    // before. Tests install one whose allocation fails.
    using AudioBufMaker = IAudioBuf* (*)();
    static AudioBufMaker SetAudioBufMaker(AudioBufMaker maker);

private:
    // Runs the job with every client but except suspended, then refreshes and resumes them in list
    // order, also when the job throws.
    void WithClientsSuspended(IAudioFileBufClient* except, const std::function<void()>& job);
    // Replaces the analysis (the old one is destroyed).
    void ReplaceAnalysis(IAudioAnalysis* analysis);
    // Clamps the loop after it was read: 0 <= start <= end.
    void ClampLoop();
    // The first client, or null.
    IAudioFileBufClient* FirstClient() const { return clients_.empty() ? nullptr : clients_.front(); }

    TAudioFileBufList* registry_;
    QX::GP::FileName fileName_;
    QX::GP::FileName temporaryCopy_;
    EPtr<IAudioBuf> audio_;
    std::atomic<IAudioAnalysis*> analysis_{nullptr};
    std::vector<IAudioFileBufClient*> clients_;
    int32_t state_ = kBufNeverLoaded;
    int32_t source_ = kSourceNone;
    int32_t stored_ = 0;
    int32_t failed_ = 0;
    int32_t analyseWhenLocated_ = 0;
    int32_t loopOn_ = 0;
    int32_t loopAlternating_ = 0;
    int32_t option_ = 0;
    int32_t loopStart_ = 0;
    int32_t loopEnd_ = 0;
    int32_t rootKey_ = 60;
};

// The shared buffer of a file, loaded (a failed load is dropped: the load state tells) and, with
// analyse, analysed when it holds data without an analysis.
TAudioFileBuf* GetOrCreateAudioFileBuf(IAudioFileBufClient* entry, const QX::GP::FileName& name,
                                       TAudioFileBufList* registry, int32_t analyse);
// The same without loading or analysing.
TAudioFileBuf* GetOrCreateAudioFileBufNoLoad(IAudioFileBufClient* entry, const QX::GP::FileName& name,
                                             TAudioFileBufList* registry);
// The batch conversion's analysis of one file: the source is loaded ("Couldn't load Audio Data from
// file!" thrown when it cannot be) and written into target with its analysis, which is computed
// when the source has none ("FATAL ERROR! Couldn't save analysis data to Audiofile " and the path
// thrown when the writing fails).
void PrepareAudioFileAnalysis(const QX::GP::FileName& source, const QX::GP::FileName& target);

// Starts the external editor program with the path as its parameter (quoted), for the owner window;
// waits up to 10 s for it to become idle and closes the process handle. One form per platform; the
// host form starts nothing. Tests replace it.
using ExternalEditorStarter = void (*)(const std::string& editor, const std::string& path, void* ownerWindow);
void StartExternalEditor(const std::string& editor, const std::string& path, void* ownerWindow);
// Whether the program of the "EditorPath" setting exists.
bool SampleEditorExists();
// The argument as one parameter of a program's command line: in double quotes, with an inner
// double quote escaped as \" and the backslashes before a double quote (an inner one or the
// closing one) doubled, so that the program's start-up code reads back exactly the argument.
std::string QuoteCommandLineArgument(const std::string& argument);
// Replaces the starter EditExternally uses (null: StartExternalEditor); answers the one used before.
ExternalEditorStarter SetExternalEditorStarter(ExternalEditorStarter starter);

// stored = 0 on every buffer of the list, so that the next document written carries each shared
// buffer's samples once (with the first sampler that plays them) again.
void ClearMapUsers(TAudioFileBufList& list);
