#include "CtrlViewData.h"

#include "CtrlData.h"
#include "PortRecord.h"
#include "TEnsemble.h"
#include "TInOut.h"
#include "TSModul.h"

#include <algorithm>

using portrecord::ReadInt;

namespace {

// The view record versions from which the kinds store their own fields.
constexpr int32_t kSwitchStyledVersion = 3;
constexpr int32_t kLampFlagsVersion = 5;
constexpr int32_t kLampColoursAfter = 3;
constexpr int32_t kMeterSizeAfter = 2;
constexpr int32_t kTextOlderFieldsUpTo = 2;
// Module record versions of the older text and picture layouts.
constexpr int32_t kTextOldPointsExtraFrom = 308;
constexpr int32_t kTextAlignmentFrom = 308;
constexpr int32_t kBitmapShiftUpTo = 330;
constexpr int32_t kInstrPanelWordOffset = 1000;

// The module's record of the slot, or a new one (which enters the slot itself); counted.
template <class P> P* TakeFromSlot(P* slot, TSModul& module) {
    P* params = slot != nullptr ? slot : new P(&module);
    params->AddHolder();
    return params;
}

} // namespace

TXYViewParams* ViewParamsOf<TXYViewParams>::Take(TSModul& module) {
    return TakeFromSlot(module.mpXYViewParams, module);
}
void ViewParamsOf<TXYViewParams>::Release(TSModul&, TXYViewParams* params) {
    params->Release();
}
TBitmapCtrlViewParams* ViewParamsOf<TBitmapCtrlViewParams>::Take(TSModul& module) {
    return TakeFromSlot(module.mpBitmapViewParams, module);
}
void ViewParamsOf<TBitmapCtrlViewParams>::Release(TSModul&, TBitmapCtrlViewParams* params) {
    params->Release();
}
TArrayViewParams* ViewParamsOf<TArrayViewParams>::Take(TSModul& module) {
    return TakeFromSlot(module.mpArrayViewParams, module);
}
void ViewParamsOf<TArrayViewParams>::Release(TSModul&, TArrayViewParams* params) {
    params->Release();
}
TWaveformViewParams* ViewParamsOf<TWaveformViewParams>::Take(TSModul& module) {
    return TakeFromSlot(module.mpWaveformViewParams, module);
}
void ViewParamsOf<TWaveformViewParams>::Release(TSModul&, TWaveformViewParams* params) {
    params->Release();
}

void CtrlViewData::Init(TSModul* module, int32_t panel) {
    mpModule = module;
    mPanel = panel;
    mRecordIndex = panel == 1 ? 0 : 1;
}

void CtrlViewData::SetVisible(bool show) {
    if (show)
        mFlags &= ~kHidden;
    else
        mFlags |= kHidden;
}

CtrlViewData* CtrlViewData::OtherRecord() const {
    if (mpHolder == nullptr) return nullptr;
    return mpHolder->GetData(mRecordIndex == 0 ? 2 : 1);
}

TInOut& CtrlViewData::Read(TInOut& in, int32_t version) {
    if (version < kFirstViewRecordVersion) return in;
    mStoredVersion = ReadInt(in);
    mFlags = ReadInt(in);
    mArea.left = ReadInt(in);
    mArea.top = ReadInt(in);
    mArea.right = ReadInt(in);
    mArea.bottom = ReadInt(in);
    // Each repeated paste into the module's parent lands 4 pixels further right and down.
    if (mpModule != nullptr && mpModule->mpEnsemble != nullptr &&
        mpModule->mpEnsemble->GetPasteTarget() != nullptr &&
        mpModule->mpEnsemble->GetPasteTarget() == mpModule->mpParent) {
        const int32_t shift = 4 * mpModule->mpEnsemble->GetPasteCount();
        mArea = TArea(mArea.left + shift, mArea.top + shift, mArea.right + shift, mArea.bottom + shift);
    }
    mDefaultWidth = ReadInt(in);
    mDefaultHeight = ReadInt(in);
    return in;
}

TInOut& CtrlViewData::Write(TInOut& out) const {
    out << GetVersion() << mFlags << mArea << mDefaultWidth << mDefaultHeight;
    return out;
}

void CtrlViewData::CopyFrom(const CtrlViewData& source, bool takePosition) {
    ++mCopyCounter;
    const TPoint oldTopLeft(mArea.left, mArea.top);
    try {
        MemoryFile memory;
        memory.create(QX::GP::kModeReadWrite, 0, 1024);
        source.Write(memory);
        memory.setPosition(0, QX::GP::kSeekStart);
        Read(memory, kCopyVersion);
    } catch (...) {
        --mCopyCounter;
        throw;
    }
    --mCopyCounter;
    if (!takePosition) {
        mArea.right += oldTopLeft.x - mArea.left;
        mArea.bottom += oldTopLeft.y - mArea.top;
        mArea.left = oldTopLeft.x;
        mArea.top = oldTopLeft.y;
    }
}

FaderViewData::FaderViewData() {
    mDefaultWidth = 91;
    mDefaultHeight = 0;
}

TInOut& SwitchViewData::Read(TInOut& in, int32_t version) {
    CtrlViewData::Read(in, version);
    // Older records without a style get the default size of their size class; those with a style
    // are laid out anew by the panel views.
    if (version >= kFirstViewRecordVersion && mStoredVersion < kSwitchStyledVersion &&
        (mFlags & kStyleMask) == 0) {
        const bool sized = (mFlags & kSizeClassMask) != 0;
        mDefaultWidth = sized ? 38 : 48;
        mDefaultHeight = sized ? 12 : 16;
    }
    return in;
}

TInOut& LampViewBaseData::Read(TInOut& in, int32_t version) {
    CtrlViewData::Read(in, version);
    if (version >= kFirstViewRecordVersion && mStoredVersion < kLampFlagsVersion && !IsMeter())
        mFlags |= kNoValue;
    return in;
}

TInOut& LampBiViewData::Read(TInOut& in, int32_t version) {
    LampViewBaseData::Read(in, version);
    if (version >= kFirstViewRecordVersion && mStoredVersion > kLampColoursAfter) {
        mOnColour = static_cast<uint32_t>(ReadInt(in));
        mOffColour = static_cast<uint32_t>(ReadInt(in));
    }
    return in;
}

TInOut& LampBiViewData::Write(TInOut& out) const {
    CtrlViewData::Write(out);
    out << static_cast<int>(mOnColour) << static_cast<int>(mOffColour);
    return out;
}

TInOut& MeterViewData::Read(TInOut& in, int32_t version) {
    LampBiViewData::Read(in, version);
    if (version >= kFirstViewRecordVersion && mStoredVersion > kMeterSizeAfter)
        mMeterSize = std::max(1, ReadInt(in));
    return in;
}

TInOut& MeterViewData::Write(TInOut& out) const {
    LampBiViewData::Write(out);
    out << mMeterSize;
    return out;
}

TInOut& BitmapViewData::Read(TInOut& in, int32_t version) {
    BitmapViewBase::Read(in, version);
    if (version >= kFirstViewRecordVersion && version <= kBitmapShiftUpTo)
        mArea = TArea(mArea.left + 4, mArea.top + 4, mArea.right + 4, mArea.bottom + 4);
    return in;
}

int32_t InstrViewData::PanelWord() const {
    const auto panel = static_cast<uint32_t>(mPanel);
    int32_t word = (panel & kMinimized) != 0 ? kInstrPanelWordOffset : 0;
    if ((panel & 1u) != 0)
        word += 1;
    else if ((panel & 2u) != 0)
        word += 2;
    return word;
}

void InstrViewData::SetPanelWord(int32_t word) {
    const bool minimized = word >= kInstrPanelWordOffset;
    const int32_t shown = (minimized ? word % kInstrPanelWordOffset : word) == 1 ? 1 : 2;
    mPanel = static_cast<int32_t>(static_cast<uint32_t>(shown) | (minimized ? kMinimized : 0u));
}

TInOut& InstrViewData::Read(TInOut& in, int32_t version) {
    CtrlViewData::Read(in, version);
    if (version >= kFirstViewRecordVersion && mStoredVersion > 1) SetPanelWord(ReadInt(in));
    return in;
}

TInOut& InstrViewData::Write(TInOut& out) const {
    CtrlViewData::Write(out);
    out << PanelWord();
    return out;
}

TInOut& TextViewData::Read(TInOut& in, int32_t version) {
    CtrlViewData::Read(in, version);
    const int32_t stored = version >= kFirstViewRecordVersion ? mStoredVersion : 0;
    if (IsPanelARecord() && stored <= kTextOlderFieldsUpTo) ReadOlderFields(in, version);
    return in;
}

void TextViewData::ReadOlderFields(TInOut& in, int32_t version) {
    if (version >= kFirstViewRecordVersion) {
        for (int i = 0; i < 4; ++i)
            ReadInt(in);
    } else {
        for (TPoint& point : mOldPlacement) {
            point.x = ReadInt(in);
            point.y = ReadInt(in);
        }
        if (version >= kTextOldPointsExtraFrom)
            for (int i = 0; i < 4; ++i)
                ReadInt(in);
    }
    CtrlViewData* other = OtherRecord();
    auto applyToBoth = [&](int32_t mask, int32_t bits) {
        mFlags = (mFlags & ~mask) | bits;
        if (other != nullptr) other->mFlags = (other->mFlags & ~mask) | bits;
    };
    const int32_t frame = ReadInt(in);
    applyToBoth(kFrameMask, frame == 1 ? 8 : frame == 2 ? 16 : 0);
    if (version >= kTextAlignmentFrom) {
        const int32_t alignment = ReadInt(in);
        applyToBoth(kStyleMask, alignment == 1 ? 0x10000 : alignment == 2 ? 0x20000 : 0);
        ReadInt(in);
        ReadInt(in);
    }
}

ReceiveTerminalViewData::ReceiveTerminalViewData() {
    mDefaultWidth = 50;
    mDefaultHeight = 50;
    mFlags = (mFlags & ~kStyleMask) | 0x20000;
}
