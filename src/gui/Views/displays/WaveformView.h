// WaveformView: a row of values (the samples of an audio buffer, the values of a table row) shown
// as a waveform: one (minimum, maximum) pair per pixel column with an optional fill, grids on both
// axes, an optional ruler with labels, scroll bars that scroll and zoom both axes, a selection made
// with the mouse, playback and recording markers, loop lines, an info line with the view range or
// the selection, and an optional mode button.
//
// Everything that both panels of a control share lives in the module's TWaveformViewParams: the
// settings, the zoom state, the selection, the column records and grid tables, and the offscreen
// picture of the wave area that the views of both panels draw into. The view keeps its areas, the
// marker columns, the state of a running gesture and a changed flag.
//
// The data come from a derived view (the sampler and tape-deck views, the table view): it answers
// the data reader, the length, the sample rate and the value range, and fills the mouse tools other
// than selection. UI thread only.
#pragma once

#include "Base2DView.h"
#include "ColumnExtremes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class CtrlViewData;
class IBmp;
class TessornKGLControlContainer;
class TGridTable;
class TWaveColumns;
class TWaveformViewParams;
class TZoomParams;

// What a waveform display reads its values through.
class WaveDataReader {
public:
    virtual ~WaveDataReader() = default;
    // Called once before every reduction.
    virtual void Begin() {}
    // The value at the index (0 .. length - 1); channel -1 is the displayed mix.
    virtual float Read(int32_t index, int32_t channel) = 0;
};

class WaveformView : public Base2DView {
public:
    // The fixed colours.
    static constexpr uint32_t kLoopColour = 0xc0ffffffu;
    static constexpr uint32_t kSelectionColour = 0x40c0c0c0u;
    static constexpr uint32_t kPlaybackColour = 0xc0c0ffc0u;
    static constexpr uint32_t kRecordingColour = 0xc0c0c0ffu;
    static constexpr uint32_t kLightGrey = 0xffc0c0c0u;
    static constexpr uint32_t kBlack = 0xff000000u;
    // The refresh codes of the displays.
    static constexpr int32_t kCodeInfoLine = 2;
    static constexpr int32_t kCodeWave = 4;
    static constexpr int32_t kCodeAll = 16;
    static constexpr int32_t kCodeHScroll = 32;
    static constexpr int32_t kCodeVScroll = 64;
    static constexpr int32_t kCodeMarkers = 512;
    // Samples read per column when a sample is narrower than a pixel.
    static constexpr int32_t kReadsPerColumn = 8;
    // The distance from a thumb end within which a press moves that end.
    static constexpr int32_t kThumbEdge = 7;
    // The press point when there is none.
    static constexpr int32_t kNoPress = -1000;

    // Where a press landed.
    enum class MouseArea : int32_t { None, Wave, HScroll, VScroll, ModeButton, InfoLine };

    // The state of one scroll bar.
    struct ScrollBar {
        int32_t thumbFirst = 0;
        int32_t thumbLast = 0;
        // 0 none, 1 move the view, 2 move an edge.
        int32_t dragKind = 0;
        // +1 the upper edge, -1 the lower edge.
        float direction = 0.0f;
        int32_t length = 0;
        int32_t offset = 0;
    };

    // The view of the record (a panel data of the module), whose module holds the waveform record.
    WaveformView(int32_t panel, TessornKGLControlContainer* parent, CtrlViewData& data);
    ~WaveformView() override;

    // --- Overrides of the panel control view ---
    void Draw(IDrawContext& context, const TArea& update) override;
    int32_t OnLeftDown(QX::UIA::MouseButtonEvent& event) override;
    int32_t OnLeftUp(QX::UIA::MouseButtonEvent& event) override;
    int32_t OnLeftDoubleClick(QX::UIA::MouseButtonEvent& event) override;
    int32_t OnMouseMove(QX::UIA::MouseMoveEvent& event) override;
    // Not handled on a locked panel; otherwise the common handling.
    int32_t OnKeyDown(QX::UIA::KeyEvent& event) override;
    int32_t OnFocusLost() override;
    // "View Range = [...] Value Range = [...]" into the info line.
    void ShowRangeText() override;
    void OnValueChanged() override;
    CtrlViewData* GetCtrlViewData() const override { return mpData; }
    // Moves the ruler, the scroll bars and the mode button with the common label layout.
    void LayoutLabel() override { MoveAreas(); }
    void LayoutGraphic() override { LayoutAreas(); }
    void LayoutValue() override { LayoutHeader(); }
    void ComputeBounds() override;
    // Reduces, renders and moves the markers as the data, the mapping and the record ask.
    void Update() override;
    bool getOpaqueRegion(QX::GP::Region& out) const override;

    using CtrlView::FormatValue;

    // --- Operations of the waveform displays ---

    // The redraw region of the markers that moved: one-pixel columns at their old and new columns
    // over the wave area's height, in view coordinates.
    virtual TArea GetMarkerRegion() const;
    // The mouse in the wave area, passed to the tool of the mouse mode.
    virtual void OnWaveDown(const TPoint& point, int32_t modifiers);
    virtual void OnWaveDrag(const TPoint& point, int32_t modifiers);
    virtual void OnWaveUp(const TPoint& point, int32_t modifiers);
    virtual void OnWaveDoubleClick(const TPoint& point, int32_t modifiers);
    // The select tool (mouse mode 2).
    virtual void SelectDown(const TPoint& point, int32_t modifiers);
    virtual void SelectDrag(const TPoint& point, int32_t modifiers);
    virtual void SelectUp(const TPoint& point, int32_t modifiers);
    // The hooks of the other tools: draw (1), rotate (4), add (3), control (6), scale (5).
    virtual void DrawDown(const TPoint& /*point*/, int32_t /*modifiers*/) {}
    virtual void DrawDrag(const TPoint& /*point*/, int32_t /*modifiers*/) {}
    virtual void DrawUp(const TPoint& /*point*/, int32_t /*modifiers*/) {}
    virtual void RotateDown(const TPoint& /*point*/, int32_t /*modifiers*/) {}
    virtual void RotateDrag(const TPoint& /*point*/, int32_t /*modifiers*/) {}
    virtual void RotateUp(const TPoint& /*point*/, int32_t /*modifiers*/) {}
    virtual void AddDown(const TPoint& /*point*/, int32_t /*modifiers*/) {}
    virtual void AddDrag(const TPoint& /*point*/, int32_t /*modifiers*/) {}
    virtual void AddUp(const TPoint& /*point*/, int32_t /*modifiers*/) {}
    virtual void ControlDown(const TPoint& /*point*/, int32_t /*modifiers*/) {}
    virtual void ControlDrag(const TPoint& /*point*/, int32_t /*modifiers*/) {}
    virtual void ControlUp(const TPoint& /*point*/, int32_t /*modifiers*/) {}
    virtual void ScaleDrag(const TPoint& /*point*/, int32_t /*modifiers*/) {}
    virtual void ScaleUp(const TPoint& /*point*/, int32_t /*modifiers*/) {}
    virtual void InfoLineDoubleClick(const TPoint& /*point*/) {}
    // The scroll bars (points in view coordinates).
    virtual void HScrollDown(const TPoint& point);
    virtual void HScrollDrag(const TPoint& point);
    virtual void HScrollDoubleClick();
    virtual void VScrollDown(const TPoint& point);
    virtual void VScrollDrag(const TPoint& point);
    virtual void VScrollDoubleClick();
    // Scrolls or zooms an axis by a fraction of its extent, by the bar's drag kind.
    virtual void ScrollX(float fraction);
    virtual void ScrollY(float fraction);
    virtual void ComputeXThumb();
    virtual void ComputeYThumb();
    // The playback and recording markers.
    virtual void DrawMarkers(IDrawContext& context);
    // Answers whether a marker moved.
    virtual bool UpdateMarkers();
    // Pixel columns first .. last of the shared picture.
    virtual void RenderColumns(int32_t first, int32_t last);
    virtual void RenderAll();
    // The object that reads the displayed values; none here.
    virtual WaveDataReader* GetDataReader() { return nullptr; }
    // The (minimum, maximum) reduction of the data to the pixel columns: SampleColumns, then the
    // extremes as pixel rows of the value axis, each column joined to the one before.
    virtual void ReduceColumns();
    // The minimum and maximum value under each of the first width pixel columns (GetColumnMinima,
    // GetColumnMaxima); false when there is nothing to read (the columns then stay flat).
    virtual bool SampleColumns(int32_t width);
    virtual bool HasData() const = 0;
    // Whether the data changed since the last tick.
    virtual bool DataChanged() { return false; }
    // The data index under a point in view coordinates.
    virtual int32_t PixelToIndex(const TPoint& point) const;
    virtual int32_t GetDataLength() const = 0;
    virtual float GetSampleRate() const = 0;
    virtual float GetZeroValue() const { return 0.0f; }
    virtual float GetMaximumValue() const { return 1.0f; }
    virtual float GetMinimumValue() const { return -1.0f; }
    // Applies both zooms and computes the loop and selection columns; true when anything changed.
    virtual bool UpdateMapping();
    // "Selection = [...]" into the info line.
    virtual void ShowSelectionText();
    // The text of a value-axis value: 0 "%.6g", 1 rounded, 2 percent of the range, 3 "%d" rounded,
    // 4 "%d" truncated, 5 milliseconds, 6 seconds, 7 empty, others "?".
    virtual TStr FormatValue(float value, int32_t kind) const;
    // Fills the value grid table; true when it was rebuilt.
    virtual bool BuildYGridTable();
    // Fills the X grid table and the ruler's label level; true when it was rebuilt.
    bool BuildXGridTable();

    // --- Layout ---
    void MoveAreas();
    void LayoutAreas();
    void LayoutHeader();

    // Fills the column extremes of the first width pixel columns from k reads a column: read(col,
    // r) gives the r-th value of the column; a value that is not finite counts as 0.
    template <class Read> void SampleEachColumn(int32_t width, int32_t k, Read read) {
        ReduceColumnExtremes(
            width, [k](int32_t) { return int64_t{k}; },
            [&read](int32_t col, int64_t r) { return read(col, static_cast<int32_t>(r)); },
            [this](int32_t col, float lo, float hi) {
                mColumnMin[static_cast<size_t>(col)] = lo;
                mColumnMax[static_cast<size_t>(col)] = hi;
            });
    }

    // The flag the joining pass of ReduceColumns takes (the table view sets it).
    void SetJoinOutside(bool on) { mJoinOutside = on; }
    // The scroll-bar pictures rendered anew.
    void RenderHScroll();
    void RenderVScroll();

    TWaveformViewParams& GetParams() const { return *mpParams; }
    const TArea& GetWaveArea() const { return mGraphicArea; }
    const TArea& GetInfoArea() const { return mValueArea; }
    const TArea& GetRulerArea() const { return mRulerArea; }
    const TArea& GetHScrollArea() const { return mHScrollArea; }
    const TArea& GetVScrollArea() const { return mVScrollArea; }
    const TArea& GetModeButtonArea() const { return mModeButtonArea; }
    const ScrollBar& GetHBar() const { return mHBar; }
    const ScrollBar& GetVBar() const { return mVBar; }
    int32_t GetSelectionAnchor() const { return mAnchor; }
    int32_t GetLabelLevel() const { return mLabelLevel; }
    int32_t GetPlaybackColumn() const { return mPlayColumn; }
    int32_t GetRecordingColumn() const { return mRecordColumn; }
    int32_t GetLoopStartColumn() const { return mLoopStartColumn; }
    int32_t GetLoopEndColumn() const { return mLoopEndColumn; }
    int32_t GetSelectionFirstColumn() const { return mSelFirstColumn; }
    int32_t GetSelectionLastColumn() const { return mSelLastColumn; }
    bool IsChanged() const { return mChanged; }
    void SetChanged() { mChanged = true; }
    // The minimum and maximum value each column read in the last reduction.
    const std::vector<float>& GetColumnMinima() const { return mColumnMin; }
    const std::vector<float>& GetColumnMaxima() const { return mColumnMax; }
    // The area of a point in view coordinates.
    MouseArea AreaAt(const TPoint& point) const;
    // The X pixel of an index and the index at an X pixel (relative to the wave area); the pixel
    // row of a value counted upwards from the wave area's bottom.
    float IndexToPixel(float index) const;
    float PixelToIndexValue(float pixel) const;
    float ValueToPixel(float value) const;
    float PixelToValue(float pixel) const;
    // Whether the wave area can map at all: an area of at least one column and two rows, both
    // zooms of a positive pixel size and scale.
    bool CanMap() const;

protected:
    // The record's mouse mode letter: 1 "D", 2 "S", 3 "+", 4 "R", 5 "*", 6 "C", others none.
    static const char* ModeLetter(int32_t mode);
    bool IsPictureHidden() const;
    bool IsSmall() const;
    // The module's panel views refreshed with the code.
    void Refresh(int32_t code);
    // The frames of the record's frame style.
    void DrawFrames(IDrawContext& context);

    CtrlViewData* mpData;
    TWaveformViewParams* mpParams;
    // A record of the view's own, only when the module had none.
    std::unique_ptr<TWaveformViewParams> mpOwnParams;
    TArea mRulerArea;
    TArea mHScrollArea;
    TArea mVScrollArea;
    TArea mModeButtonArea;
    int32_t mWaveRight = -1;
    int32_t mWaveBottom = -1;
    int32_t mPlayColumn = -1;
    int32_t mDrawnPlayColumn = -1;
    int32_t mRecordColumn = -1;
    int32_t mDrawnRecordColumn = -1;
    int32_t mLoopStartColumn = -1;
    int32_t mLoopEndColumn = -1;
    int32_t mSelFirstColumn = -1;
    int32_t mSelLastColumn = -1;
    TPoint mPress{kNoPress, kNoPress};
    TPoint mLastDrag;
    int32_t mAnchor = 0;
    ScrollBar mHBar;
    ScrollBar mVBar;
    int32_t mLabelLevel = 5;
    // A derived view offers the mode button.
    bool mOffersModeButton = false;
    bool mChanged = true;
    bool mJoinOutside = false;
    bool mHasFocus = false;
    uint32_t mSeenInvalidations = 0;
    uint32_t mTraceColour = 0xff000000u;
    uint32_t mFillColour = 0xff000000u;
    uint32_t mBackColour = 0xff000000u;
    uint32_t mGridColour = 0xff000000u;
    std::vector<float> mColumnMin;
    std::vector<float> mColumnMax;
};
