// The undoable edits of a module's display settings, the record that its panel-A and panel-B
// controls share (ViewParams.h): what the XY field draws and its cross-hair, fade and mouse mode,
// the picture's mouse mode, and the scroll bars, graph mode, grids and alignments of the waveform
// and table displays. Every command finds the record through the module when it runs, keeps the
// value it found, and puts that back on undo; a module without the record is left as it is.
#pragma once

#include "BaseCommand.h"
#include "TStr.h"

#include <cstdint>

class TSModul;

// The grids of a waveform or table display: the X axis, the table's rows and the value axis.
enum class DisplayGrid : int32_t { X = 0, Y = 1, Value = 2 };

// "Set XY Object Type": 0 to 11 (12 and above and negative types become 0); the engine chooses the
// module's routine again.
class SetXYObjectTypeCmd : public BaseCommand {
public:
    SetXYObjectTypeCmd(TSModul* module, int32_t type);
    void Do() override;
    void Undo() override;

private:
    TSModul* mpModule;
    int32_t mNew;
    int32_t mOld = 0;
};

// "Set XY Cursor Type": types 1 to 5 also give both arms their preset length; undo brings back the
// type and the arms.
class SetXYCursorTypeCmd : public BaseCommand {
public:
    SetXYCursorTypeCmd(TSModul* module, int32_t type);
    void Do() override;
    void Undo() override;

private:
    TSModul* mpModule;
    int32_t mNew;
    int32_t mOld = 0;
    int32_t mOldArmX = 0;
    int32_t mOldArmY = 0;
};

// "Set XY Fade Time": the trail fade in percent, kept within 0 to 100.
class SetXYFadeTimeCmd : public BaseCommand {
public:
    SetXYFadeTimeCmd(TSModul* module, int32_t percent);
    void Do() override;
    void Undo() override;

private:
    TSModul* mpModule;
    int32_t mNew;
    int32_t mOld = 0;
};

// "Set Incremental Mode": the XY field's mouse moves its point relatively (on) or absolutely.
class XYIncrementalCmd : public BaseCommand {
public:
    XYIncrementalCmd(TSModul* module, bool on);
    void Do() override;
    void Undo() override;

private:
    TSModul* mpModule;
    bool mNew;
    bool mOld = false;
};

// "Set XY Label": the text of the X axis (xAxis) or the Y axis; the other axis keeps its label.
// Undo puts back the label the axis had when Do ran.
class XYLabelCmd : public BaseCommand {
public:
    XYLabelCmd(TSModul* module, const TStr& label, bool xAxis);
    void Do() override;
    void Undo() override;

private:
    void Apply(const TStr& label);

    TSModul* mpModule;
    TStr mOld;
    TStr mNew;
    bool mXAxis;
};

// "Set Incremental Mode" of a picture control; a change has its views lay themselves out again.
class PictureIncrementalCmd : public BaseCommand {
public:
    PictureIncrementalCmd(TSModul* module, bool on);
    void Do() override;
    void Undo() override;

private:
    TSModul* mpModule;
    bool mNew;
    bool mOld = false;
};

// A scroll bar of a waveform or table display shown or hidden, named by its caption, a blank and
// "on" or "off"; undo gives the flag the value it had.
class ScrollVisibleCmd : public BaseCommand {
public:
    void Do() override;
    void Undo() override;

protected:
    ScrollVisibleCmd(TSModul* module, bool shown, bool horizontal, const char* caption);

private:
    void Apply(int32_t visible);

    TSModul* mpModule;
    bool mNew;
    bool mHorizontal;
    int32_t mOld = 0;
};

// "Table Horizontal Scrollbar on" / "... off".
class HScrollVisibleCmd : public ScrollVisibleCmd {
public:
    HScrollVisibleCmd(TSModul* module, bool shown);
};

// "Table Vertical Scrollbar on" / "... off".
class VScrollVisibleCmd : public ScrollVisibleCmd {
public:
    VScrollVisibleCmd(TSModul* module, bool shown);
};

// "Tapedeck Scrollbar on" / "... off": the tape deck display's horizontal scroll bar.
class TapeHScrollVisibleCmd : public ScrollVisibleCmd {
public:
    TapeHScrollVisibleCmd(TSModul* module, bool shown);
};

// "Table Graph Mode": the display style 0 to 5 (other values become 0); the same style changes
// nothing. Undo brings back the style and the one kept from the other side of the one- and
// two-dimensional boundary.
class ArrayGraphCmd : public BaseCommand {
public:
    ArrayGraphCmd(TSModul* module, int32_t style);
    void Do() override;
    void Undo() override;

private:
    TSModul* mpModule;
    int32_t mNew;
    int32_t mOld = 0;
    int32_t mOldPrevious = 0;
    bool mChanged = false;
};

// The grid commands mark the module's display settings changed and both grids for rebuilding.
// "X Grid On/Off", "Y Grid On/Off" or "Value Grid On/Off".
class EnableGridCmd : public BaseCommand {
public:
    EnableGridCmd(TSModul* module, DisplayGrid grid, int32_t enabled);
    void Do() override;
    void Undo() override;

private:
    TSModul* mpModule;
    DisplayGrid mGrid;
    int32_t mNew;
    int32_t mOld = 0;
};

// "Grid Step": the basic step, never below 0.
class SetGridBasisCmd : public BaseCommand {
public:
    SetGridBasisCmd(TSModul* module, DisplayGrid grid, float step);
    void Do() override;
    void Undo() override;

private:
    TSModul* mpModule;
    DisplayGrid mGrid;
    float mNew;
    float mOld = 0.0f;
};

// "Grid Size": the multiple of the step of one level (0 to 3), never below 0.
class SetGridCmd : public BaseCommand {
public:
    SetGridCmd(TSModul* module, DisplayGrid grid, int32_t multiple, int32_t level);
    void Do() override;
    void Undo() override;

private:
    TSModul* mpModule;
    DisplayGrid mGrid;
    int32_t mNew;
    int32_t mLevel;
    int32_t mOld = 0;
};

// "Table X Align" (the X zoom) and "Table > Align" (the table's row zoom): where the origin lies in
// the display, 0.0 to 1.0 (other values are limited to it).
class AlignCmd : public BaseCommand {
public:
    void Do() override;
    void Undo() override;

protected:
    AlignCmd(TSModul* module, float align, bool rows, const char* name);

private:
    void Apply(float align);

    TSModul* mpModule;
    float mNew;
    bool mRows;
    float mOld = 0.5f;
};

class XAlignCmd : public AlignCmd {
public:
    XAlignCmd(TSModul* module, float align);
};

class YAlignCmd : public AlignCmd {
public:
    YAlignCmd(TSModul* module, float align);
};

// The zooms of a waveform or table display whose auto-fit flag the table appearance page switches.
enum class DisplayZoom : int32_t { X = 0, Y = 1, Value = 2 };

// A zoom's auto-fit flag set to the state (0 or 1) when it differs, undone to the opposite state;
// named by the caption, a blank and "on" or "off". The views are not told: the next drawing reads
// the flag.
class AutoFitCmd : public BaseCommand {
public:
    void Do() override { Apply(mState); }
    void Undo() override { Apply(!mState); }

protected:
    AutoFitCmd(TSModul* module, bool state, DisplayZoom zoom, const char* caption);

private:
    void Apply(bool state);

    TSModul* mpModule;
    bool mState;
    DisplayZoom mZoom;
};

// "Table X Zoom Auto Fit on" / "... off".
class XAutoFitCmd : public AutoFitCmd {
public:
    XAutoFitCmd(TSModul* module, bool state);
};

// "Table Y Zoom Auto Fit on" / "... off": the table's row zoom.
class YAutoFitCmd : public AutoFitCmd {
public:
    YAutoFitCmd(TSModul* module, bool state);
};

// "Table Value Zoom Auto Fit on" / "... off".
class ValueAutoFitCmd : public AutoFitCmd {
public:
    ValueAutoFitCmd(TSModul* module, bool state);
};
