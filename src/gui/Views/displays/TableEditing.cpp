/*
 * Turns mouse strokes, keys and menu commands on a table display into changes of the module's
 * table and of its view parameters. Table and parameters are looked up from the module at each
 * use, so no pointer to them outlives an event; what a stroke carries from press to release is
 * small state such as the last cell and the amount applied so far. Pixels become cells and values
 * through the zoom mapping, which UpdateMapping has to apply beforehand. Holding Shift or Ctrl
 * over a selection switches the select tool to rotate, add or scale, and the release switches
 * back.
 */
#include "TableEditing.h"

#include "DocumentAccess.h"
#include "FloatToInt.h"
#include "TArrayModParams.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TRealArray.h"
#include "TSModul.h"
#include "TableFiles.h"
#include "ViewParams.h"
#include "ViewParamsCommands.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

// Stays null until a runner is set, and the commands that need it are disabled until then.
TableProcessingRunner gProcessingRunner = nullptr;

} // namespace

// Hands back the former runner, so a caller can restore it later; passing null disables the
// processing commands again.
TableProcessingRunner SetTableProcessingRunner(TableProcessingRunner runner) {
    const TableProcessingRunner before = gProcessingRunner;
    gProcessingRunner = runner;
    return before;
}

namespace {

// Command ids of the table control's menu.
enum : int32_t {
    // The ids link the entries of MenuItems with the cases of HandleCommand, so both have to
    // change together. Copy, cut and paste share their numbers with the tape deck's commands.
    kCmdTableUndo = 4020,
    kCmdTrim = 4021,
    kCmdDeleteRows = 4022,
    kCmdInsertRows = 4023,
    kCmdCopy = 4025,
    kCmdCut = 4026,
    kCmdPaste = 4027,
    kCmdMirrorX = 4028,
    kCmdMirrorY = 4029,
    kCmdProcess = 4031,
    kCmdSnap = 4034,
    kCmdQuantize = 4035,
    kCmdDrawMode = 4036,
    kCmdSelectMode = 4037,
    kCmdShowAll = 4038,
    kCmdShowSelection = 4039,
    kCmdSelectAll = 4043,
    kCmdSelectXAll = 4044,
    kCmdSelectYAll = 4045,
    kCmdPixel = 4046,
    kCmdLine = 4047,
    kCmdLineFill = 4048,
    kCmdColour2D = 4049,
    kCmdNextRow = 4050,
    kCmdPreviousRow = 4051,
    kCmdLoad = 4052,
    kCmdSave = 4053,
    kCmdReload = 4054,
    kCmdSaveAs = 4055,
    kCmdDrawValue = 4056,
    kCmdMultiLine = 4059,
    kCmdFill = 4060,
    kCmdVScroll = 4061,
    kCmdHScroll = 4062,
    kCmdControlMode = 4064,
    kCmdShowRead = 4065,
    kCmdShowWrite = 4066,
    kCmdRuler = 4068,
};

constexpr int32_t kPhaseExecute = 0;
constexpr int32_t kPhaseEnabled = 1;
constexpr int32_t kPhaseChecked = 2;

// A position as an integer, positions beyond the int range limited first.
int32_t IntegerPart(double position) {
    // The limit of 1e9 fits an int32_t, so a far-off position cannot overflow the conversion. It
    // is no guard against NaN, which has to be kept out beforehand.
    return TruncToInt(std::clamp(position, -1e9, 1e9));
}

// The floor of a position; the nearest integer with `nearest` (halves away from 0).
int32_t IntegerOf(double position, bool nearest) {
    if (nearest) return IntegerPart(position >= 0.0 ? position + 0.5 : position - 0.5);
    // Taking off just under 1 before truncating gives the floor of a negative position: -0.3
    // becomes about -1.3 and then -1, while a whole -2 becomes about -2.9999 and stays -2.
    return IntegerPart(position >= 0.0 ? position : position - 0.9999999999999);
}

int32_t Wrap(int64_t value, int32_t count) {
    // The remainder takes the sign of the value in C++, so a negative one is lifted by the count:
    // -1 of 8 gives 7. The count must be above 0. The 64-bit argument leaves room for sums of two
    // int32_t.
    const int64_t r = value % count;
    return static_cast<int32_t>(r < 0 ? r + count : r);
}

bool Maps(float pixelsPerUnit) {
    // A scale that may be used as a divisor; 0, negative numbers, NaN and infinity are refused.
    return std::isfinite(pixelsPerUnit) && pixelsPerUnit > 0.0f;
}

// The region copy a scale drag restores the selection from at every step: one for the program.
std::unique_ptr<TRealArray>& SavedRegion() {
    // ScaleDown fills it and ScaleUp empties it. Since all editors share it, it holds the region
    // of the latest scale press, whichever table that was on.
    static std::unique_ptr<TRealArray> region;
    return region;
}

} // namespace

const std::vector<TableEditing::MenuItem>& TableEditing::MenuItems() {
    // Built at the first call and shared afterwards. The entries without text carry the id -1,
    // which matches no case of HandleCommand.
    static const std::vector<MenuItem> items = {
        {nullptr, "Table Draw Mode", kCmdDrawMode},
        {nullptr, "Table Select Mode", kCmdSelectMode},
        {nullptr, "Table Control Mode", kCmdControlMode},
        {nullptr, nullptr, -1},
        {"File", "Load Data into Table...", kCmdLoad},
        {"File", "Save Table Data", kCmdSave},
        {"File", "Save Table Data As...", kCmdSaveAs},
        {"File", "Reload Table Data", kCmdReload},
        {"Show", "Show All", kCmdShowAll},
        {"Show", "Show Selection", kCmdShowSelection},
        {"Show", nullptr, -1},
        {"Show", "Next Y\t(Page Down)", kCmdNextRow},
        {"Show", "Prev Y\t(Page Up)", kCmdPreviousRow},
        {"Graph", "Pixel", kCmdPixel},
        {"Graph", "Line", kCmdLine},
        {"Graph", "Line + Fill", kCmdLineFill},
        {"Graph", "Fill", kCmdFill},
        {"Graph", "Multi Line", kCmdMultiLine},
        {"Graph", "2D Color", kCmdColour2D},
        {"View", "Show Read Position", kCmdShowRead},
        {"View", "Show Write Position", kCmdShowWrite},
        {"View", nullptr, -1},
        {"View", "Show Horizontal Position Line", kCmdRuler},
        {"View", nullptr, -1},
        {"View", "Show Horizontal Scroll Bar", kCmdHScroll},
        {"View", "Show Vertical Scroll Bar", kCmdVScroll},
        {"Select", "Select All\t(Ctrl+A)", kCmdSelectAll},
        {"Select", "Select X All", kCmdSelectXAll},
        {"Select", "Select Y All", kCmdSelectYAll},
        {"Select", nullptr, -1},
        {"Select", "Snap Selection To Grid", kCmdSnap},
        {"Process", "Mirror X", kCmdMirrorX},
        {"Process", "Mirror Y", kCmdMirrorY},
        {"Process", "Rotate/Add/Scale ...", kCmdProcess},
        {"Process", "Trim Selection", kCmdTrim},
        {"Process", nullptr, -1},
        {"Process", "Delete Rows", kCmdDeleteRows},
        {"Process", "Insert Rows", kCmdInsertRows},
        {"Process", nullptr, -1},
        {"Process", "Quantize Draw Values To Step Size", kCmdQuantize},
        {"Process", "Set 2D Draw Value...", kCmdDrawValue},
        {nullptr, nullptr, -1},
        {nullptr, "Table Undo", kCmdTableUndo},
        {nullptr, nullptr, -1},
        {nullptr, "Copy Data", kCmdCopy},
        {nullptr, "Cut Data", kCmdCut},
        {nullptr, "Paste Data", kCmdPaste},
        {nullptr, nullptr, -1},
    };
    return items;
}

TableEditing::TableEditing(TSModul& module) : mModule(module) {}

TableEditing::~TableEditing() = default;

void TableEditing::SetGraphSize(int32_t width, int32_t height) {
    // A negative size becomes 0, and with a size of 0 the functions that map pixels give no
    // position.
    mWidth = std::max(width, 0);
    mHeight = std::max(height, 0);
}

TRealArray* TableEditing::Table() const {
    // Asked from the module each time, because a paste can give the module a new table.
    return TableOf(mModule);
}

TArrayViewParams* TableEditing::Params() const {
    return TableViewParamsOf(mModule);
}

bool TableEditing::IsTwoDimensional() const {
    return Params() != nullptr && Params()->IsTwoDimensionalStyle();
}

bool TableEditing::HasSelection() const {
    // Both directions must have a length. A click without a drag ends with a column length of 0,
    // so it counts as no selection even though a row is marked.
    const TArrayViewParams* p = Params();
    return Table() != nullptr && p != nullptr && p->GetSelectionLength() != 0 &&
           p->GetRowSelectionLength() != 0;
}

bool TableEditing::Clips() const {
    const TArrayModParams* settings = TableSettingsOf(mModule);
    // A module without table settings is treated as clipping, which keeps the pointer's cells
    // inside the table.
    return settings == nullptr || settings->mClip != 0;
}

int32_t TableEditing::Interpolation() const {
    const TArrayModParams* settings = TableSettingsOf(mModule);
    return settings != nullptr ? settings->mInterpolation : 0;
}

// --- Mapping

bool TableEditing::ColumnPositionAt(double x, double& position) const {
    TArrayViewParams* p = Params();
    if (p == nullptr || mWidth <= 0 || mHeight <= 0) return false;
    const TZoomParams& zoom = p->GetXZoom();
    if (!Maps(zoom.GetPixelsPerUnit())) return false;
    // With the origin at 0, 4 pixels per column and column 10 at the start, x = 20 gives 20 / 4 +
    // 10 = 15. When the result is not finite the output has been written all the same, so callers
    // must heed the false.
    position = (x - zoom.GetOrigin()) / zoom.GetPixelsPerUnit() + zoom.GetStart();
    return std::isfinite(position);
}

bool TableEditing::RowPositionAt(double y, double& position) const {
    TArrayViewParams* p = Params();
    if (p == nullptr || mWidth <= 0 || mHeight <= 0) return false;
    const TZoomParams& zoom = p->GetRowZoom();
    if (!Maps(zoom.GetPixelsPerUnit())) return false;
    position = (y - zoom.GetOrigin()) / zoom.GetPixelsPerUnit() + zoom.GetStart();
    return std::isfinite(position);
}

bool TableEditing::ValueAt(double y, float& value) const {
    TArrayViewParams* p = Params();
    if (p == nullptr || mWidth <= 0 || mHeight <= 0) return false;
    const TZoomParams& zoom = p->GetValueZoom();
    if (!Maps(zoom.GetPixelsPerUnit())) return false;
    // The value axis counts its pixels upwards from the bottom row.
    const double pixel = static_cast<double>(mHeight - 1) - y;
    // In an area 100 pixels high, y = 99 is pixel 0 and gives the start value, and y = 0 is pixel
    // 99.
    value = static_cast<float>((pixel - zoom.GetOrigin()) / zoom.GetPixelsPerUnit() + zoom.GetStart());
    return std::isfinite(value);
}

int32_t TableEditing::CellOf(double position, int32_t count, bool nearest) const {
    const int32_t cell = IntegerOf(position, nearest);
    // Without clipping, cells such as -1 or the count itself pass through unchanged and are
    // wrapped when written. The inner maximum keeps the clamp's limits in order for a count of 0.
    return Clips() ? std::clamp(cell, 0, std::max(count - 1, 0)) : cell;
}

void TableEditing::WriteCell(int32_t column, int32_t row, float value) {
    TRealArray* t = Table();
    if (t == nullptr) return;
    // Cells beyond the edges wrap round: column -1 of 8 writes column 7. Neither size may be 0,
    // since the wrap divides by it.
    t->At(Wrap(column, t->mX), Wrap(row, t->mY)) = value;
    // UpdateMapping collects this flag and refreshes the table's other views from it; without it a
    // written cell would not reach them.
    t->mModified.store(1, std::memory_order_relaxed);
}

int32_t TableEditing::PointerColumn(double x, bool nearest, bool alwaysClamp) const {
    const TRealArray* t = Table();
    double position = 0.0;
    // Where the pointer cannot be mapped the stroke stays in its last column rather than jumping
    // to 0.
    if (t == nullptr || !ColumnPositionAt(x, position)) return mLastColumn;
    const int32_t cell = CellOf(position, t->mX, nearest);
    // The release of a Shift line asks for this, so its end lies in the table even when the module
    // wraps instead of clipping.
    return alwaysClamp ? std::clamp(cell, 0, t->mX - 1) : cell;
}

int32_t TableEditing::PointerRow(double y) const {
    const TRealArray* t = Table();
    double position = 0.0;
    if (t == nullptr || !RowPositionAt(y, position)) return mLastRow;
    // Rows are taken by the floor whatever the interpolation: the pointer's row is the band it
    // lies in.
    return CellOf(position, t->mY, false);
}

float TableEditing::QuantizeDrawValue(float value) const {
    const TRealArray* t = Table();
    const TArrayViewParams* p = Params();
    // Without the quantize setting the value passes unchanged, so callers need not test the
    // setting.
    return t != nullptr && p != nullptr && p->GetQuantize() != 0 ? t->Quantize(value) : value;
}

// Turns the height within a row's band into a value. The caller must have made sure that the table
// exists.
float TableEditing::BandValue(double y, int32_t row) const {
    const TRealArray* t = Table();
    double position = 0.0;
    double f = 0.0;
    // The fraction is limited to the band, so a pointer above it gives the maximum and one below
    // it the minimum. An unmappable row leaves 0, and so the maximum.
    if (RowPositionAt(y, position)) f = std::clamp(position - row, 0.0, 1.0);
    // For a range of -1 to 1 and the position 3.25 in row 3, the fraction is 0.25 and the value 1
    // - 2 * 0.25 = 0.5.
    return static_cast<float>(t->mMaximum - (t->mMaximum - t->mMinimum) * f);
}

void TableEditing::SaveUndoCopy() {
    // Strokes call this at the press and not on their drags, so the copy holds the table as it was
    // before the whole stroke.
    if (TRealArray* t = Table()) t->CopyToClipboard();
}

// --- Mouse dispatch

bool TableEditing::MouseDown(const TPoint& point, int32_t modifiers) {
    TArrayViewParams* p = Params();
    if (p == nullptr) return true;
    // Rotate and scale measure their amount from this point for the whole stroke, so it is set
    // before any tool runs.
    mPressed = point;
    // Scale has no case here: SelectDown enters that mode and calls ScaleDown itself. In modes
    // without a case the press is accepted and changes nothing.
    switch (p->GetMouseMode()) {
    case kDraw:
        if (Table() == nullptr) return true;
        SaveUndoCopy();
        if (IsTwoDimensional())
            DrawDown2D(point, modifiers);
        else
            DrawDown1D(point, modifiers);
        return true;
    case kSelect:
        SelectDown(point, modifiers);
        return true;
    case kAdd:
        AddDown(point);
        return true;
    case kRotate:
        RotateDown(point);
        return true;
    default:
        return true;
    }
}

bool TableEditing::MouseDrag(const TPoint& point, int32_t modifiers) {
    TArrayViewParams* p = Params();
    if (p == nullptr) return true;
    // The mode is read again at each event. A press that began in select mode and switched to add,
    // rotate or scale therefore gets its drags in the right tool.
    switch (p->GetMouseMode()) {
    case kDraw:
        if (Table() == nullptr) return true;
        if (IsTwoDimensional())
            DrawDrag2D(point, modifiers);
        else
            DrawDrag1D(point, modifiers);
        return true;
    case kSelect:
        SelectDrag(point);
        return true;
    case kAdd:
        AddDrag(point);
        return true;
    case kRotate:
        RotateDrag(point);
        return true;
    case kScale:
        ScaleDrag(point);
        return true;
    default:
        return true;
    }
}

bool TableEditing::MouseUp(const TPoint& point, int32_t modifiers) {
    TArrayViewParams* p = Params();
    if (p == nullptr) return true;
    switch (p->GetMouseMode()) {
    case kDraw:
        if (Table() == nullptr) return true;
        if (IsTwoDimensional())
            DrawUp2D(point, modifiers);
        else
            DrawUp1D(point, modifiers);
        // Cleared after the tool has run, because DrawUp1D reads it to tell a Shift line from a
        // free stroke.
        p->SetDrawModifier(0);
        return true;
    case kSelect:
        // The release counts as a last drag, so a pointer that moved since the previous event
        // still sets the end of the selection.
        SelectDrag(point);
        return true;
    case kAdd:
        AddUp();
        return true;
    case kRotate:
        RotateUp();
        return true;
    case kScale:
        ScaleUp(point);
        return true;
    default:
        return true;
    }
}

bool TableEditing::MouseDoubleClick(const TPoint& point, int32_t modifiers) {
    TArrayViewParams* p = Params();
    if (p == nullptr) return true;
    switch (p->GetMouseMode()) {
    case kDraw:
        // The one branch that answers false; a double click while drawing is left to the caller.
        return false;
    case kSelect:
        SelectPanelAreaOnDoubleClick(point, modifiers);
        return true;
    case kAdd:
        // A double click in add, rotate or scale mode ends the tool as a release would, which also
        // brings select mode back.
        AddUp();
        return true;
    case kRotate:
        RotateUp();
        return true;
    case kScale:
        ScaleUp(point);
        return true;
    default:
        return true;
    }
}

// --- Draw tool, one row shown

void TableEditing::DrawDown1D(const TPoint& point, int32_t modifiers) {
    TRealArray* t = Table();
    TArrayViewParams* p = Params();
    float value = 0.0f;
    if (t == nullptr || p == nullptr || !ValueAt(point.y, value)) return;
    // Quantized before it is kept, because it is the start value of the first line and, with Ctrl,
    // the value of the whole stroke.
    value = QuantizeDrawValue(value);
    mDrawValue = value;
    const int32_t mode = Interpolation();
    // Interpolation modes 1 and 3 take the nearest column, the others the one under the pointer:
    // at position 4.6 that is 5 against 4.
    const int32_t column = PointerColumn(point.x, mode == 1 || mode == 3, false);
    // Shift outranks Ctrl. State 2 holds the drawing back until the release, state 1 keeps the
    // value of the press through the stroke, and 0 follows the pointer.
    p->SetDrawModifier((modifiers & kShift) != 0 ? 2 : (modifiers & kCtrl) != 0 ? 1 : 0);
    // Stands in for the settings of a module that has none, so the row can be limited in either
    // case.
    TArrayModParams defaults(nullptr);
    const TArrayModParams& settings =
        TableSettingsOf(mModule) != nullptr ? *TableSettingsOf(mModule) : defaults;
    const float shown = p->GetRowZoom().GetStart();
    // The row drawn into is the one shown, kept for the whole stroke. Modes 2 and 3 add a half so
    // that the later truncation finds the nearest row: a start of 2.7 becomes 3.2 and row 3, where
    // the other modes give row 2. A start that is not finite counts as 0.
    mDrawnRow = t->ClampToRange(std::isfinite(shown) ? shown + (mode == 2 || mode == 3 ? 0.5f : 0.0f) : 0.0f,
                                settings);
    // With Shift the stroke is one line drawn at the release: the press writes nothing.
    if (p->GetDrawModifier() != 2) WriteCell(column, IntegerPart(mDrawnRow), value);
    // Kept with Shift as well: this column and mDrawValue are the starting point of the line drawn
    // at the release.
    mLastColumn = column;
    mLastMouse = point;
    ShowPosition(column, IntegerPart(mDrawnRow), value);
    mRedraw = true;
}

void TableEditing::DrawDrag1D(const TPoint& point, int32_t /*modifiers*/) {
    TRealArray* t = Table();
    TArrayViewParams* p = Params();
    float pointed = 0.0f;
    if (t == nullptr || p == nullptr || !ValueAt(point.y, pointed)) return;
    const int32_t state = p->GetDrawModifier();
    // With Ctrl the value of the press is repeated, which draws a level stroke whatever the
    // pointer's height.
    const float value = state == 1 ? mDrawValue : QuantizeDrawValue(pointed);
    const int32_t mode = Interpolation();
    const int32_t column = PointerColumn(point.x, mode == 1 || mode == 3, false);
    const int32_t row = IntegerPart(mDrawnRow);
    // In state 2 a drag changes neither the table nor the starting point; it just reports where
    // the line would end.
    if (state != 2) {
        // A fast pointer skips columns between two events, so the last point is joined to the new
        // one by a line. Within one column a single cell is written.
        if (column == mLastColumn)
            WriteCell(column, row, value);
        else
            t->DrawLine(mLastColumn, mDrawValue, column, value, row, p->GetQuantize());
        // The end of this piece is the start of the next one.
        mDrawValue = value;
        mLastColumn = column;
        mLastMouse = point;
        mRedraw = true;
    }
    ShowPosition(column, row, value);
}

void TableEditing::DrawUp1D(const TPoint& point, int32_t modifiers) {
    TRealArray* t = Table();
    TArrayViewParams* p = Params();
    if (t == nullptr || p == nullptr) return;
    // The drags left mLastColumn and mDrawValue alone in this state, so they still describe the
    // press and the line runs from there to the release.
    if (p->GetDrawModifier() == 2) {
        float pointed = 0.0f;
        if (ValueAt(point.y, pointed)) {
            const float value = QuantizeDrawValue(pointed);
            const int32_t mode = Interpolation();
            const int32_t column = PointerColumn(point.x, mode == 1 || mode == 3, true);
            const int32_t row = IntegerPart(mDrawnRow);
            if (column != mLastColumn)
                t->DrawLine(mLastColumn, mDrawValue, column, value, row, p->GetQuantize());
            else if (column >= 0 && column < t->mX)
                WriteCell(column, row, value);
            mRedraw = true;
        }
    } else {
        // A free stroke ends with one more drag to the point of release.
        DrawDrag1D(point, modifiers);
    }
    ShowTableName();
}

// --- Draw tool, all rows shown

void TableEditing::DrawDown2D(const TPoint& point, int32_t modifiers) {
    TRealArray* t = Table();
    TArrayViewParams* p = Params();
    double position = 0.0;
    // The position itself is not used; the call tests that there is a mapping, since PointerColumn
    // would otherwise answer with the last column.
    if (t == nullptr || p == nullptr || !ColumnPositionAt(point.x, position)) return;
    const int32_t column = PointerColumn(point.x, false, false);
    const int32_t row = PointerRow(point.y);
    p->SetDrawModifier((modifiers & kShift) != 0 ? 2 : (modifiers & kCtrl) != 0 ? 1 : 0);
    // The colour display paints with one preset value. The multi-line display takes the value from
    // the height within the row's band instead.
    float value = p->Get2DDrawValue();
    if (p->GetDisplayStyle() == kMultiLine) value = QuantizeDrawValue(BandValue(point.y, row));
    mDrawValue = value;
    // Tests the key and not the draw modifier, so Ctrl picks a value with Shift held too, although
    // the modifier is then 2.
    if ((modifiers & kCtrl) == 0) {
        WriteCell(column, row, value);
        ShowPosition(column, row, value);
        mRedraw = true;
    } else {
        // Ctrl picks the cell's value as the new 2D draw value.
        const float picked = t->At(Wrap(column, t->mX), Wrap(row, t->mY));
        p->Set2DDrawValue(picked);
        SetInfo(TStr("New Draw Value = %.6f", static_cast<double>(picked)));
    }
    mLastColumn = column;
    mLastRow = row;
}

void TableEditing::DrawDrag2D(const TPoint& point, int32_t /*modifiers*/) {
    TRealArray* t = Table();
    TArrayViewParams* p = Params();
    double position = 0.0;
    if (t == nullptr || p == nullptr || !ColumnPositionAt(point.x, position)) return;
    const int32_t column = PointerColumn(point.x, false, false);
    const int32_t row = PointerRow(point.y);
    // In the colour display the stroke follows the pointer over rows and columns. With Shift, or
    // in another display of all rows, it stays in one row and draws values.
    const bool alongPath = p->GetDisplayStyle() == kColour2D && p->GetDrawModifier() != 2;
    float shownValue = p->Get2DDrawValue();
    int32_t shownRow = row;
    if (alongPath) {
        const float value = p->Get2DDrawValue();
        const int64_t dc = static_cast<int64_t>(column) - mLastColumn;
        const int64_t dr = static_cast<int64_t>(row) - mLastRow;
        // One step per cell along the longer direction, so the path has no gaps. The 64-bit
        // differences cannot overflow for far-off cells of a wrapping table.
        const int64_t n = std::max(std::llabs(dc), std::llabs(dr));
        if (n == 0) {
            WriteCell(column, row, value);
        } else {
            // The cells from the last one up to the new one, which the next drag or the release
            // writes.
            const int64_t limit = std::min<int64_t>(n, static_cast<int64_t>(t->mX) * t->mY + 1);
            // From cell (2, 1) to (6, 3) n is 4 and the cells written are (2, 1), (3, 1), (4, 2)
            // and (5, 2). Only the last steps are walked when the path is longer than the table
            // has cells, which bounds the work of one drag.
            for (int64_t k = n - limit; k < n; ++k) {
                const double f = static_cast<double>(k) / static_cast<double>(n);
                WriteCell(Wrap(mLastColumn + static_cast<int64_t>(std::floor(f * dc)), t->mX),
                          Wrap(mLastRow + static_cast<int64_t>(std::floor(f * dr)), t->mY), value);
            }
        }
        // Moved on in this branch alone; the other branch relies on mLastRow still being the row
        // of the press.
        mLastRow = row;
    } else {
        // The stroke stays in the row of the press.
        const float value = BandValue(point.y, mLastRow);
        if (column == mLastColumn)
            WriteCell(column, mLastRow, QuantizeDrawValue(value));
        else
            t->DrawLine(mLastColumn, mDrawValue, column, value, mLastRow, p->GetQuantize());
        // The value is kept unquantized, and the quantize setting goes to DrawLine with both ends
        // of the line.
        mDrawValue = value;
        shownValue = value;
        shownRow = mLastRow;
    }
    mLastColumn = column;
    ShowPosition(column, shownRow, shownValue);
    mRedraw = true;
}

void TableEditing::DrawUp2D(const TPoint& point, int32_t modifiers) {
    DrawDrag2D(point, modifiers);
    ShowTableName();
}

// --- Select tool

int32_t TableEditing::SelectionColumn(double x) const {
    const TRealArray* t = Table();
    double position = 0.0;
    if (t == nullptr || !ColumnPositionAt(x, position)) return 0;
    // Gives an edge between columns and not a cell: 3.4 is edge 3 and 3.6 is edge 4. The table's
    // width is allowed, as otherwise the last column could not be included.
    return std::clamp(IntegerPart(position + 0.5), 0, t->mX);
}

int32_t TableEditing::SelectionRow(double y) const {
    const TRealArray* t = Table();
    TArrayViewParams* p = Params();
    if (t == nullptr || p == nullptr) return 0;
    // With one row shown the pointer's height means a value, so the row is the one displayed; with
    // all rows shown the pointer decides.
    double position = p->GetRowZoom().GetStart();
    if (IsTwoDimensional() && !RowPositionAt(y, position)) return 0;
    if (!std::isfinite(position)) return 0;
    return std::clamp(IntegerPart(position), 0, t->mY);
}

void TableEditing::SelectDown(const TPoint& point, int32_t modifiers) {
    TRealArray* t = Table();
    TArrayViewParams* p = Params();
    if (t == nullptr || p == nullptr) return;
    // Modifier keys start another tool only over an existing selection: Shift and Ctrl together
    // scale, Shift rotates, Ctrl adds. Without a selection they are ignored and a new one begins.
    if (HasSelection() && (modifiers & (kShift | kCtrl)) != 0) {
        if ((modifiers & kShift) != 0 && (modifiers & kCtrl) != 0) {
            // The mode has to change along with the press, because MouseDrag and MouseUp choose
            // the tool by it.
            p->SetMouseMode(kScale);
            ScaleDown(point);
        } else if ((modifiers & kShift) != 0) {
            p->SetMouseMode(kRotate);
            RotateDown(point);
        } else {
            p->SetMouseMode(kAdd);
            AddDown(point);
        }
        return;
    }
    mStartColumn = SelectionColumn(point.x);
    int32_t row = SelectionRow(point.y);
    if (p->GetSnapToGrid() != 0 && IsTwoDimensional()) {
        // A negative level means there is no grid level to snap to, and the row stays as pointed.
        const int32_t level = p->GetRowGrid().FinestVisibleLevel(p->GetRowZoom());
        if (level >= 0)
            row = std::clamp(IntegerPart(p->GetRowGrid().SnapDown(level, static_cast<float>(row), 1.0f)), 0,
                             t->mY);
    }
    mStartRow = row;
    // Zero lengths drop the former selection at once; the drags then give the new one its extent
    // from the start kept here.
    p->SetCellSelection(mStartColumn, 0, row, 0);
    ShowSelectionText();
    mRedraw = true;
}

void TableEditing::SelectDrag(const TPoint& point) {
    TRealArray* t = Table();
    TArrayViewParams* p = Params();
    if (t == nullptr || p == nullptr) return;
    const int32_t column = SelectionColumn(point.x);
    const int32_t row = SelectionRow(point.y);
    // Sorted, so that dragging up gives the same selection as dragging down.
    int32_t low = std::min(mStartRow, row);
    int32_t high = std::max(mStartRow, row);
    const int32_t level = p->GetSnapToGrid() != 0 && IsTwoDimensional()
                              ? p->GetRowGrid().FinestVisibleLevel(p->GetRowZoom())
                              : -1;
    // Snapping widens the range outwards to grid lines. Without it the pointed row is included by
    // adding 1: from row 2 to row 4 gives low 2, high 5 and 3 rows.
    if (level >= 0) {
        low = IntegerPart(p->GetRowGrid().SnapDown(level, static_cast<float>(low), 1.0f));
        high = IntegerPart(p->GetRowGrid().SnapUp(level, static_cast<float>(high), 1.0f));
    } else {
        high += 1;
    }
    // At least one row is kept, also when both ends snap to the same line. Columns are edges and
    // need no extra 1: from 7 back to 3 starts at 3 with a length of 4.
    const int32_t length = std::max(high - low, 1);
    p->SetCellSelection(std::min(mStartColumn, column), std::abs(column - mStartColumn), low, length);
    ShowSelectionText();
    mRedraw = true;
}

void TableEditing::SelectPanelAreaOnDoubleClick(const TPoint& /*point*/, int32_t /*modifiers*/) {
    TArrayViewParams* p = Params();
    if (Table() == nullptr || p == nullptr) return;
    p->SelectPanelArea();
    ShowSelectionText();
    mRedraw = true;
}

// --- Rotate, add, scale

void TableEditing::RotateDown(const TPoint& point) {
    if (Table() == nullptr) return;
    SaveUndoCopy();
    mLastMouse = point;
    // These hold the cells rotated so far in the stroke; a remainder from an earlier one would
    // make the first drag jump.
    mRotatedX = mRotatedY = 0;
    mAddAccumulated = mAddApplied = 0.0f;
    SetInfo("Rotate Mode");
}

void TableEditing::RotateDrag(const TPoint& point) {
    TRealArray* t = Table();
    TArrayViewParams* p = Params();
    if (t == nullptr || p == nullptr) return;
    const float columnScale = p->GetXZoom().GetPixelsPerUnit();
    const float rowScale = p->GetRowZoom().GetPixelsPerUnit();
    const int32_t ax =
        Maps(columnScale) ? IntegerPart((point.x - mPressed.x) / columnScale + 0.5) : mRotatedX;
    const int32_t ay = Maps(rowScale) ? IntegerPart((point.y - mPressed.y) / rowScale + 0.5) : mRotatedY;
    const int32_t x = p->GetSelectionStart(), width = p->GetSelectionLength();
    const int32_t y = p->GetRowSelectionStart(), height = p->GetRowSelectionLength();
    // The table already carries the earlier drags, so only the difference is applied: with 2
    // rotated before and 3 wanted, one more. A region a single cell wide has nothing to rotate.
    const int32_t dx = width < 2 ? 0 : ax - mRotatedX;
    const int32_t dy = height < 2 ? 0 : ay - mRotatedY;
    // With one row shown, movement up or down does not rotate the rows, even when the selection
    // covers several.
    if (!IsTwoDimensional()) {
        if (dx != 0) t->CopyRegionFrom(x, width, dx, y, height, 0);
        SetInfo(TStr("Rotation Amount = %d", ax));
    } else {
        if (dx != 0 || dy != 0) t->CopyRegionFrom(x, width, dx, y, height, dy);
        SetInfo(TStr("Rotation Amount = [X: %d, Y: %d]", ax, ay));
    }
    mRotatedX = ax;
    mRotatedY = ay;
    mLastMouse = point;
    mRedraw = true;
}

void TableEditing::RotateUp() {
    ShowTableName();
    if (TArrayViewParams* p = Params()) p->SetMouseMode(kSelect);
}

void TableEditing::AddDown(const TPoint& point) {
    if (Table() == nullptr) return;
    SaveUndoCopy();
    mLastMouse = point;
    mAddAccumulated = mAddApplied = 0.0f;
    SetInfo("Add Mode");
}

void TableEditing::AddDrag(const TPoint& point) {
    TRealArray* t = Table();
    TArrayViewParams* p = Params();
    if (t == nullptr || p == nullptr) return;
    // Measured from the last event, unlike rotate and scale, since the amounts are summed up in
    // mAddAccumulated.
    const int32_t dy = point.y - mLastMouse.y;
    if (dy != 0) {
        double d = 0.0;
        if (!IsTwoDimensional()) {
            const float scale = p->GetValueZoom().GetPixelsPerUnit();
            // The sign turns because pixels count downwards: 10 pixels up at 100 pixels per unit
            // add 0.1.
            if (Maps(scale)) d = -dy / static_cast<double>(scale);
        } else if (mHeight > 0) {
            // Without a value axis the height of the area stands for the table's range: 10 pixels
            // up of 200 add 0.1 for a range of 2.
            d = -dy * static_cast<double>(t->mMaximum - t->mMinimum) / mHeight;
        }
        mAddAccumulated += static_cast<float>(d);
    }
    // The sum is quantized and not the single movement, so movements smaller than a step can add
    // up to one.
    const float q = QuantizeDrawValue(mAddAccumulated);
    if (q != mAddApplied) {
        // Earlier drags are in the cells already, so just the difference to the amount applied is
        // added.
        t->OffsetRegion(q - mAddApplied, p->GetSelectionStart(), p->GetSelectionLength(),
                        p->GetRowSelectionStart(), p->GetRowSelectionLength());
        mAddApplied = q;
    }
    SetInfo(TStr("Add Amount = %.4g", static_cast<double>(q)));
    mLastMouse = point;
    mRedraw = true;
}

void TableEditing::AddUp() {
    ShowTableName();
    // Everything is deselected first, which leaves this module as the selected one.
    if (TEnsemble* ensemble = EnsembleOf(mModule)) DeselectAllModules(*ensemble);
    SetModuleSelected(mModule, true);
    if (TArrayViewParams* p = Params()) p->SetMouseMode(kSelect);
}

void TableEditing::ScaleDown(const TPoint& point) {
    TRealArray* t = Table();
    TArrayViewParams* p = Params();
    if (t == nullptr || p == nullptr) return;
    mPressed = point;
    SaveUndoCopy();
    // Taken before any scaling and freed by ScaleUp; reset also frees a region left from an
    // earlier press.
    SavedRegion().reset(t->CopyRegion(p->GetSelectionStart(), p->GetSelectionLength(),
                                      p->GetRowSelectionStart(), p->GetRowSelectionLength()));
    SetInfo("Scale Mode");
}

void TableEditing::ScaleDrag(const TPoint& point) {
    TRealArray* t = Table();
    TArrayViewParams* p = Params();
    if (t == nullptr || p == nullptr) return;
    // One pixel is one percent: 50 pixels up give 1.5, 100 pixels down give 0, and farther down
    // the factor turns negative and inverts the values.
    const double factor = (point.y - mPressed.y) * -0.01 + 1.0;
    if (const TRealArray* saved = SavedRegion().get()) {
        const int32_t x = p->GetSelectionStart(), width = p->GetSelectionLength();
        const int32_t y = p->GetRowSelectionStart(), height = p->GetRowSelectionLength();
        // Each step starts from the saved values. Scaling the scaled cells again would multiply
        // the factors, and after a factor of 0 nothing could be brought back.
        t->PasteFrom(*saved, x, width, y, height);
        // Both factors are the same, so the region is scaled evenly.
        t->ScaleRegionRamp(static_cast<float>(factor), static_cast<float>(factor), x, width, y, height);
    }
    SetInfo(TStr("Scale Amount = %4.0f %%", factor * 100.0));
    mRedraw = true;
}

void TableEditing::ScaleUp(const TPoint& point) {
    ScaleDrag(point);
    // Released after the last drag, which still restores from it.
    SavedRegion().reset();
    ShowTableName();
    if (TArrayViewParams* p = Params()) p->SetMouseMode(kSelect);
}

// --- Data commands

void TableEditing::CopyData() {
    TRealArray* t = Table();
    TArrayViewParams* p = Params();
    TEnsemble* ensemble = EnsembleOf(mModule);
    if (t == nullptr || p == nullptr || ensemble == nullptr || !HasSelection()) return;
    // The clipboard gets a table made for it, so later edits of the source do not show in it.
    ensemble->SetTableClipboard(t->CopyRegion(p->GetSelectionStart(), p->GetSelectionLength(),
                                              p->GetRowSelectionStart(), p->GetRowSelectionLength()));
}

void TableEditing::CutData() {
    TRealArray* t = Table();
    TArrayViewParams* p = Params();
    if (t == nullptr || p == nullptr || !HasSelection()) return;
    // The undo copy and the clipboard copy must both be taken before the cells are overwritten.
    // The table keeps its size; the region is set to the default value.
    SaveUndoCopy();
    CopyData();
    t->FillRegion(t->mDefault, p->GetSelectionStart(), p->GetSelectionLength(), p->GetRowSelectionStart(),
                  p->GetRowSelectionLength());
    mRedraw = true;
}

void TableEditing::PasteData() {
    TRealArray* t = Table();
    TArrayViewParams* p = Params();
    TEnsemble* ensemble = EnsembleOf(mModule);
    if (p == nullptr || ensemble == nullptr) return;
    const int32_t x = p->GetSelectionStart(), width = p->GetSelectionLength();
    const int32_t y = p->GetRowSelectionStart(), height = p->GetRowSelectionLength();
    // A table on the clipboard takes precedence over audio, which is looked at only when there is
    // none.
    if (const TRealArray* clip = ensemble->GetTableClipboard()) {
        if (t != nullptr) {
            if (width <= 0 || height <= 0) return; // a length of 0 would mean "to the end"
            SaveUndoCopy();
            t->PasteFrom(*clip, x, width, y, height);
            mRedraw = true;
            return;
        }
        // The module has no table yet, so one is made with the clip's range, step and units.
        // HandleCommand allows Paste only with a selection, and so with a table; this part is
        // reached through a direct call.
        auto* table = new TRealArray(ensemble);
        table->mMinimum = clip->mMinimum;
        table->mMaximum = clip->mMaximum;
        table->mDefault = clip->mDefault;
        table->mStep = clip->mStep;
        table->mDisplay = clip->mDisplay;
        table->mXUnits = clip->mXUnits;
        table->mYUnits = clip->mYUnits;
        table->UpdateColourScale();
        // Any result but 0 is a failure. The module has not been given the table yet, so it is
        // deleted here.
        if (table->SetSize(clip->mX, clip->mY) != 0) {
            delete table;
            return;
        }
        // The lengths of 0 stand for the whole table, the same meaning the branch above has to
        // avoid.
        table->PasteFrom(*clip, 0, 0, 0, 0);
        mModule.SetTable(table);
        mRedraw = true;
        return;
    }
    if (IAudioBuf* audio = ensemble->GetAudioClipboard()) {
        if (t != nullptr) {
            if (width <= 0 || height <= 0) return;
            SaveUndoCopy();
            t->PasteFromAudio(*audio, x, width, y, height);
            mRedraw = true;
            return;
        }
        auto* table = new TRealArray(ensemble);
        // The table takes its content from the audio in one call; on failure it is still this
        // function's to delete.
        if (table->SetFromAudio(*audio) != 0) {
            delete table;
            return;
        }
        mModule.SetTable(table);
        mRedraw = true;
    }
}

void TableEditing::TrimSelection() {
    TRealArray* t = Table();
    TArrayViewParams* p = Params();
    if (t == nullptr || p == nullptr || !HasSelection()) return;
    SaveUndoCopy();
    // A result of 0 means the table was trimmed. The old selection no longer fits then, and the
    // whole new table is selected; after a failure the selection stays.
    if (t->TrimToRegion(p->GetSelectionStart(), p->GetSelectionLength(), p->GetRowSelectionStart(),
                        p->GetRowSelectionLength()) == 0)
        p->SetCellSelection(0, t->mX, 0, t->mY);
    mRedraw = true;
}

// --- Menu commands

bool TableEditing::HandleCommand(int32_t id, int32_t phase, int32_t* value) {
    TRealArray* t = Table();
    TArrayViewParams* p = Params();
    // Without view parameters no id is taken, not even the commands that concern the table alone.
    if (p == nullptr) return false;
    int32_t ignored = 0;
    int32_t& answer = value != nullptr ? *value : ignored;
    const bool selection = HasSelection();
    // Answers all three phases for a command. The action runs only when the command is enabled, so
    // the actions below use the table without testing it, provided their condition covers it. The
    // true it returns says that the id is known.
    const auto flag = [&](bool enabled, bool checked, auto&& run) {
        if (phase == kPhaseEnabled)
            answer = enabled ? 1 : 0;
        else if (phase == kPhaseChecked)
            answer = checked ? 1 : 0;
        else if (phase == kPhaseExecute && enabled)
            run();
        return true;
    };
    const int32_t mode = p->GetMouseMode();
    const int32_t style = p->GetDisplayStyle();
    // The display style and the scroll bars are steps of the ensemble's history.
    const auto execute = [&](std::unique_ptr<BaseCommand> command) {
        // Without an ensemble there is no history, so the command is carried out directly.
        if (TEnsemble* ensemble = EnsembleOf(mModule))
            ensemble->GetUndoManager().Execute(std::move(command));
        else
            command->Do();
        mRedraw = true;
    };
    const auto setStyle = [&](int32_t s) {
        return flag(true, style == s, [&] { execute(std::make_unique<ArrayGraphCmd>(&mModule, s)); });
    };
    switch (id) {
    case kCmdDrawMode:
        return flag(true, mode == kDraw, [&] { p->SetMouseMode(kDraw); });
    case kCmdSelectMode:
        return flag(true, mode == kSelect, [&] { p->SetMouseMode(kSelect); });
    case kCmdControlMode:
        return flag(true, mode == kControl, [&] { p->SetMouseMode(kControl); });
    case kCmdLoad:
        return flag(true, false, [&] { OpenTableFileDialog(&mModule); });
    case kCmdSave:
        // Saving needs a file and a change since the last save. That change is noted by
        // UpdateMapping when it collects the modified flag, so Save becomes available after the
        // next mapping update.
        return flag(t != nullptr && !t->GetPath().empty() && t->mModifiedSinceSave != 0, false,
                    [&] { SaveTableDataDialog(*t); });
    case kCmdSaveAs:
        return flag(t != nullptr, false, [&] { SaveTableDataDialog2(*t); });
    case kCmdReload:
        return flag(t != nullptr && !t->GetPath().empty(), false, [&] {
            t->ReloadFile();
            mRedraw = true;
        });
    case kCmdShowAll:
        return flag(t != nullptr, false, [&] {
            p->ShowAllX();
            // The vertical axis holds rows when all are shown and values when one is, so another
            // axis is fitted in each case.
            if (IsTwoDimensional())
                p->ShowAllRows();
            else
                p->ShowAllY();
            // The new zoom is applied at once instead of waiting for the next update.
            UpdateMapping();
            mRedraw = true;
        });
    case kCmdShowSelection:
        return flag(selection, false, [&] {
            p->ZoomToSelection();
            if (IsTwoDimensional())
                p->GetRowZoom().ZoomToSpan(static_cast<float>(p->GetRowSelectionStart()),
                                           static_cast<float>(p->GetRowSelectionLength()));
            UpdateMapping();
            mRedraw = true;
        });
    case kCmdNextRow:
        return flag(t != nullptr && t->mY > 1, false, [&] { StepRow(1); });
    case kCmdPreviousRow:
        return flag(t != nullptr && t->mY > 1, false, [&] { StepRow(-1); });
    case kCmdPixel:
        return setStyle(kPixel);
    case kCmdLine:
        return setStyle(kLine);
    case kCmdLineFill:
        return setStyle(kLineFill);
    case kCmdFill:
        return setStyle(kFill);
    case kCmdMultiLine:
        return setStyle(kMultiLine);
    case kCmdColour2D:
        return setStyle(kColour2D);
    case kCmdShowRead:
        // The setting switches between 0 and 2; any value but 0 counts as checked.
        return flag(true, p->GetShowReadPosition() != 0,
                    [&] { p->SetShowReadPosition(p->GetShowReadPosition() == 0 ? 2 : 0); });
    case kCmdShowWrite:
        return flag(true, p->GetShowWritePosition() != 0,
                    [&] { p->SetShowWritePosition(p->GetShowWritePosition() == 0 ? 2 : 0); });
    case kCmdRuler:
        return flag(true, p->GetRulerVisible() != 0,
                    [&] { p->SetRulerVisible(p->GetRulerVisible() == 0 ? 1 : 0); });
    case kCmdHScroll:
        return flag(true, p->GetHScrollVisible() != 0, [&] {
            execute(std::make_unique<HScrollVisibleCmd>(&mModule, p->GetHScrollVisible() == 0));
        });
    case kCmdVScroll:
        return flag(true, p->GetVScrollVisible() != 0, [&] {
            execute(std::make_unique<VScrollVisibleCmd>(&mModule, p->GetVScrollVisible() == 0));
        });
    case kCmdSelectAll:
    case kCmdSelectXAll:
    case kCmdSelectYAll:
        return flag(t != nullptr, false, [&] {
            // Select All runs both lines, Select X All the first alone and Select Y All the second
            // alone.
            if (id != kCmdSelectYAll) p->SelectPanelAreaX();
            if (id != kCmdSelectXAll) p->SelectPanelAreaY();
            ShowSelectionText();
            mRedraw = true;
        });
    case kCmdSnap:
        return flag(true, p->GetSnapToGrid() != 0, [&] { p->SetSnapToGrid(p->GetSnapToGrid() == 0); });
    case kCmdQuantize:
        return flag(true, p->GetQuantize() != 0, [&] { p->SetQuantize(p->GetQuantize() == 0); });
    case kCmdMirrorX:
    case kCmdMirrorY:
        return flag(selection, false, [&] {
            SaveUndoCopy();
            const int32_t x = p->GetSelectionStart(), width = p->GetSelectionLength();
            const int32_t y = p->GetRowSelectionStart(), height = p->GetRowSelectionLength();
            if (id == kCmdMirrorX)
                t->MirrorX(x, width, y, height);
            else
                t->MirrorY(x, width, y, height);
            mRedraw = true;
        });
    case kCmdProcess:
    case kCmdDrawValue:
        // The processing dialog works on the selected region of the table.
        return flag(gProcessingRunner != nullptr && t != nullptr && selection, false, [&] {
            gProcessingRunner(mModule);
            mRedraw = true;
        });
    case kCmdTrim:
        // The view of each panel runs it; the table is trimmed by the first.
        return flag(selection, false, [&] { TrimSelection(); });
    case kCmdDeleteRows:
        return flag(selection, false, [&] {
            SaveUndoCopy();
            // After a successful deletion the selected rows are gone, so the row selection is
            // emptied and the columns are kept. With no rows selected the command is disabled, and
            // repeating it deletes nothing more.
            if (t->DeleteRows(p->GetRowSelectionStart(), p->GetRowSelectionLength()) == 0)
                p->SetCellSelection(p->GetSelectionStart(), p->GetSelectionLength(), 0, 0);
            mRedraw = true;
        });
    case kCmdInsertRows:
        return flag(selection, false, [&] {
            SaveUndoCopy();
            // The selection gives the place and the number: rows 2 to 4 selected ask for 3 rows at
            // row 2.
            t->InsertRows(p->GetRowSelectionStart(), p->GetRowSelectionLength());
            mRedraw = true;
        });
    case kCmdTableUndo:
        return flag(t != nullptr && t->CanUndo(), false, [&] {
            t->Undo();
            mRedraw = true;
        });
    case kCmdCopy:
        return flag(selection, false, [&] { CopyData(); });
    case kCmdCut:
        return flag(selection, false, [&] { CutData(); });
    case kCmdPaste: {
        const TEnsemble* ensemble = EnsembleOf(mModule);
        // Either clipboard will do; PasteData decides between them.
        const bool filled = ensemble != nullptr && (ensemble->GetTableClipboard() != nullptr ||
                                                    ensemble->GetAudioClipboard() != nullptr);
        return flag(selection && filled, false, [&] { PasteData(); });
    }
    default:
        return false;
    }
}

void TableEditing::StepRow(int32_t delta) {
    TRealArray* t = Table();
    TArrayViewParams* p = Params();
    if (t == nullptr || p == nullptr) return;
    TZoomParams& rows = p->GetRowZoom();
    // Under auto fit the start of the shown range is taken as the current row, otherwise the
    // position that was set.
    const float position = rows.IsAutoFit() != 0 ? rows.GetStart() : rows.GetPosition();
    const int32_t current = std::isfinite(position) ? std::clamp(IntegerPart(position), 0, t->mY - 1) : 0;
    // Stepping wraps at both ends: in a table of 8 rows, 7 is followed by 0, and 0 is preceded by
    // 7.
    const int32_t next = Wrap(static_cast<int64_t>(current) + delta, t->mY);
    // Left before the row is placed, because fitting the rows sets a position of its own and would
    // undo the step.
    if (rows.IsAutoFit() != 0) rows.LeaveAutoFit();
    rows.PlacePosition(static_cast<float>(next));
    // Has to come before the text, which reads the applied mapping.
    UpdateMapping();
    ShowRangeText();
    mRedraw = true;
}

// --- Keys

void TableEditing::OnKey(int32_t keyValue) {
    TRealArray* t = Table();
    TArrayViewParams* p = Params();
    if (t == nullptr || p == nullptr) return;
    // The low 16 bits name the key, and the modifiers are flags above them.
    const int32_t key = keyValue & 0xffff;
    const bool shift = (keyValue & kShift) != 0;
    const bool ctrl = (keyValue & kCtrl) != 0;
    const bool twoD = IsTwoDimensional();
    // Zooming in leaves auto fit first; zooming out at the largest span switches auto fit on.
    const auto zoom = [&](TZoomParams& z, bool in) {
        // Under auto fit zooming out has nothing to do, and the first zoom in just leaves the fit;
        // the span is halved from the next press on.
        if (z.IsAutoFit() != 0) {
            if (in) z.LeaveAutoFit();
            return;
        }
        // The span actually shown is preferred; the stored one serves while none has been applied.
        const float span = z.GetShownSpan() > 0.0f ? z.GetShownSpan() : z.GetSpan();
        if (in)
            z.PlaceSpan(span * 0.5f);
        else if (!z.PlaceSpan(span * 2.0f))
            z.SetAutoFit(1);
    };
    const auto scroll = [&](TZoomParams& z, float quarters) {
        if (z.IsAutoFit() != 0) z.LeaveAutoFit();
        const float span = z.GetShownSpan() > 0.0f ? z.GetShownSpan() : 1.0f;
        // Moves by a quarter of what is shown: at a span of 40 one key press scrolls by 10.
        z.PlacePosition(z.GetPosition() + quarters * span * 0.25f);
    };
    const auto moveSelection = [&](bool rows, bool startNotLength, int32_t delta) {
        int32_t x = p->GetSelectionStart(), w = p->GetSelectionLength();
        int32_t y = p->GetRowSelectionStart(), h = p->GetRowSelectionLength();
        // Picks the one number of the four that changes; the selection is then set again as a
        // whole.
        int32_t& field = rows ? (startNotLength ? y : h) : (startNotLength ? x : w);
        field += delta;
        p->SetCellSelection(x, w, y, h);
        ShowSelectionText();
        mRedraw = true;
    };
    bool mapped = true;
    switch (key) {
    case kKeyTab: {
        const int32_t mode = p->GetMouseMode();
        // Tab goes from select to draw, to control and back to select. Any other mode, such as
        // scale, also leads to select.
        p->SetMouseMode(mode == kSelect ? kDraw : mode == kDraw ? kControl : kSelect);
        return;
    }
    case kKeyPageUp:
        StepRow(-1);
        return;
    case kKeyPageDown:
        StepRow(1);
        return;
    case kKeyUp:
    case kKeyDown: {
        const bool up = key == kKeyUp;
        // Ctrl with Shift is tested before Ctrl alone, which would otherwise catch it. With one
        // row shown neither test holds, and these keys zoom or scroll the values.
        if (twoD && ctrl && shift) {
            moveSelection(true, true, up ? -1 : 1);
            return;
        }
        if (twoD && ctrl) {
            // The length changes in select mode only; in the other modes the key is used up
            // without effect.
            if (p->GetMouseMode() == kSelect) moveSelection(true, false, up ? -1 : 1);
            return;
        }
        // Up leads to smaller row numbers but to larger values, because rows are counted downwards
        // and values upwards; hence the opposite signs.
        if (shift)
            zoom(twoD ? p->GetRowZoom() : p->GetValueZoom(), up);
        else if (twoD)
            scroll(p->GetRowZoom(), up ? -1.0f : 1.0f);
        else
            scroll(p->GetValueZoom(), up ? 1.0f : -1.0f);
        break;
    }
    case kKeyLeft:
    case kKeyRight: {
        const bool left = key == kKeyLeft;
        if (ctrl && shift) {
            moveSelection(false, true, left ? -1 : 1);
            return;
        }
        // As with the vertical keys, Ctrl with Shift moves the start and Ctrl alone changes the
        // length, here for columns in either kind of display.
        if (ctrl) {
            if (p->GetMouseMode() == kSelect) moveSelection(false, false, left ? -1 : 1);
            return;
        }
        if (shift)
            zoom(p->GetXZoom(), left);
        else
            scroll(p->GetXZoom(), left ? -1.0f : 1.0f);
        break;
    }
    default:
        mapped = false;
        break;
    }
    if (mapped) {
        // The mapping is brought up to date first, so that the range text shows the result of this
        // key.
        UpdateMapping();
        ShowRangeText();
        mRedraw = true;
    }
}

// --- Mapping update

bool TableEditing::FitRows() {
    TRealArray* t = Table();
    TArrayViewParams* p = Params();
    if (t == nullptr || p == nullptr) return false;
    TZoomParams& rows = p->GetRowZoom();
    const float count = static_cast<float>(t->mY);
    // The alignment sets which part of the table the position stands for: 8 rows with an alignment
    // of 0.5 give position 4, the middle.
    bool changed = rows.PlacePosition(count * rows.GetAlign());
    // The call stands before the ||, so the span is set even when the position has changed
    // already.
    changed = rows.PlaceSpan(count) || changed;
    rows.Apply(0.0f, count);
    return changed;
}

bool TableEditing::UpdateMapping() {
    TRealArray* t = Table();
    TArrayViewParams* p = Params();
    if (t == nullptr || p == nullptr) return false;
    bool changed = false;
    // Reading and clearing are one step, so a write that sets the flag in between is not lost but
    // found at the next update.
    if (t->mModified.exchange(0, std::memory_order_relaxed) != 0) {
        t->RefreshClientViews();
        // Kept apart from the modified flag, which is cleared here; it enables the Save command.
        t->mModifiedSinceSave = 1;
        changed = true;
    }
    const float columns = static_cast<float>(t->mX);
    const float rows = static_cast<float>(t->mY);
    TZoomParams& xZoom = p->GetXZoom();
    TZoomParams& rowZoom = p->GetRowZoom();
    // Sizes and bounds are set before Apply, so the mapping is worked out from the present area
    // and table.
    xZoom.SetSize(mWidth);
    rowZoom.SetSize(mHeight);
    // The span runs from one column to the point where the whole table fits one pixel: 300 pixels
    // and 100 columns allow 30000. The outer maximum keeps the bounds in order for a width of 0.
    xZoom.SetSpanBounds(1.0f, std::max(1.0f, static_cast<float>(mWidth) * columns));
    rowZoom.SetSpanBounds(1.0f, std::max(1.0f, static_cast<float>(mHeight) * rows));
    if (!IsTwoDimensional()) {
        TZoomParams& values = p->GetValueZoom();
        values.SetSize(mHeight);
        values.SetPositionBounds(t->mMinimum, t->mMaximum);
        const float span = t->GetValueSpan();
        // The closest zoom shows one step of the table, or 1e-6 without a step, but never more
        // than the table's full span, so the lower bound cannot pass the upper one.
        values.SetSpanBounds(t->mStep > 0.0f ? std::min(t->mStep, span) : std::min(span, 1e-6f), span);
        values.Apply(t->mMinimum, t->mMaximum);
    }
    xZoom.Apply(0.0f, columns);
    if (IsTwoDimensional()) {
        if (rowZoom.IsAutoFit() != 0)
            changed |= FitRows();
        else
            rowZoom.Apply(0.0f, rows);
    } else {
        rowZoom.Apply(0.0f, rows);
    }
    // The pixel-to-cell tables follow the mapping when it changed (their computation refreshes the
    // module's views).
    const float mapped[kMappedWords] = {
        xZoom.GetStart(),
        xZoom.GetShownSpan(),
        xZoom.GetPixelsPerUnit(),
        rowZoom.GetStart(),
        rowZoom.GetShownSpan(),
        rowZoom.GetPixelsPerUnit(),
        static_cast<float>(p->GetDisplayStyle()),
        static_cast<float>(p->GetColumnIndexCount()),
        static_cast<float>(p->GetRowIndexCount()),
    };
    // The tables are computed again only when one of these numbers differs. The first pass always
    // computes, since mMapped holds no mapping by then.
    if (!mMappedOnce || !std::equal(mapped, mapped + kMappedWords, mMapped)) {
        // Stored before the computation, so a view refresh that leads back here finds the mapping
        // unchanged instead of computing again.
        std::copy(mapped, mapped + kMappedWords, mMapped);
        mMappedOnce = true;
        p->ComputeIndexTables();
        changed = true;
    }
    // Called at each update; it compares with what was sent before and stays quiet when the range
    // is the same.
    SendVisibleRange();
    if (changed) mRedraw = true;
    return changed;
}

void TableEditing::SendVisibleRange() {
    TRealArray* t = Table();
    TArrayViewParams* p = Params();
    if (t == nullptr || p == nullptr || mWidth <= 0 || mHeight <= 0) return;
    const TZoomParams& xZoom = p->GetXZoom();
    const TZoomParams& rowZoom = p->GetRowZoom();
    // Without usable scales the range has no meaning, and the values sent last stay in force.
    if (!Maps(xZoom.GetPixelsPerUnit()) || !Maps(rowZoom.GetPixelsPerUnit())) return;
    const bool twoD = IsTwoDimensional();
    // Start and length of the columns, then of the rows. With one row shown, the row's number and
    // a length of 0 are sent.
    const float range[4] = {
        xZoom.PixelToValue(0.0f),
        xZoom.GetShownSpan(),
        twoD ? rowZoom.PixelToValue(0.0f) : rowZoom.GetStart(),
        twoD ? rowZoom.GetShownSpan() : 0.0f,
    };
    // Decided before the loop, which overwrites the values compared. The first sending does not
    // count as a change of rows.
    const bool rowsChanged = mRangeSent && (range[2] != mSentRange[2] || range[3] != mSentRange[3]);
    for (int32_t i = 0; i < 4; ++i) {
        // The first time all four are sent, later just those that differ.
        if (mRangeSent && range[i] == mSentRange[i]) continue;
        mSentRange[i] = range[i];
        const TParamUnitsParams& units = i < 2 ? t->mXUnits : t->mYUnits;
        const int32_t output = kFirstRangeOutput + i;
        // The four values go to consecutive outputs. A module with fewer outputs skips the missing
        // ones, and the value is still noted as sent.
        if (OutputCountOf(mModule) > output)
            mModule.SetOutputAndSend(output, output, units.ToUnits(range[i], false));
    }
    mRangeSent = true;
    if (rowsChanged) {
        mModule.UpdatePanelViews(kRefreshRows);
        mRedraw = true;
    }
}

// --- Texts

void TableEditing::SetInfo(const TStr& text) {
    if (TArrayViewParams* p = Params()) p->SetLabel(text);
}

std::string TableEditing::GetInfoText() const {
    const TArrayViewParams* p = Params();
    return p != nullptr ? std::string(p->GetLabel().GetText()) : std::string();
}

void TableEditing::ShowTableName() {
    const TRealArray* t = Table();
    // The table's path serves as its name; without a table the line is emptied.
    SetInfo(t != nullptr ? TStr(t->GetPath().c_str()) : TStr(""));
}

void TableEditing::ShowPosition(int32_t column, int32_t row, float value) {
    const TRealArray* t = Table();
    if (t == nullptr) return;
    std::string text = "Pos = [";
    text += t->mXUnits.Format(static_cast<float>(column), false).GetText();
    // The second coordinate is left out for a table of a single row.
    if (t->mY > 1) {
        text += ", ";
        text += t->mYUnits.Format(static_cast<float>(row), false).GetText();
    }
    text += "], Value = ";
    text += TStr("%g", static_cast<double>(value)).GetText();
    SetInfo(TStr(text.c_str()));
}

void TableEditing::ShowRangeText() {
    const TRealArray* t = Table();
    TArrayViewParams* p = Params();
    double first = 0.0, last = 0.0;
    // When an end cannot be mapped, the function returns and the former text stays.
    if (t == nullptr || p == nullptr || !ColumnPositionAt(0.0, first) ||
        !ColumnPositionAt(mWidth + 1.0, last))
        return;
    std::string text = "X Range = [";
    text += t->mXUnits.Format(static_cast<float>(first), false).GetText();
    text += " - ";
    text += t->mXUnits.Format(static_cast<float>(last), false).GetText();
    text += "] ";
    if (t->mY > 1) {
        if (!IsTwoDimensional()) {
            float low = 0.0f, high = 0.0f;
            text += "Y Pos = ";
            text += t->mYUnits.Format(p->GetRowZoom().GetStart(), false).GetText();
            // y = mHeight - 1 is the bottom pixel and gives the low value. y = -2 lies two pixels
            // above the top, pixel mHeight + 1, just as the columns are read at mWidth + 1.
            if (ValueAt(mHeight - 1.0, low) && ValueAt(-2.0, high)) {
                text += TStr(" Value Range = [%g - %g]", static_cast<double>(low), static_cast<double>(high))
                            .GetText();
            }
        } else {
            double top = 0.0, bottom = 0.0;
            if (RowPositionAt(0.0, top) && RowPositionAt(mHeight + 1.0, bottom)) {
                text += "Y Range = [";
                text += t->mYUnits.Format(static_cast<float>(top), false).GetText();
                text += " - ";
                text += t->mYUnits.Format(static_cast<float>(bottom), false).GetText();
                text += "]";
            }
        }
    }
    SetInfo(TStr(text.c_str()));
}

void TableEditing::ShowSelectionText() {
    const TRealArray* t = Table();
    const TArrayViewParams* p = Params();
    if (t == nullptr || p == nullptr) return;
    const int32_t x = p->GetSelectionStart(), w = p->GetSelectionLength();
    const int32_t y = p->GetRowSelectionStart(), h = p->GetRowSelectionLength();
    std::string text = "Select X Range = [";
    text += t->mXUnits.Format(static_cast<float>(x), false).GetText();
    text += " - ";
    // The end shown is the first column after the selection: start 4 and length 3 read as 4 - 7.
    // The rows below follow the same rule.
    text += t->mXUnits.Format(static_cast<float>(x + w), false).GetText();
    text += "] ";
    if (t->mY > 1) {
        text += "Y Range = [";
        text += t->mYUnits.Format(static_cast<float>(y), false).GetText();
        text += " - ";
        text += t->mYUnits.Format(static_cast<float>(y + h), false).GetText();
        text += "]";
    }
    SetInfo(TStr(text.c_str()));
}
