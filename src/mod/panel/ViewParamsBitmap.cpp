/*
 * Keeps the display state of a module's picture control and carries a new picture through to the
 * panels. SetPicture lets the base class take the picture, then fits the control size in both
 * panel records and, for a Multi Picture, sends the highest frame index to an output. The setters
 * notify the views when a value really changes. Write and Read must keep the same order of words,
 * and Read also accepts older layouts.
 */
#include "CtrlData.h"
#include "ModuleTypeId.h"
#include "SharedBmp.h"
#include "TInOut.h"
#include "TSModul.h"
#include "ViewParams.h"
#include "ViewParamsStream.h"

#include <algorithm>

using namespace viewstream;

namespace {
// The Multi Picture's output of its highest frame index ("N-1").
constexpr int kHighestFrameOutput = 3;
} // namespace

TBitmapCtrlViewParams::TBitmapCtrlViewParams(TSModul* module) : TCtrlViewParams(module) {
    mFrameStyle = 0;
    mpModule->mpBitmapViewParams = this;
}

TBitmapCtrlViewParams::~TBitmapCtrlViewParams() {
    // A newer record may already have registered itself in the module; its pointer must survive
    // the deletion of this one.
    if (mpModule->mpBitmapViewParams == this) mpModule->mpBitmapViewParams = nullptr;
}

bool TBitmapCtrlViewParams::SetPicture(IBmp* picture) {
    const bool changed = TCtrlViewParams::SetPicture(picture);
    ICtrlData* holder = mpModule->mpCtrlData;
    // Without a picture there is no frame to measure, so the control sizes stay and the panels are
    // just refreshed.
    if (picture == nullptr) {
        if (changed && holder != nullptr) {
            for (int32_t panel = 1; panel <= 2; ++panel)
                holder->GetData(panel)->RefreshViews(-1);
        }
        return changed;
    }
    if (holder != nullptr) {
        const int32_t borders = picture->getBorderFlags();
        for (int32_t panel = 1; panel <= 2; ++panel) {
            CtrlViewData* record = holder->GetData(panel);
            TPoint size = record->GetCtrlSize();
            // Border flag 2 keeps the control's width and flag 1 its height. With flag 2, a 100 by
            // 50 control and a 64 by 64 frame give 100 by 64.
            if ((borders & 2) == 0) size.x = picture->getFrameWidth();
            if ((borders & 1) == 0) size.y = picture->getFrameHeight();
            if (size != record->GetCtrlSize())
                record->SetCtrlSize(size);
            else
                record->RefreshViews(-1);
        }
    }
    if (mpModule->mType == MT_MultiPicture) {
        // A frame count of 0 is one frame, as the frame sizes count it.
        const int32_t highest = std::max(picture->getFrameCount(), 1) - 1;
        mpModule->SetOutputAndSend(kHighestFrameOutput, kHighestFrameOutput, static_cast<float>(highest));
    }
    return changed;
}

void TBitmapCtrlViewParams::CopyAll(const TBitmapCtrlViewParams& other) {
    CopyFrom(other);
    mPictureIndex = other.mPictureIndex;
}

void TBitmapCtrlViewParams::SetPictureIndex(int32_t index) {
    if (index == mPictureIndex) return;
    mPictureIndex = index;
    NotifyViews(kRefreshRedraw);
}

void TBitmapCtrlViewParams::SetIncremental(bool on) {
    if (on == mIncremental) return;
    mIncremental = on;
    NotifyViews(kRefreshLayout);
}

void TBitmapCtrlViewParams::Write(TInOut& out) const {
    TCtrlViewParams::Write(out);
    WriteInt(out, mPictureIndex);
    WriteInt(out, mIncremental ? 1 : 0);
    // A placeholder word, which Read consumes and drops.
    WriteInt(out, 0);
    TBmpManager::WritePictureRef(out, mpPicture1);
}

void TBitmapCtrlViewParams::Read(TInOut& in) {
    TCtrlViewParams::Read(in);
    const int32_t v = FileVersion();
    // Before version 332 these three words are skipped, leaving the index and the incremental flag
    // unchanged. They must still be read, or the picture would be read from the wrong position.
    if (v < 332) {
        ReadInt(in);
        ReadInt(in);
        ReadInt(in);
        mFrameStyle = 0;
    } else {
        mPictureIndex = ReadInt(in);
        mIncremental = ReadInt(in) != 0;
        ReadInt(in);
    }
    // A frame style that a newer file still carries becomes the panel data's frame flag.
    if (mFrameStyle != 0) {
        mOldLayout.setFrameFlag = true;
        mFrameStyle = 0;
    }
    ReadPicture(in, mpPicture1);
    // Versions 304 to 331 hold a second picture after the first; Write stores one.
    if (v >= 304 && v <= 331) ReadPicture(in, mpPicture2);
}
