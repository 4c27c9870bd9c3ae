/*
 * Moves window placements between memory, the record streams and the settings store. The setters
 * go through one helper that raises the changed mark when a value differs, while the stream reads
 * and assignments write fields directly and leave that mark alone. In both window records the
 * stored flag decides whether Write puts placement values after the version and flag, so reader
 * and writer must keep the same field order. A panel record puts its own fields in front of the
 * window record it inherits.
 */
#include "WndProperty.h"

#include "PortRecord.h"
#include "Settings.h"
#include "TInOut.h"

using portrecord::ReadInt;

namespace {

// Only raises the mark: setting an equal value, or setting the old value back later, does not
// lower it.
template <class T> void SetMarked(T& field, const T& value, int32_t& changed) {
    if (field != value) {
        field = value;
        changed = 1;
    }
}

// x goes into a local first because C++ leaves the order of evaluating arguments open; two reads
// inside one call could swap x and y.
TPoint ReadPoint(TInOut& in) {
    const int32_t x = ReadInt(in);
    return TPoint(x, ReadInt(in));
}

} // namespace

TWndProperty& TWndProperty::operator=(const TWndProperty& other) {
    if (this == &other) return *this;
    mShowMode = other.mShowMode;
    mRect = other.mRect;
    mPosition = other.mPosition;
    mSparePoint1 = other.mSparePoint1;
    mSparePoint2 = other.mSparePoint2;
    mSpareValue = other.mSpareValue;
    mExtraValue = other.mExtraValue;
    mStored = other.mStored;
    return *this;
}

void TWndProperty::SetDefault(const Placement& placement) {
    SetShowMode(placement.showMode);
    SetPosition(TPoint(placement.x, placement.y));
    SetSparePoint1(TPoint(-1, -1));
    SetSparePoint2(TPoint(-1, -1));
    SetRect(TArea(placement.left, placement.top, placement.right, placement.bottom));
    SetSpareValue(0);
    SetExtraValue(placement.extra);
    // Both are cleared after the setters, which may just have raised the changed mark. Until the
    // stored flag is set again, Write emits only the version and a 0.
    mStored = 0;
    mChanged = 0;
}

void TWndProperty::SetShowMode(int32_t mode) {
    SetMarked(mShowMode, mode, mChanged);
}
void TWndProperty::SetRect(const TArea& rect) {
    SetMarked(mRect, rect, mChanged);
}
void TWndProperty::SetPosition(const TPoint& position) {
    SetMarked(mPosition, position, mChanged);
}
void TWndProperty::SetExtraValue(int32_t value) {
    SetMarked(mExtraValue, value, mChanged);
}
void TWndProperty::SetSparePoint1(const TPoint& point) {
    SetMarked(mSparePoint1, point, mChanged);
}
void TWndProperty::SetSparePoint2(const TPoint& point) {
    SetMarked(mSparePoint2, point, mChanged);
}
void TWndProperty::SetSpareValue(int32_t value) {
    SetMarked(mSpareValue, value, mChanged);
}

void TWndProperty::WriteBody(TInOut& out) const {
    // ReadBody takes these back in the same order: 1 + 4 + 2 + 2 + 2 + 1 + 1 = 13 integers.
    out << mShowMode << mRect << mPosition << mSparePoint1 << mSparePoint2 << mSpareValue << mExtraValue;
}

TInOut& TWndProperty::Write(TInOut& out) const {
    out << GetVersion() << static_cast<int>(mStored != 0 ? 1 : 0);
    if (mStored != 0) WriteBody(out);
    return out;
}

// With the flag at 0 nothing more is consumed and the placement fields keep their earlier values.
TInOut& TWndProperty::Read(TInOut& in) {
    mReadVersion = ReadInt(in);
    mStored = ReadInt(in) != 0 ? 1 : 0;
    if (mStored != 0) {
        ReadBody(in);
    }
    return in;
}

TInOut& TWndProperty::ReadBody(TInOut& in) {
    mShowMode = ReadInt(in);
    const TPoint topLeft = ReadPoint(in);
    const TPoint bottomRight = ReadPoint(in);
    mRect = TArea(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    mPosition = ReadPoint(in);
    mSparePoint1 = ReadPoint(in);
    mSparePoint2 = ReadPoint(in);
    mSpareValue = ReadInt(in);
    mExtraValue = ReadInt(in);
    // The older layout carries no flag, so it is set here; when called from Read it is 1 already.
    mStored = 1;
    return in;
}

PanelProperty& PanelProperty::operator=(const PanelProperty& other) {
    if (this == &other) return *this;
    TWndProperty::operator=(other);
    mOwnPanelCode = other.mOwnPanelCode;
    // A source without the mark leaves this object's mark and box fields as they were, so a target
    // marked 1 stays 1 after copying from a source marked 0.
    if (other.mStoredMark != 0) {
        mEnsemblePanelCode = other.mEnsemblePanelCode;
        mBoxPosition = other.mBoxPosition;
        mColumn = other.mColumn;
        mRow = other.mRow;
        mAutoLayout = other.mAutoLayout;
        mStoredMark = other.mStoredMark;
    }
    return *this;
}

TInOut& PanelProperty::WritePanel(TInOut& out) const {
    out << kVersion << mOwnPanelCode << mEnsemblePanelCode << mBoxPosition << mColumn << mRow << mAutoLayout
        << mStoredMark;
    return Write(out);
}

TInOut& PanelProperty::ReadPanel(TInOut& in) {
    const int32_t version = ReadInt(in);
    if (version <= 1) {
        mStoredMark = ReadInt(in);
        // In this layout no window record follows a zero mark; reading one anyway would eat into
        // the data behind it.
        if (mStoredMark != 0) Read(in);
        return in;
    }
    mOwnPanelCode = ReadInt(in);
    mEnsemblePanelCode = ReadInt(in);
    mBoxPosition = ReadPoint(in);
    mColumn = ReadInt(in);
    mRow = ReadInt(in);
    // A version 2 record has no such word, so the field keeps the value it had before the read.
    if (version >= 3) mAutoLayout = ReadInt(in);
    mStoredMark = ReadInt(in);
    // From version 2 on the window record always follows, whatever mStoredMark holds; it has its
    // own stored flag.
    return Read(in);
}

// --- TToolWndProperty -----------------------------------------------------------------------------

TToolWndProperty& TToolWndProperty::operator=(const TToolWndProperty& other) {
    if (this == &other) return *this;
    mStored = other.mStored;
    mVisible = other.mVisible;
    mPosition = other.mPosition;
    return *this;
}

void TToolWndProperty::Reset() {
    mChanged = 0;
    mReadMark = 0;
    mVisible = 0;
    mSpareValue1 = 0;
    mSpareValue2 = 0;
    mStored = 0;
    mPosition = TPoint(0, 0);
    mSparePoint = TPoint(0, 0);
}

void TToolWndProperty::SetDefault(const Placement& placement) {
    SetVisible(placement.visible);
    SetPosition(TPoint(placement.x, placement.y));
    SetSpareValue1(placement.spareValue1);
    SetSpareValue2(placement.spareValue2);
    SetSparePoint(TPoint(placement.sparePointX, placement.sparePointY));
    mChanged = 0;
    mReadMark = 0;
    mStored = 0;
}

void TToolWndProperty::SetVisible(int32_t visible) {
    SetMarked(mVisible, visible, mChanged);
}
void TToolWndProperty::SetPosition(const TPoint& position) {
    SetMarked(mPosition, position, mChanged);
}
void TToolWndProperty::SetSpareValue1(int32_t value) {
    SetMarked(mSpareValue1, value, mChanged);
}
void TToolWndProperty::SetSpareValue2(int32_t value) {
    SetMarked(mSpareValue2, value, mChanged);
}
void TToolWndProperty::SetSparePoint(const TPoint& point) {
    SetMarked(mSparePoint, point, mChanged);
}

TInOut& TToolWndProperty::Write(TInOut& out) const {
    out << GetVersion() << static_cast<int>(mStored != 0 ? 1 : 0);
    if (mStored != 0) out << mVisible << mPosition;
    return out;
}

TInOut& TToolWndProperty::Read(TInOut& in) {
    mReadVersion = ReadInt(in);
    mStored = ReadInt(in) != 0 ? 1 : 0;
    if (mStored != 0) {
        mVisible = ReadInt(in);
        mPosition = ReadPoint(in);
    }
    // Set even when the flag was 0: IsRead tells that a record was consumed, IsStored whether it
    // held a placement.
    mReadMark = 1;
    return in;
}

TInOut& TToolWndProperty::ReadBody(TInOut& in) {
    mVisible = ReadInt(in);
    mPosition = ReadPoint(in);
    mSpareValue1 = ReadInt(in);
    mSpareValue2 = ReadInt(in);
    mSparePoint = ReadPoint(in);
    // Unlike the window record's ReadBody, this leaves the flag at 0, so a Write straight
    // afterwards omits the placement.
    mStored = 0;
    mReadMark = 1;
    return in;
}

namespace {

TStr SettingName(const TStr& name, const char* suffix) {
    // The name is passed as an argument, not as the format, so a percent sign in it stays literal.
    // A name "Bar" gives "Bar WndProp PosX".
    return TStr("%s%s", name.GetText(), suffix);
}

constexpr const char* kVisibleSuffix = " WndProp Visible";
constexpr const char* kPosXSuffix = " WndProp PosX";
constexpr const char* kPosYSuffix = " WndProp PosY";

} // namespace

void TToolWndProperty::Save() const {
    SetSettingInt(SettingName(mName, kVisibleSuffix), mVisible);
    SetSettingInt(SettingName(mName, kPosXSuffix), mPosition.x);
    SetSettingInt(SettingName(mName, kPosYSuffix), mPosition.y);
}

void TToolWndProperty::Load() {
    const bool visible = GetSettingInt(SettingName(mName, kVisibleSuffix), mVisible) != 0;
    // Compared as truth values: a setting of 5 against a current 1 is no change, and a nonzero
    // mVisible is kept as it is.
    if (visible != (mVisible != 0)) {
        mVisible = visible ? 1 : 0;
        mChanged = 1;
    }
    // Both coordinates are read before the position is set, so each falls back to its current
    // value when no setting exists, and the mark stays untouched.
    const int32_t x = GetSettingInt(SettingName(mName, kPosXSuffix), mPosition.x);
    const int32_t y = GetSettingInt(SettingName(mName, kPosYSuffix), mPosition.y);
    SetPosition(TPoint(x, y));
    mStored = 1;
}
