// TAudioFileMap: the samples that one sample-playing module plays. Every entry holds one sample and
// the rectangle of keys and velocities it answers; a 128 x 128 table resolves any key and velocity
// to one entry in constant time for the sampling routines of the audio thread. The map's stream
// form is the same in map files and in the module records of the sampler family.
#pragma once

#include "MapEntryParams.h"
#include "TAudioFileBuf.h"
#include "TProgressWorker.h"
#include "TStr.h"

#include "Files/FileName_GP.h"

#include <atomic>
#include <cstdint>
#include <vector>

class ISampleMapOwner;
class TAudioFileMapEntry;
class TInOut;

// Where the map editor places an entry: the entry's index word and the editor's nine display words.
struct MapEntryArea {
    int32_t index = -1;
    int32_t area[9] = {};
};

// The "mapp" chunk of a map stream after its tag: its size and the map parameters.
struct MapChunkHeader {
    int32_t size = 0;
    MapParams params;
};

// The current version of the map stream.
constexpr int32_t kMapStreamVersion = 357;

class TAudioFileMap : public TProgressWorker {
public:
    // registry: the shared audio data of the owner's ensemble; null gives the map a private one.
    TAudioFileMap(ISampleMapOwner* owner, int32_t analysisWanted, TAudioFileBufList* registry = nullptr);
    TAudioFileMap(const TAudioFileMap&) = delete;
    TAudioFileMap& operator=(const TAudioFileMap&) = delete;
    ~TAudioFileMap() override;

    int32_t GetNumEntries() const { return static_cast<int32_t>(entries_.size()); }
    bool IsEmpty() const { return entries_.empty(); }
    // The n-th entry in list order, or null.
    TAudioFileMapEntry* GetEntryAt(int32_t n) const;
    // The place record of the n-th entry; index -1 and zeros when there is no such entry.
    MapEntryArea GetEntryArea(int32_t n) const;
    // The entry that plays key and velocity (negative values count as their absolute value, values
    // above 127 as 127), or null when none does or its audio data holds no samples. Audio thread.
    TAudioFileMapEntry* FindEntry(int32_t key, int32_t velocity) const;
    bool HasMultiChannelSample() const;
    int32_t CountSelected() const;

    // The table from the entries' rectangles (a later entry wins where they overlap); numbers the
    // entries. Answers the count.
    int32_t BuildLookupTable();
    // The table from start keys only (maps of the older layout): each entry reaches up to the next
    // one's low key; the first reaches down to key 0. Answers the count.
    int32_t SpreadKeyRanges();

    // Adds one audio file as a new entry above the existing ones; null (and a message) when it does
    // not load.
    TAudioFileMapEntry* AddSampleFiles(const QX::GP::FileName& name);
    // The root key that AddSamples and AddSamplesQuietly take to mean: the one the audio file names.
    static constexpr int32_t kRootKeyOfFile = -1;
    // Adds one audio file with the given ranges; null (and a message) when it does not load.
    TAudioFileMapEntry* AddSamples(const QX::GP::FileName& name, int32_t lowKey, int32_t highKey,
                                   int32_t lowVelocity, int32_t highVelocity, int32_t rootKey);
    // As AddSamples, but a file that does not load shows nothing: the answer is null and failedState
    // the load state of its audio data (kBufNotFound, kBufMemory, kBufCorrupt).
    TAudioFileMapEntry* AddSamplesQuietly(const QX::GP::FileName& name, int32_t lowKey, int32_t highKey,
                                          int32_t lowVelocity, int32_t highVelocity, int32_t rootKey,
                                          int32_t* failedState);
    // Appends an entry made for this map, which owns it from now on; the caller rebuilds the table.
    void AddEntry(TAudioFileMapEntry* entry);
    // Deletes the own entries and takes over those of other, a map of the same owner and registry
    // (other is left empty); the table is rebuilt.
    void TakeEntriesFrom(TAudioFileMap& other);
    void RemoveEntries(bool selectedOnly);
    void Clear();
    void ClearSelection();
    void ClearMarks();
    void SetRootKeysFromLowKeys(int32_t offset);
    void SpreadChromatically(int32_t firstKey);
    void SetLoopOptions(int32_t loopOn, int32_t option, int32_t alternating, int32_t extraSwitch);
    void SetStereoAsMono(int32_t flag);
    int32_t GetStereoAsMono() const { return stereoAsMono_; }
    int32_t GetMapOption() const { return mapOption_; }
    void ReloadSamples(bool selectedOnly);
    // Opens the samples of the entries (only the selected ones when asked) that hold data in the
    // program of the "EditorPath" setting. When that program does not exist the user is asked
    // whether one is installed and, on Yes, picks it (it becomes the setting); No or a cancelled
    // dialog opens nothing.
    void EditInSampleEditor(bool selectedOnly);
    void ReloadAll() { ReloadSamples(false); }
    void UpdateRates();
    void NotifyModule();
    void UpdateName();
    TStr GetFileInfo();
    const TStr& GetDisplayName() const { return displayName_; }
    const QX::GP::FileName& GetFileName() const { return fileName_; }

    // The remembered answers of the load and analysis questions become 0 (asked again);
    // ResetCounters is the Akai import's name for the same step.
    void ResetAnswers();
    void ResetCounters() { ResetAnswers(); }
    int32_t GetAnalysisSaveAnswer() const { return analysisSaveAnswer_; }
    void SetAnalysisSaveAnswer(int32_t answer) { analysisSaveAnswer_ = answer; }
    int32_t GetLoadAnswer() const { return loadAnswer_; }
    void SetLoadAnswer(int32_t answer) { loadAnswer_ = answer; }

    int32_t IsModified() const { return modified_; }
    void SetModified(int32_t modified) { modified_ = modified; }
    int32_t GetSelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int32_t index) { selectedIndex_ = index; }
    ISampleMapOwner* GetOwner() const { return owner_; }
    int32_t GetAnalysisWanted() const { return analysisWanted_; }
    TAudioFileBufList* GetRegistry() const { return registry_; }
    // Written by the sampling routines when a voice starts a sample.
    TAudioFileMapEntry* lastTriggered = nullptr;

    // Reads a map stream (map file: fromMapFile 1; module record: 0) into the cleared map. Throws
    // std::logic_error on a corrupt or unsupported stream; the entries read so far stay.
    void ReadMapStream(TInOut& in, int32_t fromMapFile);
    // Reads the "mapp" chunk (tag, size, map parameters, extension) into header; answers the bytes
    // of the extension skipped. Throws "Sample-Map is corrupt." on a wrong tag, a size below 12 or a
    // stream that ran out.
    static int32_t ReadMapChunk(MapChunkHeader& header, TInOut& in);
    // Writes the current version; withAudioData makes every entry carry its samples (once per
    // shared audio data).
    void WriteMapStream(TInOut& out, int32_t withAudioData);
    // Reads the single-sample part of older sampler records; storedWithModule is the module's
    // "Store Map With Module" flag.
    void ReadOlderMapFile(TInOut& in, bool storedWithModule);
    // Loads a map file, or a single audio file as a one-entry map. Unless ignoreRootKey, every
    // entry then plays at the root key its audio file names instead of the one it was placed with.
    void LoadFromFile(const QX::GP::FileName& name, bool ignoreRootKey = true);
    void SaveToFile(const QX::GP::FileName& name, int32_t withAudioData);
    // The source of audio data read with the stream: 5 from a map file, else the owner's document.
    void UpdateDataSources(int32_t fromMapFile);

private:
    void Append(TAudioFileMapEntry* entry);
    // A new entry for a file, its progress in the map's range; null (the entry gone) when it did not
    // load, after the failure was shown (or logged in batch jobs, when allowed).
    TAudioFileMapEntry* LoadNewEntry(const QX::GP::FileName& name, bool mayLog);
    // The new entry for a file, or null (the entry gone) with failedState the load state; shows
    // nothing.
    TAudioFileMapEntry* LoadNewEntryQuietly(const QX::GP::FileName& name, int32_t* failedState);
    void PlaceNewEntry(TAudioFileMapEntry* entry, int32_t lowKey, int32_t highKey, int32_t lowVelocity,
                       int32_t highVelocity, int32_t rootKey);
    // The new entry's loop switches and analysis wish; appends it and rebuilds the table.
    void AppendLoaded(TAudioFileMapEntry* entry);
    void UpdateVoiceStates();
    // Reads one entry after another, as the stream announces them.
    void ReadEntries(TInOut& in, int32_t count, int32_t version);
    void ReadOlderHeader(TInOut& in, int32_t version, int32_t* count);

    int32_t selectedIndex_ = -1;
    QX::GP::FileName fileName_;
    TStr displayName_;
    std::vector<TAudioFileMapEntry*> entries_;
    // The key-by-velocity table twice: the sampling routines read the published one while the UI
    // thread builds the other aside and then publishes it whole. Cells are single words, so a
    // reader always sees an entry the map holds (entries leave only while the owner is suspended).
    struct LookupTable {
        std::atomic<TAudioFileMapEntry*> cells[128][128];
    };
    // The table that a build writes (the one not published), emptied or filled with entry.
    LookupTable& BackTable(TAudioFileMapEntry* fill);
    void PublishBackTable();
    LookupTable tables_[2];
    std::atomic<int32_t> published_{0};
    int32_t analysisSaveAnswer_ = 0;
    int32_t loadAnswer_ = 0;
    ISampleMapOwner* owner_;
    int32_t analysisWanted_;
    int32_t mapOption_ = 1;
    int32_t stereoAsMono_ = 0;
    int32_t modified_ = 0;
    TAudioFileBufList ownRegistry_;
    TAudioFileBufList* registry_;
};

// Registers the map file type ("Map File", extension map) with the platform's file types.
void RegisterMapFileType();

// The text of a corrupt map stream ("Sample-Map is corrupt.").
const char* SampleMapCorruptText();
