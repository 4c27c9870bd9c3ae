// TRealArray: a shared two-dimensional table of 32-bit floats, X columns by Y rows, that the Audio
// Table and Event Table modules read and write while the audio runs.
//
// Every table belongs to its ensemble's list of tables (TTableList), is named by the path of its
// file, and lives as long as a module is registered with it: the last Unregister destroys it. The
// values array is replaced only between SetBusy(true) and SetBusy(false), which make the audio
// controller choose the routines of the client modules again, and under a block hold, so that no
// routine reads the old array after it is freed.
//
// Table files (the "qtf" form, also stored inside module records), text files of numbers and audio
// files are read and written by TRealArray_Files.cpp.
#pragma once

#include "ParamUnits.h"
#include "TTableList.h"
#include "TStr.h"

#include "Files/FileName_GP.h"

#include <atomic>
#include <cstdint>
#include <vector>

class IAudioBuf;
class TEnsemble;
class TInOut;
class TSModul;
class TArrayModParams;

// What the tables tell the panel views of their client modules. The user interface installs one
// (SetTablePanelHook); without one the notices go nowhere. UI thread only.
class TablePanelHook {
public:
    virtual ~TablePanelHook() = default;
    // The table's file path to be shown on the module's panel views.
    virtual void ShowFileName(TSModul& module, const std::string& path) = 0;
    // The module's panel views to be drawn again (the table's values or sizes changed).
    virtual void Redraw(TSModul& module) = 0;
};
// Installs the hook (null: none); answers the one installed before.
TablePanelHook* SetTablePanelHook(TablePanelHook* hook);

class TRealArray {
public:
    // A table of 1 by 1 holding 0.0, appended to the ensemble's list (none without an ensemble).
    explicit TRealArray(TEnsemble* ensemble);
    // Busy, the values freed, out of the ensemble's list; an undo copy of this table goes too.
    virtual ~TRealArray();
    TRealArray(const TRealArray&) = delete;
    TRealArray& operator=(const TRealArray&) = delete;

    // --- Clients ---

    // Adds the module unless it is there already; a null module is ignored.
    void Register(TSModul* module);
    // Removes the module; without clients the table destroys itself (the caller must not use it
    // afterwards).
    void Unregister(TSModul* module);
    // Takes the module off this table: its updating flag on around Unregister, its table pointer
    // cleared. The table may be gone afterwards.
    void DetachModule(TSModul* module);
    int32_t GetClientCount() const { return static_cast<int32_t>(mClients.size()); }
    const std::vector<TSModul*>& GetClients() const { return mClients; }
    TEnsemble* GetEnsemble() const { return mpEnsemble; }

    // Each client: TSModul::UpdateTableModule(true).
    void UpdateUsers();
    // Each client: its table output sent again.
    void ResendModuleOutputs();
    // Each client: the audio controller chooses its routine again.
    void UpdateModuleRoutines();
    // When the flag changes: stores it and UpdateModuleRoutines.
    void SetBusy(bool busy);
    // Each client's panel views: the path of the table's file shown (TablePanelHook::ShowFileName).
    void ShowFileNameOnPanels();
    // Each client's panel views redrawn (TablePanelHook::Redraw).
    void RedrawModuleViews();
    // What the table views run when they find the table changed: every client's views drawn again.
    void RefreshClientViews() { RedrawModuleViews(); }
    bool IsBusy() const { return mBusy.load(std::memory_order_acquire) != 0; }

    // --- Sizes and settings ---

    // 0 on success, 1 on failure: X * Y not positive (also either size below 1) changes nothing;
    // a failed allocation shows "Not enough Memory!" and changes nothing. Else the table takes the
    // sizes and every value becomes the default value.
    int32_t SetSize(int32_t x, int32_t y);
    // Keeps the values at their places in the new size.
    void Resize(int32_t x, int32_t y);
    void UpdateDerivedSizes();
    void FillWithDefault();
    void SetMinimum(float v);
    void SetMaximum(float v);
    float GetValueSpan() const { return mMaximum - mMinimum; }
    void UpdateColourScale();
    // The path of the file name is the table's name.
    void SetFileName(const QX::GP::FileName& name);
    void SetFileName(const char* path) { SetFileName(QX::GP::FileName(path)); }
    const QX::GP::FileName& GetFileName() const { return mFileName; }
    const std::string& GetPath() const { return mFileName.path(); }
    bool HasUndoCopy() const;
    // "Table Undo" is offered for this table: the shared undo copy is this table's.
    bool CanUndo() const { return HasUndoCopy(); }
    // A position in the axis' units as a column or row position: v times the axis' unit factor
    // (mXScale, mYScale).
    double XUnitsToEntries(double v) const { return v * mXScale; }
    double YUnitsToEntries(double v) const { return v * mYScale; }
    // A view offset or range given in the X (Y) axis' units as columns (rows), for the panel view.
    float ScaleByXRange(float v) const { return static_cast<float>(XUnitsToEntries(v)); }
    float ScaleByYRange(float v) const { return static_cast<float>(YUnitsToEntries(v)); }

    // --- Reading ---

    // The value at a fractional position: mode 0 none, 1 along X, 2 along Y, 3 both; clip limits
    // the position to the table, otherwise it wraps around.
    float GetValue(float x, float y, int32_t mode, bool clip) const;
    // The column or row position as the module's settings read it (clip, interpolation).
    float XPositionToIndex(float x, const TArrayModParams& settings) const;
    float YPositionToIndex(float y, const TArrayModParams& settings) const;
    // The same under the names the table views use for the read and write markers.
    float ClampToColumnRange(float x, const TArrayModParams& settings) const {
        return XPositionToIndex(x, settings);
    }
    float ClampToRange(float y, const TArrayModParams& settings) const {
        return YPositionToIndex(y, settings);
    }
    float Quantize(float v) const;
    // The value at (column, row) as a colour entry of a table of 514 entries.
    uint32_t ValueToColour(int32_t column, int32_t row, const uint32_t* colours) const;
    float& At(int32_t x, int32_t y) { return mpValues[x + static_cast<int64_t>(y) * mX]; }
    const float& At(int32_t x, int32_t y) const { return mpValues[x + static_cast<int64_t>(y) * mX]; }

    // --- Editing (0 done, 1 refused) ---

    int32_t FillRegion(float value, int32_t x, int32_t width, int32_t y, int32_t height);
    int32_t OffsetRegion(float amount, int32_t x, int32_t width, int32_t y, int32_t height);
    // Column j of the region times a + (b - a) * j / (width - 1) (a for a width of 1); a = b = 1.0
    // changes nothing, not even the modified flag.
    int32_t ScaleRegionRamp(float a, float b, int32_t x, int32_t width, int32_t y, int32_t height);
    // Value (j, i) of the region becomes the former value ((j - dx) mod width, (i - dy) mod height).
    int32_t RotateRegion(int32_t x, int32_t width, int32_t dx, int32_t y, int32_t height, int32_t dy);
    int32_t CopyRegionFrom(int32_t x, int32_t width, int32_t dx, int32_t y, int32_t height, int32_t dy) {
        return RotateRegion(x, width, dx, y, height, dy);
    }
    // The columns (MirrorRegionX) or the rows (MirrorRegionY) of the region in reverse order.
    int32_t MirrorRegionX(int32_t x, int32_t width, int32_t y, int32_t height);
    int32_t MirrorRegionY(int32_t x, int32_t width, int32_t y, int32_t height);
    int32_t MirrorX(int32_t x, int32_t width, int32_t y, int32_t height) {
        return MirrorRegionX(x, width, y, height);
    }
    int32_t MirrorY(int32_t x, int32_t width, int32_t y, int32_t height) {
        return MirrorRegionY(x, width, y, height);
    }
    // The table becomes the region (clamped to the table): width by height, its values at column 0,
    // row 0. Refused for an empty region or when memory is short.
    int32_t CropToRegion(int32_t x, int32_t width, int32_t y, int32_t height);
    int32_t TrimToRegion(int32_t x, int32_t width, int32_t y, int32_t height) {
        return CropToRegion(x, width, y, height);
    }
    // A new table of the ensemble with the region's values (clamped) and this table's settings;
    // null when it cannot be sized.
    TRealArray* CopyRegion(int32_t x, int32_t width, int32_t y, int32_t height) const;
    int32_t PasteFrom(const TRealArray& source, int32_t x, int32_t width, int32_t y, int32_t height);
    // Value (x + j, y + i) = the buffer's sample of frame j, channel i, for the frames and channels
    // the buffer has (a width or height of 0: up to the last column or row).
    int32_t PasteFromAudio(IAudioBuf& buffer, int32_t x, int32_t width, int32_t y, int32_t height);
    // A line along the row (wrapped into the table) from column m at value a to column n at value b,
    // the columns wrapped into the table; quantized when `quantize` > 0. Nothing for m = n.
    void DrawLine(int32_t m, float a, int32_t n, float b, int32_t row, int32_t quantize);
    // Rows of the default value inserted before `row` (the rows from there on move down), or `count`
    // rows from `row` on removed (a table keeps one row at least). The new array is filled before it
    // replaces the old one, so the audio never reads rows half moved. 0 done, 1 refused.
    int32_t InsertRows(int32_t row, int32_t count);
    int32_t DeleteRows(int32_t row, int32_t count);
    // Puts a copy of the table into the ensemble's table undo slot; 1 when made.
    int32_t SaveUndoCopy();
    // Exchanges the values with the undo copy; 1 when there was one.
    int32_t SwapWithUndoCopy();
    // The table views' names of the two: the copy saved before each edit, and "Table Undo".
    int32_t CopyToClipboard() { return SaveUndoCopy(); }
    int32_t Undo() { return SwapWithUndoCopy(); }

    // --- Files (TRealArray_Files.cpp) ---

    // The table file body: byte-order word, 0, version 1, sizes, range, step, default, display
    // setting, three 0 words, the two axis units, the values. Clears the modified flags.
    void WriteTableFile(TInOut& stream);
    // Reads the body (the stream takes the byte order of its first word). 0 when read; 1 for
    // another version ("Unknown table file format!", the version kept). Throws message 20003 for
    // a damaged body: data cut short, sizes below 1 or more values than the stream holds.
    int32_t ReadTableFile(TInOut& stream);
    // Numbers read as text until one cannot be read: n of them give an n by 1 table. 1 when the
    // file cannot be opened; 0 otherwise (the table unchanged when no number is there).
    int32_t ReadTextFile(const QX::GP::FileName& name);
    // The frames of a WAV or AIFF file, each the mean of its channels, as one row (loaded as
    // floats, so every word size reads): range -1 .. 1, default 0, step 0, display 0, the X units at
    // the file's rate and with the ticks per beat, unit type and tempo of the module's former table
    // (milliseconds at tempo 120 without one). 0 when read, 1 when the file cannot be read or the
    // table not sized.
    int32_t ReadAudioFile(const QX::GP::FileName& name, TSModul* module);
    // The values row after row as a one-channel 16-bit file at the X units' rate, written under a
    // temporary name beside the file and moved into its place when complete. 1 when written (the
    // table takes the name), 0 otherwise.
    int32_t WriteAudioFile(const QX::GP::FileName& name);
    // By the name's type: a table file written through the safe save, an audio file through
    // WriteAudioFile, nothing for other types. Shows "Error while writing $1 !" and answers false
    // when the save failed.
    bool WriteFile(const QX::GP::FileName& name);
    // The table of the file in the ensemble's list, or a new one loaded from it; the module (when
    // given) is registered with it and takes it as its table. Null when nothing could be loaded.
    static TRealArray* LoadFile(const QX::GP::FileName& name, TSModul* module, TEnsemble* ensemble = nullptr);
    // Reads the table's file again into this table.
    void ReloadFile();
    // The values of a file into the region: an audio file's samples row by row from the region's
    // first column until all have been used once (positions outside the table skipped), another
    // file's table pasted (PasteFrom). The file's table is destroyed when no module uses it.
    // 0 when the file gives no table, else 1.
    int32_t ImportIntoRegion(const QX::GP::FileName& name, int32_t x, int32_t width, int32_t y,
                             int32_t height);

    // --- Data ---

    int32_t mVersion = 1;
    int32_t mX = 1;
    int32_t mY = 1;
    float mMinimum = 0.0f;
    float mMaximum = 1.0f;
    float mStep = 0.0f;
    float mDefault = 0.0f;
    TParamUnitsParams mXUnits;
    TParamUnitsParams mYUnits;
    TStr mText;
    int32_t mDisplay = 0;
    float* mpValues = nullptr;
    float mXf = 1.0f;
    float mYf = 1.0f;
    int32_t mLastX = 0;
    int32_t mLastY = 0;
    float mLastXf = 0.0f;
    float mLastYf = 0.0f;
    // Index steps per unit of the position inputs (the axes' unit factors), 1.0 when made.
    float mXScale = 1.0f;
    float mYScale = 1.0f;
    // Set by every change of values (the audio thread's writes too); cleared by loading and saving.
    std::atomic<int32_t> mModified{0};
    int32_t mModifiedSinceSave = 0;
    float mColourScale = 513.0f;
    bool mStored = false;

private:
    // Replaces the values array by `values` of x by y (busy and a block hold around), frees the
    // old one.
    void ReplaceValues(float* values, int32_t x, int32_t y);
    // A new array of x by y (null when too large or memory is short: "Not enough Memory!" shown).
    float* NewValues(int32_t x, int32_t y) const;
    // The clients' voice memories take the table's values, sizes and scales again (under the
    // block hold of a replacement).
    void CopyToClientMemories();

    QX::GP::FileName mFileName;
    std::atomic<int32_t> mBusy{0};
    std::vector<TSModul*> mClients;
    TEnsemble* mpEnsemble;
};
