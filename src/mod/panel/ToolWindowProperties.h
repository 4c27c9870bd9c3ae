// The stored placements of the tool windows that keep more than a position: the browser, the
// snapshot window, the properties window and the sample-map window. Each adds the window's own
// state to a window record (TWndProperty or TToolWndProperty) and writes it with the record into
// ensemble files. The ensemble keeps one of each per screen-set slot and layout group
// (ScreenSetPlacements).
#pragma once

#include "WndProperty.h"

#include <array>
#include <cstdint>

class TInOut;

class BrowserProperty : public TWndProperty {
public:
    static constexpr int32_t kVersion = 4;

    // A window record with the current switch -1.
    BrowserProperty() = default;
    BrowserProperty(const BrowserProperty&) = default;
    BrowserProperty& operator=(const BrowserProperty&) = default;
    int32_t GetVersion() const override { return kVersion; }

    // The window default, own version 4, the form size of the placement's rectangle with the
    // narrow column defaults for its width, visible 0; the current switch stays.
    void SetDefault(const Placement& placement);
    // With narrow the width is reduced by 41 first; then mover -1 and every column width from it.
    void SetColumnDefaults(int32_t width, bool narrow);
    // Copying a record onto itself does nothing. With onlyStoredFlag only the stored flag is copied;
    // otherwise the window part and the fields of every version, then visible and the current
    // switch when the other record's version has them; the own version becomes the larger one.
    void Assign(const BrowserProperty& other, bool onlyStoredFlag);

    void SetFormSize(const TPoint& size) { mFormSize = size; }
    void SetMover(int32_t mover) { mMover = mover; }
    void SetNameColumnWidth(int32_t width) { mNameColumnWidth = width; }
    void SetNameSamplesWidths(const std::array<int32_t, 2>& widths) { mNameSamples = widths; }
    void SetIdNameWidths(const std::array<int32_t, 2>& widths) { mIdName = widths; }
    void SetTypeNameWidths(const std::array<int32_t, 2>& widths) { mTypeName = widths; }
    void SetNameMapWidths(const std::array<int32_t, 3>& widths) { mNameMap = widths; }
    void SetTypePortWidths(const std::array<int32_t, 4>& widths) { mTypePort = widths; }
    // Stores the value and raises the own version to 3 (4 for the current switch) when below.
    void SetVisible(int32_t visible);
    void SetCurrentSwitch(int32_t page);

    int32_t GetOwnVersion() const { return mOwnVersion; }
    TPoint GetFormSize() const { return mFormSize; }
    int32_t GetMover() const { return mMover; }
    int32_t GetNameColumnWidth() const { return mNameColumnWidth; }
    const std::array<int32_t, 2>& GetNameSamplesWidths() const { return mNameSamples; }
    const std::array<int32_t, 2>& GetIdNameWidths() const { return mIdName; }
    const std::array<int32_t, 2>& GetTypeNameWidths() const { return mTypeName; }
    const std::array<int32_t, 3>& GetNameMapWidths() const { return mNameMap; }
    const std::array<int32_t, 4>& GetTypePortWidths() const { return mTypePort; }
    int32_t GetVisible() const { return mVisible; }
    int32_t GetCurrentSwitch() const { return mCurrentSwitch; }

    // The own version, the form size, the mover and the column widths, visible from own version
    // 3, the current switch from 4, then the window record.
    TInOut& Write(TInOut& out) const;
    // The same order by the version read (own version 1 or less stores the type-port widths in the
    // order 2, 3, 4, 1), then the window record.
    TInOut& Read(TInOut& in);

    // The settings-store form: the placement, form size, mover, column widths and visibility under
    // "Browser WndProp ", the current switch under "Browser ContentProp ".
    void Save() const;
    // Reads the placement (defaults: the current values), sets the default for it, then the form
    // size, the mover, the column widths (taken only above 9), the visibility and the current
    // switch; sets the stored flag.
    void Load();

private:
    int32_t mOwnVersion = 0;
    TPoint mFormSize;
    int32_t mMover = -1;
    int32_t mNameColumnWidth = 0;
    std::array<int32_t, 2> mNameSamples{};
    std::array<int32_t, 2> mIdName{};
    std::array<int32_t, 2> mTypeName{};
    std::array<int32_t, 3> mNameMap{};
    std::array<int32_t, 4> mTypePort{};
    int32_t mVisible = 0;
    int32_t mCurrentSwitch = -1;
};

class SnapViewProperty : public TWndProperty {
public:
    static constexpr int32_t kVersion = 3;

    SnapViewProperty() = default;
    SnapViewProperty(const SnapViewProperty&) = default;
    SnapViewProperty& operator=(const SnapViewProperty&) = default;
    int32_t GetVersion() const override { return kVersion; }

    // The window default, own version 3, form size (204, 396), name column width 204, instrument
    // id -1, snap link 1; the visibility stays.
    void SetDefault(const Placement& placement);
    // As BrowserProperty::Assign; the own version, the visibility, the instrument id and the snap
    // link are always copied.
    void Assign(const SnapViewProperty& other, bool onlyStoredFlag);

    void SetFormSize(const TPoint& size) { mFormSize = size; }
    void SetNameColumnWidth(int32_t width) { mNameColumnWidth = width; }
    void SetVisible(int32_t visible) { mVisible = visible; }
    void SetInstrumentId(int32_t id) { mInstrumentId = id; }
    void SetSnapLink(int32_t link) { mSnapLink = link; }
    int32_t GetOwnVersion() const { return mOwnVersion; }
    TPoint GetFormSize() const { return mFormSize; }
    int32_t GetNameColumnWidth() const { return mNameColumnWidth; }
    int32_t GetVisible() const { return mVisible; }
    int32_t GetInstrumentId() const { return mInstrumentId; }
    int32_t GetSnapLink() const { return mSnapLink; }

    // Version 3, the form size, the name column width, the instrument id, the snap link, then the
    // window record (the visibility is not written).
    TInOut& Write(TInOut& out) const;
    // Instrument id and snap link only from own version 3.
    TInOut& Read(TInOut& in);

    // The settings-store form: the placement, form size, name column width and visibility under
    // "SnapShot WndProp ", the snap link under "SnapShot ContentProp ".
    void Save() const;
    // As BrowserProperty::Load, with the name column width, the visibility and the snap link.
    void Load();

private:
    int32_t mOwnVersion = 0;
    TPoint mFormSize;
    int32_t mNameColumnWidth = 0;
    // Set by the window and by the copies before it is used.
    int32_t mVisible = 0;
    int32_t mInstrumentId = -1;
    int32_t mSnapLink = 1;
};

// A tool window that shows one module: its placement and the id of the module shown (-1 none).
template <int32_t Version, bool ModuleIdSinceVersion2> class ModuleToolProperty : public TToolWndProperty {
public:
    static constexpr int32_t kVersion = Version;

    // settingsPrefix: the window's prefix of its setting names (kept for the object's lifetime).
    ModuleToolProperty(int32_t x, int32_t y, const char* settingsPrefix) : mSettingsPrefix(settingsPrefix) {
        SetDefault(x, y);
    }
    ModuleToolProperty(const ModuleToolProperty&) = default;
    ModuleToolProperty& operator=(const ModuleToolProperty&) = default;
    int32_t GetVersion() const override { return kVersion; }

    // The tool default: visible at (x, y), spare values 0, spare point (-2, -2); the read version
    // becomes the class's version and the module id -1.
    void SetDefault(int32_t x, int32_t y) {
        TToolWndProperty::SetDefault({1, x, y, 0, 0, -2, -2});
        mReadVersion = kVersion;
        mModuleId = -1;
    }
    // Copying a record onto itself does nothing; with onlyStoredFlag only the stored flag is copied,
    // else the placement, the read version and the module id.
    void Assign(const ModuleToolProperty& other, bool onlyStoredFlag) {
        if (this == &other) return;
        if (onlyStoredFlag) {
            SetStored(other.IsStored());
            return;
        }
        TToolWndProperty::operator=(other);
        mReadVersion = other.mReadVersion;
        mModuleId = other.mModuleId;
    }

    void SetModuleId(int32_t id) { mModuleId = id; }
    int32_t GetModuleId() const { return mModuleId; }
    // The version of the record read last, or the class's version after a default.
    int32_t GetOwnVersion() const { return mReadVersion; }

    // The tool record (beginning with the class's version), then the module id.
    TInOut& Write(TInOut& out) const;
    // The tool record; then the module id (for the properties window only when the version read
    // is above 1, else it becomes -1).
    TInOut& Read(TInOut& in);

    // The settings-store form: "PosX", "PosY" and "Visible" (always 0) under the window's prefix.
    void Save() const;
    // Reads the position (defaults: the current one), sets the default there (visible), then the
    // visibility; sets the stored flag.
    void Load();

private:
    const char* mSettingsPrefix;
    int32_t mReadVersion = kVersion;
    int32_t mModuleId = -1;
};

// The properties window: version 2, default position (600, 200).
class PropertiesManagerProperty : public ModuleToolProperty<2, true> {
public:
    PropertiesManagerProperty() : ModuleToolProperty(600, 200, "ProManager  WndProp ") {}
};

// The sample-map window: version 1, default position (400, 150).
class SampleMapManagerProperty : public ModuleToolProperty<1, false> {
public:
    SampleMapManagerProperty() : ModuleToolProperty(400, 150, "SampleMap  WndProp ") {}
};

// The stored window placements of an ensemble: the main window per screen-set slot, and per layout
// group and slot the seven tool windows; with the current group and its seven current placements.
struct ScreenSetPlacements {
    static constexpr int32_t kSlots = 9;
    static constexpr int32_t kGroups = 4;

    struct ToolSet {
        BrowserProperty browser;
        SnapViewProperty snapView;
        TToolWndProperty playerBox{TStr("PlayerBox")};
        TToolWndProperty recorderBox{TStr("RecorderBox")};
        TToolWndProperty ctrlBox{TStr("CtrlBox")};
        PropertiesManagerProperty properties;
        SampleMapManagerProperty sampleMap;

        // The stored flag of all seven placements.
        void SetStored(bool stored);
    };

    // Every placement with its default, slot 0's boxes and module windows hidden; the current
    // placements copied from group 0, slot 0.
    ScreenSetPlacements();
    ScreenSetPlacements(const ScreenSetPlacements&) = default;

    // The defaults of one slot in the current layout group.
    void SetDefaultMainWindowPlacement(int32_t slot);
    void SetDefaultToolWindowPlacements(int32_t slot);
    void SetDefaultBrowserPlacement(int32_t slot);
    void SetDefaultSnapshotWindowPlacement(int32_t slot);

    ToolSet& Tools(int32_t group, int32_t slot) {
        return tools[static_cast<size_t>(group)][static_cast<size_t>(slot)];
    }
    const ToolSet& Tools(int32_t group, int32_t slot) const {
        return tools[static_cast<size_t>(group)][static_cast<size_t>(slot)];
    }

    std::array<TWndProperty, kSlots> main;
    std::array<std::array<ToolSet, kSlots>, kGroups> tools;
    int32_t currentGroup = 0;
    ToolSet current;
};
