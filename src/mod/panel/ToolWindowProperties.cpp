#include "ToolWindowProperties.h"

#include "PortRecord.h"
#include "TInOut.h"

#include <algorithm>

using portrecord::ReadInt;

namespace {

TPoint ReadPoint(TInOut& in) {
    const int32_t x = ReadInt(in);
    return TPoint(x, ReadInt(in));
}

template <size_t N> void WriteInts(TInOut& out, const std::array<int32_t, N>& values) {
    for (int32_t value : values)
        out << value;
}

template <size_t N> void ReadInts(TInOut& in, std::array<int32_t, N>& values) {
    for (int32_t& value : values)
        value = ReadInt(in);
}

// The main window's rectangle: the screen less a margin of 100, at most 1000 by 800. The module
// library knows no screen, so the largest size stands.
constexpr int32_t kMainWidth = 1000;
constexpr int32_t kMainHeight = 800;

} // namespace

// --- BrowserProperty ------------------------------------------------------------------------------

void BrowserProperty::SetDefault(const Placement& placement) {
    TWndProperty::SetDefault(placement);
    mOwnVersion = kVersion;
    mFormSize = TPoint(placement.right - placement.left, placement.bottom - placement.top);
    SetColumnDefaults(mFormSize.x, true);
    mVisible = 0;
}

void BrowserProperty::SetColumnDefaults(int32_t width, bool narrow) {
    const int32_t w = narrow ? width - 41 : width;
    mMover = -1;
    mNameColumnWidth = w;
    mNameSamples = {w - 30, 30};
    mIdName = {30, w - 30};
    mTypeName = {90, w - 90};
    mNameMap = {w - 60, 30, 30};
    mTypePort = {20, w - 90, 50, 20};
}

void BrowserProperty::Assign(const BrowserProperty& other, bool onlyStoredFlag) {
    if (this == &other) return;
    if (onlyStoredFlag) {
        SetStored(other.IsStored());
        return;
    }
    TWndProperty::operator=(other);
    mFormSize = other.mFormSize;
    mMover = other.mMover;
    mNameColumnWidth = other.mNameColumnWidth;
    mNameSamples = other.mNameSamples;
    mIdName = other.mIdName;
    mTypeName = other.mTypeName;
    mNameMap = other.mNameMap;
    mTypePort = other.mTypePort;
    if (other.mOwnVersion > 2) mVisible = other.mVisible;
    if (other.mOwnVersion > 3) mCurrentSwitch = other.mCurrentSwitch;
    mOwnVersion = std::max(mOwnVersion, other.mOwnVersion);
}

void BrowserProperty::SetVisible(int32_t visible) {
    mVisible = visible;
    mOwnVersion = std::max(mOwnVersion, 3);
}

void BrowserProperty::SetCurrentSwitch(int32_t page) {
    mCurrentSwitch = page;
    mOwnVersion = std::max(mOwnVersion, 4);
}

TInOut& BrowserProperty::Write(TInOut& out) const {
    out << mOwnVersion << mFormSize << mMover << mNameColumnWidth;
    WriteInts(out, mNameSamples);
    WriteInts(out, mIdName);
    WriteInts(out, mTypeName);
    WriteInts(out, mNameMap);
    WriteInts(out, mTypePort);
    if (mOwnVersion > 2) out << mVisible;
    if (mOwnVersion > 3) out << mCurrentSwitch;
    return TWndProperty::Write(out);
}

TInOut& BrowserProperty::Read(TInOut& in) {
    mOwnVersion = ReadInt(in);
    mFormSize = ReadPoint(in);
    mMover = ReadInt(in);
    mNameColumnWidth = ReadInt(in);
    ReadInts(in, mNameSamples);
    ReadInts(in, mIdName);
    ReadInts(in, mTypeName);
    ReadInts(in, mNameMap);
    ReadInts(in, mTypePort);
    if (mOwnVersion <= 1) {
        // The oldest records hold the first type-port width last.
        std::rotate(mTypePort.begin(), mTypePort.begin() + 3, mTypePort.end());
    }
    if (mOwnVersion > 2) mVisible = ReadInt(in);
    if (mOwnVersion > 3) mCurrentSwitch = ReadInt(in);
    return TWndProperty::Read(in);
}

// --- SnapViewProperty -----------------------------------------------------------------------------

void SnapViewProperty::SetDefault(const Placement& placement) {
    TWndProperty::SetDefault(placement);
    mOwnVersion = kVersion;
    mFormSize = TPoint(204, 396);
    mNameColumnWidth = 204;
    mInstrumentId = -1;
    mSnapLink = 1;
}

void SnapViewProperty::Assign(const SnapViewProperty& other, bool onlyStoredFlag) {
    if (this == &other) return;
    if (onlyStoredFlag) {
        SetStored(other.IsStored());
        return;
    }
    TWndProperty::operator=(other);
    mOwnVersion = other.mOwnVersion;
    mFormSize = other.mFormSize;
    mNameColumnWidth = other.mNameColumnWidth;
    mVisible = other.mVisible;
    mInstrumentId = other.mInstrumentId;
    mSnapLink = other.mSnapLink;
}

TInOut& SnapViewProperty::Write(TInOut& out) const {
    out << GetVersion() << mFormSize << mNameColumnWidth << mInstrumentId << mSnapLink;
    return TWndProperty::Write(out);
}

TInOut& SnapViewProperty::Read(TInOut& in) {
    mOwnVersion = ReadInt(in);
    mFormSize = ReadPoint(in);
    mNameColumnWidth = ReadInt(in);
    if (mOwnVersion > 2) {
        mInstrumentId = ReadInt(in);
        mSnapLink = ReadInt(in);
    }
    return TWndProperty::Read(in);
}

// --- The module tool windows ----------------------------------------------------------------------

template <int32_t Version, bool ModuleIdSinceVersion2>
TInOut& ModuleToolProperty<Version, ModuleIdSinceVersion2>::Write(TInOut& out) const {
    TToolWndProperty::Write(out);
    return out << mModuleId;
}

template <int32_t Version, bool ModuleIdSinceVersion2>
TInOut& ModuleToolProperty<Version, ModuleIdSinceVersion2>::Read(TInOut& in) {
    TToolWndProperty::Read(in);
    mReadVersion = GetReadVersion();
    if (ModuleIdSinceVersion2 && mReadVersion <= 1)
        mModuleId = -1;
    else
        mModuleId = ReadInt(in);
    return in;
}

template class ModuleToolProperty<2, true>;
template class ModuleToolProperty<1, false>;

// --- ScreenSetPlacements --------------------------------------------------------------------------

void ScreenSetPlacements::ToolSet::SetStored(bool stored) {
    browser.SetStored(stored);
    snapView.SetStored(stored);
    playerBox.SetStored(stored);
    recorderBox.SetStored(stored);
    ctrlBox.SetStored(stored);
    properties.SetStored(stored);
    sampleMap.SetStored(stored);
}

ScreenSetPlacements::ScreenSetPlacements() {
    for (int32_t slot = 0; slot < kSlots; ++slot)
        SetDefaultMainWindowPlacement(slot);
    for (int32_t group = 0; group < kGroups; ++group) {
        currentGroup = group;
        for (int32_t slot = 0; slot < kSlots; ++slot) {
            SetDefaultToolWindowPlacements(slot);
            if (slot == 0) {
                ToolSet& set = Tools(group, slot);
                set.playerBox.SetVisible(0);
                set.recorderBox.SetVisible(0);
                set.ctrlBox.SetVisible(0);
                set.properties.SetVisible(0);
                set.sampleMap.SetVisible(0);
            }
            SetDefaultBrowserPlacement(slot);
            SetDefaultSnapshotWindowPlacement(slot);
        }
    }
    currentGroup = 0;
    const ToolSet& first = Tools(0, 0);
    current.browser.Assign(first.browser, false);
    current.snapView.Assign(first.snapView, false);
    current.playerBox = first.playerBox;
    current.recorderBox = first.recorderBox;
    current.ctrlBox = first.ctrlBox;
    current.properties.Assign(first.properties, false);
    current.sampleMap.Assign(first.sampleMap, false);
}

void ScreenSetPlacements::SetDefaultMainWindowPlacement(int32_t slot) {
    main[static_cast<size_t>(slot)].SetDefault({0, 50, 50, 0, 0, kMainWidth, kMainHeight, -1});
}

void ScreenSetPlacements::SetDefaultToolWindowPlacements(int32_t slot) {
    ToolSet& set = Tools(currentGroup, slot);
    set.ctrlBox.SetDefault({1, 50, 100, 1, 1, -2, -2});
    set.playerBox.SetDefault({1, 80, 152, 1, 0, -2, -2});
    set.recorderBox.SetDefault({1, 120, 192, 1, 0, -2, -2});
    set.properties.SetDefault(160, 232);
    set.sampleMap.SetDefault(200, 272);
}

void ScreenSetPlacements::SetDefaultBrowserPlacement(int32_t slot) {
    Tools(currentGroup, slot).browser.SetDefault({0, 40, 40, 0, 0, 208, 415, -1});
}

void ScreenSetPlacements::SetDefaultSnapshotWindowPlacement(int32_t slot) {
    Tools(currentGroup, slot).snapView.SetDefault({0, 0, 0, 0, 0, 208, 415, -1});
}
