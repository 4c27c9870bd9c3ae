/*
 * Shows the entries of a sample map as rows of a sortable table and lets the user select, edit,
 * delete and add them there. Each row carries a pointer to its map entry as row data, so events
 * and refreshes can get from row to entry and back whatever the sort order. Control events arrive
 * in OnControlEvent, which changes the map and then tells the manager if there is one. SetModule
 * rebuilds the table, while SetEntry refreshes the info line and one row. Controls are looked up
 * in OnLoad, so methods that may run earlier check them for null. The sort order is read at
 * construction and written back by the destructor.
 */
#include "ListMappingForm.h"

#include "DocumentAccess.h"
#include "LabelControl_KGL.h"
#include "ListControl_KGL.h"
#include "MapEditorManager.h"
#include "PopupMenu_KGL.h"
#include "SampleFileCommands.h"
#include "Settings.h"
#include "SwitchControl_KGL.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TFileName.h"
#include "TMessageText.h"

#include "DragDrop_UIA.h"
#include "Events_UIA.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>

namespace {

// The prefix ends in a space and SettingName adds another, so the stored names hold two spaces
// before the number. Changing either one would lose the settings users already have.
constexpr const char* kRingSetting = "SampleMap SortPropertyRing ";
constexpr const char* kDirectionSetting = "SampleMap SortPropertyDirection ";
// Key codes of the key events.
constexpr int32_t kKeyTab = 6;
constexpr int32_t kKeyDelete = 21;
// Read for a setting that does not exist.
constexpr int kMissing = INT_MIN;

// One table column. numericWidth is both the padding of the shown number and the zero padding of
// its sort text; the transpose column needs 4 because "-127" has four characters.
struct Column {
    int32_t property;
    const char* title;
    int32_t width;
    int32_t numericWidth; // 0: not numeric (and not editable)
};
// Column by column, left to right.
constexpr Column kColumns[ListMappingForm::kPropertyCount] = {
    {ListMappingForm::kLowKey, "  L", 30, 3},       {ListMappingForm::kHighKey, "  R", 30, 3},
    {ListMappingForm::kName, "Name", 70, 0},        {ListMappingForm::kTranspose, " Trp", 30, 4},
    {ListMappingForm::kLowVelocity, "LVel", 30, 3}, {ListMappingForm::kHighVelocity, "HVel", 30, 3},
    {ListMappingForm::kRootKey, "Root", 30, 3},     {ListMappingForm::kData, "Data", 35, 0},
    {ListMappingForm::kFile, "File", 35, 0},        {ListMappingForm::kLocation, "Location", 200, 0},
};

const char* DataLabel(int32_t source) {
    static constexpr const char* kLabels[] = {"-----", "T-???", "T-Ens", "T-Ins", "T-Mac",
                                              "T-Map", "File",  "Temp",  "Akai"};
    // The upper bound must follow the number of labels above; a source outside it gives an empty
    // cell.
    return source >= 0 && source <= 8 ? kLabels[source] : "";
}

const char* FileStateText(int32_t state) {
    static constexpr const char* kTexts[] = {"exists", "missing", "too large", "corrupt", "not checked"};
    return state >= 0 && state <= 4 ? kTexts[state] : "unknown";
}

// Why a file did not load, by the load state of its data.
const char* FailureReason(int32_t state) {
    switch (state) {
    case kBufNotFound:
        return "The file was not found.";
    case kBufMemory:
        return "There is not enough memory for it.";
    default:
        return "The file is damaged or not an audio file.";
    }
}

TStr SettingName(const char* prefix, int32_t i) {
    return TStr("%s %d", prefix, static_cast<int>(i));
}

// Drops a leading dot, so ".wav" and "wav" reach FileKindOfExtension in the same form.
int32_t KindOfFile(const QX::GP::FileName& file) {
    std::string extension = file.extension();
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    return FileKindOfExtension(TStr(extension.c_str()));
}

bool IsAudioFile(const QX::GP::FileName& file) {
    const int32_t kind = KindOfFile(file);
    return kind == kFileKindWav || kind == kFileKindAif || kind == kFileKindSd2;
}

bool IsMapFile(const QX::GP::FileName& file) {
    return KindOfFile(file) == kFileKindMap;
}

// The file names a drag carries, or null when it carries none.
const QX::GP::FileNameColl* DraggedFiles(const void* listEvent) {
    if (listEvent == nullptr) return nullptr;
    const auto* event = static_cast<const QX::KGL::ListEvent*>(listEvent);
    const auto* drag = static_cast<const QX::UIA::DragDropEvent*>(event->event);
    if (drag == nullptr || drag->format != QX::UIA::kFileNameDragFormat) return nullptr;
    return dynamic_cast<const QX::UIA::DragDropFileNameData*>(drag->data);
}

} // namespace

// --- Whole numbers typed into cells ---

bool ParseWholeNumber(const std::string& text, int32_t& value) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    size_t last = text.find_last_not_of(" \t");
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // from_chars takes a minus sign but no plus, so the plus is skipped by hand.
    if (*begin == '+') ++begin;
    int32_t parsed = 0;
    const auto [stop, error] = std::from_chars(begin, end, parsed);
    // from_chars stops at the first character it can't use, so stop must be compared with end to
    // refuse "12x". Numbers outside int32_t come back as an error.
    if (error != std::errc() || stop != end) return false;
    value = parsed;
    return true;
}

// --- Sort order ---

ListMappingForm::SortOrder ListMappingForm::DefaultSortOrder() {
    SortOrder order;
    for (int32_t c = kPropertyCount - 1; c >= 0; --c)
        order.ring.push_back(kColumns[c].property);
    order.direction.fill(1);
    return order;
}

// Rebuilds the stored order, or returns the default as a whole if a setting is missing or a
// property occurs twice. A partly read order is never used.
ListMappingForm::SortOrder ListMappingForm::ReadSortOrder() {
    SortOrder order;
    order.direction.fill(1);
    bool complete = true;
    for (int32_t i = 0; i < kPropertyCount; ++i) {
        const int ring = GetSettingInt(SettingName(kRingSetting, i), kMissing);
        if (ring == kMissing) {
            complete = false;
            break;
        }
        // Clamping keeps the value usable as an array index; a stored 42 becomes the last
        // property. If that repeats another entry, the duplicate test below rejects the whole
        // order.
        order.ring.push_back(std::clamp(ring, 0, kPropertyCount - 1));
        // Here i is a property number, whereas for the ring it is a position. The two settings
        // with the same number therefore need not belong together.
        const int direction = GetSettingInt(SettingName(kDirectionSetting, i), kMissing);
        if (direction == kMissing) {
            complete = false;
            break;
        }
        const int clamped = std::clamp(direction, -1, 1);
        // A direction must be -1 or 1, so a stored 0 counts as 1 and a stored -5 as -1.
        order.direction[static_cast<size_t>(i)] = clamped == 0 ? 1 : clamped;
    }
    if (complete) {
        // The ring now has kPropertyCount values, each in range, so having no duplicates proves
        // that each property occurs exactly once.
        std::array<bool, kPropertyCount> seen{};
        for (int32_t property : order.ring) {
            if (seen[static_cast<size_t>(property)]) {
                complete = false;
                break;
            }
            seen[static_cast<size_t>(property)] = true;
        }
    }
    return complete ? order : DefaultSortOrder();
}

// Counterpart of ReadSortOrder and must use the same numbering: ring by position, direction by
// property.
void ListMappingForm::WriteSortOrder(const SortOrder& order) {
    for (int32_t i = 0; i < kPropertyCount && i < static_cast<int32_t>(order.ring.size()); ++i) {
        SetSettingInt(SettingName(kRingSetting, i), order.ring[static_cast<size_t>(i)]);
        SetSettingInt(SettingName(kDirectionSetting, i), order.direction[static_cast<size_t>(i)]);
    }
}

// --- The form ---

ListMappingForm::ListMappingForm(MapEditorManager* manager) : MapEditorForm(manager), mSort(ReadSortOrder()) {
    // Builds the inverse of kColumns, so GetColumn needs no search and columns can be rearranged
    // in that table alone.
    for (int32_t c = 0; c < kPropertyCount; ++c)
        mColumnOf[static_cast<size_t>(kColumns[c].property)] = c;
}

ListMappingForm::~ListMappingForm() {
    WriteSortOrder(mSort);
}

// Returns -1 for an unknown property, which callers must test before using the result as an index.
// GetPropertyOfColumn does the same in the other direction.
int32_t ListMappingForm::GetColumn(int32_t property) const {
    return property >= 0 && property < kPropertyCount ? mColumnOf[static_cast<size_t>(property)] : -1;
}

int32_t ListMappingForm::GetPropertyOfColumn(int32_t column) const {
    return column >= 0 && column < kPropertyCount ? kColumns[column].property : -1;
}

void ListMappingForm::updateAppearance() {
    Form::updateAppearance();
    // The controls may not exist at the first call, so loading waits until the table can be found.
    // mLoaded then keeps later calls from setting up the controls again.
    if (!mLoaded && getControl(kTable) != nullptr) OnLoad();
}

// Finds the controls, sets them up and registers this form as their listener. Running it twice
// would register the listener again, hence the flag. A control that is absent or of another type
// leaves its pointer null, and the other methods then skip it.
void ListMappingForm::OnLoad() {
    if (mLoaded) return;
    mLoaded = true;
    using namespace QX::KGL;
    if (Control* unused = getControl(kDisabledSwitch)) unused->setEnabled(false);
    mInfo = dynamic_cast<LabelControl*>(getControl(kInfo));
    mOptions = dynamic_cast<ButtonMenuControl*>(getControl(kOptionsMenu));
    if (mOptions != nullptr) {
        PopupMenu& menu = mOptions->getMenu();
        menu.clear();
        menu.addItem("auto-move RootKey", nullptr, kAutoMoveRootKey);
        menu.addItem("ignore RootKey when Loading from File", nullptr, kIgnoreRootKeyOnLoad);
        menu.addItem("Single Key Mode", nullptr, kSingleKeyMode);
        mOptions->setShowSelectedCaption(false);
        mOptions->addListener(this);
    }
    mTable = dynamic_cast<ListControl*>(getControl(kTable));
    if (mTable != nullptr) {
        for (int32_t c = 0; c < kPropertyCount; ++c) {
            const auto column = static_cast<size_t>(c);
            mTable->titles[column] = kColumns[c].title;
            mTable->widths[column] = kColumns[c].width;
            // Only numeric columns can be edited, because ApplyCellText understands nothing but
            // whole numbers.
            mTable->editable[column] = kColumns[c].numericWidth > 0 ? 1 : 0;
        }
        mTable->setSelectionMode(2);
        mTable->setSortByHeaderClick(true);
        mTable->setDropTarget(true);
        mTable->addListener(this);
    }
    SetOptionChecks();
    // A module may have been set before the table existed; this second call fills the rows for it.
    SetModule(mModule);
}

// Writes each cell of a row from the entry and attaches the entry to the row. Cells without audio
// data are left empty, apart from the name, which becomes "No Name".
void ListMappingForm::FillRow(int32_t row, TAudioFileMapEntry* entry) {
    if (mTable == nullptr || entry == nullptr) return;
    TAudioFileBuf* data = entry->GetAudioData();
    for (int32_t c = 0; c < kPropertyCount; ++c) {
        const Column& column = kColumns[c];
        if (column.numericWidth > 0) {
            int32_t value = 0;
            switch (column.property) {
            case kLowKey:
                value = entry->GetLowKey();
                break;
            case kHighKey:
                value = entry->GetHighKey();
                break;
            case kTranspose:
                // Transpose is not stored but derived: low key 48 with root key 60 shows -12.
                // ApplyCellText reverses this when the cell is edited.
                value = entry->GetLowKey() - entry->GetRootKey();
                break;
            case kLowVelocity:
                value = entry->GetLowVelocity();
                break;
            case kHighVelocity:
                value = entry->GetHighVelocity();
                break;
            default:
                value = entry->GetRootKey();
                break;
            }
            char text[24];
            char sort[24];
            std::snprintf(text, sizeof text, "%*d", static_cast<int>(column.numericWidth),
                          static_cast<int>(value));
            // The sort text must order correctly as text, which minus signs would spoil. Adding
            // 200 makes key differences from -127 to 127 positive, and zero padding gives them
            // equal length: -12 becomes "0188" and 5 becomes "0205" in the transpose column.
            std::snprintf(sort, sizeof sort, "%0*lld", static_cast<int>(column.numericWidth),
                          static_cast<long long>(value) + 200);
            mTable->setCellText(row, c, text, sort);
            continue;
        }
        std::string text;
        switch (column.property) {
        case kName:
            text = data != nullptr && !data->GetFileName().baseName().empty() ? data->GetFileName().baseName()
                                                                              : "No Name";
            break;
        case kData:
            text = data != nullptr ? DataLabel(data->GetSource()) : "";
            break;
        case kFile:
            text = data != nullptr ? FileStateText(data->GetFileState()) : "";
            break;
        default:
            text = data != nullptr ? data->GetFileName().getDirectoryPath() : "";
            break;
        }
        mTable->setCellText(row, c, text.c_str(), nullptr);
    }
    // The row borrows the entry and does not own it. Rows must be rebuilt before an entry they
    // point to is used after removal from the map.
    mTable->setRowData(row, reinterpret_cast<intptr_t>(entry));
}

// Sorts once per property in ring order. Each pass sets its column's direction first, because the
// column's own setting may be from an earlier sort.
void ListMappingForm::SortTable() {
    if (mTable == nullptr) return;
    for (int32_t property : mSort.ring) {
        const int32_t column = GetColumn(property);
        if (column < 0) continue;
        mTable->sortDirections[static_cast<size_t>(column)] = mSort.direction[static_cast<size_t>(property)];
        mTable->sortByColumn(column);
    }
}

// Rebuilds the table from the map, restoring the row selection from the flags kept in the entries.
// Sorting comes after the rows are filled, since it needs their sort texts, and it moves rows away
// from their map index.
void ListMappingForm::SetModule(TSModul* module) {
    StoreModule(module);
    mEntry = SelectedEntryOf(mMap);
    if (mTable != nullptr) {
        mTable->clear();
        if (mMap != nullptr) {
            for (int32_t i = 0; i < mMap->GetNumEntries(); ++i) {
                TAudioFileMapEntry* entry = mMap->GetEntryAt(i);
                const int32_t row = mTable->addRow();
                FillRow(row, entry);
                if (entry->IsSelected() != 0) mTable->selectRow(row, true, false, false);
            }
        }
        SortTable();
    }
    SetEntry(mEntry);
    SetOptionChecks();
}

std::string ListMappingForm::GetInfoText() const {
    return mInfoText;
}

// Makes the entry current, updates the info line and rewrites its row; null shows " - " and leaves
// the table alone. Selections of other rows are not cleared here.
void ListMappingForm::SetEntry(TAudioFileMapEntry* entry) {
    mEntry = entry;
    if (entry == nullptr) {
        mInfoText = " - ";
    } else {
        TAudioFileBuf* data = entry->GetAudioData();
        mInfoText = data != nullptr
                        ? data->GetFileName().fileName() + " at " + data->GetFileName().getDirectoryPath()
                        : std::string(" at ");
    }
    if (mInfo != nullptr) mInfo->setTextString(mInfoText);
    if (entry == nullptr || mTable == nullptr) return;
    // The row is found by pointer because sorting makes row numbers differ from map indexes.
    const int32_t row = mTable->findRowByData(reinterpret_cast<intptr_t>(entry));
    if (row < 0) return;
    FillRow(row, entry);
    mTable->selectRow(row, true, false, false);
}

// Two options live in this form, but ignoring the root key belongs to the manager and is lost if
// there is none. The check marks are then set from the actual state, not from the value passed in.
void ListMappingForm::SetOption(int32_t option, bool on) {
    switch (option) {
    case kAutoMoveRootKey:
        mAutoMoveRootKey = on ? 1 : 0;
        break;
    case kIgnoreRootKeyOnLoad:
        if (mManager != nullptr) mManager->SetIgnoreRootKeyOnLoad(on);
        break;
    case kSingleKeyMode:
        mSingleKeyMode = on ? 1 : 0;
        break;
    default:
        return;
    }
    SetOptionChecks();
}

void ListMappingForm::SetOptionChecks() {
    if (mOptions == nullptr) return;
    QX::KGL::PopupMenu& menu = mOptions->getMenu();
    menu.setItemCheck(kAutoMoveRootKey, mAutoMoveRootKey);
    menu.setItemCheck(kIgnoreRootKeyOnLoad,
                      mManager != nullptr && mManager->GetIgnoreRootKeyOnLoad() ? 1 : 0);
    menu.setItemCheck(kSingleKeyMode, mSingleKeyMode);
}

namespace {

// Linear search that turns an entry into the map index SetSelectedIndex expects; -1 means the
// entry is not in this map.
int32_t IndexInMap(const TAudioFileMap& map, const TAudioFileMapEntry* entry) {
    for (int32_t i = 0; i < map.GetNumEntries(); ++i)
        if (map.GetEntryAt(i) == entry) return i;
    return -1;
}

} // namespace

// Applies a typed number to the entry behind the row, limiting keys and velocities to 0 to 127.
// Text that is no number changes no entry.
void ListMappingForm::ApplyCellText(int32_t row, int32_t column, const std::string& text) {
    if (mMap == nullptr) return;
    auto* entry = mTable != nullptr && row >= 0
                      ? reinterpret_cast<TAudioFileMapEntry*>(mTable->getRowData(row))
                      : nullptr;
    int32_t v = 0;
    const bool number = ParseWholeNumber(text, v);
    if (number && entry != nullptr) {
        // Takes 64 bits so that a typed value near the int32_t limits can't overflow in the
        // subtractions below before it is clamped.
        const auto key = [](int64_t value) {
            return static_cast<int32_t>(std::clamp<int64_t>(value, 0, 127));
        };
        switch (GetPropertyOfColumn(column)) {
        case kLowKey: {
            const int32_t k = key(v);
            // Must be read before the low key changes. With low key 48 and root key 60 the offset
            // is -12; typing 50 then moves the root key to 62, so the transposition stays the same
            // unless clamping intervenes.
            const int64_t offset = int64_t{entry->GetLowKey()} - entry->GetRootKey();
            entry->SetLowKey(k);
            // Raises the high key when the new low key passes it, so the range can't turn inside
            // out. In single key mode both ends are always equal.
            if (mSingleKeyMode != 0 || entry->GetHighKey() < k) entry->SetHighKey(k);
            if (mAutoMoveRootKey != 0) entry->SetRootKey(key(k - offset));
            break;
        }
        case kHighKey: {
            const int32_t k = key(v);
            entry->SetHighKey(k);
            // The low key follows only in single key mode or when it would lie above the new high
            // key. The root key moves only along with the low key, since the offset is measured
            // from there.
            if (mSingleKeyMode != 0 || entry->GetLowKey() > k) {
                const int64_t offset = int64_t{entry->GetLowKey()} - entry->GetRootKey();
                entry->SetLowKey(k);
                if (mAutoMoveRootKey != 0) entry->SetRootKey(key(k - offset));
            }
            break;
        }
        case kTranspose:
            // Reverses the subtraction in FillRow: low key 48 and a typed -12 give root key 60.
            entry->SetRootKey(key(int64_t{entry->GetLowKey()} - v));
            break;
        case kRootKey:
            entry->SetRootKey(key(v));
            break;
        case kLowVelocity:
            entry->SetLowVelocity(key(v));
            break;
        case kHighVelocity:
            entry->SetHighVelocity(key(v));
            break;
        default:
            break;
        }
        mMap->SetModified(1);
        if (mManager != nullptr) mManager->SetModule(mModule);
    } else if (!number) {
        // Writes the current entry's values back into its row, replacing text that could not be
        // parsed.
        SetEntry(mEntry);
    }
    if (mMap == nullptr) return;
    mMap->BuildLookupTable();
    mMap->NotifyModule();
    if (mManager != nullptr) mManager->NotifySampleChanged(mEntry);
}

// Moves the clicked property to the end of the ring, so SortTable applies it last and it leads the
// order. Earlier clicks keep their relative order before it. Erasing first keeps each property in
// the ring once.
void ListMappingForm::ColumnSorted(int32_t column, int32_t direction) {
    const int32_t property = GetPropertyOfColumn(column);
    if (property < 0) return;
    mSort.ring.erase(std::remove(mSort.ring.begin(), mSort.ring.end(), property), mSort.ring.end());
    mSort.ring.push_back(property);
    mSort.direction[static_cast<size_t>(property)] = direction < 0 ? -1 : 1;
}

// Steps through the entries in map order, not in the order the table shows, and wraps at both
// ends. Of 5 entries, index 4 steps forwards to 0 and index 0 backwards to 4. With nothing
// selected it starts at 0 in either direction.
void ListMappingForm::SelectNextEntry(bool backwards) {
    if (mMap == nullptr || mMap->IsEmpty()) return;
    const int32_t count = mMap->GetNumEntries();
    const int32_t selected = mMap->GetSelectedIndex();
    int32_t next = selected < 0 ? 0 : selected + (backwards ? -1 : 1);
    if (next >= count) next = 0;
    if (next < 0) next = count - 1;
    // Clears the flags in the map and the rows in the table, so that the step leaves one entry
    // selected instead of adding to a multiple selection.
    mMap->ClearSelection();
    if (mTable != nullptr) mTable->clearSelection(false);
    TAudioFileMapEntry* entry = mMap->GetEntryAt(next);
    entry->SetSelected(1);
    mMap->SetSelectedIndex(next);
    mEntry = entry;
    if (mManager != nullptr)
        mManager->NotifySampleChanged(entry);
    else
        SetEntry(entry);
}

// Gives each audio file a single key of its own at full velocity range, going upwards from the key
// above the row's high key, or from key 0 without a row. Other files are skipped and use up no
// key.
void ListMappingForm::AddFilesAtRow(const std::vector<QX::GP::FileName>& files, int32_t row) {
    if (mMap == nullptr) return;
    const auto a = static_cast<int64_t>(files.size());
    int64_t b = 0;
    if (row >= 0 && mTable != nullptr)
        if (auto* entry = reinterpret_cast<TAudioFileMapEntry*>(mTable->getRowData(row)))
            b = int64_t{entry->GetHighKey()} + 1;
    // Starts lower when the files would not fit below the top. For 3 files after high key 60 the
    // start is 61; after high key 126 it is 124, giving keys 124 to 126. With more than 126 files
    // no start leaves room, so the key is only clamped.
    int64_t k = a > 126 ? std::clamp<int64_t>(b, 0, 127) : (b < 0 ? 0 : std::min<int64_t>(b, 127 - a));
    TAudioFileMapEntry* last = nullptr;
    for (const QX::GP::FileName& file : files) {
        if (!IsAudioFile(file)) continue;
        const auto key = static_cast<int32_t>(k);
        // Reset for each file, so a message can't show the reason of an earlier failure.
        int32_t failedState = kBufCorrupt;
        // Either the file's key becomes its root key, so it plays untransposed there, or the
        // constant asks for the root key of the file.
        const int32_t root = IgnoresRootKey() ? key : TAudioFileMap::kRootKeyOfFile;
        TAudioFileMapEntry* entry = mMap->AddSamplesQuietly(file, key, key, 0, 127, root, &failedState);
        if (entry != nullptr) {
            samplefiles::RememberSampleFolder(file);
            entry->SetSelected(1);
            last = entry;
        } else {
            MessageOk("Couldn't load sample file " + file.path() + ".\n" + FailureReason(failedState));
        }
        // A file that failed still uses up its key, so the others keep their places. Once 127 is
        // reached, the remaining files share it.
        k = std::min<int64_t>(k + 1, 127);
    }
    if (last != nullptr) mMap->SetModified(1);
    // Comes before the selection below, so the manager has taken up the new entries when the last
    // one is announced as current.
    if (mManager != nullptr) mManager->SetModule(mModule);
    if (last != nullptr) {
        mMap->SetSelectedIndex(IndexInMap(*mMap, last));
        if (mManager != nullptr)
            mManager->NotifySampleChanged(last);
        else
            SetEntry(last);
    }
    setNeedsRedraw();
}

// Without a manager there is no setting to ask, and root keys are then ignored.
bool ListMappingForm::IgnoresRootKey() const {
    return mManager == nullptr || mManager->GetIgnoreRootKeyOnLoad();
}

// The base form goes first; a key it has handled is not acted on again here. Returning 1 marks
// Delete and Tab as used up.
int ListMappingForm::handleEvent(int code, void* record) {
    const int handled = Form::handleEvent(code, record);
    if (handled != 0 || code != QX::UIA::kEventKeyDown || record == nullptr) return handled;
    const auto& key = *static_cast<const QX::UIA::KeyEvent*>(record);
    // The low 16 bits hold the key code to compare, while shift is tested on the full value.
    switch (key.keyValue & 0xffff) {
    case kKeyDelete:
        if (mManager != nullptr) mManager->DeleteSamples();
        return 1;
    case kKeyTab:
        SelectNextEntry((key.keyValue & QX::UIA::kShiftBit) != 0);
        return 1;
    default:
        return 0;
    }
}

bool ListMappingForm::OnControlEvent(int32_t controlId, int32_t code, void* data) {
    using namespace QX::KGL;
    if (controlId == kOptionsMenu) {
        if (code != kNotifyValueChanged || data == nullptr) return false;
        const int32_t item = static_cast<const SwitchEvent*>(data)->value;
        // Derives the new state by inverting the current one, not from the event. An unknown item
        // falls into the last branch, but SetOption ignores it.
        const bool on = item == kAutoMoveRootKey ? mAutoMoveRootKey == 0
                        : item == kSingleKeyMode
                            ? mSingleKeyMode == 0
                            : !(mManager != nullptr && mManager->GetIgnoreRootKeyOnLoad());
        SetOption(item, on);
        return true;
    }
    if (controlId != kTable || data == nullptr || mTable == nullptr) return false;
    const auto& event = *static_cast<const ListEvent*>(data);
    switch (code) {
    case kNotifyRowSelected: {
        auto* entry = reinterpret_cast<TAudioFileMapEntry*>(mTable->getRowData(event.row));
        if (entry == nullptr || mMap == nullptr) return true;
        entry->SetSelected(1);
        mEntry = entry;
        mMap->SetSelectedIndex(IndexInMap(*mMap, entry));
        if (mManager != nullptr) mManager->NotifySampleChanged(entry);
        return true;
    }
    case kNotifyRowDeselected: {
        if (mMap == nullptr) return true;
        // A negative row means the whole selection went away, not a single row.
        if (event.row < 0) {
            mMap->ClearSelection();
            mMap->SetSelectedIndex(-1);
            if (mManager != nullptr) mManager->NotifySampleChanged(nullptr);
            return true;
        }
        auto* entry = reinterpret_cast<TAudioFileMapEntry*>(mTable->getRowData(event.row));
        if (entry == nullptr) return true;
        entry->SetSelected(0);
        // Only losing the current entry needs a replacement; for other rows clearing the flag is
        // enough.
        if (SelectedEntryOf(mMap) != entry) return true;
        int32_t first = -1;
        // The first entry still selected in map order takes over. If there is none, the index
        // stays -1 and listeners are told null.
        for (int32_t i = 0; i < mMap->GetNumEntries() && first < 0; ++i)
            if (mMap->GetEntryAt(i)->IsSelected() != 0) first = i;
        mMap->SetSelectedIndex(first);
        if (mManager != nullptr) mManager->NotifySampleChanged(first < 0 ? nullptr : mMap->GetEntryAt(first));
        return true;
    }
    case kNotifyCellEditEnded: {
        const ListControl::Row* row = event.row >= 0 ? mTable->getRow(event.row) : nullptr;
        // ListControl::kColumns is the control's own column count, not the column table of this
        // form. A row or column out of range gives an empty text, which ApplyCellText treats as no
        // number.
        const std::string text = row != nullptr && event.column >= 0 && event.column < ListControl::kColumns
                                     ? row->texts[static_cast<size_t>(event.column)]
                                     : std::string();
        ApplyCellText(event.row, event.column, text);
        return true;
    }
    case kNotifyColumnSorted:
        // The direction comes from the table, which holds the one its header click produced.
        if (event.column >= 0 && event.column < ListControl::kColumns)
            ColumnSorted(event.column, mTable->sortDirections[static_cast<size_t>(event.column)]);
        return true;
    case kNotifyRowDragOver: {
        const QX::GP::FileNameColl* files = DraggedFiles(data);
        if (mModule == nullptr || mMap == nullptr || files == nullptr) return false;
        // One usable file is enough to accept the drag; the drop sorts out the rest.
        return std::any_of(files->begin(), files->end(),
                           [](const QX::GP::FileName& file) { return IsAudioFile(file) || IsMapFile(file); });
    }
    case kNotifyRowDropped: {
        const QX::GP::FileNameColl* files = DraggedFiles(data);
        if (mModule == nullptr || mMap == nullptr || files == nullptr) return false;
        // A map file takes precedence: the first one found is loaded and the other dropped files
        // are ignored. Without one, the audio files are added after the row they were dropped on.
        const auto map = std::find_if(files->begin(), files->end(), IsMapFile);
        if (map != files->end())
            samplefiles::LoadSampleMap(*mModule, *map, IgnoresRootKey());
        else
            AddFilesAtRow(*files, event.row);
        return true;
    }
    default:
        return false;
    }
}
