// The display settings of a panel control that belong to the control as a whole rather than to one
// of its two panel placements: one record per module, kept in the module's slot, shared by the
// panel-A and panel-B data through their holder (counted) and stored once, after the panel-A data.
//
// Colours are 0xAARRGGBB words, each in a cell of its own that the record owns; streams hold them
// with red and blue exchanged. Readers take the layout of the module's file version and throw
// message 20003 for data that ends early or cannot be right.
#pragma once

#include "GridParams.h"
#include "ParamUnits.h"
#include "TArea.h"
#include "TStr.h"
#include "ZoomParams.h"

#include <cstdint>
#include <memory>

class IBmp;
class TInOut;
class TSModul;
struct TWaveDisplayCache;

// What a record of an older file says about the panel data: the control size and the panel-A and
// panel-B positions (files up to version 312), and the frame that a picture record of a newer file
// still carries as a frame style. The holder applies it to its panel data after reading.
struct TOldPanelLayout {
    bool hasPlacement = false;
    TPoint size;
    TPoint positionA;
    TPoint positionB;
    bool setFrameFlag = false;
};

class TCtrlViewParams {
public:
    // Refresh codes passed to the module's panel views.
    static constexpr int32_t kRefreshAxisLabels = 1;
    static constexpr int32_t kRefreshLabel = 2;
    static constexpr int32_t kRefreshRedraw = 4;
    static constexpr int32_t kRefreshColours = 16;
    static constexpr int32_t kRefreshMouseMode = 0x7fffffff;
    static constexpr int32_t kRefreshLayout = static_cast<int32_t>(0x80000000u);

    // Stores itself in the module's view-parameter slot.
    explicit TCtrlViewParams(TSModul* module);
    TCtrlViewParams(const TCtrlViewParams&) = delete;
    TCtrlViewParams& operator=(const TCtrlViewParams&) = delete;
    // Clears the module's slot (when it still names this record) and leaves both pictures.
    virtual ~TCtrlViewParams();

    // The colours, frame style, option and display words, and both pictures, looked up again by
    // their path for this record's module.
    virtual void CopyFrom(const TCtrlViewParams& other);
    virtual void Write(TInOut& out) const;
    virtual void Read(TInOut& in);
    virtual void SetLabel(const TStr& text);
    virtual TStr GetLabel() const { return mLabel; }
    // The foreground colour, opaque.
    virtual uint32_t GetMarkColour() const;
    virtual void SetBackgroundColour(const uint32_t* cell);
    // 0 foreground, 1 second, 2 background; null for other kinds.
    virtual uint32_t* GetColourCell(int32_t kind);
    // The module's instrument's cell: 0 graph line, 1 graph fill, 2 graph background.
    virtual uint32_t* GetInstrumentColourCell(int32_t kind);
    virtual void SetColour(int32_t kind, const uint32_t* cell);
    virtual int32_t GetRulerLabelWidth() const { return 32; }
    // The first picture; answers whether it changed.
    virtual bool SetPicture(IBmp* picture);
    virtual void SetDisplayWord(int32_t value);

    void NotifyViews(int32_t code);
    // A raised rectangle in the picture: filled, its top row and left column light, its bottom row
    // (from a height of 2) and right column (from a width of 2) dark, all clipped to the picture.
    static void DrawFrame(IBmp* picture, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t fill,
                          uint32_t light, uint32_t dark);
    // Holders: each counts itself; the record is deleted when the last one releases it.
    void AddHolder() { ++mHolderCount; }
    void Release();
    int32_t GetHolderCount() const { return mHolderCount; }

    TSModul* GetModule() const { return mpModule; }
    uint32_t GetForegroundColour() const { return *mpForeground; }
    uint32_t GetSecondColour() const { return *mpSecond; }
    uint32_t GetBackgroundColour() const { return *mpBackground; }
    int32_t GetFrameStyle() const { return mFrameStyle; }
    void SetFrameStyle(int32_t style) { mFrameStyle = style; }
    int32_t GetDisplayWord() const { return mDisplayWord; }
    IBmp* GetPicture() const { return mpPicture1; }
    IBmp* GetSecondPicture() const { return mpPicture2; }
    // Replaces the second picture, leaving the old one.
    void SetSecondPicture(IBmp* picture);
    const TOldPanelLayout& GetOldPanelLayout() const { return mOldLayout; }

protected:
    int32_t FileVersion() const;
    // Reads a picture reference into one of the picture fields, leaving the picture it held.
    void ReadPicture(TInOut& in, IBmp*& field);

    std::unique_ptr<uint32_t> mpForeground;
    std::unique_ptr<uint32_t> mpSecond;
    std::unique_ptr<uint32_t> mpBackground;
    int32_t mFrameStyle = 3;
    int32_t mOption1 = 1;
    int32_t mOption2 = 0;
    int32_t mDisplayWord = 0;
    IBmp* mpPicture1 = nullptr;
    IBmp* mpPicture2 = nullptr;
    TSModul* mpModule;
    TStr mLabel;
    int32_t mHolderCount = 0;
    TOldPanelLayout mOldLayout;
};

class TXYViewParams : public TCtrlViewParams {
public:
    static constexpr int32_t kObjectTypes = 12;

    // Also stores itself in the module's XY slot, takes the ranges of the module's value sources and
    // the colours of its instrument.
    explicit TXYViewParams(TSModul* module);
    ~TXYViewParams() override;

    uint32_t GetMarkColour() const override;
    void SetBackgroundColour(const uint32_t* cell) override;
    void SetColour(int32_t kind, const uint32_t* cell) override;
    void Write(TInOut& out) const override;
    void Read(TInOut& in) override;
    // CopyFrom, then the ten words from the object type through the Y range, and the incremental
    // flag; the derived mark colours follow.
    virtual void CopyAll(const TXYViewParams& other);
    // The background's alpha from the fade; the opaque mark colour and its light and dark forms.
    virtual void UpdateColours();

    // Types 12 and above become 0.
    void SetObjectType(int32_t type);
    // Types 1 to 5 set both arm lengths to 1, 3, 10, 20 or 1000; other types keep them.
    void SetCursorType(int32_t type);
    // Limited to 0 to 100.
    void SetFadeTime(int32_t percent);
    void SetXLabel(const TStr& text);
    void SetYLabel(const TStr& text);
    void SetTitle(const TStr& text);
    void SetIncremental(int32_t on) { mIncremental = on; }
    // The half lengths of the cross-hair's arms, as they were before a cursor type changed them.
    void SetCursorArms(int32_t x, int32_t y) {
        mCursorArmX = x;
        mCursorArmY = y;
    }
    bool IsAnyInputConnected() const;

    int32_t GetObjectType() const { return mObjectType; }
    int32_t GetCursorType() const { return mCursorType; }
    int32_t GetCursorArmX() const { return mCursorArmX; }
    int32_t GetCursorArmY() const { return mCursorArmY; }
    int32_t GetFade() const { return mFade; }
    int32_t GetIncremental() const { return mIncremental; }
    float GetXMin() const { return mXMin; }
    float GetXMax() const { return mXMax; }
    float GetYMin() const { return mYMin; }
    float GetYMax() const { return mYMax; }
    const TStr& GetXLabel() const { return mXLabel; }
    const TStr& GetYLabel() const { return mYLabel; }
    const TStr& GetTitle() const { return mTitle; }
    uint32_t GetOpaqueMarkColour() const { return mMarkColour; }
    uint32_t GetLightMarkColour() const { return mLightMarkColour; }
    uint32_t GetDarkMarkColour() const { return mDarkMarkColour; }

private:
    int32_t mObjectType = 2;
    int32_t mCursorType = 3;
    int32_t mCursorArmX = 10;
    int32_t mCursorArmY = 10;
    int32_t mSpare1 = 0;
    int32_t mSpare2 = 0;
    float mXMin = 0.0f;
    float mXMax = 1.0f;
    float mYMin = 0.0f;
    float mYMax = 1.0f;
    TStr mXLabel = "X";
    TStr mYLabel = "Y";
    TStr mTitle;
    int32_t mFade = 0;
    int32_t mIncremental = 0;
    uint32_t mMarkColour = 0;
    uint32_t mLightMarkColour = 0;
    uint32_t mDarkMarkColour = 0;
};

class TBitmapCtrlViewParams : public TCtrlViewParams {
public:
    // Frame style 0; stores itself in the module's picture slot.
    explicit TBitmapCtrlViewParams(TSModul* module);
    ~TBitmapCtrlViewParams() override;

    void Write(TInOut& out) const override;
    void Read(TInOut& in) override;
    // CopyFrom, then the picture index.
    virtual void CopyAll(const TBitmapCtrlViewParams& other);
    void SetPictureIndex(int32_t index);
    void SetIncremental(bool on);
    int32_t GetPictureIndex() const { return mPictureIndex; }
    bool IsIncremental() const { return mIncremental; }

private:
    int32_t mPictureIndex = 0;
    bool mIncremental = false;
};

class TWaveformViewParams : public TCtrlViewParams {
public:
    // Stores itself in the module's waveform slot.
    explicit TWaveformViewParams(TSModul* module);
    ~TWaveformViewParams() override;

    void Write(TInOut& out) const override;
    void Read(TInOut& in) override;
    // CopyFrom, then the stored settings, the selection and mouse mode, the axis units, both grids
    // and both zooms whole, the scroll-bar, ruler, option and grip words, and the part sizes.
    virtual void CopyAll(const TWaveformViewParams& other);
    // Modes 7 and above become 1.
    virtual void SetMouseMode(int32_t mode);
    virtual TGridParams& GetValueGrid() { return mValueGrid; }
    // 0xffa0a0a0 while the zoom fits its extent, else 0xffc0c0c0.
    virtual uint32_t GetXScrollColour() const;
    virtual uint32_t GetYScrollColour() const;
    virtual void ZoomToSelection();
    // A start below 0 becomes 0 and shortens the length by as much; a negative length becomes 0.
    virtual void SetSelectionX(int32_t start, int32_t length);
    virtual void SetSelectionY(int32_t start, int32_t length);
    virtual bool IsSelectionShown() const;
    // 2 <-> 6.
    virtual void ToggleMouseMode();
    virtual TStr FormatX(float value) const;
    virtual void ShowAllX() { mXZoom.ShowAll(); }
    virtual void ShowAllY() { mValueZoom.ShowAll(); }
    // Every view of the module redraws and rebuilds its picture; the grids are marked changed.
    virtual void InvalidateViews();
    // Every view redraws its picture and rulers (the grids stay).
    virtual void InvalidateRulers();
    // The wave area of the views changed: the column pictures, bands, grid tables and column
    // records take its size, both zooms their pixel size. An empty area leaves them all empty.
    virtual void SetDisplaySize(const TArea& area);

    // The drawing caches shared by the module's views (WaveDisplayCache.h).
    TWaveDisplayCache& GetDisplayCache() { return *mpCache; }
    // A view counts itself as a user of the shared picture while it exists; the last one to leave
    // empties it.
    void AddPictureUser();
    void ReleaseSharedPicture();
    // The horizontal scroll bar's picture width by its part height, the vertical one's part width
    // by height, both filled with the background colour.
    void ResizeScrollPictures(int32_t width, int32_t height);
    // The visible-range changed flags: 0 X start, 1 X span, 2 row start, 3 row span. Other
    // indexes are ignored (0).
    void SetRangeChanged(int32_t i, int32_t value);
    int32_t GetRangeChanged(int32_t i) const;
    int32_t GetSnapToGrid() const { return mSnapToGrid; }
    int32_t GetGrips() const { return mGrips; }
    // 0 the band above the wave area, 1 the band beside it, 2 the horizontal scroll bar, 3 the
    // vertical one.
    int32_t GetPartSize(int32_t i) const { return i >= 0 && i < 4 ? mPartSizes[i] : 0; }

    void MarkGridsDirty();
    // The selection-enabled word, except in mouse modes 0, 1 and 6 (then 0).
    int32_t GetModeSelection() const;
    // Styles above 5 become 0; crossing between the one- and two-dimensional styles keeps the old
    // style as the previous one.
    void SetDisplayStyle(int32_t style);
    int32_t IsModeButtonShown() const { return mModeButtonOption != 0 ? mModeButton : 0; }
    // Each stores its flag when it changed and has the module's views lay themselves out again.
    void SetHScrollVisible(int32_t visible);
    void SetVScrollVisible(int32_t visible);
    void SetRulerVisible(int32_t visible);
    // Each stores its flag and has the module's views redraw (colours and markers).
    void SetShowReadPosition(int32_t show);
    void SetShowWritePosition(int32_t show);
    int32_t GetShowReadPosition() const { return mShowRead; }
    int32_t GetShowWritePosition() const { return mShowWrite; }
    // The style kept from the other side of the one- and two-dimensional boundary (an undo puts
    // it back).
    void SetPreviousDisplayStyle(int32_t style) { mPreviousDisplayStyle = style; }

    int32_t GetMouseMode() const { return mMouseMode; }
    int32_t GetDisplayStyle() const { return mDisplayStyle; }
    int32_t GetPreviousDisplayStyle() const { return mPreviousDisplayStyle; }
    int32_t GetSelectionStart() const { return mSelStartX; }
    int32_t GetSelectionLength() const { return mSelLengthX; }
    int32_t GetRowSelectionStart() const { return mSelStartY; }
    int32_t GetRowSelectionLength() const { return mSelLengthY; }
    int32_t GetShowLoop() const { return mShowLoop; }
    int32_t GetHScrollVisible() const { return mHScroll; }
    int32_t GetVScrollVisible() const { return mVScroll; }
    int32_t GetRulerVisible() const { return mRuler; }
    TParamUnitsParams& GetUnits() { return mUnits; }
    TGridParams& GetXGrid() { return mXGrid; }
    // The grid of the value axis, whatever the style (GetValueGrid gives the row grid of a table in
    // the two-dimensional styles).
    TGridParams& GetValueAxisGrid() { return mValueGrid; }
    TZoomParams& GetXZoom() { return mXZoom; }
    TZoomParams& GetValueZoom() { return mValueZoom; }

protected:
    static bool IsTwoDimensional(int32_t style) { return style == 3 || style == 4; }

    int32_t mShowRead = 1;
    int32_t mShowWrite = 1;
    int32_t mShowLoop = 1;
    int32_t mSelectionEnabled = 1;
    int32_t mSelStartX = 0;
    int32_t mSelLengthX = 0;
    int32_t mSelStartY = 0;
    int32_t mSelLengthY = 0;
    int32_t mSnapToGrid = 1;
    int32_t mMouseMode = 6;
    int32_t mDisplayStyle = 1;
    int32_t mPreviousDisplayStyle = 4;
    TParamUnitsParams mUnits;
    TGridParams mXGrid{1.0f, {1, 10, 100, 1000}};
    TGridParams mValueGrid;
    TZoomParams mXZoom;
    TZoomParams mValueZoom;
    int32_t mHScroll = 1;
    int32_t mVScroll = 0;
    int32_t mRuler = 0;
    int32_t mOption4 = 0;
    int32_t mModeButton = 0;
    int32_t mGrips = 0;
    int32_t mModeButtonOption = 2;
    int32_t mOption5 = 0;
    int32_t mPartSizes[4] = {11, 11, 11, 11};
    int32_t mStyleChanged = 0;
    int32_t mRangeChanged[4] = {1, 1, 1, 1};
    std::unique_ptr<TWaveDisplayCache> mpCache;
};

class TArrayViewParams : public TWaveformViewParams {
public:
    // Shows both scroll bars and the mode button; stores itself in the module's waveform and table
    // slots.
    explicit TArrayViewParams(TSModul* module);
    ~TArrayViewParams() override;

    void Write(TInOut& out) const override;
    void Read(TInOut& in) override;
    // The waveform CopyAll, then the two stored words, the 2D draw value, the row zoom and grid.
    using TWaveformViewParams::CopyAll;
    virtual void CopyAll(const TArrayViewParams& other);
    virtual void ShowAllRows() { mRowZoom.ShowAll(); }
    TGridParams& GetValueGrid() override;
    // 2 -> 1 -> 6 -> 2.
    void ToggleMouseMode() override;
    // By the table's X unit: 24 for indexes and [0 ... 1], 40 for milliseconds, 20 for whole
    // indexes, else (and without a table) 32.
    int32_t GetRulerLabelWidth() const override;
    // Zoomed (0xffc0c0c0) only with more than one column (row) and the zoom not fitting; the rows'
    // zoom stands for the value zoom in the two-dimensional styles.
    uint32_t GetXScrollColour() const override;
    uint32_t GetYScrollColour() const override;
    // The X selection, and in the two-dimensional styles the row selection on the rows' zoom.
    void ZoomToSelection() override;
    // Only in the select mode (2): the base rule, then the start limited to the table's columns
    // (rows) and the length to those that remain; nothing selected without a table.
    void SetSelectionX(int32_t start, int32_t length) override;
    void SetSelectionY(int32_t start, int32_t length) override;
    // In the table's X unit; "?" without a table.
    TStr FormatX(float value) const override;

    int32_t GetQuantize() const { return mQuantize; }
    void SetQuantize(int32_t on) { mQuantize = on != 0 ? 1 : 0; }
    void SetSnapToGrid(int32_t on) { mSnapToGrid = on != 0 ? 1 : 0; }
    TGridParams& GetRowGrid() { return mRowGrid; }
    TZoomParams& GetRowZoom() { return mRowZoom; }
    float Get2DDrawValue() const { return m2DDrawValue; }
    void Set2DDrawValue(float value) { m2DDrawValue = value; }
    // Of a running draw stroke: 0 none, 1 Ctrl (the value of the press kept), 2 Shift (one line at
    // the release).
    int32_t GetDrawModifier() const { return mDrawModifier; }
    void SetDrawModifier(int32_t state) { mDrawModifier = state; }
    bool IsTwoDimensionalStyle() const { return IsTwoDimensional(mDisplayStyle); }
    // The selection as the table tools set it, whatever the mouse mode: starts limited to
    // 0 .. the table's count, lengths to what remains.
    void SetCellSelection(int32_t x, int32_t width, int32_t y, int32_t height);

    // The colours of the "2D Color" style: entries 0 .. 512 blend the instrument's "2D Min Color"
    // into its "2D Max Color", entry 513 (cells holding the default value, cells outside the table)
    // is its "2D Default Color" made opaque. The program's default colours without an instrument.
    void BuildPalette();
    static constexpr int32_t kPaletteSize = 514;
    const uint32_t* GetPalette() const { return mPalette; }

    // The pixel-to-cell tables of the two-dimensional styles: per pixel column the table column
    // (kSubColumns entries per pixel column, of which the "Multi Line" style uses all and the others
    // the first), per pixel row the table row. Allocate frees both and makes them for the given
    // pixel counts (a count not above 0: no table); Compute fills them from the X and row zooms as
    // they were applied last (floors of the positions, not limited to the table: the drawing clips
    // or wraps them) and refreshes the views (16). A zoom of no pixels per unit leaves every entry
    // at -1, which no table has.
    static constexpr int32_t kSubColumns = 8;
    void AllocateIndexTables(int32_t columns, int32_t rows);
    void ComputeIndexTables();
    int32_t GetColumnIndexCount() const { return mColumnIndexCount; }
    int32_t GetRowIndexCount() const { return mRowIndexCount; }
    // Entry `sub` of pixel column x, or the row of pixel row y; -1 outside the tables.
    int32_t ColumnAtPixel(int32_t x, int32_t sub = 0) const;
    int32_t RowAtPixel(int32_t y) const;

    // The cells the control shows selected: the columns (SelectPanelAreaX) and, in the
    // two-dimensional styles, the rows, else the row shown (SelectPanelAreaY), limited to the
    // table. Nothing without a table.
    virtual void SelectPanelArea();
    void SelectPanelAreaX();
    void SelectPanelAreaY();

private:
    // The extent in pixels that SelectPanelArea covers: panel A's control extent when panel B's is
    // the same, else 100.
    int32_t PanelExtent(bool width) const;

    int32_t mQuantize = 1;
    int32_t mStoredWord = 0;
    TZoomParams mRowZoom;
    TGridParams mRowGrid;
    float m2DDrawValue = 0.0f;
    int32_t mDrawModifier = 0;
    std::unique_ptr<int32_t[]> mpColumnIndex;
    std::unique_ptr<int32_t[]> mpRowIndex;
    int32_t mColumnIndexCount = 0;
    int32_t mRowIndexCount = 0;
    uint32_t mPalette[kPaletteSize] = {};
};
