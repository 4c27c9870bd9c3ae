/*
 * Moves window placements between memory and two stores: a TInOut stream, where fields are
 * identified only by order and version, and the settings store, where values go under prefixed
 * names. Stream reads have to mirror the writes field by field, so the version read decides which
 * fields follow. The settings loads build a default from the saved placement first and then lay
 * the remaining saved values over it, so a missing setting falls back to that default or to the
 * value held before. ScreenSetPlacements fills its grid of groups and slots through helpers that
 * act on the current group, then copies the first set as the current one.
 */
#include "ToolWindowProperties.h"

#include "PortRecord.h"
#include "Settings.h"
#include "TInOut.h"

#include <algorithm>

using portrecord::ReadInt;

namespace {

// x is read in a statement of its own because C++ leaves the evaluation order of constructor
// arguments open; two reads inside one call could swap x and y.
TPoint ReadPoint(TInOut& in) {
    const int32_t x = ReadInt(in);
    return TPoint(x, ReadInt(in));
}

// No count goes into the stream: the array size in the record's type fixes how many values are
// written, so changing an array's length changes the stream format.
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

// Integer settings whose names are a window prefix followed directly by the value name (and, for
// the numbered column widths, a blank and the number).
class PrefixedSettings {
public:
    // Only the pointer is kept, so the prefix text must outlive this object.
    explicit PrefixedSettings(const char* prefix) : mPrefix(prefix) {}
    int Get(const char* name, int defaultValue) const { return GetSettingInt(Name(name), defaultValue); }
    void Set(const char* name, int value) const { SetSettingInt(Name(name), value); }
    bool GetFlag(const char* name, bool defaultValue) const { return Get(name, defaultValue ? 1 : 0) != 0; }

    // Each width of the group under "name 1", "name 2", ...
    template <size_t N> void SetWidths(const char* name, const std::array<int32_t, N>& widths) const {
        // Names count from 1 while the array counts from 0: widths[0] goes under "name 1".
        for (size_t i = 0; i < N; ++i)
            SetSettingInt(Numbered(name, i), widths[i]);
    }
    // A width read is taken only when it is above 9; otherwise the current width stays.
    template <size_t N>
    std::array<int32_t, N> GetWidths(const char* name, std::array<int32_t, N> widths) const {
        // Each width is judged on its own, so one unusable value does not discard the group: with
        // current widths {137, 30} and stored values 5 and 40 the result is {137, 40}.
        for (size_t i = 0; i < N; ++i)
            widths[i] = WidthOrCurrent(GetSettingInt(Numbered(name, i), widths[i]), widths[i]);
        return widths;
    }
    int32_t GetWidth(const char* name, int32_t current) const {
        return WidthOrCurrent(Get(name, current), current);
    }

private:
    // The limit is exclusive: 10 is accepted, while 9, 0 and negative values give the current
    // width.
    static int32_t WidthOrCurrent(int value, int32_t current) { return value > 9 ? value : current; }
    // No separator is inserted, so the prefix has to end with its own blank: "Browser WndProp "
    // and "PosX" give "Browser WndProp PosX".
    TStr Name(const char* name) const { return TStr("%s%s", mPrefix, name); }
    TStr Numbered(const char* name, size_t index) const {
        // The cast matches %d, which expects an int; size_t can be wider.
        return TStr("%s%s %d", mPrefix, name, static_cast<int>(index + 1));
    }

    const char* mPrefix;
};

// The placement values that the browser and the snapshot window share.
void SavePlacement(const PrefixedSettings& settings, const TWndProperty& record, const TPoint& formSize,
                   int32_t nameColumnWidth, int32_t visible) {
    const TArea rect = record.GetRect();
    settings.Set("ShowMode", record.GetShowMode());
    settings.Set("PosX", record.GetPosition().x);
    settings.Set("PosY", record.GetPosition().y);
    // SizeX and SizeY hold the extent of the rectangle, not its right and bottom edges; its left
    // and top are not saved.
    settings.Set("SizeX", rect.Width());
    settings.Set("SizeY", rect.Height());
    settings.Set("FormSizeX", formSize.x);
    settings.Set("FormSizeY", formSize.y);
    settings.Set("NameColumnWidth", nameColumnWidth);
    // Only 1 counts as visible; another value is saved as 0.
    settings.Set("Visible", visible == 1 ? 1 : 0);
}

// The placement read with the record's current values as defaults, as a default for SetDefault.
TWndProperty::Placement LoadPlacement(const PrefixedSettings& settings, const TWndProperty& record) {
    const TArea rect = record.GetRect();
    TWndProperty::Placement placement;
    placement.showMode = settings.Get("ShowMode", record.GetShowMode());
    placement.x = settings.Get("PosX", record.GetPosition().x);
    placement.y = settings.Get("PosY", record.GetPosition().y);
    // The saved width and height go in as the right and bottom edges, which matches rectangles
    // that start at (0, 0), like the defaults set by ScreenSetPlacements.
    placement.right = settings.Get("SizeX", rect.Width());
    placement.bottom = settings.Get("SizeY", rect.Height());
    placement.extra = -1;
    return placement;
}

TPoint LoadFormSize(const PrefixedSettings& settings, const TPoint& current) {
    const int32_t x = settings.Get("FormSizeX", current.x);
    return TPoint(x, settings.Get("FormSizeY", current.y));
}

constexpr const char* kBrowserPrefix = "Browser WndProp ";
constexpr const char* kBrowserContentPrefix = "Browser ContentProp ";
constexpr const char* kSnapShotPrefix = "SnapShot WndProp ";
constexpr const char* kSnapShotContentPrefix = "SnapShot ContentProp ";

} // namespace

// --- BrowserProperty ------------------------------------------------------------------------------

void BrowserProperty::SetDefault(const Placement& placement) {
    // Load relies on this resetting the form size, columns and visibility before it applies the
    // saved values. For the rectangle (0, 0, 208, 415) the form size is 208 by 415 and the columns
    // are laid out for 167.
    TWndProperty::SetDefault(placement);
    mOwnVersion = kVersion;
    mFormSize = TPoint(placement.right - placement.left, placement.bottom - placement.top);
    SetColumnDefaults(mFormSize.x, true);
    mVisible = 0;
}

void BrowserProperty::SetColumnDefaults(int32_t width, bool narrow) {
    // The widths of each group add up to w. With width 208 and narrow, w is 167, giving name
    // samples {137, 30}, type names {90, 77}, name map {107, 30, 30} and type ports {20, 77, 50,
    // 20}. w has to be above 90 for every column to stay positive.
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
    // Fields the other record's version lacks keep this record's values. Copying a version 2
    // record onto a version 4 one therefore leaves visible and the current switch alone, and the
    // version stays 4.
    if (other.mOwnVersion > 2) mVisible = other.mVisible;
    if (other.mOwnVersion > 3) mCurrentSwitch = other.mCurrentSwitch;
    mOwnVersion = std::max(mOwnVersion, other.mOwnVersion);
}

void BrowserProperty::SetVisible(int32_t visible) {
    mVisible = visible;
    // Write emits visible only above version 2, so without raising the version a value set on an
    // older record would not reach the stream.
    mOwnVersion = std::max(mOwnVersion, 3);
}

void BrowserProperty::SetCurrentSwitch(int32_t page) {
    mCurrentSwitch = page;
    mOwnVersion = std::max(mOwnVersion, 4);
}

TInOut& BrowserProperty::Write(TInOut& out) const {
    // The record's own version is written, not kVersion, because it tells Read which optional
    // fields follow. A record read as version 2 is written as version 2 again unless a setter, an
    // Assign or a default has raised it.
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
    // An older record has no such values in the stream, so reading them anyway would consume the
    // start of the window record. The members then keep what they held before the read.
    if (mOwnVersion > 2) mVisible = ReadInt(in);
    if (mOwnVersion > 3) mCurrentSwitch = ReadInt(in);
    return TWndProperty::Read(in);
}

void BrowserProperty::Save() const {
    const PrefixedSettings settings(kBrowserPrefix);
    SavePlacement(settings, *this, mFormSize, mNameColumnWidth, mVisible);
    settings.Set("Mover", mMover);
    settings.SetWidths("NameSamplesColumnWidth", mNameSamples);
    settings.SetWidths("IDNameColumnWidth", mIdName);
    settings.SetWidths("TypeNameColumnWidth", mTypeName);
    settings.SetWidths("NameMapWidth", mNameMap);
    settings.SetWidths("TypePortColumnWidth", mTypePort);
    // The current switch belongs to the content prefix, so Load has to look it up there and not
    // among the window values.
    PrefixedSettings(kBrowserContentPrefix).Set("CurrentSwitch", mCurrentSwitch);
}

void BrowserProperty::Load() {
    const PrefixedSettings settings(kBrowserPrefix);
    // The argument is evaluated before the call, so the old placement still serves as the
    // fallback. SetDefault then overwrites form size, mover and columns, which is why their
    // settings are read afterwards; missing ones fall back to values derived from the loaded
    // rectangle.
    SetDefault(LoadPlacement(settings, *this));
    mFormSize = LoadFormSize(settings, mFormSize);
    mMover = settings.Get("Mover", mMover);
    mNameColumnWidth = settings.GetWidth("NameColumnWidth", mNameColumnWidth);
    mNameSamples = settings.GetWidths("NameSamplesColumnWidth", mNameSamples);
    mIdName = settings.GetWidths("IDNameColumnWidth", mIdName);
    mTypeName = settings.GetWidths("TypeNameColumnWidth", mTypeName);
    mNameMap = settings.GetWidths("NameMapWidth", mNameMap);
    mTypePort = settings.GetWidths("TypePortColumnWidth", mTypePort);
    // SetDefault has just set visible to 0, so a missing setting leaves the browser hidden
    // whatever its state was before.
    SetVisible(settings.GetFlag("Visible", mVisible == 1) ? 1 : 0);
    // SetDefault does not touch the current switch, so here the fallback is the value held before
    // the load.
    SetCurrentSwitch(PrefixedSettings(kBrowserContentPrefix).Get("CurrentSwitch", mCurrentSwitch));
    SetStored(true);
}

// --- SnapViewProperty -----------------------------------------------------------------------------

void SnapViewProperty::SetDefault(const Placement& placement) {
    TWndProperty::SetDefault(placement);
    mOwnVersion = kVersion;
    // The form size is fixed and does not follow the placement's rectangle, unlike the browser's.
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
    // The version is taken over as it is, even when lower, because the fields are copied
    // regardless of version.
    mOwnVersion = other.mOwnVersion;
    mFormSize = other.mFormSize;
    mNameColumnWidth = other.mNameColumnWidth;
    mVisible = other.mVisible;
    mInstrumentId = other.mInstrumentId;
    mSnapLink = other.mSnapLink;
}

TInOut& SnapViewProperty::Write(TInOut& out) const {
    // The class's version is written, not the one read, so the instrument id and snap link can
    // follow unconditionally: a record read as version 2 goes out as version 3.
    out << GetVersion() << mFormSize << mNameColumnWidth << mInstrumentId << mSnapLink;
    return TWndProperty::Write(out);
}

TInOut& SnapViewProperty::Read(TInOut& in) {
    mOwnVersion = ReadInt(in);
    mFormSize = ReadPoint(in);
    mNameColumnWidth = ReadInt(in);
    // For older records both members keep their previous values. Visibility is not in the stream,
    // so a read leaves it unchanged.
    if (mOwnVersion > 2) {
        mInstrumentId = ReadInt(in);
        mSnapLink = ReadInt(in);
    }
    return TWndProperty::Read(in);
}

void SnapViewProperty::Save() const {
    SavePlacement(PrefixedSettings(kSnapShotPrefix), *this, mFormSize, mNameColumnWidth, mVisible);
    PrefixedSettings(kSnapShotContentPrefix).Set("SnapLink", mSnapLink == 1 ? 1 : 0);
}

void SnapViewProperty::Load() {
    const PrefixedSettings settings(kSnapShotPrefix);
    // This also resets the instrument id to -1, and no setting restores it. The snap link becomes
    // 1, which is then the fallback for a missing "SnapLink".
    SetDefault(LoadPlacement(settings, *this));
    mFormSize = LoadFormSize(settings, mFormSize);
    mNameColumnWidth = settings.GetWidth("NameColumnWidth", mNameColumnWidth);
    // SetDefault leaves visibility alone, so a missing setting keeps the current state.
    mVisible = settings.GetFlag("Visible", mVisible == 1) ? 1 : 0;
    mSnapLink = PrefixedSettings(kSnapShotContentPrefix).GetFlag("SnapLink", mSnapLink == 1) ? 1 : 0;
    SetStored(true);
}

// --- The module tool windows ----------------------------------------------------------------------

template <int32_t Version, bool ModuleIdSinceVersion2>
TInOut& ModuleToolProperty<Version, ModuleIdSinceVersion2>::Write(TInOut& out) const {
    // The tool record goes first, in contrast to the browser and snapshot records, because Read
    // needs its version to know whether a module id follows.
    TToolWndProperty::Write(out);
    return out << mModuleId;
}

template <int32_t Version, bool ModuleIdSinceVersion2>
TInOut& ModuleToolProperty<Version, ModuleIdSinceVersion2>::Read(TInOut& in) {
    TToolWndProperty::Read(in);
    mReadVersion = GetReadVersion();
    // The properties window's version 1 records end without a module id; reading one would take
    // the next value in the stream. The sample-map window passes false and reads the id at every
    // version.
    if (ModuleIdSinceVersion2 && mReadVersion <= 1)
        mModuleId = -1;
    else
        mModuleId = ReadInt(in);
    return in;
}

template <int32_t Version, bool ModuleIdSinceVersion2>
void ModuleToolProperty<Version, ModuleIdSinceVersion2>::Save() const {
    const PrefixedSettings settings(mSettingsPrefix);
    settings.Set("PosX", GetPosition().x);
    settings.Set("PosY", GetPosition().y);
    // The window opens hidden at the next start whatever its state was.
    settings.Set("Visible", 0);
}

template <int32_t Version, bool ModuleIdSinceVersion2>
void ModuleToolProperty<Version, ModuleIdSinceVersion2>::Load() {
    const PrefixedSettings settings(mSettingsPrefix);
    const int32_t x = settings.Get("PosX", GetPosition().x);
    const int32_t y = settings.Get("PosY", GetPosition().y);
    // The position is read before this call because SetDefault overwrites it. The call also clears
    // the module id, which is not kept in the settings, and makes the window visible, so a missing
    // "Visible" shows it while the 0 written by Save hides it.
    SetDefault(x, y);
    SetVisible(settings.GetFlag("Visible", GetVisible() == 1) ? 1 : 0);
    SetStored(true);
}

// The template's stream and settings methods are defined in this source file, so other sources can
// link only against the combinations instantiated here; a new one needs its own line.
template class ModuleToolProperty<2, true>;
template class ModuleToolProperty<1, false>;

// --- ScreenSetPlacements --------------------------------------------------------------------------

void ScreenSetPlacements::ToolSet::SetStored(bool stored) {
    // The members are listed by hand, so a window added to ToolSet has to be added here too.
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
        // The default helpers take only a slot and write into currentGroup, so the loop steps the
        // member itself; it is put back to 0 afterwards.
        currentGroup = group;
        for (int32_t slot = 0; slot < kSlots; ++slot) {
            SetDefaultToolWindowPlacements(slot);
            // Has to come after the tool defaults, which make these five windows visible. Slot 0
            // of each group thus starts with them hidden, while slots 1 to 8 show them.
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
    // The fresh browser record has own version 0 and the source has 4, so Assign copies visible
    // and the current switch as well and raises the version to 4.
    current.browser.Assign(first.browser, false);
    current.snapView.Assign(first.snapView, false);
    current.playerBox = first.playerBox;
    current.recorderBox = first.recorderBox;
    current.ctrlBox = first.ctrlBox;
    current.properties.Assign(first.properties, false);
    current.sampleMap.Assign(first.sampleMap, false);
}

void ScreenSetPlacements::SetDefaultMainWindowPlacement(int32_t slot) {
    // The slot has to be from 0 to 8, as std::array does not check the index and a negative slot
    // turns into a huge one. Main placements exist once per slot, independent of the layout group.
    main[static_cast<size_t>(slot)].SetDefault({0, 50, 50, 0, 0, kMainWidth, kMainHeight, -1});
}

void ScreenSetPlacements::SetDefaultToolWindowPlacements(int32_t slot) {
    ToolSet& set = Tools(currentGroup, slot);
    // The positions are staggered so that the windows do not open exactly on top of each other:
    // from the player box on, each lies 40 further right and down, (80, 152), (120, 192), (160,
    // 232), (200, 272).
    set.ctrlBox.SetDefault({1, 50, 100, 1, 1, -2, -2});
    set.playerBox.SetDefault({1, 80, 152, 1, 0, -2, -2});
    set.recorderBox.SetDefault({1, 120, 192, 1, 0, -2, -2});
    // Replaces the position given by the window's constructor, here (600, 200), and clears the
    // module id.
    set.properties.SetDefault(160, 232);
    set.sampleMap.SetDefault(200, 272);
}

void ScreenSetPlacements::SetDefaultBrowserPlacement(int32_t slot) {
    Tools(currentGroup, slot).browser.SetDefault({0, 40, 40, 0, 0, 208, 415, -1});
}

void ScreenSetPlacements::SetDefaultSnapshotWindowPlacement(int32_t slot) {
    // The same rectangle as the browser's, but the form size still becomes 204 by 396.
    Tools(currentGroup, slot).snapView.SetDefault({0, 0, 0, 0, 0, 208, 415, -1});
}
