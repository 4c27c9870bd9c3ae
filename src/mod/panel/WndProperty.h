// Window property records: the remembered placement of a resizable window (TWndProperty) and the
// placement of an instrument's panel window and boxes in one screen-set slot (PanelProperty).
// Both are plain value objects that their owners copy between the windows and the document and
// write into the module and ensemble records.
#pragma once

#include "TArea.h"
#include "TStr.h"

#include <cstdint>
#include <utility>

class TInOut;

class TWndProperty {
public:
    // The record's stream version.
    static constexpr int32_t kVersion = 1;

    // The default placement handed to SetDefault.
    struct Placement {
        int32_t showMode = 0;
        int32_t x = 0;
        int32_t y = 0;
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
        int32_t extra = 0;
    };

    TWndProperty() = default;
    TWndProperty(const TWndProperty&) = default;
    virtual ~TWndProperty() = default;
    // The version written before the record: a derived record writes its own class's version.
    virtual int32_t GetVersion() const { return kVersion; }

    // Copies the placement and the stored flag; the changed mark and the read version stay.
    TWndProperty& operator=(const TWndProperty& other);

    void SetDefault(const Placement& placement);
    void SetShowMode(int32_t mode);
    void SetRect(const TArea& rect);
    void SetPosition(const TPoint& position);
    void SetExtraValue(int32_t value);
    void SetSparePoint1(const TPoint& point);
    void SetSparePoint2(const TPoint& point);
    void SetSpareValue(int32_t value);
    void SetStored(bool stored) { mStored = stored ? 1 : 0; }
    bool IsStored() const { return mStored != 0; }
    int32_t GetShowMode() const { return mShowMode; }
    TPoint GetPosition() const { return mPosition; }
    TArea GetRect() const { return mRect; }
    int32_t GetExtraValue() const { return mExtraValue; }
    bool IsChanged() const { return mChanged != 0; }
    int32_t GetReadVersion() const { return mReadVersion; }

    // Version, stored flag and, with the flag, the 13 placement values.
    TInOut& Write(TInOut& out) const;
    // Takes the version (without testing it) and the flag; the placement only when the flag is set.
    TInOut& Read(TInOut& in);
    // The older layout: the 13 placement values without version and flag; sets the stored flag.
    TInOut& ReadBody(TInOut& in);

private:
    void WriteBody(TInOut& out) const;

    int32_t mChanged = 0;
    int32_t mReadVersion = 0;
    uint8_t mStored = 0;
    int32_t mShowMode = 0;
    TArea mRect;
    TPoint mPosition;
    TPoint mSparePoint1;
    TPoint mSparePoint2;
    int32_t mSpareValue = 0;
    int32_t mExtraValue = -1;
};

inline TInOut& operator<<(TInOut& out, const TWndProperty& property) {
    return property.Write(out);
}
inline TInOut& operator>>(TInOut& in, TWndProperty& property) {
    return property.Read(in);
}

// The placement of a tool window that is not resized (the player, recorder and control bars):
// visibility and position, under the window's name, which prefixes its setting names.
class TToolWndProperty {
public:
    static constexpr int32_t kVersion = 1;

    // The default placement handed to SetDefault.
    struct Placement {
        int32_t visible = 0;
        int32_t x = 0;
        int32_t y = 0;
        int32_t spareValue1 = 0;
        int32_t spareValue2 = 0;
        int32_t sparePointX = 0;
        int32_t sparePointY = 0;
    };

    TToolWndProperty() { Reset(); }
    explicit TToolWndProperty(TStr name) : mName(std::move(name)) { Reset(); }
    TToolWndProperty(const TToolWndProperty&) = default;
    virtual ~TToolWndProperty() = default;
    virtual int32_t GetVersion() const { return kVersion; }

    // Copies the stored flag, the visibility and the position; name, version, marks and spare
    // fields stay.
    TToolWndProperty& operator=(const TToolWndProperty& other);

    // Marks, visibility, spare values and stored flag 0; position and spare point (0, 0).
    void Reset();
    // Sets the values through their setters, then clears the marks and the stored flag.
    void SetDefault(const Placement& placement);
    void SetVisible(int32_t visible);
    void SetPosition(const TPoint& position);
    void SetSpareValue1(int32_t value);
    void SetSpareValue2(int32_t value);
    void SetSparePoint(const TPoint& point);
    void SetStored(bool stored) { mStored = stored ? 1 : 0; }
    bool IsStored() const { return mStored != 0; }
    int32_t GetVisible() const { return mVisible; }
    TPoint GetPosition() const { return mPosition; }
    bool IsChanged() const { return mChanged != 0; }
    bool IsRead() const { return mReadMark != 0; }
    int32_t GetReadVersion() const { return mReadVersion; }
    const TStr& GetName() const { return mName; }

    // Version, stored flag and, with the flag, visibility and position.
    TInOut& Write(TInOut& out) const;
    // Takes the version and the flag, the placement only when the flag is set; sets the read mark.
    TInOut& Read(TInOut& in);
    // The older layout: visibility, position, spare values and spare point without version and
    // flag; clears the stored flag and sets the read mark.
    TInOut& ReadBody(TInOut& in);

    // The settings-store form: name + " WndProp Visible", " WndProp PosX", " WndProp PosY".
    void Save() const;
    // Reads the three values (the user's, else the machine-wide, else the current value); sets
    // the stored flag.
    void Load();

private:
    int32_t mReadVersion = 0;
    int32_t mChanged = 0;
    int32_t mReadMark = 0;
    int32_t mVisible = 0;
    TPoint mPosition;
    int32_t mSpareValue1 = 0;
    int32_t mSpareValue2 = 0;
    TPoint mSparePoint;
    TStr mName;
    uint8_t mStored = 0;
};

inline TInOut& operator<<(TInOut& out, const TToolWndProperty& property) {
    return property.Write(out);
}
inline TInOut& operator>>(TInOut& in, TToolWndProperty& property) {
    return property.Read(in);
}

// The placement of an instrument's panel window and of its boxes in one screen-set slot.
class PanelProperty : public TWndProperty {
public:
    static constexpr int32_t kVersion = 3;

    PanelProperty() = default;
    PanelProperty(const PanelProperty&) = default;
    int32_t GetVersion() const override { return kVersion; }

    // Copies the window placement and the own-window code always, the other fields only when the
    // source's stored mark is set.
    PanelProperty& operator=(const PanelProperty& other);

    // Version 3, the panel codes, the box position, the layout place, the automatic layout flag,
    // the stored mark, then the window record (whose version word is this class's version).
    TInOut& WritePanel(TInOut& out) const;
    // By version: 1 or less a stored mark and, when it is set, the window record; 2 without the
    // automatic layout flag; 3 complete.
    TInOut& ReadPanel(TInOut& in);

    // Panel code (1 panel A, 2 panel B, 1000 added while the box is minimized) of the box in the
    // instrument's own window and of the box on the ensemble panel.
    int32_t mOwnPanelCode = 0;
    int32_t mEnsemblePanelCode = 0;
    TPoint mBoxPosition;
    int32_t mColumn = 0;
    int32_t mRow = 0;
    int32_t mAutoLayout = 0;
    // Not 0 when the fields above hold values.
    int32_t mStoredMark = 0;
};
