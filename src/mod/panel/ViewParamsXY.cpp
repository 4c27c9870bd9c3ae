/*
 * Holds what an XY display shows for one module: object and cursor type, value ranges, labels,
 * fade and colours. The constructor enters the record in the module's slot and the destructor
 * takes it out. Changes of a colour, the fade or the object type end in UpdateColours, which
 * derives the mark colours and the background's alpha from them. Write and Read must pass through
 * the same fields in the same order, and Read also branches on the file version for older layouts,
 * then derives the colours anew.
 */
#include "AudioProcessingLink.h"
#include "SharedBmp.h"
#include "TInOut.h"
#include "TInPort.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "ViewParams.h"
#include "ViewParamsStream.h"

using namespace viewstream;

namespace {

TStr ReadText(TInOut& in) {
    TStr text;
    in >> text;
    // The stream is checked before the text reaches a caller.
    CheckRead(in);
    return text;
}

} // namespace

TXYViewParams::TXYViewParams(TSModul* module) : TCtrlViewParams(module) {
    mpModule->mpXYViewParams = this;
    // Without a source variable the axis keeps the range its members start with.
    if (mpModule->mpSrcVar != nullptr) {
        mXMin = mpModule->mpSrcVar->mRangeLow;
        mXMax = mpModule->mpSrcVar->mRangeHigh;
    }
    if (mpModule->mpSrcVar2 != nullptr) {
        mYMin = mpModule->mpSrcVar2->mRangeLow;
        mYMax = mpModule->mpSrcVar2->mRangeHigh;
    }
    for (int32_t kind = 0; kind < 3; ++kind)
        SetColour(kind, GetInstrumentColourCell(kind));
    UpdateColours();
}

TXYViewParams::~TXYViewParams() {
    // Another record may have taken the slot since, and its entry must stay.
    if (mpModule->mpXYViewParams == this) mpModule->mpXYViewParams = nullptr;
}

uint32_t TXYViewParams::GetMarkColour() const {
    // Object type 3 has a fixed grey mark, whatever colours are set.
    return mObjectType == 3 ? 0xffc0c0c0u : TCtrlViewParams::GetMarkColour();
}

void TXYViewParams::SetBackgroundColour(const uint32_t* cell) {
    // The base stores the colour first, because UpdateColours reads the stored one.
    TCtrlViewParams::SetBackgroundColour(cell);
    UpdateColours();
}

void TXYViewParams::SetColour(int32_t kind, const uint32_t* cell) {
    TCtrlViewParams::SetColour(kind, cell);
    UpdateColours();
}

void TXYViewParams::CopyAll(const TXYViewParams& other) {
    CopyFrom(other);
    mObjectType = other.mObjectType;
    mCursorType = other.mCursorType;
    mCursorArmX = other.mCursorArmX;
    mCursorArmY = other.mCursorArmY;
    mSpare1 = other.mSpare1;
    mSpare2 = other.mSpare2;
    mXMin = other.mXMin;
    mXMax = other.mXMax;
    mYMin = other.mYMin;
    mYMax = other.mYMax;
    mIncremental = other.mIncremental;
    // The derived mark colours follow the copied colours and object type.
    UpdateColours();
}

void TXYViewParams::UpdateColours() {
    // A fade of 0 gives alpha 255, 40 gives 153 and 100 gives 0.
    const int64_t alpha = (25500 - static_cast<int64_t>(mFade) * 255) / 100;
    *mpBackground = (*mpBackground & 0x00ffffffu) | (static_cast<uint32_t>(alpha) & 0xffu) << 24;
    // The mark is made opaque, and its two shades start from the same full alpha.
    mMarkColour = GetMarkColour() | 0xff000000u;
    uint32_t light = 0xff000000u;
    uint32_t dark = 0xff000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t c = (mMarkColour >> shift) & 0xffu;
        // The light shade lies halfway to white and the dark one halfway to black: a channel of
        // 100 becomes 177 and 50.
        light |= ((c + 255) / 2) << shift;
        dark |= (c / 2) << shift;
    }
    mLightMarkColour = light;
    mDarkMarkColour = dark;
}

void TXYViewParams::SetObjectType(int32_t type) {
    const int32_t before = mObjectType;
    mObjectType = type >= 0 && type < kObjectTypes ? type : 0;
    UpdateColours();
    // Object types 8 to 10 plot at audio rate: the engine chooses the module's routine again.
    if (mObjectType == before || mpModule->mpMem == nullptr) return;
    // There may be no engine, in which case nothing has to be chosen again.
    if (IAudioProcessing* engine = GetAudioProcessing(mpModule->mpEnsemble))
        engine->UpdateModuleRoutines(*mpModule, true);
}

void TXYViewParams::SetCursorType(int32_t type) {
    static constexpr int32_t kArms[] = {1, 3, 10, 20, 1000};
    mCursorType = type;
    // Types 1 to 5 set both arms, type 4 for example to 20. Other types are stored but leave the
    // arms as they were.
    if (type >= 1 && type <= 5) {
        mCursorArmX = kArms[type - 1];
        mCursorArmY = kArms[type - 1];
    }
}

void TXYViewParams::SetFadeTime(int32_t percent) {
    // Beyond 0 to 100 the background's alpha would leave its byte.
    mFade = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    UpdateColours();
}

void TXYViewParams::SetXLabel(const TStr& text) {
    mXLabel = text;
    // An equal text notifies too, unlike in SetTitle.
    mpModule->UpdatePanelViews(kRefreshAxisLabels);
}

void TXYViewParams::SetYLabel(const TStr& text) {
    mYLabel = text;
    mpModule->UpdatePanelViews(kRefreshAxisLabels);
}

void TXYViewParams::SetTitle(const TStr& text) {
    if (text == mTitle) return;
    mTitle = text;
    NotifyViews(kRefreshLabel);
}

bool TXYViewParams::IsAnyInputConnected() const {
    // Only the first four ports count, and a module may have fewer or leave an entry null.
    for (int32_t i = 0; i < 4 && i < mpModule->mNumInPorts; ++i) {
        const TInPort* port = mpModule->mppInPort[i];
        if (port != nullptr && port->mpWire != nullptr) return true;
    }
    return false;
}

void TXYViewParams::Write(TInOut& out) const {
    TCtrlViewParams::Write(out);
    WriteInt(out, mObjectType);
    WriteInt(out, mCursorType);
    WriteInt(out, mCursorArmX);
    WriteInt(out, mCursorArmY);
    WriteInt(out, mSpare1);
    WriteInt(out, mSpare2);
    WriteFloat(out, mXMin);
    WriteFloat(out, mXMax);
    WriteFloat(out, mYMin);
    WriteFloat(out, mYMax);
    // This zero fills the word that Read skips after the ranges; without it the labels would be
    // read from the wrong place.
    WriteInt(out, 0);
    out << mXLabel << mYLabel;
    TBmpManager::WritePictureRef(out, mpPicture2);
    WriteInt(out, mFade);
    WriteInt(out, mOption1);
    WriteInt(out, mDisplayWord);
    TBmpManager::WritePictureRef(out, mpPicture1);
    WriteInt(out, mIncremental);
}

void TXYViewParams::Read(TInOut& in) {
    TCtrlViewParams::Read(in);
    const int32_t v = FileVersion();
    mObjectType = ReadInt(in);
    // Older files number one type fewer below 7.
    if (v < 308 && mObjectType >= 7) ++mObjectType;
    // The check follows the renumbering, so it judges the type in today's numbering.
    if (mObjectType < 0 || mObjectType >= kObjectTypes) mObjectType = 0;
    mCursorType = ReadInt(in);
    mCursorArmX = ReadInt(in);
    mCursorArmY = ReadInt(in);
    // These files keep the three colours here, after one unused word, and not in the base part.
    if (v < 308) {
        ReadInt(in);
        *mpForeground = ReadColour(in);
        *mpSecond = ReadColour(in);
        *mpBackground = ReadColour(in);
        if (mObjectType == 3) *mpSecond = 0xffc0c0c0u;
    }
    mSpare1 = ReadInt(in);
    mSpare2 = ReadInt(in);
    mXMin = ReadFloat(in);
    mXMax = ReadFloat(in);
    mYMin = ReadFloat(in);
    mYMax = ReadFloat(in);
    ReadInt(in);
    // Records before version 265 end here, so labels, pictures and fade keep their present values.
    if (v >= 265) {
        mXLabel = ReadText(in);
        mYLabel = ReadText(in);
        ReadPicture(in, mpPicture2);
        if (v >= 308) {
            const int32_t fade = ReadInt(in);
            mFade = fade < 0 ? 0 : fade > 100 ? 100 : fade;
            mOption1 = ReadInt(in);
            mDisplayWord = ReadInt(in);
            if (v >= 309) {
                ReadPicture(in, mpPicture1);
                mIncremental = ReadInt(in);
            }
        } else if (v >= 305) {
            // The inverse of the sum in UpdateColours: a stored alpha of 153 gives a fade of 40.
            // The background must have been read before.
            mFade = static_cast<int32_t>((25500u - 100u * (*mpBackground >> 24)) / 255u);
        }
    }
    // This comes last because it needs the final type, colours and fade.
    UpdateColours();
}
