// The instrument part of an instrument module's record: the panel colours and picture, the
// automation settings, the snapshot banks, the voice, note, MIDI and morph settings and the list of
// snapshot ids. The part has no frame of its own; which fields a part holds follows from the
// version of the module record (V) and, from V 318 on, the instrument version stored in the part.
#include "PortRecord.h"
#include "SharedBmp.h"
#include "TEnsemble.h"
#include "TInOut.h"
#include "TInstr.h"
#include "TMessageText.h"
#include "TSModul.h"
#include "DocumentObserver.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Module record versions from which the part holds each group of fields.
constexpr int32_t kPictureVersion = 304;
// A part of a lower version ends its colours after the first four. One from 309 on has five more
// behind the picture, so a record of 310 holds nine.
constexpr int32_t kMoreColoursVersion = 309;
constexpr int32_t kSettingsVersion = 318;
constexpr int32_t kHideNameVersion = 344;
constexpr int32_t kSnapshotIdsVersion = 346;

// Instrument versions from which each group of fields is present.
constexpr int32_t kBanksInstrVersion = 4;
constexpr int32_t kParentRecallInstrVersion = 5;
constexpr int32_t kMorphEndsInstrVersion = 7;
constexpr int32_t kSendIdInstrVersion = 8;
constexpr int32_t kMasterInstrVersion = 9;
// Below this version the voice counts share one packed word; from it on they are three separate
// words.
constexpr int32_t kVoiceCountsInstrVersion = 10;
constexpr int32_t kOnlyIfChangedInstrVersion = 11;
constexpr int32_t kMorphControllerInstrVersion = 12;
constexpr int32_t kMorphSideInstrVersion = 13;
constexpr int32_t kFloatRandomInstrVersion = 14;
constexpr int32_t kSnapshotSlotInstrVersion = 15;

// In the record a colour has its red and blue bytes exchanged (0xAABBGGRR); the exchange is its own
// inverse.
uint32_t ExchangeRedBlue(uint32_t colour) {
    // 0x80112233 becomes 0x80332211: the mask keeps alpha and green in place while 0x11 and 0x33
    // change sides.
    return (colour & 0xFF00FF00u) | ((colour >> 16) & 0xFFu) | ((colour & 0xFFu) << 16);
}

int32_t ReadInt(TInOut& in) {
    return portrecord::ReadInt(in);
}

using portrecord::ReadFloat;
using portrecord::Refuse;
using portrecord::WriteFloat;

// A count from the data: at most `most`, and room for that many entries of `entryBytes` each.
int32_t ReadCount(TInOut& in, int32_t most, int64_t entryBytes) {
    const int32_t count = ReadInt(in);
    // The count is checked before a loop or an allocation depends on it, so a damaged word is
    // refused at once. Zero passes and means an empty list.
    if (count < 0 || count > most || !in.CanHold(count, entryBytes)) Refuse();
    return count;
}

// A bank or parent-recall table index: one of the 16 rows.
int32_t ReadRow(TInOut& in) {
    const int32_t row = ReadInt(in);
    // Callers use the row directly as an index into the bank and recall tables, so it has to be in
    // range before it leaves here.
    if (row < 0 || row >= TInstr::kMaxBanks) Refuse();
    return row;
}

} // namespace

// The module is a client of the picture it shows. The old picture loses that client before the new
// one gains it, and setting the same picture again skips both steps, so the module is not
// registered twice. Null takes the picture away. The panel views are refreshed in each case, as
// long as there is a module.
void TInstr::SetBackgroundPicture(IBmp* picture) {
    if (picture != mpBackgroundPicture) {
        if (mpBackgroundPicture != nullptr) TBmpManager::UnregisterClient(mpBackgroundPicture, mpModule);
        mpBackgroundPicture = picture;
        if (picture != nullptr) TBmpManager::RegisterClient(picture, mpModule);
    }
    if (mpModule != nullptr) mpModule->UpdatePanelViewsInInstrument();
}

// Writes the newest layout with no version branches; Read has to take the same words in the same
// order. A new field therefore needs a new version constant and a matching branch there.
void TInstr::Write(TInOut& out) const {
    const auto colour = [&](int cell) { out << static_cast<int32_t>(ExchangeRedBlue(mColours.Get(cell))); };
    for (int cell : {PCC_Back, PCC_Indicator, PCC_GraphLine, PCC_GraphFill})
        colour(cell);
    TBmpManager::WritePictureRef(out, mpBackgroundPicture);
    for (int cell : {PCC_GraphBack, PCC_Grid, PCC_Map2DMin, PCC_Map2DMax, PCC_Map2DDefault})
        colour(cell);

    // During a clipboard copy the base automation id goes out as -1, and the instrument itself
    // keeps its own id.
    const bool copying = mpEnsemble != nullptr && mpEnsemble->IsCopyInProgress();
    out << kRecordVersion << (copying ? -1 : mBaseAutomationId) << mMaxAutomationParameters
        << mLastAutomationId << static_cast<int32_t>(mHideNameInAutomation != 0 ? 1 : 0);

    // Counted from the table itself, so the number agrees with the rows the loop below writes;
    // empty rows are skipped and each bank carries its row index.
    int32_t banks = 0;
    for (const auto& bank : mBanks)
        if (bank != nullptr) ++banks;
    out << banks;
    for (int32_t row = 0; row < kMaxBanks; ++row) {
        const TSnapBank* bank = GetBank(row);
        if (bank == nullptr) continue;
        out << row;
        bank->Write(out);
    }
    const TSnapBank* current = GetCurrentBank();
    // Without a current bank the bare row is written. Read falls back to row 0 if it finds no bank
    // there.
    out << (current != nullptr ? current->mRow : mCurrentBankRow);
    out << mRecallByParent << mStoreByParent << mVoices << mMaxUnison << mMinUnison << mNoteRangeLow
        << mNoteRangeHigh << mHoldController << mSostenutoController << mNoteShift << mRecallByMidi
        << mVoiceAssignMode;
    WriteFloat(out, mTune);
    WriteFloat(out, mUnisonSpread);
    out << mReceiveChannel << mSendChannel << mMidiInActive << mMidiOutActive;
    // Read tests the same two flags to decide whether the tables follow, so both conditions must
    // change together. With both flags zero not even a table count is written.
    if (mRecallByParent != 0 || mStoreByParent != 0) {
        out << CountParentRecallTables();
        for (int32_t row = 0; row < kMaxBanks; ++row) {
            const auto& table = mParentRecalls[static_cast<size_t>(row)];
            if (table == nullptr) continue;
            out << row;
            for (int32_t entry : *table)
                out << entry;
        }
    }
    out << mMorphEndA << mMorphEndB;
    WriteFloat(out, mRandomAmount);
    WriteFloat(out, mMorphTime);
    out << mMidiInPort << mAllMidiInputs << mMidiOutPort << mAllMidiOutputs << mLastSendId;

    const DocumentObserver* controller = mpEnsemble != nullptr ? mpEnsemble->mpObserver : nullptr;
    const bool top = mpEnsemble != nullptr && mpEnsemble->mpTopModule != nullptr &&
                     mpEnsemble->mpTopModule->mpInstr == this;
    // The master word is 1 for the observer's target instrument. The exception is the top
    // instrument during a copy, which writes 0 even if it is the target.
    const bool master =
        controller != nullptr && controller->GetTargetInstrument() == this && !(copying && top);
    out << static_cast<int32_t>(master ? 1 : 0) << mSnapOnlyIfChanged << mMorphController;
    // The target goes into the place from which Read takes the morph position; Read then sets the
    // target from that position.
    WriteFloat(out, mMorphTarget);
    out << mMorphSide << mCurrentSnapshotBankRow << mCurrentSnapshotSlot;

    out << static_cast<int32_t>(mSnapshotIds.size());
    for (const auto& [oldId, newId] : mSnapshotIds)
        out << oldId << newId;
}

void TInstr::Read(TInOut& in) {
    // Without a module the version counts as 0, and only the first four colours are read.
    const int32_t v = mpModule != nullptr ? mpModule->mFileVersion : 0;
    const auto colour = [&](int cell) {
        mColours.Set(cell, ExchangeRedBlue(static_cast<uint32_t>(ReadInt(in))));
    };
    for (int cell : {PCC_Back, PCC_Indicator, PCC_GraphLine, PCC_GraphFill})
        colour(cell);
    // ReadPictureRef receives the module and makes it a client, so the field is set directly
    // instead of through SetBackgroundPicture.
    if (v >= kPictureVersion && mpModule != nullptr)
        mpBackgroundPicture = TBmpManager::ReadPictureRef(in, mpModule);
    if (v >= kMoreColoursVersion) {
        for (int cell : {PCC_GraphBack, PCC_Grid, PCC_Map2DMin, PCC_Map2DMax, PCC_Map2DDefault})
            colour(cell);
    }
    // Older parts end here, and the settings keep the values they had before the read.
    if (v < kSettingsVersion) return;

    const int32_t s = ReadInt(in);
    mBaseAutomationId = ReadInt(in);
    mMaxAutomationParameters = ReadInt(in);
    mLastAutomationId = ReadInt(in);
    if (v >= kHideNameVersion) mHideNameInAutomation = ReadInt(in) != 0 ? 1 : 0;

    if (s >= kBanksInstrVersion) {
        // Every bank takes at least its index and its version word.
        const int32_t banks = ReadCount(in, kMaxBanks, 8);
        // Tells a bank 0 that came from the data from one the instrument already had; the choice
        // of the current bank below depends on it.
        bool readRowZero = false;
        for (int32_t n = 0; n < banks; ++n) {
            const int32_t row = ReadRow(in);
            readRowZero = readRowZero || row == 0;
            // A row that already has a bank, such as the default bank 0, is read over in place. A
            // row that occurs twice ends with its later data.
            if (TSnapBank* held = GetBank(row)) {
                held->Read(in);
                continue;
            }
            // A new bank enters the table only when it read whole.
            auto bank = std::make_unique<TSnapBank>(row, IsRootInstrument());
            bank->Read(in);
            mBanks[static_cast<size_t>(row)] = std::move(bank);
        }
        const int32_t currentRow = ReadInt(in);
        // Stands in as the current snapshot's bank for instrument versions below 15; later ones
        // store a row of their own, which replaces it further down.
        mCurrentSnapshotBankRow = currentRow;
        if (GetBank(currentRow) == nullptr) {
            mCurrentSnapshotBankRow = 0;
            mCurrentBankRow = 0;
        } else {
            mCurrentBankRow = currentRow;
            // With banks 3 and 5 stored and 3 current, the instrument's own bank 0 is dropped.
            // With 0 current it stays, because it is the selected bank.
            if (!readRowZero && currentRow != 0) mBanks[0].reset();
        }
        // Recounted because the stored number misses a kept bank 0 and counts a repeated row
        // twice.
        mBankCount = 0;
        for (const auto& bank : mBanks)
            if (bank != nullptr) ++mBankCount;

        mRecallByParent = ReadInt(in);
        mStoreByParent = ReadInt(in);
        if (s >= kVoiceCountsInstrVersion) {
            // The counts are only parked here; ApplyStoredVoiceNumbers puts them into effect
            // later. Entry 0 is for the packed word of older versions, so it is cleared.
            mStoredVoiceCounts[0] = 0;
            for (size_t n = 1; n < mStoredVoiceCounts.size(); ++n)
                mStoredVoiceCounts[n] = ReadInt(in);
        } else {
            mStoredVoiceCounts = {ReadInt(in), 0, 0, 0};
        }
        mNoteRangeLow = ReadInt(in);
        mNoteRangeHigh = ReadInt(in);
        mHoldController = ReadInt(in);
        mSostenutoController = ReadInt(in);
        mNoteShift = ReadInt(in);
        mRecallByMidi = ReadInt(in);
        mVoiceAssignMode = ReadInt(in);
        mTune = ReadFloat(in);
        mUnisonSpread = ReadFloat(in);
        const int32_t receive = ReadInt(in);
        const int32_t send = ReadInt(in);
        // The setters take channels counted from 1 and store them from 0: a stored 9 is passed as
        // 10 and ends as 9 again.
        SetReceiveChannel(receive + 1);
        SetSendChannel(send + 1);
        mMidiInActive = ReadInt(in);
        mMidiOutActive = ReadInt(in);
        if (s >= kParentRecallInstrVersion && (mRecallByParent != 0 || mStoreByParent != 0)) {
            // Each table takes its row word and 128 entries, 516 bytes in all.
            const int32_t tables = ReadCount(in, kMaxBanks, 4 * (1 + kSnapshotSlots));
            for (int32_t n = 0; n < tables; ++n) {
                const int32_t row = ReadRow(in);
                // Read into a local array first, so the instrument's table is created or changed
                // only after all its entries have arrived.
                std::array<int32_t, kSnapshotSlots> entries{};
                for (int32_t& entry : entries)
                    entry = ReadInt(in);
                *GetParentRecallTable(row, true) = entries;
            }
        }
        // Versions 7 to 13 hold the random amount as a whole percentage, 50 becoming 0.5, and have
        // no morph time, which keeps its value.
        if (s >= kMorphEndsInstrVersion && s < kFloatRandomInstrVersion) {
            mMorphEndA = ReadInt(in);
            mMorphEndB = ReadInt(in);
            const int32_t percent = ReadInt(in);
            mMidiInPort = ReadInt(in);
            mAllMidiInputs = ReadInt(in);
            mMidiOutPort = ReadInt(in);
            mAllMidiOutputs = ReadInt(in);
            mRandomAmount = static_cast<float>(percent) * 0.01f;
        } else if (s >= kFloatRandomInstrVersion) {
            mMorphEndA = ReadInt(in);
            mMorphEndB = ReadInt(in);
            mRandomAmount = ReadFloat(in);
            mMorphTime = ReadFloat(in);
            mMidiInPort = ReadInt(in);
            mAllMidiInputs = ReadInt(in);
            mMidiOutPort = ReadInt(in);
            mAllMidiOutputs = ReadInt(in);
        }
        if (s >= kSendIdInstrVersion) mLastSendId = ReadInt(in);
        // ReadInt stands before the pointer tests because && stops at the first false operand.
        // Behind them, the word would stay unread without an ensemble and shift every later field.
        // A zero leaves the present target alone.
        if (s >= kMasterInstrVersion && ReadInt(in) != 0 && mpEnsemble != nullptr &&
            mpEnsemble->mpObserver != nullptr)
            mpEnsemble->mpObserver->SetTargetInstrument(this);
        if (s >= kOnlyIfChangedInstrVersion) mSnapOnlyIfChanged = ReadInt(in);
        mMorphController = s >= kMorphControllerInstrVersion ? ReadInt(in) : -1;
        if (s >= kMorphSideInstrVersion) {
            mMorphPosition = ReadFloat(in);
            mMorphSide = ReadInt(in);
        } else {
            mMorphPosition = 0.0f;
            mMorphSide = 0;
        }
        if (s >= kSnapshotSlotInstrVersion) {
            // The writer stores the slot again as the module record's index word, which takes
            // only a slot of a bank.
            mCurrentSnapshotBankRow = ReadRow(in);
            const int32_t slot = ReadInt(in);
            if (slot < 0 || slot >= kSnapshotSlots) Refuse();
            mCurrentSnapshotSlot = slot;
        }
        mMorphTarget = mMorphPosition;
    }

    if (v >= kSnapshotIdsVersion) {
        // INT32_MAX leaves the remaining data as the real limit, at eight bytes a pair. This list
        // depends on the record version alone, so even a part of instrument version 3 can have
        // one.
        const int32_t count = ReadCount(in, INT32_MAX, 8);
        // The pairs stay in the order they were written (newest first); of pairs with the same new
        // id the first is kept.
        std::vector<std::pair<int32_t, int32_t>> ids;
        std::unordered_set<int32_t> newIds;
        for (int32_t n = 0; n < count; ++n) {
            const int32_t oldId = ReadInt(in);
            const int32_t newId = ReadInt(in);
            // With the pairs (1, 10) and (2, 10) the second insert fails and (1, 10) stays.
            if (newIds.insert(newId).second) ids.emplace_back(oldId, newId);
        }
        // Replaces the old list as a whole, and only after every pair was read.
        mSnapshotIds = std::move(ids);
    }
}
