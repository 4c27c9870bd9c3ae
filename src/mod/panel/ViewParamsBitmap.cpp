#include "SharedBmp.h"
#include "TInOut.h"
#include "TSModul.h"
#include "ViewParams.h"
#include "ViewParamsStream.h"

using namespace viewstream;

TBitmapCtrlViewParams::TBitmapCtrlViewParams(TSModul* module) : TCtrlViewParams(module) {
    mFrameStyle = 0;
    mpModule->mpBitmapViewParams = this;
}

TBitmapCtrlViewParams::~TBitmapCtrlViewParams() {
    if (mpModule->mpBitmapViewParams == this) mpModule->mpBitmapViewParams = nullptr;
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
    WriteInt(out, 0);
    TBmpManager::WritePictureRef(out, mpPicture1);
}

void TBitmapCtrlViewParams::Read(TInOut& in) {
    TCtrlViewParams::Read(in);
    const int32_t v = FileVersion();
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
    if (v >= 304 && v <= 331) ReadPicture(in, mpPicture2);
}
