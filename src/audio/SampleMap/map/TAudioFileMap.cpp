/*
 * Keeps an ordered list of sample entries and a table of 128 keys by 128 velocities that tells
 * which entry a note plays. Edits change the list and the entries' ranges first; then
 * BuildLookupTable or SpreadKeyRanges fills the table that is not in use and publishes it by
 * switching an atomic index, which FindEntry reads. Entries come from single audio files, from a
 * map stream or from the older single-sample record, and the map deletes them when it is cleared.
 * The owner may be null; where there is one, it is suspended while entries are replaced and told
 * afterwards to renew its voices.
 */
#include "TAudioFileMap.h"

#include "SafeFileSave.h"
#include "SampleMapOwner.h"
#include "Settings.h"
#include "TAudioFileMapEntry.h"
#include "TFileName.h"
#include "MapStreamIO.h"
#include "TInOut.h"
#include "TMessageText.h"

#include "Files/FileManager_GP.h"
#include "Files/FileTypeManager_GP.h"
#include "Common/Message_GP.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using mapstream::ReadInt;
using mapstream::SkipBytes;
using mapstream::ThrowCorrupt;

// Streams from this version on have the magic, the chunks and key ranges.
constexpr int32_t kChunkedVersion = 316;
constexpr int32_t kMapChunkSize = 12;
// Message 20175: the stream is newer than the program.
constexpr unsigned kNewerVersionMessage = 20175;

// The root key that an entry's audio file names, within the keys (60 without audio data).
int32_t FileRootKeyOf(const TAudioFileMapEntry& entry) {
    const TAudioFileBuf* data = entry.GetAudioData();
    return data != nullptr ? std::clamp(data->GetRootKey(), 0, 127) : 60;
}
constexpr unsigned kCorruptMessage = 20300;
constexpr unsigned kGroupsMessage = 20301;
constexpr unsigned kAddingFailedMessage = 20302;
constexpr unsigned kOlderMapFileMessage = 20303;
constexpr unsigned kDiscardChangesMessage = 20304;
constexpr unsigned kEditorQuestionMessage = 20520;
constexpr unsigned kLocateEditorTitle = 20521;

// The string-table text of the id with its $1.
std::string MapText(unsigned id, const std::string& arg = std::string()) {
    TMessageText message(id);
    message.SetArg(1, TStr(arg.c_str()));
    const TStr text = message.Compose();
    return std::string(text.GetText(), static_cast<std::size_t>(text.GetLength()));
}
// The Beat Loop (its entries want no analysis of their own).
constexpr int32_t kBeatLoopType = 226;

void ReadTag(TInOut& in, const char* expected, int32_t length) {
    // The buffer limits a tag to 16 bytes. The terminator is not part of the comparison, since the
    // stream holds none.
    char text[16] = {};
    if (in.Read(text, length) != length || std::memcmp(text, expected, static_cast<size_t>(length)) != 0)
        ThrowCorrupt();
}

// The map file name of a stream (empty names leave the map's as it is).
QX::GP::FileName ReadName(TInOut& in) {
    TFileName name;
    in >> static_cast<IFileName&>(name);
    if (in.IsFailed()) ThrowCorrupt();
    return name.GetFileName();
}

bool IsMapFile(const QX::GP::FileName& name) {
    std::string extension = name.extension();
    // The cast to unsigned char is needed because tolower is undefined for negative char values. A
    // file ending in ".MAP" counts as a map too.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".map";
}

// Sets the stream's byte order for the map and puts the caller's back when the map is read.
class ByteOrderScope {
public:
    explicit ByteOrderScope(TInOut& stream) : stream_(stream), saved_(stream.GetByteOrder()) {
        stream_.SetByteOrder(0);
    }
    // Runs on an exception as well, so a corrupt stream also goes back to the caller with its own
    // byte order.
    ~ByteOrderScope() { stream_.SetByteOrder(saved_); }
    ByteOrderScope(const ByteOrderScope&) = delete;
    ByteOrderScope& operator=(const ByteOrderScope&) = delete;

private:
    TInOut& stream_;
    int32_t saved_;
};

} // namespace

void RegisterMapFileType() {
    QX::GP::FileTypeManager::addType("Map File", "Map Files", FileKindExtension(kFileKindMap), "QxMp");
}

const char* SampleMapCorruptText() {
    // Composed at the first call and kept static, so the returned pointer stays valid after the
    // function ends.
    static const std::string text = MapText(kCorruptMessage);
    return text.c_str();
}

// Without a shared registry the map uses its own. Spreading the empty list clears a table and
// publishes it, so lookups find nothing until entries arrive.
TAudioFileMap::TAudioFileMap(ISampleMapOwner* owner, int32_t analysisWanted, TAudioFileBufList* registry)
    : owner_(owner), analysisWanted_(analysisWanted),
      registry_(registry != nullptr ? registry : &ownRegistry_) {
    SpreadKeyRanges();
}

TAudioFileMap::~TAudioFileMap() {
    Clear();
}

TAudioFileMapEntry* TAudioFileMap::GetEntryAt(int32_t n) const {
    // An index of 10000 or more answers null even if the list is that long, so callers have to
    // expect null for an index below GetNumEntries too.
    if (n < 0 || n >= GetNumEntries() || n >= 10000) return nullptr;
    return entries_[static_cast<size_t>(n)];
}

MapEntryArea TAudioFileMap::GetEntryArea(int32_t n) const {
    MapEntryArea place;
    TAudioFileMapEntry* entry = GetEntryAt(n);
    if (entry == nullptr) return place;
    place.index = entry->GetIndex();
    std::copy(entry->GetEditorArea(), entry->GetEditorArea() + 9, place.area);
    return place;
}

TAudioFileMapEntry* TAudioFileMap::FindEntry(int32_t key, int32_t velocity) const {
    // The magnitude in unsigned arithmetic (INT_MIN has no positive int), then at most 127.
    uint32_t k = key < 0 ? 0u - static_cast<uint32_t>(key) : static_cast<uint32_t>(key);
    uint32_t v = velocity < 0 ? 0u - static_cast<uint32_t>(velocity) : static_cast<uint32_t>(velocity);
    // Key -60 thus reads row 60, and key 200 reads row 127.
    k = k > 127u ? 127u : k;
    v = v > 127u ? 127u : v;
    // The acquire load pairs with the release store in PublishBackTable: whoever sees the new
    // index also sees the cells that were written before it.
    const LookupTable& table = tables_[published_.load(std::memory_order_acquire)];
    TAudioFileMapEntry* entry = table.cells[k][v].load(std::memory_order_relaxed);
    // An entry whose samples are not loaded still occupies its cells but answers null, just like
    // an empty cell.
    return entry != nullptr && entry->HasData() ? entry : nullptr;
}

bool TAudioFileMap::HasMultiChannelSample() const {
    // With stereo played as mono the answer is no, whatever the samples hold.
    if (stereoAsMono_ != 0) return false;
    for (TAudioFileMapEntry* entry : entries_) {
        TAudioFileBuf* data = entry->GetAudioData();
        if (data != nullptr && data->GetAudioBuf() != nullptr && data->GetAudioBuf()->GetNumChannels() > 1)
            return true;
    }
    return false;
}

int32_t TAudioFileMap::CountSelected() const {
    int32_t n = 0;
    for (TAudioFileMapEntry* entry : entries_)
        n += entry->IsSelected() != 0 ? 1 : 0;
    return n;
}

// Answers the table that lookups are not directed to, with each cell set to the given entry or
// null. The caller fills it further and then calls PublishBackTable. Both read the published index
// afresh, so edits of one map must not overlap: two at once would write into the same table.
TAudioFileMap::LookupTable& TAudioFileMap::BackTable(TAudioFileMapEntry* fill) {
    LookupTable& table = tables_[1 - published_.load(std::memory_order_relaxed)];
    for (auto& row : table.cells)
        for (auto& cell : row)
            cell.store(fill, std::memory_order_relaxed);
    return table;
}

void TAudioFileMap::PublishBackTable() {
    // The release order makes the relaxed cell stores visible together with the new index. The
    // former table becomes the next back table.
    published_.store(1 - published_.load(std::memory_order_relaxed), std::memory_order_release);
}

// Builds the table from the ranges that the entries hold. Where ranges overlap, the later entry in
// the list wins: with 0 to 60 first and 50 to 127 second, keys 50 to 60 play the second. A high
// key still at -1 gives an empty range and fills nothing. Each entry's index becomes its position
// in the list.
int32_t TAudioFileMap::BuildLookupTable() {
    LookupTable& table = BackTable(nullptr);
    int32_t c = 0;
    for (TAudioFileMapEntry* entry : entries_) {
        // Only cells of the table are written, whatever the entry holds.
        const int32_t lowKey = std::max(entry->GetLowKey(), 0);
        const int32_t highKey = std::min(entry->GetHighKey(), 127);
        const int32_t lowVelocity = std::max(entry->GetLowVelocity(), 0);
        const int32_t highVelocity = std::min(entry->GetHighVelocity(), 127);
        for (int32_t k = lowKey; k <= highKey; ++k)
            for (int32_t v = lowVelocity; v <= highVelocity; ++v)
                table.cells[k][v].store(entry, std::memory_order_relaxed);
        entry->SetIndex(c++);
    }
    PublishBackTable();
    return c;
}

// Derives key ranges from the low keys alone, for streams that store no ranges, and ignores
// velocities. It walks from the last entry to the first with a cursor at the highest free key, so
// the list should ascend by low key. With low keys 36 and 60, the second entry fills 60 to 127 and
// the first 36 to 59; rows 0 to 35 then copy row 36, and the first entry's low key becomes 0.
int32_t TAudioFileMap::SpreadKeyRanges() {
    if (entries_.empty()) {
        BackTable(nullptr);
        PublishBackTable();
        return 0;
    }
    // A lone entry takes all cells of the table, so it sounds on any key and velocity. A high key
    // that is already set stays as it is on the entry.
    if (entries_.size() == 1) {
        TAudioFileMapEntry* entry = entries_.front();
        BackTable(entry);
        PublishBackTable();
        entry->SetLowKey(0);
        if (entry->GetHighKey() < 0) entry->SetHighKey(127);
        entry->SetIndex(0);
        return 1;
    }
    LookupTable& table = BackTable(nullptr);
    const auto fillRow = [&table](int32_t k, TAudioFileMapEntry* entry) {
        for (auto& cell : table.cells[k])
            cell.store(entry, std::memory_order_relaxed);
    };
    int32_t i = 127;
    for (size_t n = entries_.size(); n-- > 0;) {
        TAudioFileMapEntry* entry = entries_[n];
        const int32_t low = entry->GetLowKey();
        if (low > i) continue; // above the cursor: fills nothing, keeps its high key
        for (int32_t k = i; k >= std::max(low, 0); --k)
            fillRow(k, entry);
        // A negative high key means unset. It takes the cursor, which is the key just below the
        // next entry's low key, or 127 for the topmost one.
        if (entry->GetHighKey() < 0) entry->SetHighKey(i);
        i = low - 1;
    }
    // Keys below the lowest entry play it; when every entry starts above key 127 none is filled.
    if (i >= 0 && i < 127) {
        for (int32_t k = i; k >= 0; --k)
            for (int32_t v = 0; v < 128; ++v)
                table.cells[k][v].store(table.cells[i + 1][v].load(std::memory_order_relaxed),
                                        std::memory_order_relaxed);
        entries_.front()->SetLowKey(0);
    }
    PublishBackTable();
    int32_t c = 0;
    for (TAudioFileMapEntry* entry : entries_)
        entry->SetIndex(c++);
    return c;
}

// The map takes ownership, but no cell points at the entry until a table is built. AddEntry leaves
// that build to its caller, so several entries can be added for one rebuild.
void TAudioFileMap::Append(TAudioFileMapEntry* entry) {
    entries_.push_back(entry);
}

void TAudioFileMap::AddEntry(TAudioFileMapEntry* entry) {
    if (entry != nullptr) Append(entry);
}

void TAudioFileMap::TakeEntriesFrom(TAudioFileMap& other) {
    // Clear would otherwise destroy the very entries that are to be taken.
    if (&other == this) return;
    Clear();
    // This list is empty after Clear, so the swap leaves the other map empty. Its table is rebuilt
    // at once, because its cells still point at entries that now belong to this map.
    entries_.swap(other.entries_);
    other.lastTriggered = nullptr;
    other.BuildLookupTable();
    for (TAudioFileMapEntry* entry : entries_)
        entry->map_ = this;
    BuildLookupTable();
}

// Answers an entry that is not yet in the list and belongs to the caller, or null after reporting
// the failure. Until the release the unique_ptr frees it, also when the load throws.
TAudioFileMapEntry* TAudioFileMap::LoadNewEntry(const QX::GP::FileName& name, bool mayLog) {
    auto entry = std::make_unique<TAudioFileMapEntry>(this);
    DelegateRange(entry.get(), 0, 100);
    entry->LoadFromFile(name);
    entry->EndProgress();
    if (entry->HasData()) return entry.release();
    const std::string text = MapText(kAddingFailedMessage, name.path());
    // The message box appears only when the text did not go to the batch log: logging was not
    // allowed, there is no owner, or no batch job is running.
    if (!(mayLog && owner_ != nullptr && owner_->LogBatchWarning("\tWARNING: " + text))) MessageOk(text);
    return nullptr;
}

// Uses the audio data without a null check, so only entries that passed a loader's HasData test
// may come here. Their keys and velocities must be set beforehand, since the table is built from
// them here.
void TAudioFileMap::AppendLoaded(TAudioFileMapEntry* entry) {
    TAudioFileBuf* data = entry->GetAudioData();
    entry->SetPlaybackOption(data->GetLoopOn());
    entry->SetLoopAlternating(data->GetLoopAlternating());
    entry->SetOption(data->GetOption());
    Append(entry);
    const bool beatLoop = owner_ != nullptr && owner_->GetSampleModuleType() == kBeatLoopType;
    entry->SetAnalysisWanted(beatLoop ? 0 : analysisWanted_);
    BuildLookupTable();
    UpdateVoiceStates();
}

// Finds a place for the new sample above the entry with the highest low key. In an empty map it
// gets keys 0 to 127 with root key 60. If the highest entry already starts at 127 there is no room
// above it, and the new one gets key 60 alone.
TAudioFileMapEntry* TAudioFileMap::AddSampleFiles(const QX::GP::FileName& name) {
    TAudioFileMapEntry* entry = LoadNewEntry(name, true);
    if (entry == nullptr) return nullptr;
    TAudioFileMapEntry* highest = nullptr;
    for (TAudioFileMapEntry* e : entries_)
        if (highest == nullptr || e->GetLowKey() > highest->GetLowKey()) highest = e;
    if (highest == nullptr || highest->GetLowKey() >= 127) {
        entry->SetLowKey(highest == nullptr ? 0 : 60);
        entry->SetHighKey(highest == nullptr ? 127 : 60);
        entry->SetRootKey(60);
    } else {
        // Shortens the highest entry to make room. One on 0 to 127 is cut to 0 to 60 and the new
        // one gets 61 to 127; the next call cuts that to key 61 alone and places its sample on 62
        // to 127.
        if (highest->GetLowKey() < 60)
            highest->SetHighKey(std::min(highest->GetHighKey(), 60));
        else
            highest->SetHighKey(highest->GetLowKey());
        entry->SetLowKey(highest->GetHighKey() + 1);
        entry->SetHighKey(127);
        entry->SetRootKey(entry->GetLowKey());
    }
    entry->SetLowVelocity(0);
    entry->SetHighVelocity(127);
    AppendLoaded(entry);
    // Makes a later LoadFromFile ask before it discards the entries. When LoadFromFile itself made
    // this call, it clears the mark again at its end.
    modified_ = 1;
    return entry;
}

// Like LoadNewEntry, but reports through failedState instead of a message. The state is written on
// failure only, so after a success the caller's variable keeps its old value.
TAudioFileMapEntry* TAudioFileMap::LoadNewEntryQuietly(const QX::GP::FileName& name, int32_t* failedState) {
    auto entry = std::make_unique<TAudioFileMapEntry>(this);
    DelegateRange(entry.get(), 0, 100);
    entry->LoadFromFile(name);
    entry->EndProgress();
    if (entry->HasData()) return entry.release();
    if (failedState != nullptr) {
        // The state has to be fetched here, because the failed entry is destroyed on return.
        const TAudioFileBuf* data = entry->GetAudioData();
        *failedState = data != nullptr ? data->GetFileState() : kBufCorrupt;
    }
    return nullptr;
}

void TAudioFileMap::PlaceNewEntry(TAudioFileMapEntry* entry, int32_t lowKey, int32_t highKey,
                                  int32_t lowVelocity, int32_t highVelocity, int32_t rootKey) {
    entry->SetLowKey(lowKey);
    entry->SetHighKey(highKey);
    // The value kRootKeyOfFile stands for the key named by the audio file, which can be asked for
    // only now that the entry is loaded.
    entry->SetRootKey(rootKey == kRootKeyOfFile ? FileRootKeyOf(*entry) : rootKey);
    entry->SetLowVelocity(lowVelocity);
    entry->SetHighVelocity(highVelocity);
    AppendLoaded(entry);
}

TAudioFileMapEntry* TAudioFileMap::AddSamples(const QX::GP::FileName& name, int32_t lowKey, int32_t highKey,
                                              int32_t lowVelocity, int32_t highVelocity, int32_t rootKey) {
    TAudioFileMapEntry* entry = LoadNewEntry(name, false);
    if (entry == nullptr) return nullptr;
    PlaceNewEntry(entry, lowKey, highKey, lowVelocity, highVelocity, rootKey);
    return entry;
}

TAudioFileMapEntry* TAudioFileMap::AddSamplesQuietly(const QX::GP::FileName& name, int32_t lowKey,
                                                     int32_t highKey, int32_t lowVelocity,
                                                     int32_t highVelocity, int32_t rootKey,
                                                     int32_t* failedState) {
    TAudioFileMapEntry* entry = LoadNewEntryQuietly(name, failedState);
    if (entry == nullptr) return nullptr;
    PlaceNewEntry(entry, lowKey, highKey, lowVelocity, highVelocity, rootKey);
    return entry;
}

void TAudioFileMap::RemoveEntries(bool selectedOnly) {
    // The entries below are deleted while the published table still points at them. The owner
    // therefore stays suspended until the table is rebuilt and the voices are renewed.
    if (owner_ != nullptr) owner_->SuspendForSampleLoad();
    std::vector<TAudioFileMapEntry*> kept;
    for (TAudioFileMapEntry* entry : entries_) {
        if (!selectedOnly || entry->IsSelected() != 0) {
            if (lastTriggered == entry) lastTriggered = nullptr;
            delete entry;
        } else {
            kept.push_back(entry);
        }
    }
    entries_.swap(kept);
    // Positions shift when entries go, so an old index could name a different entry.
    selectedIndex_ = -1;
    BuildLookupTable();
    // Samples added to the emptied map later should not appear under the old file's name.
    if (entries_.empty()) fileName_.clear();
    if (owner_ != nullptr) {
        owner_->UpdateSampleVoiceStates(1);
        owner_->EndSampleLoad();
    }
}

// Does not suspend the owner: LoadFromFile brackets the call itself. The map options and the
// modified mark stay as they are.
void TAudioFileMap::Clear() {
    std::vector<TAudioFileMapEntry*> entries;
    entries.swap(entries_);
    lastTriggered = nullptr;
    // The table goes first, so that no cell points at a destroyed entry.
    BuildLookupTable();
    for (TAudioFileMapEntry* entry : entries)
        delete entry;
    selectedIndex_ = -1;
    fileName_.clear();
}

void TAudioFileMap::ClearSelection() {
    for (TAudioFileMapEntry* entry : entries_)
        entry->SetSelected(0);
}

void TAudioFileMap::ClearMarks() {
    for (TAudioFileMapEntry* entry : entries_)
        entry->SetMark(0);
}

// With an offset of 12, an entry whose low key is 60 is given root key 48. The table needs no
// rebuild, as it depends on key and velocity ranges only.
void TAudioFileMap::SetRootKeysFromLowKeys(int32_t offset) {
    for (TAudioFileMapEntry* entry : entries_)
        entry->SetRootKey(entry->GetLowKey() - offset);
    if (owner_ != nullptr) owner_->UpdateMapEditor();
}

void TAudioFileMap::EditInSampleEditor(bool selectedOnly) {
    if (!SampleEditorExists()) {
        if (MessageBoxText(MapText(kEditorQuestionMessage), QX::GP::kButtonsYesNo) != QX::GP::kResultYes)
            return;
        QX::GP::FileName editor;
        // The dialog belongs to the owner, so without one no editor can be chosen and nothing is
        // opened.
        if (owner_ == nullptr || !owner_->LocateApplication(MapText(kLocateEditorTitle), editor)) return;
        SetSettingString(TStr("EditorPath"), TStr(editor.path().c_str()));
    }
    for (TAudioFileMapEntry* entry : entries_)
        if ((!selectedOnly || entry->IsSelected() != 0) && entry->HasData()) entry->OpenInSampleEditor();
}

// Gives each entry a single key at full velocity, going upwards from firstKey. A value above 127
// starts at key 0; a negative one starts at the low key of the selected entry, or at 0 when none
// is selected.
void TAudioFileMap::SpreadChromatically(int32_t firstKey) {
    if (entries_.empty()) return;
    int32_t s = firstKey;
    if (s > 127) {
        s = 0;
    } else if (s < 0) {
        TAudioFileMapEntry* selected = GetEntryAt(selectedIndex_);
        s = selected != nullptr ? std::clamp(selected->GetLowKey(), 0, 127) : 0;
    }
    ClearMarks();
    // A copy is sorted, so the list keeps its order and the indexes stay the same. The stable sort
    // leaves entries with equal low keys in list order.
    std::vector<TAudioFileMapEntry*> order = entries_;
    std::stable_sort(order.begin(), order.end(),
                     [](const TAudioFileMapEntry* a, const TAudioFileMapEntry* b) {
                         return a->GetLowKey() < b->GetLowKey();
                     });
    for (TAudioFileMapEntry* entry : order) {
        entry->SetLowKey(s);
        entry->SetHighKey(s);
        entry->SetLowVelocity(0);
        entry->SetHighVelocity(127);
        // Three entries from key 126 land on 126, 127 and 0. Once more than 128 entries share the
        // keys, the table plays the one that is later in the list.
        s = s >= 127 ? 0 : s + 1;
    }
    BuildLookupTable();
    UpdateVoiceStates();
    if (owner_ != nullptr) owner_->UpdateMapEditor();
}

// Changes the entries without telling the owner; NotifyModule does that once the caller has
// finished its settings.
void TAudioFileMap::SetLoopOptions(int32_t loopOn, int32_t option, int32_t alternating, int32_t extraSwitch) {
    for (TAudioFileMapEntry* entry : entries_) {
        entry->SetPlaybackOption(loopOn);
        // An unset loop takes the whole sample; the other switches stay as the caller sets them
        // (SetLoop would clear loop in release, which -1 leaves alone).
        if (loopOn != 0 && entry->GetLoopStart() == 0 && entry->GetLoopEnd() == 0) {
            MapEntryParams p = entry->GetParams();
            p.loopEnd = entry->GetNumFrames();
            entry->SetParams(p);
        }
        // A negative option leaves each entry's own value alone; others are reduced to 0 or 1.
        if (option >= 0) entry->SetOption(option != 0 ? 1 : 0);
        entry->SetLoopAlternating(alternating);
        entry->SetExtraSwitch(extraSwitch);
    }
}

void TAudioFileMap::SetStereoAsMono(int32_t flag) {
    stereoAsMono_ = flag;
    UpdateVoiceStates();
}

void TAudioFileMap::ReloadSamples(bool selectedOnly) {
    for (TAudioFileMapEntry* entry : entries_)
        if (!selectedOnly || entry->IsSelected() != 0) entry->Reload();
}

void TAudioFileMap::UpdateRates() {
    for (TAudioFileMapEntry* entry : entries_)
        entry->Retune();
}

void TAudioFileMap::NotifyModule() {
    UpdateVoiceStates();
}

void TAudioFileMap::UpdateVoiceStates() {
    if (owner_ != nullptr) owner_->UpdateSampleVoiceStates(1);
}

// The first case that fits decides. The map's own file goes before the file of a lone sample, and
// several samples without a map file are shown as untitled.
void TAudioFileMap::UpdateName() {
    if (entries_.empty())
        displayName_ = TStr("empty");
    else if (fileName_.kind() == QX::GP::kKindFile && !fileName_.baseName().empty())
        displayName_ = TStr(fileName_.fileName().c_str());
    else if (entries_.size() == 1 && entries_.front()->GetAudioData() != nullptr)
        displayName_ = TStr(entries_.front()->GetAudioData()->GetFileName().fileName().c_str());
    else
        displayName_ = TStr("untitled Map");
}

TStr TAudioFileMap::GetFileInfo() {
    UpdateName();
    return displayName_;
}

// Called at the start of each load, so that an answer given during an earlier one does not carry
// over.
void TAudioFileMap::ResetAnswers() {
    analysisSaveAnswer_ = 0;
    loadAnswer_ = 0;
}

void TAudioFileMap::ReadOlderHeader(TInOut& in, int32_t version, int32_t* count) {
    *count = ReadInt(in);
    ReadInt(in); // not used
    mapOption_ = ReadInt(in);
    stereoAsMono_ = ReadInt(in);
    // Streams before version 191 have no name here; trying to read one would use up bytes of the
    // first entry.
    if (version >= 191) {
        QX::GP::FileName name = ReadName(in);
        if (!name.isEmpty()) fileName_ = name;
    }
}

void TAudioFileMap::ReadEntries(TInOut& in, int32_t count, int32_t version) {
    // Entries are made one after another as the stream holds them: a count that the remaining bytes
    // cannot describe ends in the first entry that runs out.
    for (int32_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<TAudioFileMapEntry>(this);
        // The entries share the progress from 15 to 95 evenly: with four of them, the second
        // covers 35 to 55. The 64-bit product keeps a huge count from overflowing, and the
        // division is reached only when count is above 0.
        DelegateRange(entry.get(), 15 + static_cast<int32_t>(80LL * i / count),
                      15 + static_cast<int32_t>(80LL * (i + 1) / count));
        // If this throws, the unfinished entry is freed and those appended before it stay in the
        // map.
        entry->ReadFromStream(in, version);
        entry->EndProgress();
        Append(entry.release());
    }
}

int32_t TAudioFileMap::ReadMapChunk(MapChunkHeader& header, TInOut& in) {
    ReadTag(in, "mapp", 4);
    header.size = ReadInt(in);
    if (header.size < kMapChunkSize || !header.params.Read(in)) ThrowCorrupt();
    // The 12 bytes are the two parameter words and four bytes of chunk header, all read by now. A
    // chunk of size 20 has 8 more, which are skipped so that the next read starts right behind the
    // chunk.
    const int32_t skipped = header.size - kMapChunkSize;
    SkipBytes(in, skipped);
    return skipped;
}

// Appends to the list without clearing it, which LoadFromFile does beforehand. Every way of
// failing is an exception, and the byte order is restored on that path too.
void TAudioFileMap::ReadMapStream(TInOut& in, int32_t fromMapFile) {
    ByteOrderScope byteOrder(in);
    ResetAnswers();
    int32_t version = ReadInt(in);
    // A first word of 0, or of 1 in either byte order, announces the stream's order, and the
    // version follows in that order. Any other first word is the version itself, read in order 0.
    if (version == 0 || version == 1 || version == 0x01000000) {
        in.SetByteOrder(version == 0 ? 0 : 1);
        version = ReadInt(in);
    }
    if (version > kMapStreamVersion) ThrowMessageId(kNewerVersionMessage);

    int32_t count = 0;
    if (version >= kChunkedVersion) {
        ReadTag(in, "QXMapFile", 9);
        QX::GP::FileName name = ReadName(in);
        if (!name.isEmpty()) fileName_ = name;
        MapChunkHeader header;
        ReadMapChunk(header, in);
        mapOption_ = header.params.mapOption;
        stereoAsMono_ = header.params.stereoAsMono;
        // WriteMapStream puts 0 into this word. A stream with a higher value is refused before any
        // entry is read.
        if (ReadInt(in) > 0) throw std::logic_error(MapText(kGroupsMessage));
        count = ReadInt(in);
    } else {
        ReadOlderHeader(in, version, &count);
        SetProgress(15.0f);
    }

    try {
        ReadEntries(in, count, version);
    } catch (...) {
        // The entries read so far stay in the map, so the table is built for them before the
        // exception goes on.
        if (version >= kChunkedVersion)
            BuildLookupTable();
        else
            SpreadKeyRanges();
        throw;
    }
    // Newer streams carry full key ranges; older ones need theirs derived from the low keys.
    if (version >= kChunkedVersion)
        BuildLookupTable();
    else
        SpreadKeyRanges();
    SetProgress(95.0f);
    modified_ = 0;
    UpdateDataSources(fromMapFile);
}

// The order of the writes has to match ReadMapStream and ReadMapChunk step by step, since the
// header has no offsets to find its parts by.
void TAudioFileMap::WriteMapStream(TInOut& out, int32_t withAudioData) {
    ByteOrderScope byteOrder(out);
    // The leading 0 tells the reader that the words are in byte order 0, which the scope above has
    // just set.
    const int32_t head[2] = {0, kMapStreamVersion};
    out.WriteInts(head, 2);
    out.Write("QXMapFile", 9);
    TFileName name;
    name.SetFileName(fileName_);
    out << static_cast<const IFileName&>(name);
    out.Write("mapp", 4);
    const int32_t size = kMapChunkSize;
    out.WriteInts(&size, 1);
    MapParams params;
    params.mapOption = mapOption_;
    params.stereoAsMono = stereoAsMono_;
    params.Write(out);
    const int32_t counts[2] = {0, GetNumEntries()};
    out.WriteInts(counts, 2);
    for (TAudioFileMapEntry* entry : entries_)
        entry->WriteToStream(out, withAudioData);
}

// Notes where samples carried inside the stream came from. Entries without inline data, and
// buffers whose source lies outside 1 to 5, keep what they have. Without an owner, a stream that
// is no map file counts as an ensemble file, source 2.
void TAudioFileMap::UpdateDataSources(int32_t fromMapFile) {
    const int32_t source =
        fromMapFile != 0 ? kSourceMapFile : (owner_ != nullptr ? owner_->GetRecordSampleSource() : 2);
    for (TAudioFileMapEntry* entry : entries_) {
        TAudioFileBuf* data = entry->GetAudioData();
        if (entry->GetInline() == 0 || data == nullptr) continue;
        if (data->GetSource() >= 1 && data->GetSource() <= 5) data->SetSource(source);
    }
}

void TAudioFileMap::ReadOlderMapFile(TInOut& in, bool storedWithModule) {
    const int32_t rootKey = ReadInt(in);
    // The word holds the bits of a float, so it is copied rather than converted.
    int32_t frameWord = ReadInt(in);
    float frameCount = 0.0f;
    std::memcpy(&frameCount, &frameWord, sizeof frameCount);
    if (storedWithModule) {
        const int32_t rate = ReadInt(in);
        // Only as many frames as the remaining bytes hold (two bytes each) are taken.
        const double wanted = frameCount > 0.0f ? static_cast<double>(frameCount) : 0.0;
        const int64_t remaining = in.RemainingBytes();
        // The first test keeps the cast to int32_t below within range. The second turns away a
        // count such as 1000 with fewer than 2000 bytes left, before memory is reserved for it. A
        // negative remaining count skips the second test, and the short read further down catches
        // that case.
        if (wanted >= 2147483647.0 || (remaining >= 0 && static_cast<double>(remaining) < wanted * 2.0))
            ThrowCorrupt();
        const int32_t frames = static_cast<int32_t>(wanted);
        // A sample without frames is no sample: the map stays empty.
        if (frames == 0) {
            modified_ = 0;
            return;
        }
        // Every such sample gets a name of its own, so that reloading keeps the samples apart.
        std::string path;
        for (int32_t n = 1;; ++n) {
            path = "c:\\unnamed " + std::to_string(n) + ".map";
            bool taken = false;
            for (TAudioFileBuf* other : *registry_)
                if (other->GetFileName().comparePath(path) == 0) taken = true;
            if (!taken) break;
        }
        auto entry = std::make_unique<TAudioFileMapEntry>(this);
        auto* data = new TAudioFileBuf(entry.get(), QX::GP::FileName(path), registry_);
        registry_->push_back(data);
        entry->AdoptAudioData(data);
        IAudioBuf* audio = data->GetAudioBuf();
        audio->SetFormat(1, 0, 32, 1, rate, frames, 4);
        std::vector<int16_t> samples(static_cast<size_t>(frames));
        if (in.ReadShorts(samples.data(), frames) != frames) ThrowCorrupt();
        auto* channel = static_cast<float*>(audio->GetSampleAddress(0, 0));
        // The factor is 1/32768, so -32768 becomes -1.0 and 16384 becomes 0.5.
        for (int32_t i = 0; i < frames; ++i)
            channel[i] = static_cast<float>(samples[static_cast<size_t>(i)]) * 3.0517578125e-05f;
        audio->FillGuardFrames();
        data->SetSource(kSourceStream);
        data->SetState(kBufLoaded);
        entry->SetDataInline(1);
        entry->SetRootKey(rootKey);
        entry->TakeWholeSampleIfUnset();
        Append(entry.release());
        SpreadKeyRanges();
        // A count of zero means that the path of a file follows instead of samples. With any other
        // count nothing more is read.
        UpdateDataSources(0);
    } else if (frameCount == 0.0f) {
        TStr path;
        in >> path;
        if (in.IsFailed()) ThrowCorrupt();
        // A file that cannot be loaded costs a message and not the caller's whole read, as the
        // standard exceptions end here.
        try {
            LoadFromFile(QX::GP::FileName(std::string(path.GetText())));
            modified_ = 0;
        } catch (const std::exception&) {
            MessageOk(MapText(kOlderMapFileMessage, path.GetText()));
        }
    }
    modified_ = 0;
}

// Replaces the whole content by a map file or by one audio file. If the user declines to discard
// changes, it returns before any entry is touched.
void TAudioFileMap::LoadFromFile(const QX::GP::FileName& name, bool ignoreRootKey) {
    ResetAnswers();
    if (!entries_.empty() && modified_ != 0) {
        UpdateName();
        const std::string text = MapText(kDiscardChangesMessage, displayName_.GetText());
        if (MessageBoxText(text, QX::GP::kButtonsYesNo) != QX::GP::kResultYes) return;
    }
    if (owner_ != nullptr) owner_->SuspendForSampleLoad();
    // Ends the suspension on each way out, including an exception from reading the file.
    struct Resume {
        ISampleMapOwner* owner;
        ~Resume() {
            if (owner != nullptr) owner->EndSampleLoad();
        }
    } resume{owner_};
    Clear();
    if (IsMapFile(name)) {
        SetProgressText("Loading Map " + name.fileName());
        StartProgress(false);
        SetProgress(10.0f);
        TFile file;
        file.OpenForReading(name);
        ReadMapStream(file, 1);
        // Set after the read, because the stream may hold a different name, for instance when the
        // file was moved or renamed since it was saved.
        fileName_ = name;
        EndProgress();
        file.Close();
    } else {
        SetProgressText("Loading File " + name.fileName());
        StartProgress(false);
        // A failed load shows its message and returns null without throwing, so the map is then
        // left empty.
        AddSampleFiles(name);
        EndProgress();
    }
    // Unless the caller opts out, the root keys named by the audio files replace those that the
    // map stream or AddSampleFiles has just set.
    if (!ignoreRootKey)
        for (TAudioFileMapEntry* entry : entries_)
            if (entry->GetAudioData() != nullptr) entry->SetRootKey(FileRootKeyOf(*entry));
    UpdateVoiceStates();
    if (owner_ != nullptr) owner_->UpdateMapEditor();
    UpdateName();
    modified_ = 0;
}

// The stored marks of the audio buffers are cleared before and after writing, so one save does not
// affect the next. If writing throws, the second pass is missed and the first pass of the next
// save makes up for it.
void TAudioFileMap::SaveToFile(const QX::GP::FileName& name, int32_t withAudioData) {
    for (TAudioFileMapEntry* entry : entries_)
        if (entry->GetAudioData() != nullptr) entry->GetAudioData()->SetStored(0);
    // Has to come before the write, since WriteMapStream puts this name into the stream.
    fileName_ = name;
    SaveStreamSafely(name, [&](TFile& file) { WriteMapStream(file, withAudioData); });
    for (TAudioFileMapEntry* entry : entries_)
        if (entry->GetAudioData() != nullptr) entry->GetAudioData()->SetStored(0);
}
