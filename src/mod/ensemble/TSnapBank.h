// TSnapBank: one bank of snapshots of an instrument: a name and 130 slots, each with a name, a
// used flag and the instrument settings stored with it; the banks of the ensemble's root
// instrument also keep the tempo of each slot. The control values themselves live in the value
// sources, one array per bank row.
//
// Slots 0..127 are the snapshots the user sees, 128 holds the values captured before a recall or a
// morph, 129 is spare.
#pragma once

#include "TStr.h"

#include <array>
#include <cstdint>
#include <memory>

class TInOut;

class TSnapBank {
public:
    static constexpr int32_t kSlots = 130;
    static constexpr int32_t kSnapshots = 128;
    static constexpr int32_t kVersion = 4;

    // The defaults, named "Bank <row + 1>"; a bank of the ensemble's root instrument keeps tempos.
    TSnapBank(int32_t row, bool rootBank);
    TSnapBank(const TSnapBank&) = delete;
    TSnapBank& operator=(const TSnapBank&) = delete;

    // The highest used slot of 0..127, -1 when none is used.
    int32_t GetLastUsedSlot() const;
    // Above 127: start + 1; otherwise the first unused slot at or after start within 0..127, or 129
    // when there is none (every answer above 127 means "no free slot").
    int32_t FindFreeSlot(int32_t start) const;
    // Copies the row, the name, the names and used flags of slots 0..127, the stored settings of all
    // 130 slots and, when both keep them, the tempos.
    void CopyTo(TSnapBank& target) const;

    void Write(TInOut& out) const;
    // Reads versions 0 to 4 (newer versions as 4). Refuses a damaged record (message 20003): a slot
    // count above 130 or beyond the remaining bytes, a record cut short.
    void Read(TInOut& in);

    bool HasTempo() const { return mpTempo != nullptr; }

    TStr mName;
    std::array<TStr, kSlots> mSnapName;
    std::array<int32_t, kSlots> mUsed{};
    std::array<float, kSlots> mUnisonSpread;
    std::array<int32_t, kSlots> mUnisonVoices;
    std::array<int32_t, kSlots> mThirdVoiceCount;
    std::array<int32_t, kSlots> mInstrWord{};
    std::array<float, kSlots> mTune{};
    std::unique_ptr<std::array<float, kSlots>> mpTempo;
    int32_t mRow;

private:
    // The slot's body after its name: the five settings, then the tempo when the record has one.
    void ReadSettings(TInOut& in, int32_t slot);
};
