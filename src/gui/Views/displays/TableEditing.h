// TableEditing: what the table view (ArrayView) does to a table module's table and its display
// record, apart from drawing: the mouse tools (draw, select, rotate, add, scale, control), the data
// commands (copy, cut, paste, trim), the commands of the control's menu, the table's keys, the
// mapping update that sends the visible range out of the module's outputs 7 to 10, and the texts of
// the info line (the record's label). It works on pixel positions inside the graph area, whose size
// the view gives it, and keeps the state of the running tool. Platform-neutral, UI thread only.
//
// Edits of a table are not steps of the ensemble's history: each first saves the table into the one
// undo copy the tables of an ensemble share ("Table Undo" swaps the two). Cell writes are plain
// stores into the values; edits that change the table's size go through the table's own operations.
#pragma once

#include "TArea.h"
#include "TStr.h"

#include <cstdint>
#include <string>
#include <vector>

class TArrayModParams;
class TArrayViewParams;
class TRealArray;
class TSModul;

// The dialog a table view opens for "Rotate/Add/Scale ..." and "Set 2D Draw Value...": the table
// processing dialog, which the program installs (it lives above the views). Without one both
// items stay disabled. Answers the runner installed before.
using TableProcessingRunner = void (*)(TSModul& module);
TableProcessingRunner SetTableProcessingRunner(TableProcessingRunner runner);

class TableEditing {
public:
    // Modifier bits of mouse events and keys.
    static constexpr int32_t kShift = 0x10000000;
    static constexpr int32_t kCtrl = 0x20000000;
    // Key codes.
    static constexpr int32_t kKeyTab = 6;
    static constexpr int32_t kKeyPageUp = 24;
    static constexpr int32_t kKeyPageDown = 25;
    static constexpr int32_t kKeyUp = 129;
    static constexpr int32_t kKeyDown = 130;
    static constexpr int32_t kKeyLeft = 131;
    static constexpr int32_t kKeyRight = 132;
    // Mouse modes and display styles.
    enum Mode : int32_t { kDraw = 1, kSelect = 2, kAdd = 3, kRotate = 4, kScale = 5, kControl = 6 };
    enum Style : int32_t { kPixel = 0, kLine = 1, kLineFill = 2, kColour2D = 3, kMultiLine = 4, kFill = 5 };
    // The module's output of the first of the four visible-range values (X start, X range, row
    // start, row range).
    static constexpr int32_t kFirstRangeOutput = 7;
    // The refresh code the row zoom's changes send to the module's views.
    static constexpr int32_t kRefreshRows = 64;

    // One line of the control's menu: a text and a command id (a separator: id -1); lines of a
    // sub-menu carry its name.
    struct MenuItem {
        const char* submenu;
        const char* text;
        int32_t id;
    };
    // The table lines of the menu in order, after the edit lines and before "Show in Structure".
    static const std::vector<MenuItem>& MenuItems();

    explicit TableEditing(TSModul& module);
    ~TableEditing();
    TableEditing(const TableEditing&) = delete;
    TableEditing& operator=(const TableEditing&) = delete;

    // The graph area's size in pixels; a size of 0 maps no pixel to a cell.
    void SetGraphSize(int32_t width, int32_t height);
    int32_t GetGraphWidth() const { return mWidth; }
    int32_t GetGraphHeight() const { return mHeight; }

    TSModul& GetModule() const { return mModule; }
    TRealArray* Table() const;
    TArrayViewParams* Params() const;
    bool IsTwoDimensional() const;
    bool HasSelection() const;

    // --- Mapping between pixels and cells ---

    // The column or row position at a pixel of the graph area; false when the axis maps nothing.
    bool ColumnPositionAt(double x, double& position) const;
    bool RowPositionAt(double y, double& position) const;
    // The value at a pixel row in the one-dimensional styles (the value axis counts upwards).
    bool ValueAt(double y, float& value) const;
    // The integer cell of a position: the floor (the nearest with `nearest`), then clamped to
    // 0 .. count - 1 when the module clips (wrapping is left to the writes).
    int32_t CellOf(double position, int32_t count, bool nearest) const;
    // The value stored at column mod X, row mod Y; the table's changed flag set.
    void WriteCell(int32_t column, int32_t row, float value);

    // --- Mouse (points inside the graph area; modifiers kShift, kCtrl) ---

    // By the mouse mode; every event is handled except a double click in the draw mode.
    bool MouseDown(const TPoint& point, int32_t modifiers);
    bool MouseDrag(const TPoint& point, int32_t modifiers);
    bool MouseUp(const TPoint& point, int32_t modifiers);
    bool MouseDoubleClick(const TPoint& point, int32_t modifiers);

    void DrawDown1D(const TPoint& point, int32_t modifiers);
    void DrawDrag1D(const TPoint& point, int32_t modifiers);
    void DrawUp1D(const TPoint& point, int32_t modifiers);
    void DrawDown2D(const TPoint& point, int32_t modifiers);
    void DrawDrag2D(const TPoint& point, int32_t modifiers);
    void DrawUp2D(const TPoint& point, int32_t modifiers);
    void SelectDown(const TPoint& point, int32_t modifiers);
    void SelectDrag(const TPoint& point);
    void SelectPanelAreaOnDoubleClick(const TPoint& point, int32_t modifiers);
    void RotateDown(const TPoint& point);
    void RotateDrag(const TPoint& point);
    void RotateUp();
    void AddDown(const TPoint& point);
    void AddDrag(const TPoint& point);
    void AddUp();
    void ScaleDown(const TPoint& point);
    void ScaleDrag(const TPoint& point);
    void ScaleUp(const TPoint& point);

    // The value rounded to the table's step when the record quantizes draw values.
    float QuantizeDrawValue(float value) const;

    // --- Data commands ---

    void CopyData();
    void CutData();
    void PasteData();
    void TrimSelection();

    // --- Menu commands and keys ---

    // Phase 0 executes, 1 answers enabled (into *value), 2 checked; false for an id of no table
    // command (then the generic control handles it).
    bool HandleCommand(int32_t id, int32_t phase, int32_t* value);
    // The table's keys; the caller has checked that the module is selected and its panel locked.
    void OnKey(int32_t key);

    // --- Mapping update and texts ---

    // The table's changes, the zooms' bounds and the zooms applied, the visible range sent; true
    // when anything changed that needs a redraw.
    bool UpdateMapping();
    // The row zoom shows every row; true when it changed.
    bool FitRows();
    void ShowTableName();
    void ShowPosition(int32_t column, int32_t row, float value);
    void ShowRangeText();
    void ShowSelectionText();
    // The record's label, which the view shows as its info line.
    std::string GetInfoText() const;

    // Set by every change to be drawn; the view clears it when it has drawn.
    bool mRedraw = false;

private:
    void SetInfo(const TStr& text);
    // The draw tools' cells at the pointer.
    int32_t PointerColumn(double x, bool nearest, bool alwaysClamp) const;
    int32_t PointerRow(double y) const;
    bool Clips() const;
    int32_t Interpolation() const;
    // The row the selection tool takes at a pixel row, limited to 0 .. Y.
    int32_t SelectionRow(double y) const;
    // The selection boundary nearest the pointer, limited to 0 .. X.
    int32_t SelectionColumn(double x) const;
    // The value in the Multi Line band of a row at a pixel row.
    float BandValue(double y, int32_t row) const;
    void SaveUndoCopy();
    void StepRow(int32_t delta);
    void SendVisibleRange();

    TSModul& mModule;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    // The running tool.
    TPoint mPressed{-1, -1};
    TPoint mLastMouse{-1, -1};
    int32_t mLastColumn = 0;
    int32_t mLastRow = 0;
    float mDrawValue = 0.0f;
    float mDrawnRow = 0.0f;
    int32_t mStartRow = 0;
    int32_t mStartColumn = 0;
    float mAddAccumulated = 0.0f;
    float mAddApplied = 0.0f;
    int32_t mRotatedX = 0;
    int32_t mRotatedY = 0;
    // The mapping the pixel-to-cell tables were computed for.
    static constexpr int32_t kMappedWords = 9;
    float mMapped[kMappedWords] = {};
    bool mMappedOnce = false;
    // The visible range last sent.
    float mSentRange[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    bool mRangeSent = false;
};
