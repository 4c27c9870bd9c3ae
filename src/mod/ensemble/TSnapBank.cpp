/*
 * Keeps the per-slot data of a snapshot bank and moves it between banks and records. Write stores
 * the slots up to the highest used one, and Read takes the fields back in the same order, with
 * branches for older layouts. Only a root bank has a tempo array, so copying, writing and reading
 * test for it first.
 */
#include "TSnapBank.h"

#include "PortRecord.h"
#include "TInOut.h"
#include "TMessageText.h"

#include <bit>

namespace {

using portrecord::ReadFloat;
using portrecord::WriteFloat;

} // namespace

TSnapBank::TSnapBank(int32_t row, bool rootBank) : mName("Bank %d", row + 1), mRow(row) {
    mUnisonSpread.fill(0.05f);
    mUnisonVoices.fill(1);
    mThirdVoiceCount.fill(1);
    if (rootBank) {
        mpTempo = std::make_unique<std::array<float, kSlots>>();
        mpTempo->fill(-1.0f);
    }
}

int32_t TSnapBank::GetLastUsedSlot() const {
    for (int32_t slot = kSnapshots - 1; slot >= 0; --slot)
        if (mUsed[slot] != 0) return slot;
    return -1;
}

int32_t TSnapBank::FindFreeSlot(int32_t start) const {
    if (start >= kSnapshots) return start + 1;
    // A negative start searches from 0. With slot 127 used, a start of 127 finds nothing and gives
    // 129.
    for (int32_t slot = start < 0 ? 0 : start; slot < kSnapshots; ++slot)
        if (mUsed[slot] == 0) return slot;
    return kSlots - 1;
}

void TSnapBank::CopyTo(TSnapBank& target) const {
    target.mRow = mRow;
    target.mName = mName;
    for (int32_t slot = 0; slot < kSnapshots; ++slot) {
        target.mSnapName[slot] = mSnapName[slot];
        target.mUsed[slot] = mUsed[slot];
    }
    target.mUnisonSpread = mUnisonSpread;
    target.mUnisonVoices = mUnisonVoices;
    target.mThirdVoiceCount = mThirdVoiceCount;
    target.mInstrWord = mInstrWord;
    target.mTune = mTune;
    // Needs the array on both sides: otherwise the source's tempos are dropped, or the target
    // keeps its own.
    if (mpTempo != nullptr && target.mpTempo != nullptr) *target.mpTempo = *mpTempo;
}

void TSnapBank::Write(TInOut& out) const {
    // With slots 0 and 5 used, count is 6 and slots 1 to 4 store just their flag; slots 128 and
    // 129 are never written.
    const int32_t count = GetLastUsedSlot() + 1;
    out << kVersion << mName << count << (HasTempo() ? 1 : 0);
    for (int32_t slot = 0; slot < count; ++slot) {
        out << mUsed[slot];
        if (mUsed[slot] == 0) continue;
        out << mSnapName[slot];
        WriteFloat(out, mUnisonSpread[slot]);
        out << mUnisonVoices[slot] << mThirdVoiceCount[slot] << mInstrWord[slot];
        WriteFloat(out, mTune[slot]);
        if (HasTempo()) WriteFloat(out, (*mpTempo)[slot]);
    }
}

void TSnapBank::ReadSettings(TInOut& in, int32_t slot) {
    mUnisonSpread[slot] = ReadFloat(in);
    mUnisonVoices[slot] = portrecord::ReadInt(in);
    mThirdVoiceCount[slot] = portrecord::ReadInt(in);
    mInstrWord[slot] = portrecord::ReadInt(in);
    mTune[slot] = ReadFloat(in);
}

void TSnapBank::Read(TInOut& in) {
    const int32_t version = portrecord::ReadInt(in);
    if (version < 2) return;
    in >> mName;
    portrecord::CheckRead(in);
    const int32_t count = portrecord::ReadInt(in);
    // Every slot takes at least its used flag.
    if (count < 0 || count > kSlots || !in.CanHold(count, 4)) ThrowMessageId(portrecord::kMsgNotValidFile);
    // Version 3 has no tempo word, so the version test must come first or a slot's flag would be
    // consumed here.
    const bool tempo = version >= 4 && portrecord::ReadInt(in) != 0;
    for (int32_t slot = 0; slot < count; ++slot) {
        // Version 2 puts the name before the flag and stores the whole body for unused slots too,
        // so nothing may be skipped.
        if (version == 2) {
            in >> mSnapName[slot];
            mUsed[slot] = portrecord::ReadInt(in);
            portrecord::ReadInt(in); // a word of the old layout, not kept
            ReadSettings(in, slot);
            continue;
        }
        mUsed[slot] = portrecord::ReadInt(in);
        if (mUsed[slot] == 0) continue;
        in >> mSnapName[slot];
        ReadSettings(in, slot);
        if (tempo) {
            // Read even when this bank keeps no tempos, to stay aligned with the next slot.
            const float value = ReadFloat(in);
            if (mpTempo != nullptr) (*mpTempo)[slot] = value;
        }
    }
}
