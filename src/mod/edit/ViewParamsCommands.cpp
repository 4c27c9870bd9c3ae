/*
 * Carries out the edits of a module's display settings so that they can be undone. Do looks the
 * settings record up through the module, saves the current value and writes the new one; Undo
 * looks the record up again and writes the saved value. No record pointer is kept between the two,
 * and a missing record ends the call with nothing changed. Because redo runs Do again, the saved
 * value is read afresh at that time. The auto-fit commands differ: they save nothing, and undo
 * writes the opposite state. Small lookup helpers at the top serve all the commands.
 */
#include "ViewParamsCommands.h"

#include "TSModul.h"
#include "ViewParams.h"

#include <string>

namespace {

// The module's record of each kind; null without one.
TXYViewParams* XYOf(TSModul* module) {
    // A null module counts as one without the record, so callers need a single null test for both
    // cases.
    return module != nullptr ? module->mpXYViewParams : nullptr;
}
TBitmapCtrlViewParams* PictureOf(TSModul* module) {
    return module != nullptr ? module->mpBitmapViewParams : nullptr;
}
TWaveformViewParams* WaveformOf(TSModul* module) {
    return module != nullptr ? module->mpWaveformViewParams : nullptr;
}
TArrayViewParams* TableOf(TSModul* module) {
    return module != nullptr ? module->mpArrayViewParams : nullptr;
}

// The grid of the kind; the rows' grid only of a table.
TGridParams* GridOf(TSModul* module, DisplayGrid grid) {
    // The X and value grids live in the waveform record, the row grid in the table record. A null
    // answer tells the grid commands to do nothing.
    switch (grid) {
    case DisplayGrid::X:
        if (TWaveformViewParams* params = WaveformOf(module)) return &params->GetXGrid();
        return nullptr;
    case DisplayGrid::Y:
        if (TArrayViewParams* table = TableOf(module)) return &table->GetRowGrid();
        return nullptr;
    case DisplayGrid::Value:
        if (TWaveformViewParams* params = WaveformOf(module)) return &params->GetValueAxisGrid();
        return nullptr;
    }
    // Reached only by a value outside the three enumerators.
    return nullptr;
}

// After a grid changed: the display settings are marked changed and every grid is drawn anew.
void GridChanged(TSModul* module) {
    // Callers come here only after GridOf has found a grid, so the module is known to be non-null.
    module->mViewParamsChanged = 1;
    // The waveform record is used untested below, so a module whose row grid is edited must have
    // it beside its table record.
    TWaveformViewParams* params = WaveformOf(module);
    if (TArrayViewParams* table = TableOf(module)) table->GetRowGrid().SetChanged(1);
    params->InvalidateViews();
}

// Value leaves the switch and shares the final return, which gives the function an answer for any
// other number too.
const char* GridName(DisplayGrid grid) {
    switch (grid) {
    case DisplayGrid::X:
        return "X Grid On/Off";
    case DisplayGrid::Y:
        return "Y Grid On/Off";
    case DisplayGrid::Value:
        break;
    }
    return "Value Grid On/Off";
}

} // namespace

// --- XY field ----------------------------------------------------------------------------------

SetXYObjectTypeCmd::SetXYObjectTypeCmd(TSModul* module, int32_t type) : mpModule(module), mNew(type) {
    SetName("Set XY Object Type");
}

// The old type is read before the new one is stored, and the views are notified last so that they
// redraw from the updated record.
void SetXYObjectTypeCmd::Do() {
    TXYViewParams* params = XYOf(mpModule);
    if (params == nullptr) return;
    mOld = params->GetObjectType();
    params->SetObjectType(mNew);
    params->NotifyViews(TCtrlViewParams::kRefreshRedraw);
}

void SetXYObjectTypeCmd::Undo() {
    TXYViewParams* params = XYOf(mpModule);
    if (params == nullptr) return;
    params->SetObjectType(mOld);
    params->NotifyViews(TCtrlViewParams::kRefreshRedraw);
}

SetXYCursorTypeCmd::SetXYCursorTypeCmd(TSModul* module, int32_t type) : mpModule(module), mNew(type) {
    SetName("Set XY Cursor Type");
}

// Setting a type can also change the arm lengths, so both arms are saved along with the type
// before it is set.
void SetXYCursorTypeCmd::Do() {
    TXYViewParams* params = XYOf(mpModule);
    if (params == nullptr) return;
    mOld = params->GetCursorType();
    mOldArmX = params->GetCursorArmX();
    mOldArmY = params->GetCursorArmY();
    params->SetCursorType(mNew);
    params->NotifyViews(TCtrlViewParams::kRefreshRedraw);
}

// The order matters: the type goes first because it may load preset arm lengths, then the saved
// arms overwrite those. The other way round, arms that had been set by hand would be lost.
void SetXYCursorTypeCmd::Undo() {
    TXYViewParams* params = XYOf(mpModule);
    if (params == nullptr) return;
    params->SetCursorType(mOld);
    params->SetCursorArms(mOldArmX, mOldArmY);
    params->NotifyViews(TCtrlViewParams::kRefreshRedraw);
}

SetXYFadeTimeCmd::SetXYFadeTimeCmd(TSModul* module, int32_t percent) : mpModule(module), mNew(percent) {
    SetName("Set XY Fade Time");
}

// The views are sent the colour refresh here, where the object and cursor types ask for a redraw.
void SetXYFadeTimeCmd::Do() {
    TXYViewParams* params = XYOf(mpModule);
    if (params == nullptr) return;
    mOld = params->GetFade();
    params->SetFadeTime(mNew);
    params->NotifyViews(TCtrlViewParams::kRefreshColours);
}

void SetXYFadeTimeCmd::Undo() {
    TXYViewParams* params = XYOf(mpModule);
    if (params == nullptr) return;
    params->SetFadeTime(mOld);
    params->NotifyViews(TCtrlViewParams::kRefreshColours);
}

XYIncrementalCmd::XYIncrementalCmd(TSModul* module, bool on) : mpModule(module), mNew(on) {
    SetName("Set Incremental Mode");
}

// The record holds an integer and the command a bool, so any nonzero value counts as on and undo
// writes it back as 1. No notification is sent from here.
void XYIncrementalCmd::Do() {
    TXYViewParams* params = XYOf(mpModule);
    if (params == nullptr) return;
    mOld = params->GetIncremental() != 0;
    params->SetIncremental(mNew ? 1 : 0);
}

void XYIncrementalCmd::Undo() {
    if (TXYViewParams* params = XYOf(mpModule)) params->SetIncremental(mOld ? 1 : 0);
}

XYLabelCmd::XYLabelCmd(TSModul* module, const TStr& label, bool xAxis)
    : mpModule(module), mNew(label), mXAxis(xAxis) {
    SetName("Set XY Label");
}

// Copies the label of the chosen axis before Apply replaces it; mXAxis is fixed at construction,
// so Do and Undo work on the same axis.
void XYLabelCmd::Do() {
    TXYViewParams* params = XYOf(mpModule);
    if (params == nullptr) return;
    mOld = mXAxis ? params->GetXLabel() : params->GetYLabel();
    Apply(mNew);
}

// Needs no test of its own, since Apply looks up the record and returns when there is none.
void XYLabelCmd::Undo() {
    Apply(mOld);
}

void XYLabelCmd::Apply(const TStr& label) {
    TXYViewParams* params = XYOf(mpModule);
    if (params == nullptr) return;
    if (mXAxis)
        params->SetXLabel(label);
    else
        params->SetYLabel(label);
}

// --- Picture -----------------------------------------------------------------------------------

PictureIncrementalCmd::PictureIncrementalCmd(TSModul* module, bool on) : mpModule(module), mNew(on) {
    SetName("Set Incremental Mode");
}

// Unlike the XY field's flag, this one is a bool in the record as well, so the saved state goes
// back without conversion.
void PictureIncrementalCmd::Do() {
    TBitmapCtrlViewParams* params = PictureOf(mpModule);
    if (params == nullptr) return;
    mOld = params->IsIncremental();
    params->SetIncremental(mNew);
}

void PictureIncrementalCmd::Undo() {
    if (TBitmapCtrlViewParams* params = PictureOf(mpModule)) params->SetIncremental(mOld);
}

// --- Waveform and table displays ---------------------------------------------------------------

ScrollVisibleCmd::ScrollVisibleCmd(TSModul* module, bool shown, bool horizontal, const char* caption)
    : mpModule(module), mNew(shown), mHorizontal(horizontal) {
    // The caption is wrapped in a std::string first because two C strings can't be joined with +.
    // "Tapedeck Scrollbar" with shown false gives "Tapedeck Scrollbar off".
    SetName(std::string(caption) + (shown ? " on" : " off"));
}

// Uses the record untested: Do and Undo both check for it before calling.
void ScrollVisibleCmd::Apply(int32_t visible) {
    TWaveformViewParams* params = WaveformOf(mpModule);
    if (mHorizontal)
        params->SetHScrollVisible(visible);
    else
        params->SetVScrollVisible(visible);
}

void ScrollVisibleCmd::Do() {
    TWaveformViewParams* params = WaveformOf(mpModule);
    if (params == nullptr) return;
    // Saved as the raw integer, so undo returns exactly what was found, even though Do itself
    // writes only 1 or 0.
    mOld = mHorizontal ? params->GetHScrollVisible() : params->GetVScrollVisible();
    Apply(mNew ? 1 : 0);
}

void ScrollVisibleCmd::Undo() {
    if (WaveformOf(mpModule) != nullptr) Apply(mOld);
}

HScrollVisibleCmd::HScrollVisibleCmd(TSModul* module, bool shown)
    : ScrollVisibleCmd(module, shown, true, "Table Horizontal Scrollbar") {}

VScrollVisibleCmd::VScrollVisibleCmd(TSModul* module, bool shown)
    : ScrollVisibleCmd(module, shown, false, "Table Vertical Scrollbar") {}

// Switches the same horizontal flag as HScrollVisibleCmd; only the caption differs.
TapeHScrollVisibleCmd::TapeHScrollVisibleCmd(TSModul* module, bool shown)
    : ScrollVisibleCmd(module, shown, true, "Tapedeck Scrollbar") {}

ArrayGraphCmd::ArrayGraphCmd(TSModul* module, int32_t style) : mpModule(module), mNew(style) {
    SetName("Table Graph Mode");
    // Limited here, before Do compares it with the current style. A request for 6 becomes 0, so on
    // a display already at style 0 it counts as no change.
    if (mNew < 0 || mNew > 5) mNew = 0;
}

void ArrayGraphCmd::Do() {
    TWaveformViewParams* params = WaveformOf(mpModule);
    // Worked out again on each Do and remembered for Undo, which must not write mOld and
    // mOldPrevious when this run saved nothing. A missing record also counts as unchanged.
    mChanged = params != nullptr && params->GetDisplayStyle() != mNew;
    if (!mChanged) return;
    mOld = params->GetDisplayStyle();
    mOldPrevious = params->GetPreviousDisplayStyle();
    params->SetDisplayStyle(mNew);
}

void ArrayGraphCmd::Undo() {
    TWaveformViewParams* params = WaveformOf(mpModule);
    if (params == nullptr || !mChanged) return;
    params->SetDisplayStyle(mOld);
    // Written after the style, so that it ends at the saved value whatever setting the style does
    // to it.
    params->SetPreviousDisplayStyle(mOldPrevious);
}

// --- Grids -------------------------------------------------------------------------------------

EnableGridCmd::EnableGridCmd(TSModul* module, DisplayGrid grid, int32_t enabled)
    : mpModule(module), mGrid(grid), mNew(enabled != 0 ? 1 : 0) {
    SetName(GridName(grid));
}

// The grid is looked up by kind on each run; GridChanged follows the write so that the views are
// invalidated with the new state in place.
void EnableGridCmd::Do() {
    TGridParams* grid = GridOf(mpModule, mGrid);
    if (grid == nullptr) return;
    mOld = grid->IsEnabled();
    grid->SetEnabled(mNew);
    GridChanged(mpModule);
}

void EnableGridCmd::Undo() {
    TGridParams* grid = GridOf(mpModule, mGrid);
    if (grid == nullptr) return;
    grid->SetEnabled(mOld);
    GridChanged(mpModule);
}

SetGridBasisCmd::SetGridBasisCmd(TSModul* module, DisplayGrid grid, float step)
    : mpModule(module), mGrid(grid), mNew(step) {
    SetName("Grid Step");
}

void SetGridBasisCmd::Do() {
    TGridParams* grid = GridOf(mpModule, mGrid);
    if (grid == nullptr) return;
    // Saved before SetStep: going from a step of 2 to 0.5 keeps 2 here, and Undo hands that 2
    // back.
    mOld = grid->GetStep();
    grid->SetStep(mNew);
    GridChanged(mpModule);
}

void SetGridBasisCmd::Undo() {
    TGridParams* grid = GridOf(mpModule, mGrid);
    if (grid == nullptr) return;
    grid->SetStep(mOld);
    GridChanged(mpModule);
}

SetGridCmd::SetGridCmd(TSModul* module, DisplayGrid grid, int32_t multiple, int32_t level)
    : mpModule(module), mGrid(grid), mNew(multiple), mLevel(level) {
    SetName("Grid Size");
}

// Only the one level is read and written, so the multiples of the other levels stay out of the
// undo record.
void SetGridCmd::Do() {
    TGridParams* grid = GridOf(mpModule, mGrid);
    if (grid == nullptr) return;
    mOld = grid->GetLevel(mLevel);
    grid->SetLevel(mLevel, mNew);
    GridChanged(mpModule);
}

void SetGridCmd::Undo() {
    TGridParams* grid = GridOf(mpModule, mGrid);
    if (grid == nullptr) return;
    grid->SetLevel(mLevel, mOld);
    GridChanged(mpModule);
}

// --- Alignments --------------------------------------------------------------------------------

AlignCmd::AlignCmd(TSModul* module, float align, bool rows, const char* name)
    : mpModule(module), mNew(align), mRows(rows) {
    SetName(name);
}

// Precondition: Do or Undo has found the record that mRows selects. The waveform record is needed
// for the row zoom too, because the views are invalidated through it.
void AlignCmd::Apply(float align) {
    TZoomParams& zoom = mRows ? TableOf(mpModule)->GetRowZoom() : WaveformOf(mpModule)->GetXZoom();
    zoom.SetAlign(align);
    zoom.SetSize(zoom.GetSize()); // the origin pixel follows the alignment
    WaveformOf(mpModule)->InvalidateViews();
}

void AlignCmd::Do() {
    // The conditional picks which record to test: the table for the row zoom, otherwise the
    // waveform.
    if (mRows ? TableOf(mpModule) == nullptr : WaveformOf(mpModule) == nullptr) return;
    mOld = mRows ? TableOf(mpModule)->GetRowZoom().GetAlign() : WaveformOf(mpModule)->GetXZoom().GetAlign();
    Apply(mNew);
}

void AlignCmd::Undo() {
    if (mRows ? TableOf(mpModule) == nullptr : WaveformOf(mpModule) == nullptr) return;
    Apply(mOld);
}

// Passing false for rows selects the X zoom of the waveform record; YAlignCmd passes true for the
// table's row zoom.
XAlignCmd::XAlignCmd(TSModul* module, float align) : AlignCmd(module, align, false, "Table X Align") {}

YAlignCmd::YAlignCmd(TSModul* module, float align) : AlignCmd(module, align, true, "Table > Align") {}

AutoFitCmd::AutoFitCmd(TSModul* module, bool state, DisplayZoom zoom, const char* caption)
    : mpModule(module), mState(state), mZoom(zoom) {
    SetName(std::string(caption) + (state ? " on" : " off"));
}

// Serves both directions: Do passes the wanted state and Undo its negation, so no old value has to
// be stored.
void AutoFitCmd::Apply(bool state) {
    TZoomParams* zoom = nullptr;
    // The row zoom exists only in a table record; the X and value zooms come from the waveform
    // record. Without the matching record, zoom stays null and nothing happens.
    if (mZoom == DisplayZoom::Y) {
        if (TArrayViewParams* table = TableOf(mpModule)) zoom = &table->GetRowZoom();
    } else if (TWaveformViewParams* params = WaveformOf(mpModule)) {
        zoom = mZoom == DisplayZoom::X ? &params->GetXZoom() : &params->GetValueZoom();
    }
    if (zoom == nullptr) return;
    const int32_t flag = state ? 1 : 0;
    // The setter is called only on a real difference: with the flag already 1, a request for on
    // writes nothing.
    if (zoom->IsAutoFit() != flag) zoom->SetAutoFit(flag);
}

XAutoFitCmd::XAutoFitCmd(TSModul* module, bool state)
    : AutoFitCmd(module, state, DisplayZoom::X, "Table X Zoom Auto Fit") {}

YAutoFitCmd::YAutoFitCmd(TSModul* module, bool state)
    : AutoFitCmd(module, state, DisplayZoom::Y, "Table Y Zoom Auto Fit") {}

ValueAutoFitCmd::ValueAutoFitCmd(TSModul* module, bool state)
    : AutoFitCmd(module, state, DisplayZoom::Value, "Table Value Zoom Auto Fit") {}
