/*
 * Keeps two-dimensional float tables shared by several modules, and the ensemble's list that owns
 * them. Edits within the size write into the array in place and raise the modified mark. Edits
 * that change the size fill a new array and hand it to ReplaceValues, which raises the busy flag,
 * exchanges pointer and sizes under a block hold, refreshes the clients' memories and then frees
 * the old array. Modules register as clients, and the table destroys itself when the last one
 * leaves. One undo copy per list serves all its tables.
 */
#include "TRealArray.h"

#include "AudioProcessingLink.h"
#include "IAudioBuf.h"
#include "ModuleTypeId.h"
#include "TArrayModParams.h"
#include "TEnsemble.h"
#include "TMessageText.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "TableFiles.h"
#include "TableIndex.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

IAudioProcessing* EngineOf(const TEnsemble* ensemble) {
    return ensemble != nullptr ? ensemble->GetEngine() : nullptr;
}

// Clamped bounds of a region: refused when the first column or row lies outside the table; the
// width and height cut to what fits (0 or less: up to the last column or row when `zeroIsAll`).
bool ClampRegion(const TRealArray& t, int32_t x, int32_t& width, int32_t y, int32_t& height, bool zeroIsAll) {
    // With the start inside the table, mX - x is at least 1 and cannot overflow. Example: mX 8, x
    // 6, width 5 gives width 2.
    if (x < 0 || x >= t.mX || y < 0 || y >= t.mY) return false;
    // Has to precede the clamp, which would turn a negative width into 0 and so into an empty
    // region.
    if (zeroIsAll && width <= 0) width = t.mX - x;
    if (zeroIsAll && height <= 0) height = t.mY - y;
    width = std::clamp(width, 0, t.mX - x);
    height = std::clamp(height, 0, t.mY - y);
    return true;
}

// Strict bounds: the whole region inside the table.
bool StrictRegion(const TRealArray& t, int32_t x, int32_t width, int32_t y, int32_t height) {
    // The sums are 64-bit because x + width may pass the 32-bit range. A width or height of 0 is
    // accepted as an empty region.
    return x >= 0 && x < t.mX && y >= 0 && y < t.mY && width >= 0 && height >= 0 &&
           static_cast<int64_t>(x) + width <= t.mX && static_cast<int64_t>(y) + height <= t.mY;
}

// Not owned. Null means no panel is told about name changes or redraws.
TablePanelHook* gPanelHook = nullptr;

// m mod n with a non-negative result, for any m (n >= 1).
int32_t Modulo(int64_t m, int32_t n) {
    // The C++ remainder takes the sign of m: -1 % 8 is -1, which becomes column 7.
    const int64_t r = m % n;
    return static_cast<int32_t>(r < 0 ? r + n : r);
}

} // namespace

// Returns the former hook so that the caller can put it back; null switches the notifications off.
TablePanelHook* SetTablePanelHook(TablePanelHook* hook) {
    TablePanelHook* before = gPanelHook;
    gPanelHook = hook;
    return before;
}

// ---------------------------------------------------------------------------------------------
// The list

TTableList::~TTableList() {
    // The undo copy is itself in the list, since its constructor adds it. It goes first and the
    // pointers are cleared, so that the destructor of its owner does not delete it a second time.
    delete mpUndoCopy;
    mpUndoCopy = nullptr;
    mpUndoOwner = nullptr;
    // A range loop would break here because the destructor erases from mTables. The loop ends
    // because a table's destructor takes it out of its ensemble's list, so a listed table must
    // belong to the ensemble of this list.
    while (!mTables.empty())
        delete mTables.back(); // each removes itself
}

// Takes the table out without destroying it; one that is not listed is ignored.
void TTableList::Remove(TRealArray* table) {
    auto it = std::find(mTables.begin(), mTables.end(), table);
    if (it != mTables.end()) mTables.erase(it);
}

// An empty path finds nothing, otherwise unrelated unnamed tables would count as the same one.
// When several tables share a path, the first in list order is returned.
TRealArray* FindTableByName(const TTableList& list, const std::string& path) {
    if (path.empty()) return nullptr;
    for (TRealArray* table : list.Tables())
        if (table->GetPath() == path) return table;
    return nullptr;
}

// Resets the marks by which TArrayModParams::Write stores a named table's body once per file. A
// mark left from an earlier save would make Write put 0 in place of the body.
void ClearTableUsers(TTableList& list) {
    for (TRealArray* table : list.Tables())
        table->mStored = false;
}

// ---------------------------------------------------------------------------------------------
// Lifetime and clients

TRealArray::TRealArray(TEnsemble* ensemble) : mpEnsemble(ensemble) {
    // One value of 0.0, so that mpValues points to an array from the start.
    mpValues = new float[1]{0.0f};
    UpdateDerivedSizes();
    if (mpEnsemble != nullptr) mpEnsemble->GetTables().Add(this);
}

// The busy flag is stored directly, not through SetBusy, which would have the engine choose
// routines again for a table that is going away. The undo pointers in the list are cleared before
// the copy is deleted, because the copy's own destructor runs through the same list.
TRealArray::~TRealArray() {
    mBusy.store(1, std::memory_order_release);
    delete[] mpValues;
    mpValues = nullptr;
    if (mpEnsemble != nullptr) {
        TTableList& list = mpEnsemble->GetTables();
        list.Remove(this);
        if (list.mpUndoOwner == this) {
            TRealArray* copy = list.mpUndoCopy;
            list.mpUndoCopy = nullptr;
            list.mpUndoOwner = nullptr;
            delete copy;
        }
    }
}

// A module is entered once however often it registers, so the client loops below call it once and
// a single Unregister removes it.
void TRealArray::Register(TSModul* module) {
    if (module == nullptr) return;
    if (std::find(mClients.begin(), mClients.end(), module) == mClients.end()) mClients.push_back(module);
}

// Destroys the table when no client is left, also when the given module was not a client of a
// table without clients. The caller must not touch the table afterwards unless it knows of another
// client.
void TRealArray::Unregister(TSModul* module) {
    auto it = std::find(mClients.begin(), mClients.end(), module);
    if (it != mClients.end()) mClients.erase(it);
    if (mClients.empty()) delete this;
}

// Raises the module's updating flag first, so that its routine is chosen again before the table
// pointer goes, and lowers it at the end for a choice without the table. A flag the caller had
// already raised stays raised.
void TRealArray::DetachModule(TSModul* module) {
    if (module == nullptr) return;
    TArrayModParams* params = module->mpArrayParams;
    const bool wasUpdating = params != nullptr && params->IsUpdating();
    if (params != nullptr && !wasUpdating) params->SetUpdating(true);
    if (module->mpTable == this) {
        module->mpTable = nullptr;
        // The record lets the table go with the module.
        if (module->mpMem != nullptr) {
            module->mpMem->CopyTableValues();
            module->mpMem->CopyOwnerValues();
        }
    }
    // From here on no member may be used; params was read earlier and belongs to the module.
    Unregister(module); // may destroy this table
    if (params != nullptr && !wasUpdating) params->SetUpdating(false);
}

// Like the other client loops, this one iterates over mClients itself: nothing it calls may
// register or unregister a module of this table, as that would invalidate the iteration.
void TRealArray::UpdateUsers() {
    for (TSModul* client : mClients)
        client->UpdateTableModule(true);
}

void TRealArray::ResendModuleOutputs() {
    for (TSModul* client : mClients)
        client->ResendTableOutput();
}

// Asks the engine of the client's own ensemble, not the table's; a client without ensemble or
// engine is skipped.
void TRealArray::UpdateModuleRoutines() {
    for (TSModul* client : mClients)
        if (IAudioProcessing* engine = EngineOf(client->mpEnsemble))
            engine->UpdateModuleRoutines(*client, true);
}

void TRealArray::ShowFileNameOnPanels() {
    if (gPanelHook == nullptr) return;
    for (TSModul* client : mClients)
        gPanelHook->ShowFileName(*client, GetPath());
}

void TRealArray::RedrawModuleViews() {
    if (gPanelHook == nullptr) return;
    for (TSModul* client : mClients)
        gPanelHook->Redraw(*client);
}

void TRealArray::CopyToClientMemories() {
    for (TSModul* client : mClients)
        if (client->mpMem != nullptr) client->mpMem->CopyTableValues();
}

// This is a flag, not a counter: nested users have to remember the former state and lower it only
// if they raised it, as ReplaceValues does. The new value is stored before the routines are chosen
// again, so that the choice can see it.
void TRealArray::SetBusy(bool busy) {
    const int32_t value = busy ? 1 : 0;
    if (mBusy.load(std::memory_order_relaxed) == value) return;
    mBusy.store(value, std::memory_order_release);
    UpdateModuleRoutines();
}

// ---------------------------------------------------------------------------------------------
// Sizes and settings

void TRealArray::ReplaceValues(float* values, int32_t x, int32_t y) {
    // Takes ownership of values, an array from new[] with x * y floats. A caller that raised the
    // busy flag around longer work, as TArrayModParams::Read does, finds it still raised
    // afterwards.
    const bool wasBusy = IsBusy();
    SetBusy(true);
    float* old = nullptr;
    {
        // Event routines that run inside a block read the array without the busy flag's help.
        TBlockHold hold(mpEnsemble);
        // Pointer, sizes, derived sizes and client memories change within one hold, so that a
        // block does not meet the new array with the old sizes.
        old = mpValues;
        mpValues = values;
        mX = x;
        mY = y;
        UpdateDerivedSizes();
        CopyToClientMemories();
    }
    // Freed only after the client memories have been refreshed from the new array.
    delete[] old;
    if (!wasBusy) SetBusy(false);
}

// Returns uninitialized values, or null after showing the memory message. The product is 64-bit:
// 65536 x 65536 would wrap to 0 in 32 bits, but is refused here.
float* TRealArray::NewValues(int32_t x, int32_t y) const {
    const int64_t count = static_cast<int64_t>(x) * y;
    float* values = count <= INT32_MAX ? new (std::nothrow) float[static_cast<size_t>(count)] : nullptr;
    if (values == nullptr) tablemsg::Show(tablemsg::kNotEnoughMemory, mpEnsemble);
    return values;
}

// Returns 0 when done, 1 when refused, with the old values kept. The former contents are not
// carried over: every cell gets mDefault. Unlike Resize it neither updates the users nor raises
// the modified mark.
int32_t TRealArray::SetSize(int32_t x, int32_t y) {
    // Sizes from a damaged file may be negative: the product alone would let two of them pass.
    if (x < 1 || y < 1) return 1;
    float* values = NewValues(x, y);
    if (values == nullptr) return 1;
    std::fill(values, values + static_cast<int64_t>(x) * y, mDefault);
    ReplaceValues(values, x, y);
    return 0;
}

void TRealArray::Resize(int32_t x, int32_t y) {
    if (x < 1 || y < 1) return;
    float* values = NewValues(x, y);
    if (values == nullptr) return;
    // Filled before it replaces the old array: the audio reads the old values or the new ones.
    const int32_t keptX = std::min(x, mX);
    // Going from 4 x 2 to 6 x 3, rows 0 and 1 keep their 4 columns and get 2 default ones, and row
    // 2 is all default. Rows from mY on are not read from the old array.
    for (int32_t r = 0; r < y; ++r) {
        float* line = values + static_cast<int64_t>(r) * x;
        if (r < mY) std::copy_n(&At(0, r), keptX, line);
        std::fill(line + (r < mY ? keptX : 0), line + x, mDefault);
    }
    ReplaceValues(values, x, y);
    UpdateUsers();
    mModified.store(1, std::memory_order_relaxed);
}

// Has to run after every change of mX or mY, since the float sizes, last indexes and unit lengths
// are stored, not computed on reading.
void TRealArray::UpdateDerivedSizes() {
    mXf = static_cast<float>(mX);
    mYf = static_cast<float>(mY);
    mLastX = mX - 1;
    mLastY = mY - 1;
    mLastXf = static_cast<float>(mLastX);
    mLastYf = static_cast<float>(mLastY);
    mXUnits.SetLength(mXf);
    mYUnits.SetLength(mYf);
    UpdateColourScale();
}

void TRealArray::FillWithDefault() {
    std::fill(mpValues, mpValues + static_cast<int64_t>(mX) * mY, mDefault);
}

void TRealArray::SetMinimum(float v) {
    mMinimum = v;
    UpdateColourScale();
}

void TRealArray::SetMaximum(float v) {
    mMaximum = v;
    UpdateColourScale();
}

// Spreads the range over the colour indexes 0 to 512: with range 0 to 1, 0.5 gives 256.5 and so
// index 256. With equal bounds the scale is infinite, but a number then meets one of the bound
// tests in ValueToColour before the scale is used.
void TRealArray::UpdateColourScale() {
    mColourScale = 513.0f / (mMaximum - mMinimum);
}

void TRealArray::SetFileName(const QX::GP::FileName& name) {
    mFileName = name;
    ShowFileNameOnPanels();
}

// The list has one undo slot for all its tables, so saving a copy of another table ends this
// one's.
bool TRealArray::HasUndoCopy() const {
    return mpEnsemble != nullptr && mpEnsemble->GetTables().mpUndoOwner == this &&
           mpEnsemble->GetTables().mpUndoCopy != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Reading

float TRealArray::GetValue(float x, float y, int32_t mode, bool clip) const {
    return tableindex::Read(mpValues, mX, mY, x, y, mode, clip);
}

namespace {

float PositionToIndex(float p, int32_t n, bool clip, bool keepFraction) {
    double q;
    if (clip) {
        q = tableindex::LimitPosition(p, n);
    } else {
        // Without clip the position wraps. A sum of index and fraction that reaches n lies past
        // the last element and becomes 0.
        const tableindex::Split s = tableindex::SplitPosition(p, n, false);
        q = s.index + s.fraction;
        if (q >= n) q = 0.0;
    }
    return static_cast<float>(keepFraction ? q : std::trunc(q));
}

} // namespace

// Modes 1 and 3 keep the fraction in X, modes 2 and 3 in Y; otherwise it is cut off. A position of
// 2.7 inside the table stays 2.7 in X for mode 1 and becomes 2 for mode 2.
float TRealArray::XPositionToIndex(float x, const TArrayModParams& settings) const {
    const int32_t mode = settings.mInterpolation;
    return PositionToIndex(x, mX, settings.mClip != 0, mode == 1 || mode == 3);
}

float TRealArray::YPositionToIndex(float y, const TArrayModParams& settings) const {
    const int32_t mode = settings.mInterpolation;
    return PositionToIndex(y, mY, settings.mClip != 0, mode == 2 || mode == 3);
}

// Counts steps from the minimum and adds half a step before truncating, which rounds values above
// the minimum to the nearest step. With minimum 0 and step 0.25, 0.4 gives trunc(2.1) = 2 and so
// 0.5. A step of 0 or less turns quantizing off; the maximum is not applied.
float TRealArray::Quantize(float v) const {
    if (mStep <= 0.0f) return v;
    return mMinimum + mStep * std::trunc((mStep * 0.5f + (v - mMinimum)) / mStep);
}

// The array needs 514 colours: 0 to 512 for the range, 513 for cells outside the table or holding
// the default. The default is tested first, so it keeps its own colour even when it equals the
// minimum.
uint32_t TRealArray::ValueToColour(int32_t column, int32_t row, const uint32_t* colours) const {
    if (column < 0 || column >= mX || row < 0 || row >= mY) return colours[513];
    const float v = At(column, row);
    if (v == mDefault) return colours[513];
    if (v <= mMinimum) return colours[0];
    if (v >= mMaximum) return colours[512];
    const float i = (v - mMinimum) * mColourScale;
    return colours[std::clamp(static_cast<int32_t>(i), 0, 512)];
}

// ---------------------------------------------------------------------------------------------
// Editing

int32_t TRealArray::FillRegion(float value, int32_t x, int32_t width, int32_t y, int32_t height) {
    // A region that sticks out is refused with 1 and nothing is written; it is not cut to fit as
    // in the mirror and paste methods.
    if (!StrictRegion(*this, x, width, y, height)) return 1;
    for (int32_t i = 0; i < height; ++i)
        std::fill_n(&At(x, y + i), width, value);
    mModified.store(1, std::memory_order_relaxed);
    return 0;
}

int32_t TRealArray::OffsetRegion(float amount, int32_t x, int32_t width, int32_t y, int32_t height) {
    if (!StrictRegion(*this, x, width, y, height)) return 1;
    for (int32_t i = 0; i < height; ++i)
        for (int32_t j = 0; j < width; ++j)
            At(x + j, y + i) += amount;
    mModified.store(1, std::memory_order_relaxed);
    return 0;
}

// The factor runs across the columns from a to b: a 1, b 3, width 3 gives 1, 2, 3, the same for
// every row. A width of 1 uses a, because width - 1 would divide by 0. Two factors of 1 return
// without raising the modified mark.
int32_t TRealArray::ScaleRegionRamp(float a, float b, int32_t x, int32_t width, int32_t y, int32_t height) {
    if (!StrictRegion(*this, x, width, y, height)) return 1;
    if (a == 1.0f && b == 1.0f) return 0;
    for (int32_t j = 0; j < width; ++j) {
        const float factor =
            a == b || width == 1 ? a : a + (b - a) * static_cast<float>(j) / static_cast<float>(width - 1);
        for (int32_t i = 0; i < height; ++i)
            At(x + j, y + i) *= factor;
    }
    mModified.store(1, std::memory_order_relaxed);
    return 0;
}

int32_t TRealArray::RotateRegion(int32_t x, int32_t width, int32_t dx, int32_t y, int32_t height,
                                 int32_t dy) {
    if (!StrictRegion(*this, x, width, y, height)) return 1;
    mModified.store(1, std::memory_order_relaxed);
    if (width == 0 || height == 0) return 0;
    // The region is copied first because cells are overwritten before their old value has been
    // moved on.
    std::vector<float> former(static_cast<size_t>(width) * height);
    for (int32_t i = 0; i < height; ++i)
        std::copy_n(&At(x, y + i), width, former.begin() + static_cast<ptrdiff_t>(i) * width);
    for (int32_t i = 0; i < height; ++i) {
        // Positive offsets move values to higher rows and columns: with height 4 and dy 1, row 0
        // takes former row 3. The 64-bit difference also holds for extreme offsets.
        const int32_t fromRow = Modulo(static_cast<int64_t>(i) - dy, height);
        for (int32_t j = 0; j < width; ++j)
            At(x + j, y + i) =
                former[static_cast<size_t>(fromRow) * width + Modulo(static_cast<int64_t>(j) - dx, width)];
    }
    mModified.store(1, std::memory_order_relaxed);
    return 0;
}

int32_t TRealArray::MirrorRegionX(int32_t x, int32_t width, int32_t y, int32_t height) {
    if (!ClampRegion(*this, x, width, y, height, false)) return 1;
    for (int32_t i = 0; i < height; ++i)
        std::reverse(&At(x, y + i), &At(x, y + i) + width);
    mModified.store(1, std::memory_order_relaxed);
    return 0;
}

int32_t TRealArray::MirrorRegionY(int32_t x, int32_t width, int32_t y, int32_t height) {
    if (!ClampRegion(*this, x, width, y, height, false)) return 1;
    // Swaps rows from both ends towards the middle; with height 5, rows 0 and 4, then 1 and 3,
    // while row 2 stays.
    for (int32_t i = 0; i < height / 2; ++i)
        std::swap_ranges(&At(x, y + i), &At(x, y + i) + width, &At(x, y + height - 1 - i));
    mModified.store(1, std::memory_order_relaxed);
    return 0;
}

int32_t TRealArray::CropToRegion(int32_t x, int32_t width, int32_t y, int32_t height) {
    if (!ClampRegion(*this, x, width, y, height, false) || width < 1 || height < 1) return 1;
    // The region taken into a new array first: the table keeps its values when memory is short.
    const int64_t count = static_cast<int64_t>(width) * height;
    float* values = new (std::nothrow) float[static_cast<size_t>(count)];
    if (values == nullptr) {
        tablemsg::Show(tablemsg::kNotEnoughMemory, mpEnsemble);
        return 1;
    }
    // Must come before ReplaceValues, which frees the array and changes the sizes that At relies
    // on.
    for (int32_t i = 0; i < height; ++i)
        std::copy_n(&At(x, y + i), width, values + static_cast<int64_t>(i) * width);
    ReplaceValues(values, width, height);
    UpdateUsers();
    mModified.store(1, std::memory_order_relaxed);
    return 0;
}

// The caller gets a table without clients that is already in the ensemble's list; it lives until
// it is deleted. Null means a region without cells, a start outside the table or too little
// memory.
TRealArray* TRealArray::CopyRegion(int32_t x, int32_t width, int32_t y, int32_t height) const {
    if (!ClampRegion(*this, x, width, y, height, false) || width < 1 || height < 1) return nullptr;
    auto* copy = new TRealArray(mpEnsemble);
    // Set before SetSize, whose UpdateDerivedSizes then works out the colour scale from these
    // bounds and gives the copied units the new lengths.
    copy->mMinimum = mMinimum;
    copy->mMaximum = mMaximum;
    copy->mStep = mStep;
    copy->mDefault = mDefault;
    copy->mDisplay = mDisplay;
    copy->mXUnits = mXUnits;
    copy->mYUnits = mYUnits;
    copy->mFileName = mFileName;
    copy->mText = mText;
    if (copy->SetSize(width, height) != 0) {
        delete copy;
        return nullptr;
    }
    for (int32_t i = 0; i < height; ++i)
        std::copy_n(&At(x, y + i), width, &copy->At(0, i));
    copy->mModified.store(mModified.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return copy;
}

int32_t TRealArray::PasteFrom(const TRealArray& source, int32_t x, int32_t width, int32_t y, int32_t height) {
    if (!ClampRegion(*this, x, width, y, height, true)) return 1;
    // The source is read from its cell 0, 0. With 10 columns, x 6 and width 0, the region has 4
    // columns; a source of 3 columns cuts it to 3.
    width = std::min(width, source.mX);
    height = std::min(height, source.mY);
    for (int32_t i = 0; i < height; ++i)
        std::copy_n(&source.At(0, i), width, &At(x, y + i));
    mModified.store(1, std::memory_order_relaxed);
    return 0;
}

// Frames become columns and channels become rows; a region larger than the buffer is cut to it.
int32_t TRealArray::PasteFromAudio(IAudioBuf& buffer, int32_t x, int32_t width, int32_t y, int32_t height) {
    if (!ClampRegion(*this, x, width, y, height, true)) return 1;
    width = std::min(width, buffer.GetNumFrames());
    height = std::min(height, buffer.GetNumChannels());
    for (int32_t i = 0; i < height; ++i)
        for (int32_t j = 0; j < width; ++j)
            At(x + j, y + i) = buffer.GetSampleWrapped(j, i);
    mModified.store(1, std::memory_order_relaxed);
    return 0;
}

// Draws from column m with value a to column n with value b, both included, leftwards when n is
// below m. Columns and row wrap around the table; equal columns draw nothing.
void TRealArray::DrawLine(int32_t m, float a, int32_t n, float b, int32_t row, int32_t quantize) {
    if (n == m) return;
    float* line = &At(0, Modulo(row, mY));
    const int64_t step = n > m ? 1 : -1;
    const int64_t span = n > m ? static_cast<int64_t>(n) - m : static_cast<int64_t>(m) - n;
    const float increment = (b - a) / static_cast<float>(span);
    // A walk longer than the row writes every column again: only the last X columns up to n stay,
    // so the walk starts there, at the value the line has reached by then.
    const int64_t skipped = std::max<int64_t>(0, span + 1 - mX);
    float v = skipped == 0
                  ? a
                  : static_cast<float>(a + static_cast<double>(increment) * static_cast<double>(skipped));
    // With 4 columns, m 0 and n 9, span is 9 and skipped 6, so the walk covers 6 to 9, which are
    // columns 2, 3, 0, 1. Quantizing touches the stored value, not v, so its rounding does not add
    // up along the line.
    for (int64_t c = m + step * skipped;; c += step) {
        line[Modulo(c, mX)] = quantize > 0 ? Quantize(v) : v;
        if (c == n) break;
        v += increment;
    }
    mModified.store(1, std::memory_order_relaxed);
}

// The new rows go before the given row: with 3 rows, row 1 and count 2, rows 1 and 2 are default
// and the former 1 and 2 become 3 and 4. A row equal to mY is refused, so this cannot append.
int32_t TRealArray::InsertRows(int32_t row, int32_t count) {
    if (row < 0 || row >= mY) return 1;
    if (count <= 0) return 0;
    if (static_cast<int64_t>(mY) + count > INT32_MAX) return 1;
    const int32_t y = mY + count;
    float* values = NewValues(mX, y);
    if (values == nullptr) return 1;
    const int64_t width = mX;
    std::copy_n(mpValues, width * row, values);
    std::fill_n(values + width * row, width * count, mDefault);
    std::copy_n(mpValues + width * row, width * (mY - row), values + width * (row + count));
    ReplaceValues(values, mX, y);
    UpdateUsers();
    mModified.store(1, std::memory_order_relaxed);
    return 0;
}

int32_t TRealArray::DeleteRows(int32_t row, int32_t count) {
    if (row < 0 || row >= mY) return 1;
    if (count <= 0) return 0;
    // With 5 rows, row 3 and count 9, 2 rows are deleted and 3 remain.
    count = std::min(count, mY - row);
    if (count == mY) return 1; // a table keeps at least one row
    const int32_t y = mY - count;
    float* values = NewValues(mX, y);
    if (values == nullptr) return 1;
    const int64_t width = mX;
    std::copy_n(mpValues, width * row, values);
    std::copy_n(mpValues + width * (row + count), width * (mY - row - count), values + width * row);
    ReplaceValues(values, mX, y);
    UpdateUsers();
    mModified.store(1, std::memory_order_relaxed);
    return 0;
}

// Returns 1 when a copy was saved. The former copy goes first, whichever table it belonged to, so
// a failure leaves no undo at all. The editing methods above do not call this; it has to be called
// before them.
int32_t TRealArray::SaveUndoCopy() {
    if (mpEnsemble == nullptr) return 0;
    TTableList& list = mpEnsemble->GetTables();
    delete list.mpUndoCopy;
    list.mpUndoCopy = nullptr;
    list.mpUndoOwner = nullptr;
    TRealArray* copy = CopyRegion(0, mX, 0, mY);
    if (copy == nullptr) return 0;
    list.mpUndoCopy = copy;
    list.mpUndoOwner = this;
    return 1;
}

// Exchanges values and sizes, so a second call brings the edit back. Range, step, default and file
// name are not exchanged.
int32_t TRealArray::SwapWithUndoCopy() {
    if (!HasUndoCopy()) return 0;
    TRealArray* copy = mpEnsemble->GetTables().mpUndoCopy;
    const bool wasBusy = IsBusy();
    SetBusy(true);
    {
        // Both tables need their derived sizes worked out again, and the client memories must be
        // refreshed before the hold ends, since the array they used now belongs to the copy.
        TBlockHold hold(mpEnsemble);
        std::swap(mpValues, copy->mpValues);
        std::swap(mX, copy->mX);
        std::swap(mY, copy->mY);
        UpdateDerivedSizes();
        copy->UpdateDerivedSizes();
        CopyToClientMemories();
    }
    if (!wasBusy) SetBusy(false);
    RedrawModuleViews();
    return 1;
}
