/*
 * Holds the display settings of waveform and table controls: selection, mouse mode, style, grids,
 * zooms and visible parts. TArrayViewParams builds on TWaveformViewParams, adding a row zoom and
 * row grid that take the vertical role in two-dimensional styles, and limiting selections to the
 * module's table. Both register themselves in the module on construction and withdraw on
 * destruction. Setters store a value and then notify or invalidate the views. The streams are
 * sequential: the base part comes first, and Write and Read must agree on the order of the fields.
 */
#include <algorithm>

#include "TInOut.h"
#include "TModuleMem.h"
#include "TRealArray.h"
#include "TSModul.h"
#include "ViewParams.h"
#include "ViewParamsStream.h"
#include "WaveDisplayCache.h"

using namespace viewstream;

TWaveformViewParams::TWaveformViewParams(TSModul* module)
    : TCtrlViewParams(module), mpCache(std::make_unique<TWaveDisplayCache>()) {
    mpModule->mpWaveformViewParams = this;
}

TWaveformViewParams::~TWaveformViewParams() {
    // Clears the module's pointer if it still refers to this record, so a replacement made earlier
    // stays registered.
    if (mpModule->mpWaveformViewParams == this) mpModule->mpWaveformViewParams = nullptr;
}

void TWaveformViewParams::CopyAll(const TWaveformViewParams& other) {
    CopyFrom(other);
    mShowRead = other.mShowRead;
    mShowWrite = other.mShowWrite;
    mShowLoop = other.mShowLoop;
    mSelectionEnabled = other.mSelectionEnabled;
    mSelStartX = other.mSelStartX;
    mSelLengthX = other.mSelLengthX;
    mSelStartY = other.mSelStartY;
    mSelLengthY = other.mSelLengthY;
    mSnapToGrid = other.mSnapToGrid;
    mMouseMode = other.mMouseMode;
    mDisplayStyle = other.mDisplayStyle;
    mPreviousDisplayStyle = other.mPreviousDisplayStyle;
    // The units are copied whole, but the length is this record's own, so it is saved first and
    // put back afterwards.
    const float length = mUnits.GetLength();
    mUnits = other.mUnits;
    mUnits.SetLength(length);
    mXGrid = other.mXGrid;
    mValueGrid = other.mValueGrid;
    mXZoom = other.mXZoom;
    mValueZoom = other.mValueZoom;
    mHScroll = other.mHScroll;
    mVScroll = other.mVScroll;
    mRuler = other.mRuler;
    mOption4 = other.mOption4;
    mModeButton = other.mModeButton;
    mGrips = other.mGrips;
    mOption5 = other.mOption5;
    for (int i = 0; i < 4; ++i)
        mPartSizes[i] = other.mPartSizes[i];
}

void TWaveformViewParams::SetMouseMode(int32_t mode) {
    // Modes 0 to 6 are accepted; anything else, such as -1 or 7, becomes 1.
    mMouseMode = mode >= 0 && mode < 7 ? mode : 1;
    NotifyViews(kRefreshMouseMode);
}

uint32_t TWaveformViewParams::GetXScrollColour() const {
    // The darker grey marks an automatically fitted zoom, the lighter one a zoom set otherwise.
    return mXZoom.IsAutoFit() != 0 ? 0xffa0a0a0u : 0xffc0c0c0u;
}

uint32_t TWaveformViewParams::GetYScrollColour() const {
    return mValueZoom.IsAutoFit() != 0 ? 0xffa0a0a0u : 0xffc0c0c0u;
}

void TWaveformViewParams::ZoomToSelection() {
    // An empty selection leaves the zoom alone, though the views are still invalidated.
    if (mSelLengthX > 0) mXZoom.ZoomToSpan(static_cast<float>(mSelStartX), static_cast<float>(mSelLengthX));
    InvalidateViews();
}

namespace {

// Cuts off the part of a selection before 0: start -3 with length 10 becomes 0 and 7, and start
// -10 with length 5 becomes 0 and 0. There is no upper limit here.
void LimitSelection(int32_t& start, int32_t& length, int32_t newStart, int32_t newLength) {
    if (newStart < 0) {
        // The sum is formed in 64 bits because two large negative values would overflow an
        // int32_t.
        newLength = static_cast<int32_t>(std::max<int64_t>(0, static_cast<int64_t>(newLength) + newStart));
        newStart = 0;
    }
    if (newLength < 0) newLength = 0;
    start = newStart;
    length = newLength;
}

} // namespace

void TWaveformViewParams::SetSelectionX(int32_t start, int32_t length) {
    LimitSelection(mSelStartX, mSelLengthX, start, length);
    InvalidateViews();
}

void TWaveformViewParams::SetSelectionY(int32_t start, int32_t length) {
    LimitSelection(mSelStartY, mSelLengthY, start, length);
    InvalidateViews();
}

bool TWaveformViewParams::IsSelectionShown() const {
    return GetModeSelection() != 0 && mSelLengthX > 0;
}

void TWaveformViewParams::ToggleMouseMode() {
    SetMouseMode(mMouseMode == 2 ? 6 : 2);
}

TStr TWaveformViewParams::FormatX(float value) const {
    return mUnits.Format(value, false);
}

// Marks the grid settings and their counterparts in the display cache together, so the two don't
// disagree about being out of date.
void TWaveformViewParams::MarkGridsDirty() {
    mXGrid.SetChanged(1);
    mValueGrid.SetChanged(1);
    mpCache->xGrid.SetChanged(true);
    mpCache->valueGrid.SetChanged(true);
}

// Mouse modes 0, 1 and 6 suppress the selection without changing mSelectionEnabled, so the stored
// setting applies again when another mode is chosen.
int32_t TWaveformViewParams::GetModeSelection() const {
    if (mMouseMode == 0 || mMouseMode == 1 || mMouseMode == 6) return 0;
    return mSelectionEnabled;
}

void TWaveformViewParams::SetDisplayStyle(int32_t style) {
    if (style == mDisplayStyle) return;
    // A style past the last one wraps to 0, so stepping on from 5 gives 0.
    if (style > 5) style = 0;
    // The previous style is recorded just when the change crosses between one- and two-dimensional
    // display: going from style 1 to 3 stores 1. Changes within one group leave it alone.
    if (IsTwoDimensional(style) != IsTwoDimensional(mDisplayStyle)) mPreviousDisplayStyle = mDisplayStyle;
    mDisplayStyle = style;
    mpModule->mViewParamsChanged = 1;
    mStyleChanged = 0;
    InvalidateViews();
    mRangeChanged[3] = 1;
}

void TWaveformViewParams::SetHScrollVisible(int32_t visible) {
    if (visible == mHScroll) return;
    mHScroll = visible;
    NotifyViews(kRefreshLayout);
}

void TWaveformViewParams::SetVScrollVisible(int32_t visible) {
    if (visible == mVScroll) return;
    mVScroll = visible;
    NotifyViews(kRefreshLayout);
}

void TWaveformViewParams::SetRulerVisible(int32_t visible) {
    if (visible == mRuler) return;
    mRuler = visible;
    NotifyViews(kRefreshLayout);
}

void TWaveformViewParams::SetShowReadPosition(int32_t show) {
    mShowRead = show;
    NotifyViews(kRefreshColours);
}

void TWaveformViewParams::SetShowWritePosition(int32_t show) {
    mShowWrite = show;
    NotifyViews(kRefreshColours);
}

// Stores the words in the order Read expects from version 309 on. The selection's start and length
// are not written here.
void TWaveformViewParams::Write(TInOut& out) const {
    TCtrlViewParams::Write(out);
    for (int32_t word : {mShowRead, mShowWrite, mShowLoop, mHScroll, mVScroll, mRuler, mOption4, mModeButton,
                         mOption5, mModeButtonOption, mSelectionEnabled, mMouseMode, mDisplayStyle})
        WriteInt(out, word);
    mUnits.Write(out);
    mXGrid.Write(out);
    mValueGrid.Write(out);
    mXZoom.Write(out);
    mValueZoom.Write(out);
}

void TWaveformViewParams::Read(TInOut& in) {
    TCtrlViewParams::Read(in);
    const int32_t v = FileVersion();
    mShowRead = ReadInt(in);
    mShowWrite = ReadInt(in);
    // From version 265 on the three flags have a word each; before that they share one word.
    if (v >= 265) {
        mShowLoop = ReadInt(in);
        mHScroll = ReadInt(in);
        mVScroll = ReadInt(in);
    } else {
        const int32_t bits = ReadInt(in);
        mShowLoop = bits & 1;
        // The masked bit is kept as it is, so a shown scroll bar may be 2 or 4 here instead of 1:
        // a word of 5 gives loop 1, horizontal 0 and vertical 4. Test these flags against 0, not
        // 1.
        mHScroll = bits & 2;
        mVScroll = bits & 4;
    }
    // Older streams lack these five words, so the members keep the values they had before the
    // read.
    if (v >= 309) {
        mRuler = ReadInt(in);
        mOption4 = ReadInt(in);
        mModeButton = ReadInt(in);
        mOption5 = ReadInt(in);
        mModeButtonOption = ReadInt(in);
    }
    mSelectionEnabled = ReadInt(in);
    mMouseMode = ReadInt(in);
    mDisplayStyle = ReadInt(in);
    // Limits a stored style to the nearest valid one: 9 becomes 5 and -2 becomes 0.
    // SetDisplayStyle differs, turning 9 into 0.
    if (mDisplayStyle < 0 || mDisplayStyle > 5) mDisplayStyle = mDisplayStyle < 0 ? 0 : 5;
    mUnits.Read(in);
    mXGrid.Read(in);
    mValueGrid.Read(in);
    mXZoom.Read(in);
    mValueZoom.Read(in);
}

TArrayViewParams::TArrayViewParams(TSModul* module) : TWaveformViewParams(module) {
    mHScroll = 1;
    mVScroll = 1;
    mModeButton = 1;
    // The pointer is set before CopyOwnerValues, so that call finds the new record in the module.
    mpModule->mpArrayViewParams = this;
    if (mpModule->mpMem != nullptr) mpModule->mpMem->CopyOwnerValues();
}

TArrayViewParams::~TArrayViewParams() {
    // If another record has taken over, neither the pointer nor the memory's values are touched.
    // Otherwise the pointer is cleared first, so that CopyOwnerValues no longer finds this record.
    if (mpModule->mpArrayViewParams != this) return;
    mpModule->mpArrayViewParams = nullptr;
    if (mpModule->mpMem != nullptr) mpModule->mpMem->CopyOwnerValues();
}

void TArrayViewParams::CopyAll(const TArrayViewParams& other) {
    TWaveformViewParams::CopyAll(other);
    mQuantize = other.mQuantize;
    mStoredWord = other.mStoredWord;
    m2DDrawValue = other.m2DDrawValue;
    mRowZoom = other.mRowZoom;
    mRowGrid = other.mRowGrid;
    // Copies the table sizes but not their contents: the entries are -1 until ComputeIndexTables
    // runs on this record.
    AllocateIndexTables(other.mColumnIndexCount, other.mRowIndexCount);
}

TGridParams& TArrayViewParams::GetValueGrid() {
    // The vertical axis counts rows in two-dimensional styles and shows values in the others, so
    // callers get the matching grid.
    return IsTwoDimensional(mDisplayStyle) ? mRowGrid : mValueGrid;
}

void TArrayViewParams::ToggleMouseMode() {
    // Cycles through 2, 1, 6 and back to 2; any other mode goes to 2. The base version skips mode
    // 1.
    SetMouseMode(mMouseMode == 2 ? 1 : mMouseMode == 1 ? 6 : 2);
}

// The label width depends on the unit of the table's X axis, with 32 for other units or when there
// is no table.
int32_t TArrayViewParams::GetRulerLabelWidth() const {
    const TRealArray* table = mpModule->mpTable;
    if (table == nullptr) return 32;
    switch (table->mXUnits.GetUnitType()) {
    case TParamUnitsParams::kIndex:
    case TParamUnitsParams::kUnit:
        return 24;
    case TParamUnitsParams::kMilliseconds:
        return 40;
    case TParamUnitsParams::kWholeIndex:
        return 20;
    default:
        return 32;
    }
}

uint32_t TArrayViewParams::GetXScrollColour() const {
    const TRealArray* table = mpModule->mpTable;
    // A table of at most one column has nothing to scroll, so it gets the same darker grey as an
    // automatic fit.
    const bool zoomed = table != nullptr && table->mX > 1 && mXZoom.IsAutoFit() == 0;
    return zoomed ? 0xffc0c0c0u : 0xffa0a0a0u;
}

uint32_t TArrayViewParams::GetYScrollColour() const {
    if (!IsTwoDimensional(mDisplayStyle)) return TWaveformViewParams::GetYScrollColour();
    const TRealArray* table = mpModule->mpTable;
    const bool zoomed = table != nullptr && table->mY > 1 && mRowZoom.IsAutoFit() == 0;
    return zoomed ? 0xffc0c0c0u : 0xffa0a0a0u;
}

void TArrayViewParams::ZoomToSelection() {
    // The row zoom is set before the base call, which zooms the columns and then invalidates the
    // views for both changes.
    if (IsTwoDimensional(mDisplayStyle) && mSelLengthY > 0)
        mRowZoom.ZoomToSpan(static_cast<float>(mSelStartY), static_cast<float>(mSelLengthY));
    TWaveformViewParams::ZoomToSelection();
}

namespace {

// The selection within count entries: the start at most count, the length at most what remains.
void LimitToTable(int32_t& start, int32_t& length, int32_t count) {
    // Expects a start that isn't negative, which LimitSelection ensures beforehand. With 8
    // entries, start 6 and length 5 become 6 and 2, while start 10 becomes 8 with length 0.
    if (count < 0) count = 0;
    if (start > count) start = count;
    if (length > count - start) length = count - start;
}

} // namespace

void TArrayViewParams::SetSelectionX(int32_t start, int32_t length) {
    // Selection changes are ignored outside mouse mode 2. In that mode the base call removes the
    // part before 0, then the table limits the end; without a table the selection becomes empty at
    // 0.
    if (mMouseMode != 2) return;
    TWaveformViewParams::SetSelectionX(start, length);
    LimitToTable(mSelStartX, mSelLengthX, mpModule->mpTable != nullptr ? mpModule->mpTable->mX : 0);
}

void TArrayViewParams::SetSelectionY(int32_t start, int32_t length) {
    if (mMouseMode != 2) return;
    TWaveformViewParams::SetSelectionY(start, length);
    LimitToTable(mSelStartY, mSelLengthY, mpModule->mpTable != nullptr ? mpModule->mpTable->mY : 0);
}

TStr TArrayViewParams::FormatX(float value) const {
    // Positions are formatted in the table's own X units, not the record's mUnits, so without a
    // table there is just a question mark.
    if (mpModule->mpTable == nullptr) return TStr("?");
    return mpModule->mpTable->mXUnits.Format(value, false);
}

void TArrayViewParams::Write(TInOut& out) const {
    TWaveformViewParams::Write(out);
    WriteInt(out, mQuantize);
    WriteInt(out, mStoredWord);
    mRowGrid.Write(out);
    mRowZoom.Write(out);
}

// Reads the base part first, then the four table fields in the order Write stores them, with the
// row grid before the row zoom.
void TArrayViewParams::Read(TInOut& in) {
    TWaveformViewParams::Read(in);
    mQuantize = ReadInt(in);
    mStoredWord = ReadInt(in);
    mRowGrid.Read(in);
    mRowZoom.Read(in);
}
