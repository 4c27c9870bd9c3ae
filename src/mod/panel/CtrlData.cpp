/*
 * Reads, writes and edits the panel data of a module: one view record per panel, then a tail that
 * depends on the kind of data. ICtrlData::Read and Write handle the shared part and call ReadTail
 * and WriteTail for the rest. A ReadTail goes by the mStoredVersion that Read has just set, while
 * a WriteTail has one layout only, so a new field needs a version test on the reading side. Counts
 * taken from the stream are checked before they size or index anything. CreateCtrlData chooses the
 * kind from the module's type data.
 */
#include "CtrlData.h"

#include "ModuleTypeId.h"
#include "PortRecord.h"
#include "SharedBmp.h"
#include "TInOut.h"
#include "TInstr.h"
#include "TMessageText.h"
#include "TSModul.h"

#include <algorithm>
#include <cstring>

using portrecord::CheckRead;
using portrecord::ReadInt;

namespace {

// Module record version from which the later slots of a screen set keep their window placement.
constexpr int32_t kSlotPlacementsFrom = 346;

// Does not return, so the code after a failed check may rely on the checked value without a branch
// of its own.
[[noreturn]] void Refuse() {
    ThrowMessageId(portrecord::kMsgNotValidFile);
}

// Reads a count of entries of at least entryBytes each; refused when the stream cannot hold them.
int32_t ReadCount(TInOut& in, int64_t entryBytes) {
    // entryBytes has to be the smallest size an entry can have, or valid files would be refused: a
    // list entry with an empty label still takes 4 bytes of length and 4 of value, hence 8.
    const int32_t count = ReadInt(in);
    if (!in.CanHold(count, entryBytes)) Refuse();
    return count;
}

TStr ReadText(TInOut& in) {
    TStr text;
    in >> text;
    CheckRead(in);
    return text;
}

// The bits are copied, not converted, so a value comes back from the file exactly: with IEEE
// floats 1.0f is stored as 0x3F800000, and BitsFloat makes 1.0f of it again.
int32_t FloatBits(float value) {
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The entry accessors below lean on this test to turn a bad index into a default answer or no
// change at all; on an empty list every index fails.
template <class T> bool InRange(const std::vector<T>& list, int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < list.size();
}

// Shown on the panel: switched on and usable.
bool IsShown(const ReceiveTerminalCtrlData::Entry& entry) {
    return entry.state != 0 && entry.usable != 0;
}

float BitsFloat(int32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

// --- ICtrlData ------------------------------------------------------------------------------------

TInOut& ICtrlData::Read(TInOut& in, int32_t version) {
    // Files before kFirstViewRecordVersion have neither a version nor a count in front, so one
    // record is read and mStoredVersion keeps the value it had.
    int32_t views = 1;
    if (version >= CtrlViewData::kFirstViewRecordVersion) {
        mStoredVersion = ReadInt(in);
        views = ReadInt(in);
        if (views < 0 || views > kNumViews) Refuse();
    }
    for (int32_t i = 0; i < views; ++i)
        GetData(i + 1)->Read(in, version);
    // The tail comes after the view records because it may use them: the instrument's slot 0 takes
    // its placement from them.
    ReadTail(in, version);
    CheckRead(in);
    // Runs for all panels, including those the stream held no record for, and not before the tail
    // is read and checked.
    for (int32_t i = 0; i < kNumViews; ++i)
        GetData(i + 1)->AfterHolderRead();
    return in;
}

// Hands the request to the parent module's data. It ends without effect at a module that has no
// parent or whose parent carries no panel data.
void ICtrlData::OpenPanelWindow(int32_t panel, int32_t slot) {
    TSModul* parent = mpModule != nullptr ? mpModule->mpParent : nullptr;
    if (parent != nullptr && parent->mpCtrlData != nullptr) parent->mpCtrlData->OpenPanelWindow(panel, slot);
}

void ICtrlData::ShowBoth() {
    GetData(1)->CreateViews();
    GetData(2)->CreateViews();
}

void ICtrlData::HideBoth() {
    GetData(1)->RemoveViews();
    GetData(2)->RemoveViews();
}

// Panels without a view are skipped. When several panels have views, the answer is that of the
// last one, not a sum; without any view it is 0.
int32_t ICtrlData::ForEachView(CtrlViewOp operation, int32_t argument) {
    int32_t answer = 0;
    for (int32_t panel = 1; panel <= kNumViews; ++panel) {
        CtrlViewData* record = GetData(panel);
        if (record->mpViewA != nullptr || record->mpViewB != nullptr)
            answer = record->ForEachView(operation, argument);
    }
    return answer;
}

TInOut& ICtrlData::Write(TInOut& out) const {
    // The version comes from GetFormatVersion and not from mStoredVersion, because the tails are
    // written in one layout whatever was read before.
    out << GetFormatVersion() << kNumViews;
    for (int32_t i = 0; i < kNumViews; ++i)
        GetData(i + 1)->Write(out);
    WriteTail(out);
    return out;
}

// --- MacroData ------------------------------------------------------------------------------------

MacroData::~MacroData() {
    TBmpManager::UnregisterClient(mpPicture, mpModule);
}

void MacroData::SetPicture(IBmp* picture) {
    // Setting the same picture again leaves its registration alone, but the views are notified
    // even then, unlike in the setters below, which return early.
    if (picture != mpPicture) {
        TBmpManager::UnregisterClient(mpPicture, mpModule);
        mpPicture = picture;
        TBmpManager::RegisterClient(mpPicture, mpModule);
    }
    for (int32_t panel = 1; panel <= kNumViews; ++panel)
        GetData(panel)->NotifyViews(-1);
}

void MacroData::SetIncludesFrame(bool includes) {
    if (includes == mTruth) return;
    mTruth = includes;
    for (int32_t panel = 1; panel <= kNumViews; ++panel)
        GetData(panel)->NotifyViews(-1);
}

void MacroData::SetPanelPictureIndex(int32_t index) {
    if (index == mPictureOption) return;
    mPictureOption = index;
    for (int32_t panel = 1; panel <= kNumViews; ++panel)
        GetData(panel)->NotifyViews(-1);
}

void InstrData::SetPanelPictureIndex(int32_t index) {
    if (index == mPictureOption) return;
    mPictureOption = index;
    for (int32_t panel = 1; panel <= kNumViews; ++panel)
        GetData(panel)->NotifyViews(-1);
}

void MacroData::ReadTail(TInOut& in, int32_t version) {
    (void)version;
    // A record of version 1 or lower ends before the tail, so the picture, the index and the frame
    // flag keep their values.
    if (mStoredVersion <= 1) return;
    IBmp* picture = TBmpManager::ReadPictureRef(in, mpModule);
    // The new reference is read before the old picture loses this module as a client. No
    // RegisterClient follows as it does in SetPicture: ReadPictureRef was given the module itself.
    TBmpManager::UnregisterClient(mpPicture, mpModule);
    mpPicture = picture;
    mPictureOption = ReadInt(in);
    mTruth = ReadInt(in) != 0;
}

void MacroData::WriteTail(TInOut& out) const {
    TBmpManager::WritePictureRef(out, mpPicture);
    // The flag goes out as an int because ReadTail takes it back with ReadInt; the order of the
    // three fields has to match there too.
    out << mPictureOption << static_cast<int>(mTruth ? 1 : 0);
}

// --- InstrData ------------------------------------------------------------------------------------

void InstrData::SetInsertPoint(const TPoint& point) {
    for (int32_t panel = 1; panel <= kNumViews; ++panel)
        GetData(panel)->mInsertPoint = point;
}

void InstrData::AdoptReadSlot(PanelProperty& property, int32_t slot, int32_t version) {
    // In a file of version 345 slot 0 keeps its placement, while slot 1 and those after it are
    // marked as not stored.
    if (slot != 0 && version < kSlotPlacementsFrom) property.SetStored(false);
    // Any job other than loading an ensemble drops the stored mark of every slot, slot 0 included,
    // and takes nothing from the view records.
    if (mFileJob != kJobLoadEnsemble) {
        property.mStoredMark = 0;
        return;
    }
    // Only slot 0 stands for the present placement. Panel 1 supplies the instrument's own panel
    // code, panel 2 the ensemble's panel code and the top left corner of the box.
    if (slot != 0) return;
    const CtrlViewData* a = GetData(1);
    const CtrlViewData* b = GetData(2);
    if (a->mStoredVersion == 2) property.mOwnPanelCode = a->mPanel;
    if (b->mStoredVersion == 2) {
        property.mEnsemblePanelCode = b->mPanel;
        property.mBoxPosition = TPoint(b->mArea.left, b->mArea.top);
    }
}

// The counterpart of AdoptReadSlot for writing: it copies slot 0 and lays the present panel codes,
// box position, column and row over the copy, leaving the stored slot unchanged. A field added to
// one of the two functions belongs in the other as well, or a saved ensemble changes when it is
// loaded and saved again.
PanelProperty InstrData::CurrentSlot(const PanelProperty& zero) const {
    PanelProperty current(zero);
    const CtrlViewData* a = GetData(1);
    const CtrlViewData* b = GetData(2);
    if (a->GetVersion() == 2) current.mOwnPanelCode = a->mPanel;
    if (b->GetVersion() == 2) {
        current.mEnsemblePanelCode = b->mPanel;
        current.mBoxPosition = TPoint(b->mArea.left, b->mArea.top);
    }
    current.mColumn = mColumn;
    current.mRow = mRow;
    return current;
}

void InstrData::ReadTail(TInOut& in, int32_t version) {
    // The instrument's own panel record is always shown (set while reading: no view is made here).
    GetData(1)->mFlags &= ~CtrlViewData::kHidden;
    mPictureOption = ReadInt(in);
    // Before version 3 the stream holds a single set and no set count; reading one there would
    // take the slot count in its place.
    const int32_t sets = mStoredVersion >= 3 ? ReadInt(in) : 1;
    const int32_t slots = ReadInt(in);
    // Both counts index the fixed mProperties table in the loops below, so they are held to its
    // dimensions first.
    if (sets < 0 || sets > kNumSets || slots < 0 || slots > kSlotsPerSet) Refuse();
    // A placement record is at least its version and its stored mark.
    if (!in.CanHold(int64_t{sets} * slots, 8)) Refuse();
    for (int32_t set = 0; set < sets; ++set) {
        for (int32_t slot = 0; slot < slots; ++slot) {
            PanelProperty& property = mProperties[set][slot];
            property.ReadPanel(in);
            // Has to follow ReadPanel, since it corrects the values just read.
            AdoptReadSlot(property, slot, version);
        }
    }
    // An older file's single set also fills the second one. The copy comes after the loop, so it
    // carries the corrections made by AdoptReadSlot.
    if (mStoredVersion < 3) {
        for (int32_t slot = 0; slot < slots; ++slot)
            mProperties[1][slot] = mProperties[0][slot];
    }
    if (mStoredVersion >= 2) {
        mColumn = ReadInt(in);
        mRow = ReadInt(in);
        // The column and row stand behind all the slots in the stream, so slot 0 can take them
        // only now, after AdoptReadSlot has run.
        if (mFileJob == kJobLoadEnsemble) {
            for (int32_t set = 0; set < sets; ++set) {
                mProperties[set][0].mColumn = mColumn;
                mProperties[set][0].mRow = mRow;
            }
        }
    }
}

void InstrData::WriteTail(TInOut& out) const {
    // This is the layout ReadTail expects from version 3 on: both counts in front, the slots set
    // by set, then the column and row.
    out << mPictureOption << kNumSets << kSlotsPerSet;
    for (const auto& set : mProperties) {
        // Slot 0 is written as the boxes stand now, which is what the load of the whole ensemble
        // gives it back: a saved, reloaded and saved again ensemble keeps its bytes.
        CurrentSlot(set[0]).WritePanel(out);
        for (int32_t slot = 1; slot < kSlotsPerSet; ++slot)
            set[slot].WritePanel(out);
    }
    out << mColumn << mRow;
}

// --- TextCtrlData ---------------------------------------------------------------------------------

bool TextCtrlData::IsMultiText() const {
    // Kinds 11 and 12 both make a TextCtrlData, so the module's type decides whether there is a
    // list of texts. Reading and writing both ask here; if they disagreed, the stream would be out
    // of step by at least the count.
    return mpModule != nullptr && mpModule->mType == MT_MultiText;
}

int32_t TextCtrlData::AppendEntry() {
    mTexts.emplace_back();
    return static_cast<int32_t>(mTexts.size()) - 1;
}

void TextCtrlData::InsertEntry(int32_t i) {
    // An index equal to the size is allowed and appends: with three texts, 3 adds one at the end
    // and 4 does nothing.
    if (i < 0 || i > static_cast<int32_t>(mTexts.size())) return;
    mTexts.insert(mTexts.begin() + i, TStr());
}

void TextCtrlData::SetEntry(int32_t i, const TStr& text) {
    if (InRange(mTexts, i)) mTexts[static_cast<size_t>(i)] = text;
}

void TextCtrlData::RemoveEntry(int32_t i) {
    if (InRange(mTexts, i)) mTexts.erase(mTexts.begin() + i);
}

TStr TextCtrlData::GetEntry(int32_t i) const {
    return InRange(mTexts, i) ? mTexts[static_cast<size_t>(i)] : TStr();
}

void TextCtrlData::ReadTail(TInOut& in, int32_t version) {
    (void)version;
    // Cleared before the version test, so that a record without a list leaves an empty one and not
    // the texts from before.
    mTexts.clear();
    if (mStoredVersion <= 1 || !IsMultiText()) return;
    const int32_t count = ReadCount(in, 4);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = AppendEntry();
        mTexts[static_cast<size_t>(index)] = ReadText(in);
    }
}

void TextCtrlData::WriteTail(TInOut& out) const {
    if (!IsMultiText()) return;
    out << static_cast<int>(mTexts.size());
    for (const TStr& text : mTexts)
        out << text;
}

// --- ListCtrlData ---------------------------------------------------------------------------------

int32_t ListCtrlData::AppendEntry(bool numbered) {
    Entry entry;
    if (numbered) {
        // Taken before the entry is added: in a list of two, the new entry becomes "Entry 3" with
        // the value 3. ReadTail asks for unnumbered entries, as it fills in both fields itself.
        const auto number = static_cast<int32_t>(mEntries.size()) + 1;
        entry.label = TStr("Entry %d", number);
        entry.value = static_cast<float>(number);
    }
    mEntries.push_back(entry);
    return static_cast<int32_t>(mEntries.size()) - 1;
}

const ListCtrlData::Entry& ListCtrlData::GetEntry(int32_t i) const {
    // The answer is a reference, so a bad index needs an object that outlives the call. A
    // reference to a real entry holds only until the list is changed by an insertion or removal.
    static const Entry empty;
    return InRange(mEntries, i) ? mEntries[static_cast<size_t>(i)] : empty;
}

float ListCtrlData::GetValue(int32_t i) const {
    return GetEntry(i).value;
}

void ListCtrlData::SetLabel(int32_t i, const TStr& text) {
    if (InRange(mEntries, i)) mEntries[static_cast<size_t>(i)].label = text;
}

void ListCtrlData::SetValue(int32_t i, float value) {
    if (InRange(mEntries, i)) mEntries[static_cast<size_t>(i)].value = value;
}

void ListCtrlData::InsertEntry(int32_t i) {
    if (i < 0 || i > static_cast<int32_t>(mEntries.size())) return;
    Entry entry;
    // Numbered by its position, and the entries behind it are not renumbered: inserting at 1 into
    // "Entry 1", "Entry 2" gives "Entry 1", "Entry 2", "Entry 2".
    entry.label = TStr("Entry %d", i + 1);
    entry.value = static_cast<float>(i + 1);
    mEntries.insert(mEntries.begin() + i, entry);
}

void ListCtrlData::RemoveEntry(int32_t i) {
    if (InRange(mEntries, i)) mEntries.erase(mEntries.begin() + i);
}

// Grows with numbered entries and shrinks from the end, so the entries that remain keep their
// labels and values: going from 2 to 4 adds "Entry 3" and "Entry 4". A negative count empties the
// list.
void ListCtrlData::SetCount(int32_t n) {
    const auto wanted = static_cast<size_t>(std::max(0, n));
    while (mEntries.size() < wanted)
        AppendEntry(true);
    if (mEntries.size() > wanted) mEntries.resize(wanted);
}

void ListCtrlData::ReadTail(TInOut& in, int32_t version) {
    (void)version;
    mEntries.clear();
    if (mStoredVersion <= 1) return;
    // A label's length and a value.
    const int32_t count = ReadCount(in, 8);
    for (int32_t i = 0; i < count; ++i) {
        // The reference is used up within this round, because the next append may move the entries
        // in memory.
        Entry& entry = mEntries[static_cast<size_t>(AppendEntry(false))];
        entry.label = ReadText(in);
        entry.value = BitsFloat(ReadInt(in));
    }
}

void ListCtrlData::WriteTail(TInOut& out) const {
    out << static_cast<int>(mEntries.size());
    for (const Entry& entry : mEntries)
        out << entry.label << FloatBits(entry.value);
}

// --- ReceiveTerminalCtrlData ----------------------------------------------------------------------

bool ReceiveTerminalCtrlData::Contains(const TStr& label) const {
    for (const Entry& entry : mEntries) {
        if (entry.label == label) return true;
    }
    return false;
}

void ReceiveTerminalCtrlData::AppendEntry(int32_t state, const TStr& label) {
    // A label that is already in the list is passed over silently, as IndexOf and RemoveLabel find
    // an entry by its label alone.
    if (Contains(label)) return;
    Entry entry;
    entry.state = state;
    entry.label = label;
    mEntries.push_back(entry);
}

ReceiveTerminalCtrlData::Counts ReceiveTerminalCtrlData::CountUsed() const {
    Counts counts;
    counts.total = static_cast<int32_t>(mEntries.size());
    for (const Entry& entry : mEntries) {
        if (IsShown(entry)) ++counts.shown;
    }
    return counts;
}

int32_t ReceiveTerminalCtrlData::IndexOf(const TStr& label) const {
    for (size_t i = 0; i < mEntries.size(); ++i) {
        if (mEntries[i].label == label) return static_cast<int32_t>(i);
    }
    // A missing label also gives 0, the same as the first entry, so a caller that must tell them
    // apart asks Contains first, as RemoveLabel does.
    return 0;
}

int32_t ReceiveTerminalCtrlData::GetState(int32_t i) const {
    return InRange(mEntries, i) ? mEntries[static_cast<size_t>(i)].state : 0;
}

TStr ReceiveTerminalCtrlData::GetLabel(int32_t i) const {
    return InRange(mEntries, i) ? mEntries[static_cast<size_t>(i)].label : TStr();
}

uint8_t ReceiveTerminalCtrlData::GetUse(int32_t i) const {
    return InRange(mEntries, i) ? mEntries[static_cast<size_t>(i)].usable : 0;
}

void ReceiveTerminalCtrlData::SetLabel(int32_t i, const TStr& label) {
    if (InRange(mEntries, i)) mEntries[static_cast<size_t>(i)].label = label;
}

void ReceiveTerminalCtrlData::SetUse(int32_t i, uint8_t usable) {
    if (InRange(mEntries, i)) mEntries[static_cast<size_t>(i)].usable = usable;
}

void ReceiveTerminalCtrlData::InsertEntry(int32_t i, int32_t state, const TStr& label) {
    if (i < 0 || i > static_cast<int32_t>(mEntries.size()) || Contains(label)) return;
    Entry entry;
    entry.state = state;
    entry.label = label;
    mEntries.insert(mEntries.begin() + i, entry);
}

void ReceiveTerminalCtrlData::RemoveAt(int32_t i) {
    if (InRange(mEntries, i)) mEntries.erase(mEntries.begin() + i);
}

void ReceiveTerminalCtrlData::RemoveLabel(const TStr& label) {
    if (Contains(label)) RemoveAt(IndexOf(label));
}

void ReceiveTerminalCtrlData::SwapEntries(int32_t i, int32_t j) {
    if (InRange(mEntries, i) && InRange(mEntries, j))
        std::swap(mEntries[static_cast<size_t>(i)], mEntries[static_cast<size_t>(j)]);
}

TStr ReceiveTerminalCtrlData::ShownLabel(int32_t k) const {
    if (k < 0) return TStr();
    for (const Entry& entry : mEntries) {
        // k counts down on shown entries only, because the second test is not evaluated for the
        // others. With shown, hidden, shown and k = 1, the first entry lowers k to 0, the second
        // leaves it, and the third is returned.
        if (IsShown(entry) && k-- == 0) return entry.label;
    }
    return TStr();
}

// The reverse of ShownLabel: with shown, hidden, shown, index 2 gives 1 and index 1 gives -1,
// since a hidden entry has no position.
int32_t ReceiveTerminalCtrlData::ShownPosition(int32_t i) const {
    if (!InRange(mEntries, i) || !IsShown(mEntries[static_cast<size_t>(i)])) return -1;
    int32_t before = 0;
    for (int32_t j = 0; j < i; ++j) {
        if (IsShown(mEntries[static_cast<size_t>(j)])) ++before;
    }
    return before;
}

int32_t ReceiveTerminalCtrlData::SetState(int32_t i, int32_t state) {
    if (!InRange(mEntries, i) || mEntries[static_cast<size_t>(i)].state == state) return -1;
    // Only the module's own list moves its selection.
    TSModul* owner = mpModule != nullptr && mpModule->GetReceiveList() == this ? mpModule : nullptr;
    // Noted before the state changes, because CorrectSelection needs the position that belonged to
    // the old list.
    const int noted = owner != nullptr ? owner->GetSelectedPosition() : 0;
    Entry& entry = mEntries[static_cast<size_t>(i)];
    const bool wasShown = IsShown(entry);
    // An entry being switched off has a position only while it is still shown, so it is taken
    // before the change; one being switched on has it only afterwards, so it is taken again below.
    // An entry that is not usable gives -1 both times.
    int32_t position = ShownPosition(i);
    entry.state = state;
    if (state != 0) position = ShownPosition(i);
    if (mpModule != nullptr) mpModule->UpdatePanelViews(kRefreshLayout);
    // A state that stays on (or an entry that cannot be shown) moves no position.
    if (owner != nullptr && wasShown != IsShown(entry)) owner->CorrectSelection(noted, position, state != 0);
    return position;
}

int32_t ReceiveTerminalCtrlData::CorrectPosition(int32_t position, int32_t shownBefore, int32_t shownPosition,
                                                 bool inserted) {
    // A position of 0 or less selects no entry, and an entry without a shown position shifts
    // nothing.
    if (position <= 0 || shownPosition < 0) return position;
    // The selected entry's index among the shown entries; positions count from the end.
    const int32_t selected = shownBefore - position;
    // With 4 shown entries, position 4 is index 0. An entry inserted at index 1 lies behind it, so
    // the position becomes 5, and 5 - 5 is index 0 again. One inserted at index 0 pushes it to
    // index 1, which position 4 already names among 5 entries.
    if (inserted) return selected >= shownPosition ? position : position + 1;
    // Removing the selected entry itself leaves 0, no selection. Otherwise only a removal behind
    // it counts: with 4 shown, position 3 is index 1, and taking out index 3 makes it position 2.
    if (selected == shownPosition) return 0;
    return selected > shownPosition ? position : position - 1;
}

void ReceiveTerminalCtrlData::RefreshUsable() {
    if (mpModule == nullptr) return;
    const bool eventReceive = mpModule->IsEvent();
    bool changed = false;
    for (Entry& entry : mEntries) {
        const TSModul* send =
            mpModule->mpInstr != nullptr ? mpModule->mpInstr->FindSendByName(entry.label) : nullptr;
        // The conditional covers the whole chain of tests: 0 results only if the send is found, is
        // audio and this module is an event receive. A label without a send, or a module without
        // an instrument, leaves the entry usable.
        const uint8_t usable = send != nullptr && send->IsAudio() && eventReceive ? 0 : 1;
        if (entry.usable != usable) changed = true;
        entry.usable = usable;
    }
    // The views are updated once after the loop, and not at all when every flag stayed as it was.
    if (changed) mpModule->UpdatePanelViews(kRefreshPorts);
}

TInOut& ReceiveTerminalCtrlData::Read(TInOut& in, int32_t version) {
    // Files up to this version hold no such record, not even a view record, so reading on would
    // take bytes that belong to whatever follows.
    if (version <= kLastVersionWithout) return in;
    return ICtrlData::Read(in, version);
}

void ReceiveTerminalCtrlData::ReadTail(TInOut& in, int32_t version) {
    (void)version;
    mEntries.clear();
    if (mStoredVersion <= 1) return;
    // A state and a label's length.
    const int32_t count = ReadCount(in, 8);
    for (int32_t i = 0; i < count; ++i) {
        // The state gets a statement of its own because C++ does not fix the order in which the
        // arguments of a call are evaluated, and the stream has the state before the label.
        const int32_t state = ReadInt(in);
        AppendEntry(state, ReadText(in));
        // Version 2 entries end after the label, and their usable flag keeps the default of a new
        // Entry.
        if (mStoredVersion >= 3) {
            const int32_t usable = ReadInt(in);
            if (!mEntries.empty()) mEntries.back().usable = usable != 0 ? 1 : 0;
        }
    }
}

void ReceiveTerminalCtrlData::WriteTail(TInOut& out) const {
    out << static_cast<int>(mEntries.size());
    for (const Entry& entry : mEntries)
        out << entry.state << entry.label << static_cast<int>(entry.usable);
}

// --- Creation -------------------------------------------------------------------------------------

ICtrlData* CreateCtrlDataOfKind(TSModul* module, int32_t kind) {
    // The caller receives a newly allocated object. A kind not listed here gives null, which means
    // the module carries no panel data.
    switch (kind) {
    case 1:
        return new CtrlData<FaderViewData>(module);
    case 2:
        return new CtrlData<ButtonViewData>(module);
    case 3:
        return new CtrlData<SwitchViewData>(module);
    case 4:
        return new CtrlData<LampBiViewData>(module);
    case 5:
        return new CtrlData<LampRGBViewData>(module);
    case 6:
        return new CtrlData<MeterViewData>(module);
    case 7:
        return new CtrlData<GraphViewData>(module);
    case 8:
        return new XYData(module);
    case 9:
        return new MacroData(module);
    case 10:
        return new InstrData(module);
    case 11:
    case 12:
        return new TextCtrlData(module);
    case 13:
        return new CtrlData<BitmapViewData>(module);
    case 14:
        return new CtrlData<SnapViewData>(module);
    case 15:
        return new CtrlData<EventArrayViewData>(module);
    case 16:
        return new CtrlData<AudioArrayViewData>(module);
    case 17:
        return new CtrlData<TapedeckViewData>(module);
    case 18:
        return new CtrlData<SamplerViewData>(module);
    case 19:
        return new CtrlData<DelayGraphViewData>(module);
    case 20:
        return new ListCtrlData(module);
    case 21:
        return new ReceiveTerminalCtrlData(module);
    default:
        return nullptr;
    }
}

ICtrlData* CreateCtrlData(TSModul* module) {
    // A null module and a module without type data both end in null, so the caller has a single
    // case to test.
    const TModDat* data = module != nullptr ? module->GetModDat() : nullptr;
    return data != nullptr ? CreateCtrlDataOfKind(module, data->ctrlKind) : nullptr;
}
