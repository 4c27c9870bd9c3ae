// Module records of older versions: the value-source fields that records before version 317 hold
// inline, the flag word of records up to version 312, and the conversions of older records.
#include "CtrlData.h"
#include "CtrlViewData.h"
#include "PortRecord.h"
#include "TInOut.h"
#include "TSModul.h"
#include "TSrcVar.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

using portrecord::ReadFloat;
using portrecord::ReadInt;

// Flag word bits of the current layout that a record of version 312 or older keeps.
constexpr uint32_t kOldFlagKeptBits = (1u << 23) - 1u;
constexpr uint32_t kFlagForcedMono = 1u << 20;

// Snapshot slots of row 0 that older records hold.
constexpr int32_t kOldSnapshotSlots = 128;
// The highest value of a MIDI data byte.
constexpr int32_t kMaxMidiValue = 127;

// Each int goes through ReadInt, so the stream moves on by exactly count ints; a count of zero or
// less reads nothing.
void Skip(TInOut& stream, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        ReadInt(stream);
}

// The points of the control's older panel position: one, and a second one from version 190.
void SkipOldPanelPoints(TInOut& stream, int32_t version) {
    // Each point takes two ints: versions 190 to 312 skip four, older ones two, and from 313
    // nothing is read.
    if (version < 313) Skip(stream, version >= 190 ? 4 : 2);
}

// Stored positions of a Fader below version 260 (and of an XY's second source below 267) ran to
// 127 where the conversion expects 127000.
int32_t Times1000(int32_t stored) {
    // The product is formed in 64 bits and then clamped: 127 gives 127000, while 3000000 would
    // overflow 32 bits and gives 2147483647 instead.
    const int64_t wide = int64_t{stored} * 1000;
    return static_cast<int32_t>(
        std::clamp<int64_t>(wide, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Row 0 of the snapshot values: c ints, each through ConvertLegacyValue; slots c to 127 become 0.
// Without a value source the ints are read and dropped.
void ReadOldSnapshotRow(TInOut& stream, TSrcVar* source, int32_t count, bool times1000) {
    // The count may come straight from the record, so it is tested before the first read. The loop
    // below visits 128 slots only, so a larger count would leave ints unread and shift every later
    // field.
    if (count < 0 || count > kOldSnapshotSlots || !stream.CanHold(count, 4)) portrecord::Refuse();
    float* row = nullptr;
    if (source != nullptr) {
        row = source->GetSnapshotArray(0);
        // A row that isn't there yet is selected and asked for once more; if it is still null, the
        // ints are read and dropped as they are without a source.
        if (row == nullptr) {
            source->SelectSnapshotArray(0);
            row = source->GetSnapshotArray(0);
        }
    }
    for (int32_t i = 0; i < kOldSnapshotSlots; ++i) {
        // The read stands outside the test for a row so that the stream advances either way. A row
        // that isn't null implies a source, which the conversion below relies on.
        const int32_t stored = i < count ? ReadInt(stream) : 0;
        if (row != nullptr)
            row[i] = i < count ? source->ConvertLegacyValue(times1000 ? Times1000(stored) : stored) : 0.0f;
    }
}

// A stored position taken as the value of a panel control's source; dropped for other types.
void ApplyOldPosition(TSModul& module, TSrcVar* source, int32_t position) {
    if (source == nullptr || !module.IsPanelControlType()) return;
    // ApplyLegacyPosition takes no argument: the position reaches it through mLegacyPos, which
    // goes back to -1 afterwards so that it doesn't linger in the source.
    source->mLegacyPos = position;
    source->ApplyLegacyPosition();
    source->mLegacyPos = -1;
}

// For these records the limits are still read, but neither checked nor stored: the source keeps
// the limits it had, and a value outside 0 to 127 doesn't refuse the record.
bool DropsMidiLimits(int32_t type, int32_t version) {
    return version < 97 || (type == MT_Fader && version < 260);
}

// A MIDI limit taken from the record: a MIDI value, else the record is refused (the MIDI mappings
// compute with the distance between the limits).
int32_t CheckedMidiLimit(int32_t value) {
    if (value < 0 || value > kMaxMidiValue) portrecord::Refuse();
    return value;
}

// Types that held 128 further ints before version 240.
bool HoldsOldValueTable(int32_t type, int32_t version) {
    // The lower and upper bounds here belong to single types; the common bound, version 240, is
    // tested by the caller. Without that test a type such as MT_Gate would answer true for newer
    // records too.
    switch (type) {
    case MT_NotePitch:
    case MT_PitchBend:
    case MT_Gate:
    case MT_SelGate:
    case MT_OnVel:
    case MT_OffVel:
    case MT_Controller:
    case MT_ChanAT:
    case MT_PolyAT:
    case MT_ProgCh:
        return true;
    case MT_STGate:
        return version >= 96;
    case MT_SelPolyAT:
        return version >= 97;
    case MT_Fader:
        return version < 120;
    default:
        return false;
    }
}

// The order of the reads is the layout of the record. Every field is read even when the module has
// no source, and only the storing depends on one; moving a read inside such a test would misplace
// all that follows.
void ReadStoredValueFields(TSModul& module, TInOut& stream, int32_t version) {
    TSrcVar* source = module.mpSrcVar;
    const int32_t type = module.mType;
    const float low = ReadFloat(stream);
    const float high = ReadFloat(stream);
    const int32_t controller = ReadInt(stream);
    int32_t midiLow = ReadInt(stream);
    const int32_t midiHigh = ReadInt(stream);
    // Below version 144 only the low byte counts: 0x0140 becomes 0x40, which is 64. A byte above
    // 127 still fails the limit check wherever the limits are stored.
    if (version < 144) midiLow &= 0xFF;
    const bool snapIsolate = ReadInt(stream) != 0;
    const bool softTakeover = ReadInt(stream) != 0;
    if (source != nullptr) {
        source->mRangeLow = low;
        source->mRangeHigh = high;
        source->mMidiController = controller;
        if (!DropsMidiLimits(type, version)) {
            source->mMidiLow = CheckedMidiLimit(midiLow);
            source->mMidiHigh = CheckedMidiLimit(midiHigh);
        }
        source->mSnapIsolate = snapIsolate;
        source->mSoftTakeover = softTakeover;
    }
    // Only version 316 holds this int. The range and any accepted limits are already in the source
    // when MidiToValue turns the position into the default.
    if (version == 316) {
        const int32_t position = ReadInt(stream);
        if (source != nullptr) source->mDefault = source->MidiToValue(position);
    }
    ApplyOldPosition(module, source, ReadInt(stream));
    SkipOldPanelPoints(stream, version);
    if (version == 144) ReadInt(stream);

    // Before version 142 the row has a fixed 128 entries; later records state the count. Types
    // that aren't panel controls have no row here.
    int32_t count = kOldSnapshotSlots;
    if (module.IsPanelControlType()) {
        if (version >= 142) count = ReadInt(stream);
        ReadOldSnapshotRow(stream, source, count, type == MT_Fader && version < 260);
    }
    if (HasStepSize(type) && version >= 120) {
        double step = 0.0;
        // The step is a double, unlike the second source's int step further down. The read is
        // checked before SetSourceParameter passes the value on to the source and the panel views.
        stream >> step;
        portrecord::CheckRead(stream);
        TSModul::SetSourceParameter(module, step);
    }
    // DropsMidiLimits isn't asked for the second source: for an XY it applies only below version
    // 97, and this block starts at 240.
    if (type == MT_XY && version >= 240) {
        TSrcVar* second = module.mpSrcVar2;
        const float low2 = ReadFloat(stream);
        const float high2 = ReadFloat(stream);
        const int32_t midiLow2 = ReadInt(stream);
        const int32_t midiHigh2 = ReadInt(stream);
        const int32_t controller2 = ReadInt(stream);
        if (second != nullptr) {
            second->mRangeLow = low2;
            second->mRangeHigh = high2;
            second->mMidiLow = CheckedMidiLimit(midiLow2);
            second->mMidiHigh = CheckedMidiLimit(midiHigh2);
            second->mMidiController = controller2;
        }
        ApplyOldPosition(module, second, ReadInt(stream));
        Skip(stream, 2);
        const int32_t step = ReadInt(stream);
        if (second != nullptr) second->mStepSize = step;
        if (version < 316) ReadInt(stream);
        // The second row has no count of its own and reuses the first one. Below version 267 its
        // entries are scaled, so a stored 64 is converted as 64000.
        ReadOldSnapshotRow(stream, second, count, version < 267);
    }
    if (HoldsOldValueTable(type, version) && version < 240) {
        if (!stream.CanHold(kOldSnapshotSlots, 4)) portrecord::Refuse();
        Skip(stream, kOldSnapshotSlots);
    }
}

// withController must match what the record holds, since a wrong value shifts all later reads by
// one int. The reads come before the null test so that a module without a source still consumes
// its fields.
void ReadRange(TInOut& stream, TSrcVar* source, bool withController) {
    const float low = ReadFloat(stream);
    const float high = ReadFloat(stream);
    const int32_t controller = withController ? ReadInt(stream) : 0;
    if (source == nullptr) return;
    source->mRangeLow = low;
    source->mRangeHigh = high;
    if (withController) source->mMidiController = controller;
}

void ReadTypeFields(TSModul& module, TInOut& stream, int32_t version, bool fromOldPair053) {
    TSrcVar* source = module.mpSrcVar;
    switch (module.mType) {
    case MT_NoteOut:
    case MT_PitchbendOut:
    case MT_ControllerOut:
    case MT_SelPolyATOut:
        // Older records of these types hold no range, so nothing is read and the source keeps its
        // values.
        if (version >= 150) ReadRange(stream, source, HasMidiController(module.mType));
        break;
    case MT_ChanATOut:
    case MT_ProgChOut:
        if (version >= 231) ReadRange(stream, source, false);
        break;
    case MT_Lamp:
    case MT_LampLevel:
    case MT_Meter:
    case MT_MeterLevel:
        ReadRange(stream, source, false);
        SkipOldPanelPoints(stream, version);
        break;
    case MT_AudioSmoother:
    case MT_EventSmoother:
        ReadRange(stream, source, false);
        break;
    case MT_ClockOsc:
        // The Clock Osc keeps no value source: its range is read and dropped.
        if (version >= 191) ReadRange(stream, source, false);
        break;
    case MT_Scope:
    case MT_SingleDelay:
    case MT_MultiTapDelay:
    case MT_DiffuserDelay:
    case MT_GrainDelay:
    case MT_CloudDelay: {
        float high = 1000.0f;
        // The old pair takes precedence over the version: it reads nothing and gets 1. Otherwise
        // the value is read from version 99 on, and older records get 1000.
        if (fromOldPair053)
            high = 1.0f;
        else if (version >= 99)
            high = ReadFloat(stream);
        if (source != nullptr) source->mRangeHigh = high;
        break;
    }
    default:
        break;
    }
}

} // namespace

// A type without a definition yields false; the null test has to precede the look at ctrlKind.
bool TSModul::ReadsOldRecordOf(int32_t type) {
    const TModDat* data = ::GetModDat(type);
    return !::IsStructureType(type) && !::IsPanelControlType(type) && data != nullptr && data->ctrlKind == 0;
}

// Bits 0 to 22 survive and the upper nine are dropped. The forced mono bit is looked up in the
// original word, so it counts even if the mask removes it; a bit 20 already set is kept as well.
uint32_t TSModul::ConvertOldFlagWord(uint32_t word) {
    uint32_t converted = word & kOldFlagKeptBits;
    if ((word & kConvertedForcedMonoBit) != 0) converted |= kFlagForcedMono;
    return converted;
}

void TSModul::ReadInlineSourceFields(TInOut& stream, int32_t version, bool fromOldPair053) {
    // From version 317 on the stream must stay untouched, because these fields aren't inline any
    // more.
    if (version >= 317) return;
    if (::IsStoredValueType(mType))
        ReadStoredValueFields(*this, stream, version);
    else
        ReadTypeFields(*this, stream, version, fromOldPair053);
    portrecord::CheckRead(stream);
    CopyMidiValuesToRecord();
}

// Also called in the middle of reading a record, when an XY's second source may still be unread.
// The new step is set first, so the three updates after it run with it in place.
void TSModul::SetSourceParameter(TSModul& module, double value) {
    if (module.mpSrcVar == nullptr) return;
    module.mpSrcVar->SetStepSize(value);
    module.CopyMidiValuesToRecord();
    module.UpdateDerivedValues();
    module.UpdatePanelViews(-1);
}

namespace {

// Only the mode bits are replaced, and the mode is masked so that a large value can't spill into
// the neighbouring flags. Neither this nor ModeOf shifts, so the mask has to start at bit 0.
void StoreMode(TSModul& module, int32_t mode) {
    module.mFlags1 =
        static_cast<uint8_t>((module.mFlags1 & ~TSModul::kF1ModeMask) | (mode & TSModul::kF1ModeMask));
}

int32_t ModeOf(const TSModul& module) {
    return module.mFlags1 & TSModul::kF1ModeMask;
}

void ClearModeBit2(TSModul& module) {
    module.mFlags1 = static_cast<uint8_t>(module.mFlags1 & ~TSModul::kF1Variant);
}

// Types that became always-active with version 310.
bool BecameAlwaysActive(int32_t type) {
    switch (type) {
    case MT_Scope:
    case MT_Picture:
    case MT_NoteOut:
    case MT_PitchbendOut:
    case MT_ControllerOut:
    case MT_ChanATOut:
    case MT_SelPolyATOut:
    case MT_ProgChOut:
    case MT_Tapedeck1Ch:
    case MT_Tapedeck2Ch:
    case MT_VoiceInfo:
    case MT_Tuning:
    case MT_NoteRange:
    case MT_MidiChannel:
    case MT_Snapshot:
        return true;
    default:
        return false;
    }
}

// Panel sizes of lamps and meters before version 334.
void ConvertPanelSizes(TSModul& module, int32_t version) {
    // Both views must exist, or neither is changed. This must run only once per module: a second
    // pass would swap the sides of a vertical meter back, or derive the meter size from the new
    // height of 10.
    ICtrlData* holder = module.mpCtrlData;
    if (holder == nullptr) return;
    CtrlViewData* a = holder->GetData(1);
    CtrlViewData* b = holder->GetData(2);
    if (a == nullptr || b == nullptr) return;
    CtrlViewData* const views[2] = {a, b};
    const int32_t type = module.mType;
    if (IsLampType(type) && version <= 330) {
        for (CtrlViewData* view : views) {
            view->mDefaultWidth = 9;
            view->mDefaultHeight = 9;
        }
        return;
    }
    if (!IsMeterType(type)) return;
    const bool horizontal = (a->mFlags & 0x40) != 0;
    if (version <= 330) {
        const int32_t s = (a->mFlags & 0x6) != 0 ? 2 : 5;
        const int32_t length = horizontal ? a->mDefaultWidth : a->mDefaultHeight;
        // The old length becomes a number of steps of s: a vertical meter of height 103 with s = 5
        // gets 20. A length below s would give 0 and is raised to 1.
        const int32_t meterSize = std::max(length / s, 1);
        for (CtrlViewData* view : views) {
            if (auto* meter = dynamic_cast<MeterViewData*>(view)) meter->mMeterSize = meterSize;
            view->mDefaultWidth = s;
            view->mDefaultHeight = 10;
        }
    } else if (!horizontal) {
        // Versions 331 to 333 have the sides of vertical meters exchanged: 40 by 5 becomes 5 by
        // 40. Both values are taken from the first view before the loop, which overwrites that
        // view first.
        const int32_t width = a->mDefaultHeight;
        const int32_t height = a->mDefaultWidth;
        for (CtrlViewData* view : views) {
            view->mDefaultWidth = width;
            view->mDefaultHeight = height;
        }
    }
}

} // namespace

// The version limits overlap, so an old record can pass through several steps; a RampOsc below
// 308, for instance, gets mode 1 whatever it stored.
void TSModul::ConvertOldRecord(int32_t version) {
    if (version <= 309) {
        if (mType == MT_Selector) {
            StoreMode(*this, 0);
            ClearModeBit2(*this);
        }
        if (mType == MT_Router1ToM) ClearModeBit2(*this);
        if (mType == MT_Crossfade) StoreMode(*this, 0);
        if (BecameAlwaysActive(mType)) mAlwaysActive = 1;
    }
    if (version < 308 && mType == MT_RampOsc) StoreMode(*this, 1);
    if (version <= 333) ConvertPanelSizes(*this, version);
    if (version <= 336 && HasSecondSource(mType)) mAlwaysActive = 1;
    // This step has no version limit: a StereoPan with a mode above 1 falls back to 0 whatever the
    // record's version, while 0 and 1 stay.
    if (mType == MT_StereoPan && ModeOf(*this) > 1) StoreMode(*this, 0);
}
